#pragma once

#include "word/flows/FileChooser.h"
#include "word/flows/FinalMoment.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <optional>

namespace scrivet {

class Project;
class WorkspaceStore;
class WorkspaceWordExport;

// Marking the open piece final: keeps or makes its final version, records
// the moment the finishing sheet shows, and the sheet's copy and
// save-as-Markdown actions. Main thread only.
class WorkspaceFinishing final : public QObject {
    Q_OBJECT

public:
    // All three must outlive this.
    WorkspaceFinishing(WorkspaceStore &workspace, WorkspaceWordExport &wordExport, FileChooser &chooser,
                       QObject *parent = nullptr);

    // While set, the finishing sheet is up. Notifies only on a change.
    const std::optional<FinalMoment> &finalMoment() const { return m_finalMoment; }
    void setFinalMoment(const std::optional<FinalMoment> &moment);
    // Set when the final version could not be saved: the sentence the sheet
    // shows in place of "It's saved as…"; cleared by the next successful
    // mark and by dismiss().
    const std::optional<QString> &saveFailure() const { return m_saveFailure; }

    // Keeps the latest draft as final when its text is the working text
    // (white space at the ends aside), else makes a new version of it, stamps
    // it final at `date`, saves and shows the moment. Nothing, and nothing
    // written, when the piece has no text.
    std::optional<FinalMoment> markFinal(Project &project, const std::optional<QUuid> &promptID, const QDateTime &date);

    // The sheet's actions.
    void copyFinalMomentText(const FinalMoment &moment);
    void saveFinalMomentAsMarkdown(const FinalMoment &moment);
    // "Done": clears the export report, then the moment.
    void dismiss();

    // The Markdown file name proposed for a title.
    static QString markdownFileName(const QString &title);

signals:
    void finalMomentChanged();
    void saveFailureChanged();

private:
    void setSaveFailure(const std::optional<QString> &failure);

    WorkspaceStore &m_workspace;
    WorkspaceWordExport &m_wordExport;
    FileChooser &m_chooser;
    std::optional<FinalMoment> m_finalMoment;
    std::optional<QString> m_saveFailure;
};

} // namespace scrivet
