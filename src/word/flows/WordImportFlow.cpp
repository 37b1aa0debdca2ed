/*
 * Carries a Word file from the open panel to a new piece in two steps, with the pending import as
 * the state between them. start fills it, or reports a failure or a cancelled panel; confirm
 * consumes it and creates the piece, and cancel drops it. The change signals fire from the two
 * setters, which stay silent when the value is the same.
 */
#include "word/flows/WordImportFlow.h"

#include "core/Uuid.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "model/project/WritingType.h"
#include "word/flows/WordFilePicker.h"
#include "word/reader/DocxReader.h"
#include "workspace/WorkspaceSave.h"
#include "workspace/WorkspaceStore.h"

namespace scrivet {

Project &startPieceFromWordFile(WorkspaceStore &workspace, const PendingWordImport &pending, bool asAcademicPaper,
                                bool addBriefNext)
{
    Project &project = workspace.startProject(QString(), std::nullopt, std::nullopt, Phase::composition);
    project.title.set(pending.document.suggestedTitle(pending.filename));
    if (asAcademicPaper)
        project.writingTypeRaw.set(rawValue(WritingType::academicPaper));
    // The title and type are set before this call so that the save includes them.
    saveWorkspace(workspace.modelContext(), u"word-import");

    // Read after startProject; with no active prompt, the opening request carries the project id
    // alone.
    const Prompt *prompt = workspace.activePrompt();
    workspace.setPendingCompositionOpening(
        CompositionOpeningRequest{project.id(), prompt ? std::optional(prompt->id()) : std::nullopt,
                                  CompositionOpening{CompositionOpening::WordFile{
                                      WordFileOpening{pending.document, pending.filename, pending.original}}}});
    // Assigned either way, so a request left by an earlier piece is cleared when no brief is
    // wanted.
    workspace.setPendingBriefSheetProjectID(addBriefNext ? std::optional(project.id()) : std::nullopt);
    return project;
}

WordImportFlow::WordImportFlow(WorkspaceStore &workspace, FileChooser &chooser, QObject *parent)
    : QObject(parent)
    , m_workspace(workspace)
    , m_chooser(chooser)
{
}

void WordImportFlow::start()
{
    std::optional<PickedWordFile> picked;
    try {
        picked = pickWordFile(m_chooser, QStringLiteral("Open"));
    } catch (const DocxReader::ReadError &error) {
        QString sentence = error.errorDescription();
        if (sentence.isEmpty())
            sentence = QStringLiteral("Couldn't read that file.");
        // Set before failed() so its listeners can already read the sentence. A repeat of the same
        // sentence emits no wordImportErrorChanged, but failed() still fires.
        setWordImportError(sentence);
        emit failed(sentence);
        return;
    }
    if (!picked) {
        emit cancelled();
        return;
    }
    // The fresh id makes picking the same file twice count as a change, so the sheet is told
    // again.
    setPendingWordImport(PendingWordImport{newUuid(), std::move(picked->document), picked->filename,
                                           PendingWordImport::Mode::newPiece(), std::nullopt,
                                           std::move(picked->original)});
}

void WordImportFlow::confirm(bool asAcademicPaper, bool addBriefNext)
{
    if (!m_pendingWordImport)
        return;
    // Copied because the next line empties the member. Clearing before the piece is created means
    // a second confirm stops at the guard above and starts no second piece.
    const PendingWordImport pending = *m_pendingWordImport;
    setPendingWordImport(std::nullopt);

    Project &project = startPieceFromWordFile(m_workspace, pending, asAcademicPaper, addBriefNext);
    emit finished(project.id());
}

void WordImportFlow::cancel()
{
    setPendingWordImport(std::nullopt);
    emit cancelled();
}

void WordImportFlow::clearWordImportError()
{
    setWordImportError(std::nullopt);
}

void WordImportFlow::setPendingWordImport(std::optional<PendingWordImport> pending)
{
    if (m_pendingWordImport == pending)
        return;
    m_pendingWordImport = std::move(pending);
    emit pendingWordImportChanged();
}

void WordImportFlow::setWordImportError(std::optional<QString> error)
{
    if (m_wordImportError == error)
        return;
    m_wordImportError = std::move(error);
    emit wordImportErrorChanged();
}

} // namespace scrivet
