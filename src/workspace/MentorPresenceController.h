#pragma once

#include "workspace/MentorPresenceMode.h"
#include "workspace/MentorRoom.h"

#include <QObject>

namespace scrivet {

// How and where the mentor is present: listening, thinking or quiet, the room
// it is in, whether its status sheet is open, and a counter whose every
// increment summons it. Each setter tells its observers only when the value
// changes. Main thread only.
class MentorPresenceController final : public QObject {
    Q_OBJECT

public:
    explicit MentorPresenceController(QObject *parent = nullptr);

    MentorPresenceMode mode() const { return m_mode; }
    MentorRoom currentRoom() const { return m_currentRoom; }
    bool isStatusSheetPresented() const { return m_isStatusSheetPresented; }
    qint64 invocationNonce() const { return m_invocationNonce; }

    void setMode(MentorPresenceMode mode);
    void setCurrentRoom(MentorRoom room);
    void setStatusSheetPresented(bool presented);
    void setInvocationNonce(qint64 nonce);

signals:
    void modeChanged();
    void currentRoomChanged();
    void isStatusSheetPresentedChanged();
    void invocationNonceChanged();

private:
    MentorPresenceMode m_mode = MentorPresenceMode::quiet;
    MentorRoom m_currentRoom = MentorRoom::concept_;
    bool m_isStatusSheetPresented = false;
    qint64 m_invocationNonce = 0;
};

} // namespace scrivet
