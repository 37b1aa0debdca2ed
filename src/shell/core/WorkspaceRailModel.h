#pragma once

#include "shell/core/RailCeremonyController.h"
#include "workspace/WorkspaceLocation.h"

#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

class Clock;
class MentorPresenceController;
class WorkspaceStore;

// The side rail's state: its four destinations (labels, which is current,
// the feather's opacity), the Voice Lab badge, the presence button's words,
// and the three ink cues it plays when the writer leaves or comes back to
// the workshop or the voice becomes known, timed by the ceremony and the
// reduce-motion setting. Every path into or out of the workshop plays its
// cue, not only the rail's buttons. Main thread only.
class WorkspaceRailModel final : public QObject {
    Q_OBJECT

public:
    enum class Destination { currentDraft, newDraft, library, voiceLab };
    enum class VoiceLabBadge { none, pulse, findingDot };

    static inline const QString voicePopulationAnnouncement =
        QStringLiteral("Got it. I'll write back to your voice from here.");
    static constexpr int voicePopulationAnnouncementPriority = 50;

    WorkspaceRailModel(WorkspaceStore &workspace, RailCeremonyController &ceremony, MentorPresenceController &presence,
                       QObject *parent = nullptr);

    // The rail came on screen: a new ceremony session, and the voice as it is
    // now never plays the population cue.
    void beginSession();

    QString label(Destination destination) const;
    bool isActive(Destination destination) const;
    // Current draft with a piece at the workshop.
    bool isAtCurrentDraft() const;
    double featherOpacity() const;
    double featherScale() const { return m_returnSettling ? 1.05 : 1.0; }
    double voiceLabScale() const { return m_voiceLabSettling ? 0.85 : 1.0; }
    VoiceLabBadge voiceLabBadge() const;
    std::optional<WorkspaceLocation> exitBloomTarget() const { return m_exitBloomTarget; }
    bool returnSettling() const { return m_returnSettling; }
    bool voiceLabSettling() const { return m_voiceLabSettling; }
    // The duration of the cue now showing, in milliseconds.
    int exitBloomMs() const { return m_exitBloomMs; }
    int returnSettleMs() const { return m_returnSettleMs; }
    int voiceLabSettleMs() const;

    // The feather takes the writer back to the piece where they left it: to
    // the Critique room when they left the piece from there, else to the
    // workshop.
    void press(Destination destination);
    // The presence button: opens the status sheet.
    void openStatusSheet();

signals:
    // Anything the rail draws may have changed.
    void changed();
    void announcement(const QString &text, int priority);

private:
    // Whether the feather goes back to the Critique room rather than the workshop.
    bool returnsToCritique() const;
    // The feather's label away from the workshop: the room it goes back to.
    QString returnLabel() const;
    void locationMoved();
    void voiceMaybeChanged();
    void playExitInkBloom(WorkspaceLocation target);
    void playReturnInkSettle();
    void playVoiceLabPopulation();
    QDateTime now() const;

    WorkspaceStore &m_workspace;
    RailCeremonyController &m_ceremony;
    MentorPresenceController &m_presence;
    WorkspaceLocation m_lastLocation;
    // The piece the writer left from the Critique room for a place away from
    // it (the library, the Voice Lab…), until they come back to a room.
    std::optional<QUuid> m_leftInCritique;
    std::optional<WorkspaceLocation> m_exitBloomTarget;
    bool m_returnSettling = false;
    bool m_voiceLabSettling = false;
    bool m_lastSeenVoicePopulated = false;
    bool m_voicePopulated = false;
    bool m_findingWaiting = false;
    quint64 m_voiceStamp = 0;
    int m_exitBloomMs = 0;
    int m_returnSettleMs = 0;
};

} // namespace scrivet
