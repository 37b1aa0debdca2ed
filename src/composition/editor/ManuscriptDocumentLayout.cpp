/*
 * Lays out a text document as a single column of blocks and keeps every block's height in a
 * structure that sums quickly, so tops and hits are found without walking the text. Small changes
 * are laid out at once in documentChanged(); large ones get estimated heights that timed slices,
 * or a request for a block's rectangle, later replace with real ones. A block whose layout has no
 * lines is one still waiting. When heights above the anchor are corrected, the anchor moves by the
 * same amount and anchorMoved() tells the view.
 */
#include "composition/editor/ManuscriptDocumentLayout.h"

#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QPainter>
#include <QPalette>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <utility>

namespace scrivet {

namespace {

// Heights are summed in the text layout's own unit, a 64th of a point.
constexpr qreal layoutUnits = 64;

// Whole units make sums exact, so heights can be added, taken off and compared without rounding
// drift: 1.5 points is 96 units.
qint64 toLayoutUnits(qreal value)
{
    return qint64(std::llround(value * layoutUnits));
}

qreal fromLayoutUnits(qint64 value)
{
    return qreal(value) / layoutUnits;
}

// A page without a width does not wrap.
constexpr qreal unwrappedWidth = 1e7;

// A change of more blocks than this gives them estimated heights; fewer are
// laid out at once.
constexpr int laidOutAtOnce = 48;
// Waiting blocks are laid out once typing has paused this long, a slice of
// at most this many nanoseconds at a time.
constexpr int idlePauseMs = 30;
// The clock is read between blocks, so one very long block can overrun the slice.
constexpr qint64 idleSliceNs = 4'000'000;

} // namespace

// ---- Running sums --------------------------------------------------------

void ManuscriptDocumentLayout::Heights::assign(std::vector<qint64> heights)
{
    // m_tree is a binary indexed tree counted from 1; entry i holds the sum of the i & -i heights
    // that end with block i - 1. Entry 4 covers blocks 0 to 3, entry 6 blocks 4 and 5.
    m_heights = std::move(heights);
    m_tree.assign(m_heights.size() + 1, 0);
    for (size_t i = 1; i <= m_heights.size(); ++i) {
        m_tree[i] += m_heights[i - 1];
        // Each finished entry is passed on to the next one that contains it, for example 6 to 8,
        // so the whole tree is built in one linear pass.
        const size_t parent = i + (i & (~i + 1));
        if (parent <= m_heights.size())
            m_tree[parent] += m_tree[i];
    }
}

// The index must be within the list. The difference is added to each entry that covers the block:
// for index 4 in a list of eight these are entries 5, 6 and 8.
void ManuscriptDocumentLayout::Heights::set(int index, qint64 height)
{
    const qint64 delta = height - m_heights[size_t(index)];
    if (delta == 0)
        return;
    m_heights[size_t(index)] = height;
    for (size_t i = size_t(index) + 1; i < m_tree.size(); i += i & (~i + 1))
        m_tree[i] += delta;
}

// Sums the heights of the blocks ahead of index, not the block itself. For 6 it adds entry 6
// (blocks 4 and 5) and entry 4 (blocks 0 to 3). An index past the end is clamped and gives the
// total.
qint64 ManuscriptDocumentLayout::Heights::before(int index) const
{
    qint64 sum = 0;
    for (size_t i = size_t(std::clamp(index, 0, size())); i > 0; i -= i & (~i + 1))
        sum += m_tree[i];
    return sum;
}

int ManuscriptDocumentLayout::Heights::indexAt(qint64 y) const
{
    if (m_heights.empty())
        return -1;
    // The number of whole blocks that end at or above y.
    size_t position = 0;
    // Starts from the largest power of two within the count and halves it, taking a stretch
    // whenever it ends at or above y. With heights 10, 0 and 20, y = 10 skips the first two blocks
    // and gives index 2, so a hidden block of no height is passed over.
    size_t step = 1;
    while (step * 2 <= m_heights.size())
        step *= 2;
    for (; step > 0; step /= 2) {
        if (position + step <= m_heights.size() && m_tree[position + step] <= y) {
            position += step;
            y -= m_tree[position];
        }
    }
    // A y below the last block gives the last one, and a negative y gives the first.
    return int(std::min(position, m_heights.size() - 1));
}

// ---- The layout ----------------------------------------------------------

ManuscriptDocumentLayout::ManuscriptDocumentLayout(QTextDocument *document)
    : QAbstractTextDocumentLayout(document)
    , m_idleTimer(new QTimer(this))
{
    m_idleTimer->setSingleShot(true);
    connect(m_idleTimer, &QTimer::timeout, this, &ManuscriptDocumentLayout::layoutIdleSlice);
}

int ManuscriptDocumentLayout::blockIndent(const QTextBlock &block)
{
    // A block's user state is -1 until an indent is set.
    return std::max(0, block.userState());
}

// Only stores the indent and reports whether it changed; the lines move when the block is next
// laid out. Zero is stored as -1, the same as a block that was never indented.
bool ManuscriptDocumentLayout::setBlockIndent(QTextBlock block, int indent)
{
    if (!block.isValid() || blockIndent(block) == indent)
        return false;
    block.setUserState(indent > 0 ? indent : -1);
    return true;
}

qreal ManuscriptDocumentLayout::pageWidth() const
{
    const qreal width = document()->pageSize().width();
    return width > 0 ? width : unwrappedWidth;
}

// Breaks the block into lines and returns its height in layout units, but does not put it in
// m_heights: the caller must, or the sums no longer match the lines.
qint64 ManuscriptDocumentLayout::layoutBlock(const QTextBlock &block, bool keepGlyphs) const
{
    const QTextDocument *doc = document();
    QTextLayout *layout = block.layout();
    layout->setTextOption(doc->defaultTextOption());
    // Without its glyphs a layout shapes its text again for every caret
    // position asked and every paint: the blocks being typed in keep theirs.
    layout->setCacheEnabled(keepGlyphs);
    const qreal margin = doc->documentMargin();
    const int indent = blockIndent(block);
    // Kept at one point or more, so that wide margins or a deep indent on a narrow page cannot
    // make the line width negative.
    const qreal width = std::max<qreal>(1, pageWidth() - 2 * margin - indent);
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        // The x position already holds margin and indent while y counts from the block's top,
        // which is why drawing and hit testing use a block origin at x = 0.
        line.setPosition(QPointF(margin + indent, height));
        height += line.height();
        // A negative leading pulls the next line up, rounded towards zero: -1.5 takes off one
        // point.
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout->endLayout();
    const bool visible = block.isVisible();
    // A hidden block counts no lines and takes no height, though its layout still has lines and so
    // does not look like one that is waiting.
    QTextBlock(block).setLineCount(visible ? layout->lineCount() : 0);
    return visible ? toLayoutUnits(height) : 0;
}

std::vector<qint64> ManuscriptDocumentLayout::estimate(QTextBlock first, int count)
{
    // As many lines as the block's characters fill at the font's average
    // width, none fewer than one, each as high as a line of the font is laid
    // out (so blank and one-line blocks are estimated exactly).
    const QFontMetricsF metrics(document()->defaultFont());
    // A one-letter layout gives the line height by the same leading rule as layoutBlock(), so that
    // estimates and real heights agree for single lines.
    QTextLayout probe(QStringLiteral("x"), document()->defaultFont());
    probe.beginLayout();
    QTextLine probeLine = probe.createLine();
    probeLine.setLeadingIncluded(true);
    probe.endLayout();
    const qreal lineHeight = probeLine.height() + std::min<qreal>(0, std::ceil(probeLine.leading()));
    const qreal margin = document()->documentMargin();
    std::vector<qint64> heights;
    heights.reserve(size_t(count));
    QTextBlock block = first;
    for (int i = 0; i < count && block.isValid(); ++i, block = block.next()) {
        // Dropping the lines marks the block as waiting; without this, the idle slices and
        // ensureLaidOut() would take its old lines for current ones.
        block.clearLayout();
        const qreal width = std::max<qreal>(1, pageWidth() - 2 * margin - blockIndent(block));
        // The block's length includes its separator, hence the - 1. 200 characters of average
        // width 6 on a 500-point line give 1200 / 500 = 2.4, so three lines.
        const qreal lines = std::max<qreal>(1, std::ceil((block.length() - 1) * metrics.averageCharWidth() / width));
        heights.push_back(block.isVisible() ? toLayoutUnits(lines * lineHeight) : 0);
    }
    // Moves the idle pass back to the first estimated block, but never forward past blocks that
    // are still waiting from before.
    m_idleFrom = std::min(m_idleFrom, first.blockNumber());
    return heights;
}

void ManuscriptDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    Q_UNUSED(charsRemoved);
    const QTextDocument *doc = document();
    const qint64 oldTotal = m_heights.total();
    const int oldCount = m_heights.size();
    const int count = doc->blockCount();
    const QTextBlock first = doc->findBlock(std::max(0, from));
    QTextBlock last = doc->findBlock(from + charsAdded);
    if (!last.isValid())
        last = doc->lastBlock();
    const int firstNumber = first.isValid() ? first.blockNumber() : 0;
    const int lastNumber = std::max(firstNumber, last.blockNumber());
    // The old blocks firstNumber…oldLast became firstNumber…lastNumber.
    const int oldLast = lastNumber - (count - oldCount);
    const bool sameGeometry = pageWidth() == m_laidOutWidth && doc->documentMargin() == m_laidOutMargin;
    // Falls back to the whole document when the width or margin differs or when the old range does
    // not fit the stored heights. An old range that ends just before firstNumber is allowed: it is
    // empty, a pure insertion.
    const bool everything = !sameGeometry || !first.isValid() || oldLast < firstNumber - 1 || oldLast >= oldCount;
    // A new width over the same blocks keeps the text at the view's top
    // (what an earlier change kept is stale now).
    m_keptAnchor.reset();
    const bool keepsAnchor = !sameGeometry && count == oldCount && oldCount > 0 && m_laidOutMargin >= 0;
    // Must be read before any block is laid out again, while the lines and heights still describe
    // the old width.
    const AnchorPlace anchorPlaceBefore = keepsAnchor ? anchorPlace() : AnchorPlace();

    const int changedFirst = everything ? 0 : firstNumber;
    const int changedCount = everything ? count : lastNumber - firstNumber + 1;
    const QTextBlock start = everything ? doc->begin() : first;
    std::vector<qint64> heights;
    if (changedCount > laidOutAtOnce) {
        heights = estimate(start, changedCount);
    } else {
        QTextBlock block = start;
        for (int i = 0; i < changedCount && block.isValid(); ++i, block = block.next())
            heights.push_back(layoutBlock(block, true));
    }

    qint64 changedBefore = 0;
    qint64 changedAfter = 0;
    if (everything) {
        // The new heights have to be in place before keepAnchorAt(), which corrects one of them
        // and sums those above it.
        m_heights.assign(std::move(heights));
        m_laidOutWidth = pageWidth();
        m_laidOutMargin = doc->documentMargin();
        // Minus one cannot equal a sum of heights, so the shortcut for an unchanged height below
        // is not taken.
        changedAfter = -1;
        if (keepsAnchor)
            keepAnchorAt(anchorPlaceBefore);
    } else if (count == oldCount) {
        // Block numbers are unchanged, so each height is replaced on its own and the old and new
        // sums are compared to see whether anything below moved.
        for (int i = 0; i < int(heights.size()); ++i) {
            changedBefore += m_heights.at(changedFirst + i);
            changedAfter += heights[size_t(i)];
            m_heights.set(changedFirst + i, heights[size_t(i)]);
        }
    } else {
        // Inserted or removed blocks renumber all that follow, so the list is spliced and the sums
        // are built afresh.
        std::vector<qint64> all = m_heights.all();
        all.erase(all.begin() + firstNumber, all.begin() + oldLast + 1);
        all.insert(all.begin() + firstNumber, heights.begin(), heights.end());
        m_heights.assign(std::move(all));
        // Waiting blocks may have new numbers now. Starting again from the change misses none of
        // them, and blocks that already have lines are merely stepped over.
        m_idleFrom = std::min(m_idleFrom, changedFirst);
        changedAfter = -1;
    }
    scheduleIdleLayout();

    // What lies above the change keeps still.
    const qreal top = everything ? 0 : blockTop(changedFirst);
    if (changedAfter >= 0 && changedAfter == changedBefore) {
        // Same heights: only the changed blocks are painted again.
        emit update(QRectF(0, top, pageWidth(), fromLayoutUnits(changedAfter)));
        return;
    }
    // The blocks below may have moved, so the area runs from the change to far beyond the page's
    // end.
    emit update(QRectF(0, top, pageWidth(), unwrappedWidth));
    if (m_heights.total() != oldTotal || count != oldCount)
        emit documentSizeChanged(documentSize());
}

void ManuscriptDocumentLayout::scheduleIdleLayout()
{
    // Typing puts the slices off until it pauses.
    if (m_idleFrom < m_heights.size())
        m_idleTimer->start(idlePauseMs);
}

// Hands the kept anchor over once; a second call gives nothing until another change of width or
// margin keeps one.
std::optional<qreal> ManuscriptDocumentLayout::takeKeptAnchor()
{
    return std::exchange(m_keptAnchor, std::nullopt);
}

// Describes the anchor as a text position, the start of the line it lies in, and a distance below
// that line's top. Unlike a y value, this still means the same text after the lines break
// elsewhere.
ManuscriptDocumentLayout::AnchorPlace ManuscriptDocumentLayout::anchorPlace() const
{
    // Uses the margin of the last layout, because the document may already carry a new one.
    const qreal y = m_anchor - m_laidOutMargin;
    // Above the first line: the anchor stays where it is.
    if (y <= 0)
        return {};
    const int index = m_heights.indexAt(toLayoutUnits(y));
    const QTextBlock block = document()->findBlockByNumber(index);
    if (!block.isValid())
        return {};
    const qreal below = y - fromLayoutUnits(m_heights.before(index));
    const QTextLayout *layout = block.layout();
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        if (below < line.y() + line.height() || i + 1 == layout->lineCount())
            return {block.position() + line.textStart(), below - line.y()};
    }
    // A block with an estimated height: the same distance into it.
    return {block.position(), below};
}

// Finds the line that now holds the remembered character and puts the anchor the same distance
// below its top. If that line starts 18 points into the block and the distance was 7, the anchor
// lands 25 points below the block's top.
void ManuscriptDocumentLayout::keepAnchorAt(AnchorPlace place)
{
    const QTextBlock block = document()->findBlock(place.position);
    if (place.position < 0 || !block.isValid())
        return;
    const int index = block.blockNumber();
    // Laid out for real even if it was just estimated, since an estimated block has no lines to
    // look the position up in.
    const qint64 height = layoutBlock(block, true);
    m_heights.set(index, height);
    const QTextLine line = block.layout()->lineForTextPosition(place.position - block.position());
    const qreal into = (line.isValid() ? line.y() : 0) + place.below;
    // Held within the block, which may be shorter at the new width.
    const qreal top = blockTop(index) + std::clamp<qreal>(into, 0, fromLayoutUnits(height));
    m_anchor = top;
    m_keptAnchor = top;
}

// Returns delta if the block ended at or above the anchor, otherwise 0. The block's new height
// must already be stored and changedSoFar must include delta. A block that now ends at 130 after
// changes of 30 ended at 100: an anchor at 120 moves with it, one at 90 stays.
qint64 ManuscriptDocumentLayout::anchorShift(int number, qint64 changedSoFar, qint64 delta) const
{
    // Where the block ended before: its end now, less what changed up to it.
    const qint64 oldEnd = m_heights.before(number + 1) - changedSoFar;
    return oldEnd <= toLayoutUnits(m_anchor - document()->documentMargin()) ? delta : 0;
}

void ManuscriptDocumentLayout::layoutIdleSlice()
{
    QElapsedTimer clock;
    clock.start();
    const int start = m_idleFrom;
    qint64 changed = 0;
    qint64 shift = 0;
    QTextBlock block = document()->findBlockByNumber(m_idleFrom);
    while (block.isValid() && clock.nsecsElapsed() < idleSliceNs) {
        // Blocks that were laid out on demand in the meantime already have lines and a stored
        // height.
        if (block.layout()->lineCount() == 0) {
            const qint64 height = layoutBlock(block, false);
            const qint64 delta = height - m_heights.at(m_idleFrom);
            if (delta != 0) {
                m_heights.set(m_idleFrom, height);
                changed += delta;
                // m_anchor stays untouched inside the loop, because each old end is compared with
                // where the anchor was before the slice.
                shift += anchorShift(m_idleFrom, changed, delta);
            }
        }
        block = block.next();
        ++m_idleFrom;
    }
    // A timeout of zero lets pending events run before the next slice.
    if (block.isValid())
        m_idleTimer->start(0);
    else
        m_idleFrom = m_heights.size();
    if (changed == 0)
        return;
    // The anchor is corrected before any signal, so a slot that reads it sees the new place. The
    // size goes out ahead of the move, so a scroll range that follows it can already reach there.
    m_anchor += fromLayoutUnits(shift);
    emit documentSizeChanged(documentSize());
    emit update(QRectF(0, blockTop(start), pageWidth(), unwrappedWidth));
    if (shift != 0)
        emit anchorMoved(fromLayoutUnits(shift));
}

// Runs the slices back to back until no estimate is left. Every slice may start the timer again,
// so it is stopped after each, or it would fire later for nothing.
void ManuscriptDocumentLayout::layoutPending()
{
    m_idleTimer->stop();
    while (m_idleFrom < m_heights.size()) {
        layoutIdleSlice();
        m_idleTimer->stop();
    }
}

// Replaces an estimate as soon as the block's real lines are needed. The block must have an entry
// in m_heights, which blockBoundingRect() checks first. Sums and anchor are corrected at once,
// while the signals wait.
void ManuscriptDocumentLayout::ensureLaidOut(const QTextBlock &block) const
{
    if (block.layout()->lineCount() > 0)
        return;
    const int number = block.blockNumber();
    const qint64 height = layoutBlock(block, true);
    const qint64 delta = height - m_heights.at(number);
    if (delta == 0)
        return;
    m_heights.set(number, height);
    // This block is the only change since the sums were last right, so delta is also the whole
    // change so far.
    const qint64 shift = anchorShift(number, delta, delta);
    m_anchor += fromLayoutUnits(shift);
    tellRefinedLater(shift);
}

void ManuscriptDocumentLayout::tellRefinedLater(qint64 shift) const
{
    // Told after the current event: a view must not scroll while it paints.
    m_queuedShift += shift;
    if (m_refinementQueued)
        return;
    m_refinementQueued = true;
    auto *self = const_cast<ManuscriptDocumentLayout *>(this);
    // With the layout as context object, a queued call is dropped if the layout is destroyed
    // first.
    QMetaObject::invokeMethod(
        self,
        [self] {
            const qint64 shift = self->m_queuedShift;
            // Both fields are cleared before the signals, so a slot that causes further blocks to
            // be laid out queues a new message instead of losing its shift.
            self->m_refinementQueued = false;
            self->m_queuedShift = 0;
            emit self->documentSizeChanged(self->documentSize());
            emit self->update(QRectF(0, 0, self->pageWidth(), unwrappedWidth));
            if (shift != 0)
                emit self->anchorMoved(fromLayoutUnits(shift));
        },
        Qt::QueuedConnection);
}

qreal ManuscriptDocumentLayout::blockTop(int blockNumber) const
{
    return document()->documentMargin() + fromLayoutUnits(m_heights.before(blockNumber));
}

// Points above the text give the first block and points below it the last; the block is invalid
// only when no heights are stored.
QTextBlock ManuscriptDocumentLayout::blockAt(qreal y) const
{
    const int index = m_heights.indexAt(toLayoutUnits(y - document()->documentMargin()));
    return index < 0 ? QTextBlock() : document()->findBlockByNumber(index);
}

QRectF ManuscriptDocumentLayout::blockBoundingRect(const QTextBlock &block) const
{
    // A block beyond the stored heights can be asked for before documentChanged() has taken it in;
    // it gets an empty rectangle.
    if (!block.isValid() || block.blockNumber() >= m_heights.size())
        return {};
    // Comes before the height is read, as it may replace an estimate.
    ensureLaidOut(block);
    const int number = block.blockNumber();
    return QRectF(0, blockTop(number), pageWidth(), fromLayoutUnits(m_heights.at(number)));
}

QSizeF ManuscriptDocumentLayout::documentSize() const
{
    // Includes estimates, so the height can still change as waiting blocks are laid out.
    return QSizeF(pageWidth(), fromLayoutUnits(m_heights.total()) + 2 * document()->documentMargin());
}

QRectF ManuscriptDocumentLayout::frameBoundingRect(QTextFrame *frame) const
{
    Q_UNUSED(frame);
    return QRectF(QPointF(0, 0), documentSize());
}

int ManuscriptDocumentLayout::hitTest(const QPointF &point, Qt::HitTestAccuracy accuracy) const
{
    const QTextBlock block = blockAt(point.y());
    if (!block.isValid())
        return -1;
    // Also makes sure the block has lines, which the loop below needs.
    const QRectF box = blockBoundingRect(block);
    const QTextLayout *layout = block.layout();
    const QPointF local = point - box.topLeft();
    const bool exact = accuracy == Qt::ExactHit;
    if (exact && (local.y() < 0 || local.y() > box.height()))
        return -1;
    for (int i = 0; i < layout->lineCount(); ++i) {
        const QTextLine line = layout->lineAt(i);
        // A point below the last line still counts as being in it, so a loose hit always finds a
        // caret position there.
        if (local.y() >= line.y() + line.height() && i + 1 < layout->lineCount())
            continue;
        if (exact && (local.x() < line.x() || local.x() > line.x() + line.naturalTextWidth()))
            return -1;
        return block.position() + line.xToCursor(local.x());
    }
    return exact ? -1 : block.position();
}

void ManuscriptDocumentLayout::draw(QPainter *painter, const PaintContext &context)
{
    // Without a valid clip the whole document is drawn, and every waiting block is laid out on the
    // way.
    const QRectF clip = context.clip.isValid() ? context.clip : QRectF(QPointF(0, 0), documentSize());
    const QVariant widthProperty = property("cursorWidth");
    const int cursorWidth = widthProperty.isValid() ? widthProperty.toInt() : 1;
    painter->save();
    painter->setPen(context.palette.color(QPalette::Text));
    for (QTextBlock block = blockAt(clip.top()); block.isValid(); block = block.next()) {
        // May correct this block's height, which moves only the blocks below it; those already
        // painted stay right.
        const QRectF box = blockBoundingRect(block);
        if (box.top() > clip.bottom())
            break;
        if (!block.isVisible())
            continue;
        const int start = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selections;
        for (const Selection &selection : context.selections) {
            // Selections become offsets within the block. For a block at 100 of length 20, a
            // selection from 90 to 105 gives -10 to 5 and is drawn as 5 characters from offset 0;
            // one that ends at 100 is left out.
            const int from = selection.cursor.selectionStart() - start;
            const int to = selection.cursor.selectionEnd() - start;
            if (to > from && from < length && to > 0) {
                const int clippedFrom = std::max(0, from);
                selections.append(
                    QTextLayout::FormatRange{clippedFrom, std::min(to, length) - clippedFrom, selection.format});
            }
        }
        QTextLayout *layout = block.layout();
        layout->draw(painter, box.topLeft(), selections, clip);
        // The length includes the separator, so a caret at the end of the block's text belongs to
        // this block and not the next.
        if (context.cursorPosition >= start && context.cursorPosition < start + length)
            layout->drawCursor(painter, box.topLeft(), context.cursorPosition - start, cursorWidth);
    }
    painter->restore();
}

} // namespace scrivet
