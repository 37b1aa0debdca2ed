#pragma once

#include "word/flows/FileChooser.h"
#include "word/flows/PendingWordImport.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class Project;
class WorkspaceStore;

// Starts a new piece from a confirmed Word import, as the desk's flow and
// the composition room both do: a new piece in the composition phase titled
// after the file (an academic paper when asked), saved, with the file
// waiting as the room's opening and, when asked, the brief sheet next.
Project &startPieceFromWordFile(WorkspaceStore &workspace, const PendingWordImport &pending, bool asAcademicPaper,
                                bool addBriefNext);

// The new-draft desk's "Word file": asks for a .docx file, reads it, holds it
// as the pending import while the summary sheet is up, and on the writer's
// confirmation starts a new piece that the composition room opens with the
// file. Main thread only.
//
//   WordImportFlow flow(workspace, chooser);
//   connect(&flow, &WordImportFlow::finished, ...);   // the new piece's id
//   flow.start();
class WordImportFlow final : public QObject {
    Q_OBJECT

public:
    // Both must outlive the flow.
    WordImportFlow(WorkspaceStore &workspace, FileChooser &chooser, QObject *parent = nullptr);

    // Runs the open panel (modal) and reads the chosen file. On success the
    // pending import is set (pendingWordImportChanged) for the sheet to
    // show; a cancelled panel emits cancelled(); a file that cannot be read
    // sets wordImportError and emits failed(). A failed pick leaves any
    // pending import untouched.
    void start();

    // The file waiting for the writer's confirmation, in newPiece mode.
    const std::optional<PendingWordImport> &pendingWordImport() const { return m_pendingWordImport; }
    // The sentence of the last failed pick, shown in the alert titled
    // "Couldn't open that Word file"; clearWordImportError() when dismissed.
    const std::optional<QString> &wordImportError() const { return m_wordImportError; }
    void clearWordImportError();

    // The sheet's answer: start the new piece (academic paper with the
    // first flag; the brief sheet opens next with the second), then
    // finished(). Nothing without a pending import.
    void confirm(bool asAcademicPaper, bool addBriefNext);
    // The sheet's Cancel: drops the pending import, then cancelled().
    void cancel();

    // The alert's title.
    static QString errorTitle() { return QStringLiteral("Couldn't open that Word file"); }

signals:
    void pendingWordImportChanged();
    void wordImportErrorChanged();
    // The new piece is active, and the composition room's opening is waiting.
    void finished(const QUuid &projectID);
    // The file could not be read; `sentence` is also wordImportError().
    void failed(const QString &sentence);
    void cancelled();

private:
    void setPendingWordImport(std::optional<PendingWordImport> pending);
    void setWordImportError(std::optional<QString> error);

    WorkspaceStore &m_workspace;
    FileChooser &m_chooser;
    std::optional<PendingWordImport> m_pendingWordImport;
    std::optional<QString> m_wordImportError;
};

} // namespace scrivet
