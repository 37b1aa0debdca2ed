#pragma once

#include "app/CritiqueResultStore.h"
#include "critique/core/CritiqueKeeper.h"
#include "critique/core/CritiqueLiveReading.h"
#include "critique/engine/CritiqueAggregate.h"
#include "critique/engine/CritiquePartial.h"
#include "critique/engine/CritiquePersistence.h"
#include "critique/engine/CritiqueReanchor.h"
#include "critique/engine/CritiqueRunTiming.h"
#include "critique/engine/CritiqueService.h"
#include "model/critique/CritiqueSectionScope.h"
#include "model/critique/Recipient.h"
#include "workspace/BackgroundLLMGate.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

namespace scrivet {

class Clock;
class CritiqueResult;
class WorkspaceStore;
template <typename Partial>
class PartialStream;
namespace store {
class Context;
}

// The reading of a draft on the critique screen: its live state as it
// streams (the raw text, the aggregate, the sections closed and the one
// being written, the timing), the reader, text and scope it was started with,
// and how it ended.
//
// The reading belongs to the piece, not to the screen: the workspace's piece
// work follows its stream to the end and stores it against the piece and
// prompt it started from, fetched again by id, whatever screen is shown by
// then. This object shows the run it started for as long as it lives. A
// screen that comes back while a reading of its piece and prompt still runs
// shows it running, with what it streamed so far and live from there, and
// takes up what landed: the stored reading, the sentence of a failure, or a
// finished reading the store did not take (kept by CritiqueKeeper until
// then). Main thread only.
class CritiqueReadingRun final : public QObject {
    Q_OBJECT

public:
    using Streamer = std::function<std::unique_ptr<PartialStream<CritiquePartial>>(const CritiqueService::Request &)>;
    // Gives a stored reading what waits to go with it (its requirements
    // audit), with the text it read.
    using Attacher = std::function<void(CritiqueResult &reading, const QString &readBody)>;

    struct LiveSection {
        QString tag;
        QString text;
        friend bool operator==(const LiveSection &, const LiveSection &) = default;
    };

    // What the run and the reading it is for.
    using Setup = CritiqueLiveReading::Setup;

    // How a reading ended, for the screen showing it.
    struct Ending {
        enum class Kind {
            // Stored by this run: `outcome` names it.
            stored,
            // Landed while no screen or another one showed it: the store
            // holds it; `outcome` names it when it is known.
            storedElsewhere,
            failed,
            // Its piece is gone: nothing was stored.
            gone,
        };
        Kind kind = Kind::gone;
        CritiquePersistence::Outcome outcome;
        QString message;
    };

    // The section whose opening tag comes last in `text`.
    static std::optional<QString> latestOpenedSection(QStringView text);
    // The piece work's name for readings of a prompt.
    static QString workKind(const std::optional<QUuid> &promptID);

    CritiqueReadingRun(CritiqueService service, CritiqueResultStore store, store::Context &context,
                       WorkspaceStore *workspace, const Clock &clock, QObject *parent = nullptr);
    // The run goes on without this object: it lands in its piece.
    ~CritiqueReadingRun() override;

    void setStreamer(Streamer streamer) { m_streamer = std::move(streamer); }

    const QString &rawBuffer() const { return m_rawBuffer; }
    const CritiqueAggregate &aggregate() const { return m_aggregate; }
    const QSet<QString> &completedSections() const { return m_completedSections; }
    const std::optional<CritiqueRunTiming> &lastRunTiming() const { return m_lastRunTiming; }
    const std::optional<CritiqueReanchor::Context> &anchorContext() const { return m_anchorContext; }
    const std::optional<Recipient> &runRecipient() const { return m_runRecipient; }
    const std::optional<bool> &runIncludesMechanics() const { return m_runIncludesMechanics; }
    const std::optional<CritiqueSectionScope> &runSectionScope() const { return m_runSectionScope; }
    const std::optional<QString> &currentSection() const { return m_currentSection; }
    const std::optional<LiveSection> &liveSection() const { return m_liveSection; }
    // The exact text the latest run read.
    const QString &runBody() const { return m_runBody; }
    // The background hold of the run this object started.
    const std::optional<BackgroundLLMGate::Hold> &hold() const { return m_hold; }
    // Whether a reading is shown running: this object's, or one of the
    // shown piece and prompt that an earlier screen started.
    bool isReading() const { return m_landing != nullptr || m_followed.has_value(); }
    bool holdsUnstoredReading() const { return m_unstored.has_value(); }

    // Clears the live state for a new run of `setup` and takes the hold.
    // A finished reading the store did not take is given up; one whose
    // records went in stays pending in the context all the same.
    void prepare(const Setup &setup);
    // Starts the prepared run's stream; `attach`, if any, runs with the
    // reading once it is stored.
    void open(const CritiqueService::Request &request, Attacher attach = {});
    // Stops the run shown: nothing of it arrives or lands any more.
    void stop();
    // Shows what runs or landed for the piece and prompt shown: a reading
    // still running (readingFollowed, with its live state so far), else the
    // failure or unstored reading it left (ended).
    void takeUp(const QUuid &projectID, const std::optional<QUuid> &promptID);
    // Stores the finished reading the store did not take; ends as it did.
    void storeAgain();

signals:
    // The live reading: the raw text, the open section, the closed sections.
    void liveChanged();
    void aggregateChanged();
    void findingAppended(int index);
    void confirmationAppended(int index);
    void mechanicsAppended(int index);
    void aggregateReset();
    // A reading an earlier screen started is shown running.
    void readingFollowed();
    void ended(const CritiqueReadingRun::Ending &ending);
    // No reading is shown running any more.
    void stoppedReading();

private:
    struct Landing;

    // Clears the live state for a reading of `setup` started at `startedAt`.
    void resetLive(const Setup &setup, const QDateTime &startedAt);
    // Shows a reading an earlier screen started: what it streamed so far,
    // then each partial as it comes.
    void followLive(const std::shared_ptr<CritiqueLiveReading> &reading);
    void stopFollowingLive();
    void setCurrentSection(const std::optional<QString> &tag);
    void setLiveSection(const std::optional<LiveSection> &live);
    void insertCompleted(const QString &tag);
    void handlePartial(const CritiquePartial &partial);
    void handleList(const CritiquePartial &partial);
    void appendText(const QString &text);
    void refreshLiveSection();
    // Reads what arrived since the last delta into the live section.
    void readLiveSection();
    void completeRun(const CritiqueAggregate &final);
    ParsedFinding reanchored(ParsedFinding finding) const;
    ParsedConfirmation reanchored(ParsedConfirmation confirmation) const;
    CritiqueMechanicsItem reanchored(CritiqueMechanicsItem item) const;
    void landed(const Ending &ending, std::optional<UnstoredCritique> unstored);
    // Stores the finished reading of `landing`, its record file written on a
    // worker, then its records written to the store aside, then settles it.
    static void file(const QPointer<CritiqueReadingRun> &self, const std::shared_ptr<Landing> &landing,
                     WorkspaceStore &workspace, store::Context &context, const CritiqueResultStore &store,
                     const Clock &clock, const QString &kind, UnstoredCritique unstored);
    // Writes the records of the reading of `landing`, inserted under
    // `readingID`, to the store file aside, then lands it.
    static void storeAside(const QPointer<CritiqueReadingRun> &self, const std::shared_ptr<Landing> &landing,
                           WorkspaceStore &workspace, store::Context &context, const QString &kind,
                           const QUuid &readingID, UnstoredCritique unstored);
    // Gives a stored reading what goes with it, then settles the run.
    static void land(const QPointer<CritiqueReadingRun> &self, const std::shared_ptr<Landing> &landing,
                     WorkspaceStore &workspace, const QString &kind, const Ending &ending,
                     std::optional<UnstoredCritique> unstored);
    // Shows how the run of `landing` ended on the screen that still shows
    // it, else leaves it for the next one.
    static void settle(const QPointer<CritiqueReadingRun> &self, const std::shared_ptr<Landing> &landing,
                       WorkspaceStore &workspace, const QString &kind, const Ending &ending,
                       std::optional<UnstoredCritique> unstored);
    void pieceWorkEnded(const QUuid &projectID, const QString &kind);
    void releaseHold();

    CritiqueService m_service;
    CritiqueResultStore m_store;
    QPointer<store::Context> m_context;
    QPointer<WorkspaceStore> m_workspace;
    const Clock &m_clock;
    Streamer m_streamer;

    QString m_rawBuffer;
    CritiqueAggregate m_aggregate;
    QSet<QString> m_completedSections;
    std::optional<CritiqueRunTiming> m_lastRunTiming;
    std::optional<CritiqueReanchor::Context> m_anchorContext;
    std::optional<Recipient> m_runRecipient;
    std::optional<bool> m_runIncludesMechanics;
    std::optional<CritiqueSectionScope> m_runSectionScope;
    std::optional<QString> m_currentSection;
    std::optional<LiveSection> m_liveSection;
    // Where the live section's opening tag starts in the raw text.
    qsizetype m_liveTagStart = -1;
    // How far the live section has been read, so that each delta costs what
    // it brought: what shows is the section's text from its first
    // non-space character (`shownFrom`) to `shownTo`, trailing spaces and a
    // tag still arriving (from `openBracket`) left out.
    struct LiveScan {
        QString tag;
        qsizetype tagStart = -1;
        qsizetype scanned = 0;
        qsizetype leadingFrom = 0;
        qsizetype shownFrom = -1;
        qsizetype shownTo = -1;
        qsizetype openBracket = -1;
        bool closed = false;
    };
    LiveScan m_liveScan;
    Setup m_setup;
    QString m_runBody;
    std::optional<BackgroundLLMGate::Hold> m_hold;
    // The run this object started, while it runs; shared with the piece
    // work that lands it.
    std::shared_ptr<Landing> m_landing;
    // The piece and prompt whose reading, started by an earlier screen, is
    // shown running.
    std::optional<std::pair<QUuid, std::optional<QUuid>>> m_followed;
    // What that reading streamed, while it is shown.
    std::shared_ptr<CritiqueLiveReading> m_followedLive;
    std::optional<UnstoredCritique> m_unstored;
    // What goes with the run's reading once it is stored.
    Attacher m_attach;
};

} // namespace scrivet
