/*
 * A single pass over the bytes strips the markup and gathers the text. Group braces push and pop a
 * stack of settings, control words change those settings or add characters, and plain bytes
 * collect in a buffer until flush() decodes them in the current code page. Text known as Unicode
 * goes straight into the result, after a flush that keeps the order. Skipped groups are still
 * parsed, so their braces stay balanced, but they add nothing.
 */
#include "voice/engine/RtfTextReader.h"

#include "voice/engine/PlainTextDecoder.h"

#include <QSet>
#include <QStringDecoder>
#include <vector>

namespace scrivet {

namespace {

// Bounds the memory taken by nested braces; a document that goes deeper yields no text at all.
constexpr std::size_t deepestGroup = 4096;

const QSet<QByteArray> &skippedDestinations()
{
    static const QSet<QByteArray> names{
        "fonttbl",      "colortbl",   "stylesheet", "info",
        "pict",         "object",     "header",     "headerl",
        "headerr",      "headerf",    "footer",     "footerl",
        "footerr",      "footerf",    "footnote",   "annotation",
        "fldinst",      "themedata",  "listtable",  "listoverridetable",
        "rsidtbl",      "generator",  "pgdsctbl",   "revtbl",
        "filetbl",      "nonshppict", "listtext",   "pntext",
        "latentstyles", "datastore",  "xmlnstbl",   "colorschememapping",
        "mmathPr",      "bkmkstart",  "bkmkend",
    };
    return names;
}

QString symbolFor(const QByteArray &word)
{
    static const QHash<QByteArray, QString> symbols{
        {"par", QStringLiteral("\n")},           {"line", QStringLiteral("\n")},
        {"row", QStringLiteral("\n")},           {"tab", QStringLiteral("\t")},
        {"cell", QStringLiteral("\t")},          {"emdash", QStringLiteral("\u2014")},
        {"endash", QStringLiteral("\u2013")},    {"lquote", QStringLiteral("\u2018")},
        {"rquote", QStringLiteral("\u2019")},    {"ldblquote", QStringLiteral("\u201C")},
        {"rdblquote", QStringLiteral("\u201D")}, {"bullet", QStringLiteral("\u2022")},
        {"emspace", QStringLiteral("\u2003")},   {"enspace", QStringLiteral("\u2002")},
        {"qmspace", QStringLiteral("\u2005")},
    };
    return symbols.value(word);
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

class Reader {
public:
    explicit Reader(QByteArrayView rtf) : m_rtf(rtf) { }

    std::optional<QString> run()
    {
        // A base group below the document's own keeps m_groups.back() valid; a closing brace that
        // would remove it ends the reading.
        m_groups.push_back({});
        qsizetype i = 0;
        while (i < m_rtf.size()) {
            const char c = m_rtf[i];
            if (c == '{') {
                if (m_groups.size() >= deepestGroup)
                    return std::nullopt;
                m_pendingSkip = 0;
                // The new group starts as a copy of its parent, so skipping and the fallback
                // length are inherited, and popping restores the outer values.
                m_groups.push_back(m_groups.back());
                ++i;
            } else if (c == '}') {
                m_pendingSkip = 0;
                if (m_groups.size() == 1)
                    break;
                m_groups.pop_back();
                ++i;
            } else if (c == '\\') {
                i = controlAt(i);
            } else {
                // Raw line breaks in the source are layout, not text; paragraphs come from control
                // words.
                if (c != '\r' && c != '\n')
                    byte(c);
                ++i;
            }
        }
        flush();
        return m_text;
    }

private:
    struct Group {
        int fallbackLength = 1;
        bool skipped = false;
    };

    bool consumedAsFallback()
    {
        if (m_pendingSkip == 0)
            return false;
        --m_pendingSkip;
        return true;
    }

    // The fallback test runs first, so a byte uses up its share even inside a skipped group.
    void byte(char c)
    {
        if (!consumedAsFallback() && !m_groups.back().skipped)
            m_bytes.append(c);
    }

    void appendText(const QString &text)
    {
        if (m_groups.back().skipped)
            return;
        // Buffered bytes come earlier in the document and must be decoded before this text is
        // added.
        flush();
        m_text.append(text);
    }

    void flush()
    {
        if (m_bytes.isEmpty())
            return;
        // Without a codec, a byte undefined in Windows-1252 makes the whole run fall back to
        // Latin-1.
        if (m_decoder.isValid())
            m_text.append(m_decoder.decode(m_bytes));
        else
            m_text.append(PlainTextDecoder::windows1252(m_bytes).value_or(QString::fromLatin1(m_bytes)));
        m_bytes.clear();
    }

    qsizetype controlAt(qsizetype i)
    {
        if (i + 1 >= m_rtf.size())
            return m_rtf.size();
        const char next = m_rtf[i + 1];
        if (isLetter(next))
            return controlWordAt(i + 1);
        if (next == '\'') {
            // For \'e9 this gives 14 * 16 + 9 = 233; the byte is buffered, as its character
            // depends on the code page.
            const int high = i + 2 < m_rtf.size() ? hexValue(m_rtf[i + 2]) : -1;
            const int low = i + 3 < m_rtf.size() ? hexValue(m_rtf[i + 3]) : -1;
            if (high >= 0 && low >= 0)
                byte(char(high * 16 + low));
            return i + 4;
        }
        if (next == '*') {
            // The star marks a destination that may be ignored, and the whole group is dropped
            // whatever word follows.
            m_groups.back().skipped = true;
        } else if (!consumedAsFallback()) {
            switch (next) {
            case '\\':
            case '{':
            case '}': byte(next); break;
            case '~': appendText(QStringLiteral("\u00A0")); break;
            case '_': appendText(QStringLiteral("\u2011")); break;
            case '\r':
            case '\n': appendText(QStringLiteral("\n")); break;
            default: break;
            }
        }
        return i + 2;
    }

    qsizetype controlWordAt(qsizetype i)
    {
        const qsizetype start = i;
        while (i < m_rtf.size() && isLetter(m_rtf[i]) && i - start < 32)
            ++i;
        const QByteArray word = m_rtf.sliced(start, i - start).toByteArray();
        std::optional<qint64> parameter;
        const bool negative = i < m_rtf.size() && m_rtf[i] == '-';
        qsizetype digits = negative ? i + 1 : i;
        if (digits < m_rtf.size() && isDigit(m_rtf[digits])) {
            qint64 value = 0;
            const qsizetype first = digits;
            // Ten digits at most, so the value cannot overflow.
            while (digits < m_rtf.size() && isDigit(m_rtf[digits]) && digits - first < 10)
                value = value * 10 + (m_rtf[digits++] - '0');
            parameter = negative ? -value : value;
            i = digits;
        }
        if (i < m_rtf.size() && m_rtf[i] == ' ')
            ++i;
        // Binary data is jumped over before anything else, since its bytes could look like braces
        // or backslashes; the jump is clamped to the end of the document.
        if (word == "bin")
            return std::min(m_rtf.size(), i + std::max<qint64>(0, parameter.value_or(0)));
        if (consumedAsFallback())
            return i;
        controlWord(word, parameter);
        return i;
    }

    void controlWord(const QByteArray &word, std::optional<qint64> parameter)
    {
        if (word == "u" && parameter) {
            qint64 code = *parameter;
            // Codes above 32767 are written as negative numbers: -10 becomes 65526.
            if (code < 0)
                code += 65536;
            if (code >= 0 && code <= 0xFFFF)
                appendText(QString(QChar(char16_t(code))));
            m_pendingSkip = m_groups.back().fallbackLength;
        } else if (word == "uc" && parameter) {
            m_groups.back().fallbackLength = int(std::clamp<qint64>(*parameter, 0, 16));
        } else if (word == "ansicpg" && parameter) {
            // Bytes read so far belong to the previous code page.
            flush();
            // A code page the decoder does not know also leaves it invalid, so its bytes are read
            // as Windows-1252.
            m_decoder = *parameter == 1252 ? QStringDecoder()
                                           : QStringDecoder(QByteArray("windows-") + QByteArray::number(*parameter));
        } else if (skippedDestinations().contains(word)) {
            m_groups.back().skipped = true;
        } else if (const QString symbol = symbolFor(word); !symbol.isEmpty()) {
            appendText(symbol);
        }
    }

    QByteArrayView m_rtf;
    std::vector<Group> m_groups;
    QString m_text;
    QByteArray m_bytes;
    int m_pendingSkip = 0;
    // Invalid for Windows-1252, which is decoded without a codec.
    QStringDecoder m_decoder;
};

} // namespace

std::optional<QString> RtfTextReader::read(QByteArrayView rtf)
{
    if (!rtf.startsWith("{\\rtf"))
        return std::nullopt;
    return Reader(rtf).run();
}

} // namespace scrivet
