#pragma once

#include "core/Clock.h"
#include "core/Preferences.h"
#include "model/project/Mode.h"
#include "model/project/Phase.h"
#include "voice/engine/VoiceDetectors.h"
#include "workspace/BackgroundLLMGate.h"
#include "workspace/CompositionOpening.h"
#include "workspace/CompositionOpeningRequest.h"
#include "workspace/ContinuousClock.h"
#include "workspace/ListenedSource.h"
#include "workspace/PieceScope.h"
#include "workspace/ReDraftRequest.h"
#include "workspace/RestoreNotice.h"
#include "workspace/RevisionArrival.h"
#include "workspace/WorkspaceLocation.h"

#include <QFuture>

#include <QObject>
#include <QString>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace scrivet {

class DiffSummarizing;
class Draft;
class HedgeJudging;
class MentorContextStore;
class PhaseCoordinator;
class PieceSideFiles;
class Project;
class Prompt;
class VoiceImitating;
class VoicePieceReading;
class VoicePortraitWriting;
class WorkspaceLaunch;
class WorkspaceTrash;
class WorkspaceVoice;

namespace store {
class Context;
}

class Draft;
class DraftPlaces;
class PieceModelWork;
class Tag;
class UnsentMessages;
class WorkspaceLibrary;
class WorkspaceSaveFailures;
class WorkspaceVersions;
enum class FormClassifier;
enum class MintTrigger;
enum class ProjectDate;
enum class ProjectStatus;
enum class PromptStatus;
enum class TagColor;

// The one central object of the main window: which piece and prompt the
// writer works on, which screen the window shows, the hand-offs one screen
// leaves for another, the toasts and the Voice Lab's model services. Every
// observed field tells its observers (its `...Changed` signal) only when a
// write changes it. The launch, the Trash and the voice data are collaborators
// it owns; their operations are forwarded here under the store's own names.
// Main thread only.
//
// Saves never fail silently: a failed save is logged with its category, the
// changes stay pending for the next save (tried again by itself after a
// growing wait, as a lock another program holds ends: WorkspaceSaveFailures),
// and quitting after a failed last save raises the quit warning
// (takeQuitWarning()).
class WorkspaceStore final : public QObject {
    Q_OBJECT

public:
    // The editor's uncommitted text, as an action that commits it. `owner`
    // names the registrant so it can later clear only its own registration.
    struct PendingEditFlush {
        const void *owner = nullptr;
        std::function<void()> flush;
    };

    // What the store needs from its surroundings, so tests can inject it.
    struct Environment {
        const Clock &clock;
        ContinuousClock &continuousClock;
        Preferences &preferences;
        // The side files of a piece deleted for good; none leaves them.
        const PieceSideFiles *sideFiles = nullptr;
    };

    // How long a toast stays.
    static constexpr std::chrono::seconds toastDuration{2};

    WorkspaceStore(store::Context &modelContext, MentorContextStore &mentorContextStore,
                   PhaseCoordinator &phaseCoordinator, DiffSummarizing *diffSummaryService,
                   const Environment &environment, QObject *parent = nullptr);
    ~WorkspaceStore() override;

    // Fixed at creation.
    store::Context &modelContext() const { return m_modelContext; }
    MentorContextStore &mentorContextStore() const { return m_mentorContextStore; }
    PhaseCoordinator &phaseCoordinator() const { return m_phaseCoordinator; }
    DiffSummarizing *diffSummaryService() const { return m_diffSummaryService; }
    BackgroundLLMGate &backgroundLLM() { return m_backgroundLLM; }
    const Clock &clock() const { return m_environment.clock; }
    ContinuousClock &continuousClock() const { return m_environment.continuousClock; }
    Preferences &preferences() const { return m_environment.preferences; }
    const PieceSideFiles *sideFiles() const { return m_environment.sideFiles; }

    WorkspaceLaunch &launch() const { return *m_launch; }
    WorkspaceTrash &trash() const { return *m_trash; }
    WorkspaceVoice &voice() const { return *m_voice; }

    // The Voice Lab's model services; an empty slot turns its feature off.
    const std::shared_ptr<HedgeJudging> &hedgeJudge() const { return m_hedgeJudge; }
    void setHedgeJudge(std::shared_ptr<HedgeJudging> service);
    const std::shared_ptr<VoicePieceReading> &voicePieceReader() const { return m_voicePieceReader; }
    void setVoicePieceReader(std::shared_ptr<VoicePieceReading> service);
    const std::shared_ptr<VoicePortraitWriting> &voicePortraitWriter() const { return m_voicePortraitWriter; }
    void setVoicePortraitWriter(std::shared_ptr<VoicePortraitWriting> service);
    const std::shared_ptr<VoiceImitating> &voiceImitator() const { return m_voiceImitator; }
    void setVoiceImitator(std::shared_ptr<VoiceImitating> service);

    // The piece and prompt being worked on. Setting either runs the pending
    // edit flush first, also for the value already set; setting the piece
    // then selects its first prompt by orderIndex (none without prompts). A
    // piece that comes up has the stored turns its mentor window lacks taken
    // in (MentorContextStore::takeInStoredTurnsAside).
    Project *activeProject() const { return m_activeProject; }
    void setActiveProject(Project *project);
    Prompt *activePrompt() const { return m_activePrompt; }
    void setActivePrompt(Prompt *prompt);

    // The screen shown. Every navigation goes through setLocation(), which
    // runs the pending edit flush first, also for the location already shown.
    WorkspaceLocation location() const { return m_location; }
    void setLocation(WorkspaceLocation location);
    WorkspaceLocation versionsReturnLocation() const { return m_versionsReturnLocation; }
    void setVersionsReturnLocation(WorkspaceLocation location);

    // At most one registration; a new one replaces the old without running it.
    const std::optional<PendingEditFlush> &pendingEditFlush() const { return m_pendingEditFlush; }
    void setPendingEditFlush(std::optional<PendingEditFlush> registration);
    // Takes the registration, empties the slot, then runs it: a flush that
    // itself navigates finds the slot empty and never runs twice.
    void flushPendingEdit();

    // The two toasts, each shown for toastDuration; a toast shown while the
    // other of its kind is up is kept for its own full duration.
    bool exportToastVisible() const { return m_exportToastVisible; }
    const QString &exportToastMessage() const { return m_exportToastMessage; }
    bool draftVersionToastVisible() const { return m_draftVersionToastVisible; }
    const QString &draftVersionToastMessage() const { return m_draftVersionToastMessage; }
    void setExportToastVisible(bool visible);
    void setExportToastMessage(const QString &message);
    void setDraftVersionToastVisible(bool visible);
    void setDraftVersionToastMessage(const QString &message);
    void showExportToast(const QString &message);
    void showDraftVersionToast(const QString &message);

    // The active piece's conversation export, reported in the export toast:
    // to the clipboard as plain text, or to a Markdown file. `chooseFile`
    // shows the save panel with the suggested name and gives the chosen
    // path, or none when the writer cancels (nothing is reported then).
    using ExportFileChooser = std::function<std::optional<QString>(const QString &suggestedName)>;
    void copyConversationExport();
    void exportConversationToFile(const ExportFileChooser &chooseFile);

    // Hand-offs between screens: each holds at most one value, taken once.
    const std::optional<ReDraftRequest> &pendingReDraftRequest() const { return m_pendingReDraftRequest; }
    void setPendingReDraftRequest(const std::optional<ReDraftRequest> &request);
    const std::optional<CompositionOpeningRequest> &pendingCompositionOpening() const
    {
        return m_pendingCompositionOpening;
    }
    void setPendingCompositionOpening(const std::optional<CompositionOpeningRequest> &request);
    const std::optional<QUuid> &pendingBriefSheetProjectID() const { return m_pendingBriefSheetProjectID; }
    void setPendingBriefSheetProjectID(const std::optional<QUuid> &projectID);
    const std::optional<RevisionArrival> &pendingRevisionArrival() const { return m_pendingRevisionArrival; }
    void setPendingRevisionArrival(const std::optional<RevisionArrival> &arrival);
    const std::optional<RestoreNotice> &pendingRestoreNotice() const { return m_pendingRestoreNotice; }
    void setPendingRestoreNotice(const std::optional<RestoreNotice> &notice);
    // Where imported Word originals are kept instead of the default folder.
    const std::optional<QString> &importedOriginalsDirectory() const { return m_importedOriginalsDirectory; }
    void setImportedOriginalsDirectory(const std::optional<QString> &folder);
    // The gate hold of a draft handed to the critique screen (not observed);
    // the critique screen releases it and empties the field.
    const std::optional<BackgroundLLMGate::Hold> &critiqueHandoffHold() const { return m_critiqueHandoffHold; }
    void setCritiqueHandoffHold(const std::optional<BackgroundLLMGate::Hold> &hold);

    void requestCompositionOpening(const CompositionOpening &opening);
    void requestReDraft();
    std::optional<CompositionOpening> takePendingCompositionOpening(const Project &project,
                                                                    const std::optional<QUuid> &promptID);
    bool takePendingReDraftRequest(const Project &project, const std::optional<QUuid> &promptID);
    std::optional<RevisionArrival> takePendingRevisionArrival(const Project &project);
    bool takePendingBriefSheetRequest(const Project &project);
    void beginCritiqueHandoff();
    void openCritique();
    // Opens the Critique room on one kept reading of the active piece (the
    // margin's way to the reading of an earlier version); the room takes it
    // once, in place of reading the newest draft on opening.
    void openCritiqueReading(const QUuid &readingID);
    std::optional<QUuid> takePendingCritiqueReading(const Project &project);

    // Commands.
    void openNewDraftDesk();
    void returnToWorkshop();
    void renameProject(Project &project, const QString &title);
    void setActivePhase(Phase phase);
    // The live piece with content updated last; none when there is none.
    Project *mostRecentProject() const;
    // Makes the most recent piece active with its first prompt and moves the
    // phase coordinator to its phase; nothing when there is none.
    void resumeMostRecentProject();
    void syncSinglePromptPhase(Project &project);
    Phase currentPhase() const;

    // The launch (WorkspaceLaunch).
    void bootstrap();
    void renumberDraftVersions();
    void migrateLegacySampleText();
    void titleUntitledSamples();
    void backfillSampleModes();
    bool needsVoiceLabOnboarding() const;

    // The Trash (WorkspaceTrash).
    void purgeExpiredTrash(const std::function<bool(const QDateTime &deletedAt)> &isExpired);

    // Voice data (WorkspaceVoice; the Voice Lab's screens call voice() for the rest).
    qint64 voiceRevision() const;
    void backfillSampleEvidence();
    bool isVoicePopulated() const;
    std::optional<QString> voiceBriefText(std::optional<Mode> mode) const;
    QFuture<void> listenToDraft(const Project &project, const Draft &draft, const QDateTime &time);
    QFuture<void> runListeningPass(const QString &text, std::optional<Mode> mode,
                                   const VoiceDetectors::Measurements &measurements, const ListenedSource &source,
                                   const QDateTime &now);
    void recordSittingParagraph(const QString &sourceID, const QString &rewrite);
    void setReserveQueue(const QStringList &pairIDs);
    void openVoiceLabOnboarding();

    // Versions (WorkspaceVersions), starting a piece and the library's actions
    // (WorkspaceLibrary), the rest of the Trash (WorkspaceTrash), prompt
    // status, and the model work running for each piece (PieceModelWork).
    using PromptStatus = scrivet::PromptStatus;
    using ProjectStatus = scrivet::ProjectStatus;
    WorkspaceVersions &versions() const { return *m_versions; }
    WorkspaceLibrary &library() const { return *m_library; }
    PieceModelWork &pieceWork() const { return *m_pieceWork; }
    // Where the writer left the caret and view in each draft, for the run.
    DraftPlaces &draftPlaces() const { return *m_draftPlaces; }
    // What the writer typed into a message field and has not sent yet,
    // kept beside the store.
    UnsentMessages &unsentMessages() const { return *m_unsentMessages; }
    Draft *saveAsVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID);
    Draft *startNewVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID);
    std::pair<Draft *, Draft *> applyCritiqueEdits(Project &project, const QString &before, const QString &after,
                                                   const std::optional<QUuid> &promptID);
    Draft *restoreVersionAsNew(Draft &version, Project &project);
    void openVersions();
    void summarizeNewVersion(Draft &version, const std::optional<QString> &parentText,
                             std::optional<MintTrigger> trigger);
    void replaceDraftParagraphs(Project &project, const QString &text, const std::optional<QUuid> &promptID);
    Draft &mintDraftVersion(Project &project, const QString &text, const std::optional<QUuid> &promptID,
                            std::optional<MintTrigger> trigger, const Draft *reference);
    Project &startProject(const QString &seedText, std::optional<FormClassifier> form,
                          const std::optional<QString> &promptAnchor, Phase initialPhase);
    static QString newProjectTitle(const QString &seedText, std::optional<FormClassifier> form);
    Prompt *addPrompt(const QString &text);
    Tag *createTag(const QString &name, TagColor color);
    Tag *tagNamed(const QString &name) const;
    void assignTag(Tag &tag, Project &project);
    void removeTag(Tag &tag, Project &project);
    void openLibrary();
    void openArchive();
    void openProject(Project &project);
    void resumeProject(Project &project);
    void archiveProject(Project &project);
    void unarchiveProject(Project &project);
    void moveProjectToTrash(Project &project);
    void openVersionsFromLibrary(Project &project, Prompt *prompt);
    bool hasLiveProject() const;
    void clearProjectDate(Project &project, ProjectDate date);
    void restoreProject(Project &project);
    bool canRestoreDraft(const Draft &draft) const;
    void restoreDraft(Draft &draft);
    void deleteDraftPermanently(Draft &draft);
    void deleteProjectPermanently(Project &project);
    void emptyTrash();
    void openTrash();
    static bool isPastTrashWindow(const QDateTime &deletedAt, const QDateTime &now);
    PromptStatus promptStatus(const Prompt &prompt) const;

    // Runs `work` once the background gate is clear, with the piece and prompt
    // the work started from fetched again by id. Holds the store weakly:
    // nothing runs when the store, the piece or the prompt is gone by then,
    // and the work never lands in another piece that is active by then.
    void continueWhenClear(const PieceScope &scope, std::function<void(Project &, Prompt *)> work);

    // The application is about to become inactive, or to quit: commit the
    // editor's text (and, at quit, take the stored turns the active piece's
    // mentor window lacks into it and retry changes a failed save left
    // pending).
    void applicationWillResignActive();
    void applicationWillTerminate();
    // True once when the last save failed and its changes are still unsaved,
    // so quitting now would lose them: the caller warns the writer.
    bool takeQuitWarning();

    // Whether the last save of the context failed and its changes are still
    // pending (saveFailingChanged() tells of each change), and the one
    // sentence a screen shows for it: empty while saves succeed.
    bool saveFailing() const;
    QString saveFailureText() const;

signals:
    void hedgeJudgeChanged();
    void voicePieceReaderChanged();
    void voicePortraitWriterChanged();
    void voiceImitatorChanged();
    void activeProjectChanged();
    void activePromptChanged();
    void locationChanged();
    void versionsReturnLocationChanged();
    void exportToastVisibleChanged();
    void exportToastMessageChanged();
    void draftVersionToastVisibleChanged();
    void draftVersionToastMessageChanged();
    void pendingReDraftRequestChanged();
    void pendingCompositionOpeningChanged();
    void pendingBriefSheetProjectIDChanged();
    void pendingRevisionArrivalChanged();
    void pendingRestoreNoticeChanged();
    void importedOriginalsDirectoryChanged();
    void saveFailingChanged();

private:
    enum class ToastKind { exportToast, draftVersion };
    void showToast(ToastKind kind, const QString &message);
    bool save(QStringView category);

    // The gate comes first: it is made before every other field.
    BackgroundLLMGate m_backgroundLLM;
    Environment m_environment;
    store::Context &m_modelContext;
    MentorContextStore &m_mentorContextStore;
    PhaseCoordinator &m_phaseCoordinator;
    DiffSummarizing *m_diffSummaryService;
    std::unique_ptr<WorkspaceLaunch> m_launch;
    std::unique_ptr<WorkspaceTrash> m_trash;
    std::unique_ptr<WorkspaceVoice> m_voice;
    std::unique_ptr<PieceModelWork> m_pieceWork;
    std::unique_ptr<WorkspaceVersions> m_versions;
    std::unique_ptr<WorkspaceLibrary> m_library;
    std::unique_ptr<DraftPlaces> m_draftPlaces;
    std::unique_ptr<UnsentMessages> m_unsentMessages;
    // Made last: it hears each save after the Trash.
    std::unique_ptr<WorkspaceSaveFailures> m_saveFailures;

    std::optional<BackgroundLLMGate::Hold> m_critiqueHandoffHold;
    std::shared_ptr<HedgeJudging> m_hedgeJudge;
    std::shared_ptr<VoicePieceReading> m_voicePieceReader;
    std::shared_ptr<VoicePortraitWriting> m_voicePortraitWriter;
    std::shared_ptr<VoiceImitating> m_voiceImitator;
    Project *m_activeProject = nullptr;
    Prompt *m_activePrompt = nullptr;
    WorkspaceLocation m_location = WorkspaceLocation::workshop;
    WorkspaceLocation m_versionsReturnLocation = WorkspaceLocation::workshop;
    std::optional<PendingEditFlush> m_pendingEditFlush;
    bool m_exportToastVisible = false;
    QString m_exportToastMessage;
    bool m_draftVersionToastVisible = false;
    QString m_draftVersionToastMessage;
    // Each toast shown gets a new number; only the latest one's wait hides it.
    quint64 m_exportToastShown = 0;
    quint64 m_draftVersionToastShown = 0;
    std::optional<ReDraftRequest> m_pendingReDraftRequest;
    std::optional<CompositionOpeningRequest> m_pendingCompositionOpening;
    std::optional<QUuid> m_pendingBriefSheetProjectID;
    std::optional<RevisionArrival> m_pendingRevisionArrival;
    // The piece and the reading the Critique room opens on.
    std::optional<std::pair<QUuid, QUuid>> m_pendingCritiqueReading;
    std::optional<RestoreNotice> m_pendingRestoreNotice;
    std::optional<QString> m_importedOriginalsDirectory;
};

} // namespace scrivet
