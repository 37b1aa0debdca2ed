#pragma once

#include "model/project/Mode.h"
#include "model/voice/VoiceDecisions.h"
#include "model/voice/VoiceEvidenceItem.h"
#include "model/voice/VoiceSittingContent.h"
#include "voice/engine/PortraitBuilder.h"
#include "voice/engine/VoiceDetectors.h"
#include "voice/engine/VoicePiece.h"
#include "voice/engine/VoicePortraitMaterial.h"
#include "voicelab/core/NextStep.h"
#include "workspace/ListenedSource.h"
#include "workspace/VoiceBlindRound.h"
#include "workspace/VoiceLabDestination.h"
#include "workspace/VoiceSampleAddFailure.h"

#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <variant>
#include <vector>

namespace scrivet {

class Draft;
class Project;
class VoiceProfile;
class VoiceSample;
class WorkspaceStore;

// The workspace's voice data: the writer's one voice profile, its samples,
// decisions and stored evidence, the readings and portrait writes of the
// model services, the listening pass and the blind test, and the Voice Lab's
// transient state. Every write of voice data ends by raising voiceRevision,
// which the Voice Lab's screens observe. Main thread only; asynchronous work
// holds this object weakly and does nothing once the store is gone.
class WorkspaceVoice final : public QObject {
    Q_OBJECT

public:
    // Progress of a portrait refresh.
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;
        friend bool operator==(const Progress &, const Progress &) = default;
    };

    // Evaluated when a reading's answer arrives: false drops the answer.
    using Freshness = std::function<bool()>;

    static constexpr std::chrono::seconds portraitRefreshDelay{3};
    static constexpr qint64 minimumWords = 20;
    static constexpr qsizetype sampleTextLimit = 20000;

    explicit WorkspaceVoice(WorkspaceStore &store);
    ~WorkspaceVoice() override;

    // The profile, or none when there is none or the fetch failed.
    VoiceProfile *fetchVoiceProfile() const;
    // The profile, created when a fetch confirms there is none. Null when the
    // fetch failed: the write is given up rather than making a second profile.
    VoiceProfile *fetchOrCreateVoiceProfile();
    bool isVoicePopulated() const;

    // Samples.
    QList<VoiceSample *> voiceSamples() const;
    // `measured` is what sampleMeasurements() gave for the text, when the
    // caller measured it already (off the main thread); otherwise the text is
    // measured here.
    std::variant<VoiceSample *, VoiceSampleAddFailure>
    addVoiceSample(const QString &text, const QString &title, const QString &workTypeRaw, std::optional<Mode> mode,
                   const std::optional<QString> &filename,
                   const std::optional<VoiceDetectors::Measurements> &measured = std::nullopt);
    void removeVoiceSample(const QUuid &sampleID);
    bool renameVoiceSample(const QUuid &sampleID, const QString &title);
    void setVoiceSampleMode(const QUuid &sampleID, std::optional<Mode> mode);
    void recordSampleEvidence(VoiceSample &sample);
    // Measures every sample that has no evidence yet; one too short to
    // measure is left alone, so a launch with nothing to do changes nothing.
    void backfillSampleEvidence();
    // The trimmed text, cut at sampleTextLimit graphemes plus "…"; empty when blank.
    static QString normalizedSampleText(const QString &text);
    // What the detectors find in a sample's text (normalized), none when it is
    // too short: pure, safe on any thread.
    static VoiceDetectors::Measurements sampleMeasurements(const QString &text);

    // Evidence.
    std::vector<VoiceEvidenceItem> voiceEvidenceItems() const;
    // The same items, shared: the one list is handed out again, unchanged,
    // until the stored evidence changes.
    std::shared_ptr<const std::vector<VoiceEvidenceItem>> sharedVoiceEvidenceItems() const;
    // The single write path of stored evidence: deletes the evidence of the
    // given sources, stores the items, stamps and saves the profile and
    // raises voiceRevision.
    void replaceVoiceEvidence(const QStringList &sourceIDs, const std::vector<VoiceEvidenceItem> &items);

    // Decisions. Every change is one read-modify-write through the profile;
    // it writes nothing when the profile cannot be fetched or undecodable
    // stored decisions cannot be kept aside first. True when written.
    VoiceDecisions voiceDecisions() const;
    bool updateVoiceDecisions(const std::function<void(VoiceDecisions &)> &change);
    void markVoicePopulated();

    // The sitting.
    void recordPairAnswer(const QString &pairID, const VoiceDecisions::SittingProgress::PairAnswer &answer);
    void storeSittingRewrite(const QString &sourceID, const QString &rewrite);
    void keepSmallPage(const QString &text);
    void recordRefusals(const std::set<QString> &refusalIDs);
    void storeReserveQueue(const QStringList &pairIDs);
    void markVoiceSourceRead(const QString &sourceID);
    bool keepSittingParagraph(const QString &rewrite, const VoiceSittingContent::ParagraphSource &source);
    void passSittingParagraphs();
    void passSmallPage();
    void planReservePairs();
    void finishSitting(const QDateTime &finishedAt);
    void addAdmiredPassage(const QString &text, const QString &author);
    void removeAdmiredPassage(const QUuid &passageID);
    void setVerdict(VoiceAxis axis, std::optional<Mode> mode, std::optional<VoiceVerdict> verdict);
    void leaveActiveGap();
    void setBriefTravels(bool travels);
    void dismissVoiceLabIntro();
    // The Voice Lab's proposed next step, from the decisions and whether a
    // reading runs. Changes with voiceRevisionChanged,
    // voicePortraitInFlightChanged and voicePiecesInFlightChanged.
    VoiceLabPresentation::NextStep voiceLabNextStep() const;
    void resetPortrait();
    void markDraftNotInMyVoice(const QUuid &draftID, const QUuid &projectID);
    void recordLastLearned(const Project &project, const Draft &draft);

    // The mirror and corrections.
    bool placeOwnSentence(VoiceAxis axis, const QString &sentence);
    void moveReachToWrite(VoiceAxis axis, std::optional<Mode> mode);
    void dropActiveGapOnAxis(VoiceAxis axis);
    void rejectMirrorDraft();
    void admireNotWrite();
    bool placeMirrorSentence(const QString &sentence);
    void followMirrorGap();
    void leaveMirrorGap();
    void dismissMirrorFinding();
    void clearMirrorFinding();

    // Listening (WorkspaceVoiceListening.cpp).
    QFuture<void> listenToSample(const VoiceSample &sample);
    QFuture<void> listenToSample(const VoiceSample &sample, const VoiceDetectors::Measurements &measurements);
    QFuture<void> listenToDraft(const Project &project, const Draft &draft, const QDateTime &time);
    QFuture<void> listenForActiveGap(const QString &text, std::optional<Mode> mode,
                                     const VoiceDetectors::Measurements &measurements, const ListenedSource &source,
                                     const QDateTime &now);
    static VoiceEvidenceItem draftEvidenceItem(const VoiceDetectors::Measurement &measurement, std::optional<Mode> mode,
                                               const QDateTime &recordedAt, const QString &sourceID,
                                               const Draft &draft);

    // Model readings (WorkspaceVoiceReading.cpp). The notes, or none when
    // nothing was stored.
    QFuture<std::optional<QStringList>> readVoicePiece(const VoicePiece &piece, const QString &sourceID,
                                                       std::optional<qint64> sourceVersion, Freshness freshness = {});
    void startSampleReading(const VoiceSample &sample);
    QFuture<std::optional<QStringList>> readSittingParagraph(const QString &rewrite,
                                                             const VoiceSittingContent::ParagraphSource &source);
    QFuture<void> readOwnPairSentences();

    // The portrait (WorkspaceVoicePortrait.cpp).
    VoicePortraitMaterial portraitMaterial() const;
    bool isPortraitStale() const;
    static QString marksSummaryLine(VoiceAxis axis, const PortraitBuilder::Portrait &portrait);
    QFuture<void> writeVoicePortrait(bool force);
    void schedulePortraitRefresh(std::chrono::milliseconds delay = portraitRefreshDelay);
    bool hasPendingPortraitRefresh() const;
    QFuture<void> refreshVoicePortrait();
    std::optional<QString> voiceReadingFailureNote() const;

    // The voice brief and the blind test (WorkspaceVoiceBlindTest.cpp).
    std::optional<QString> voiceBriefText(std::optional<Mode> mode) const;
    bool canPlayBlindRound() const;
    std::vector<VoiceSittingContent::ParagraphSource> blindTestCandidates() const;
    static bool isBlindTestCandidate(const VoiceSittingContent::ParagraphSource &source,
                                     const VoiceDecisions &decisions);
    QFuture<void> playBlindRound(bool writersOnLeft);
    void pickInBlindRound(bool claimedIsWritersOwn);
    void recordBlindTest(const QString &sourceID, bool spotted);
    // Stores the trimmed giveaway on the record of the round the writer
    // picked in (its paragraph and pick date), unless that record already
    // has one, and schedules a portrait refresh. True when stored.
    bool recordBlindTestTells(const QString &sourceID, const QDateTime &pickedAt, const QString &note);
    std::pair<qint64, qint64> blindTestTally() const;

    // Observed fields.
    qint64 voiceRevision() const { return m_voiceRevision; }
    void setVoiceRevision(qint64 revision);
    bool voicePortraitInFlight() const { return m_voicePortraitInFlight; }
    void setVoicePortraitInFlight(bool inFlight);
    bool voicePortraitDirty() const { return m_voicePortraitDirty; }
    void setVoicePortraitDirty(bool dirty);
    const QSet<QString> &voicePiecesInFlight() const { return m_voicePiecesInFlight; }
    void setVoicePiecesInFlight(const QSet<QString> &sourceIDs);
    const QSet<QString> &voicePiecesFailed() const { return m_voicePiecesFailed; }
    void setVoicePiecesFailed(const QSet<QString> &sourceIDs);
    bool voicePortraitFailed() const { return m_voicePortraitFailed; }
    void setVoicePortraitFailed(bool failed);
    const std::optional<Progress> &voiceRefreshProgress() const { return m_voiceRefreshProgress; }
    void setVoiceRefreshProgress(const std::optional<Progress> &progress);
    const std::optional<VoiceLabDestination> &voiceLabDestination() const { return m_voiceLabDestination; }
    void setVoiceLabDestination(const std::optional<VoiceLabDestination> &destination);
    const std::optional<VoiceBlindRound> &voiceBlindRound() const { return m_voiceBlindRound; }
    void setVoiceBlindRound(const std::optional<VoiceBlindRound> &round);

signals:
    void voiceRevisionChanged();
    void voicePortraitInFlightChanged();
    void voicePortraitDirtyChanged();
    void voicePiecesInFlightChanged();
    void voicePiecesFailedChanged();
    void voicePortraitFailedChanged();
    void voiceRefreshProgressChanged();
    void voiceLabDestinationChanged();
    void voiceBlindRoundChanged();

private:
    // The evidence measured from a sample's text; none when it is too short.
    std::vector<VoiceEvidenceItem> sampleEvidence(const VoiceSample &sample) const;
    std::vector<VoiceEvidenceItem> sampleEvidence(const VoiceSample &sample,
                                                  const VoiceDetectors::Measurements &measurements) const;

    // The material without its marks lines (which move with the date), its
    // fingerprint (which does not count the marks lines) and the evidence it
    // was gathered with, valid while `stamps` hold.
    struct MaterialCache {
        std::vector<quint64> stamps;
        VoicePortraitMaterial material;
        QString fingerprint;
        std::vector<VoiceEvidenceItem> evidence;
    };
    // The blind-test candidates, valid while `stamps` hold.
    struct CandidateCache {
        std::vector<quint64> stamps;
        std::vector<VoiceSittingContent::ParagraphSource> candidates;
    };
    using Job = std::function<QFuture<void>()>;

    void raiseRevision();
    void saveVoice(QStringView category);
    void insertPieceInFlight(const QString &sourceID);
    void removePieceInFlight(const QString &sourceID);
    void setPieceFailed(const QString &sourceID, bool failed);
    void storeCorrection(VoiceAxis axis, double position, const QStringList &sentences);
    std::vector<Job> refreshJobs();
    void runJobs(std::shared_ptr<std::vector<Job>> jobs, size_t next, std::shared_ptr<QPromise<void>> done);
    // `draftID` names the draft read: a reading that comes back after another
    // draft of the piece (of any prompt) was listened to stores nothing.
    QFuture<void> readListenedDraft(const QString &text, std::optional<Mode> mode, const QString &sourceID,
                                    qint64 version, const QUuid &draftID);
    // Listens to the draft once the word list has been read (the window does
    // not wait for it), the piece and draft fetched again by id: nothing when
    // either is gone.
    QFuture<void> listenToDraftOnceListRead(const QUuid &projectID, const QUuid &draftID, const QDateTime &time);
    // The cache key of everything the portrait material is gathered from.
    std::vector<quint64> materialStamps() const;
    const MaterialCache &cachedMaterial() const;

    WorkspaceStore &m_store;
    qint64 m_voiceRevision = 0;
    bool m_voicePortraitInFlight = false;
    bool m_voicePortraitDirty = false;
    QSet<QString> m_voicePiecesInFlight;
    QSet<QString> m_voicePiecesFailed;
    bool m_voicePortraitFailed = false;
    std::optional<Progress> m_voiceRefreshProgress;
    std::optional<VoiceLabDestination> m_voiceLabDestination;
    std::optional<VoiceBlindRound> m_voiceBlindRound;
    // Each round started gets the next number; a late answer lands only in its own.
    quint64 m_blindRoundGeneration = 0;
    // Raised when the portrait starts over: work begun before stores nothing.
    quint64 m_resetGeneration = 0;
    // The draft whose quick measures each piece's evidence now holds, by
    // source id; a piece missing here was not listened to this session.
    QHash<QString, QUuid> m_listenedDrafts;
    // The pending delayed refresh: cancelled by setting the flag.
    std::shared_ptr<bool> m_portraitRefreshTask;
    mutable std::unique_ptr<MaterialCache> m_materialCache;
    mutable std::unique_ptr<CandidateCache> m_candidateCache;
    // voiceEvidenceItems() as last read, kept while no evidence changes in
    // memory: the stored items are parsed once, not on every redraw.
    struct EvidenceRead {
        QUuid profileID;
        quint64 changeStamp;
        std::shared_ptr<const std::vector<VoiceEvidenceItem>> items;
    };
    mutable std::optional<EvidenceRead> m_evidenceRead;
};

} // namespace scrivet
