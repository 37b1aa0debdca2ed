#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace scrivet {

class ZipArchive;

// Small helpers shared by the readers of zipped XML documents.
namespace PackagePart {

bool exists(const ZipArchive &archive, const QString &name);
// The part's bytes; nothing when it is missing or cannot be inflated.
std::optional<QByteArray> read(const ZipArchive &archive, const QString &name);
// "w:t" gives "t": the readers match elements by local name only.
QStringView localName(QStringView qualified);

} // namespace PackagePart
} // namespace scrivet
