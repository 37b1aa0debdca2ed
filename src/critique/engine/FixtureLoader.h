#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// Reads the built-in sample pieces: the manifest that lists them and each
// file's bytes, handed out only when their SHA-256 digest is the manifest's.
// A resource is found by name, extension and subfolder under `root` (for the
// application, the library's own ":/critique-fixtures"). Caches nothing.
class FixtureLoader {
public:
    struct ManifestEntry {
        enum class PersonaTag { blankPage, draftWithQuestions, polishing };

        QString relativePath;
        QString sha256;
        PersonaTag persona = PersonaTag::blankPage;
        std::optional<QDateTime> validatedAt;

        friend bool operator==(const ManifestEntry &, const ManifestEntry &) = default;
    };

    class LoadError {
    public:
        enum class Kind {
            fixtureNotFound,
            hashMismatch,
            manifestDecodeFailed,
            // The manifest or a fixture file could not be read.
            readFailed,
        };
        Kind kind = Kind::fixtureNotFound;
        QString path;
        QString expected;
        QString actual;
        QString message;

        QString description() const;
        QString detail() const { return description(); }
        friend bool operator==(const LoadError &, const LoadError &) = default;
    };

    // The application's samples.
    FixtureLoader();
    FixtureLoader(QString root, QString manifestResource, QString manifestExtension);

    // The entries in file order; none without a manifest. Throws LoadError.
    QList<ManifestEntry> manifest() const;
    // The file's bytes once their digest matches. Throws LoadError.
    QByteArray fixtureData(const QString &relativePath) const;
    // Where the file lies. Throws LoadError (fixtureNotFound).
    QString resourceURL(const QString &relativePath) const;
    static QString hexDigest(const QByteArray &digest);

    static QString personaRaw(ManifestEntry::PersonaTag persona);
    static std::optional<ManifestEntry::PersonaTag> personaFromRaw(QStringView raw);
    // An ISO 8601 date-time with a time-zone designator; none otherwise.
    static std::optional<QDateTime> isoDate(const QString &text);

private:
    // The resource's path, or none when it is missing.
    std::optional<QString> locate(const QString &subfolder, const QString &name, const QString &extension) const;

    QString m_root;
    QString m_manifestResource;
    QString m_manifestExtension;
};

} // namespace scrivet
