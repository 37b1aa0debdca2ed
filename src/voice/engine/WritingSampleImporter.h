#pragma once

#include <QString>
#include <QStringList>

namespace scrivet {

// Brings the writer's own prose into the Voice Lab: reads a picked or
// dropped file as plain text, and reduces a text to the prose that voice
// measurements should see.
class WritingSampleImporter {
public:
    WritingSampleImporter() = delete;

    static constexpr qint64 sizeLimit = 10'485'760;

    struct ImportError {
        enum class Kind { unsupportedFormat, unreadable, noTextFound, tooLarge };
        Kind kind;
        QString filename;

        QString errorDescription() const;
        bool operator==(const ImportError &) const = default;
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
