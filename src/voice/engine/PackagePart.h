#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QXmlStreamAttributes>
#include <functional>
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

// What a reader does at each element and run of text of a part, elements
// known by local name.
struct Visitor {
    std::function<void(QStringView name, const QXmlStreamAttributes &attributes)> start;
    std::function<void(QStringView name)> end;
    std::function<void(QStringView text)> characters;
};

// Walks the part's XML in document order, leaving out the elements named in
// `skipped` with everything inside them. False when the part is missing,
// cannot be inflated, declares a document type (no entity is ever
// expanded) or is not well-formed XML.
bool walk(const ZipArchive &archive, const QString &name, const QSet<QString> &skipped, const Visitor &visitor);

} // namespace PackagePart
} // namespace scrivet
