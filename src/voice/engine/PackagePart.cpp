#include "voice/engine/PackagePart.h"

#include "word/zip/ZipArchive.h"

#include <algorithm>

namespace scrivet::PackagePart {

bool exists(const ZipArchive &archive, const QString &name)
{
    const auto &entries = archive.entries();
    return std::any_of(entries.begin(), entries.end(), [&](const auto &e) { return e.name == name; });
}

std::optional<QByteArray> read(const ZipArchive &archive, const QString &name)
{
    try {
        return archive.entryDataNamed(name);
    } catch (const ZipArchive::ZipError &) {
        return std::nullopt;
    }
}

QStringView localName(QStringView qualified)
{
    return qualified.mid(qualified.lastIndexOf(u':') + 1);
}

} // namespace scrivet::PackagePart
