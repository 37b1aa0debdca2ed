#pragma once

#include "app/CritiqueResultStore.h"
#include "brief/engine/RequirementsAudit.h"
#include "critique/core/CritiqueGrammarCheck.h"
#include "critique/core/CritiqueReaderChoice.h"
#include "critique/core/CritiqueReadingRun.h"
#include "critique/core/CritiqueReadings.h"
#include "critique/core/CritiqueRecordActions.h"
#include "critique/core/CritiqueRequirementsAudit.h"
#include "critique/core/CritiqueSetup.h"
#include "critique/core/RecipientArchetype.h"
#include "critique/engine/CritiqueAggregate.h"
#include "critique/engine/CritiquePersistence.h"
#include "critique/engine/CritiqueReadingSummary.h"
#include "critique/engine/CritiqueReanchor.h"
#include "critique/engine/CritiqueRunTiming.h"
#include "critique/engine/CritiqueSection.h"
#include "critique/engine/CritiqueSectionMemory.h"
#include "critique/engine/CritiqueService.h"
#include "critique/engine/SampleFixture.h"
#include "llm/LLMError.h"
#include "model/critique/CritiqueRubricLine.h"
#include "model/critique/CritiqueSectionScope.h"
#include "model/critique/Recipient.h"
#include "model/project/WritingType.h"
#include "papercheck/core/OutlineNavigator.h"
#include "papercheck/core/PaperCheckResult.h"
#include "workspace/BackgroundLLMGate.h"
#include "workspace/WorkspaceStore.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace scrivet {

class Clock;
class CritiqueConfirmation;
class CritiqueFinding;
class CritiqueResult;
class Draft;
class FixtureLoader;
class Project;
class WorkspaceFinishing;
class WorkspaceStore;
template <typename Partial>
class PartialStream;
namespace store {
class Context;
}

// Everything the critique screen shows: the draft being read and the reader
// it is read as, the phase and live state of a running reading, the piece's
// kept readings and the one on screen, the section open, the requirements
// audit beside a reading, and the notes' actions. Every observed field's
// setter compares before it notifies. Main thread only.
//
// The reading (CritiqueReadingRun) and the audit (CritiqueRequirementsAudit)
// belong to the piece, not to the screen: they run on the workspace's piece
// work and write into the piece they started from, fetched again by id, or
// nowhere when it is gone; a view model made while a reading of its piece
// still runs shows it running, then what landed.
class CritiqueViewModel final : public QObject {
    Q_OBJECT

public:
    struct Phase {
        enum class Kind { idle, streaming, completed, failed };
        Kind kind = Kind::idle;
        QUuid persistedCritiqueID;
        QString message;

        static Phase idle() { return {}; }
        static Phase streaming() { return {Kind::streaming, {}, {}}; }
        static Phase completed(const QUuid &id) { return {Kind::completed, id, {}}; }
        static Phase failed(const QString &message) { return {Kind::failed, {}, message}; }
        bool is(Kind k) const { return kind == k; }
        friend bool operator==(const Phase &, const Phase &) = default;
    };

    using LiveSection = CritiqueReadingRun::LiveSection;

    using MechanicsAtReading = CritiqueGrammarCheck::AtReading;

    // Opens a requirements audit's stream; the call runs inside the stream.
    using AuditStreamer = CritiqueRequirementsAudit::Streamer;

    // Opens a reading's stream; by default the critique service's.
    using ReadingStreamer = CritiqueReadingRun::Streamer;

    CritiqueViewModel(CritiqueService critiqueService, CritiqueResultStore critiqueStore, store::Context &modelContext,
                      WorkspaceStore *workspace, AuditStreamer auditStreamer, const Clock &clock,
                      QObject *parent = nullptr);
    // Stops the audit and releases its hold; a running reading goes on and
    // lands in its piece.
    ~CritiqueViewModel() override;

    // Replaces how readings are streamed (tests and benchmarks feed their own).
    void setReadingStreamer(ReadingStreamer streamer) { m_reading->setStreamer(std::move(streamer)); }

    // --- Observed fields.
    const QString &draftBody() const { return m_draftBody; }
    // The surface's editor writes here as the writer types; the next
    // reading reads this text rather than the piece's.
    void setDraftBody(const QString &body);
    void setDraftBodyTyped(const QString &body);
    WritingType writingType() const { return m_writingType; }
    void setWritingType(WritingType type);
    const QString &objective() const { return m_objective; }
    void setObjective(const QString &objective);
    const QString &recipientContext() const { return m_readerChoice->recipientContext(); }
    void setRecipientContext(const QString &context);
    const std::optional<Recipient> &recipient() const { return m_readerChoice->recipient(); }
    void setRecipient(const std::optional<Recipient> &recipient);
    const QString &rawBuffer() const { return m_reading->rawBuffer(); }
    const CritiqueAggregate &aggregate() const { return m_reading->aggregate(); }
    const Phase &phase() const { return m_phase; }
    const QSet<QString> &completedSections() const { return m_reading->completedSections(); }
    const std::optional<CritiqueRunTiming> &lastRunTiming() const { return m_reading->lastRunTiming(); }
    const std::optional<CritiqueReanchor::Context> &streamingAnchorContext() const
    {
        return m_reading->anchorContext();
    }
    const std::optional<Recipient> &runRecipient() const { return m_reading->runRecipient(); }
    const std::optional<bool> &runIncludesMechanics() const { return m_reading->runIncludesMechanics(); }
    const std::optional<CritiqueSectionScope> &runSectionScope() const { return m_reading->runSectionScope(); }
    const std::optional<QString> &currentSection() const { return m_reading->currentSection(); }
    const std::optional<LiveSection> &liveSection() const { return m_reading->liveSection(); }
    const QList<SampleFixture> &samples() const { return m_setup->samples(); }
    const std::optional<QString> &sampleLoadError() const { return m_setup->sampleLoadError(); }
    const QList<RecipientArchetype> &recipientArchetypes() const { return m_readerChoice->recipientArchetypes(); }
    void setRecipientArchetypes(const QList<RecipientArchetype> &archetypes);
    WorkspaceStore *workspace() const { return m_workspace.data(); }
    bool isReading() const { return m_reading->isReading(); }
    const std::optional<BackgroundLLMGate::Hold> &readingHold() const { return m_reading->hold(); }
    const std::optional<BackgroundLLMGate::Hold> &auditHold() const { return m_requirementsAudit->hold(); }
    const std::optional<RequirementsAudit> &requirementsAudit() const { return m_requirementsAudit->audit(); }
    bool auditInProgress() const { return m_requirementsAudit->inProgress(); }
    const std::optional<QString> &auditFailureMessage() const { return m_requirementsAudit->failureMessage(); }
    bool isAuditing() const { return m_requirementsAudit->isAuditing(); }
    std::optional<QUuid> critiqueAwaitingAuditID() const { return m_requirementsAudit->awaitingReadingID(); }
    const std::optional<QUuid> &selectedReadingID() const { return m_readings->selectedID(); }
    void setSelectedReadingID(const std::optional<QUuid> &id);
    CritiqueSection activeSection() const { return m_activeSection; }
    const QSet<QUuid> &queuedFindingIDs() const { return m_recordActions->queuedFindingIDs(); }
    const QSet<QUuid> &queuedConfirmationIDs() const { return m_recordActions->queuedConfirmationIDs(); }
    const std::optional<MechanicsAtReading> &mechanicsAtReading() const { return m_grammarCheck->atReading(); }
    // The one line the screen shows about records that could not be saved
    // or had to go elsewhere; empty while all is well.
    const QString &notice() const { return m_notice; }
    // The project the view model was set up for.
    const std::optional<QUuid> &projectID() const { return m_projectID; }
    // Whether a reading or an audit is still at work.
    bool isBusy() const { return isReading() || isAuditing(); }

    // --- Derived views.
    Project *activeProject() const;
    CritiqueResult *latestReading() const;
    CritiqueResult *displayedReading() const;
    CritiqueResult *latestSectionReading() const;
    QList<CritiqueResult *> readings() const;
    // The kept readings as the readings list shows them, newest first.
    QList<CritiqueReadingSummary> readingSummaries() const;
    bool isViewingEarlierReading() const;
    bool isReadOnly() const;
    QString shownText() const;
    bool canStartReading() const;
    bool isAcademicPaper() const;
    bool isForSubmission() const;
    QString draftTitle() const;
    QStringList rubricLevels() const;
    QList<CritiqueRubricLine> displayedRubricLines() const;
    std::optional<PaperCheck::Result> paperCheck() const;
    std::vector<OutlineNavigator::Row> outlineRows() const;
    std::map<int, int> findingCounts() const;
    QList<CritiqueSectionScope> sections() const;
    std::optional<RequirementsAudit> displayedAudit() const;
    std::optional<QDateTime> finalizedAt() const;
    QList<CritiqueConfirmation *> undismissedConfirmations() const;
    static QList<CritiqueFinding *> undismissedFindings(const CritiqueResult *reading);
    // The reading's letter, trimmed; none when it has none. A record of
    // `letterReadAsideFrom` bytes or more is read off the main thread: none
    // until `letterRead` tells it is here.
    std::optional<QString> closingLetter(const CritiqueResult &reading) const;
    static constexpr qint64 letterReadAsideFrom = 256 * 1024;
    static std::optional<QString> latestOpenedSection(QStringView text);
    // The noun the activity line uses: "grader" for a paper, else "reader".
    QString readerNoun() const;
    static QString liveStatusText(const std::optional<QString> &tag, const QString &noun);
    static bool newestReadingFirst(const CritiqueResult &a, const CritiqueResult &b);

    // --- Operations.
    void showSection(CritiqueSection section);
    void selectReading(const QUuid &id);
    void markFinal(WorkspaceFinishing &finishing);
    void reviseInComposition();

    // Set-up, in the order the screen runs it.
    void loadSamples(const FixtureLoader &loader);
    void seedDraft();
    void seedRecipient();
    void chooseInitialSection();
    bool shouldReadOnOpen() const;

    // Readings.
    void startReading(bool secondRead, const std::optional<CritiqueSectionScope> &scope);
    // Stops the reading: its stream is dropped, so nothing of it arrives any
    // more, and no "Cancelled." is shown.
    void stopReading();
    // "Try again" after a failure: a finished reading the store did not take
    // is stored again without a new model call; otherwise the failed run's
    // reading starts again.
    void tryAgain();
    // A finished reading waiting to be stored again.
    bool holdsUnstoredReading() const { return m_reading->holdsUnstoredReading(); }

    // Recipient and anchors.
    std::optional<Recipient> effectiveRecipient() const;
    std::optional<QString> readerText() const;
    std::optional<CritiqueAnchor> priorAnchor(const std::optional<CritiqueSectionScope> &section) const;
    std::optional<QString> namedRecipientDescriptor() const;
    void recordMechanicsAtReading(bool previous);
    std::optional<bool> latestReadingIncludedMechanics() const;

    // Grammar check and word count.
    bool includeMechanics() const;
    void setIncludeMechanics(bool value);
    MechanicsNoteState mechanicsNoteState() const;
    QString wordCountLabel() const;

    // Findings and confirmations.
    void toggleDiscussion(CritiqueFinding &finding);
    void toggleDiscussion(CritiqueConfirmation &confirmation);
    void togglePin(CritiqueFinding &finding);
    void togglePin(CritiqueConfirmation &confirmation);
    void dismiss(CritiqueFinding &finding);
    void dismiss(CritiqueConfirmation &confirmation);
    // Keeps the trimmed note in the record at once; the store is saved on a
    // short debounce, or at once with flushNotes().
    void setNote(const QString &note, CritiqueFinding &finding);
    void setNote(const QString &note, CritiqueConfirmation &confirmation);
    void flushNotes();
    bool hasPendingNoteSave() const;
    int pinnedFindingCount() const;
    void refreshQueuedIDs();

    // Requirements audit.
    void startRequirementsAudit(Project &project);
    void cancelRequirementsAudit();
    static bool isReusableAudit(const RequirementsAudit &audit, const BriefChecklist &checklist, const QString &hash);
    static QString auditFailureText(const LLMError &error);

    // The section memory every view model shares.
    CritiqueSectionMemory &sectionMemory() const { return m_setup->sectionMemory(); }

    // Saves the model context; a failure is logged and told once in notice().
    bool save();
    // Tells the writer once on the notice line.
    void setNotice(const QString &notice);

signals:
    void draftBodyChanged();
    void recipientChanged();
    void phaseChanged();
    // The live reading: the raw text, the open section, the closed sections.
    void liveChanged();
    void aggregateChanged();
    // One item arrived at the end of its list, at `index`.
    void findingAppended(int index);
    void confirmationAppended(int index);
    void mechanicsAppended(int index);
    // A list event replaced the lists.
    void aggregateReset();
    void activeSectionChanged();
    void selectedReadingChanged();
    void queuedIDsChanged();
    void auditChanged();
    void mechanicsChanged();
    void archetypesChanged();
    void samplesChanged();
    void noticeChanged();
    // A record of the displayed reading changed (pin, dismissal, note).
    void readingRecordsChanged();
    // The view model is no longer reading or auditing.
    void becameIdle();
    // The letter of a reading read off the main thread is here.
    void letterRead(const QUuid &readingID);

private:
    void setPhase(const Phase &phase);
    void setActiveSection(CritiqueSection section);
    void setMechanicsAtReading(const std::optional<MechanicsAtReading> &value);
    void readingEnded(const CritiqueReadingRun::Ending &ending);
    void readLetterAside(const QUuid &readingID, const QString &path) const;
    void finishStoredReading(const CritiquePersistence::Outcome &outcome);

    Draft *newestLiveDraft() const;
    QHash<QString, QString> criterionNames() const;
    std::optional<qint64> wordLimit() const;

    void noteBusyChanged(bool wasBusy);

    CritiqueResultStore m_store;
    store::Context &m_context;
    QPointer<WorkspaceStore> m_workspace;
    const Clock &m_clock;

    QString m_draftBody;
    bool m_draftTyped = false;
    WritingType m_writingType = WritingType::studentApplication;
    QString m_objective;
    Phase m_phase;
    CritiqueSection m_activeSection = CritiqueSection::findings;
    QString m_notice;
    std::optional<QUuid> m_projectID;

    // Caches, keyed by their inputs.
    struct PaperCheckCache {
        QString body;
        std::optional<BriefChecklist> checklist;
        std::optional<qint64> limit;
        PaperCheck::Result result;
    };
    mutable std::optional<PaperCheckCache> m_paperCheckCache;
    mutable std::optional<std::pair<QString, std::vector<OutlineNavigator::Row>>> m_plainOutlineCache;
    mutable std::optional<std::pair<QString, QList<CritiqueSectionScope>>> m_sectionsCache;
    mutable QHash<QUuid, QString> m_letterCache;
    mutable QSet<QUuid> m_lettersBeingRead;

    // The reading: its run, its live state and how it ended.
    CritiqueReadingRun *m_reading = nullptr;
    // The requirements audit beside the reading.
    std::unique_ptr<CritiqueRequirementsAudit> m_requirementsAudit;
    // The reader chosen or described, and the archetypes offered.
    CritiqueReaderChoice *m_readerChoice = nullptr;
    // Pins, dismissals, notes and the discussion queue of the shown reading.
    CritiqueRecordActions *m_recordActions = nullptr;
    // The piece's kept readings and the one picked.
    CritiqueReadings *m_readings = nullptr;
    // Whether readings check grammar and citations.
    CritiqueGrammarCheck *m_grammarCheck = nullptr;
    // The samples, the seeded text and the section the screen opens on.
    CritiqueSetup *m_setup = nullptr;
};

} // namespace scrivet
