/*
 * Aligns two lists of paragraphs in stages that each leave less for the next. Paragraphs become
 * integers by their normalised text, the common start and end are set aside, and a shortest edit
 * script over the middle finds what stayed the same. Each run of deletions and insertions between
 * two matches is a gap, where paragraphs sharing enough words are paired as revised. The steps
 * travel as DiffOp indices until the end, when they become pairs carrying the original texts. Word
 * highlights reuse the same edit script on the tokens of one pair.
 */
#include "library/diff/ParagraphDiff.h"
#include "library/diff/ParagraphDiff_p.h"

#include "core/Text.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace scrivet {
namespace detail {
namespace {

// Characters with the Unicode White_Space property.
bool isBlank(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
        (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Marks count, so an accent stored as a separate scalar does not cut its word in two. Punctuation
// does cut: "don't" yields "don" and "t".
bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c);
}

// Calls `visit(scalar, position, length)` for every Unicode scalar of a text;
// a lone surrogate is visited as itself.
template <typename Visit>
void forEachScalar(QStringView text, Visit visit)
{
    for (qsizetype i = 0; i < text.size();) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            visit(QChar::surrogateToUcs4(c, text.at(i + 1)), i, 2);
            i += 2;
        } else {
            visit(char32_t(c.unicode()), i, 1);
            i += 1;
        }
    }
}

// Interns texts as small integers so that sequences compare cheaply.
class Interner {
public:
    // Gives equal texts the same number and new texts the next one, from 0 upwards. Numbers
    // compare meaningfully within one Interner, so both sides of a comparison have to share it.
    int id(const QString &text)
    {
        const auto found = m_ids.constFind(text);
        if (found != m_ids.cend())
            return *found;
        const int next = int(m_ids.size());
        m_ids.insert(text, next);
        return next;
    }

private:
    QHash<QString, int> m_ids;
};

// Myers' difference in linear space: find a point on an optimal path
// (the middle snake) and solve both halves.
class Myers {
public:
    Myers(const std::vector<int> &a, const std::vector<int> &b, EditScript &script) : m_a(a), m_b(b), m_script(script)
    {
    }

    // Marks the edits between two half-open ranges. Equal symbols at both ends need no edit and
    // are trimmed first; once one side is empty, what is left of the other is wholly inserted or
    // deleted. Otherwise bisect supplies a point on a shortest path, and the parts before and
    // after it are solved on their own. Positions are absolute in m_a and m_b, so the recursion
    // writes straight into the one script.
    void compare(int aLo, int aHi, int bLo, int bHi)
    {
        while (aLo < aHi && bLo < bHi && m_a[aLo] == m_b[bLo])
            ++aLo, ++bLo;
        while (aLo < aHi && bLo < bHi && m_a[aHi - 1] == m_b[bHi - 1])
            --aHi, --bHi;
        if (aLo == aHi) {
            for (int j = bLo; j < bHi; ++j)
                m_script.inserted[j] = true;
            return;
        }
        if (bLo == bHi) {
            for (int i = aLo; i < aHi; ++i)
                m_script.deleted[i] = true;
            return;
        }
        const auto split = bisect(aLo, aHi, bLo, bHi);
        // No meeting point means the ranges have no symbol in common: a single shared symbol would
        // save two edits and let the searches meet within their limit. Everything here is
        // therefore replaced.
        if (!split) {
            for (int i = aLo; i < aHi; ++i)
                m_script.deleted[i] = true;
            for (int j = bLo; j < bHi; ++j)
                m_script.inserted[j] = true;
            return;
        }
        compare(aLo, split->first, bLo, split->second);
        compare(split->first, aHi, split->second, bHi);
    }

private:
    // Searches from both ends at once, one more edit per round, until the two paths overlap.
    // Diagonal k holds the points with x - y = k, and v1 and v2 keep the furthest x reached on
    // each, counted from the start and from the end. For [1, 2] against [2, 1] the result is the
    // point (2, 1), which leaves [1, 2] against [2] and nothing against [1]: one deletion and one
    // insertion.
    std::optional<std::pair<int, int>> bisect(int aLo, int aHi, int bLo, int bHi)
    {
        const int n = aHi - aLo;
        const int m = bHi - bLo;
        const int maxD = (n + m + 1) / 2;
        // Shifts diagonals, which may be negative, to valid indices. The two spare cells at each
        // end let the loops read the neighbours k - 1 and k + 1 without a bounds check; -1 marks a
        // diagonal not reached yet.
        const int offset = maxD + 1;
        const int length = 2 * maxD + 3;
        std::vector<int> v1(std::size_t(length), -1);
        std::vector<int> v2(std::size_t(length), -1);
        v1[std::size_t(offset + 1)] = 0;
        v2[std::size_t(offset + 1)] = 0;
        const int delta = n - m;
        // The length of a path has the same parity as delta. With an odd delta the overlap can
        // therefore show up first in the forward pass, with an even one in the backward pass, and
        // just that pass tests for it.
        const bool front = (delta % 2) != 0;
        // Diagonals that have run off the grid are left out of later rounds. The bounds move by 2
        // because a round visits every second diagonal.
        int k1start = 0, k1end = 0, k2start = 0, k2end = 0;
        const auto A = [&](int i) { return m_a[std::size_t(aLo + i)]; };
        const auto B = [&](int j) { return m_b[std::size_t(bLo + j)]; };
        for (int d = 0; d < maxD; ++d) {
            for (int k1 = -d + k1start; k1 <= d - k1end; k1 += 2) {
                const int k1o = offset + k1;
                // Takes the neighbour that got further: from k + 1 the step is an insertion and x
                // stays, from k - 1 it is a deletion and x grows by one. The loop below then
                // follows equal symbols at no cost.
                int x1 = (k1 == -d || (k1 != d && v1[k1o - 1] < v1[k1o + 1])) ? v1[k1o + 1] : v1[k1o - 1] + 1;
                int y1 = x1 - k1;
                while (x1 < n && y1 < m && A(x1) == B(y1))
                    ++x1, ++y1;
                v1[k1o] = x1;
                if (x1 > n) {
                    k1end += 2;
                } else if (y1 > m) {
                    k1start += 2;
                } else if (front) {
                    // The same diagonal seen from the other end. Backward x counts from the end,
                    // so the paths overlap once x1 reaches n - x2.
                    const int k2o = offset + delta - k1;
                    if (k2o >= 0 && k2o < length && v2[k2o] != -1 && x1 >= n - v2[k2o])
                        return std::pair{aLo + x1, bLo + y1};
                }
            }
            for (int k2 = -d + k2start; k2 <= d - k2end; k2 += 2) {
                const int k2o = offset + k2;
                int x2 = (k2 == -d || (k2 != d && v2[k2o - 1] < v2[k2o + 1])) ? v2[k2o + 1] : v2[k2o - 1] + 1;
                int y2 = x2 - k2;
                while (x2 < n && y2 < m && A(n - x2 - 1) == B(m - y2 - 1))
                    ++x2, ++y2;
                v2[k2o] = x2;
                if (x2 > n) {
                    k2end += 2;
                } else if (y2 > m) {
                    k2start += 2;
                } else if (!front) {
                    const int k1o = offset + delta - k2;
                    if (k1o >= 0 && k1o < length && v1[k1o] != -1) {
                        const int x1 = v1[k1o];
                        const int y1 = offset + x1 - k1o;
                        if (x1 >= n - x2)
                            return std::pair{aLo + x1, bLo + y1};
                    }
                }
            }
        }
        return std::nullopt;
    }

    const std::vector<int> &m_a;
    const std::vector<int> &m_b;
    EditScript &m_script;
};

// The lowercased words of a paragraph as interned ids, sorted and unique.
std::vector<int> wordSet(const QString &text, Interner &words)
{
    const QString lowered = text.toLower().normalized(QString::NormalizationForm_C);
    std::vector<int> set;
    qsizetype start = -1;
    const auto close = [&](qsizetype end) {
        if (start >= 0)
            set.push_back(words.id(lowered.mid(start, end - start)));
        start = -1;
    };
    forEachScalar(lowered, [&](char32_t c, qsizetype at, qsizetype) {
        if (isWordCharacter(c)) {
            if (start < 0)
                start = at;
        } else {
            close(at);
        }
    });
    // A word that runs up to the end of the text has no separator to close it.
    close(lowered.size());
    std::sort(set.begin(), set.end());
    set.erase(std::unique(set.begin(), set.end()), set.end());
    return set;
}

// Twice the shared words over the sizes of both sets: {the, cat, sat} and {the, cat, ran} share 2,
// so 4 / 6 or about 0.67. At least one set must be non-empty, or this divides zero by zero.
double dice(const std::vector<int> &a, const std::vector<int> &b)
{
    const auto &small = a.size() <= b.size() ? a : b;
    const auto &large = a.size() <= b.size() ? b : a;
    std::size_t common = 0;
    for (const int word : small)
        common += std::binary_search(large.begin(), large.end(), word) ? 1 : 0;
    return 2.0 * double(common) / double(a.size() + b.size());
}

// The similarities of one gap, kept only where a pairing is possible
// (Dice of at least one half): each row's scored columns in ascending order.
struct SparseScores {
    // Row i owns the entries from rowStart[i] up to rowStart[i + 1], so there is one more start
    // than there are rows. With starts 0, 2, 2, 3 the middle row is empty.
    std::vector<std::size_t> rowStart;
    std::vector<int> columns;
    std::vector<double> values;

    // A pair that was not kept reads as 0, which callers take as not pairable.
    double at(int i, int j) const
    {
        const auto first = columns.begin() + qsizetype(rowStart[std::size_t(i)]);
        const auto last = columns.begin() + qsizetype(rowStart[std::size_t(i) + 1]);
        const auto found = std::lower_bound(first, last, j);
        return found != last && *found == j ? values[std::size_t(found - columns.begin())] : 0.0;
    }
};

// Chooses the pairs whose similarities add up to the most without any two crossing. One earlier
// paragraph scoring 0.6 and 0.8 against two later ones is paired with the second, and the first
// comes out as added. The indices in the result are those of the whole lists, taken from left and
// right, not positions within the gap.
QList<DiffOp> alignGapExact(const QList<int> &left, const QList<int> &right, const QStringList &earlier,
                            const QStringList &later)
{
    const int n = int(left.size());
    const int m = int(right.size());
    QList<DiffOp> ops;
    if (n == 0) {
        for (const int j : right)
            ops.append({DiffOp::Kind::added, -1, j});
        return ops;
    }
    if (m == 0) {
        for (const int i : left)
            ops.append({DiffOp::Kind::removed, i, -1});
        return ops;
    }

    Interner words;
    std::vector<std::vector<int>> leftSets, rightSets;
    leftSets.reserve(std::size_t(n));
    rightSets.reserve(std::size_t(m));
    for (const int i : left)
        leftSets.push_back(wordSet(earlier.at(i), words));
    for (const int j : right)
        rightSets.push_back(wordSet(later.at(j), words));

    const qsizetype cells = qsizetype(n) * m;
    const bool banded = cells > fullScoringCells;
    SparseScores scores;
    scores.rowStart.reserve(std::size_t(n) + 1);
    for (int i = 0; i < n; ++i) {
        scores.rowStart.push_back(scores.columns.size());
        // The column at the same relative depth as the middle of row i. With 300 rows and 200
        // columns, 60,000 cells, row 50 centres on 33 and scores columns 3 to 63.
        const int c = int(((double(i) + 0.5) / double(n)) * double(m));
        const int from = banded ? std::max(0, c - bandRadius) : 0;
        const int to = banded ? std::min(m - 1, c + bandRadius) : m - 1;
        for (int j = from; j <= to; ++j) {
            const auto &a = leftSets[std::size_t(i)];
            const auto &b = rightSets[std::size_t(j)];
            // Two paragraphs without any word, such as rows of asterisks, have no defined
            // similarity. They are not paired as revised.
            if (a.empty() && b.empty())
                continue;
            const double d = dice(a, b);
            if (d >= 0.5) {
                scores.columns.push_back(j);
                scores.values.push_back(d);
            }
        }
    }
    scores.rowStart.push_back(scores.columns.size());

    const std::size_t width = std::size_t(m) + 1;
    // V(i, j) is the best total for left from i on and right from j on. The extra row and column
    // stand for an exhausted side and stay 0, which is why the table is filled from the far corner
    // backwards.
    std::vector<double> best((std::size_t(n) + 1) * width, 0.0);
    const auto V = [&](int i, int j) -> double & { return best[std::size_t(i) * width + std::size_t(j)]; };
    for (int i = n - 1; i >= 0; --i) {
        // Stays one past the entry under consideration and moves down along with j, so a row's
        // scores are read in one sweep instead of being searched for in each cell.
        std::size_t cell = scores.rowStart[std::size_t(i) + 1];
        const std::size_t rowFirst = scores.rowStart[std::size_t(i)];
        for (int j = m - 1; j >= 0; --j) {
            double value = std::max(V(i + 1, j), V(i, j + 1));
            while (cell > rowFirst && scores.columns[cell - 1] > j)
                --cell;
            if (cell > rowFirst && scores.columns[cell - 1] == j)
                value = std::max(value, scores.values[cell - 1] + V(i + 1, j + 1));
            V(i, j) = value;
        }
    }

    QList<int> pendingRemoved, pendingAdded;
    // Between two revised pairs the removed paragraphs come before the added ones, in whatever
    // order the walk met them.
    const auto flush = [&] {
        for (const int i : pendingRemoved)
            ops.append({DiffOp::Kind::removed, i, -1});
        for (const int j : pendingAdded)
            ops.append({DiffOp::Kind::added, -1, j});
        pendingRemoved.clear();
        pendingAdded.clear();
    };
    int i = 0, j = 0;
    while (i < n && j < m) {
        const double s = scores.at(i, j);
        // Walks the table forwards and takes a pair wherever pairing reaches the best total. The
        // totals are sums of doubles, hence the tolerance.
        if (s > 0 && std::abs(V(i, j) - (s + V(i + 1, j + 1))) < 1e-9) {
            flush();
            ops.append({DiffOp::Kind::revised, left.at(i), right.at(j)});
            ++i, ++j;
        } else if (std::abs(V(i, j) - V(i + 1, j)) >= 1e-9) {
            // Leaving out the earlier paragraph would lower the total, so it still has a partner
            // further on and the later one is skipped instead.
            pendingAdded.append(right.at(j++));
        } else {
            pendingRemoved.append(left.at(i++));
        }
    }
    pendingRemoved.append(left.mid(i));
    pendingAdded.append(right.mid(j));
    flush();
    return ops;
}

} // namespace

QString normalizedSpacing(QStringView text)
{
    QString joined;
    joined.reserve(text.size());
    bool pendingSpace = false;
    forEachScalar(text, [&](char32_t c, qsizetype at, qsizetype length) {
        if (isBlank(c)) {
            // A blank is merely remembered and written once something follows. Blanks at the start
            // find joined empty and those at the end are never written, so "  a \t b " becomes "a
            // b".
            pendingSpace = !joined.isEmpty();
            return;
        }
        if (pendingSpace)
            joined.append(u' ');
        pendingSpace = false;
        joined.append(text.sliced(at, length));
    });
    return joined.normalized(QString::NormalizationForm_C);
}

EditScript shortestEditScript(const std::vector<int> &a, const std::vector<int> &b)
{
    EditScript script;
    script.deleted.assign(a.size(), false);
    script.inserted.assign(b.size(), false);
    // A symbol found on one side only is deleted (or inserted) by every
    // shortest script; leaving such symbols out first keeps a wholly
    // rewritten stretch from costing quadratic time.
    QSet<int> inA(a.begin(), a.end()), inB(b.begin(), b.end());
    // The kept symbols form shorter sequences, and whereA and whereB lead back to the original
    // positions. For [1, 2, 3] against [1, 4, 3], 2 and 4 are marked here and [1, 3] meets [1, 3]
    // with nothing left to edit.
    std::vector<int> keptA, keptB, whereA, whereB;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (inB.contains(a[i])) {
            keptA.push_back(a[i]);
            whereA.push_back(int(i));
        } else {
            script.deleted[i] = true;
        }
    }
    for (std::size_t j = 0; j < b.size(); ++j) {
        if (inA.contains(b[j])) {
            keptB.push_back(b[j]);
            whereB.push_back(int(j));
        } else {
            script.inserted[j] = true;
        }
    }
    EditScript inner;
    inner.deleted.assign(keptA.size(), false);
    inner.inserted.assign(keptB.size(), false);
    Myers(keptA, keptB, inner).compare(0, int(keptA.size()), 0, int(keptB.size()));
    for (std::size_t i = 0; i < keptA.size(); ++i)
        if (inner.deleted[i])
            script.deleted[std::size_t(whereA[i])] = true;
    for (std::size_t j = 0; j < keptB.size(); ++j)
        if (inner.inserted[j])
            script.inserted[std::size_t(whereB[j])] = true;
    return script;
}

QList<DiffOp> alignGap(const QList<int> &left, const QList<int> &right, const QStringList &earlier,
                       const QStringList &later, qsizetype cellCap)
{
    const qsizetype cells = left.size() * right.size();
    if (cells <= cellCap)
        return alignGapExact(left, right, earlier, later);
    // Too large for one best-total table: cut the gap along its proportional
    // diagonal, where the band scores anyway, into pieces under the cap.
    const qsizetype pieces = qsizetype(std::ceil(std::sqrt(double(cells) / double(cellCap))));
    QList<DiffOp> ops;
    for (qsizetype t = 0; t < pieces; ++t) {
        // Each piece ends where the next begins, so no paragraph is lost or doubled by the
        // rounding. Paragraphs in different pieces cannot be paired.
        const qsizetype i0 = left.size() * t / pieces, i1 = left.size() * (t + 1) / pieces;
        const qsizetype j0 = right.size() * t / pieces, j1 = right.size() * (t + 1) / pieces;
        ops.append(alignGapExact(left.mid(i0, i1 - i0), right.mid(j0, j1 - j0), earlier, later));
    }
    return ops;
}

} // namespace detail

namespace {

using detail::DiffOp;

// Tokens of a text for word highlights: maximal runs of code units that are
// not blanks or line breaks. A tab separates tokens too.
QList<ParagraphDiff::Range> tokens(QStringView text)
{
    const auto separates = [](QChar c) {
        if (c.isSurrogate())
            return false;
        const char16_t u = c.unicode();
        return u == 0x09 || (u >= 0x0A && u <= 0x0D) || u == 0x85 || c.category() == QChar::Separator_Space ||
            c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph;
    };
    QList<ParagraphDiff::Range> found;
    qsizetype start = -1;
    // Runs one step past the end, which acts as a separator and closes a last token. "a  bc" gives
    // {0, 1} and {3, 2}.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        const bool separator = i == text.size() || separates(text.at(i));
        if (!separator && start < 0)
            start = i;
        if (separator && start >= 0) {
            found.append({start, i - start});
            start = -1;
        }
    }
    return found;
}

// Joins neighbouring changed tokens into one range that also covers the space between them:
// changed tokens {0, 3} and {4, 5} become {0, 9}. An unchanged token ends the range. There must be
// a flag for each token.
QList<ParagraphDiff::Range> mergedRanges(const QList<ParagraphDiff::Range> &tokens, const std::vector<bool> &changed)
{
    QList<ParagraphDiff::Range> ranges;
    bool open = false;
    for (qsizetype k = 0; k < tokens.size(); ++k) {
        const auto &token = tokens.at(k);
        if (!changed[std::size_t(k)]) {
            open = false;
        } else if (open) {
            ranges.last().length = token.location + token.length - ranges.last().location;
        } else {
            ranges.append(token);
            open = true;
        }
    }
    return ranges;
}

} // namespace

QList<ParagraphDiff::AlignedPair> ParagraphDiff::align(const QStringList &earlier, const QStringList &later)
{
    const int n = int(earlier.size());
    const int m = int(later.size());
    // Shared by both lists, so that equal numbers mean equal paragraphs across them.
    detail::Interner interner;
    std::vector<int> ne, nl;
    ne.reserve(std::size_t(n));
    nl.reserve(std::size_t(m));
    for (const QString &text : earlier)
        ne.push_back(interner.id(detail::normalizedSpacing(text)));
    for (const QString &text : later)
        nl.push_back(interner.id(detail::normalizedSpacing(text)));

    int p = 0;
    while (p < std::min(n, m) && ne[std::size_t(p)] == nl[std::size_t(p)])
        ++p;
    int s = 0;
    // Limited to what the common start left over, so no paragraph is matched twice. For [A]
    // against [A, A] the start takes one and the end none, which makes the second A an addition.
    while (s < std::min(n - p, m - p) && ne[std::size_t(n - 1 - s)] == nl[std::size_t(m - 1 - s)])
        ++s;

    QList<DiffOp> ops;
    ops.reserve(std::max(n, m));
    for (int k = 0; k < p; ++k)
        ops.append({DiffOp::Kind::same, k, k});

    const int eEnd = n - s;
    const int lEnd = m - s;
    if (p < eEnd || p < lEnd) {
        const std::vector<int> middleE(ne.begin() + p, ne.begin() + eEnd);
        const std::vector<int> middleL(nl.begin() + p, nl.begin() + lEnd);
        const detail::EditScript script = detail::shortestEditScript(middleE, middleL);
        QList<int> removed, added;
        const auto flush = [&] {
            if (!removed.isEmpty() || !added.isEmpty())
                ops.append(detail::alignGap(removed, added, earlier, later));
            removed.clear();
            added.clear();
        };
        int i = p, j = p;
        // Gathers deletions and insertions until the next match, then settles them as one gap. For
        // A, B, C against A, X, C the middle is B against X: one revised pair if they share enough
        // words, otherwise B removed and X added.
        while (true) {
            while (i < eEnd && (script.deleted[std::size_t(i - p)] || j >= lEnd))
                removed.append(i++);
            if (j >= lEnd) {
                flush();
                break;
            }
            if (script.inserted[std::size_t(j - p)] || i == eEnd) {
                added.append(j++);
                continue;
            }
            // Neither side is marked here, so both stand on the same matched paragraph. The gap
            // before it has to be written first to keep the pairs in order.
            flush();
            ops.append({DiffOp::Kind::same, i++, j++});
        }
    }
    for (int k = 0; k < s; ++k)
        ops.append({DiffOp::Kind::same, n - s + k, m - s + k});

    QList<AlignedPair> pairs;
    pairs.reserve(ops.size());
    for (const DiffOp &op : ops) {
        AlignedPair pair;
        pair.id = int(pairs.size());
        // An index of -1 means the paragraph has no counterpart on that side, and the pair's text
        // and index there stay unset. Identical pairs carry both texts, since the spacing may
        // differ.
        if (op.left >= 0) {
            pair.leftIndex = op.left;
            pair.leftText = earlier.at(op.left);
        }
        if (op.right >= 0) {
            pair.rightIndex = op.right;
            pair.rightText = later.at(op.right);
        }
        switch (op.kind) {
        case DiffOp::Kind::same: pair.kind = HunkKind::identical; break;
        case DiffOp::Kind::revised: pair.kind = HunkKind::modified; break;
        case DiffOp::Kind::removed: pair.kind = HunkKind::removed; break;
        case DiffOp::Kind::added: pair.kind = HunkKind::added; break;
        }
        pairs.append(std::move(pair));
    }
    return pairs;
}

ParagraphDiff::Counts ParagraphDiff::counts(const QList<AlignedPair> &pairs)
{
    Counts counts;
    for (const AlignedPair &pair : pairs) {
        counts.revised += pair.kind == HunkKind::modified ? 1 : 0;
        counts.added += pair.kind == HunkKind::added ? 1 : 0;
        counts.removed += pair.kind == HunkKind::removed ? 1 : 0;
    }
    return counts;
}

QString ParagraphDiff::summary(int revised, int added, int removed)
{
    const std::pair<int, QString> entries[] = {
        {revised, QStringLiteral("revised")}, {added, QStringLiteral("added")}, {removed, QStringLiteral("removed")}};
    QStringList parts;
    for (const auto &[count, label] : entries) {
        if (count == 0)
            continue;
        // The first count that is not zero carries the noun, the others follow bare: 0, 1 and 2
        // read "1 paragraph added, 2 removed".
        if (parts.isEmpty())
            parts.append(QString::number(count) +
                         (count == 1 ? QStringLiteral(" paragraph ") : QStringLiteral(" paragraphs ")) + label);
        else
            parts.append(QString::number(count) + u' ' + label);
    }
    return parts.join(QStringLiteral(", "));
}

bool ParagraphDiff::sameParagraphs(const QString &earlier, const QString &later)
{
    const QStringList a = text::splitIntoParagraphs(earlier);
    const QStringList b = text::splitIntoParagraphs(later);
    if (a.size() != b.size())
        return false;
    // Compared place by place; without equal counts and equal order the texts differ, so no
    // alignment is needed.
    for (qsizetype k = 0; k < a.size(); ++k)
        if (detail::normalizedSpacing(a.at(k)) != detail::normalizedSpacing(b.at(k)))
            return false;
    return true;
}

// Tokens are compared in composed form but keep their case and punctuation, so "word" and "word,"
// differ. The ranges refer to the texts as passed in, before any normalising, and can be applied
// to them directly.
ParagraphDiff::Highlights ParagraphDiff::wordHighlights(QStringView earlier, QStringView later)
{
    const QList<Range> earlierTokens = tokens(earlier);
    const QList<Range> laterTokens = tokens(later);
    detail::Interner interner;
    std::vector<int> a, b;
    for (const Range &token : earlierTokens)
        a.push_back(interner.id(
            earlier.sliced(token.location, token.length).toString().normalized(QString::NormalizationForm_C)));
    for (const Range &token : laterTokens)
        b.push_back(interner.id(
            later.sliced(token.location, token.length).toString().normalized(QString::NormalizationForm_C)));
    const detail::EditScript script = detail::shortestEditScript(a, b);
    return {mergedRanges(earlierTokens, script.deleted), mergedRanges(laterTokens, script.inserted)};
}

} // namespace scrivet
