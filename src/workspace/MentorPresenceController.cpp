/*
 * Holds the mentor's presence state, with each setter going through one helper that compares,
 * stores and then emits the field's own signal.
 */
#include "workspace/MentorPresenceController.h"

namespace scrivet {

namespace {

template <typename T, typename Notify>
void assignPresence(T &field, T value, Notify notify)
{
    if (field == value)
        return;
    // Stored before notifying, so a directly connected slot reads the new value; if it sets that
    // value again, the check above ends the call.
    field = value;
    notify();
}

} // namespace

MentorPresenceController::MentorPresenceController(QObject *parent) : QObject(parent)
{
}

void MentorPresenceController::setMode(MentorPresenceMode mode)
{
    assignPresence(m_mode, mode, [this] { emit modeChanged(); });
}

void MentorPresenceController::setCurrentRoom(MentorRoom room)
{
    assignPresence(m_currentRoom, room, [this] { emit currentRoomChanged(); });
}

void MentorPresenceController::setStatusSheetPresented(bool presented)
{
    assignPresence(m_isStatusSheetPresented, presented, [this] { emit isStatusSheetPresentedChanged(); });
}

void MentorPresenceController::setInvocationNonce(qint64 nonce)
{
    assignPresence(m_invocationNonce, nonce, [this] { emit invocationNonceChanged(); });
}

} // namespace scrivet
