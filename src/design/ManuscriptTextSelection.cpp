/*
 * Keeps an anchor and a caret over a list of paragraph texts and turns clicks, drags and key moves
 * into a selection. Each gesture works out new points and hands them to setPoints, which stores
 * them and decides whether to emit changed. Going the other way, a view asks rangeIn for its share
 * and copy joins the texts. Texts and views are parallel lists, so a paragraph must be appended
 * before a view can be attached to its index.
 */
#include "design/ManuscriptTextSelection.h"

#include "design/ManuscriptParagraphText.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBoundaryFinder>

namespace scrivet {

ManuscriptTextSelection::ManuscriptTextSelection(QObject *parent) : QObject(parent)
{
}

int ManuscriptTextSelection::append(const QString &text)
{
    m_texts.append(text);
    // The null slot keeps both lists the same length, so one index serves text and view alike.
    m_views.append(nullptr);
    return static_cast<int>(m_texts.size()) - 1;
}

void ManuscriptTextSelection::attach(ManuscriptParagraphText *view, int index)
{
    // An index that append never gave is ignored, and the view is then not told of this selection.
    if (index < 0 || index >= m_views.size())
        return;
    m_views[index] = view;
    view->setSelection(this, index);
}

void ManuscriptTextSelection::add(ManuscriptParagraphText *view)
{
    attach(view, append(view->display().text));
}

int ManuscriptTextSelection::indexOf(const ManuscriptParagraphText *text) const
{
    // An index only has meaning in the column that gave it, so a view attached to another
    // selection gets -1, as null does.
    return text && text->selection() == this ? text->selectionIndex() : -1;
}

qsizetype ManuscriptTextSelection::lengthOf(int paragraph) const
{
    // value() gives an empty string for an index out of range, so the length is then 0.
    return m_texts.value(paragraph).size();
}

void ManuscriptTextSelection::setPoints(Point anchor, Point caret)
{
    if (anchor == m_anchor && caret == m_caret)
        return;
    const bool wasEmpty = !hasSelection();
    m_anchor = anchor;
    m_caret = caret;
    // A bare caret moving shows no selected text before or after, so the points are stored without
    // a signal. From {0,3} to {0,7} is silent; collapsing a real selection is not.
    if (wasEmpty && !hasSelection())
        return;
    emit changed();
}

void ManuscriptTextSelection::press(const ManuscriptParagraphText *text, qsizetype position, bool extend)
{
    const int index = indexOf(text);
    if (index < 0)
        return;
    const Point point{index, position};
    // Before the first press the anchor is {0,0}, so extending then selects from the top of the
    // column.
    setPoints(extend ? m_anchor : point, point);
}

void ManuscriptTextSelection::dragTo(const QPoint &globalPoint)
{
    // The paragraphs stand in a column: the caret goes into the one whose
    // band holds the point's height, to the end of the one above a gap, or
    // to the start of the first when the point is above them all.
    std::optional<Point> found;
    for (int i = 0; i < m_views.size(); ++i) {
        const ManuscriptParagraphText *text = m_views.at(i);
        if (!text || !text->isVisible())
            continue;
        const QPoint local = text->mapFromGlobal(globalPoint);
        if (local.y() < 0) {
            if (!found)
                found = Point{i, 0};
            // With bands at heights 0 to 20 and 30 to 50, a point at 25 first records the end of
            // paragraph 0, then lies above paragraph 1 and stops here with that end kept.
            break;
        }
        if (local.y() < text->height()) {
            found = Point{i, text->cursorPositionAt(local)};
            break;
        }
        found = Point{i, lengthOf(i)};
    }
    if (found)
        setPoints(m_anchor, *found);
}

void ManuscriptTextSelection::selectRange(const ManuscriptParagraphText *text, TextRange range)
{
    const int index = indexOf(text);
    if (index >= 0)
        setPoints({index, range.location}, {index, range.end()});
}

void ManuscriptTextSelection::selectAll()
{
    if (m_texts.isEmpty())
        return;
    const int last = static_cast<int>(m_texts.size()) - 1;
    setPoints({0, 0}, {last, lengthOf(last)});
}

void ManuscriptTextSelection::moveCaret(bool forward)
{
    if (m_texts.isEmpty())
        return;
    Point caret = m_caret;
    // A whole character at a time, never half of one.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, m_texts.at(caret.paragraph));
    characters.setPosition(caret.position);
    if (forward) {
        // The length is checked first because the finder answers -1 when no boundary is left.
        // Crossing into the next paragraph is a step of its own and passes over no character.
        if (caret.position < lengthOf(caret.paragraph))
            caret.position = characters.toNextBoundary();
        else if (caret.paragraph + 1 < m_texts.size())
            caret = {caret.paragraph + 1, 0};
    } else {
        if (caret.position > 0)
            caret.position = characters.toPreviousBoundary();
        else if (caret.paragraph > 0)
            caret = {caret.paragraph - 1, lengthOf(caret.paragraph - 1)};
    }
    setPoints(m_anchor, caret);
}

std::optional<TextRange> ManuscriptTextSelection::rangeIn(const ManuscriptParagraphText *text) const
{
    if (!hasSelection())
        return std::nullopt;
    const int index = indexOf(text);
    // Points compare by paragraph, then position, so a selection dragged upwards is put in reading
    // order here.
    const Point start = std::min(m_anchor, m_caret);
    const Point end = std::max(m_anchor, m_caret);
    // A view of another column has index -1 and drops out here too, since no point has a negative
    // paragraph.
    if (index < start.paragraph || index > end.paragraph)
        return std::nullopt;
    const qsizetype from = index == start.paragraph ? start.position : 0;
    // From {0,4} to {2,3}, paragraph 0 gives 4 to its end, paragraph 1 its whole text and
    // paragraph 2 gives 0 to 3.
    const qsizetype to = index == end.paragraph ? end.position : lengthOf(index);
    if (to <= from)
        return std::nullopt;
    return TextRange{from, to - from};
}

QString ManuscriptTextSelection::selectedText() const
{
    if (!hasSelection())
        return {};
    const Point start = std::min(m_anchor, m_caret);
    const Point end = std::max(m_anchor, m_caret);
    QStringList parts;
    for (int i = start.paragraph; i <= end.paragraph; ++i) {
        const QString &whole = m_texts.at(i);
        const qsizetype from = i == start.paragraph ? start.position : 0;
        const qsizetype to = i == end.paragraph ? end.position : whole.size();
        // An empty share still counts as a part: from {0,0} to {1,0} the result is the first text
        // followed by the blank line.
        parts.append(whole.mid(from, to - from));
    }
    return parts.join(QStringLiteral("\n\n"));
}

void ManuscriptTextSelection::copy() const
{
    const QString text = selectedText();
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!text.isEmpty() && clipboard)
        clipboard->setText(text);
}

} // namespace scrivet
