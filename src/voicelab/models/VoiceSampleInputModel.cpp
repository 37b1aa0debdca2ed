/*
 * Keeps one sample's text between typing, file imports and clearing, and works out the count, note
 * and labels from it on request. upload() gets a path and passes it to importFile(), whose read
 * runs elsewhere and lands later in a callback on this object. A generation number shared by
 * importFile() and clear() decides whether that late result still counts. Views are told through
 * changed() and then ask again.
 */
#include "voicelab/models/VoiceSampleInputModel.h"

#include "core/Text.h"
#include "core/WhenFinished.h"
#include "voicelab/models/VoiceSampleFileRead.h"
#include "word/flows/FileChooser.h"

#include <QFileInfo>
#include <QLocale>
#include <QPromise>
#include <QScopeGuard>

namespace scrivet {

const QString VoiceSampleInputModel::formats = QStringLiteral("TXT, Markdown, RTF, or Word (.docx)");

VoiceSampleInputModel::VoiceSampleInputModel(qsizetype minimumCharCount, qsizetype maximumCharCount, QObject *parent)
    : QObject(parent)
    , m_minimum(minimumCharCount)
    , m_maximum(maximumCharCount)
{
}

void VoiceSampleInputModel::setText(const QString &text)
{
    // Setting the same text emits nothing, so a view that writes its text back on changed() does
    // not loop. The file name and the error are left as they are.
    if (m_text == text)
        return;
    m_text = text;
    emit changed();
}

qsizetype VoiceSampleInputModel::trimmedCount() const
{
    return text::graphemeCount(text::trimmed(m_text));
}

QString VoiceSampleInputModel::countText() const
{
    // Tests the raw text, not the trimmed one: three spaces give "0 characters", while an empty
    // card gives nothing.
    if (m_text.isEmpty())
        return {};
    return QLocale(QLocale::English).toString(trimmedCount()) + QStringLiteral(" characters");
}

VoiceSampleInputModel::NoteKind VoiceSampleInputModel::noteKind() const
{
    // The order is the priority: a failed import hides any remark on length. An untouched card
    // gets no hint, but one holding only spaces counts 0 and is too short for any minimum above 0.
    if (m_importError)
        return NoteKind::importError;
    const qsizetype count = trimmedCount();
    if (count > m_maximum)
        return NoteKind::tooLong;
    if (!m_text.isEmpty() && count < m_minimum)
        return NoteKind::tooShort;
    return NoteKind::none;
}

QString VoiceSampleInputModel::noteText() const
{
    switch (noteKind()) {
    // noteKind() returns importError only while m_importError holds a value, so this dereference
    // needs no check of its own.
    case NoteKind::importError: return *m_importError;
    case NoteKind::tooLong:
        return QStringLiteral("I'll keep the first ") + QLocale(QLocale::English).toString(m_maximum) +
            QStringLiteral(" characters — that's plenty to hear your voice.");
    case NoteKind::tooShort: return QStringLiteral("A sentence or two is enough.");
    case NoteKind::none: break;
    }
    return {};
}

QString VoiceSampleInputModel::uploadLabel() const
{
    return m_text.isEmpty() ? QStringLiteral("Upload a file") : QStringLiteral("Replace with a file");
}

QString VoiceSampleInputModel::uploadAccessibleName() const
{
    return m_text.isEmpty() ? QStringLiteral("Upload a writing sample from a file")
                            : QStringLiteral("Replace this sample with a file");
}

QString VoiceSampleInputModel::chipText() const
{
    if (!m_sourceFilename || m_sourceFilename->isEmpty())
        return {};
    return QStringLiteral("From ") + *m_sourceFilename;
}

QFuture<void> VoiceSampleInputModel::upload(FileChooser &chooser)
{
    // Cleared before the chooser opens, so the old error is gone even after a cancel. The text and
    // file name stay.
    setImportError(std::nullopt);
    const std::optional<QString> path =
        chooser.chooseFileToOpen({QStringLiteral("Use this file"),
                                  QStringLiteral("Choose a ") + formats + QStringLiteral(" file that sounds like you."),
                                  voiceSampleNameFilters()});
    if (!path)
        return QtFuture::makeReadyFuture();
    return importFile(*path);
}

QFuture<void> VoiceSampleInputModel::importFile(const QString &path)
{
    // A later import or a clear supersedes a read still running.
    const quint64 generation = ++m_importGeneration;
    const QString filename = QFileInfo(path).fileName();
    // The future returned finishes once the text read has landed here (or
    // was dropped); it is cancelled when the model goes first.
    auto landed = std::make_shared<QPromise<void>>();
    landed->start();
    whenFinished(this, readVoiceSampleFile(path),
                 [this, generation, filename, landed](const VoiceSampleFileText &read) {
                     // Finishes the promise on each way out of this callback: a dropped read, an
                     // error or new text.
                     const auto finish = qScopeGuard([landed] { landed->finish(); });
                     // If import 1 is still reading when import 2 starts, the counter is 2; read 1
                     // then finds 1 != 2 and changes nothing.
                     if (generation != m_importGeneration)
                         return;
                     // A failed read keeps the text and file name already on the card.
                     if (const auto *error = std::get_if<WritingSampleImporter::ImportError>(&read)) {
                         setImportError(error->description());
                         return;
                     }
                     // The fields are set directly instead of through setText(), so one changed()
                     // covers all three, even when the file holds the same text as before.
                     m_text = std::get<QString>(read);
                     m_sourceFilename = filename;
                     m_importError.reset();
                     emit changed();
                 });
    return landed->future();
}

void VoiceSampleInputModel::clear()
{
    // Makes a read still running out of date, so it cannot refill the card just emptied.
    ++m_importGeneration;
    m_text.clear();
    m_sourceFilename.reset();
    m_importError.reset();
    emit changed();
    emit focusRequested();
}

void VoiceSampleInputModel::setImportError(const std::optional<QString> &message)
{
    if (m_importError == message)
        return;
    m_importError = message;
    emit changed();
}

} // namespace scrivet
