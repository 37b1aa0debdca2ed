#pragma once

#include "core/ImportSizeLimits.h"

#include <QString>
#include <QStringList>

namespace scrivet {

// Brings the writer's own prose into the Voice Lab: reads a picked or
// dropped file as plain text, and reduces a text to the prose that voice
// measurements should see.
class WritingSampleImporter {
public:
    WritingSampleImporter() = delete;

    static constexpr qint64 sizeLimit = importSizeLimits::plainText;

    // Every case carries the file's name (its last path component).
    class ImportError {
    public:
        enum class Kind { unsupportedFormat, unreadable, noTextFound, tooLarge };

        ImportError(Kind kind, QString filename) : m_kind(kind), m_filename(std::move(filename)) { }

        Kind kind() const { return m_kind; }
        const QString &filename() const { return m_filename; }
        // The sentence the sample card shows.
        QString description() const;
        QString detail() const;
        bool operator==(const ImportError &) const = default;

    private:
        Kind m_kind;
        QString m_filename;
    };

    // MIME types the sample card's file panel offers, in order.
    static const QStringList &allowedContentTypes();
    static const QStringList &plainTextExtensions();
    static const QStringList &richTextExtensions();

    // The file's text, normalised and never empty; throws ImportError.
    static QString importFile(const QString &path);
    // The prose of a text without front matter, headings, block quotes,
    // tables, notes and long quotations; possibly empty.
    static QString cleanText(const QString &text);
    // Line breaks unified, attachment, byte-order and control characters
    // removed, no-break spaces made plain, ends trimmed.
    static QString normalised(QString text);
};

} // namespace scrivet
