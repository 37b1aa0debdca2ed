#pragma once

#include "core/Clock.h"
#include "model/discovery/BeatID.h"
#include "model/discovery/PendingProposal.h"
#include "model/discovery/QualitySignal.h"
#include "workspace/MentorTurn.h"

#include <QByteArray>
#include <QString>
#include <functional>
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

    // A turn added to a window off the main thread, so that a long turn is
    // not encoded in a frame: the window it was added to and the window that
    // makes, none when the first does not decode.
    struct AddedTurn {
        MentorTurn turn;
        QByteArray addedTo;
        std::optional<QByteArray> window;
    };
    // The work of adding `turn` to the piece's window, which may run on a
    // worker; the piece's context is made (left for the next save) when it
    // has none. `keepAdded` then keeps what it made.
    std::function<AddedTurn()> addingTurn(Project &project, MentorTurn turn);
    // Keeps the window `added` made, as appendTurn would, while the piece's
    // window is still the one its turn was added to; adds the turn here again
    // otherwise.
    void keepAdded(Project &project, const AddedTurn &added, Saving saving = Saving::now);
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
    // The piece's context, or a new one left for the next save.
    MentorContext &contextOf(Project &project);
    void stamp(MentorContext &context, Saving saving = Saving::now);

    store::Context &m_context;
    qint64 m_windowSize;
    const Clock &m_clock;
};

} // namespace scrivet
