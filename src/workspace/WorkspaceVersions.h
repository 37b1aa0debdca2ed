#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <utility>

namespace scrivet {

class Draft;
class Project;
class WorkspaceStore;
enum class MintTrigger;

// A piece's numbered versions: frozen copies of the working text of one of
// its prompts (drafts of no prompt form a group of their own). Makes them from
// the working text, keeps a before-and-after pair around the changes of a
// review pass, restores an earlier version as the newest one and asks for the
// change summary of a new one. Main thread only.
class WorkspaceVersions final : public QObject {
    Q_OBJECT

public:
    explicit WorkspaceVersions(WorkspaceStore &store);

    // Both trim `text` only to refuse a blank one (none, nothing changes);
    // the version keeps the text as given. Save, ask for the change summary,
    // show the draft-version toast and hand the version on through
    // draftKept().
    Draft *saveAsVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID);
    Draft *startNewVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID);
    // The text before the changes and the text after them as two versions in
    // a row, saved together; both none when either text is blank.
    std::pair<Draft *, Draft *> applyCritiqueEdits(Project &project, const QString &before, const QString &after,
                                                   const std::optional<QUuid> &promptID);
    // A new version holding `version`'s text, made from it, whose text also
    // replaces the working paragraphs of its prompt (the editor's text is
    // committed first). Leaves the restore notice and shows the workshop.
    // None, and nothing changes, when the body is empty.
    Draft *restoreVersionAsNew(Draft &version, Project &project);
    // Shows the versions of the active piece, remembering where to return.
    void openVersions();

    // With the store's summary service only: once the background gate is
    // clear, asks for the summary of what changed and stores it on the
    // version; no trigger asks as for a first version. The call is the
    // piece's model work (cancelled when the piece
    // is deleted for good); a version gone by then gets nothing. Failures and
    // empty answers leave no summary and no message.
    void summarizeNewVersion(Draft &version, const std::optional<QString> &parentText,
                             std::optional<MintTrigger> trigger);
    // Replaces the piece's working paragraphs of the prompt with the text's
    // paragraphs (split at "\n\n", trimmed, empty ones dropped). Saves nothing.
    void replaceDraftParagraphs(Project &project, const QString &text, const std::optional<QUuid> &promptID);
    // Makes the group's next version from `reference` (kind, register, parent)
    // and the group's latest live version (notInMyVoice), and raises the
    // group's high-water mark; without a trigger the version stores none.
    // Inserted, not saved.
    Draft &mintDraftVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID,
                            std::optional<MintTrigger> trigger, const Draft *reference);

signals:
    // A version just saved or started, handed on after the operation returned
    // for the voice reading of saved drafts, with the time it was handed on.
    void draftKept(const QUuid &projectID, const QUuid &draftID, const QDateTime &at);

private:
    Draft *keepVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID, MintTrigger trigger,
                       const QString &toastText);

    WorkspaceStore &m_store;
};

} // namespace scrivet
