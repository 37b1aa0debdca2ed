#pragma once

#include "composition/core/CompositionAnalyses.h"
#include "composition/core/CompositionBuffer.h"
#include "composition/core/CompositionConversation.h"
#include "composition/core/CompositionDiscussionQueue.h"
#include "composition/core/CompositionDraftProposal.h"
#include "composition/core/CompositionDrafting.h"
#include "composition/core/CompositionFeedback.h"
#include "composition/core/CompositionInlineCritique.h"
#include "composition/core/CompositionPassageFeedback.h"
#include "composition/core/CompositionRescue.h"
#include "composition/core/CompositionReviewPass.h"
#include "composition/core/CompositionTask.h"
#include "composition/core/CompositionWordFile.h"
#include "composition/core/RememberedMarginTabs.h"
#include "composition/core/StuckSignal.h"
#include "composition/text/DraftScope.h"
#include "composition/text/DraftScopeInference.h"
#include "composition/text/ParagraphWordTally.h"
#include "composition/text/TextEditJournal.h"
#include "core/Clock.h"
#include "papercheck/core/OutlineNavigator.h"
#include "papercheck/core/PaperCheckResult.h"
#include "voice/engine/AITells.h"
#include "voice/engine/VoiceFingerprintBuilder.h"
#include "word/flows/PendingWordImport.h"
#include "word/flows/WorkspaceFinishing.h"
#include "workspace/DraftPlaces.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PieceScope.h"
#include "workspace/WordFileOpening.h"
#include "workspace/WorkspaceStore.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace scrivet {

class AmbientFeedbackGenerating;
class AuthorshipLedger;
class CompositionConversing;
class CompositionReviewing;
class CompositionTurn;
class CritiqueConfirmation;
class CritiqueFinding;
class CritiqueResult;
class CritiqueResultStore;
class CritiqueService;
class DiscussionQueueItem;
class Draft;
class DraftGenerating;
class DraftHandoffGenerating;
class FileChooser;
class ImportedDocument;
class InterviewTurn;
class MentorPresenceController;
class Paragraph;
class PassageFeedbackGenerating;
class Preferences;
class Project;
class ReviewChange;
class ReviewNote;
class ReviewResult;
class ReviewSnippet;
class WordImportClassifying;
class WorkingNote;
class WorkspaceFinishing;
class WorkspaceStore;
struct WordOriginal;

namespace store {
class Context;
}

// The Composition room's state: the editor's one text buffer and the prompt's
// paragraph records it is committed into, the margin's contents, the
// conversation and review state, the rescue of a stuck writer, the draft
// analyses and the services the room calls. One per visit of the room to a
// piece. Main thread only.
//
// Observed fields tell their readers through changed(field), only when a
// write changes the value (records compare by identity, tasks by the work
// they name); `feedbackGroups` and the rescue reset at the end of every load
// tell on every write.
//
// The view model's own operations live in three files:
// CompositionViewModel.cpp (life, computed facts, versions and room actions,
// margin tab and banner), …Loading.cpp (loading the piece's records, the
// voice fingerprint) and …PieceWork.cpp (showing the piece's model work). The
// concerns with state of their own are classes the view model owns and
// forwards to, each with its state in its own header:
// - CompositionBuffer: the buffer's commit, its guards and their sentence;
// - CompositionFeedback: the critique feedback in the margin;
// - CompositionAnalyses: the overused phrases, the paper check, the outline;
// - CompositionPassageFeedback: the mentor's read of one passage;
// - CompositionInlineCritique: the whole-draft reading from the margin;
// - CompositionRescue: edit histories, the rescue poll, the mentor's unasked
//   remark, the active paragraph, working notes ranked;
// - CompositionWordFile: Word files;
// - CompositionDrafting: first drafts and re-drafts;
// - CompositionConversation, CompositionReviewPass, CompositionDiscussionQueue
//   and CompositionDraftProposal: the margin's conversation side.
class CompositionViewModel final : public QObject {
    Q_OBJECT

public:
    // ---- Nested types -------------------------------------------------

    // The room's loading state.
    struct Phase {
        enum class Kind { idle, generating, ready, failed };
        Kind kind = Kind::idle;
        // The sentence shown in place of the workbench (failed only).
        QString message;

        static Phase idle() { return {}; }
        static Phase generating() { return {Kind::generating, {}}; }
        static Phase ready() { return {Kind::ready, {}}; }
        static Phase failed(QString message) { return {Kind::failed, std::move(message)}; }
        friend bool operator==(const Phase &, const Phase &) = default;
    };

    // The review pass's state.
    using ReviewPhase = CompositionReviewPass::Phase;

    using MarginTab = CompositionMarginTab;

    // A request to highlight a paragraph, or a quote in it.
    struct EditorHighlightTarget {
        int paragraphIndex = 0;
        std::optional<QString> quote;
        int nonce = 0;
        bool fades = false;
        // Where in the paragraph the quote starts (UTF-16), when the
        // requester knows which of several occurrences it means.
        std::optional<qsizetype> quoteOffset;
        friend bool operator==(const EditorHighlightTarget &, const EditorHighlightTarget &) = default;
    };

    // One group of critique cards in the margin.
    using FeedbackGroup = CompositionFeedback::Group;

    // The reading of an earlier version the margin tells of.
    using EarlierReading = CompositionFeedback::EarlierReading;

    // The redraft proposal being prepared.
    using DraftProposal = CompositionDraftProposal::Proposal;

    // The one-time banner about critique work handed to the room.
    struct RevisionArrivalBanner {
        qint64 findingCount = 0;
        bool hasRubric = false;
        std::optional<QUuid> draftID;
        // "From your reading: 3 findings · rubric levels in the strip above ·
        // ask the advisor in Discussion about any finding."
        QString message() const;
        friend bool operator==(const RevisionArrivalBanner &, const RevisionArrivalBanner &) = default;
    };

    // A replacement of the whole buffer that the editor applies as one named
    // undo step.
    struct UndoableEdit {
        QString expectedText;
        QString actionName;
        friend bool operator==(const UndoableEdit &, const UndoableEdit &) = default;
    };

    using TaskHandle = std::optional<CompositionTask>;
    using ReviewResultPointer = ReviewResult *;
    using ParagraphEditHistories = QHash<int, ParagraphEditHistory>;

    // Every observed field, for changed().
    enum class Field {
        revisionArrivalBanner,
        paragraphs,
        phase,
        discoveryTurns,
        pinnedNotes,
        workingNotes,
        flaggedParagraphs,
        critiqueFindings,
        critiqueConfirmations,
        feedbackGroups,
        discussionQueue,
        inlineCritiqueStreaming,
        inlineCritiqueError,
        critiqueRoomReading,
        unreadAmbientCount,
        ambientChannelOpen,
        selectedQueueItemIDs,
        queueTrayCollapsed,
        critiqueHeadline,
        earlierReading,
        editorHighlight,
        highlightNonce,
        conversationTurns,
        pendingConversationMessage,
        conversationStreaming,
        conversationError,
        conversationTask,
        pendingReviewNotes,
        reviewPhase,
        reviewResult,
        pendingDraftLevelNote,
        reviewSnippets,
        reviewTask,
        editorBuffer,
        pendingUndoableEdit,
        commitError,
        canKeepRefusedEdit,
        allowGrowthOnce,
        marginTab,
        lastTypingActivity,
        rescuePollTask,
        baselineBuffer,
        rescueOffer,
        activeParagraphIndex,
        activeParagraphSince,
        paragraphEditHistories,
        rescuedParagraphIndices,
        lastRescueOfferAt,
        rescueRevisionTarget,
        materialRankAnchor,
        importClassificationTask,
        workspace,
        draftingFromVoiceBrief,
        presenceController,
        generationTask,
        handoffTask,
        passageFeedbackTask,
        ambientFeedbackTask,
        inlineCritiqueTask,
        pendingWordImport,
        wordImportError,
        briefSheetPresented,
        briefSheetDocumentID,
        paperCheck,
        plainOutlineRows,
        aiTells,
        editorSelectionPassage,
        draftProposal,
        passageFeedbackStreaming,
        lastPassageFeedbackError,
        streamingPassagePreview,
        replyFailures,
    };
    Q_ENUM(Field)

    // The collaborators handed in at construction; absent optional services
    // turn their features off.
    struct Services {
        std::shared_ptr<DraftGenerating> draftGenerator;
        std::shared_ptr<CompositionConversing> conversationService;
        std::shared_ptr<DraftHandoffGenerating> draftHandoffService;
        std::shared_ptr<CompositionReviewing> reviewService;
        std::shared_ptr<PassageFeedbackGenerating> passageFeedbackService;
        std::shared_ptr<AmbientFeedbackGenerating> ambientFeedbackService;
        std::shared_ptr<CritiqueService> critiqueService;
        std::shared_ptr<CritiqueResultStore> critiqueStore;
        std::shared_ptr<WordImportClassifying> importClassifier;
        FileChooser *fileChooser = nullptr;
    };

    // Quiet time after the last edit before a commit.
    static constexpr std::chrono::milliseconds defaultCommitDebounce = CompositionBuffer::defaultCommitDebounce;
    // The rescue poll's interval.
    static constexpr std::chrono::seconds rescuePollInterval{5};
    // More paragraphs than this in one buffer is taken for corruption.
    static constexpr qsizetype maximumParagraphs = CompositionBuffer::maximumParagraphs;

    // `rememberedMarginTabs` must outlive the view model; `clock` dates what
    // happens before the workspace is set (later, the workspace's clock).
    CompositionViewModel(store::Context &modelContext, Services services, RememberedMarginTabs &rememberedMarginTabs,
                         const Clock &clock, QObject *parent = nullptr);
    ~CompositionViewModel() override;

    // ---- Collaborators ------------------------------------------------

    store::Context &modelContext() const { return m_modelContext; }
    const Services &services() const { return m_services; }
    // Held weakly; operations that need one and find it gone do nothing.
    WorkspaceStore *workspace() const { return m_workspace.data(); }
    void setWorkspace(WorkspaceStore *workspace);
    MentorPresenceController *presenceController() const { return m_presenceController.data(); }
    void setPresenceController(MentorPresenceController *controller);
    // Marks the piece final; without one, markFinal() does nothing.
    WorkspaceFinishing *finishing() const { return m_finishing.data(); }
    void setFinishing(WorkspaceFinishing *finishing);
    // Where the banners already shown are listed; the workspace's preferences
    // when none is set.
    Preferences *arrivalBannerDefaults() const;
    void setArrivalBannerDefaults(Preferences *preferences) { m_arrivalBannerDefaults = preferences; }

    // The ask of the mentor's reply that failed, kept for "Try again"
    // (CompositionMargin::retryReply); set with the failure's sentence.
    using ReplyRetry = CompositionConversation::ReplyRetry;
    const std::optional<ReplyRetry> &replyRetry() const { return m_conversation.replyRetry(); }
    void setReplyRetry(std::optional<ReplyRetry> retry) { m_conversation.setReplyRetry(std::move(retry)); }
    // The failed replies of earlier writer turns, each shown under its turn.
    using ReplyFailure = CompositionConversation::ReplyFailure;
    std::optional<ReplyFailure> replyFailure(const QUuid &writerTurnID) const
    {
        return m_conversation.replyFailure(writerTurnID);
    }
    bool replyStopped(const CompositionTask &task) const { return m_conversation.replyStopped(task); }

    // ---- Observed fields ----------------------------------------------

#define SCRIVET_OBSERVED(Type, name, Setter)                                                                           \
    const Type &name() const                                                                                           \
    {                                                                                                                  \
        return m_##name;                                                                                               \
    }                                                                                                                  \
    void Setter(const Type &value)                                                                                     \
    {                                                                                                                  \
        assign(m_##name, value, Field::name);                                                                          \
    }

    SCRIVET_OBSERVED(std::optional<RevisionArrivalBanner>, revisionArrivalBanner, setRevisionArrivalBanner)
    SCRIVET_OBSERVED(QList<Paragraph *>, paragraphs, setParagraphs)
    SCRIVET_OBSERVED(Phase, phase, setPhase)
    SCRIVET_OBSERVED(QList<InterviewTurn *>, discoveryTurns, setDiscoveryTurns)
    SCRIVET_OBSERVED(QList<WorkingNote *>, pinnedNotes, setPinnedNotes)
    SCRIVET_OBSERVED(QList<WorkingNote *>, workingNotes, setWorkingNotes)
    SCRIVET_OBSERVED(std::optional<EditorHighlightTarget>, editorHighlight, setEditorHighlight)
    SCRIVET_OBSERVED(int, highlightNonce, setHighlightNonce)
    SCRIVET_OBSERVED(std::optional<UndoableEdit>, pendingUndoableEdit, setPendingUndoableEdit)
    SCRIVET_OBSERVED(MarginTab, marginTab, setMarginTab)
    SCRIVET_OBSERVED(QDateTime, lastTypingActivity, setLastTypingActivity)
    SCRIVET_OBSERVED(QString, baselineBuffer, setBaselineBuffer)
    SCRIVET_OBSERVED(bool, briefSheetPresented, setBriefSheetPresented)
    SCRIVET_OBSERVED(std::optional<QUuid>, briefSheetDocumentID, setBriefSheetDocumentID)
#undef SCRIVET_OBSERVED

    // The editor's text. While an editor shows it, the text lives in the
    // editor and is read from there (setEditorBufferSource): the room keeps
    // no second reference, so a keystroke changes the one string in place
    // rather than copying the draft.
    const QString &editorBuffer() const;
    void setEditorBuffer(const QString &value);
    // Reads the text of the editor that shows the buffer; none when it goes,
    // and the room keeps the text it had. Set by the editor, which tells
    // each of the writer's edits with editorBufferEdited().
    using EditorBufferSource = std::function<const QString &()>;
    void setEditorBufferSource(EditorBufferSource source);
    // One edit of the source's text: `removed` at `at` became `added` units.
    struct EditorBufferEdit {
        qsizetype at = 0;
        QString removed;
        qsizetype added = 0;
    };
    // The source's text changed under the writer's hands, by `edit` (none
    // when the source cannot say how): readers are told.
    void editorBufferEdited(const std::optional<EditorBufferEdit> &edit);
    // Counts every change of the buffer. Readers that keep a revision rather
    // than the text (which a keystroke would then copy) learn from it what
    // changed since, while the edits are still known (none when not).
    quint64 editorBufferRevision() const
    {
        return m_bufferEdits.revision();
    }
    std::optional<text::ChangedStretch> editorBufferChangedSince(quint64 revision) const
    {
        return m_bufferEdits.changedSince(revision);
    }
    std::optional<bool> editorBufferSameAsAt(quint64 revision) const
    {
        return m_bufferEdits.sameAsAt(revision, editorBuffer());
    }
    std::optional<QString> editorBufferAt(quint64 revision) const
    {
        return m_bufferEdits.textAt(revision, editorBuffer());
    }

    // Observed fields kept by a collaborator.
#define SCRIVET_FORWARDED(Type, name, Setter, owner)                                                                   \
    const Type &name() const                                                                                           \
    {                                                                                                                  \
        return owner.name();                                                                                           \
    }                                                                                                                  \
    void Setter(const Type &value)                                                                                     \
    {                                                                                                                  \
        if (owner.Setter(value))                                                                                       \
            emit changed(Field::name);                                                                                 \
    }

    SCRIVET_FORWARDED(std::optional<QString>, commitError, setCommitError, m_buffer)
    SCRIVET_FORWARDED(bool, canKeepRefusedEdit, setCanKeepRefusedEdit, m_buffer)
    SCRIVET_FORWARDED(bool, allowGrowthOnce, setAllowGrowthOnce, m_buffer)
    SCRIVET_FORWARDED(TaskHandle, importClassificationTask, setImportClassificationTask, m_wordFile)
    SCRIVET_FORWARDED(std::optional<PendingWordImport>, pendingWordImport, setPendingWordImport, m_wordFile)
    SCRIVET_FORWARDED(std::optional<QString>, wordImportError, setWordImportError, m_wordFile)
    SCRIVET_FORWARDED(QList<DiscussionQueueItem *>, discussionQueue, setDiscussionQueue, m_queue)
    SCRIVET_FORWARDED(QSet<QUuid>, selectedQueueItemIDs, setSelectedQueueItemIDs, m_queue)
    SCRIVET_FORWARDED(bool, queueTrayCollapsed, setQueueTrayCollapsed, m_queue)
    SCRIVET_FORWARDED(QList<ReviewNote *>, pendingReviewNotes, setPendingReviewNotes, m_review)
    SCRIVET_FORWARDED(ReviewPhase, reviewPhase, setReviewPhase, m_review)
    SCRIVET_FORWARDED(ReviewResultPointer, reviewResult, setReviewResult, m_review)
    SCRIVET_FORWARDED(QString, pendingDraftLevelNote, setPendingDraftLevelNote, m_review)
    SCRIVET_FORWARDED(QList<ReviewSnippet *>, reviewSnippets, setReviewSnippets, m_review)
    SCRIVET_FORWARDED(TaskHandle, reviewTask, setReviewTask, m_review)
    SCRIVET_FORWARDED(QList<CompositionTurn *>, conversationTurns, setConversationTurns, m_conversation)
    SCRIVET_FORWARDED(QString, pendingConversationMessage, setPendingConversationMessage, m_conversation)
    SCRIVET_FORWARDED(bool, conversationStreaming, setConversationStreaming, m_conversation)
    SCRIVET_FORWARDED(std::optional<QString>, conversationError, setConversationError, m_conversation)
    SCRIVET_FORWARDED(TaskHandle, conversationTask, setConversationTask, m_conversation)
    SCRIVET_FORWARDED(QList<ReplyFailure>, replyFailures, setReplyFailures, m_conversation)
    SCRIVET_FORWARDED(bool, draftingFromVoiceBrief, setDraftingFromVoiceBrief, m_drafting)
    SCRIVET_FORWARDED(TaskHandle, generationTask, setGenerationTask, m_drafting)
    SCRIVET_FORWARDED(TaskHandle, handoffTask, setHandoffTask, m_drafting)
    SCRIVET_FORWARDED(std::optional<DraftProposal>, draftProposal, setDraftProposal, m_proposal)
    SCRIVET_FORWARDED(TaskHandle, rescuePollTask, setRescuePollTask, m_rescue)
    SCRIVET_FORWARDED(std::optional<StuckSignal>, rescueOffer, setRescueOffer, m_rescue)
    SCRIVET_FORWARDED(std::optional<int>, activeParagraphIndex, setActiveParagraphIndex, m_rescue)
    SCRIVET_FORWARDED(std::optional<QDateTime>, activeParagraphSince, setActiveParagraphSince, m_rescue)
    SCRIVET_FORWARDED(QSet<int>, rescuedParagraphIndices, setRescuedParagraphIndices, m_rescue)
    SCRIVET_FORWARDED(std::optional<QDateTime>, lastRescueOfferAt, setLastRescueOfferAt, m_rescue)
    SCRIVET_FORWARDED(std::optional<QString>, rescueRevisionTarget, setRescueRevisionTarget, m_rescue)
    SCRIVET_FORWARDED(std::optional<QString>, materialRankAnchor, setMaterialRankAnchor, m_rescue)
    SCRIVET_FORWARDED(ParagraphEditHistories, paragraphEditHistories, setParagraphEditHistories, m_rescue)
    SCRIVET_FORWARDED(bool, ambientChannelOpen, setAmbientChannelOpen, m_rescue)
    SCRIVET_FORWARDED(TaskHandle, ambientFeedbackTask, setAmbientFeedbackTask, m_rescue)
    SCRIVET_FORWARDED(int, unreadAmbientCount, setUnreadAmbientCount, m_rescue)
    SCRIVET_FORWARDED(QSet<int>, flaggedParagraphs, setFlaggedParagraphs, m_feedback)
    SCRIVET_FORWARDED(QList<CritiqueFinding *>, critiqueFindings, setCritiqueFindings, m_feedback)
    SCRIVET_FORWARDED(QList<CritiqueConfirmation *>, critiqueConfirmations, setCritiqueConfirmations, m_feedback)
    SCRIVET_FORWARDED(std::optional<QString>, critiqueHeadline, setCritiqueHeadline, m_feedback)
    SCRIVET_FORWARDED(std::optional<EarlierReading>, earlierReading, setEarlierReading, m_feedback)
    SCRIVET_FORWARDED(std::optional<PaperCheck::Result>, paperCheck, setPaperCheck, m_analyses)
    SCRIVET_FORWARDED(std::vector<OutlineNavigator::Row>, plainOutlineRows, setPlainOutlineRows, m_analyses)
    SCRIVET_FORWARDED(std::optional<AITells::Result>, aiTells, setAiTells, m_analyses)
    SCRIVET_FORWARDED(std::optional<QString>, editorSelectionPassage, setEditorSelectionPassage, m_passage)
    SCRIVET_FORWARDED(bool, passageFeedbackStreaming, setPassageFeedbackStreaming, m_passage)
    SCRIVET_FORWARDED(std::optional<QString>, lastPassageFeedbackError, setLastPassageFeedbackError, m_passage)
    SCRIVET_FORWARDED(std::optional<QString>, streamingPassagePreview, setStreamingPassagePreview, m_passage)
    SCRIVET_FORWARDED(TaskHandle, passageFeedbackTask, setPassageFeedbackTask, m_passage)
    SCRIVET_FORWARDED(bool, inlineCritiqueStreaming, setInlineCritiqueStreaming, m_inlineCritique)
    SCRIVET_FORWARDED(std::optional<QString>, inlineCritiqueError, setInlineCritiqueError, m_inlineCritique)
    SCRIVET_FORWARDED(TaskHandle, inlineCritiqueTask, setInlineCritiqueTask, m_inlineCritique)
    SCRIVET_FORWARDED(bool, critiqueRoomReading, setCritiqueRoomReading, m_inlineCritique)
#undef SCRIVET_FORWARDED

    // Tells on every write: the groups have no equality.
    const QList<FeedbackGroup> &feedbackGroups() const
    {
        return m_feedback.feedbackGroups();
    }
    void setFeedbackGroups(const QList<FeedbackGroup> &groups)
    {
        m_feedback.setFeedbackGroups(groups);
        emit changed(Field::feedbackGroups);
    }

    // ---- Plain fields -------------------------------------------------

    std::chrono::milliseconds commitDebounce() const
    {
        return m_buffer.commitDebounce();
    }
    void setCommitDebounce(std::chrono::milliseconds debounce)
    {
        m_buffer.setCommitDebounce(debounce);
    }
    const TaskHandle &pendingCommitTask() const
    {
        return m_buffer.pendingCommitTask();
    }
    bool hasPendingCommit() const
    {
        return m_buffer.hasPendingCommit();
    }
    std::optional<QString> lastCommittedBuffer() const
    {
        return m_buffer.lastCommittedBuffer();
    }
    // The piece and prompt the buffer was loaded for.
    const std::optional<PieceScope> &bufferOwner() const
    {
        return m_buffer.bufferOwner();
    }
    // Where the writer left the caret and the view in the buffer's draft
    // earlier in this run; none for a draft not left yet.
    std::optional<DraftPlaces::Place> draftPlace() const;
    // Kept for the buffer's piece and prompt, with the workspace.
    void keepDraftPlace(const DraftPlaces::Place &place);
    int commitCount() const
    {
        return m_buffer.commitCount();
    }
    const TaskHandle &paperCheckTask() const
    {
        return m_analyses.paperCheckTask();
    }
    const TaskHandle &aiTellsTask() const
    {
        return m_analyses.aiTellsTask();
    }
    const TaskHandle &draftIntentTask() const
    {
        return m_proposal.draftIntentTask();
    }
    void setDraftIntentTask(const TaskHandle &task)
    {
        m_proposal.setDraftIntentTask(task);
    }

    // ---- Computed facts (CompositionViewModel.cpp) --------------------

    std::optional<QUuid> activePromptID() const;
    // The buffer's paragraphs with their 0-based positions.
    QList<std::pair<int, QString>> bufferParagraphs() const;
    QList<CritiqueFinding *> noteAnchoredFindings() const;
    bool isPoem() const;
    bool preservesSingleLineBreaks() const
    {
        return isPoem();
    }
    bool isAcademicPaper() const;
    bool isStudentWork() const;
    bool isEditorBufferBlank() const;
    // The buffer's words (text::splitIntoWords), counted paragraph by
    // paragraph: after an edit only the changed paragraphs are counted again.
    qsizetype editorWordCount() const;
    // The characters of `text` (text::graphemeCount), counted paragraph by
    // paragraph as the words are: a draft counted before is counted again
    // only where it changed.
    qsizetype draftCharacterCount(const QString &text) const;
    bool hasDraftText() const
    {
        return !isEditorBufferBlank();
    }
    bool canSaveVersion() const;
    int discoveryWriterTurnCount() const;
    std::optional<QString> importedSourceFilename() const;
    bool canReDraftFromConcept() const;
    std::optional<QString> reDraftUnavailableReason() const;
    // Versions and the final mark of the open prompt.
    std::optional<qint64> currentDraftVersion() const;
    std::optional<QDateTime> currentDraftFinalizedAt() const;
    bool hasFinalDraft() const;
    // The piece's own limit, else its brief's (CompositionAnalyses).
    std::optional<qint64> effectiveWordLimit() const
    {
        return m_analyses.effectiveWordLimit();
    }
    // A commit refused by a guard still stands: the buffer holds text that
    // is not in the records.
    bool hasStandingRefusal() const;

    // ---- Life (CompositionViewModel.cpp) -----------------------------

    void onAppear();
    // Saves what is owed and stops the long-running work when the room is left.
    void flushOnDisappear();
    // Called by the editor pane after every change of the buffer.
    void editorBufferDidChange();
    // `quoteOffset`: where in the paragraph the quote starts (UTF-16), when
    // the requester knows which occurrence it means (an AI-tells hit).
    void highlightParagraph(std::optional<int> paragraphIndex, const std::optional<QString> &quote, bool fades,
                            std::optional<qsizetype> quoteOffset = std::nullopt);

    // ---- Versions and room actions (CompositionViewModel.cpp) ---------

    void markFinal();
    void saveAsVersion();
    void startNewVersion();
    // Commits, then hands the joined text to a workspace operation
    // (WorkspaceStore::saveAsVersion or ::startNewVersion).
    void versionCurrentText(Draft *(WorkspaceStore::*operation)(Project &, const QString &,
                                                                const std::optional<QUuid> &));
    void handToCritique();
    void returnToAssembly();

    // ---- Margin tab and revision-arrival banner (CompositionViewModel.cpp)

    void selectMarginTab(MarginTab tab);
    void restoreMarginTab(const Project &project);
    void presentRevisionArrivalBannerIfNeeded(const Project &project);

    // ---- Loading (CompositionViewModelLoading.cpp)

    void loadFromProject(Project &project);
    void refreshVoiceFingerprint(Project &project);

    // ---- Buffer: committing (CompositionBuffer) -------------------------

    void collapseDuplicateParagraphs(Project &project)
    {
        m_buffer.collapseDuplicateParagraphs(project);
    }
    void scheduleCommit()
    {
        m_buffer.scheduleCommit();
    }
    void cancelPendingCommit()
    {
        m_buffer.cancelPendingCommit();
    }
    void commitEditorBuffer()
    {
        m_buffer.commitEditorBuffer();
    }
    void keepRefusedEdit()
    {
        m_buffer.keepRefusedEdit();
    }
    void revertToLastSave()
    {
        m_buffer.revertToLastSave();
    }
    void dismissCommitError()
    {
        setCommitError(std::nullopt);
    }
    void replaceEditorBuffer(const QString &text)
    {
        m_buffer.replaceEditorBuffer(text);
    }
    static QList<VoiceFingerprintBuilder::Source>
    writerParagraphSamples(const QList<Paragraph *> &paragraphs, const AuthorshipLedger &ledger, bool isCrossProject);

    // ---- Critique feedback in the margin (CompositionFeedback) ----------

    void reloadCritiqueFeedback(const Project &project)
    {
        m_feedback.reloadCritiqueFeedback(project);
    }
    QList<FeedbackGroup> buildFeedbackGroups(const QList<CritiqueFinding *> &critiqueFindings,
                                             const QList<CritiqueConfirmation *> &confirmations,
                                             const std::optional<QDateTime> &critiqueDate,
                                             const QList<CritiqueFinding *> &passageFindings) const
    {
        return m_feedback.buildFeedbackGroups(critiqueFindings, confirmations, critiqueDate, passageFindings);
    }
    void refreshFlaggedParagraphs(const Project &project)
    {
        m_feedback.refreshFlaggedParagraphs(project);
    }
    void reloadDiscussionQueue(const Project &project)
    {
        m_queue.reloadDiscussionQueue(project);
    }
    static CritiqueResult *currentCritique(const Project &project)
    {
        return CompositionFeedback::currentCritique(project);
    }

    // ---- Draft analyses (CompositionAnalyses) --------------------------

    void scheduleAnalysisRefresh(double delaySeconds)
    {
        m_analyses.scheduleAnalysisRefresh(delaySeconds);
    }
    void refreshPaperCheck()
    {
        m_analyses.refreshPaperCheck();
    }

    // ---- Rescue, active paragraph, working notes (CompositionRescue) ----

    void recordParagraphEdits(const QStringList &newTexts, const QStringList &previousTexts)
    {
        m_rescue.recordParagraphEdits(newTexts, previousTexts);
    }
    // Starts the poll unless it runs.
    void startRescuePoll()
    {
        m_rescue.startRescuePoll();
    }
    void checkForStuckParagraph()
    {
        m_rescue.checkForStuckParagraph();
    }
    int activeParagraphLength() const
    {
        return m_rescue.activeParagraphLength();
    }
    void speakUpAboutStuckParagraph(const StuckSignal &signal)
    {
        m_rescue.speakUpAboutStuckParagraph(signal);
    }
    void recordRescueOffer(const StuckSignal &signal, const QDateTime &now)
    {
        m_rescue.recordRescueOffer(signal, now);
    }
    static QString ambientReasonText(const StuckSignal::Reason &reason)
    {
        return CompositionRescue::ambientReasonText(reason);
    }
    void resetRescueState()
    {
        m_rescue.resetRescueState();
    }
    // `offset` in characters from the buffer's start; none outside it.
    void updateActiveParagraph(std::optional<qsizetype> offset)
    {
        m_rescue.updateActiveParagraph(offset);
    }
    // The same with the paragraph already found (the editor's paragraph
    // table answers it without walking the draft).
    void updateActiveParagraphIndex(std::optional<int> index)
    {
        m_rescue.updateActiveParagraphIndex(index);
    }
    void respondToRescueOffer(bool seeRelatedMaterial)
    {
        m_rescue.respondToRescueOffer(seeRelatedMaterial);
    }
    void talkItThrough(int paragraphIndex)
    {
        m_rescue.talkItThrough(paragraphIndex);
    }
    void seeRelatedMaterial(int paragraphIndex)
    {
        m_rescue.seeRelatedMaterial(paragraphIndex);
    }
    void postAmbientMentorTurn(const QString &text, Project &project)
    {
        m_rescue.postAmbientMentorTurn(text, project);
    }
    // The working notes, ranked against `materialRankAnchor` when it is set.
    QList<WorkingNote *> rankedWorkingNotes() const
    {
        return m_rescue.rankedWorkingNotes();
    }

    // ---- Word files (CompositionWordFile) ------------------------------

    // `asAcademicPaper`: the writer's answer to "is this an academic paper?",
    // when asked. Returns whether the text was placed.
    bool placeWordFileInCurrentPiece(const ImportedDocument &document, const QString &filename,
                                     const std::optional<WordOriginal> &original,
                                     std::optional<bool> asAcademicPaper = std::nullopt)
    {
        return m_wordFile.placeWordFileInCurrentPiece(document, filename, original, asAcademicPaper);
    }
    void chooseWordFile(bool update)
    {
        m_wordFile.chooseWordFile(update);
    }
    void prepareWordUpdate(const ImportedDocument &document, const QString &filename,
                           const std::optional<WordOriginal> &original)
    {
        m_wordFile.prepareWordUpdate(document, filename, original);
    }
    void applyWordUpdate(const ImportedDocument &document, const QString &filename,
                         const std::optional<WordOriginal> &original)
    {
        m_wordFile.applyWordUpdate(document, filename, original);
    }
    bool canUpdateFromWord() const
    {
        return m_wordFile.canUpdateFromWord();
    }

    // ---- First drafts and re-drafts (CompositionDrafting) --------------

    void startDraftGeneration(Project &project)
    {
        m_drafting.startDraftGeneration(project);
    }
    void startReDraftFromConcept(Project &project)
    {
        m_drafting.startReDraftFromConcept(project);
    }
    void seedDraftFromAssembly(Project &project)
    {
        m_drafting.seedDraftFromAssembly(project);
    }
    void startDraftHandoff(Project &project)
    {
        m_drafting.startDraftHandoff(project);
    }

    // ---- Passage feedback (CompositionPassageFeedback) ------------------

    // `selectionStart`: where the passage starts in the buffer (UTF-16),
    // when the editor knows which occurrence the writer chose.
    void requestPassageFeedback(const QString &passage, const QString &note,
                                std::optional<qsizetype> selectionStart = std::nullopt)
    {
        m_passage.requestPassageFeedback(passage, note, selectionStart);
    }
    void clearPassageFeedbackError()
    {
        m_passage.clearPassageFeedbackError();
    }

    // ---- Conversation (CompositionConversation) ------------------------

    // Returns whether the writer's turn was stored.
    bool sendTurn(const QString &text, const std::optional<QString> &quotedPassage = std::nullopt,
                  const std::optional<QString> &revisionTarget = std::nullopt)
    {
        return m_conversation.sendTurn(text, quotedPassage, revisionTarget);
    }
    void sendPendingMessage()
    {
        m_conversation.sendPendingMessage();
    }
    void applyRevision(CompositionTurn &turn)
    {
        m_conversation.applyRevision(turn);
    }
    // The writer's Stop of the reply on its way: the turn ends as the cancel
    // of a left room ends it (what arrived is kept), the field is free at
    // once, and a reply of which nothing was kept says it was stopped, with
    // "Try again". Returns whether a reply was stopped.
    bool stopReply()
    {
        return m_conversation.stopReply();
    }
    // `turn`'s revision was just applied, turning the buffer from `before`
    // into what it is now: the editor's undo back to `before` makes the
    // revision pending again, and its redo applied again.
    void rememberAppliedRevision(const CompositionTurn &turn, const QString &before)
    {
        m_conversation.rememberAppliedRevision(turn, before);
    }

    // ---- Review passes (CompositionReviewPass) -------------------------

    void runReviewPass(const std::optional<QString> &requestNote = std::nullopt)
    {
        m_review.runReviewPass(requestNote);
    }
    void runReviewAgain()
    {
        m_review.runReviewAgain();
    }
    void discardReview(bool clearPendingNotes)
    {
        m_review.discardReview(clearPendingNotes);
    }
    void applyReviewChanges()
    {
        m_review.applyReviewChanges();
    }
    void toggleReviewChange(ReviewChange &change)
    {
        m_review.toggleReviewChange(change);
    }
    bool reviewChangeWillApply(const ReviewChange &change) const
    {
        return m_review.reviewChangeWillApply(change);
    }

    // ---- Discussion queue and cards (CompositionDiscussionQueue) -------

    void addPassageToDiscussion(const QString &passage, const QString &note)
    {
        m_queue.addPassageToDiscussion(passage, note);
    }
    void toggleFindingInDiscussion(CritiqueFinding &finding)
    {
        m_queue.toggleFindingInDiscussion(finding);
    }
    void toggleConfirmationInDiscussion(CritiqueConfirmation &confirmation)
    {
        m_queue.toggleConfirmationInDiscussion(confirmation);
    }
    void removeQueueItem(DiscussionQueueItem &item)
    {
        m_queue.removeQueueItem(item);
    }
    void toggleQueueSelection(const DiscussionQueueItem &item)
    {
        m_queue.toggleQueueSelection(item);
    }
    void toggleFindingPin(CritiqueFinding &finding)
    {
        m_queue.toggleFindingPin(finding);
    }
    void toggleConfirmationPin(CritiqueConfirmation &confirmation)
    {
        m_queue.toggleConfirmationPin(confirmation);
    }
    void setFindingNote(CritiqueFinding &finding, const QString &text)
    {
        m_queue.setFindingNote(finding, text);
    }
    void setConfirmationNote(CritiqueConfirmation &confirmation, const QString &text)
    {
        m_queue.setConfirmationNote(confirmation, text);
    }
    static QString queueItemHeadline(const DiscussionQueueItem &item)
    {
        return CompositionDiscussionQueue::queueItemHeadline(item);
    }
    static QString queueItemMessage(const DiscussionQueueItem &item)
    {
        return CompositionDiscussionQueue::queueItemMessage(item);
    }

    // ---- Redraft proposal (CompositionDraftProposal) -------------------

    void startDraftProposal()
    {
        m_proposal.startDraftProposal();
    }
    void refreshDraftProposalIntent()
    {
        m_proposal.refreshDraftProposalIntent();
    }
    QList<Paragraph *> draftProposalParagraphChoices() const
    {
        return m_proposal.draftProposalParagraphChoices();
    }
    DraftScope paragraphScope(int paragraphNumber) const
    {
        return m_proposal.paragraphScope(paragraphNumber);
    }
    DraftScope wholePieceScope() const
    {
        return m_proposal.wholePieceScope();
    }

    // ---- Inline critique (CompositionInlineCritique) -------------------

    bool canRunInlineCritique() const
    {
        return m_inlineCritique.canRunInlineCritique();
    }
    void runInlineCritique()
    {
        m_inlineCritique.runInlineCritique();
    }

    // ---- Work of the piece (CompositionViewModelPieceWork.cpp) ---------

    // Shows the open prompt's work that still runs, and the failures that
    // ended it while no room showed them.
    void showPieceWork(const Project &project);
    // Work of the piece ended (the workspace's piece work tells it): the
    // room shows what the store holds now when it shows that work's prompt.
    void pieceWorkEnded(const QUuid &projectID, const QString &kind);

signals:
    void changed(scrivet::CompositionViewModel::Field field);

private:
    // The collaborators reach the piece and the clock the room works with.
    friend class CompositionBuffer;
    friend class CompositionWordFile;
    friend class CompositionReviewPass;
    friend class CompositionConversation;
    friend class CompositionDrafting;
    friend class CompositionDraftProposal;
    friend class CompositionRescue;
    friend class CompositionFeedback;
    friend class CompositionAnalyses;
    friend class CompositionPassageFeedback;
    friend class CompositionInlineCritique;

    // Commits the buffer and returns the piece whose stored text is now the
    // writer's; none without a piece or while a refused edit stands.
    Project *committedProject();
    // The editor took the text just set as its own: the room's reference goes.
    void lendEditorBufferToSource();

    template <typename T>
    void assign(T &member, const T &value, Field field)
    {
        if (member == value)
            return;
        member = value;
        emit changed(field);
    }

    const Clock &clock() const;
    Project *activeProject() const;
    void cancelTask(TaskHandle &task, std::optional<Field> field);
    // A wait of `delay` on the workspace's monotonic clock (a timer without
    // one) for `task`: cancelling the task withdraws the wait.
    void after(std::chrono::milliseconds delay, const CompositionTask &task, std::function<void()> done);
    QString joinedParagraphText() const;

    store::Context &m_modelContext;
    Services m_services;
    RememberedMarginTabs &m_rememberedMarginTabs;
    const Clock &m_constructionClock;
    QPointer<WorkspaceStore> m_workspace;
    QMetaObject::Connection m_pieceWorkEnded;
    QPointer<MentorPresenceController> m_presenceController;
    QPointer<WorkspaceFinishing> m_finishing;
    Preferences *m_arrivalBannerDefaults = nullptr;

    std::optional<RevisionArrivalBanner> m_revisionArrivalBanner;
    QList<Paragraph *> m_paragraphs;
    Phase m_phase;
    QList<InterviewTurn *> m_discoveryTurns;
    QList<WorkingNote *> m_pinnedNotes;
    QList<WorkingNote *> m_workingNotes;
    std::optional<EditorHighlightTarget> m_editorHighlight;
    int m_highlightNonce = 0;
    QString m_editorBuffer;
    mutable ParagraphWordTally m_wordTally;
    mutable ParagraphWordTally m_characterTally;
    // Where the buffer lives while an editor shows it; `m_editorBuffer` is
    // then empty unless a text set here was not taken by the editor as it is.
    EditorBufferSource m_editorBufferSource;
    bool m_editorBufferLent = false;
    // The buffer's revision and its last edits, so that a count of its
    // words or the last commit follow it without keeping its text.
    TextEditJournal m_bufferEdits;
    mutable std::optional<quint64> m_talliedRevision;
    mutable qsizetype m_talliedWords = 0;
    std::optional<UndoableEdit> m_pendingUndoableEdit;
    MarginTab m_marginTab = MarginTab::discussion;
    QDateTime m_lastTypingActivity;
    QString m_baselineBuffer;
    bool m_briefSheetPresented = false;
    std::optional<QUuid> m_briefSheetDocumentID;

    // The concerns kept in classes of their own.
    CompositionBuffer m_buffer{*this};
    CompositionWordFile m_wordFile{*this};
    CompositionDiscussionQueue m_queue{*this};
    CompositionReviewPass m_review{*this};
    CompositionConversation m_conversation{*this};
    CompositionDrafting m_drafting{*this};
    CompositionDraftProposal m_proposal{*this};
    CompositionRescue m_rescue{*this};
    CompositionFeedback m_feedback{*this};
    CompositionAnalyses m_analyses{*this};
    CompositionPassageFeedback m_passage{*this};
    CompositionInlineCritique m_inlineCritique{*this};
};

} // namespace scrivet
