#pragma once

#include "model/voice/VoiceDecisions.h"
#include "model/voice/VoiceEvidenceItem.h"
#include "workspace/VoiceLabDestination.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>
#include <vector>

namespace scrivet {

class VoiceProfile;
class VoiceSample;
class WorkspaceStore;

// The workspace's voice data: the writer's one voice profile, its samples,
// decisions and stored evidence, and the Voice Lab's transient state. Every
// write of voice data ends by raising voiceRevision, which the Voice Lab's
// screens observe. Main thread only.
class WorkspaceVoice final : public QObject {
    Q_OBJECT

public:
    // Progress of a portrait refresh.
    struct Progress {
        qint64 done = 0;
        qint64 total = 0;
        friend bool operator==(const Progress &, const Progress &) = default;
    };

    explicit WorkspaceVoice(WorkspaceStore &store);

    // The first stored profile; none when there is none.
    VoiceProfile *fetchVoiceProfile() const;
    VoiceProfile &fetchOrCreateVoiceProfile();
    // The profile's samples, latest added first; empty without a profile.
    QList<VoiceSample *> voiceSamples() const;
    // The profile's decisions; the default value without a profile.
    VoiceDecisions voiceDecisions() const;

    // The single write path of stored evidence: deletes the evidence of the
    // given sources, stores the items, stamps and saves the profile and
    // raises voiceRevision.
    void replaceVoiceEvidence(const QStringList &sourceIDs, const std::vector<VoiceEvidenceItem> &items);
    // Measures a sample with the model-free detectors and stores the result as
    // the evidence of "sample-" + its id.
    void recordSampleEvidence(VoiceSample &sample);
    // Measures every sample that has no stored evidence yet.
    void backfillSampleEvidence();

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

signals:
    void voiceRevisionChanged();
    void voicePortraitInFlightChanged();
    void voicePortraitDirtyChanged();
    void voicePiecesInFlightChanged();
    void voicePiecesFailedChanged();
    void voicePortraitFailedChanged();
    void voiceRefreshProgressChanged();
    void voiceLabDestinationChanged();

private:
    WorkspaceStore &m_store;
    qint64 m_voiceRevision = 0;
    bool m_voicePortraitInFlight = false;
    bool m_voicePortraitDirty = false;
    QSet<QString> m_voicePiecesInFlight;
    QSet<QString> m_voicePiecesFailed;
    bool m_voicePortraitFailed = false;
    std::optional<Progress> m_voiceRefreshProgress;
    std::optional<VoiceLabDestination> m_voiceLabDestination;
};

} // namespace scrivet
