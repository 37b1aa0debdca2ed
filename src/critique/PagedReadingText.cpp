/*
 * Shows a long text without laying all of it out at once, by cutting it into pages that each have
 * a text document of their own. setParagraphs makes the pages; painting lays out those in view and
 * drops documents not used for a while. Heights are known per width: a short text is measured on
 * the spot, a longer one is estimated first and measured on a worker, after which takeMeasure
 * corrects the widget's height. A shared stop flag, replaced with every new text or measure, tells
 * a current result from a stale one.
 */
#include "critique/PagedReadingText.h"

#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "design/core/WorkerFont.h"
#include "papercheck/core/InlineMarkdown.h"

#include <QAbstractTextDocumentLayout>
#include <QFontMetricsF>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

namespace scrivet {

namespace {

// Laid-out pages kept beyond those painted last.
constexpr qsizetype keptDocuments = 24;

// Where a paragraph longer than a page is cut: after the last space within
// the page's length, else at the last character boundary before it.
qsizetype pieceEnd(QStringView text)
{
    // The result is at least 1 and at most pageLength for a text longer than a page, so the
    // cutting loop in setParagraphs always moves on and always ends.
    if (text.size() <= PagedReadingText::pageLength)
        return text.size();
    const QStringView page = text.first(PagedReadingText::pageLength);
    const qsizetype space = page.lastIndexOf(u' ');
    // The space stays with the piece before the cut: a last space at index 9 gives a piece of 10
    // units. A space at index 0 is passed over, as it would make a page of that space alone.
    if (space > 0)
        return space + 1;
    // Whether a boundary falls before a unit depends on that unit and those
    // before it, so the page's own units tell.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), page.size() + 1);
    finder.setPosition(page.size());
    const qsizetype boundary = finder.isAtBoundary() ? page.size() : finder.toPreviousBoundary();
    // When one cluster fills the whole page there is no boundary to go back to, and the cut is
    // made at the page's full length; a cut at 0 would never finish.
    return boundary > 0 ? boundary : page.size();
}

// Used on the widget's thread for painting and on the worker for measuring, so it must work from
// its arguments alone. Both get their heights from the same steps, which is why a measured page
// fits the painted one.
std::unique_ptr<QTextDocument> pageDocument(const QList<ClosingLetterBlock> &paragraphs,
                                            const PagedReadingText::Look &look, bool first, int width)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    // Pages are stacked edge to edge, so the default margin would open a gap at every page break
    // and add to the height.
    document->setDocumentMargin(0);
    document->setDefaultFont(look.body);
    QTextCursor cursor(document.get());
    PagedReadingText::write(cursor, paragraphs, look, first);
    // Set once the text is in, so the layout is done for the whole page at its width.
    document->setTextWidth(width);
    return document;
}

} // namespace

PagedReadingText::PagedReadingText(const QList<ClosingLetterBlock> &paragraphs, const Look &look, QWidget *parent)
    : QWidget(parent)
    , m_look(look)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setParagraphs(paragraphs);
}

// Packs paragraphs onto a page until the next would go over pageLength. If that were 1000,
// paragraphs of 600 and 300 would share a page and one of 200 would begin the next, since 900 +
// 200 is too many. One of 2500 without spaces would become 1000, 1000 and 500, and a following one
// of 400 would join that last piece.
void PagedReadingText::setParagraphs(const QList<ClosingLetterBlock> &paragraphs)
{
    // The running worker holds the old flag and stops on it. The new flag is a different object,
    // so a result that was already on its way can be told apart too.
    m_stop->store(true);
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_measuring.clear();
    m_heights.clear();
    m_pages.clear();
    m_length = 0;
    Page page;
    // The very first paragraph has no gap above it. Later pages keep theirs, because their first
    // paragraph follows another one on the page before.
    page.first = true;
    qsizetype filled = 0;
    const auto close = [&] {
        if (!page.paragraphs.isEmpty())
            m_pages.push_back(std::move(page));
        // The page was moved from, so it is made new before it is filled again.
        page = Page();
        filled = 0;
    };
    for (const ClosingLetterBlock &paragraph : paragraphs) {
        m_length += paragraph.text.size();
        if (filled > 0 && filled + paragraph.text.size() > pageLength)
            close();
        QStringView rest(paragraph.text);
        bool whole = true;
        while (rest.size() > pageLength) {
            const qsizetype end = pieceEnd(rest);
            page.paragraphs.append({rest.first(end).toString(), paragraph.isHeading});
            close();
            // The paragraph goes on at the top of the next page, no gap above.
            page.first = true;
            rest = rest.sliced(end);
            whole = false;
        }
        // What is left is never empty: the loop runs while the rest is longer than a page and
        // takes at most a page from it.
        page.paragraphs.append(whole ? paragraph : ClosingLetterBlock{rest.toString(), paragraph.isHeading});
        filled += rest.size();
    }
    close();
    fitHeight();
}

// Only raises the flag and does not wait: the worker has copies of the text and fonts and does not
// touch the widget.
PagedReadingText::~PagedReadingText()
{
    m_stop->store(true);
}

// Writes the paragraphs at the cursor, with no gap above the first one if asked.
void PagedReadingText::write(QTextCursor &cursor, const QList<ClosingLetterBlock> &paragraphs, const Look &look,
                             bool first)
{
    bool began = false;
    for (const ClosingLetterBlock &paragraph : paragraphs) {
        QTextBlockFormat format;
        format.setTopMargin(first ? 0 : (paragraph.isHeading ? look.headingGap : look.paragraphGap));
        format.setLineHeight(paragraph.isHeading ? 100 : look.lineGap,
                             paragraph.isHeading ? QTextBlockFormat::ProportionalHeight
                                                 : QTextBlockFormat::LineDistanceHeight);
        // A new document already has one empty block, which the first paragraph uses, or a blank
        // line would stand on top. The flag is needed besides atStart: after an empty first
        // paragraph the cursor has not moved, and the second would take over its block.
        if (!began && cursor.atStart())
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        began = true;
        first = false;
        // Line breaks inside a paragraph stay line breaks, not new blocks.
        const auto insert = [&cursor](const QString &text, const QTextCharFormat &chars) {
            QString kept = text;
            kept.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(kept, chars);
        };
        QTextCharFormat plain;
        plain.setFont(paragraph.isHeading ? look.heading : look.body);
        plain.setForeground(look.color);
        // Headings are inserted as they are, so Markdown marks in them stay visible as characters.
        if (paragraph.isHeading || !look.inlineMarkdown) {
            insert(paragraph.text, plain);
            continue;
        }
        for (const InlineMarkdown::Run &run : InlineMarkdown::runs(paragraph.text)) {
            // Each run starts from the plain format again, so bold or code does not carry over to
            // the next.
            QTextCharFormat chars = plain;
            if (run.code)
                chars.setFontFamilies({QStringLiteral("monospace")});
            chars.setFontItalic(run.italic);
            if (run.bold)
                chars.setFontWeight(QFont::Bold);
            insert(run.text, chars);
        }
    }
}

qsizetype PagedReadingText::laidOutPages() const
{
    return std::count_if(m_pages.begin(), m_pages.end(), [](const Page &page) { return page.document != nullptr; });
}

// Gives the page's document, building it if it was dropped and laying it out again if the width
// differs. The paint number stamped on it is what forgetUnusedDocuments goes by.
QTextDocument &PagedReadingText::laidOut(qsizetype index, int width) const
{
    Page &page = m_pages[size_t(index)];
    if (!page.document)
        page.document = pageDocument(page.paragraphs, m_look, page.first, width);
    else if (page.document->textWidth() != width)
        page.document->setTextWidth(width);
    page.lastUsed = m_paints;
    return *page.document;
}

// Keeps the 24 documents used last, and those of the present paint even beyond that. With 30 held
// and 3 just painted, the 6 oldest go. Dropping one loses no height, since heights are kept apart
// in m_heights.
void PagedReadingText::forgetUnusedDocuments() const
{
    std::vector<Page *> held;
    for (Page &page : m_pages) {
        if (page.document)
            held.push_back(&page);
    }
    if (qsizetype(held.size()) <= keptDocuments)
        return;
    std::sort(held.begin(), held.end(), [](const Page *a, const Page *b) { return a->lastUsed > b->lastUsed; });
    for (auto it = held.begin() + keptDocuments; it != held.end(); ++it) {
        if ((*it)->lastUsed != m_paints)
            (*it)->document.reset();
    }
}

// Guesses from the average character width. At a width of 700 and 7 per character a line holds
// 100, so 250 units make 3 lines; at 20 high with a line gap of 5 that is 75. The lower bounds of
// 1 avoid division by zero and give an empty paragraph one line.
double PagedReadingText::estimatedHeight(qsizetype index, int width) const
{
    const QFontMetricsF body(m_look.body);
    const QFontMetricsF heading(m_look.heading);
    double height = 0;
    const Page &page = m_pages[size_t(index)];
    bool first = page.first;
    for (const ClosingLetterBlock &paragraph : page.paragraphs) {
        const QFontMetricsF &metrics = paragraph.isHeading ? heading : body;
        const double perLine = std::max(1.0, std::floor(width / std::max(1.0, metrics.averageCharWidth())));
        const double lines = std::max(1.0, std::ceil(double(paragraph.text.size()) / perLine));
        height += lines * (metrics.height() + (paragraph.isHeading ? 0 : m_look.lineGap));
        if (!first)
            height += paragraph.isHeading ? m_look.headingGap : m_look.paragraphGap;
        first = false;
    }
    return height;
}

std::vector<double> PagedReadingText::pageHeights(int width) const
{
    if (const auto known = m_heights.constFind(width); known != m_heights.constEnd())
        return *known;
    std::vector<double> heights;
    heights.reserve(m_pages.size());
    if (m_length < measureAsideFrom) {
        for (qsizetype page = 0; page < pageCount(); ++page)
            heights.push_back(laidOut(page, width).size().height());
        m_heights.insert(width, heights);
        return heights;
    }
    // Layouts ask at widths the text never takes; only its own is measured.
    if (width == this->width())
        measureAside(width);
    // Estimates are not stored, so that a width found in m_heights always means real measurements.
    for (qsizetype page = 0; page < pageCount(); ++page)
        heights.push_back(estimatedHeight(page, width));
    return heights;
}

void PagedReadingText::measureAside(int width) const
{
    // Each paint asks for the heights again while a measure runs; without this check it would be
    // stopped and restarted every time.
    if (m_measuring.contains(width))
        return;
    // A measure at another width is of no more use.
    m_stop->store(true);
    m_stop = std::make_shared<std::atomic_bool>(false);
    m_measuring = {width};
    struct Source {
        QList<ClosingLetterBlock> paragraphs;
        bool first;
    };
    std::vector<Source> sources;
    sources.reserve(m_pages.size());
    for (const Page &page : m_pages)
        sources.push_back({page.paragraphs, page.first});
    // The worker lays out with fonts of its own: a copy of the widget's would
    // share the font-engine cache the paints fill.
    Look look = m_look;
    look.body = workerFont(m_look.body);
    look.heading = workerFont(m_look.heading);
    const QFuture<std::vector<double>> measuring =
        QtConcurrent::run(workPool(), [sources = std::move(sources), look, width, stop = m_stop] {
            std::vector<double> heights;
            heights.reserve(sources.size());
            // The flag is read before each page, so a measure no longer wanted ends after the page
            // it is on.
            for (const Source &source : sources) {
                if (stop->load())
                    return std::vector<double>();
                heights.push_back(pageDocument(source.paragraphs, look, source.first, width)->size().height());
            }
            return heights;
        });
    // Measuring changes nothing the caller sees but the height it answers.
    auto *self = const_cast<PagedReadingText *>(this);
    whenFinished(self, measuring, [self, width, stop = m_stop](const std::vector<double> &heights) {
        // A measure that ended just as the text changed or another width was
        // asked for is of an earlier text: its pages are not those shown.
        if (stop != self->m_stop || stop->load() || heights.size() != self->m_pages.size())
            return;
        self->takeMeasure(width, heights);
    });
}

// The heights are stored before fitHeight, which reads them back through pageHeights; the other
// way round it would fit the estimate again. The signal comes last, when the widget has its
// corrected height.
void PagedReadingText::takeMeasure(int width, const std::vector<double> &heights)
{
    m_measuring.remove(width);
    m_heights.insert(width, heights);
    if (width == this->width())
        fitHeight();
    emit measured(width);
}

int PagedReadingText::heightForWidth(int width) const
{
    width = std::max(width, 1);
    const std::vector<double> heights = pageHeights(width);
    double total = 0;
    for (double height : heights)
        total += height;
    // Rounded up once, after adding: pages of 100.4 and 50.3 give 151, so the last line is not
    // cut.
    return int(std::ceil(total));
}

QSize PagedReadingText::sizeHint() const
{
    const int width = std::max(200, this->width());
    return {width, heightForWidth(width)};
}

QSize PagedReadingText::minimumSizeHint() const
{
    return {100, 0};
}

void PagedReadingText::fitHeight()
{
    // Until the text has its width, a narrow guess can estimate it taller than
    // a widget may be.
    const int wanted = std::min(heightForWidth(width()), QWIDGETSIZE_MAX);
    // setFixedHeight can lead to resizeEvent and from there back here. The second call finds the
    // height already right, which ends the round.
    if (height() != wanted) {
        setFixedHeight(wanted);
        updateGeometry();
    }
    update();
}

void PagedReadingText::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

// Walks down the pages and draws those that meet the exposed area. With three pages of 300 and
// rows 350 to 449 exposed, the first is passed over, the second drawn at 300, and the loop ends at
// 600.
void PagedReadingText::paintEvent(QPaintEvent *event)
{
    // Counted up before any page is laid out, so that pages drawn now carry this paint's number
    // and survive the clean-up at the end.
    ++m_paints;
    const int width = std::max(this->width(), 1);
    const std::vector<double> heights = pageHeights(width);
    QPainter painter(this);
    const QRect exposed = event->rect();
    double top = 0;
    for (qsizetype page = 0; page < pageCount() && top < exposed.bottom() + 1; ++page) {
        const double bottom = top + heights[size_t(page)];
        if (bottom >= exposed.top()) {
            QTextDocument &document = laidOut(page, width);
            painter.save();
            painter.translate(0, top);
            QAbstractTextDocumentLayout::PaintContext context;
            // The painter has been moved to the page's top, so the clip is moved the other way:
            // row 350 is 50 in a page that starts at 300.
            context.clip = QRectF(exposed).translated(0, -top);
            context.palette.setColor(QPalette::Text, m_look.color);
            document.documentLayout()->draw(&painter, context);
            painter.restore();
        }
        top = bottom;
    }
    forgetUnusedDocuments();
}

} // namespace scrivet
