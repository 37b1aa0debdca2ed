#pragma once

#include <QByteArrayView>
#include <QStringView>

namespace scrivet {

// The few facts the import needs of a compound file (the container Word
// uses for password-protected documents and old .doc files): its signature,
// and whether its directory names a given stream. Every sector, chain and
// directory entry is bounds-checked; a damaged file simply names nothing.
class CompoundFile {
public:
    CompoundFile() = delete;

    static bool hasSignature(QByteArrayView bytes);
    // Whether a stream of this name (compared ignoring case, as the format
    // does) is listed in the directory.
    static bool namesStream(QByteArrayView bytes, QStringView name);
    // The stream an encrypted Office package is kept in.
    static constexpr QStringView encryptedPackageStream() { return u"EncryptedPackage"; }
};

} // namespace scrivet
