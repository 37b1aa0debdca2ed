#pragma once

#include "core/Clock.h"
#include "model/discovery/BeatID.h"
#include "model/discovery/PendingProposal.h"
#include "model/discovery/QualitySignal.h"
#include "workspace/MentorTurn.h"

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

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
// is cached but the last window found to lack none of the stored turns.
// Main thread only.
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
    // The piece's context, or a new one left for the next save.
    MentorContext &contextOf(Project &project);
    // Keeps the newest `windowSize` turns, oldest first, in one save that
    // takes along whatever else is pending (the turn's own record).
    void appendTurn(Project &project, const MentorTurn &turn, Saving saving = Saving::now);

    // Takes the piece's newest stored turns (as many as the window holds)
    // that its window lacks into it, each before the turns stored after it,
    // so that a turn whose window is made later than its record is written
    // (a long opener's) keeps its place however late that is, and one whose
    // window the application ended before is taken in when the piece comes
    // up again. A window that does not decode is copied beside the store
    // first, as appendTurn does; blank turns (and any of no speaker) are
    // left out, as the interview hides them. Nothing when the piece has no
    // context or its window lacks none of them.
    //
    // The window is made on a worker, so that a long turn is not encoded in
    // a frame, once the store's write under way has ended (a long turn's
    // write aside, and the frames that show the turn, are not slowed by it);
    // it is kept while the piece's window is still the one it was made from,
    // and written aside (saveSoon), and made again from the window as it is
    // then otherwise.
    void takeInStoredTurnsAside(Project &project);
    // The same at once on this thread, left for the caller's save; a window
    // found to lack none of them before (by this, the worker or appendTurn)
    // is not decoded again while it and the stored turns are as they were.
    void takeInStoredTurns(Project &project);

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
    struct TakenIn;
    // A window and the stored turns it lacks none of.
    struct Whole {
        QByteArray window;
        std::vector<MentorTurn> stored;
    };

    // A new context for `project`, left for the next save.
    MentorContext &insertContext(Project &project);
    void stamp(MentorContext &context, Saving saving = Saving::now);
    // Starts takeInStoredTurnsAside's worker for the piece, when it has a
    // context.
    void startTakingIn(const QUuid &projectID);
    // The window `from` with the turns `stored` it lacks taken in. Any thread.
    static TakenIn takingIn(const QByteArray &from, std::vector<MentorTurn> stored, qint64 size);
    // Keeps the window `taken` made; false when the piece's window is no
    // longer the one it was made from.
    bool keepTakenIn(Project &project, const TakenIn &taken, Saving saving);

    store::Context &m_context;
    qint64 m_windowSize;
    const Clock &m_clock;
    // The receiver of the workers' results, which go with the store.
    QObject m_results;
    // The last window found whole, for any piece: the turns it lacks are a
    // matter of it and the stored turns alone.
    std::optional<Whole> m_whole;
};

} // namespace scrivet
