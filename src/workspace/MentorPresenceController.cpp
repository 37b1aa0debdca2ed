#include "workspace/MentorPresenceController.h"

namespace scrivet {

namespace {

template <typename T, typename Notify>
void assign(T &field, T value, Notify notify)
{
    if (field == value)
        return;
    field = value;
    notify();
}

} // namespace

MentorPresenceController::MentorPresenceController(QObject *parent) : QObject(parent)
{
}

void MentorPresenceController::setMode(MentorPresenceMode mode)
{
    assign(m_mode, mode, [this] { emit modeChanged(); });
}

void MentorPresenceController::setCurrentRoom(MentorRoom room)
{
    assign(m_currentRoom, room, [this] { emit currentRoomChanged(); });
}

void MentorPresenceController::setStatusSheetPresented(bool presented)
{
    assign(m_isStatusSheetPresented, presented, [this] { emit isStatusSheetPresentedChanged(); });
}

void MentorPresenceController::setInvocationNonce(qint64 nonce)
{
    assign(m_invocationNonce, nonce, [this] { emit invocationNonceChanged(); });
}

} // namespace scrivet
