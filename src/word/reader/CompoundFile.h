#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

namespace scrivet {

// A compound file (the container of binary Word 97 to 2003 documents, and
// the one Word keeps a password-protected document in) held in memory,
// opened only to read its directory and the streams of its root storage.
// The input is treated as hostile: every sector number and size is
// bounds-checked, and a chain that loops or runs past the file ends the read.
class CompoundFile {
public:
    // Whether the bytes start with the compound file signature.
    static bool hasSignature(QByteArrayView bytes);

    // Nothing when the bytes are not a compound file or its header,
    // allocation table or directory is damaged.
    static std::optional<CompoundFile> open(QByteArray bytes);

    // The stream of that name (compared without case, as the format does)
    // directly in the root storage, or nothing when there is none or its
    // sectors are damaged.
    std::optional<QByteArray> rootStream(QStringView name) const;

    // Whether a stream of that name (compared without case) is listed
    // anywhere in the directory.
    bool namesStream(QStringView name) const;

    // The stream an encrypted Office package is kept in.
    static constexpr QStringView encryptedPackageStream() { return u"EncryptedPackage"; }

private:
    struct DirectoryEntry {
        QString name;
        quint8 type = 0;
        quint32 left = 0;
        quint32 right = 0;
        quint32 child = 0;
        quint32 start = 0;
        quint64 size = 0;
    };

    explicit CompoundFile(QByteArray bytes) : m_bytes(std::move(bytes)) { }
    bool readHeader();
    std::optional<std::vector<quint32>> chain(quint32 start, const std::vector<quint32> &table) const;
    std::optional<QByteArray> sectorChainData(quint32 start) const;
    std::optional<QByteArray> miniStreamData(quint32 start, quint64 size) const;
    std::optional<QByteArray> streamData(const DirectoryEntry &entry) const;

    QByteArray m_bytes;
    qint64 m_sectorSize = 512;
    qint64 m_miniSectorSize = 64;
    quint32 m_miniStreamCutoff = 4096;
    std::vector<quint32> m_fat;
    std::vector<quint32> m_miniFat;
    std::vector<DirectoryEntry> m_directory;
    QByteArray m_miniStream;
};

} // namespace scrivet
