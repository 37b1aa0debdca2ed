/*
 * Cuts text to a number of wrapped lines. It lays out only as many lines as it needs to detect
 * overflow, finds by binary search the longest run of the last line that fits beside the ending,
 * then moves back to a line break and drops trailing spaces.
 */
#include "shell/core/LineClamp.h"

#include <QFontMetricsF>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <vector>

namespace scrivet::LineClamp {

QString clamp(const QString &text, const QFont &font, qreal width, int maxLines, const QString &ending)
{
    // A line limit below one means no clamping: the text comes back whole.
    if (maxLines < 1 || text.isEmpty())
        return text;
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    qsizetype lastStart = -1;
    qsizetype lastEnd = -1;
    bool overflows = false;
    int count = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max<qreal>(1, width));
        ++count;
        if (count == maxLines) {
            lastStart = line.textStart();
            lastEnd = line.textStart() + line.textLength();
        } else if (count > maxLines) {
            // One line past the limit proves the overflow, so layout stops there: with maxLines 3,
            // at most four lines are made.
            overflows = true;
            break;
        }
    }
    layout.endLayout();
    if (!overflows)
        return text;

    const QFontMetricsF metrics(font);
    const qreal room = width - metrics.horizontalAdvance(ending);
    // The character boundaries of the last line, then the longest run that
    // fits with the ending.
    std::vector<qsizetype> boundaries;
    // Cutting only at grapheme boundaries keeps surrogate pairs and combining marks together.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, text);
    characters.setPosition(lastStart);
    for (qsizetype at = lastStart; at >= 0 && at <= lastEnd; at = characters.toNextBoundary())
        boundaries.push_back(at);
    size_t low = 0;
    // The list holds at least lastStart, so this cannot wrap below zero. If not even one character
    // fits, low stays 0 and the cut falls at the line's start.
    size_t high = boundaries.size() - 1;
    while (low < high) {
        // Rounds up so the search ends: with low 3 and high 4 it tries 4, while rounding down
        // would try 3 again forever.
        const size_t middle = (low + high + 1) / 2;
        if (metrics.horizontalAdvance(text.mid(lastStart, boundaries[middle] - lastStart)) <= room)
            low = middle;
        else
            high = middle - 1;
    }
    qsizetype cut = boundaries[low];
    // Back to the last place the line may break, when there is one on it.
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    breaks.setPosition(cut);
    if (!breaks.isAtBoundary()) {
        const qsizetype previous = breaks.toPreviousBoundary();
        // A break at or before the line's start would empty the line, so a long word keeps its
        // character cut.
        if (previous > lastStart)
            cut = previous;
    }
    while (cut > 0 && text.at(cut - 1).isSpace())
        --cut;
    return text.left(cut) + ending;
}

} // namespace scrivet::LineClamp
