#pragma once

#include "assembly/core/AssemblyBuilding.h"
#include "assembly/core/AssemblyConversing.h"
#include "workspace/WorkspaceStore.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <memory>
#include <optional>

namespace scrivet {

class AssemblyBlock;
class Clock;
class InterviewTurn;
class MentorContextStore;
class MentorPresenceController;
class Project;
class WorkingNote;

namespace store {
class Context;
}

// The Assembly room's state: the active prompt's scaffold, the discovery
// material it is built from, the state of its build and the room's two
// sheets. One per visit of the room. Main thread only.
//
// A build stores its blocks on the prompt that was active when it started,
// whatever is open when it lands, and replaces the prompt's old scaffold only
// once it has blocks to put in its place, in one save: a failed or empty
// build leaves the old scaffold stored and shown.
//
// Observed fields tell their readers through changed(field), only when a
// write changes the value (records compare by identity).
class AssemblyViewModel final : public QObject {
    Q_OBJECT

public:
    // Where the scaffold build stands.
    struct Phase {
        enum class Kind { idle, building, ready, failed };
        Kind kind = Kind::idle;
        // The sentence the room shows (failed only).
        QString message;

        static Phase idle() { return {}; }
        static Phase building() { return {Kind::building, {}}; }
        static Phase ready() { return {Kind::ready, {}}; }
        static Phase failed(QString message) { return {Kind::failed, std::move(message)}; }
        friend bool operator==(const Phase &, const Phase &) = default;
    };

    // Every observed field, for changed().
    enum class Field {
        blocks,
        phase,
        discoveryTurns,
        pinnedNotes,
        showConceptBrief,
        showReshuffleConfirmation,
        building,
        saveProblem,
        pendingWriterMessage,
        conversationStreaming,
        conversationError,
    };
    Q_ENUM(Field)

    struct BlockCounts {
        qsizetype prompts = 0;
        qsizetype fragments = 0;
        qsizetype placesToWrite = 0;
        friend bool operator==(const BlockCounts &, const BlockCounts &) = default;
    };

    static inline const QString noProjectMessage = QStringLiteral("No active project.");
    static inline const QString emptyScaffoldMessage = QStringLiteral("Scrivet didn't return a scaffold. Try again.");

    AssemblyViewModel(AssemblyBuilding &assemblyBuilder, store::Context &modelContext, QObject *parent = nullptr);

    // ---- Fields ---------------------------------------------------------

    // The active prompt's scaffold by orderIndex.
    const QList<AssemblyBlock *> &blocks() const { return m_blocks; }
    const Phase &phase() const { return m_phase; }
    // The active prompt's interview turns by orderIndex.
    const QList<InterviewTurn *> &discoveryTurns() const { return m_discoveryTurns; }
    // The piece's pinned working notes of every prompt, oldest first.
    const QList<WorkingNote *> &pinnedNotes() const { return m_pinnedNotes; }
    bool showConceptBrief() const { return m_showConceptBrief; }
    void setShowConceptBrief(bool shown);
    bool showReshuffleConfirmation() const { return m_showReshuffleConfirmation; }
    void setShowReshuffleConfirmation(bool shown);
    // A build is running.
    bool isBuilding() const { return m_building; }
    // The sentence for the status line when the store could not be saved.
    const std::optional<QString> &saveProblem() const { return m_saveProblem; }

    WorkspaceStore *workspace() const { return m_workspace; }
    // Also follows the scaffold builds running for the pieces it shows.
    void setWorkspace(WorkspaceStore *workspace);
    void setMentorStore(MentorContextStore *mentorStore) { m_mentorStore = mentorStore; }
    void setPresenceController(MentorPresenceController *presence);
    // What answers the writer's questions; none disables sending.
    void setConversationService(std::shared_ptr<AssemblyConversing> service)
    {
        m_conversationService = std::move(service);
    }

    // The id of the workspace's active prompt; none without one.
    std::optional<QUuid> activePromptID() const;
    // A failed build over a scaffold that is still shown (a reshuffle).
    bool failedOverScaffold() const { return m_phase.kind == Phase::Kind::failed && !m_blocks.isEmpty(); }

    // ---- Loading and building -------------------------------------------

    // Loads the active piece's scaffold and builds one when it has none.
    void load();
    // Reloads the fields from `project` for the active prompt; neither the
    // phase nor a build is touched.
    void loadFromProject(Project &project);
    // Builds a scaffold for the active prompt, putting `keptTexts` into its
    // places to write in order. Does nothing while a build runs or without
    // an active piece.
    void buildScaffold(const QStringList &keptTexts);
    // Asks for the reshuffle confirmation (not while a build runs).
    void requestReshuffle();
    // Builds a new scaffold that keeps every text written into the places
    // to write, and replaces the old one once the new one has blocks.
    void reshuffle();
    // "Try again" after a failed build: the reshuffle again over a kept
    // scaffold, a first build otherwise.
    void tryAgain();

    // ---- The conversation about the scaffold ------------------------------

    // The message being typed; emptied when it is sent.
    const QString &pendingWriterMessage() const { return m_pendingWriterMessage; }
    void setPendingWriterMessage(const QString &message);
    // A reply is under way.
    bool isConversationStreaming() const { return m_conversationStreaming; }
    // The sentence of the last failed reply; cleared by the next send.
    const std::optional<QString> &conversationError() const { return m_conversationError; }
    // A message can go: not while a reply runs, not when blank, and only
    // with a conversation service.
    bool canSend() const;
    // Records the writer's message as a turn of the active prompt and asks
    // for the mentor's reply, which is recorded on that same prompt when it
    // lands (shown only while that prompt is still open). Does nothing when
    // canSend() is false or without an active piece.
    void sendMessage();

    // ---- Block edits and figures -----------------------------------------

    // Stores the text of a place to write at once (each keystroke); a failed
    // save keeps the text pending and tells the status line.
    void writeIntoPlace(AssemblyBlock *block, const QString &text);
    // Deletes `block` and numbers the prompt's remaining blocks from 0.
    void deleteBlock(AssemblyBlock *block);
    BlockCounts blockCounts() const;
    // Words written into the places to write.
    qsizetype writtenWordCount() const;

signals:
    void changed(scrivet::AssemblyViewModel::Field field);

private:
    Project *activeProject() const;
    void setBlocks(QList<AssemblyBlock *> blocks);
    void setPhase(Phase phase);
    void setBuilding(bool building);
    void setSaveProblem(std::optional<QString> problem);
    void save();
    AssemblyBuilding::Request buildRequest(const Project &project) const;
    // Work of the piece (a scaffold build, a reply) ended while this room
    // did not follow it: the room shows what the store holds now.
    void pieceWorkEnded(const QUuid &projectID, const QString &kind);
    // Replaces the prompt's scaffold in the store by the generated one,
    // keeping the texts written into it; nothing when the piece or prompt is
    // gone. Does not save.
    static void landBuild(store::Context &context, const Clock &clock, const QUuid &projectID,
                          const std::optional<QUuid> &promptID, const QStringList &keptTexts,
                          std::vector<AssemblyBuilding::GeneratedBlock> generated);
    bool showsPrompt(const QUuid &projectID, const std::optional<QUuid> &promptID) const;
    void setConversationStreaming(bool streaming);
    void setConversationError(std::optional<QString> error);

    AssemblyBuilding &m_assemblyBuilder;
    store::Context &m_modelContext;
    QPointer<WorkspaceStore> m_workspace;
    QMetaObject::Connection m_pieceWorkEnded;

    QList<AssemblyBlock *> m_blocks;
    Phase m_phase;
    QList<InterviewTurn *> m_discoveryTurns;
    QList<WorkingNote *> m_pinnedNotes;
    bool m_showConceptBrief = false;
    bool m_showReshuffleConfirmation = false;
    bool m_building = false;
    std::optional<QString> m_saveProblem;
    QFuture<std::vector<AssemblyBuilding::GeneratedBlock>> m_buildTask;

    MentorContextStore *m_mentorStore = nullptr;
    QPointer<MentorPresenceController> m_presence;
    std::shared_ptr<AssemblyConversing> m_conversationService;
    QString m_pendingWriterMessage;
    bool m_conversationStreaming = false;
    std::optional<QString> m_conversationError;
    // The running reply and where it is to be recorded; the workspace's
    // piece work follows its stream.
    struct ReplyRun {
        QUuid projectID;
        std::optional<QUuid> promptID;
        std::optional<QString> reply;
    };
    std::shared_ptr<ReplyRun> m_conversationTask;
};

} // namespace scrivet
