#include "design/LongText.h"

#include "core/GrowingText.h"
#include "core/WorkPool.h"
#include "design/SelectionColors.h"
#include "design/core/WorkerFont.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextBoundaryFinder>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>

namespace scrivet {

namespace {

// What a page's document needs besides its text.
struct PageSetting {
    QFont font;
    double lineSpacing = 0;
    LongText::DocumentStyle style;
    std::shared_ptr<const LongText::Writer> writer;
    QColor ink;
};

using PageBounds = detail::LongTextPageBounds;

// A paragraph that would take a page past this length is cut, after a space
// where it has one, so no page costs more than a few milliseconds to lay out.
constexpr qsizetype longestPage = 2 * LongText::pageLength;
// Laid-out pages kept beyond those painted last.
constexpr qsizetype keptDocuments = 32;

// The line breaks in `text`, counted in a plain loop the compiler turns into
// vector instructions, several times faster than QStringView::count.
qsizetype lineBreaksIn(QStringView text)
{
    qsizetype breaks = 0;
    for (const char16_t *at = text.utf16(), *end = at + text.size(); at < end; ++at)
        breaks += *at == u'\n';
    return breaks;
}

// Where a page starting at `from` ends inside a paragraph longer than a
// page: after the last space between a page's length and the longest page,
// else at the last character boundary before the longest page.
qsizetype cutInParagraph(QStringView text, qsizetype from)
{
    const qsizetype last = from + longestPage;
    for (qsizetype at = last; at > from + LongText::pageLength; --at) {
        if (text[at - 1].isSpace())
            return at;
    }
    // Whether a boundary falls before a unit depends on that unit and those
    // before it: the page's own units and the one after tell.
    const QStringView looked = text.sliced(from, longestPage + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, looked.data(), looked.size());
    finder.setPosition(longestPage);
    const qsizetype boundary = finder.isAtBoundary() ? longestPage : finder.toPreviousBoundary();
    return from + (boundary > 0 ? boundary : longestPage);
}

// The pages `text` is cut into from `from` on (the start of a page, whose
// first paragraph is the text's `firstParagraph`th and began on the page
// before when `goesOn`): the whole text when it is short, else pages that
// each end at a line break (the break itself belongs to no page) or, within
// a paragraph longer than a page, at a cut. Every page but the last is cut
// with all the text it looks at there, so a text that grows is cut as it
// would be whole.
QList<PageBounds> pagesOf(const QString &text, qsizetype from, qsizetype firstParagraph, bool goesOn)
{
    if (from == 0 && text.size() < LongText::measureAsideFrom)
        return {{0, text.size(), lineBreaksIn(text) + 1, 0, false, false}};
    QList<PageBounds> pages;
    pages.reserve((text.size() - from) / LongText::pageLength + 1);
    const QStringView whole(text);
    for (;;) {
        qsizetype end = text.size();
        bool breakAfter = false;
        if (from + LongText::pageLength < text.size()) {
            // Only as far as the longest page is looked at, so a text without
            // line breaks is not searched to its end for each page.
            const qsizetype searched = std::min(text.size(), from + longestPage) - (from + LongText::pageLength);
            const qsizetype found = whole.sliced(from + LongText::pageLength, searched).indexOf(u'\n');
            if (found >= 0) {
                end = from + LongText::pageLength + found;
                breakAfter = true;
            } else if (from + longestPage < text.size()) {
                end = cutInParagraph(whole, from);
            }
        }
        const qsizetype paragraphs = lineBreaksIn(whole.sliced(from, end - from)) + 1;
        pages.append({from, end - from, paragraphs, firstParagraph, goesOn, breakAfter});
        if (end >= text.size())
            return pages;
        from = breakAfter ? end + 1 : end;
        firstParagraph += paragraphs - (breakAfter ? 0 : 1);
        goesOn = !breakAfter;
    }
}

std::unique_ptr<QTextDocument> pageDocument(const LongText::WrittenPage &page, const PageSetting &setting)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(setting.font);
    document->setDocumentMargin(0);
    if (setting.writer) {
        setting.writer->write(*document, page, setting.font, setting.ink);
        return document;
    }
    document->setPlainText(page.text.toString());
    if (setting.lineSpacing > 0) {
        QTextCursor cursor(document.get());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(setting.lineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(format);
    }
    if (setting.style)
        setting.style(*document, page.text, setting.font, setting.ink);
    return document;
}

// The laid-out height at `width` of each of `pages` (bounds in `text`),
// spacing after its last line included; between pages the measure stops
// when asked to. Empty when stopped.
QList<double> measurePages(const QString &text, const QList<PageBounds> &pages, const PageSetting &setting, int width,
                           const std::atomic_bool &stop)
{
    QList<double> heights;
    heights.reserve(pages.size());
    for (const PageBounds &page : pages) {
        if (stop.load())
            return {};
        const auto document =
            pageDocument({QStringView(text).sliced(page.from, page.length), page.firstParagraph, page.goesOn}, setting);
        document->setTextWidth(width);
        heights.append(document->size().height());
    }
    return heights;
}

// A key that moves the caret and keeps the selection's anchor where it is,
// and the move it makes, as text boxes read them.
struct SelectionKey {
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation move;
};

constexpr SelectionKey selectionKeys[] = {
    {QKeySequence::SelectNextChar, QTextCursor::NextCharacter},
    {QKeySequence::SelectPreviousChar, QTextCursor::PreviousCharacter},
    {QKeySequence::SelectNextWord, QTextCursor::NextWord},
    {QKeySequence::SelectPreviousWord, QTextCursor::PreviousWord},
    {QKeySequence::SelectNextLine, QTextCursor::Down},
    {QKeySequence::SelectPreviousLine, QTextCursor::Up},
    {QKeySequence::SelectStartOfLine, QTextCursor::StartOfLine},
    {QKeySequence::SelectEndOfLine, QTextCursor::EndOfLine},
    {QKeySequence::SelectStartOfBlock, QTextCursor::StartOfBlock},
    {QKeySequence::SelectEndOfBlock, QTextCursor::EndOfBlock},
    {QKeySequence::SelectStartOfDocument, QTextCursor::Start},
    {QKeySequence::SelectEndOfDocument, QTextCursor::End},
};

} // namespace

LongText::LongText(const QFont &font, const QColor &color, double lineSpacing, bool selectable, int topGap,
                   QWidget *parent)
    : QWidget(parent)
    , m_lineSpacing(lineSpacing)
    , m_topGap(topGap)
    , m_selectable(selectable)
{
    m_pages.emplace_back();
    setFont(font);
    setAutoFillBackground(false);
    applySelectionColors(this);
    setTextColor(color);
    if (selectable) {
        setFocusPolicy(Qt::ClickFocus);
        setCursor(Qt::IBeamCursor);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

LongText::~LongText()
{
    stopMeasuresBut();
}

void LongText::setText(const QString &text)
{
    if (text == m_text)
        return;
    // A long text that only grows (a reply streaming in) keeps its pages but
    // the last, with their documents: only the new text is cut into pages.
    if (m_pages.size() > 1 && text.size() > m_text.size() && QStringView(text).startsWith(m_text)) {
        m_text = text;
        cutGrownText();
    } else {
        m_text = text;
        cutWholeText();
    }
    textChanged();
}

void LongText::appendText(QStringView added)
{
    if (added.isEmpty())
        return;
    // The accessible name holds the text too: it lets go first, so the text
    // grows in place rather than being copied whole.
    setAccessibleName(QString());
    reserveToGrow(m_text, added.size());
    m_text.append(added);
    if (m_pages.size() > 1)
        cutGrownText();
    else
        cutWholeText();
    textChanged();
}

void LongText::cutGrownText()
{
    Page last = std::move(m_pages.back());
    m_paragraphs -= last.paragraphs;
    m_pages.pop_back();
    const qsizetype kept = qsizetype(m_pages.size());
    cutPagesFrom(last.from, last.firstParagraph, last.goesOn);
    growDocument(kept, std::move(last));
    // The pages kept keep their heights, and the measures still running go
    // on: what they measure of the pages kept still counts. The pages cut anew
    // are measured next.
    for (QList<double> &heights : m_pageHeights) {
        if (heights.size() > kept)
            heights.resize(kept);
    }
    m_pagesWidth = -1;
    m_heights.clear();
    updateGeometry();
}

void LongText::growDocument(qsizetype page, Page grown)
{
    // A page cut anew from where it started holds its old text and then
    // some: a plain page's document takes the text added at its end, and
    // keeps its laid-out paragraphs, so a page that grows at each append is
    // laid out again only where it grew.
    Page &cut = m_pages[size_t(page)];
    if (!grown.document || m_writer || m_documentStyle || cut.length < grown.length)
        return;
    // In one edit the cursor keeps no place across the line: out of one, it
    // would find where it stands after each move and each insert, shaping the
    // grown paragraph's line and analysing the whole paragraph again beside
    // the layout that does so anyway.
    QTextCursor end(grown.document.get());
    end.beginEditBlock();
    end.movePosition(QTextCursor::End);
    end.insertText(QStringView(m_text).sliced(cut.from + grown.length, cut.length - grown.length).toString());
    end.endEditBlock();
    cut.document = std::move(grown.document);
    cut.lastUsed = grown.lastUsed;
}

void LongText::cutWholeText()
{
    m_paragraphs = 0;
    m_pages.clear();
    cutPagesFrom(0, 0, false);
    forgetMeasures();
}

LongText::CutText LongText::cut(const QString &text)
{
    return {text, pagesOf(text, 0, 0, false)};
}

void LongText::setText(CutText cut)
{
    m_text = std::move(cut.text);
    m_paragraphs = 0;
    m_pages.clear();
    takePages(cut.pages, true);
    forgetMeasures();
    textChanged();
}

void LongText::cutPagesFrom(qsizetype from, qsizetype firstParagraph, bool goesOn)
{
    takePages(pagesOf(m_text, from, firstParagraph, goesOn), from == 0);
}

void LongText::takePages(const QList<PageBounds> &pages, bool whole)
{
    // A text that grows adds a page or two at a time: the vector grows as it
    // will, not to the exact size each time.
    if (whole)
        m_pages.reserve(size_t(pages.size()));
    for (const PageBounds &bounds : pages) {
        Page &page = m_pages.emplace_back();
        page.from = bounds.from;
        page.length = bounds.length;
        page.paragraphs = bounds.paragraphs;
        page.firstParagraph = bounds.firstParagraph;
        page.goesOn = bounds.goesOn;
        page.breakAfter = bounds.breakAfter;
        m_paragraphs += page.paragraphs;
    }
}

void LongText::textChanged()
{
    setAccessibleName(m_text);
    m_anchor.reset();
    m_cursor = {};
    m_dragging = false;
    update();
}

void LongText::forgetMeasures()
{
    m_pagesWidth = -1;
    m_heights.clear();
    m_pageHeights.clear();
    stopMeasuresBut();
    updateGeometry();
}

void LongText::stopMeasuresBut(std::optional<int> width) const
{
    for (auto measure = m_measuring.begin(); measure != m_measuring.end();) {
        if (measure.key() == width) {
            ++measure;
            continue;
        }
        measure.value()->store(true);
        measure = m_measuring.erase(measure);
    }
}

void LongText::setHighlight(qsizetype start, qsizetype length, const QColor &color)
{
    const qsizetype shown = std::max<qsizetype>(length, 0);
    if (start == m_highlight.start && shown == m_highlight.length && color == m_highlight.color)
        return;
    m_highlight = {start, shown, color};
    update();
}

void LongText::setDocumentStyle(DocumentStyle style)
{
    m_documentStyle = std::move(style);
    for (Page &page : m_pages)
        page.document.reset();
    forgetMeasures();
    update();
}

void LongText::setWriter(std::shared_ptr<const Writer> writer)
{
    m_writer = std::move(writer);
    for (Page &page : m_pages)
        page.document.reset();
    forgetMeasures();
    update();
}

void LongText::setTextColor(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
    update();
}

LongText::WrittenPage LongText::writtenPage(qsizetype page) const
{
    const Page &held = m_pages[size_t(page)];
    return {QStringView(m_text).sliced(held.from, held.length), held.firstParagraph, held.goesOn};
}

QTextDocument &LongText::documentOf(qsizetype page) const
{
    Page &held = m_pages[size_t(page)];
    if (!held.document)
        held.document = pageDocument(
            writtenPage(page), {font(), m_lineSpacing, m_documentStyle, m_writer, palette().color(QPalette::Text)});
    held.lastUsed = m_paints;
    return *held.document;
}

QTextDocument &LongText::laidOut(qsizetype page) const
{
    QTextDocument &document = documentOf(page);
    if (document.textWidth() != m_pagesWidth) {
        document.setTextWidth(m_pagesWidth);
        m_pages[size_t(page)].height = document.size().height();
    }
    return document;
}

void LongText::forgetUnusedDocuments() const
{
    std::vector<Page *> held;
    for (Page &page : m_pages) {
        if (page.document && page.lastUsed != m_paints)
            held.push_back(&page);
    }
    if (qsizetype(held.size()) <= keptDocuments)
        return;
    std::sort(held.begin(), held.end(), [](const Page *a, const Page *b) { return a->lastUsed < b->lastUsed; });
    for (size_t i = 0; i + keptDocuments < held.size(); ++i)
        held[i]->document.reset();
}

qsizetype LongText::laidOutPages() const
{
    return std::count_if(m_pages.begin(), m_pages.end(), [](const Page &page) { return page.document != nullptr; });
}

qsizetype LongText::laidOutLength() const
{
    qsizetype length = 0;
    for (const Page &page : m_pages)
        length += page.document ? page.length : 0;
    return length;
}

void LongText::placePagesAt(int width) const
{
    width = std::max(width, 1);
    if (width == m_pagesWidth)
        return;
    m_pagesWidth = width;
    const QList<double> measured = m_pageHeights.value(width);
    // Pages neither laid out nor measured at this width take an estimate:
    // lines from the average character width, plus one for each paragraph.
    const QFontMetricsF metrics(font());
    const double perLine = metrics.lineSpacing() + std::max(0.0, m_lineSpacing);
    const double charactersPerLine = std::max(1.0, width / std::max(1.0, metrics.averageCharWidth()));
    for (size_t i = 0; i < m_pages.size(); ++i) {
        Page &page = m_pages[i];
        if (page.document && page.document->textWidth() == width)
            page.height = page.document->size().height();
        else if (qsizetype(i) < measured.size())
            page.height = measured.at(qsizetype(i));
        else
            page.height = std::ceil(double(page.paragraphs) + double(page.length) / charactersPerLine) * perLine;
    }
}

double LongText::pageHeight(qsizetype page) const
{
    return m_pages[size_t(page)].height;
}

double LongText::pageTop(qsizetype page) const
{
    double top = m_topGap;
    for (qsizetype i = 0; i < page; ++i)
        top += pageHeight(i);
    return top;
}

void LongText::paintEvent(QPaintEvent *event)
{
    ++m_paints;
    placePagesAt(width());
    QPainter painter(this);
    const QRectF area = event->rect();
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    QAbstractTextDocumentLayout::Selection selection;
    const bool selecting = m_anchor && *m_anchor != m_cursor;
    if (selecting) {
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
        selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
        QStyleOption option;
        option.initFrom(this);
        if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    }
    const Spot first = selecting ? std::min(*m_anchor, m_cursor) : Spot{};
    const Spot last = selecting ? std::max(*m_anchor, m_cursor) : Spot{};
    double top = m_topGap;
    // Whether a page laid out here takes another height than it was placed
    // with: until the text is measured, the block's height counts it so.
    bool replaced = false;
    for (qsizetype i = 0; i < qsizetype(m_pages.size()) && top < area.bottom() + 1; ++i) {
        if (top + pageHeight(i) <= area.top()) {
            top += pageHeight(i);
            continue;
        }
        const double placed = pageHeight(i);
        QTextDocument &document = laidOut(i);
        replaced = replaced || pageHeight(i) != placed;
        context.selections.clear();
        const Page &page = m_pages[size_t(i)];
        const qsizetype marksFrom = std::max(m_highlight.start, page.from);
        const qsizetype marksTo = std::min(m_highlight.start + m_highlight.length, page.from + page.length);
        if (marksFrom < marksTo) {
            QAbstractTextDocumentLayout::Selection marked;
            marked.format.setBackground(m_highlight.color);
            marked.cursor = QTextCursor(&document);
            marked.cursor.setPosition(int(marksFrom - page.from));
            marked.cursor.setPosition(int(marksTo - page.from), QTextCursor::KeepAnchor);
            context.selections.append(marked);
        }
        if (selecting && first.page <= i && i <= last.page) {
            selection.cursor = QTextCursor(&document);
            selection.cursor.setPosition(first.page == i ? first.position : 0);
            selection.cursor.setPosition(last.page == i ? last.position : document.characterCount() - 1,
                                         QTextCursor::KeepAnchor);
            context.selections.append(selection);
        }
        painter.save();
        painter.translate(0, top);
        context.clip = area.translated(0, -top);
        painter.setClipRect(context.clip, Qt::IntersectClip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        top += m_pages[size_t(i)].height;
    }
    forgetUnusedDocuments();
    if (replaced && !m_heights.contains(width()))
        updateGeometry();
}

LongText::Spot LongText::spotAt(QPointF point) const
{
    placePagesAt(width());
    double top = m_topGap;
    qsizetype page = 0;
    for (; page + 1 < qsizetype(m_pages.size()); ++page) {
        if (point.y() < top + pageHeight(page))
            break;
        top += pageHeight(page);
    }
    const int position = laidOut(page).documentLayout()->hitTest(QPointF(point.x(), point.y() - top), Qt::FuzzyHit);
    return {page, std::max(position, 0)};
}

void LongText::select(Spot anchor, Spot cursor)
{
    const bool taking = !m_anchor;
    m_anchor = anchor;
    m_cursor = cursor;
    m_verticalX.reset();
    update();
    if (taking)
        emit selectionTaken();
}

void LongText::clearSelection()
{
    if (!m_anchor)
        return;
    m_anchor.reset();
    m_verticalX.reset();
    m_dragging = false;
    update();
}

bool LongText::extendSelectionBy(const QKeyEvent *event)
{
    const auto *found = std::find_if(std::begin(selectionKeys), std::end(selectionKeys),
                                     [event](const SelectionKey &key) { return event->matches(key.key); });
    if (found == std::end(selectionKeys))
        return false;
    placePagesAt(width());
    const bool vertical = found->move == QTextCursor::Up || found->move == QTextCursor::Down;
    const int x = vertical ? m_verticalX.value_or(caretX()) : 0;
    select(m_anchor.value_or(m_cursor), movedCursor(found->move, x));
    if (vertical)
        m_verticalX = x;
    putSelectionOnSelectionClipboard();
    emit caretMoved(caretRect());
    return true;
}

LongText::Spot LongText::movedCursor(QTextCursor::MoveOperation move, int x) const
{
    const qsizetype last = qsizetype(m_pages.size()) - 1;
    if (move == QTextCursor::Start)
        return {0, 0};
    if (move == QTextCursor::End)
        return {last, documentOf(last).characterCount() - 1};
    // Within the page the document moves the caret; from a page's edge it
    // crosses the line break between pages into the page beside it.
    QTextDocument &document = laidOut(m_cursor.page);
    const int end = document.characterCount() - 1;
    QTextCursor cursor(&document);
    cursor.setPosition(std::clamp(m_cursor.position, 0, end));
    cursor.setVerticalMovementX(x);
    if (cursor.movePosition(move) && cursor.position() != m_cursor.position)
        return {m_cursor.page, cursor.position()};
    const bool forward =
        move == QTextCursor::NextCharacter || move == QTextCursor::NextWord || move == QTextCursor::Down;
    const bool back =
        move == QTextCursor::PreviousCharacter || move == QTextCursor::PreviousWord || move == QTextCursor::Up;
    // Between the pages of one cut paragraph no line break stands: the end of
    // one page and the start of the next are the same place, so a character
    // move passes over the character beyond it.
    const bool overCut = move == QTextCursor::NextCharacter || move == QTextCursor::PreviousCharacter;
    if (forward && m_cursor.page < last) {
        if (move == QTextCursor::Down)
            return spotOnEdgeLine(m_cursor.page + 1, x, false);
        const bool cut = overCut && !m_pages[size_t(m_cursor.page)].breakAfter;
        return {m_cursor.page + 1, cut ? std::min(1, documentOf(m_cursor.page + 1).characterCount() - 1) : 0};
    }
    if (back && m_cursor.page > 0) {
        if (move == QTextCursor::Up)
            return spotOnEdgeLine(m_cursor.page - 1, x, true);
        const int end = documentOf(m_cursor.page - 1).characterCount() - 1;
        const bool cut = overCut && !m_pages[size_t(m_cursor.page - 1)].breakAfter;
        return {m_cursor.page - 1, cut ? std::max(0, end - 1) : end};
    }
    // Down from the last line goes to the end of the text, up from the first
    // to its start.
    if (move == QTextCursor::Down)
        return {m_cursor.page, end};
    if (move == QTextCursor::Up)
        return {m_cursor.page, 0};
    return m_cursor;
}

LongText::Spot LongText::spotOnEdgeLine(qsizetype page, int x, bool lastLine) const
{
    const QTextDocument &document = laidOut(page);
    const QTextBlock block = lastLine ? document.lastBlock() : document.firstBlock();
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return {page, block.position()};
    const QTextLine line = layout->lineAt(lastLine ? layout->lineCount() - 1 : 0);
    return {page, block.position() + line.xToCursor(x - layout->position().x())};
}

int LongText::caretX() const
{
    const QTextDocument &document = laidOut(m_cursor.page);
    const QTextBlock block = document.findBlock(m_cursor.position);
    const QTextLayout *layout = block.layout();
    const int inBlock = m_cursor.position - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    return line.isValid() ? qRound(layout->position().x() + line.cursorToX(inBlock)) : 0;
}

QRect LongText::caretRect() const
{
    const QTextDocument &document = laidOut(m_cursor.page);
    const QTextBlock block = document.findBlock(m_cursor.position);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(m_cursor.position - block.position()) : QTextLine();
    const double top = pageTop(m_cursor.page) + (line.isValid() ? layout->position().y() + line.y() : 0.0);
    const double height = line.isValid() ? line.height() : QFontMetricsF(font()).height();
    return QRect(caretX(), int(std::floor(top)), 1, int(std::ceil(height)));
}

void LongText::selectUnit(QPointF point, QTextCursor::SelectionType unit)
{
    const Spot spot = spotAt(point);
    QTextDocument &document = laidOut(spot.page);
    QTextCursor cursor(&document);
    cursor.setPosition(spot.position);
    cursor.select(unit);
    Spot end{spot.page, cursor.selectionEnd()};
    if (unit == QTextCursor::BlockUnderCursor || unit == QTextCursor::LineUnderCursor) {
        // A whole paragraph is taken with its line break, as text editors do.
        cursor.setPosition(spot.position);
        cursor.movePosition(QTextCursor::StartOfBlock);
        Spot start{spot.page, cursor.position()};
        cursor.movePosition(QTextCursor::EndOfBlock);
        end.position = cursor.position() + 1;
        // A paragraph cut into pages is taken whole: from its start in the
        // last paragraph of an earlier page to its end in the first
        // paragraph of a later one.
        while (start.position == 0 && start.page > 0 && !m_pages[size_t(start.page - 1)].breakAfter) {
            --start.page;
            start.position = documentOf(start.page).lastBlock().position();
        }
        const qsizetype last = qsizetype(m_pages.size()) - 1;
        while (end.position >= documentOf(end.page).characterCount() && end.page < last &&
               !m_pages[size_t(end.page)].breakAfter) {
            ++end.page;
            const QTextBlock first = documentOf(end.page).firstBlock();
            end.position = first.position() + first.length();
        }
        if (end.position >= documentOf(end.page).characterCount()) {
            end = end.page < last ? Spot{end.page + 1, 0} : Spot{end.page, documentOf(end.page).characterCount() - 1};
        }
        select(start, end);
        return;
    }
    select({spot.page, cursor.selectionStart()}, end);
}

void LongText::mousePressEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    const bool thirdClick =
        QDateTime::currentMSecsSinceEpoch() - m_doubleClickAt < QApplication::doubleClickInterval() &&
        (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    m_doubleClickAt = 0;
    if (thirdClick) {
        selectUnit(point, QTextCursor::BlockUnderCursor);
        return;
    }
    const Spot spot = spotAt(point);
    if ((event->modifiers() & Qt::ShiftModifier) && m_anchor)
        select(*m_anchor, spot);
    else
        select(spot, spot);
    m_dragging = true;
}

void LongText::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    select(m_anchor.value_or(m_cursor), spotAt(event->position()));
}

void LongText::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    putSelectionOnSelectionClipboard();
}

void LongText::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    selectUnit(event->position(), QTextCursor::WordUnderCursor);
    m_doubleClickAt = QDateTime::currentMSecsSinceEpoch();
    m_doubleClickPoint = event->position();
    putSelectionOnSelectionClipboard();
}

void LongText::keyPressEvent(QKeyEvent *event)
{
    if (m_selectable && event->matches(QKeySequence::Copy)) {
        copy();
    } else if (m_selectable && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        putSelectionOnSelectionClipboard();
    } else if (!m_selectable || !extendSelectionBy(event)) {
        QWidget::keyPressEvent(event);
    }
}

std::unique_ptr<QMenu> LongText::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    if (m_menuAddition)
        m_menuAddition(*menu);
    QAction *copying = menu->addAction(QStringLiteral("Copy"), this, &LongText::copy);
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(m_anchor && *m_anchor != m_cursor);
    QAction *all = menu->addAction(QStringLiteral("Select All"), this, &LongText::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    return menu;
}

void LongText::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_selectable) {
        QWidget::contextMenuEvent(event);
        return;
    }
    makeContextMenu()->exec(event->globalPos());
}

void LongText::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        for (Page &page : m_pages) {
            page.document.reset();
            page.height = -1;
        }
        forgetMeasures();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ActivationChange)
        update();
}

void LongText::selectAll()
{
    const qsizetype last = qsizetype(m_pages.size()) - 1;
    select({0, 0}, {last, documentOf(last).characterCount() - 1});
}

QString LongText::pageText(qsizetype page, int from, int to) const
{
    QTextCursor cursor(&documentOf(page));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selection().toPlainText();
}

QString LongText::selectedText() const
{
    if (!m_anchor || *m_anchor == m_cursor)
        return {};
    const Spot first = std::min(*m_anchor, m_cursor);
    const Spot last = std::max(*m_anchor, m_cursor);
    if (first.page == last.page)
        return pageText(first.page, first.position, last.position);
    QString text = pageText(first.page, first.position, documentOf(first.page).characterCount() - 1);
    // The pages between are taken as the writer shows them, without a
    // document each.
    for (qsizetype page = first.page + 1; page < last.page; ++page) {
        if (m_pages[size_t(page - 1)].breakAfter)
            text += u'\n';
        if (m_writer)
            text += m_writer->shownText(writtenPage(page));
        else
            text += writtenPage(page).text;
    }
    if (m_pages[size_t(last.page - 1)].breakAfter)
        text += u'\n';
    return text + pageText(last.page, 0, last.position);
}

void LongText::copy() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void LongText::putSelectionOnSelectionClipboard() const
{
    QClipboard *clipboard = QApplication::clipboard();
    const QString text = selectedText();
    if (clipboard->supportsSelection() && !text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}

int LongText::heightForWidth(int width) const
{
    // A text of a fixed width takes only that width, whatever width a
    // layout asks about: a measure at another would be of no use.
    if (minimumWidth() == maximumWidth())
        width = maximumWidth();
    width = std::max(width, 1);
    const auto found = m_heights.constFind(width);
    if (found != m_heights.cend())
        return *found + m_topGap;
    if (m_pages.size() == 1) {
        placePagesAt(width);
        const int height = int(std::ceil(laidOut(0).size().height() - std::max(0.0, m_lineSpacing)));
        rememberHeight(width, std::max(height, QFontMetrics(font()).height()));
        return m_heights.value(width) + m_topGap;
    }
    // The pages a paint places last are laid out first: their heights then
    // count as measured, so a text streaming in that was measured up to them
    // is measured to its end without a worker.
    const int estimate = m_pageHeights.value(width).size() < qsizetype(m_pages.size()) ? estimatedHeight(width) : 0;
    measureAside(width);
    const auto measured = m_heights.constFind(width);
    return (measured != m_heights.cend() ? *measured : estimate) + m_topGap;
}

int LongText::measureNow(int width) const
{
    const auto measure = pageDocument(
        {m_text, 0, false}, {font(), m_lineSpacing, m_documentStyle, m_writer, palette().color(QPalette::Text)});
    measure->setTextWidth(std::max(width, 1));
    // The spacing after the last line is not part of the text's height.
    const int lines = int(std::ceil(measure->size().height() - std::max(0.0, m_lineSpacing)));
    return std::max(lines, QFontMetrics(font()).height()) + m_topGap;
}

void LongText::rememberHeight(int width, int height) const
{
    if (m_heights.size() > 8)
        m_heights.clear();
    m_heights.insert(width, height);
}

int LongText::estimatedHeight(int width) const
{
    // The pages as a paint places them at this width: measured or laid out,
    // with the height they take, the rest from their length and paragraphs.
    // The last two are laid out here, as that is where a text streaming in is
    // seen and where an append cuts the pages anew (a page that fills hands
    // its tail to a new last one): the block then ends where the text's last
    // line does. A page laid out already costs nothing.
    placePagesAt(width);
    for (qsizetype page = std::max<qsizetype>(qsizetype(m_pages.size()) - 2, 0); page < qsizetype(m_pages.size());
         ++page)
        laidOut(page);
    double height = 0;
    for (const Page &page : m_pages)
        height += page.height;
    return int(std::ceil(height));
}

void LongText::measureAside(int width) const
{
    // A text of a fixed width is measured at that width only: a measure at a
    // width it had before is of no use, and would keep the pool from this one.
    if (minimumWidth() == maximumWidth())
        stopMeasuresBut(width);
    if (m_measuring.contains(width))
        return;
    const qsizetype measuredBefore = m_pageHeights.value(width).size();
    const qsizetype first = takeLaidOutHeights(width);
    if (first == qsizetype(m_pages.size())) {
        rememberMeasuredHeight(width);
        // Known from its laid-out pages: told once the layout asking is done,
        // as a measure's end is.
        if (first > measuredBefore)
            QMetaObject::invokeMethod(
                const_cast<LongText *>(this), [this, width] { emit const_cast<LongText *>(this)->measured(width); },
                Qt::QueuedConnection);
        return;
    }
    const auto stop = std::make_shared<std::atomic_bool>(false);
    m_measuring.insert(width, stop);
    // Only the pages without a height at this width are measured: a text that
    // grew costs the measure its new pages. Their text is copied out, so the
    // widget's text grows in place while they are measured; a text measured
    // whole is shared instead, as the copy would cost the main thread more.
    const qsizetype offset = m_pages[size_t(first)].from;
    QList<PageBounds> pages;
    QList<std::pair<qsizetype, qsizetype>> measured;
    pages.reserve(qsizetype(m_pages.size()) - first);
    measured.reserve(pages.capacity());
    for (size_t i = size_t(first); i < m_pages.size(); ++i) {
        const Page &page = m_pages[i];
        pages.append(
            {page.from - offset, page.length, page.paragraphs, page.firstParagraph, page.goesOn, page.breakAfter});
        measured.append({page.from, page.length});
    }
    const QString text = offset == 0 ? m_text : m_text.sliced(offset);
    // The worker lays out with fonts of its own: a copy of the widget's would
    // share the font-engine cache the paints fill.
    const PageSetting setting{workerFont(font()), m_lineSpacing, m_documentStyle,
                              m_writer ? m_writer->forWorker() : nullptr, palette().color(QPalette::Text)};
    // The answer changes this widget's geometry, which a const question cannot.
    auto *self = const_cast<LongText *>(this);
    auto *watcher = new QFutureWatcher<QList<double>>(self);
    connect(watcher, &QFutureWatcher<QList<double>>::finished, self, [self, watcher, width, first, measured, stop] {
        watcher->deleteLater();
        if (!stop->load())
            self->takeMeasure(width, first, measured, watcher->result());
    });
    // The threads start from a zero timer, once the events already waiting
    // (the paint that shows the text among them) are handled: started at
    // once, they would compete with that frame for the processors. A measure
    // stopped before then does not start.
    auto *start = new QTimer(watcher);
    start->setSingleShot(true);
    connect(start, &QTimer::timeout, watcher, [watcher, text, pages, setting, width, stop] {
        if (stop->load()) {
            watcher->deleteLater();
            return;
        }
        watcher->setFuture(QtConcurrent::run(workPool(), [text, pages, setting, width, stop] {
            return measurePages(text, pages, setting, width, *stop);
        }));
    });
    start->start(0);
}

qsizetype LongText::takeLaidOutHeights(int width) const
{
    // The pages after those measured that hold a document laid out at this
    // width give its height, as a measure would: the pages a text grew by
    // at its end, laid out where it is seen.
    QList<double> known = m_pageHeights.value(width);
    const qsizetype measured = known.size();
    for (qsizetype page = measured; page < qsizetype(m_pages.size()); ++page) {
        const QTextDocument *document = m_pages[size_t(page)].document.get();
        if (!document || document->textWidth() != width)
            break;
        known.append(document->size().height());
    }
    if (known.size() > measured) {
        if (m_pageHeights.size() > 3 && !m_pageHeights.contains(width))
            m_pageHeights.clear();
        m_pageHeights.insert(width, known);
    }
    return known.size();
}

void LongText::rememberMeasuredHeight(int width) const
{
    double total = 0;
    for (double height : m_pageHeights.value(width))
        total += height;
    rememberHeight(width,
                   std::max(int(std::ceil(total - std::max(0.0, m_lineSpacing))), QFontMetrics(font()).height()));
}

void LongText::takeMeasure(int width, qsizetype first, const QList<std::pair<qsizetype, qsizetype>> &pages,
                           const QList<double> &heights)
{
    if (!m_measuring.remove(width))
        return;
    // The text may have grown meanwhile: the heights count for the pages that
    // are still cut as they were measured, the last one cut anew not.
    QList<double> known = m_pageHeights.value(width);
    if (known.size() == first) {
        for (qsizetype i = 0; i < heights.size() && first + i < qsizetype(m_pages.size()); ++i) {
            const Page &page = m_pages[size_t(first + i)];
            if (std::pair(page.from, page.length) != pages[i])
                break;
            known.append(heights[i]);
        }
        if (m_pageHeights.size() > 3 && !m_pageHeights.contains(width))
            m_pageHeights.clear();
        m_pageHeights.insert(width, known);
    }
    if (width == m_pagesWidth)
        m_pagesWidth = -1;
    updateGeometry();
    update();
    // Pages still without a height (the text grew meanwhile) are measured
    // next.
    if (takeLaidOutHeights(width) < qsizetype(m_pages.size())) {
        measureAside(width);
        return;
    }
    rememberMeasuredHeight(width);
    emit measured(width);
}

QSize LongText::sizeHint() const
{
    // The height comes from heightForWidth; measuring at a made-up width
    // would cost a text layout nobody uses.
    const int w = width() > 1 ? width() : 300;
    const auto measured = m_heights.constFind(w);
    return {w, measured != m_heights.cend() ? *measured + m_topGap : minimumSizeHint().height()};
}

QSize LongText::minimumSizeHint() const
{
    return {40, QFontMetrics(font()).height() + m_topGap};
}

void LongText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width the layout did not ask about (the widget placed by hand).
    if (event->size().width() != event->oldSize().width() && heightForWidth(width()) != height())
        updateGeometry();
}

} // namespace scrivet
