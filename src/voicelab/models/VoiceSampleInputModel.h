#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <optional>

namespace scrivet {

class FileChooser;

// The writing-sample input card: the text typed, pasted or read from a file,
// the file it came from, the last import's error, and the words around them
// (the count, the note line, the upload button). Files are read off the main
// thread. Main thread only.
class VoiceSampleInputModel final : public QObject {
    Q_OBJECT

public:
    // The line under the card: the first that applies.
    enum class NoteKind { none, importError, tooLong, tooShort };

    VoiceSampleInputModel(qsizetype minimumCharCount, qsizetype maximumCharCount, QObject *parent = nullptr);

    static const QString formats; // "TXT, Markdown, RTF, or Word (.docx)"

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    const std::optional<QString> &sourceFilename() const { return m_sourceFilename; }
    const std::optional<QString> &importErrorMessage() const { return m_importError; }

    // Graphemes once white space is trimmed from both ends.
    qsizetype trimmedCount() const;
    // "1,234 characters"; empty while the text is empty.
    QString countText() const;
    NoteKind noteKind() const;
    QString noteText() const;
    QString uploadLabel() const;
    QString uploadAccessibleName() const;
    // "From essay.docx"; empty without a file.
    QString chipText() const;

    // The upload button: clears the error, asks for one file and reads it.
    // Finishes once the text or the error is in place (at once on Cancel).
    QFuture<void> upload(FileChooser &chooser);
    QFuture<void> importFile(const QString &path);
    // Empties the text and forgets the file and the error.
    void clear();

signals:
    void changed();
    // The editor takes the keyboard after a clear.
    void focusRequested();

private:
    void setImportError(const std::optional<QString> &message);

    qsizetype m_minimum;
    qsizetype m_maximum;
    QString m_text;
    std::optional<QString> m_sourceFilename;
    std::optional<QString> m_importError;
    quint64 m_importGeneration = 0;
};

} // namespace scrivet
