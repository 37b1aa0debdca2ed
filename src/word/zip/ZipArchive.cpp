/*
 * Reads ZIP archives held in memory and writes new ones, without zip64 or encryption. The
 * constructor finds the end record, walks the central directory into m_entries and lets
 * indexLayout check that the entries do not overlap. Reads then go through locatePayload, which
 * uses the sorted offsets left by that step, before inflating or copying and comparing the
 * checksum. write is independent of any open archive and takes either fresh data or payloads
 * carried over by copiedEntry. Failures are thrown as ZipError.
 */
#include "word/zip/ZipArchive.h"

#include <zlib.h>

namespace scrivet {

namespace {

// Signatures are given as readU32 returns them from little-endian bytes, so 0x06054B50 stands in
// the file as 50 4B 05 06.
constexpr quint32 endRecordSignature = 0x06054B50;
constexpr quint32 zip64LocatorSignature = 0x07064B50;
constexpr quint32 zip64EndRecordSignature = 0x06064B50;
constexpr qint64 zip64LocatorSize = 20;
constexpr qint64 zip64EndRecordSize = 56;
constexpr quint32 centralHeaderSignature = 0x02014B50;
constexpr quint32 localHeaderSignature = 0x04034B50;
// These sizes cover just the fixed part of each record; names, extra fields and comments come on
// top.
constexpr qint64 endRecordSize = 22;
constexpr qint64 centralHeaderSize = 46;
constexpr qint64 localHeaderSize = 30;
constexpr qint64 largestComment = 65535;
constexpr quint16 utf8NamesFlag = 0x0800;
constexpr quint16 version20 = 20;
// A DOS date packs the years since 1980, the month and the day as year * 512 + month * 32 + day,
// so 1 January 1980 is 0 + 32 + 1 = 33.
constexpr quint16 dosDate1980 = 33;
// Raw DEFLATE cannot expand data by more than about 1032 to 1; a recorded
// size beyond this bound is a lie, refused before a buffer is allocated.
constexpr qint64 largestDeflateRatio = 1100;
// Keeps the bound from being too tight for tiny payloads: 10 compressed bytes may claim up to 10 *
// 1100 + 4096 = 15096.
constexpr qint64 deflateRatioSlack = 4096;

// Puts the value together byte by byte, so neither the host's byte order nor alignment matters.
// The readers do no bounds check; the caller must have made sure that the bytes exist.
quint16 readU16(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint16(p[0] | (p[1] << 8));
}

quint32 readU32(const QByteArray &bytes, qint64 at)
{
    const auto *p = reinterpret_cast<const uchar *>(bytes.constData()) + at;
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

quint64 readU64(const QByteArray &bytes, qint64 at)
{
    return quint64(readU32(bytes, at)) | (quint64(readU32(bytes, at + 4)) << 32);
}

// A zip64 locator sits exactly 20 bytes before the end record, after the
// central directory, names a single disk and points back at a zip64 end
// record. The same four signature bytes elsewhere (inside the last entry's
// name, say) are only data.
bool hasZip64Locator(const QByteArray &bytes, qint64 end, qint64 directoryEnd)
{
    const qint64 at = end - zip64LocatorSize;
    if (at < 0 || readU32(bytes, at) != zip64LocatorSignature)
        return false;
    // A directory that reaches into these 20 bytes means they belong to an entry and not to a
    // locator.
    if (directoryEnd > at || readU32(bytes, at + 16) > 1)
        return false;
    const quint64 recordOffset = readU64(bytes, at + 8);
    // The first test keeps the subtraction from going negative before the cast to unsigned.
    // Comparing as unsigned then turns away huge offsets before they are used to read.
    return at >= zip64EndRecordSize && recordOffset <= quint64(at - zip64EndRecordSize) &&
        readU32(bytes, qint64(recordOffset)) == zip64EndRecordSignature;
}

void appendU16(QByteArray &out, quint16 value)
{
    out.append(char(value & 0xFF));
    out.append(char(value >> 8));
}

void appendU32(QByteArray &out, quint32 value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(char((value >> shift) & 0xFF));
}

// A name is never used as a path here, but a package whose names could
// climb out of a folder, start at the root or hide a drive is not a package
// any word processor wrote: it is refused rather than passed on.
bool isUnsafeName(const QString &name)
{
    if (name.contains(QLatin1Char('\\')) || name.contains(QChar(0)) || name.startsWith(QLatin1Char('/')))
        return true;
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':') && name.at(0).isLetter())
        return true;
    // Whole segments are compared, so "a/../b" is refused while "a..b/c" passes.
    const auto segments = QStringView(name).split(QLatin1Char('/'));
    return std::any_of(segments.begin(), segments.end(), [](QStringView s) { return s == u".."; });
}

// Inflates a raw DEFLATE payload into a zero-filled buffer of `capacity`
// bytes; returns the number of bytes produced, 0 when the data is invalid.
qint64 inflateRaw(const char *payload, qint64 length, QByteArray &out, qint64 capacity)
{
    out = QByteArray(capacity, '\0');
    z_stream stream{};
    // Negative window bits select raw DEFLATE, which is what ZIP stores, with no zlib header or
    // trailer.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return 0;
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(payload));
    stream.avail_in = uInt(length);
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(capacity);
    const int result = inflate(&stream, Z_FINISH);
    const qint64 produced = qint64(stream.total_out);
    inflateEnd(&stream);
    // Z_BUF_ERROR means input or output ran out before the stream ended. The count is still
    // returned, and entryData decides by comparing it with the recorded size.
    if (result != Z_STREAM_END && result != Z_BUF_ERROR)
        return 0;
    return produced;
}

// Compresses in a single call, with 1024 spare bytes because data that does not compress grows a
// little. Without a finished stream it returns nothing, and write then stores the data
// uncompressed.
std::optional<QByteArray> deflateRaw(const QByteArray &data)
{
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    QByteArray out(data.size() + 1024, Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    const int result = deflate(&stream, Z_FINISH);
    const qint64 produced = qint64(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    out.truncate(produced);
    return out;
}

} // namespace

// The sentence for the user. The limits are worked out from the size constants, so the text
// follows when those change.
QString ZipArchive::ZipError::description() const
{
    const QString &text = m_text;
    switch (m_kind) {
    case Kind::encryptedEntry:
        return QStringLiteral("This document is password-protected. Remove the password in Word and try again.");
    case Kind::unsupportedCompression:
        return QStringLiteral("Couldn't read %1: it uses compression method %2, which Scrivet doesn't support.")
            .arg(text, QString::number(m_method));
    case Kind::entryTooLarge:
        return QStringLiteral("Couldn't read %1: it is larger than %2 MB.")
            .arg(text, QString::number(maxEntrySize / (1024 * 1024)));
    case Kind::corrupt: return QStringLiteral("This document appears to be damaged (%1).").arg(text);
    case Kind::checksumMismatch:
        return QStringLiteral("This document appears to be damaged (%1 failed its checksum).").arg(text);
    case Kind::notAZipArchive: return QStringLiteral("This file isn't a Word document (it isn't a ZIP archive).");
    case Kind::zip64Unsupported:
        return QStringLiteral("This document is too large to open (zip64 archives aren't supported).");
    case Kind::archiveTooLarge:
        return QStringLiteral("This document is too large to open (its parts would expand to more than %1 MB).")
            .arg(maxTotalSize / (1024 * 1024));
    case Kind::tooLargeToWrite: return QStringLiteral("The document is too large to write as a plain ZIP archive.");
    }
    return {};
}

QString ZipArchive::ZipError::detail() const
{
    // Indexed by the numeric value of the kind, so the names must stand in the order of the
    // enumerators, and a new kind needs its name here as well.
    static const char *const names[] = {"encryptedEntry",   "unsupportedCompression", "entryTooLarge",
                                        "corrupt",          "checksumMismatch",       "notAZipArchive",
                                        "zip64Unsupported", "archiveTooLarge",        "tooLargeToWrite"};
    QString line = QString::fromLatin1(names[int(m_kind)]);
    if (!m_text.isEmpty())
        line += QStringLiteral(" (%1)").arg(m_text);
    if (m_kind == Kind::unsupportedCompression)
        line += QStringLiteral(" method %1").arg(m_method);
    return line;
}

// Runs one byte value through eight steps of the reflected CRC-32 polynomial. For 128, seven plain
// shifts bring it down to 1 and the eighth yields 0xEDB88320.
quint32 ZipArchive::crcTableEntry(quint32 index)
{
    quint32 c = index;
    for (int bit = 0; bit < 8; ++bit)
        c = (c & 1) ? (0xEDB88320u ^ (c >> 1)) : (c >> 1);
    return c;
}

const std::array<quint32, 256> &ZipArchive::crcTable()
{
    // Built on the first call and shared afterwards; the language guarantees that a local static
    // is initialised once, even with several threads.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i)
            t[i] = crcTableEntry(i);
        return t;
    }();
    return table;
}

quint32 ZipArchive::crc32(const QByteArray &data)
{
    const auto &table = crcTable();
    // Starts from all ones and is inverted at the end, so empty data gives 0. An empty entry must
    // therefore record a checksum of 0.
    quint32 c = 0xFFFFFFFFu;
    for (const char byte : data)
        c = table[(c ^ quint8(byte)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

ZipArchive::ZipArchive(QByteArray bytes) : m_bytes(std::move(bytes))
{
    const qint64 length = m_bytes.size();
    if (length < endRecordSize)
        throw ZipError::notAZipArchive();

    qint64 end = -1;
    // The end record may be followed by a comment of up to 65535 bytes, so the search runs
    // backwards from the last place it fits and stops at the first match. For 100 bytes it tries
    // offsets 78 down to 0.
    const qint64 lowest = std::max<qint64>(0, length - (endRecordSize + largestComment));
    for (qint64 p = length - endRecordSize; p >= lowest; --p) {
        if (readU32(m_bytes, p) == endRecordSignature) {
            end = p;
            break;
        }
    }
    if (end < 0)
        throw ZipError::notAZipArchive();

    const quint16 count = readU16(m_bytes, end + 10);
    const quint32 directorySize = readU32(m_bytes, end + 12);
    const quint32 directoryOffset = readU32(m_bytes, end + 16);
    // A field with all bits set says that the real value is in a zip64 record. The directory end
    // is then meaningless, and the short-circuit below leaves it unused.
    const bool marksZip64 = count == 0xFFFF || directorySize == 0xFFFFFFFFu || directoryOffset == 0xFFFFFFFFu;
    const qint64 directoryEnd = marksZip64 ? 0 : qint64(directoryOffset) + qint64(directorySize);
    if (marksZip64 || hasZip64Locator(m_bytes, end, directoryEnd))
        throw ZipError::zip64Unsupported();
    // Added as 64-bit values, because two 32-bit fields could wrap around and slip under the
    // limit.
    if (qint64(directoryOffset) + qint64(directorySize) > end)
        throw ZipError::corrupt(QStringLiteral("central directory is out of bounds"));
    m_directoryOffset = directoryOffset;

    // The count is just a claim, so the reservation is capped by how many headers the directory
    // can hold: 92 bytes claiming 60000 entries reserve 92 / 46 + 1 = 3.
    m_entries.reserve(std::min<qint64>(count, directorySize / centralHeaderSize + 1));
    qint64 totalSize = 0;
    qint64 o = directoryOffset;
    for (int i = 0; i < count; ++i) {
        // The bounds test must come first, since readU32 does not check the offset itself.
        if (o + centralHeaderSize > length || readU32(m_bytes, o) != centralHeaderSignature)
            throw ZipError::corrupt(QStringLiteral("bad central directory header"));
        Entry entry;
        entry.flags = readU16(m_bytes, o + 8);
        entry.method = readU16(m_bytes, o + 10);
        entry.crc32 = readU32(m_bytes, o + 16);
        const quint32 compressed = readU32(m_bytes, o + 20);
        const quint32 uncompressed = readU32(m_bytes, o + 24);
        const qint64 n = readU16(m_bytes, o + 28);
        const qint64 m = readU16(m_bytes, o + 30);
        const qint64 k = readU16(m_bytes, o + 32);
        const quint32 localOffset = readU32(m_bytes, o + 42);
        // The name length comes from the file, so its end is checked before the bytes are decoded.
        if (o + centralHeaderSize + n > length)
            throw ZipError::corrupt(QStringLiteral("entry name is out of bounds"));
        entry.name = QString::fromUtf8(m_bytes.constData() + o + centralHeaderSize, n);
        if (compressed == 0xFFFFFFFFu || uncompressed == 0xFFFFFFFFu || localOffset == 0xFFFFFFFFu)
            throw ZipError::zip64Unsupported();
        // Bit 0 of the flags marks an encrypted entry.
        if (entry.flags & 0x0001)
            throw ZipError::encryptedEntry(entry.name);
        if (qint64(uncompressed) > maxEntrySize)
            throw ZipError::entryTooLarge(entry.name);
        if (isUnsafeName(entry.name))
            throw ZipError::corrupt(QStringLiteral("unsafe entry name"));
        entry.compressedSize = compressed;
        entry.uncompressedSize = uncompressed;
        entry.localHeaderOffset = localOffset;
        totalSize += uncompressed;
        m_entries.append(std::move(entry));
        // Steps over the fixed header and its three variable fields. A 20-byte name with no extra
        // field or comment puts the next header 46 + 20 = 66 bytes on.
        o += centralHeaderSize + n + m + k;
    }
    // The sum uses recorded sizes, so nothing has been inflated yet. It limits the real output
    // too, because the read methods refuse an entry that does not match its recorded size.
    if (totalSize > maxTotalSize)
        throw ZipError::archiveTooLarge();
    // Must come last, as it needs the full entry list and m_directoryOffset.
    indexLayout();
}

// Every entry occupies its own stretch before the central directory: at
// least a local header and its payload, ending before the next entry's
// header. Entries that share or overlap their bytes (the way a small file
// pretends to hold a huge one) are refused.
void ZipArchive::indexLayout()
{
    // The name and extra field in the local header are not counted yet, hence a least length.
    // locatePayload repeats the check with the real lengths.
    std::vector<std::pair<qint64, qint64>> spans; // offset, least length
    spans.reserve(m_entries.size());
    for (const Entry &entry : m_entries)
        spans.emplace_back(entry.localHeaderOffset, localHeaderSize + entry.compressedSize);
    std::sort(spans.begin(), spans.end());
    for (std::size_t i = 0; i < spans.size(); ++i) {
        // The last entry is bounded by the directory. An entry at 0 with 100 payload bytes needs
        // the next header at 130 or later, and two entries sharing one offset always fail.
        const qint64 next = i + 1 < spans.size() ? spans[i + 1].first : m_directoryOffset;
        if (spans[i].first + spans[i].second > next)
            throw ZipError::corrupt(QStringLiteral("entries overlap"));
    }
    m_sortedOffsets.reserve(spans.size());
    for (const auto &span : spans)
        m_sortedOffsets.push_back(span.first);
}

// Finds the first header strictly after the given one: with offsets 0, 130 and 300, asking for 130
// gives 300, and asking for 300 gives the start of the directory. Relies on indexLayout having
// sorted the offsets.
qint64 ZipArchive::regionEndAfter(qint64 localHeaderOffset) const
{
    const auto next = std::upper_bound(m_sortedOffsets.begin(), m_sortedOffsets.end(), localHeaderOffset);
    return next == m_sortedOffsets.end() ? m_directoryOffset : *next;
}

ZipArchive::PayloadLocation ZipArchive::locatePayload(const Entry &entry) const
{
    const qint64 length = m_bytes.size();
    const qint64 h = entry.localHeaderOffset;
    if (h < 0 || h + localHeaderSize > length || readU32(m_bytes, h) != localHeaderSignature)
        throw ZipError::corrupt(QStringLiteral("bad local header for ") + entry.name);
    // The local header has its own name and extra lengths, which may differ from the directory's,
    // so they are read here. A header at 100 with an 8-byte name and no extra field puts the
    // payload at 138.
    const qint64 start = h + localHeaderSize + readU16(m_bytes, h + 26) + readU16(m_bytes, h + 28);
    if (entry.compressedSize < 0 || start + entry.compressedSize > length)
        throw ZipError::corrupt(entry.name + QStringLiteral(" runs past the end of the file"));
    if (start + entry.compressedSize > regionEndAfter(h))
        throw ZipError::corrupt(QStringLiteral("entries overlap"));
    return {start, entry.compressedSize};
}

// Returns the whole entry in memory, after its size and checksum have both matched the directory.
QByteArray ZipArchive::entryData(const Entry &entry) const
{
    const PayloadLocation payload = locatePayload(entry);
    if (entry.uncompressedSize < 0 || entry.uncompressedSize > maxEntrySize)
        throw ZipError::entryTooLarge(entry.name);
    QByteArray data;
    switch (entry.method) {
    case 8: {
        // Nothing to inflate: the data stays empty and has to pass the checksum test below with 0.
        if (entry.uncompressedSize == 0)
            break;
        // An impossible ratio is turned into 0 produced bytes, which cannot equal the recorded
        // size here because that is not 0. The spare byte in the buffer exposes a stream that is
        // too long: with 10 recorded, 50 real bytes fill all 11 and the comparison fails.
        const qint64 produced = entry.uncompressedSize > payload.length * largestDeflateRatio + deflateRatioSlack
            ? 0
            : inflateRaw(m_bytes.constData() + payload.start, payload.length, data, entry.uncompressedSize + 1);
        if (produced != entry.uncompressedSize)
            throw ZipError::corrupt(entry.name + QStringLiteral(" did not inflate to its recorded size"));
        data.truncate(produced);
        break;
    }
    case 0:
        if (entry.compressedSize != entry.uncompressedSize)
            throw ZipError::corrupt(entry.name + QStringLiteral(" has mismatched stored sizes"));
        data = m_bytes.mid(payload.start, payload.length);
        break;
    default: throw ZipError::unsupportedCompression(entry.name, entry.method);
    }
    if (crc32(data) != entry.crc32)
        throw ZipError::checksumMismatch(entry.name);
    return data;
}

// Hands the entry to the sink piece by piece, so an inflated entry never sits in memory as a
// whole. Inflated pieces reach the sink before the checksum is known, so a caller must be ready to
// discard them when this throws. Each piece lives in a reused buffer and is valid just during the
// call.
void ZipArchive::readEntry(const Entry &entry, const std::function<void(QByteArrayView)> &sink) const
{
    const PayloadLocation payload = locatePayload(entry);
    if (entry.uncompressedSize < 0 || entry.uncompressedSize > maxEntrySize)
        throw ZipError::entryTooLarge(entry.name);
    if (entry.method == 0) {
        if (entry.compressedSize != entry.uncompressedSize)
            throw ZipError::corrupt(entry.name + QStringLiteral(" has mismatched stored sizes"));
        const QByteArrayView data(m_bytes.constData() + payload.start, payload.length);
        // Stored data is already complete in m_bytes, so here the checksum is verified first and
        // the sink gets everything in one call.
        if (crc32(data.toByteArray()) != entry.crc32)
            throw ZipError::checksumMismatch(entry.name);
        sink(data);
        return;
    }
    if (entry.method != 8)
        throw ZipError::unsupportedCompression(entry.name, entry.method);
    const auto corrupt = [&] {
        return ZipError::corrupt(entry.name + QStringLiteral(" did not inflate to its recorded size"));
    };
    if (entry.uncompressedSize > payload.length * largestDeflateRatio + deflateRatioSlack)
        throw corrupt();
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        throw corrupt();
    // Releases the inflate state on every way out, including an exception thrown by the sink.
    const std::unique_ptr<z_stream, int (*)(z_stream *)> owner(&stream, inflateEnd);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_bytes.constData() + payload.start));
    stream.avail_in = uInt(payload.length);
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    uLong crc = ::crc32(0L, Z_NULL, 0);
    qint64 produced = 0;
    int result = Z_OK;
    while (result != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(piece.data());
        stream.avail_out = uInt(piece.size());
        result = inflate(&stream, Z_NO_FLUSH);
        // Input that ends early shows up here as Z_BUF_ERROR, since inflate can make no more
        // progress.
        if (result != Z_OK && result != Z_STREAM_END)
            throw corrupt();
        const qint64 got = piece.size() - stream.avail_out;
        produced += got;
        // Tested before the sink is called, so it never receives more than the recorded size. A
        // round that yields nothing without ending the stream also stops here.
        if (produced > entry.uncompressedSize || (got == 0 && result != Z_STREAM_END))
            throw corrupt();
        // The leading colons pick zlib's running checksum; the class's own crc32 would hide it and
        // takes a whole array at once.
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(piece.constData()), uInt(got));
        if (got > 0)
            sink(QByteArrayView(piece.constData(), got));
    }
    if (produced != entry.uncompressedSize)
        throw corrupt();
    if (quint32(crc) != entry.crc32)
        throw ZipError::checksumMismatch(entry.name);
}

// Matches the name exactly, including case, and takes the first of any duplicates. An empty result
// means no such entry; a damaged one throws.
std::optional<QByteArray> ZipArchive::entryDataNamed(const QString &name) const
{
    const auto found =
        std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry &entry) { return entry.name == name; });
    if (found == m_entries.end())
        return std::nullopt;
    return entryData(*found);
}

ZipArchive::WritableEntry ZipArchive::copiedEntry(const Entry &entry) const
{
    // Called for its checks alone: a damaged entry throws here and is not carried into a new
    // archive. The compressed bytes are then copied as they are, with no second compression.
    entryData(entry);
    const PayloadLocation payload = locatePayload(entry);
    WritableEntry copy;
    copy.name = entry.name;
    copy.copied =
        CopiedPayload{entry.method, entry.crc32, m_bytes.mid(payload.start, payload.length), entry.uncompressedSize};
    return copy;
}

// Builds the local entries and the central directory side by side, then joins them and adds the
// end record. An empty list gives a valid archive of just the 22-byte end record.
QByteArray ZipArchive::write(const QList<WritableEntry> &entries)
{
    // 0xFFFF entries and 0xFFFFFFFF sizes or offsets mean zip64 to a reader,
    // so the largest plain values are one less.
    constexpr qint64 largestValue = 0xFFFFFFFELL;
    if (entries.size() > 0xFFFE)
        throw ZipError::tooLargeToWrite();

    QByteArray out;
    QByteArray directory;
    for (const WritableEntry &entry : entries) {
        const QByteArray name = entry.name.toUtf8();
        quint16 method = 0;
        quint32 crc = 0;
        QByteArray payload;
        qint64 uncompressedSize = 0;
        if (entry.copied) {
            method = entry.copied->method;
            crc = entry.copied->crc;
            payload = entry.copied->payload;
            uncompressedSize = entry.copied->uncompressedSize;
        } else {
            crc = crc32(entry.data);
            uncompressedSize = entry.data.size();
            std::optional<QByteArray> compressed;
            if (entry.deflate && !entry.data.isEmpty())
                compressed = deflateRaw(entry.data);
            // Empty data, data not marked for deflating and data that deflateRaw gave up on are
            // all stored as they are.
            method = compressed ? 8 : 0;
            payload = compressed ? *compressed : entry.data;
        }
        const qint64 offset = out.size();
        // Must precede the casts below, which would silently cut larger values down to 16 or 32
        // bits.
        if (name.size() > 0xFFFF || offset > largestValue || payload.size() > largestValue ||
            uncompressedSize > largestValue || uncompressedSize < 0)
            throw ZipError::tooLargeToWrite();

        appendU32(out, localHeaderSignature);
        appendU16(out, version20);
        appendU16(out, utf8NamesFlag);
        appendU16(out, method);
        // Time 0 and a fixed date keep the clock out of the output.
        appendU16(out, 0);
        appendU16(out, dosDate1980);
        appendU32(out, crc);
        appendU32(out, quint32(payload.size()));
        appendU32(out, quint32(uncompressedSize));
        appendU16(out, quint16(name.size()));
        appendU16(out, 0);
        out.append(name);
        out.append(payload);

        // Repeats the local header's values, which readers expect to agree. The fields up to the
        // name must add up to 46 bytes, with the local offset at byte 42, where the constructor
        // reads it.
        appendU32(directory, centralHeaderSignature);
        appendU16(directory, version20);
        appendU16(directory, version20);
        appendU16(directory, utf8NamesFlag);
        appendU16(directory, method);
        appendU16(directory, 0);
        appendU16(directory, dosDate1980);
        appendU32(directory, crc);
        appendU32(directory, quint32(payload.size()));
        appendU32(directory, quint32(uncompressedSize));
        appendU16(directory, quint16(name.size()));
        appendU16(directory, 0);
        appendU16(directory, 0);
        appendU16(directory, 0);
        appendU16(directory, 0);
        appendU32(directory, 0);
        appendU32(directory, quint32(offset));
        directory.append(name);
    }
    const qint64 directoryOffset = out.size();
    // Checked again because the last payload can push the directory past the limit even though its
    // own offset passed.
    if (directoryOffset > largestValue || directory.size() > largestValue)
        throw ZipError::tooLargeToWrite();
    out.append(directory);
    appendU32(out, endRecordSignature);
    // Both disk numbers are 0, and the entry count appears twice, for this disk and in total,
    // because the archive is a single piece.
    appendU16(out, 0);
    appendU16(out, 0);
    appendU16(out, quint16(entries.size()));
    appendU16(out, quint16(entries.size()));
    appendU32(out, quint32(directory.size()));
    appendU32(out, quint32(directoryOffset));
    // With no comment the end record closes the file, so the constructor's backward search finds
    // it at the first offset it tries.
    appendU16(out, 0);
    return out;
}

} // namespace scrivet
