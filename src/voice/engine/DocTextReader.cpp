/*
 * Extracts the main text of a binary Word document held in memory. It opens the compound file,
 * reads from the header of the document stream which table stream to use and where the piece table
 * lies, joins the pieces in order and turns Word's control marks into plain text. A failed step
 * gives no result at all instead of partial text. The header and tables are read by offsets taken
 * from the data, so ranges are checked with holds() or against a known end before the bytes are
 * read.
 */
#include "voice/engine/DocTextReader.h"

#include "voice/engine/PlainTextDecoder.h"
#include "word/reader/CompoundFile.h"

#include <QtEndian>

namespace scrivet {

namespace {

constexpr quint16 wordIdent = 0xA5EC;
constexpr quint16 firstWord97Version = 0x00C1;
constexpr quint16 encryptedFlag = 0x0100;
constexpr quint16 tableStreamOneFlag = 0x0200;
// Counted from 0, so the header needs at least 34 pairs of offset and length.
constexpr int clxPairIndex = 33;
constexpr quint32 compressedFlag = 0x40000000;

// Neither this nor u32() checks the range; the caller has to have done so. The position need not
// be aligned.
quint16 u16(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint16>(bytes.constData() + at);
}

quint32 u32(const QByteArray &bytes, qint64 at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

bool holds(const QByteArray &bytes, qint64 at, qint64 length)
{
    // Subtracting from the size avoids a sum that could overflow. An empty range at the very end
    // is accepted.
    return at >= 0 && length >= 0 && at <= bytes.size() && length <= bytes.size() - at;
}

// Where the file information block keeps the main text's length and the
// piece table, found through its own counts of the blocks before them.
struct FibPlaces {
    // Counted in characters, while the two places below are bytes in the table stream.
    qint64 mainTextLength;
    qint64 clxOffset;
    qint64 clxLength;
    bool tableStreamOne;
};

// Each block's count leads to the next block. With 14 shorts and 22 longs, the long count is at 34
// + 28 = 62, the longs start at 64, the pair count is at 64 + 88 = 152 and the wanted pair at 152
// + 2 + 264 = 418.
std::optional<FibPlaces> readFib(const QByteArray &document)
{
    if (!holds(document, 0, 34) || u16(document, 0) != wordIdent || u16(document, 2) < firstWord97Version)
        return std::nullopt;
    const quint16 flags = u16(document, 0x0A);
    if (flags & encryptedFlag)
        return std::nullopt;
    const qint64 shorts = 34 + 2 * qint64(u16(document, 32));
    if (!holds(document, shorts, 2))
        return std::nullopt;
    const qint64 longs = shorts + 2;
    const qint64 longCount = u16(document, shorts);
    const qint64 pairsCount = longs + 4 * longCount;
    // The text length is the fourth long, at byte 12 of that block, so fewer than four cannot hold
    // it.
    if (longCount < 4 || !holds(document, pairsCount, 2) || u16(document, pairsCount) <= clxPairIndex)
        return std::nullopt;
    const qint64 clxPair = pairsCount + 2 + 8 * clxPairIndex;
    if (!holds(document, clxPair, 8))
        return std::nullopt;
    const auto mainTextLength = qint32(u32(document, longs + 12));
    if (mainTextLength < 0)
        return std::nullopt;
    return FibPlaces{mainTextLength, u32(document, clxPair), u32(document, clxPair + 4),
                     bool(flags & tableStreamOneFlag)};
}

// The piece table: character positions and, for each piece, where its text
// lies in the document stream and whether it is stored one byte a character.
struct Piece {
    // `start` and `end` are character positions, the end excluded; `offset` is in bytes.
    qint64 start;
    qint64 end;
    qint64 offset;
    bool compressed;
};

std::optional<std::vector<Piece>> readPieces(const QByteArray &table, const FibPlaces &fib)
{
    if (!holds(table, fib.clxOffset, fib.clxLength))
        return std::nullopt;
    qint64 at = fib.clxOffset;
    const qint64 end = fib.clxOffset + fib.clxLength;
    // Formatting blocks come first, then the piece table itself.
    while (at < end && table.at(at) == 0x01) {
        if (!holds(table, at + 1, 2))
            return std::nullopt;
        // One byte of type, two of length, then the contents. A length leading past the end stops
        // the loop and fails the next check.
        at += 3 + qint64(u16(table, at + 1));
    }
    if (at + 5 > end || table.at(at) != 0x02)
        return std::nullopt;
    const qint64 length = u32(table, at + 1);
    const qint64 plc = at + 5;
    // A table of n pieces takes n + 1 positions of 4 bytes and n descriptors of 8, together 12n +
    // 4: 16 bytes for one piece, 28 for two.
    if (length < 16 || (length - 4) % 12 != 0 || plc + length > end)
        return std::nullopt;
    const qint64 count = (length - 4) / 12;
    const qint64 descriptors = plc + 4 * (count + 1);
    std::vector<Piece> pieces;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 start = u32(table, plc + 4 * i);
        const qint64 stop = u32(table, plc + 4 * (i + 1));
        if (stop < start)
            return std::nullopt;
        const quint32 fc = u32(table, descriptors + 8 * i + 2);
        const bool compressed = fc & compressedFlag;
        // One-byte text has its offset stored doubled: 0x40000800 without the flag is 2048, which
        // means byte 1024.
        const qint64 offset = compressed ? qint64(fc & ~compressedFlag) / 2 : qint64(fc & ~compressedFlag);
        pieces.push_back({start, stop, offset, compressed});
    }
    return pieces;
}

// The length is passed separately because the last piece may be cut short at the end of the main
// text.
std::optional<QString> pieceText(const QByteArray &document, const Piece &piece, qint64 length)
{
    if (piece.compressed) {
        if (!holds(document, piece.offset, length))
            return std::nullopt;
        const QByteArrayView bytes(document.constData() + piece.offset, length);
        // When the decoder gives no result, Latin-1 maps every byte to some character, so the
        // piece is not lost.
        return PlainTextDecoder::windows1252(bytes).value_or(QString::fromLatin1(bytes));
    }
    if (!holds(document, piece.offset, 2 * length))
        return std::nullopt;
    QString text(length, Qt::Uninitialized);
    for (qint64 i = 0; i < length; ++i)
        text[i] = QChar(u16(document, piece.offset + 2 * i));
    return text;
}

// Breaks become line feeds; a field keeps its result and loses its code;
// the other marks that stand for objects are dropped.
QString plainText(QStringView raw)
{
    QString text;
    text.reserve(raw.size());
    // One element for each open field, true while its code is being read. codeDepth counts the
    // true ones, so the result of a field nested in another's code is dropped too. The marks 0x13,
    // "PAGE", 0x14, "7", 0x15 leave "7"; stray separators and ends change nothing.
    std::vector<bool> inCode;
    qsizetype codeDepth = 0;
    for (const QChar c : raw) {
        switch (c.unicode()) {
        case 0x13:
            inCode.push_back(true);
            ++codeDepth;
            continue;
        case 0x14:
            if (!inCode.empty() && inCode.back()) {
                inCode.back() = false;
                --codeDepth;
            }
            continue;
        case 0x15:
            if (!inCode.empty()) {
                codeDepth -= inCode.back() ? 1 : 0;
                inCode.pop_back();
            }
            continue;
        default: break;
        }
        if (codeDepth > 0)
            continue;
        switch (c.unicode()) {
        case u'\r':
        case 0x0B:
        case 0x0C:
        case 0x07: text += u'\n'; break;
        case 0x1E: text += u'-'; break;
        case u'\t': text += c; break;
        default:
            // Remaining control characters are dropped, a raw line feed among them.
            if (c.unicode() >= 0x20)
                text += c;
        }
    }
    return text;
}

} // namespace

std::optional<QString> DocTextReader::read(const QByteArray &bytes)
{
    const auto file = CompoundFile::open(bytes);
    if (!file)
        return std::nullopt;
    const auto document = file->rootStream(u"WordDocument");
    if (!document)
        return std::nullopt;
    const auto fib = readFib(*document);
    if (!fib)
        return std::nullopt;
    const auto table = file->rootStream(fib->tableStreamOne ? u"1Table" : u"0Table");
    if (!table)
        return std::nullopt;
    const auto pieces = readPieces(*table, *fib);
    if (!pieces)
        return std::nullopt;
    QString raw;
    for (const Piece &piece : *pieces) {
        // Positions do not decrease from piece to piece, so the first piece past the main text
        // ends the search.
        if (piece.start >= fib->mainTextLength)
            break;
        // With a main text of 100 characters, a piece from 90 to 130 contributes 10.
        const qint64 length = std::min(piece.end, fib->mainTextLength) - piece.start;
        // Each character is stored at least once, in one byte or two: pieces
        // that claim more text than the stream holds are not a document.
        if (raw.size() + length > document->size())
            return std::nullopt;
        const auto text = pieceText(*document, piece, length);
        if (!text)
            return std::nullopt;
        raw += *text;
    }
    // Converted after joining, because a field can begin in one piece and end in another.
    return plainText(raw);
}

} // namespace scrivet
