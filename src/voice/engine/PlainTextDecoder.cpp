/*
 * Decoding goes by trial in a fixed order: each strict attempt yields either a whole text or
 * nothing, and the first that succeeds settles the encoding. The result then passes the text check
 * once, and a refusal there is final, with no later encoding tried.
 */
#include "voice/engine/PlainTextDecoder.h"

#include <QStringDecoder>
#include <array>

namespace scrivet {

namespace {

// 0x80 to 0x9F in Windows-1252; 0 marks the five bytes it leaves undefined.
constexpr std::array<char16_t, 32> windows1252High{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

std::optional<QString> strictly(QStringConverter::Encoding encoding, QByteArrayView bytes)
{
    QStringDecoder decoder(encoding);
    QString text = decoder.decode(bytes);
    // One malformed sequence rejects the whole decoding, so replacement characters never stand in
    // for bad bytes.
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

std::optional<QString> ifText(std::optional<QString> text)
{
    if (text && !PlainTextDecoder::looksLikeText(*text))
        return std::nullopt;
    return text;
}

} // namespace

std::optional<QString> PlainTextDecoder::windows1252(QByteArrayView bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto byte = quint8(bytes[i]);
        char16_t c = byte;
        // Outside this range a byte's value is its code point; 0x80 looks up index 0 and gives
        // U+20AC.
        if (byte >= 0x80 && byte <= 0x9F) {
            c = windows1252High[byte - 0x80];
            if (c == 0)
                return std::nullopt;
        }
        text[i] = QChar(c);
    }
    return text;
}

bool PlainTextDecoder::looksLikeText(QStringView text)
{
    qsizetype controls = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == 0)
            return false;
        const bool layout = u == u'\t' || u == u'\n' || u == u'\r' || u == u'\f';
        if (!layout && (u < 0x20 || (u >= 0x7F && u <= 0x9F)))
            ++controls;
    }
    // One control in 100 characters passes (100 <= 100), two do not; empty text passes.
    return controls * 100 <= text.size();
}

std::optional<QString> PlainTextDecoder::decode(QByteArrayView bytes)
{
    if (bytes.startsWith("\xFE\xFF") || bytes.startsWith("\xFF\xFE")) {
        const auto encoding = bytes.startsWith("\xFE\xFF") ? QStringConverter::Utf16BE : QStringConverter::Utf16LE;
        if (auto text = strictly(encoding, bytes))
            return ifText(std::move(text));
    }
    if (auto text = strictly(QStringConverter::Utf8, bytes))
        return ifText(std::move(text));
    if (auto text = windows1252(bytes))
        return ifText(std::move(text));
    // Reached only when a byte is one of the five undefined ones, which Latin-1 maps to control
    // characters, so looksLikeText tolerates few of them.
    return ifText(QString::fromLatin1(bytes));
}

} // namespace scrivet
