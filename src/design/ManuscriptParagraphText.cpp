/*
 * Draws one manuscript block as wrapped text and feeds its mouse and key events to a shared
 * selection. setDisplay() drops what was derived from the old block; heights, paints and clicks
 * then go through laidOut(), which builds the QTextLayout on first need and wraps it again when
 * the width differs. Heights, drawing and hit-testing all count the same side inset and top space,
 * so a change to either must reach all three. The selection belongs elsewhere: this widget reports
 * positions to it and asks it for the range to paint.
 */
#include "design/ManuscriptParagraphText.h"

#include "design/ManuscriptTextSelection.h"
#include "design/core/ManuscriptTypography.h"
#include "design/core/Palette.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <cmath>

namespace scrivet {

using ManuscriptMarkup::BlockKind;

namespace {

// The quote bar covers 6 to 8 across, which leaves 14 between it and the text at 22.
constexpr double quoteInset = 22;
constexpr double quoteBarInset = 6;
constexpr double quoteBarWidth = 2;
constexpr double headingSpace = 6;
constexpr double tableLineSpacing = 2;

// A selecting drag past the top or bottom of the scroll view the text sits
// in scrolls that view by as much as the pointer overshoots.
void scrollViewTowardsDrag(const QWidget *text, const QPoint &globalPoint)
{
    // Only the nearest enclosing scroll area moves; one further out stays put.
    for (QWidget *parent = text->parentWidget(); parent; parent = parent->parentWidget()) {
        auto *area = qobject_cast<QAbstractScrollArea *>(parent);
        if (!area)
            continue;
        const int y = area->viewport()->mapFromGlobal(globalPoint).y();
        // Negative above the viewport, positive below it, zero inside: in a viewport 600 high, y =
        // -8 gives -8 and y = 615 gives 15. The scroll bar clamps the new value to its range.
        const int overshoot = y < 0 ? y : std::max(0, y - area->viewport()->height());
        if (overshoot != 0)
            area->verticalScrollBar()->setValue(area->verticalScrollBar()->value() + overshoot);
        return;
    }
}

} // namespace

ManuscriptParagraphText::ManuscriptParagraphText(QWidget *parent) : QWidget(parent)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ManuscriptParagraphText::setDisplay(ManuscriptDisplay display, double baseSize, double lineSpacing,
                                         std::vector<TextRange> highlights, QColor highlightColor)
{
    m_display = std::move(display);
    m_baseSize = baseSize;
    m_lineSpacing = lineSpacing;
    m_highlights = std::move(highlights);
    m_highlightColor = std::move(highlightColor);
    // The layout carries the fonts, colours and highlights as well as the text, so a change to any
    // argument makes it and every kept height stale.
    m_layout.reset();
    m_heights.clear();
    setAccessibleName(m_display.text);
    updateGeometry();
    update();
}

double ManuscriptParagraphText::leadingInset() const
{
    return m_display.kind.kind == BlockKind::blockQuote ? quoteInset : 0;
}

double ManuscriptParagraphText::topSpace() const
{
    return m_display.kind.isHeading() ? headingSpace : 0;
}

double ManuscriptParagraphText::lineGap() const
{
    return m_display.kind.kind == BlockKind::table ? tableLineSpacing : m_lineSpacing;
}

std::unique_ptr<QTextLayout> ManuscriptParagraphText::makeLayout() const
{
    const auto pieces = ManuscriptTypography::attributedText(m_display, m_highlights, m_highlightColor, m_baseSize);
    const double size = ManuscriptTypography::blockSize(m_display.kind, m_baseSize);
    // Line breaks inside a block become line separators, which the layout
    // breaks at; the text keeps its length, so the ranges stay valid.
    QString text = m_display.text;
    text.replace(QLatin1Char('\n'), QChar::LineSeparator).replace(QLatin1Char('\r'), QChar::LineSeparator);
    auto layout = std::make_unique<QTextLayout>(
        text, ManuscriptTypography::fontFor(ManuscriptTypography::keyFor(m_display.kind, size, {})));
    // Notes and quotes take the secondary ink, but a piece with a foreground of its own keeps
    // that.
    const bool secondary =
        m_display.kind.kind == BlockKind::noteDefinition || m_display.kind.kind == BlockKind::blockQuote;
    const QColor ink = secondary ? Palette::inkSecondary() : Palette::ink();
    QList<QTextLayout::FormatRange> formats;
    for (const auto &piece : pieces) {
        QTextCharFormat format;
        format.setFont(piece.font, QTextCharFormat::FontPropertiesAll);
        format.setForeground(piece.foreground.value_or(ink));
        if (piece.background)
            format.setBackground(*piece.background);
        if (piece.baselineOffset != 0) {
            // The raise as a share of the label font's height.
            const double height = QFontMetricsF(piece.font).height();
            // Qt takes the offset as a percentage of the font's height: a raise of 4 in a font 16
            // high becomes 25.
            format.setBaselineOffset(100.0 * piece.baselineOffset / height);
        }
        formats.append({static_cast<int>(piece.range.location), static_cast<int>(piece.range.length), format});
    }
    layout->setFormats(formats);
    QTextOption option;
    // A word wider than the line is broken inside rather than running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout->setTextOption(option);
    return layout;
}

double ManuscriptParagraphText::layOut(QTextLayout &layout, double width) const
{
    layout.beginLayout();
    double y = 0;
    bool first = true;
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width must be set before the next createLine(), since it decides where this line
        // ends. A widget narrower than the quote inset asks for a negative width, hence the floor
        // of 1.
        line.setLineWidth(std::max(1.0, width));
        if (!first)
            y += lineGap();
        line.setPosition(QPointF(0, y));
        y += line.height();
        first = false;
    }
    layout.endLayout();
    return y;
}

// Also leaves the height of the lines in m_layoutHeight, which heightForWidth() reads straight
// afterwards. The reference holds until setDisplay() drops the layout.
QTextLayout &ManuscriptParagraphText::laidOut(double width) const
{
    if (!m_layout) {
        m_layout = makeLayout();
        // A new layout has no lines yet; keeping the old width would let an equal one skip
        // layOut().
        m_layoutWidth = -1;
    }
    if (m_layoutWidth != width) {
        m_layoutHeight = layOut(*m_layout, width);
        m_layoutWidth = width;
    }
    return *m_layout;
}

// An empty block takes just its top space: 6 for a heading, otherwise 0. A width already known is
// answered without touching the layout, which may be wrapped for painting at another width.
int ManuscriptParagraphText::heightForWidth(int width) const
{
    if (m_display.text.isEmpty())
        return static_cast<int>(topSpace());
    const auto known = m_heights.constFind(width);
    if (known != m_heights.constEnd())
        return *known;
    laidOut(width - leadingInset());
    // Rounded up so the last line keeps its full height: 6 + 41.2 gives 48.
    const int height = static_cast<int>(std::ceil(topSpace() + m_layoutHeight));
    m_heights.insert(width, height);
    return height;
}

QSize ManuscriptParagraphText::sizeHint() const
{
    return {400, heightForWidth(400)};
}

QSize ManuscriptParagraphText::minimumSizeHint() const
{
    return {static_cast<int>(leadingInset()) + 40, 0};
}

void ManuscriptParagraphText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Comes before the check for empty text, so an empty quote still gets its bar.
    if (m_display.kind.kind == BlockKind::blockQuote)
        painter.fillRect(QRectF(quoteBarInset, 0, quoteBarWidth, height()), Palette::hairline());
    if (m_display.text.isEmpty())
        return;
    QList<QTextLayout::FormatRange> selected;
    // The selection is laid over the finished layout as extra formats, so a change to it needs a
    // repaint but no new wrapping.
    if (const std::optional<TextRange> range = m_selection ? m_selection->rangeIn(this) : std::nullopt) {
        QTextCharFormat format;
        format.setBackground(Palette::selection());
        selected.append({static_cast<int>(range->location), static_cast<int>(range->length), format});
    }
    laidOut(width() - leadingInset()).draw(&painter, QPointF(leadingInset(), topSpace()), selected);
}

void ManuscriptParagraphText::setSelection(ManuscriptTextSelection *selection, int index)
{
    // Without this, the former selection would go on repainting the widget, and joining the same
    // one twice would connect it twice.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection;
    m_selectionIndex = index;
    setFocusPolicy(selection ? Qt::ClickFocus : Qt::NoFocus);
    if (selection) {
        setCursor(Qt::IBeamCursor);
        connect(selection, &ManuscriptTextSelection::changed, this, qOverload<>(&QWidget::update));
    } else {
        unsetCursor();
    }
}

ManuscriptTextSelection *ManuscriptParagraphText::selection() const
{
    return m_selection;
}

qsizetype ManuscriptParagraphText::cursorPositionAt(QPointF point) const
{
    if (m_display.text.isEmpty())
        return 0;
    QTextLayout &layout = laidOut(width() - leadingInset());
    const QPointF at = point - QPointF(leadingInset(), topSpace());
    // The line whose band, with half the gap on each side, holds the point.
    QTextLine line = layout.lineAt(layout.lineCount() - 1);
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine candidate = layout.lineAt(i);
        if (at.y() < candidate.y() + candidate.height() + lineGap() / 2) {
            line = candidate;
            break;
        }
    }
    return line.xToCursor(at.x());
}

void ManuscriptParagraphText::mousePressEvent(QMouseEvent *event)
{
    if (!m_selection || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // Shift is passed on with the position; what it does to the range is left to the selection.
    m_selection->press(this, cursorPositionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void ManuscriptParagraphText::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_selection || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const QPoint global = event->globalPosition().toPoint();
    // Scrolls first, so the selection gets the pointer with the view already moved. The point is
    // global because a drag can leave this paragraph.
    scrollViewTowardsDrag(this, global);
    m_selection->dragTo(global);
}

void ManuscriptParagraphText::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_selection || event->button() != Qt::LeftButton || m_display.text.isEmpty()) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    // The word under the pointer, from the word boundary before it to the one after.
    const qsizetype position = cursorPositionAt(event->position());
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, m_display.text);
    words.setPosition(position);
    // In "one two", position 5 goes back to 4, while 4 is itself a boundary and stays. The end, 7,
    // is a boundary with no word after it, so it steps back to 4 and takes the last word. The
    // finder gives -1 when nothing precedes, which becomes 0.
    const qsizetype start = words.isAtBoundary() && position < m_display.text.size()
        ? position
        : std::max<qsizetype>(0, words.toPreviousBoundary());
    // Puts the finder back on a valid place after a failed step backwards, so the search for the
    // end starts from the word's start.
    words.setPosition(start);
    const qsizetype end = words.toNextBoundary();
    if (end > start)
        m_selection->selectRange(this, {start, end - start});
}

// Keys not handled here go to QWidget, which leaves them ignored, so a parent such as the scroll
// view can still use them.
void ManuscriptParagraphText::keyPressEvent(QKeyEvent *event)
{
    if (!m_selection) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Copy))
        m_selection->copy();
    else if (event->matches(QKeySequence::SelectAll))
        m_selection->selectAll();
    else if (event->matches(QKeySequence::SelectNextChar))
        m_selection->moveCaret(true);
    else if (event->matches(QKeySequence::SelectPreviousChar))
        m_selection->moveCaret(false);
    else
        QWidget::keyPressEvent(event);
}

} // namespace scrivet
