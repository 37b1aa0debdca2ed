/*
 * Finds, reads and verifies sample files under a root path. `fixtureData` takes the whole route:
 * it reads the manifest, looks for the entry of the requested path, resolves that path to a file
 * through `resourceURL` and `locate`, reads it and compares its digest with the entry's.
 * `manifest` and `resourceURL` can also be called alone, but neither checks a digest. The object
 * holds just its three path parts, so calls need no particular order.
 */
#include "critique/engine/FixtureLoader.h"

#include "core/JsonError.h"
#include "core/JsonRead.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>

namespace scrivet {

namespace {

// `path` is what gets opened; `relativePath` goes only into the error, so a message shows the
// short name and not the place under the root.
QByteArray readWhole(const QString &path, const QString &relativePath)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FixtureLoader::LoadError{
            FixtureLoader::LoadError::Kind::readFailed, relativePath, {}, {}, file.errorString()};
    return file.readAll();
}

// Throws JsonError on an unknown kind or an unreadable date. `manifest` collects entries inside
// its `try`, so one faulty entry costs the whole list.
FixtureLoader::ManifestEntry entryOf(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    FixtureLoader::ManifestEntry entry;
    entry.relativePath = json::requireString(object, QStringLiteral("relativePath"));
    entry.sha256 = json::requireString(object, QStringLiteral("sha256"));
    const QString persona = json::requireString(object, QStringLiteral("persona"));
    const auto tag = FixtureLoader::personaFromRaw(persona);
    if (!tag)
        throw JsonError(QStringLiteral("\"%1\" names no kind of sample.").arg(persona));
    entry.persona = *tag;
    if (const std::optional<QString> date = json::optionalString(object, QStringLiteral("validatedAt"))) {
        entry.validatedAt = FixtureLoader::isoDate(*date);
        if (!entry.validatedAt)
            throw JsonError(QStringLiteral("\"%1\" is not an ISO 8601 date.").arg(*date));
    }
    return entry;
}

} // namespace

QString FixtureLoader::LoadError::description() const
{
    switch (kind) {
    case Kind::fixtureNotFound: return QStringLiteral("The sample \u201c%1\u201d is missing.").arg(path);
    case Kind::hashMismatch:
        return QStringLiteral("The sample \u201c%1\u201d has changed (expected %2, found %3).")
            .arg(path, expected, actual);
    case Kind::manifestDecodeFailed: return QStringLiteral("The list of samples could not be read: %1").arg(message);
    case Kind::readFailed: return QStringLiteral("\u201c%1\u201d could not be read: %2").arg(path, message);
    }
    return {};
}

// Name and extension are passed apart because `locate` puts the dot between them.
FixtureLoader::FixtureLoader()
    : FixtureLoader(QStringLiteral(":/critique-fixtures"), QStringLiteral("fixtures-manifest"), QStringLiteral("json"))
{
}

FixtureLoader::FixtureLoader(QString root, QString manifestResource, QString manifestExtension)
    : m_root(std::move(root))
    , m_manifestResource(std::move(manifestResource))
    , m_manifestExtension(std::move(manifestExtension))
{
}

QString FixtureLoader::personaRaw(ManifestEntry::PersonaTag persona)
{
    switch (persona) {
    case ManifestEntry::PersonaTag::blankPage: return QStringLiteral("blankPage");
    case ManifestEntry::PersonaTag::draftWithQuestions: return QStringLiteral("draftWithQuestions");
    case ManifestEntry::PersonaTag::polishing: return QStringLiteral("polishing");
    }
    return {};
}

// Compares against `personaRaw`, so each spelling is written once. A new tag has to be added to
// this list as well as to that switch, or its raw name is taken for unknown.
std::optional<FixtureLoader::ManifestEntry::PersonaTag> FixtureLoader::personaFromRaw(QStringView raw)
{
    for (const auto tag : {ManifestEntry::PersonaTag::blankPage, ManifestEntry::PersonaTag::draftWithQuestions,
                           ManifestEntry::PersonaTag::polishing}) {
        if (raw == personaRaw(tag))
            return tag;
    }
    return std::nullopt;
}

std::optional<QDateTime> FixtureLoader::isoDate(const QString &text)
{
    // Qt reads an ISO date without a zone as local time, so the same text would mean different
    // moments on different machines. The pattern turns such text away first:
    // "2024-05-01T10:00:00Z" goes on to be parsed, "2024-05-01T10:00:00" gives none.
    static const QRegularExpression zoned(QStringLiteral("(Z|[+-]\\d\\d:?\\d\\d)$"));
    if (!zoned.match(text).hasMatch())
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// Joins the parts with slashes and leaves out an empty subfolder or extension: root ":/r" with
// "a/b", "c" and "json" gives ":/r/a/b/c.json".
std::optional<QString> FixtureLoader::locate(const QString &subfolder, const QString &name,
                                             const QString &extension) const
{
    QString path = m_root;
    if (!subfolder.isEmpty())
        path += u'/' + subfolder;
    path += u'/' + name;
    if (!extension.isEmpty())
        path += u'.' + extension;
    // A folder of that name counts as missing.
    const QFileInfo info(path);
    if (!info.exists() || !info.isFile())
        return std::nullopt;
    return path;
}

QList<FixtureLoader::ManifestEntry> FixtureLoader::manifest() const
{
    const std::optional<QString> path = locate(QString(), m_manifestResource, m_manifestExtension);
    // A missing manifest is an empty list and not an error; `fixtureData` then reports whatever
    // path it is asked for as not found.
    if (!path)
        return {};
    const QByteArray bytes = readWhole(*path, m_manifestResource + u'.' + m_manifestExtension);
    try {
        QList<ManifestEntry> entries;
        for (const QJsonValue &value : json::asArray(json::parse(bytes)))
            entries.append(entryOf(value));
        return entries;
    } catch (const JsonError &error) {
        throw LoadError{LoadError::Kind::manifestDecodeFailed, {}, {}, {}, error.detail()};
    }
}

QString FixtureLoader::resourceURL(const QString &relativePath) const
{
    // Empty pieces are dropped, so "drafts//a.b.json" becomes the folder "drafts" and the file
    // "a.b.json", which splits at its last dot into "a.b" and "json". The file name must be taken
    // off before the remaining pieces are joined as the subfolder.
    QStringList pieces = relativePath.split(u'/', Qt::SkipEmptyParts);
    const QString fileName = pieces.isEmpty() ? QString() : pieces.takeLast();
    const qsizetype dot = fileName.lastIndexOf(u'.');
    const QString name = dot < 0 ? fileName : fileName.left(dot);
    const QString extension = dot < 0 ? QString() : fileName.mid(dot + 1);
    const std::optional<QString> path = locate(pieces.join(u'/'), name, extension);
    // A path without pieces, such as "/", has no file name and is reported like a missing file.
    if (!path || fileName.isEmpty())
        throw LoadError{LoadError::Kind::fixtureNotFound, relativePath, {}, {}, {}};
    return *path;
}

QByteArray FixtureLoader::fixtureData(const QString &relativePath) const
{
    const QList<ManifestEntry> entries = manifest();
    // An accented letter can be stored as one character or as a letter with a combining mark; form
    // C makes the two compare equal. Only the comparison uses it: the file is opened under the
    // path as given.
    const QString wanted = relativePath.normalized(QString::NormalizationForm_C);
    // If a path is listed twice, the first entry's digest counts.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&wanted](const ManifestEntry &e) {
        return e.relativePath.normalized(QString::NormalizationForm_C) == wanted;
    });
    if (entry == entries.end())
        throw LoadError{LoadError::Kind::fixtureNotFound, relativePath, {}, {}, {}};
    const QByteArray bytes = readWhole(resourceURL(relativePath), relativePath);
    const QString actual = hexDigest(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    // The digests are compared as text, so the manifest must hold 64 lowercase hex digits.
    if (actual != entry->sha256)
        throw LoadError{LoadError::Kind::hashMismatch, relativePath, entry->sha256, actual, {}};
    return bytes;
}

// Gives two lowercase digits for each byte and keeps a leading zero: 0x0A becomes "0a".
QString FixtureLoader::hexDigest(const QByteArray &digest)
{
    return QString::fromLatin1(digest.toHex());
}

} // namespace scrivet
