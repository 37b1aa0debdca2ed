#pragma once

#include <QList>
#include <QString>
#include <variant>
#include <vector>

namespace scrivet::detail {

// One step of an alignment before it becomes a pair.
struct DiffOp {
    enum class Kind { same, revised, removed, added };
    Kind kind = Kind::same;
    int left = -1;
    int right = -1;
    bool operator==(const DiffOp &) const = default;
};

// Gaps with at most this many cells are scored everywhere.
inline constexpr qsizetype fullScoringCells = 40'000;
// Later positions within this distance of an earlier paragraph's
// proportional position are scored in a larger gap.
inline constexpr int bandRadius = 30;
// Largest gap whose best-total table is built in one piece (8 MB of
// doubles); a larger gap is cut along its proportional diagonal into
// pieces of at most this many cells.
inline constexpr qsizetype defaultCellCap = 1'000'000;

// Spacing normalisation: blanks collapsed to one space, trimmed, and
// canonically composed so that equal texts compare equal.
QString normalizedSpacing(QStringView text);

// A shortest edit script between two sequences of symbols: which positions
// of `a` are deleted and which of `b` inserted. Memory linear in the input.
struct EditScript {
    std::vector<bool> deleted;
    std::vector<bool> inserted;
};
EditScript shortestEditScript(const std::vector<int> &a, const std::vector<int> &b);

// The gap aligner: removed earlier paragraphs `left` (their indices in
// `earlier`) against added later paragraphs `right`.
QList<DiffOp> alignGap(const QList<int> &left, const QList<int> &right, const QStringList &earlier,
                       const QStringList &later, qsizetype cellCap = defaultCellCap);

} // namespace scrivet::detail
