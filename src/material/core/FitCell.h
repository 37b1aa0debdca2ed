#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// One note's fit for one prompt, as its cell in the note's row shows it.
struct FitCell {
    QUuid promptID;
    // From 1, the prompt's place in the map.
    qsizetype promptNumber = 1;
    // The stored fit's score (0 to 1) and rationale; none without a fit.
    std::optional<double> score;
    std::optional<QString> rationale;
    // The note is reserved for this prompt.
    bool isAssigned = false;
    // The list is ordered by this prompt.
    bool isFiltered = false;

    friend bool operator==(const FitCell &, const FitCell &) = default;

    // "P2".
    QString label() const;
    // The percentage ("13"), or "—" without a score.
    QString scoreText() const;
    // A score of 0.6 or more draws the full accent.
    bool isStrong() const;
    // The rationale, else "Tap to reserve this note for Prompt 2".
    QString helpText() const;
    // "Prompt 2 fit".
    QString accessibleName() const;
    // "13 percent", or "not scored".
    QString scoreDescription() const;
    QString accessibleHint() const;
};

} // namespace scrivet
