#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace scrivet {

// A plain 32-bit ZIP package held in memory. Opening reads only the end
// record and the central directory; entries are inflated one at a time on
// demand and checked against their recorded sizes and CRC-32. The input is
// treated as hostile: every field is bounds-checked before use, entries may
// not overlap, names that could escape a folder are refused, and the total
// expanded size is capped. Writing produces stored or raw-DEFLATE entries,
// or copies entries of another archive byte for byte.
class ZipArchive {
public:
    static constexpr qint64 maxEntrySize = 50LL * 1024 * 1024;
    // Sum of all entries' recorded uncompressed sizes that one archive may
    // claim; bounds the work of reading (or copying) every entry.
    static constexpr qint64 maxTotalSize = 1024LL * 1024 * 1024;

    struct Entry {
        QString name;
        quint16 method = 0;
        quint32 crc32 = 0;
        qint64 compressedSize = 0;
        qint64 uncompressedSize = 0;
        qint64 localHeaderOffset = 0;
        quint16 flags = 0;
        bool operator==(const Entry &) const = default;
    };

    struct CopiedPayload {
        quint16 method = 0;
        quint32 crc = 0;
        QByteArray payload;
        qint64 uncompressedSize = 0;
        bool operator==(const CopiedPayload &) const = default;
    };

    struct WritableEntry {
        QString name;
        QByteArray data;
        bool deflate = false;
        std::optional<CopiedPayload> copied;
    };

    // Every way reading or writing an archive can fail.
    class ZipError {
    public:
        enum class Kind {
            encryptedEntry,
            unsupportedCompression,
            entryTooLarge,
            corrupt,
            checksumMismatch,
            notAZipArchive,
            zip64Unsupported,
            archiveTooLarge,
            tooLargeToWrite,
        };
        static ZipError encryptedEntry(const QString &name) { return {Kind::encryptedEntry, name}; }
        static ZipError unsupportedCompression(const QString &name, quint16 method)
        {
            return {Kind::unsupportedCompression, name, method};
        }
        static ZipError entryTooLarge(const QString &name) { return {Kind::entryTooLarge, name}; }
        static ZipError corrupt(const QString &detail) { return {Kind::corrupt, detail}; }
        static ZipError checksumMismatch(const QString &name) { return {Kind::checksumMismatch, name}; }
        static ZipError notAZipArchive() { return {Kind::notAZipArchive, {}}; }
        static ZipError zip64Unsupported() { return {Kind::zip64Unsupported, {}}; }
        static ZipError archiveTooLarge() { return {Kind::archiveTooLarge, {}}; }
        static ZipError tooLargeToWrite() { return {Kind::tooLargeToWrite, {}}; }

        Kind kind() const { return m_kind; }
        // The sentence a screen shows.
        QString description() const;
        // The case and what it carries, for the log.
        QString detail() const;
        bool operator==(const ZipError &) const = default;

    private:
        ZipError(Kind kind, QString text, quint16 method = 0) : m_kind(kind), m_text(std::move(text)), m_method(method)
        {
        }

        Kind m_kind;
        // The entry's name, or the detail text of `corrupt`.
        QString m_text;
        quint16 m_method = 0;
    };

    // Throws ZipError.
    explicit ZipArchive(QByteArray bytes);

    const QList<Entry> &entries() const { return m_entries; }
    const QByteArray &bytes() const { return m_bytes; }

    // The uncompressed bytes of one entry; throws ZipError.
    QByteArray entryData(const Entry &entry) const;
    // The uncompressed bytes of one entry handed to `sink` in pieces as they
    // are inflated, so that a large entry is never held whole; the same
    // checks as entryData, the checksum after the last piece. Throws
    // ZipError.
    void readEntry(const Entry &entry, const std::function<void(QByteArrayView)> &sink) const;
    // The first entry named exactly `name`, or nothing; throws what entryData throws.
    std::optional<QByteArray> entryDataNamed(const QString &name) const;
    // An entry to write that reproduces `entry` unchanged; throws ZipError.
    WritableEntry copiedEntry(const Entry &entry) const;

    // A new archive of the given entries in order. Throws ZipError
    // (tooLargeToWrite) only when the plain format cannot hold them.
    static QByteArray write(const QList<WritableEntry> &entries);

    static quint32 crcTableEntry(quint32 index);
    static const std::array<quint32, 256> &crcTable();
    static quint32 crc32(const QByteArray &data);

private:
    struct PayloadLocation {
        qint64 start;
        qint64 length;
    };
    PayloadLocation locatePayload(const Entry &entry) const;
    qint64 regionEndAfter(qint64 localHeaderOffset) const;
    void indexLayout();

    QByteArray m_bytes;
    QList<Entry> m_entries;
    qint64 m_directoryOffset = 0;
    // Local header offsets of all entries, ascending: an entry's bytes end
    // before the next entry's header (or the central directory).
    std::vector<qint64> m_sortedOffsets;
};

} // namespace scrivet
