#pragma once

#include "app/TranscriptStore.h"
#include "discovery/BeatSummaryExtracting.h"
#include "discovery/DiscoveryPreludeResolving.h"
#include "discovery/DiscoveryStreaming.h"
#include "discovery/OpenerGenerating.h"
#include "discovery/PerTurnQualityEvaluating.h"
#include "discovery/WorkingNotesExtracting.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/CoverageMap.h"
#include "model/discovery/DiscoveryDepthSignal.h"
#include "model/discovery/WorkingNote.h"
#include "workspace/PieceScope.h"
#include "workspace/UnsentMessages.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace scrivet {

class Clock;
class ContinuousClock;
class MentorContextStore;
class MentorPresenceController;
class Project;
class Prompt;
class WorkspaceStore;
enum class MentorPresenceMode;
namespace store {
class Context;
}

// The model services the Concept room works with, held by their interfaces.
// Only the mentor-turn stream and the note extraction are required.
struct ConceptServices {
    std::shared_ptr<DiscoveryStreaming> discovery;
    std::shared_ptr<WorkingNotesExtracting> workingNotes;
    std::shared_ptr<OpenerGenerating> opener;
    std::shared_ptr<PerTurnQualityEvaluating> perTurnQuality;
    std::shared_ptr<BeatSummaryExtracting> beatSummary;
    std::shared_ptr<DiscoveryPreludeResolving> discoveryPrelude;
};

// Where the room writes transcripts: the application's folder, or the
// temporary one it fell back to when that could not be made.
struct ConceptTranscripts {
    TranscriptStore store;
    // The folder used instead of the application's; none when that one works.
    std::optional<QString> fallbackFolder;

    // The application's "transcripts" folder, or "ScrivetTranscripts" under
    // the temporary folder when it cannot be made (logged).
    static ConceptTranscripts standard();
};

// The state of the Concept room: the discovery interview of the workspace's
// active piece, the mentor's reply in flight, the opener's staging, the
// working notes and the ways out of the room. Main thread only; every setter
// compares before it notifies.
//
// Work started here (a mentor turn, the opener, the prelude, a harvest, an
// extraction) keeps the piece and prompt it started from: when it lands after
// the writer switched prompt it stores its record there and leaves the shown
// interview alone; when it was cancelled it stores, changes and starts
// nothing.
class ConceptViewModel final : public QObject {
    Q_OBJECT

public:
    enum class PhaseKind { idle, interviewing, failed };
    struct Phase {
        PhaseKind kind = PhaseKind::idle;
        QString message;
        static Phase idle() { return {}; }
        static Phase interviewing() { return {PhaseKind::interviewing, {}}; }
        static Phase failed(QString message) { return {PhaseKind::failed, std::move(message)}; }
        friend bool operator==(const Phase &, const Phase &) = default;
    };
    enum class TurnState { idle, streamingMentor, awaitingWriter };
    enum class FirstTurnPhase {
        doorArriving,
        openerStreaming,
        openerFirstSentenceComplete,
        openerComplete,
        steadyState
    };

    // The first turn stays staged this long after the opener is stored.
    static constexpr std::chrono::milliseconds firstTurnSettle{50};
    // Re-drafting from the interview is off above this many words.
    static constexpr qsizetype redraftWordLimit = 2000;

    ConceptViewModel(ConceptServices services, ConceptTranscripts transcripts, store::Context &modelContext,
                     const Clock &clock, ContinuousClock &waits, QObject *parent = nullptr);
    ~ConceptViewModel() override;

    // The collaborators; each may go away, and what needs it then does nothing.
    void setWorkspace(WorkspaceStore *workspace);
    void setMentorStore(MentorContextStore *mentorStore);
    void setPresenceController(MentorPresenceController *presence);

    // Loading (ConceptViewModel.cpp).
    void onAppear();
    // After a failure: runs onAppear's decision again.
    void tryAgain();
    bool canTryAgain() const;
    void loadFromProject(Project &project);

    const QList<InterviewTurn *> &visibleTurns() const { return m_visibleTurns; }
    const QString &inflightMentorBuffer() const { return m_inflightMentorBuffer; }
    std::optional<InterviewSufficiency> inflightSufficiency() const { return m_inflightSufficiency; }
    const Phase &phase() const { return m_phase; }
    TurnState turnState() const { return m_turnState; }
    FirstTurnPhase firstTurnPhase() const { return m_firstTurnPhase; }
    const QString &inflightOpenerBody() const { return m_inflightOpenerBody; }
    bool openerRunning() const;
    bool streamRunning() const;
    const QString &pendingWriterResponse() const { return m_pendingWriterResponse; }
    void setPendingWriterResponse(const QString &text);
    const QList<WorkingNote *> &workingNotes() const { return m_workingNotes; }
    const CoverageMap &coverageMap() const { return m_coverageMap; }
    bool notesExtracting() const { return m_notesExtracting; }
    const std::optional<QString> &notesError() const { return m_notesError; }
    std::optional<CoverageDimension> activeFilter() const { return m_activeFilter; }
    const QString &manualNoteDraft() const { return m_manualNoteDraft; }
    void setManualNoteDraft(const QString &text);
    std::optional<CoverageDimension> manualNoteDimension() const { return m_manualNoteDimension; }
    void setManualNoteDimension(std::optional<CoverageDimension> dimension);
    bool showManualNoteEditor() const { return m_showManualNoteEditor; }
    void setShowManualNoteEditor(bool show);
    std::optional<qint64> transitionDismissedAtTurn() const { return m_transitionDismissedAtTurn; }
    bool didGateExtract() const { return m_didGateExtract; }
    const std::optional<QString> &latestDeepeningPrompt() const { return m_latestDeepeningPrompt; }

    // Derived values, computed at each read.
    std::optional<QString> activePromptAnchor() const;
    std::optional<QString> activeObjective() const;
    std::optional<QUuid> activePromptID() const;
    qint64 writerTurnCount() const;
    bool showsTransitionCard() const;
    DiscoveryDepthSignal depthSignal() const;

    // Mentor turns (ConceptMentorTurn.cpp).
    void requestMentorTurn();

    // Writer turns and explicit requests (ConceptWriterTurns.cpp).
    bool canSubmit() const;
    void submitWriterTurn();
    bool canGoDeeper() const;
    void goDeeper();
    bool canRecenter() const;
    void recenter();

    // Working notes (ConceptWorkingNotes.cpp).
    void pinPassage(const QString &text, const std::optional<QUuid> &sourceTurnID,
                    std::optional<CoverageDimension> dimension);
    void saveManualNote();
    void cancelManualNote();
    void togglePinned(WorkingNote &note);
    void toggleFilter(std::optional<CoverageDimension> dimension);
    QList<WorkingNote *> filteredNotes() const;
    void extractFromConversation();

    // Harvest and leaving the interview (ConceptHarvest.cpp).
    void closeInterview();
    std::optional<qint64> latestDraftVersion() const;

    // The ways out (ConceptLeaving.cpp).
    std::optional<QString> pastedDraft() const;
    bool routesToAssembly() const;
    bool resumeDraftAvailable() const;
    bool showsMoveOnMenu() const;
    QString redraftLabel() const;
    bool redraftBlockedByLength() const;
    void headToNextRoom();
    void bringMyDraft();
    void startOnEmptyPage();
    void keepTalking();
    void redraftFromConcept();
    void resumeDraft();

    // Texts of the room's screen (ConceptScreenText.cpp).
    QString sessionLine() const;
    // "Manual", "Message N" (its source's place among the shown turns) or
    // "From conversation".
    QString noteSourceLabel(const WorkingNote &note) const;
    QString transitionExplanation() const;
    QString headToTitle() const;
    QString moveOnRouteTitle() const;
    // The crumb's form word ("Something Else" for other); none without a
    // readable form.
    std::optional<QString> crumbFormWord() const;
    // The piece's title, "Untitled" when it is empty.
    QString pieceTitle() const;
    static QString dimensionShortLabel(CoverageDimension dimension);
    static QString dimensionName(CoverageDimension dimension);
    // Whether the head-to button shows under the composer.
    bool showsHeadToButton() const;

signals:
    void visibleTurnsReloaded();
    // One turn added at the end of visibleTurns.
    void turnAppended(InterviewTurn *turn);
    void inflightChanged();
    // The streamed opener's text grew by `added` at its end; inflightChanged
    // is not emitted for that, so a screen adds only what arrived.
    void inflightOpenerAppended(const QString &added);
    void stateChanged();
    void pendingWriterResponseChanged();
    void notesChanged();
    void manualNoteChanged();
    void transitionChanged();
    void deepeningChanged();

private:
    struct StreamRun;
    struct OpenerRun;
    friend struct StreamRun;
    friend struct OpenerRun;

    Project *activeProject() const;
    Prompt *activePrompt() const;
    PieceScope currentScope(Project &project) const;
    // The project and prompt of `scope` when they still exist; none otherwise.
    std::optional<PieceScope::Records> resolve(const PieceScope &scope) const;
    // Whether the room still shows the piece and prompt of `scope`.
    bool isShowing(const PieceScope &scope) const;
    // The unsent text of a field, kept for the piece and prompt shown.
    void keepUnsent(UnsentMessages::Field field, const QString &text);
    // The unsent texts kept for the piece and the prompt shown, put back.
    void restoreUnsent(Project &project);
    void setPresence(MentorPresenceMode mode);
    void setPhase(const Phase &phase);
    void setTurnState(TurnState state);
    void setFirstTurnPhase(FirstTurnPhase phase);
    void setInflightMentorBuffer(const QString &text);
    void setInflightSufficiency(std::optional<InterviewSufficiency> sufficiency);
    void setInflightOpenerBody(const QString &text);
    void appendInflightOpenerBody(const QString &added);
    void setLatestDeepeningPrompt(const std::optional<QString> &prompt);
    void setNotesExtracting(bool extracting);
    void setNotesError(const std::optional<QString> &error);
    void appendVisibleTurn(InterviewTurn *turn);
    void save(const char *what);
    void failTurn(std::exception_ptr error);
    void decideFirstMove(Project &project);

    // ConceptMentorTurn.cpp
    enum class TurnKind { regular, takeStock, deepen };
    void beginMentorWork();
    // The piece of the live run `id`; none when the run was replaced, or when
    // its piece is gone, which ends the run.
    Project *projectOfRun(quint64 id);
    void startStream(Project &project, TurnKind kind, const std::optional<QString> &deepenPrompt);
    void runMentorTurn(quint64 run);
    void streamMentorTurn(quint64 run, std::optional<QualitySignal> signal);
    void consumeStream(quint64 run);
    void endStream(quint64 run);
    void finishSufficientTurn(quint64 run);
    void startModePrelude(Project &project, const QString &answer);
    StreamRun *currentRun(quint64 run) const;
    void cancelStream();
    void applyTurn(StreamRun &run, const QString &followUp);

    // ConceptOpener.cpp
    void startOpener(Project &project);
    void showOpenerStreaming();
    // What the room does with each batch of the opener's stream: shows its
    // tokens, lands its classification in the piece, keeps its response.
    std::function<void(std::vector<OpenerPartial>)> takingOpener(std::shared_ptr<OpenerRun> run);
    // What the opener's end does: stores its turn in the piece and shows it.
    std::function<void(std::optional<LLMError>)> endingOpener(std::shared_ptr<OpenerRun> run);
    // Shows an opener the piece's work still runs (started before the room
    // was left) as running, and the interview once it has landed.
    void awaitOpenerOfPiece(const QUuid &projectID);
    // The screen's part once the opener's stream ended and what it brought
    // was stored (`turn`, none when nothing usable came).
    void endOpener(const OpenerRun &run, const std::optional<LLMError> &error, bool pieceFound, InterviewTurn *turn);
    void settleFirstTurn();

    // ConceptNoteExtraction.cpp
    void gateExtractIfNeeded(std::function<void()> done);
    void extractWorkingNotes(std::function<void()> done);
    void refreshNotes(Project &project);

    // ConceptHarvest.cpp
    void harvestIfNeeded(const PieceScope &scope, std::function<void()> done);
    void updateRegisterBaseline(Project &project);
    void writeTranscript(Project &project);

    ConceptServices m_services;
    ConceptTranscripts m_transcripts;
    bool m_fallbackFolderTold = false;
    store::Context &m_context;
    const Clock &m_clock;
    ContinuousClock &m_waits;
    QPointer<WorkspaceStore> m_workspace;
    MentorContextStore *m_mentorStore = nullptr;
    QPointer<MentorPresenceController> m_presence;

    QList<InterviewTurn *> m_visibleTurns;
    QString m_inflightMentorBuffer;
    std::optional<InterviewSufficiency> m_inflightSufficiency;
    Phase m_phase;
    TurnState m_turnState = TurnState::idle;
    FirstTurnPhase m_firstTurnPhase = FirstTurnPhase::steadyState;
    QString m_inflightOpenerBody;
    QString m_pendingWriterResponse;
    QList<WorkingNote *> m_workingNotes;
    CoverageMap m_coverageMap;
    bool m_notesExtracting = false;
    std::optional<QString> m_notesError;
    std::optional<CoverageDimension> m_activeFilter;
    QString m_manualNoteDraft;
    std::optional<CoverageDimension> m_manualNoteDimension;
    bool m_showManualNoteEditor = false;
    std::optional<qint64> m_transitionDismissedAtTurn;
    bool m_didGateExtract = false;
    std::optional<QString> m_latestDeepeningPrompt;

    std::unique_ptr<StreamRun> m_streamTask;
    std::shared_ptr<OpenerRun> m_openerTask;
    quint64 m_nextRun = 1;
};

} // namespace scrivet
