#pragma once

#include "core/Clock.h"
#include "model/discovery/BeatID.h"
#include "model/discovery/PendingProposal.h"
#include "model/discovery/QualitySignal.h"
#include "workspace/MentorTurn.h"

#include <QString>
#include <optional>

namespace scrivet {

class MentorContext;
class Project;

namespace store {
class Context;
}

// The one access point to the mentor's stored memory of a piece: its first
// MentorContext, made when the piece has none. Keeps the window of recent
// turns, gives a summary of it, and folds in the quality layer's verdicts.
// Every write adds one to the context's version, stamps it and saves; nothing
// is cached. Main thread only.
class MentorContextStore {
public:
    struct Snapshot {
        qint64 version = 0;
        qint64 turnCount = 0;
        std::optional<QString> lastTurnText;
        std::optional<double> registerBaseline;
        qint64 durableFactCount = 0;

        friend bool operator==(const Snapshot &, const Snapshot &) = default;
    };

    static constexpr qint64 defaultWindowSize = 32;

    // Whether a write saves the context at once or leaves that to the
    // caller, who saves it with records of its own (a long turn's record,
    // saved aside).
    enum class Saving { now, byCaller };

    MentorContextStore(store::Context &modelContext, qint64 windowSize, const Clock &clock);

    store::Context &modelContext() const { return m_context; }
    qint64 windowSize() const { return m_windowSize; }

    MentorContext &fetchOrCreateContext(Project &project);
    // Keeps the newest `windowSize` turns, oldest first, in one save that
    // takes along whatever else is pending (the turn's own record).
    void appendTurn(Project &project, const MentorTurn &turn, Saving saving = Saving::now);
    Snapshot snapshot(Project &project);
    void setRegisterBaseline(Project &project, double baseline);
    // Writes nothing when the focus is already that beat (or both are none).
    void setCurrentFocus(Project &project, std::optional<BeatID> focus);
    // Writes nothing when the proposal is already the pending one.
    void setPendingProposal(Project &project, const std::optional<PendingProposal> &proposal);
    // Folds one verdict of the quality layer into the context and, when the
    // writer confirmed or amended a reclassification, into the piece.
    void applyQualitySignal(Project &project, const QualitySignal &signal, qint64 turn,
                            const std::optional<QString> &composedQuestion = std::nullopt);

private:
    // A new context for `project`, left for the next save.
    MentorContext &insertContext(Project &project);
    void stamp(MentorContext &context, Saving saving = Saving::now);

    store::Context &m_context;
    qint64 m_windowSize;
    const Clock &m_clock;
};

} // namespace scrivet
