#pragma once

#include "model/project/Phase.h"

#include <QDateTime>
#include <QList>
#include <QObject>

namespace scrivet {

// The phase the workshop is in while the application runs, and the moves
// between phases since it started. Nothing of it is stored. Main thread only.
class PhaseCoordinator final : public QObject {
    Q_OBJECT

public:
    struct Transition {
        Phase from = Phase::discovery;
        Phase to = Phase::discovery;
        QDateTime at;

        friend bool operator==(const Transition &, const Transition &) = default;
    };

    // In discovery, with no transitions.
    explicit PhaseCoordinator(QObject *parent = nullptr);

    Phase current() const { return m_current; }
    const QList<Transition> &transitions() const { return m_transitions; }

    // Observers are told only when the value changes.
    void setCurrent(Phase phase);
    void setTransitions(const QList<Transition> &transitions);

    // Records a move to `to` at `at` and enters it; false, with nothing
    // changed, when `to` is already the current phase.
    bool transition(Phase to, const QDateTime &at);

signals:
    void currentChanged();
    void transitionsChanged();

private:
    Phase m_current = Phase::discovery;
    QList<Transition> m_transitions;
};

} // namespace scrivet
