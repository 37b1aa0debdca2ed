#pragma once

#include "material/core/FitCell.h"
#include "material/core/MaterialFitError.h"
#include "material/core/MaterialFitServicing.h"
#include "material/core/NoteBadge.h"

#include <QDateTime>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QUuid>
#include <memory>
#include <optional>

namespace scrivet {

class Clock;
class PieceModelWork;
class Project;
class Prompt;
class WorkingNote;

namespace store {
class ChangeSet;
class Context;
} // namespace store

// The state behind the material map of one piece: whether there is anything
// to map, a scoring run and its one-sentence failure, whether the stored map
// has gone stale, the order of the note list under the prompt filter, and the
// writer's reservations of notes for prompts. The map itself lives on the
// working notes (their fits, computation time and reservation), so it
// survives the sheet. Main thread only.
//
// Made shared: a run in progress keeps the view model alive until it has
// stored its results, even when the sheet that made it has closed.
class MaterialMapViewModel final : public QObject, public std::enable_shared_from_this<MaterialMapViewModel> {
    Q_OBJECT

public:
    // Clears the reservations whose prompt has left the project first.
    // `pieceWork`, when given, tracks the run so deleting the piece for good
    // cancels it.
    static std::shared_ptr<MaterialMapViewModel> create(Project &project, store::Context &context,
                                                        std::shared_ptr<MaterialFitServicing> fitService,
                                                        const Clock &clock, PieceModelWork *pieceWork = nullptr);

    // The piece, read afresh; null once it was deleted.
    Project *project() const;
    store::Context &context() const { return m_context; }

    bool isScoring() const { return m_isScoring; }
    // The sentence of the last failed run; none from the start of every run.
    const std::optional<QString> &scoreError() const { return m_scoreError; }
    // Whether the writer mends the last failed run in Settings, so the
    // banner offers Settings rather than a retry that cannot work.
    bool scoreErrorOpensSettings() const { return m_scoreErrorOpensSettings; }
    // The prompt the list is ordered by; it never hides a note.
    const std::optional<QUuid> &promptFilter() const { return m_promptFilter; }
    void setPromptFilter(const std::optional<QUuid> &promptID);
    // The sentence of a save that failed (the changes stay pending and go
    // with the next save); none after a save that succeeded.
    const std::optional<QString> &saveError() const { return m_saveError; }

    // The prompts by orderIndex (stable): prompt k of the map is the k-th.
    QList<Prompt *> sortedPrompts() const;
    // At least two prompts and one working note.
    bool canMap() const;
    // The latest computation time among the notes.
    std::optional<QDateTime> lastComputedAt() const;
    // A note was created after the latest computation.
    bool isStale() const;
    // The list's order: best score (or the filtered prompt's score, notes
    // reserved for it first), then surprise, then newest.
    bool noteSortsBefore(const WorkingNote &a, const WorkingNote &b) const;
    // Every working note in the list's order.
    QList<WorkingNote *> orderedNotes() const;
    // The note's badges, each under its condition: its surprise score, its
    // best fit's prompt (while that prompt is in the piece), a split decision.
    std::vector<NoteBadge> badges(const WorkingNote &note) const;
    // One cell per prompt in prompt order; none when the note has no fits
    // (the row says it is not yet mapped).
    std::vector<FitCell> cells(const WorkingNote &note) const;

    // Scores every note against every prompt and stores the fits on the
    // notes. Ignored while a run is in progress or when there is nothing to
    // map. Never fails: the outcome is on the records, isScoring() and
    // scoreError(). The future finishes once the outcome is stored.
    QFuture<void> runScoring();

    // Reserves the note for the prompt, or clears the reservation when it
    // is already reserved there.
    void toggleReservation(WorkingNote &note, const QUuid &promptID);
    // Only for a prompt of the piece; saves.
    void reserve(WorkingNote &note, const QUuid &promptID);
    void clearReservation(WorkingNote &note);
    // Saves once when it cleared any.
    void clearOrphanedReservations();

    static QString mappingErrorMessage(const MaterialFitError &error);
    // A failure only Settings mends: no API key stored, or no command-line
    // tool installed.
    static bool errorOpensSettings(const MaterialFitError &error);

Q_SIGNALS:
    void isScoringChanged();
    void scoreErrorChanged();
    void promptFilterChanged();
    void saveErrorChanged();
    // Notes, prompts or the piece changed in the store (this view model's
    // own writes included): the map's derived state may have moved.
    void recordsChanged();

private:
    MaterialMapViewModel(Project &project, store::Context &context, std::shared_ptr<MaterialFitServicing> fitService,
                         const Clock &clock, PieceModelWork *pieceWork);

    void setIsScoring(bool scoring);
    void setScoreError(const std::optional<QString> &sentence);
    void setSaveError(const std::optional<QString> &sentence);
    void save();
    void storeResults(const std::vector<NoteFitResult> &results, const QList<QUuid> &noteIDs,
                      const QDateTime &computedAt);
    void onObjectsChanged(const store::ChangeSet &changes);

    QUuid m_projectID;
    store::Context &m_context;
    std::shared_ptr<MaterialFitServicing> m_fitService;
    const Clock &m_clock;
    PieceModelWork *m_pieceWork;
    bool m_isScoring = false;
    std::optional<QString> m_scoreError;
    bool m_scoreErrorOpensSettings = false;
    std::optional<QUuid> m_promptFilter;
    std::optional<QString> m_saveError;
};

} // namespace scrivet
