/*
 * Holds the current phase and the list of moves, storing each new value before signalling it.
 */
#include "workspace/PhaseCoordinator.h"

namespace scrivet {

PhaseCoordinator::PhaseCoordinator(QObject *parent) : QObject(parent)
{
}

void PhaseCoordinator::setCurrent(Phase phase)
{
    if (m_current == phase)
        return;
    m_current = phase;
    emit currentChanged();
}

void PhaseCoordinator::setTransitions(const QList<Transition> &transitions)
{
    if (m_transitions == transitions)
        return;
    m_transitions = transitions;
    emit transitionsChanged();
}

bool PhaseCoordinator::transition(Phase to, const QDateTime &at)
{
    if (to == m_current)
        return false;
    QList<Transition> moved = m_transitions;
    moved.append(Transition{m_current, to, at});
    // The list goes first: a slot called directly on currentChanged finds the move recorded, while
    // one on transitionsChanged still sees the old phase.
    setTransitions(moved);
    setCurrent(to);
    return true;
}

} // namespace scrivet
