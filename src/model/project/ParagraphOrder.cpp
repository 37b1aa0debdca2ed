#include "model/project/ParagraphOrder.h"

#include <algorithm>

namespace scrivet::ParagraphOrder {

namespace {

// Values stop growing here and the draft is numbered afresh, so every value
// stays exact wherever it is read as a double.
constexpr qint64 orderCeiling = qint64(1) << 53;

// The positions of the longest run of present values that rises strictly,
// in the draft's order.
QList<qsizetype> risingPositions(const QList<std::optional<qint64>> &current)
{
    // ends[k]: the position ending the rising run of length k + 1 whose last
    // value is smallest; before[i]: the position ahead of i in its run.
    QList<qsizetype> ends;
    QList<qsizetype> before(current.size(), -1);
    for (qsizetype i = 0; i < current.size(); ++i) {
        if (!current.at(i))
            continue;
        const qint64 value = *current.at(i);
        const auto slot = std::lower_bound(ends.begin(), ends.end(), value,
                                           [&](qsizetype at, qint64 wanted) { return *current.at(at) < wanted; });
        if (slot != ends.begin())
            before[i] = *(slot - 1);
        if (slot == ends.end())
            ends.append(i);
        else
            *slot = i;
    }
    QList<qsizetype> rising(ends.size());
    qsizetype at = ends.isEmpty() ? -1 : ends.last();
    for (qsizetype k = ends.size() - 1; k >= 0; --k) {
        rising[k] = at;
        at = before.at(at);
    }
    return rising;
}

// Gives the positions strictly between `from` and `to` values strictly
// between `low` and `high`, evenly apart; false when they do not fit.
bool fillBetween(QList<qint64> &values, qsizetype from, qsizetype to, qint64 low, qint64 high)
{
    const qsizetype count = to - from - 1;
    if (count == 0)
        return true;
    const qint64 step = (high - low) / (count + 1);
    if (step < 1)
        return false;
    for (qsizetype j = 1; j <= count; ++j)
        values[from + j] = low + step * j;
    return true;
}

QList<qint64> numberedAfresh(qsizetype count)
{
    QList<qint64> values(count);
    for (qsizetype i = 0; i < count; ++i)
        values[i] = spaced(i);
    return values;
}

} // namespace

qint64 spaced(qsizetype position)
{
    return (qint64(position) + 1) * spacing;
}

QList<qint64> assign(const QList<std::optional<qint64>> &current)
{
    const QList<qsizetype> kept = risingPositions(current);
    if (kept.isEmpty() || *current.at(kept.last()) >= orderCeiling)
        return numberedAfresh(current.size());

    QList<qint64> values(current.size());
    qsizetype from = -1;
    qint64 low = -1;
    for (const qsizetype at : kept) {
        const qint64 value = *current.at(at);
        if (!fillBetween(values, from, at, low, value))
            return numberedAfresh(current.size());
        values[at] = value;
        from = at;
        low = value;
    }
    const qsizetype after = current.size() - from - 1;
    fillBetween(values, from, current.size(), low, low + spacing * (after + 1));
    return values;
}

} // namespace scrivet::ParagraphOrder
