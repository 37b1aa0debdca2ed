/*
 * Carries one export from text to saved file, giving up at the first step that can't go on. Blank
 * text is refused first; then a piece with an imported file name gets its original from the store,
 * or from the writer when the store has none. The package is built in memory before the save panel
 * opens, and the chosen place is checked before anything is written there. Sentences for the
 * writer all pass through one report value, whose change signal tells listeners, while a cancelled
 * panel returns without touching it.
 */
#include "word/flows/WorkspaceWordExport.h"

#include "core/Text.h"
#include "model/project/Project.h"
#include "word/flows/ExportFiles.h"
#include "word/flows/FinalMoment.h"
#include "word/xml/XMLByteDocument.h"
#include "workspace/WorkspaceStore.h"

#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWordExport, "scrivet.word.export")

namespace scrivet {

namespace {

// Handed to fittedFileName apart from the stem, so the ending and the stem stay two separate
// values until the name is put together.
const QString docxSuffix = QStringLiteral(" (Scrivet).docx");

QString lastPathComponent(const QString &path)
{
    return QFileInfo(path).fileName();
}

} // namespace

WorkspaceWordExport::WorkspaceWordExport(WorkspaceStore &workspace, FileChooser &chooser, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_chooser(chooser)
{
}

// An equal report stops here, so the same failure twice in a row signals once. The member is set
// before the signal, so a slot that reads wordExportReport() gets the new value.
void WorkspaceWordExport::setWordExportReport(const std::optional<WordExportReport> &report)
{
    if (m_wordExportReport == report)
        return;
    m_wordExportReport = report;
    emit wordExportReportChanged();
}

void WorkspaceWordExport::report(WordExportReport::Origin origin, const QString &sentence)
{
    setWordExportReport(WordExportReport::failed(origin, sentence));
}

// Opens the store afresh on each call and turns any exception into an empty result. Callers must
// treat empty as "carry on without the store", not as a failed export.
std::optional<ImportedOriginalStore> WorkspaceWordExport::originalStore() const
{
    try {
        return ImportedOriginalStore(m_workspace.importedOriginalsDirectory());
    } catch (const std::exception &error) {
        qCWarning(lcWordExport, "[Word export] The imported originals cannot be reached: %s", error.what());
        return std::nullopt;
    } catch (...) {
        qCWarning(lcWordExport, "[Word export] The imported originals cannot be reached");
        return std::nullopt;
    }
}

void WorkspaceWordExport::exportToWord(Project &project, const QString &text, WordExportReport::Origin origin)
{
    if (text::isBlank(text)) {
        report(origin, QStringLiteral("There's no text to export yet."));
        return;
    }

    // The imported file name is what marks a piece as coming from Word. Without it, both the store
    // and the original stay empty and the export goes on to a fresh package.
    const std::optional<QString> filename = project.importedSourceFilename();
    const std::optional<ImportedOriginalStore> store = filename ? originalStore() : std::nullopt;
    std::optional<ImportedOriginalStore::Original> original;
    if (filename) {
        if (store)
            original = store->load(project.id(), *filename);
        // Reached both when the store can't be opened and when it holds nothing for this piece and
        // name; either way the writer is asked.
        if (!original) {
            LocateResult located = locateImportedOriginal(*filename);
            // Cancelling leaves the previous report as it was, unlike the failure below, which
            // replaces it.
            if (std::holds_alternative<LocateResult::Cancelled>(located.value))
                return;
            if (const auto *failed = std::get_if<LocateResult::Failed>(&located.value)) {
                report(origin, failed->sentence);
                return;
            }
            original = std::get<LocateResult::Found>(located.value).original;
            if (store) {
                // Keeping the located bytes only spares a later export the question. They are
                // already in memory, so a failure here is logged and the export continues.
                try {
                    store->save(original->data, *filename, original->sourceURL, project.id());
                } catch (...) {
                    qCWarning(lcWordExport, "[Word export] The located original could not be kept");
                }
            }
        }
    }

    std::optional<PreparedWordExport> prepared;
    try {
        // Runs before the save panel, so a package that can't be built never costs the writer a
        // choice of place. Exceptions other than WriteError, such as a parse error in the
        // original, end in the general sentence below.
        prepared = prepareWordExport(project, text, original);
    } catch (const DocxWriter::WriteError &error) {
        const QString sentence = error.errorDescription();
        report(origin, sentence.isEmpty() ? QStringLiteral("The export didn't work.") : sentence);
        return;
    } catch (...) {
        report(origin, QStringLiteral("The export didn't work."));
        return;
    }
    // A piece that never came from Word has not opened the store yet. It is opened here because
    // save() needs its folder to refuse saving there.
    save(*prepared, origin, store ? store : originalStore());
}

void WorkspaceWordExport::save(const PreparedWordExport &prepared, WordExportReport::Origin origin,
                               const std::optional<ImportedOriginalStore> &store)
{
    // Set only when the text went back into an original; it picks the panel's message and the
    // folder the panel is given to start in.
    const std::optional<QString> originalPath =
        prepared.originalURL ? std::optional(prepared.originalURL->toLocalFile()) : std::nullopt;
    const std::optional<QString> location = m_chooser.chooseSaveLocation(FileChooser::SaveRequest{
        originalPath ? QStringLiteral("Your original stays as it is. Scrivet saves a copy with your changes.")
                     : QStringLiteral("Save the piece as a Word file."),
        prepared.suggestedName,
        originalPath ? std::optional(QFileInfo(*originalPath).absolutePath()) : std::nullopt,
        {FileChooser::docxFilter()}});
    if (!location || location->isEmpty())
        return;
    // This check and the next must stay ahead of writeAtomically: one keeps the writer's original
    // from being replaced, the other keeps exports out of the folder of stored originals.
    if (isSameFile(*location, prepared.originalURL)) {
        report(origin, QStringLiteral("That's your original file. Scrivet never writes over it; choose another name."));
        return;
    }
    if (store && ExportFiles::isInsideFolder(*location, store->directory())) {
        report(origin,
               QStringLiteral("That folder holds Scrivet's copies of your Word originals. "
                              "Choose another place to save."));
        return;
    }
    // Reports name the file alone, without its folders.
    const QString name = lastPathComponent(*location);
    if (const std::optional<QString> failure = ExportFiles::writeAtomically(*location, prepared.output.data)) {
        report(origin, QStringLiteral("Couldn't save %1: %2").arg(name, *failure));
        return;
    }
    setWordExportReport(WordExportReport::success(origin, name, prepared.output.summary));
}

// Exports the text held in the moment, not the project's current text. The id is compared because
// another piece may have become active since the moment was made.
void WorkspaceWordExport::exportFinalMomentToWord(const FinalMoment &moment)
{
    Project *active = m_workspace.activeProject();
    if (active && active->id() == moment.projectID) {
        exportToWord(*active, moment.text, WordExportReport::Origin::final);
        return;
    }
    report(WordExportReport::Origin::final,
           QStringLiteral("This piece isn't open any more, so it can't be exported from here."));
}

PreparedWordExport
WorkspaceWordExport::prepareWordExport(const Project &project, const QString &text,
                                       const std::optional<ImportedOriginalStore::Original> &original) const
{
    // Both the bytes and the file name are needed for writing back. The proposed name then comes
    // from the imported file, not from the piece's title.
    if (const std::optional<QString> filename = project.importedSourceFilename(); original && filename) {
        return PreparedWordExport{DocxWriter::write(original->data, text), suggestedWordFileName(*filename),
                                  original->sourceURL};
    }
    QString title = text::trimmed(project.title());
    if (title.isEmpty())
        title = QStringLiteral("Untitled");
    DocxWriter::Output output = DocxWriter::write(DocxWriter::blankPackage(), text);
    // The writer gets the blank package through the same call as a real original, so the summary
    // is marked as fresh here.
    output.summary.isFresh = true;
    return PreparedWordExport{std::move(output), suggestedWordFileName(title), std::nullopt};
}

WorkspaceWordExport::LocateResult WorkspaceWordExport::locateImportedOriginal(const QString &filename)
{
    const std::optional<QString> path = m_chooser.chooseFileToOpen(FileChooser::OpenRequest{
        QStringLiteral("Use This File"),
        QStringLiteral("To keep your formatting, Scrivet writes your changes into a copy of the original. ") +
            QStringLiteral("Where is \u201C") + filename + QStringLiteral("\u201D?"),
        {FileChooser::docxFilter()}});
    if (!path || path->isEmpty())
        return {LocateResult::Cancelled{}};
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        return {LocateResult::Failed{QStringLiteral("Couldn't read ") + lastPathComponent(*path) + QLatin1Char('.')}};
    // readAll() has no way to signal failure and may return only part of the file, so error() is
    // checked afterwards. Without that, a cut-off original could be kept in the store and reused.
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {LocateResult::Failed{QStringLiteral("Couldn't read ") + lastPathComponent(*path) + QLatin1Char('.')}};
    return {LocateResult::Found{{std::move(data), QUrl::fromLocalFile(*path)}}};
}

// The five characters chopped are the dot and "docx" in any letter case. "Draft/2.DOCX" loses its
// ending, then its slash, and comes out as "Draft-2 (Scrivet).docx". The slash must go because it
// would be read as a folder boundary.
QString WorkspaceWordExport::suggestedWordFileName(const QString &name)
{
    QString stem = name;
    if (QFileInfo(stem).suffix().toLower() == QStringLiteral("docx"))
        stem.chop(5);
    stem.replace(QLatin1Char('/'), QLatin1Char('-'));
    stem.replace(QLatin1Char(':'), QLatin1Char('-'));
    return ExportFiles::fittedFileName(stem, docxSuffix);
}

// A piece with no original has nothing to write over, so the answer is false whatever the
// location.
bool WorkspaceWordExport::isSameFile(const QString &location, const std::optional<QUrl> &original)
{
    if (!original)
        return false;
    return ExportFiles::isSameFile(location, original->toLocalFile());
}

} // namespace scrivet
