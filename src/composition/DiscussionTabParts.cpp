/*
 * Paints the discussion's selectable text and its small widgets, and stacks the turn views. Long
 * text is cut into runs of whole paragraphs: documentOf builds a run's document on demand, laidOut
 * gives it the current width, and forgetUnusedDocuments drops older ones after a paint. Heights
 * begin as estimates and give way to real ones, either when a run is laid out or when a measure on
 * another thread reaches takeMeasure. useWidth has to run before code that reads run heights or
 * positions, because it sets the width laidOut works with. The turn column keeps its views on
 * pages, so a change within one page measures that page alone.
 */
#include "composition/DiscussionTabParts_p.h"

#include "composition/CompositionLook_p.h"
#include "composition/editor/ManuscriptEditorStyler.h"
#include "design/FocusRing.h"
#include "design/SelectionColors.h"
#include "design/SymbolPainter.h"
#include "shell/parts/ModePill.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOption>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

namespace scrivet::detail {

// ---- DiscussionTabTextBlock ---------------------------------------------------

namespace {

// What a document of the block's text needs besides the text.
struct TextBlockSetting {
    QFont font;
    // Zero or less leaves the lines at the font's own spacing.
    double lineSpacing = 0;
    // Manuscript markup styled with this ink; plain text when invalid.
    QColor manuscriptInk;
};

// A stretch of the whole text by offset and length. `paragraphs` is its line breaks plus one, so
// an empty run still counts one paragraph, and the runs' counts add up to that of the whole text.
struct TextRunBounds {
    qsizetype from = 0;
    qsizetype length = 0;
    qsizetype paragraphs = 1;
};

// Runs of whole paragraphs of about this many characters: laying out one
// costs a few milliseconds.
constexpr qsizetype textRunLength = 4 * 1024;
// Laid-out runs kept beyond those painted last.
constexpr qsizetype keptRunDocuments = 32;

// The line breaks in `text`, counted in a plain loop the compiler turns into
// vector instructions, several times faster than QStringView::count.
qsizetype lineBreaksIn(QStringView text)
{
    qsizetype breaks = 0;
    for (const char16_t *at = text.utf16(), *end = at + text.size(); at < end; ++at)
        breaks += *at == u'\n';
    return breaks;
}

// The runs `text` is cut into: the whole text when it is short, else runs
// that each end at a line break (the break itself belongs to no run).
QList<TextRunBounds> textRunsOf(const QString &text)
{
    // Even an empty text gives one run here, which the callers rely on: they index the last run
    // without asking whether there is one.
    if (text.size() < DiscussionTabTextBlock::measureAsideFrom)
        return {{0, text.size(), lineBreaksIn(text) + 1}};
    QList<TextRunBounds> runs;
    runs.reserve(text.size() / textRunLength + 1);
    qsizetype from = 0;
    for (;;) {
        qsizetype end = text.size();
        // The search for a break starts a full run length in, so a run is cut at the first break
        // after that and a long paragraph is not split. In a text of 10,000 characters whose only
        // break is at 4100, the runs are 0 to 4100 and 4101 to 10,000.
        if (from + textRunLength < text.size()) {
            const qsizetype found = text.indexOf(u'\n', from + textRunLength);
            end = found < 0 ? text.size() : found;
        }
        runs.append({from, end - from, lineBreaksIn(QStringView(text).mid(from, end - from)) + 1});
        if (end >= text.size())
            return runs;
        // Steps over the break. A text that ends in a break right after a full run therefore gets
        // an empty last run, which keeps its blank last line.
        from = end + 1;
    }
}

// Shared by painting, by measureNow and by the measuring threads, so that heights measured aside
// agree with what is painted. It takes what it needs as arguments and touches no widget.
std::unique_ptr<QTextDocument> textBlockDocument(const QString &text, const TextBlockSetting &setting)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(setting.font);
    // The default margin would inset the text and put a gap between runs stacked on top of each
    // other.
    document->setDocumentMargin(0);
    document->setPlainText(text);
    if (setting.lineSpacing > 0) {
        QTextCursor cursor(document.get());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        // LineDistanceHeight adds the spacing to each line, the last one included. Stacked runs
        // thus keep the right distance, while a total height has to take one spacing off again.
        format.setLineHeight(setting.lineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(format);
    }
    if (setting.manuscriptInk.isValid()) {
        // The styler leaves its formats in the blocks' layouts; it is not
        // needed once they are set, for nothing edits the text.
        ManuscriptEditorStyler styler(setting.font, setting.manuscriptInk, [&text]() -> QStringView { return text; });
        styler.attach(document.get());
    }
    return document;
}

// Each run's laid-out height at `width`, spacing after its last line
// included; between runs the measure stops when asked to. Empty when stopped.
QList<double> measureTextRuns(const QString &text, const TextBlockSetting &setting, int width,
                              const std::atomic_bool &stop)
{
    QList<double> heights;
    for (const TextRunBounds &run : textRunsOf(text)) {
        if (stop.load())
            return {};
        // Each document is gone before the next is built, so a long text holds one run's layout at
        // a time.
        const auto document = textBlockDocument(text.mid(run.from, run.length), setting);
        document->setTextWidth(width);
        heights.append(document->size().height());
    }
    return heights;
}

// A key that moves the caret and keeps the selection's anchor where it is,
// and the move it makes, as text boxes read them.
struct TextBlockSelectionKey {
    QKeySequence::StandardKey key;
    QTextCursor::MoveOperation move;
};

// Searched from the top, and the first key that matches the event decides the move.
constexpr TextBlockSelectionKey textBlockSelectionKeys[] = {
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

DiscussionTabTextBlock::DiscussionTabTextBlock(const QFont &font, const QColor &color, double lineSpacing,
                                               bool selectable, int topGap, QWidget *parent)
    : QWidget(parent)
    , m_lineSpacing(lineSpacing)
    , m_topGap(topGap)
    , m_selectable(selectable)
{
    // There is at least one run from the start, so a block that has no text yet can be painted,
    // clicked and asked for its height.
    m_runs.emplace_back();
    setFont(font);
    setAutoFillBackground(false);
    applySelectionColors(this);
    setTextColor(color);
    if (selectable) {
        // The keys for copying and extending the selection need focus. A click gives it, while the
        // Tab key passes the block by.
        setFocusPolicy(Qt::ClickFocus);
        setCursor(Qt::IBeamCursor);
    } else {
        setFocusPolicy(Qt::NoFocus);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Layouts ask heightForWidth only when the size policy says the height depends on the width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

DiscussionTabTextBlock::~DiscussionTabTextBlock()
{
    // A measure still running sees the flag between two runs and stops. It shares ownership of the
    // flag, so reading it after the block is gone is valid.
    m_stopMeasures->store(true);
}

void DiscussionTabTextBlock::setText(const QString &text)
{
    // The same text again keeps the selection, the documents and the measured heights.
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleName(text);
    m_paragraphs = 0;
    m_runs.clear();
    const QList<TextRunBounds> runs = textRunsOf(text);
    m_runs.reserve(size_t(runs.size()));
    for (const TextRunBounds &bounds : runs) {
        TextRun &run = m_runs.emplace_back();
        run.from = bounds.from;
        run.length = bounds.length;
        run.paragraphs = bounds.paragraphs;
        m_paragraphs += run.paragraphs;
    }
    // Spots name a run and a position in it, and both lose their meaning once the runs are cut
    // anew.
    m_anchor.reset();
    m_cursor = {};
    m_dragging = false;
    forgetMeasures();
    update();
}

void DiscussionTabTextBlock::forgetMeasures()
{
    // useWidth raises widths to at least 1, so -1 matches none and the next call works out the run
    // heights again.
    m_runsWidth = -1;
    m_heights.clear();
    m_runHeights.clear();
    m_measuring.clear();
    // The old flag stops measures of the former text or look, and a new one is made for those to
    // come. Resetting the old flag instead would let a running measure go on and deliver outdated
    // heights.
    m_stopMeasures->store(true);
    m_stopMeasures = std::make_shared<std::atomic_bool>(false);
    updateGeometry();
}

void DiscussionTabTextBlock::setManuscript(bool manuscript)
{
    if (manuscript == m_manuscript)
        return;
    m_manuscript = manuscript;
    // The markup's formats are set when a document is built, so the held ones have to be built
    // again.
    for (TextRun &run : m_runs)
        run.document.reset();
    forgetMeasures();
    update();
}

// An invalid colour is how textBlockDocument is told to leave the text plain.
QColor DiscussionTabTextBlock::manuscriptInk() const
{
    return m_manuscript ? palette().color(QPalette::Text) : QColor();
}

void DiscussionTabTextBlock::setTextColor(const QColor &color)
{
    QPalette colors = palette();
    // With the base and window colours transparent, whatever lies behind the block shows through.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
    update();
}

// Gives the run's document without promising a layout at the current width; callers that need
// lines or heights use laidOut. The reference holds until the document is dropped, by new text, a
// new look or forgetUnusedDocuments.
QTextDocument &DiscussionTabTextBlock::documentOf(qsizetype run) const
{
    TextRun &held = m_runs[size_t(run)];
    if (!held.document)
        held.document = textBlockDocument(m_text.mid(held.from, held.length), {font(), m_lineSpacing, manuscriptInk()});
    // Stamped with the count of paints, by which forgetUnusedDocuments tells the runs of the
    // present paint from older ones.
    held.lastUsed = m_paints;
    return *held.document;
}

// Expects useWidth to have set the width. Laying out replaces the run's estimated height with the
// real one, so the runs below it can shift.
QTextDocument &DiscussionTabTextBlock::laidOut(qsizetype run) const
{
    QTextDocument &document = documentOf(run);
    if (document.textWidth() != m_runsWidth) {
        document.setTextWidth(m_runsWidth);
        m_runs[size_t(run)].height = document.size().height();
    }
    return document;
}

// Runs used in the present paint are kept however many there are. Of the others the 32 used last
// stay: with 40 held, the loop drops indexes 0 to 7, the eight used longest ago.
void DiscussionTabTextBlock::forgetUnusedDocuments() const
{
    std::vector<TextRun *> held;
    for (TextRun &run : m_runs) {
        if (run.document && run.lastUsed != m_paints)
            held.push_back(&run);
    }
    if (qsizetype(held.size()) <= keptRunDocuments)
        return;
    std::sort(held.begin(), held.end(), [](const TextRun *a, const TextRun *b) { return a->lastUsed < b->lastUsed; });
    for (size_t i = 0; i + keptRunDocuments < held.size(); ++i)
        held[i]->document.reset();
}

qsizetype DiscussionTabTextBlock::laidOutRuns() const
{
    return std::count_if(m_runs.begin(), m_runs.end(), [](const TextRun &run) { return run.document != nullptr; });
}

// Makes `width` the current one and gives each run a height for it, taking the best source at
// hand: a document already laid out at that width, then a measure made aside, then an estimate. No
// text is laid out here.
void DiscussionTabTextBlock::useWidth(int width) const
{
    width = std::max(width, 1);
    if (width == m_runsWidth)
        return;
    m_runsWidth = width;
    // Empty when this width has not been measured, which sends the runs without a fitting document
    // to the estimate.
    const QList<double> measured = m_runHeights.value(width);
    // Runs neither laid out nor measured at this width take an estimate:
    // lines from the average character width, plus one for each paragraph.
    const QFontMetricsF metrics(font());
    const double perLine = metrics.lineSpacing() + std::max(0.0, m_lineSpacing);
    // At a width of 400 with characters averaging 5, a line holds 80. A run of 4000 characters in
    // 3 paragraphs is then taken as 3 + 50 = 53 lines. The lower bounds keep a very narrow block
    // or an odd font from dividing by zero.
    const double charactersPerLine = std::max(1.0, width / std::max(1.0, metrics.averageCharWidth()));
    for (size_t i = 0; i < m_runs.size(); ++i) {
        TextRun &run = m_runs[i];
        if (run.document && run.document->textWidth() == width)
            run.height = run.document->size().height();
        else if (qsizetype(i) < measured.size())
            run.height = measured.at(qsizetype(i));
        else
            run.height = std::ceil(double(run.paragraphs) + double(run.length) / charactersPerLine) * perLine;
    }
}

double DiscussionTabTextBlock::runHeight(qsizetype run) const
{
    return m_runs[size_t(run)].height;
}

// Adds up the heights above, some of which may still be estimates, so the answer can change as
// those runs are laid out.
double DiscussionTabTextBlock::runTop(qsizetype run) const
{
    double top = m_topGap;
    for (qsizetype i = 0; i < run; ++i)
        top += runHeight(i);
    return top;
}

// Walks down the runs, passes those above the exposed area by their known heights, lays out and
// draws those that touch it, and stops below it. The cost follows what is in view, not the length
// of the text.
void DiscussionTabTextBlock::paintEvent(QPaintEvent *event)
{
    // Counted before any run is laid out, so the runs drawn now carry the new number and outlast
    // the clean-up at the end.
    ++m_paints;
    useWidth(width());
    QPainter painter(this);
    const QRectF area = event->rect();
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    QAbstractTextDocumentLayout::Selection selection;
    const bool selecting = m_anchor && *m_anchor != m_cursor;
    if (selecting) {
        // A block without focus shows its selection in the inactive colours.
        const QPalette::ColorGroup group = hasFocus() ? QPalette::Active : QPalette::Inactive;
        selection.format.setBackground(context.palette.brush(group, QPalette::Highlight));
        selection.format.setForeground(context.palette.brush(group, QPalette::HighlightedText));
        QStyleOption option;
        option.initFrom(this);
        if (style()->styleHint(QStyle::SH_RichText_FullWidthSelection, &option, this))
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    }
    // The anchor may lie after the cursor when the selection was dragged upwards, so the two are
    // put in order first.
    const Spot first = selecting ? std::min(*m_anchor, m_cursor) : Spot{};
    const Spot last = selecting ? std::max(*m_anchor, m_cursor) : Spot{};
    double top = m_topGap;
    for (qsizetype i = 0; i < qsizetype(m_runs.size()) && top < area.bottom() + 1; ++i) {
        if (top + runHeight(i) <= area.top()) {
            top += runHeight(i);
            continue;
        }
        QTextDocument &document = laidOut(i);
        context.selections.clear();
        // A selection from position 50 of run 1 to position 10 of run 3 paints run 1 from 50 to
        // its end, run 2 whole, and run 3 up to 10.
        if (selecting && first.run <= i && i <= last.run) {
            selection.cursor = QTextCursor(&document);
            selection.cursor.setPosition(first.run == i ? first.position : 0);
            // characterCount includes the closing paragraph separator, so the last valid position
            // is one less.
            selection.cursor.setPosition(last.run == i ? last.position : document.characterCount() - 1,
                                         QTextCursor::KeepAnchor);
            context.selections.append(selection);
        }
        painter.save();
        painter.translate(0, top);
        // The clip is moved into the document's own coordinates, where it lets the layout leave
        // out paragraphs outside the exposed area.
        context.clip = area.translated(0, -top);
        painter.setClipRect(context.clip, Qt::IntersectClip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        // Read again after laidOut, which may have replaced the estimate. With the earlier value
        // the next run would overlap this one or leave a gap.
        top += m_runs[size_t(i)].height;
    }
    forgetUnusedDocuments();
}

DiscussionTabTextBlock::Spot DiscussionTabTextBlock::spotAt(QPointF point) const
{
    useWidth(width());
    double top = m_topGap;
    qsizetype run = 0;
    // The last run is not tested, so a point below the text falls to it, just as a point above the
    // text falls to the first run.
    for (; run + 1 < qsizetype(m_runs.size()); ++run) {
        if (point.y() < top + runHeight(run))
            break;
        top += runHeight(run);
    }
    // The fuzzy hit takes the nearest position for a point beside the text, and the lower bound
    // turns a miss into the run's start.
    const int position = laidOut(run).documentLayout()->hitTest(QPointF(point.x(), point.y() - top), Qt::FuzzyHit);
    return {run, std::max(position, 0)};
}

// The way a selection is set, by mouse, keys or menu. selectionTaken goes out only when there was
// no anchor before. A plain click counts too, since it sets an anchor equal to the cursor, while
// dragging on does not repeat the signal.
void DiscussionTabTextBlock::select(Spot anchor, Spot cursor)
{
    const bool taking = !m_anchor;
    m_anchor = anchor;
    m_cursor = cursor;
    m_verticalX.reset();
    update();
    if (taking)
        emit selectionTaken();
}

// Keeps m_cursor, so a later selection key starts from where the caret last was.
void DiscussionTabTextBlock::clearSelection()
{
    if (!m_anchor)
        return;
    m_anchor.reset();
    m_verticalX.reset();
    m_dragging = false;
    update();
}

// Returns false for a key that is not in the table, so that keyPressEvent can pass it on. Without
// a selection the anchor starts at the cursor.
bool DiscussionTabTextBlock::extendSelectionBy(const QKeyEvent *event)
{
    const auto *found = std::find_if(std::begin(textBlockSelectionKeys), std::end(textBlockSelectionKeys),
                                     [event](const TextBlockSelectionKey &key) { return event->matches(key.key); });
    if (found == std::end(textBlockSelectionKeys))
        return false;
    useWidth(width());
    const bool vertical = found->move == QTextCursor::Up || found->move == QTextCursor::Down;
    // Successive moves up and down aim for the x they started from. Starting at 120 and passing a
    // line only 40 wide, the caret comes back to 120 on the next long line.
    const int x = vertical ? m_verticalX.value_or(caretX()) : 0;
    select(m_anchor.value_or(m_cursor), movedCursor(found->move, x));
    // Stored after select, which clears it for any other change of the selection.
    if (vertical)
        m_verticalX = x;
    offerSelection();
    emit caretMoved(caretRect());
    return true;
}

DiscussionTabTextBlock::Spot DiscussionTabTextBlock::movedCursor(QTextCursor::MoveOperation move, int x) const
{
    const qsizetype last = qsizetype(m_runs.size()) - 1;
    // Both ends of the text can be named without a move inside a document, so these two skip the
    // layout.
    if (move == QTextCursor::Start)
        return {0, 0};
    if (move == QTextCursor::End)
        return {last, documentOf(last).characterCount() - 1};
    // Within the run the document moves the caret; from a run's edge it
    // crosses the line break between runs into the run beside it.
    QTextDocument &document = laidOut(m_cursor.run);
    const int end = document.characterCount() - 1;
    QTextCursor cursor(&document);
    cursor.setPosition(std::clamp(m_cursor.position, 0, end));
    // Has to be set before the move, since moves up and down read it.
    cursor.setVerticalMovementX(x);
    if (cursor.movePosition(move) && cursor.position() != m_cursor.position)
        return {m_cursor.run, cursor.position()};
    const bool forward =
        move == QTextCursor::NextCharacter || move == QTextCursor::NextWord || move == QTextCursor::Down;
    const bool back =
        move == QTextCursor::PreviousCharacter || move == QTextCursor::PreviousWord || move == QTextCursor::Up;
    // The break between two runs belongs to neither, so going from the end of one to the start of
    // the next is the single step over it. In a run of 4100 characters, the next character after
    // {0, 4100} is {1, 0}.
    if (forward && m_cursor.run < last)
        return move == QTextCursor::Down ? spotOnEdgeLine(m_cursor.run + 1, x, false) : Spot{m_cursor.run + 1, 0};
    if (back && m_cursor.run > 0) {
        return move == QTextCursor::Up ? spotOnEdgeLine(m_cursor.run - 1, x, true)
                                       : Spot{m_cursor.run - 1, documentOf(m_cursor.run - 1).characterCount() - 1};
    }
    // Down from the last line goes to the end of the text, up from the first
    // to its start.
    if (move == QTextCursor::Down)
        return {m_cursor.run, end};
    if (move == QTextCursor::Up)
        return {m_cursor.run, 0};
    // Reached when the caret is already where the move leads, such as at the end of its line or at
    // either end of the text.
    return m_cursor;
}

// Carries a move up or down into the neighbouring run: its last line when coming from below, its
// first when coming from above, at the position nearest to x.
DiscussionTabTextBlock::Spot DiscussionTabTextBlock::spotOnEdgeLine(qsizetype run, int x, bool lastLine) const
{
    const QTextDocument &document = laidOut(run);
    const QTextBlock block = lastLine ? document.lastBlock() : document.firstBlock();
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return {run, block.position()};
    const QTextLine line = layout->lineAt(lastLine ? layout->lineCount() - 1 : 0);
    // The line measures x from its paragraph's layout and returns a position within the paragraph,
    // hence the two conversions.
    return {run, block.position() + line.xToCursor(x - layout->position().x())};
}

// The caret's x in the block, or 0 when its paragraph has no line there.
int DiscussionTabTextBlock::caretX() const
{
    const QTextDocument &document = laidOut(m_cursor.run);
    const QTextBlock block = document.findBlock(m_cursor.position);
    const QTextLayout *layout = block.layout();
    const int inBlock = m_cursor.position - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    return line.isValid() ? qRound(layout->position().x() + line.cursorToX(inBlock)) : 0;
}

// In the block's own coordinates, put together from the run's top, the paragraph's place in the
// run and the line's place in the paragraph. Rounding the top down and the height up keeps the
// line's full height covered.
QRect DiscussionTabTextBlock::caretRect() const
{
    const QTextDocument &document = laidOut(m_cursor.run);
    const QTextBlock block = document.findBlock(m_cursor.position);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(m_cursor.position - block.position()) : QTextLine();
    const double top = runTop(m_cursor.run) + (line.isValid() ? layout->position().y() + line.y() : 0.0);
    const double height = line.isValid() ? line.height() : QFontMetricsF(font()).height();
    return QRect(caretX(), int(std::floor(top)), 1, int(std::ceil(height)));
}

void DiscussionTabTextBlock::selectUnit(QPointF point, QTextCursor::SelectionType unit)
{
    const Spot spot = spotAt(point);
    QTextDocument &document = laidOut(spot.run);
    QTextCursor cursor(&document);
    cursor.setPosition(spot.position);
    cursor.select(unit);
    Spot end{spot.run, cursor.selectionEnd()};
    if (unit == QTextCursor::BlockUnderCursor || unit == QTextCursor::LineUnderCursor) {
        // A whole paragraph is taken with its line break, as text editors do.
        cursor.setPosition(spot.position);
        cursor.movePosition(QTextCursor::StartOfBlock);
        const int start = cursor.position();
        cursor.movePosition(QTextCursor::EndOfBlock);
        // One past the paragraph's end is the start of the next. In a run with 21 counted
        // characters whose last paragraph ends at 20, the result 21 is no valid position: the
        // break lies between runs, so the selection ends at the start of the next run, or at 20 in
        // the last run.
        end.position = cursor.position() + 1;
        if (end.position >= document.characterCount()) {
            end = spot.run + 1 < qsizetype(m_runs.size()) ? Spot{spot.run + 1, 0}
                                                          : Spot{spot.run, document.characterCount() - 1};
        }
        select({spot.run, start}, end);
        return;
    }
    select({spot.run, cursor.selectionStart()}, end);
}

void DiscussionTabTextBlock::mousePressEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    const QPointF point = event->position();
    // Qt has no event for a triple click, so a press soon after a double click and close to it
    // counts as the third.
    const bool thirdClick =
        QDateTime::currentMSecsSinceEpoch() - m_doubleClickAt < QApplication::doubleClickInterval() &&
        (point - m_doubleClickPoint).manhattanLength() < QApplication::startDragDistance();
    // Cleared on each press, so a fourth click starts a plain selection again.
    m_doubleClickAt = 0;
    if (thirdClick) {
        selectUnit(point, QTextCursor::BlockUnderCursor);
        return;
    }
    const Spot spot = spotAt(point);
    // With Shift the anchor stays and only the moving end goes to the click; otherwise both ends
    // meet at the click and the old selection is gone.
    if ((event->modifiers() & Qt::ShiftModifier) && m_anchor)
        select(*m_anchor, spot);
    else
        select(spot, spot);
    m_dragging = true;
}

void DiscussionTabTextBlock::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    select(m_anchor.value_or(m_cursor), spotAt(event->position()));
}

void DiscussionTabTextBlock::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    // Offered once the drag is over, not for each step of it.
    offerSelection();
}

void DiscussionTabTextBlock::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    selectUnit(event->position(), QTextCursor::WordUnderCursor);
    // The mark mousePressEvent compares the next press with.
    m_doubleClickAt = QDateTime::currentMSecsSinceEpoch();
    m_doubleClickPoint = event->position();
    offerSelection();
}

void DiscussionTabTextBlock::keyPressEvent(QKeyEvent *event)
{
    if (m_selectable && event->matches(QKeySequence::Copy)) {
        copy();
    } else if (m_selectable && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        offerSelection();
    } else if (!m_selectable || !extendSelectionBy(event)) {
        // The base class leaves the event unaccepted, so keys the block has no use for travel on
        // to its parent.
        QWidget::keyPressEvent(event);
    }
}

void DiscussionTabTextBlock::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_selectable) {
        QWidget::contextMenuEvent(event);
        return;
    }
    QMenu menu(this);
    QAction *copying = menu.addAction(QStringLiteral("Copy"), this, &DiscussionTabTextBlock::copy);
    copying->setShortcut(QKeySequence::Copy);
    // A click leaves anchor and cursor equal, which selects nothing to copy.
    copying->setEnabled(m_anchor && *m_anchor != m_cursor);
    QAction *all = menu.addAction(QStringLiteral("Select All"), this, &DiscussionTabTextBlock::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}

void DiscussionTabTextBlock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        // The font is set when a document is built, so a new font needs new documents and heights.
        for (TextRun &run : m_runs) {
            run.document.reset();
            run.height = -1;
        }
        forgetMeasures();
    }
    // The selection's colours depend on the palette and on whether the window is active.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ActivationChange)
        update();
}

void DiscussionTabTextBlock::selectAll()
{
    const qsizetype last = qsizetype(m_runs.size()) - 1;
    // Only the last run's document is needed, to learn its end position; the runs between are not
    // built.
    select({0, 0}, {last, documentOf(last).characterCount() - 1});
}

QString DiscussionTabTextBlock::runText(qsizetype run, int from, int to) const
{
    QTextCursor cursor(&documentOf(run));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    // Going through the fragment gives ordinary line breaks, where QTextCursor::selectedText would
    // give Unicode paragraph separators.
    return cursor.selection().toPlainText();
}

// Only the first and last run are read through their documents. Whole runs between them are taken
// from the text itself, and each join puts back the line break that textRunsOf left out.
QString DiscussionTabTextBlock::selectedText() const
{
    if (!m_anchor || *m_anchor == m_cursor)
        return {};
    const Spot first = std::min(*m_anchor, m_cursor);
    const Spot last = std::max(*m_anchor, m_cursor);
    if (first.run == last.run)
        return runText(first.run, first.position, last.position);
    QString text = runText(first.run, first.position, documentOf(first.run).characterCount() - 1);
    for (qsizetype run = first.run + 1; run < last.run; ++run) {
        const TextRun &held = m_runs[size_t(run)];
        text += u'\n';
        text += QStringView(m_text).mid(held.from, held.length);
    }
    return text + u'\n' + runText(last.run, 0, last.position);
}

void DiscussionTabTextBlock::copy() const
{
    const QString text = selectedText();
    // With nothing selected, the clipboard keeps what it had.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

// Serves platforms with a separate selection clipboard, the one pasted with the middle mouse
// button; elsewhere it does nothing.
void DiscussionTabTextBlock::offerSelection() const
{
    QClipboard *clipboard = QApplication::clipboard();
    const QString text = selectedText();
    if (clipboard->supportsSelection() && !text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}

// The remembered heights leave out the top gap, which is added to each answer. A single run is
// laid out at once and exactly. With several runs the answer is an estimate until takeMeasure has
// the real height and asks the layout to come again.
int DiscussionTabTextBlock::heightForWidth(int width) const
{
    width = std::max(width, 1);
    const auto found = m_heights.constFind(width);
    if (found != m_heights.cend())
        return *found + m_topGap;
    if (m_runs.size() == 1) {
        // This may be a width the layout is only trying out. The next paint calls useWidth with
        // the real one, which sets the run heights back.
        useWidth(width);
        // The spacing below the last line is taken off: three lines of 16 with a spacing of 4 make
        // a document 60 high and an answer of 56.
        const int height = int(std::ceil(laidOut(0).size().height() - std::max(0.0, m_lineSpacing)));
        // An empty text still takes the height of one line.
        rememberHeight(width, std::max(height, QFontMetrics(font()).height()));
        return m_heights.value(width) + m_topGap;
    }
    measureAside(width);
    return estimatedHeight(width) + m_topGap;
}

// Lays out the whole text in one document while the caller waits. Remembered heights are neither
// used nor added to.
int DiscussionTabTextBlock::measureNow(int width) const
{
    const auto measure = textBlockDocument(m_text, {font(), m_lineSpacing, manuscriptInk()});
    measure->setTextWidth(std::max(width, 1));
    // The spacing after the last line is not part of the text's height.
    const int lines = int(std::ceil(measure->size().height() - std::max(0.0, m_lineSpacing)));
    return std::max(lines, QFontMetrics(font()).height()) + m_topGap;
}

void DiscussionTabTextBlock::rememberHeight(int width, int height) const
{
    // Dragging a window edge asks for many widths, and emptying the table when it holds more than
    // eight keeps it small.
    if (m_heights.size() > 8)
        m_heights.clear();
    m_heights.insert(width, height);
}

int DiscussionTabTextBlock::estimatedHeight(int width) const
{
    const QFontMetricsF metrics(font());
    const double perLine = metrics.lineSpacing() + std::max(0.0, m_lineSpacing);
    const double charactersPerLine = std::max(1.0, width / std::max(1.0, metrics.averageCharWidth()));
    // The same reckoning as in useWidth, for the text as a whole: 10,000 characters in 5
    // paragraphs at 80 to a line come to 5 + 125 = 130 lines.
    const double lines = double(m_paragraphs) + double(m_text.size()) / charactersPerLine;
    return int(std::ceil(lines * perLine));
}

void DiscussionTabTextBlock::measureAside(int width) const
{
    // Layouts may ask for the same width again before the answer is there, and one measure serves
    // them all.
    if (m_measuring.contains(width))
        return;
    m_measuring.insert(width);
    // Font, spacing and ink are copied here, on the widget's own thread, so the measuring thread
    // does not read the widget.
    const TextBlockSetting setting{font(), m_lineSpacing, manuscriptInk()};
    // The answer changes this block's geometry, which a const question cannot.
    auto *self = const_cast<DiscussionTabTextBlock *>(this);
    auto *watcher = new QFutureWatcher<QList<double>>(self);
    // The flag captured is the one current at the time of asking. If forgetMeasures or the
    // destructor has set it since, the result is ignored.
    connect(watcher, &QFutureWatcher<QList<double>>::finished, self, [self, watcher, width, stop = m_stopMeasures] {
        watcher->deleteLater();
        const QList<double> heights = watcher->result();
        if (!stop->load() && !heights.isEmpty())
            self->takeMeasure(width, heights);
    });
    // The threads start from a zero timer, once the events already waiting
    // (the paint that shows the text among them) are handled: started at
    // once, they would compete with that frame for the processors.
    auto *start = new QTimer(watcher);
    start->setSingleShot(true);
    connect(start, &QTimer::timeout, watcher, [watcher, text = m_text, setting, width, stop = m_stopMeasures] {
        watcher->setFuture(
            QtConcurrent::run([text, setting, width, stop] { return measureTextRuns(text, setting, width, *stop); }));
    });
    start->start(0);
}

void DiscussionTabTextBlock::takeMeasure(int width, const QList<double> &heights)
{
    // A width no longer waited for, or a list that does not match the present runs, is dropped.
    if (!m_measuring.remove(width) || heights.size() != qsizetype(m_runs.size()))
        return;
    if (m_runHeights.size() > 3)
        m_runHeights.clear();
    m_runHeights.insert(width, heights);
    double total = 0;
    for (double height : heights)
        total += height;
    rememberHeight(width,
                   std::max(int(std::ceil(total - std::max(0.0, m_lineSpacing))), QFontMetrics(font()).height()));
    // Makes the next useWidth run again for this width and take up the measured heights in place
    // of the estimates.
    if (width == m_runsWidth)
        m_runsWidth = -1;
    updateGeometry();
    update();
    emit measured(width);
}

QSize DiscussionTabTextBlock::sizeHint() const
{
    // The height comes from heightForWidth; measuring at a made-up width
    // would cost a text layout nobody uses.
    const int w = width() > 1 ? width() : 300;
    // Without a known height the hint is one line high, and no measure is started.
    const auto measured = m_heights.constFind(w);
    return {w, measured != m_heights.cend() ? *measured + m_topGap : minimumSizeHint().height()};
}

QSize DiscussionTabTextBlock::minimumSizeHint() const
{
    return {40, QFontMetrics(font()).height() + m_topGap};
}

void DiscussionTabTextBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width the layout did not ask about (the widget placed by hand).
    if (event->size().width() != event->oldSize().width() && heightForWidth(width()) != height())
        updateGeometry();
}

// ---- DiscussionTabActionButton --------------------------------------------------

namespace {

constexpr double actionIconSize = 10;
constexpr double actionGap = 6;

QFont actionTitleFont()
{
    return roomLook::pontano(11, QFont::Medium);
}

} // namespace

DiscussionTabActionButton::DiscussionTabActionButton(Symbol symbol, const QString &title, const QColor &color,
                                                     QWidget *parent)
    : PaintedButton(title, QMarginsF(11, 6, 11, 6), parent)
    , m_symbol(symbol)
    , m_color(color)
{
    setFont(actionTitleFont());
    setCursor(Qt::PointingHandCursor);
}

// Changes symbol, title and colour together. The width depends on the title, so the layout is told
// as well.
void DiscussionTabActionButton::setLook(Symbol symbol, const QString &title, const QColor &color)
{
    m_symbol = symbol;
    m_color = color;
    setText(title);
    setAccessibleName(title);
    updateGeometry();
    update();
}

QSize DiscussionTabActionButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    // The sum mirrors paintEvent: padding, symbol, gap, title, padding. A title 50.4 wide gives
    // 88.4, which rounds to 88, and the extra pixel added below makes 89, so the title is not cut.
    const double width = 11 + actionIconSize + actionGap + metrics.horizontalAdvance(text()) + 11;
    const double height = std::max(metrics.height(), actionIconSize) + 12;
    return QSizeF(width, height).toSize() + QSize(1, 0);
}

void DiscussionTabActionButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = m_color;
    if (!isEnabled())
        color = withOpacity(color, 0.4);
    else if (isDown())
        color = color.darker(120);
    // Inset by half the pen's width of 0.5, so the outline falls inside the widget.
    const QRectF capsule = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
    painter.setPen(QPen(withOpacity(color, isHovering() ? 0.7 : 0.4), 0.5));
    painter.setBrush(isHovering() ? withOpacity(color, 0.06) : QColor(Qt::transparent));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    const double middle = height() / 2.0;
    paintSymbol(painter, m_symbol, QRectF(11, middle - actionIconSize / 2, actionIconSize, actionIconSize), color);
    painter.setFont(font());
    painter.setPen(color);
    painter.drawText(QRectF(11 + actionIconSize + actionGap, 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter,
                     text());
    if (hasFocus())
        paintFocusRing(painter, *this, capsule, capsule.height() / 2);
}

// ---- DiscussionTabDivider -------------------------------------------------------

DiscussionTabDivider::DiscussionTabDivider(const QColor &color, QWidget *parent) : QWidget(parent), m_color(color)
{
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DiscussionTabDivider::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
}

// ---- DiscussionTabPresenceRow -----------------------------------------------

DiscussionTabPresenceRow::DiscussionTabPresenceRow(MentorPresenceMode mode, QWidget *parent) : QAbstractButton(parent)
{
    setObjectName(QStringLiteral("presenceRow"));
    setCursor(Qt::PointingHandCursor);
    // Has the row repainted when the pointer enters or leaves, which the tint in paintEvent
    // depends on.
    setAttribute(Qt::WA_Hover);
    // Reached with Tab only; a click does not take the focus from where the writer is typing.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(22, 9, 22, 9);
    m_pill = new ModePill(mode);
    // The pill covers part of the row, and clicks on it have to reach the button beneath.
    m_pill->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_pill, 0, Qt::AlignVCenter);
    row->addStretch(1);
    setAccessibleName(m_pill->accessibleName());
}

void DiscussionTabPresenceRow::setMode(MentorPresenceMode mode)
{
    if (mode == m_pill->mode())
        return;
    m_pill->setMode(mode);
    // The row is read out under the pill's name, which has to be fetched again after the mode
    // changes.
    setAccessibleName(m_pill->accessibleName());
}

MentorPresenceMode DiscussionTabPresenceRow::mode() const
{
    return m_pill->mode();
}

QSize DiscussionTabPresenceRow::sizeHint() const
{
    // 44 and 18 are the constructor's margins taken twice, 22 at the sides and 9 above and below;
    // change them together.
    return QSize(44 + m_pill->sizeHint().width(), 18 + m_pill->sizeHint().height());
}

void DiscussionTabPresenceRow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (underMouse() && isEnabled())
        painter.fillRect(rect(), roomLook::ink(isDown() ? 0.05 : 0.025));
    if (hasFocus())
        paintFocusRing(painter, *this, QRectF(m_pill->geometry()), m_pill->height() / 2.0);
}

// ---- DiscussionTabTurnColumn ------------------------------------------------------

DiscussionTabTurnColumn::DiscussionTabTurnColumn(int spacing, QWidget *parent) : QWidget(parent), m_spacing(spacing)
{
    setObjectName(QStringLiteral("turnColumn"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

// Makes the pages up to `index` as needed. Each is shown at once, because a child added to a
// visible parent stays hidden otherwise, and is watched for layout requests from its views.
QWidget *DiscussionTabTurnColumn::page(qsizetype index)
{
    while (m_pages.size() <= index) {
        auto *page = new QWidget(this);
        page->setObjectName(QStringLiteral("turnPage"));
        page->installEventFilter(this);
        page->show();
        m_pages.append(page);
    }
    return m_pages.at(index);
}

// The page the next appended view belongs on. A view created with this parent spares append the
// change of parent.
QWidget *DiscussionTabTurnColumn::nextParent()
{
    return page(m_views.size() / pageSize);
}

void DiscussionTabTurnColumn::append(QWidget *view)
{
    QWidget *home = nextParent();
    if (view->parentWidget() != home)
        view->setParent(home);
    m_views.append(view);
    // The total at the placed width grows by the new view alone; totals at
    // other widths are measured again if ever asked for.
    const int placedWidth = std::max(width(), 1);
    const int height = view->heightForWidth(placedWidth);
    m_heights.append(height);
    // Holds the place until placeFrom fills it in; m_tops and m_heights need an entry for each
    // view.
    m_tops.append(0);
    const auto placed = m_totals.constFind(placedWidth);
    // Read before the totals are cleared. A total of 300 with a spacing of 20 and a new view of 50
    // becomes 370; the first view adds no spacing.
    const std::optional<int> total = placed == m_totals.cend()
        ? std::nullopt
        : std::optional(*placed + (m_views.size() > 1 ? m_spacing : 0) + height);
    m_totals.clear();
    if (total)
        m_totals.insert(placedWidth, *total);
    placeFrom(m_views.size() - 1);
    // Changing a widget's parent hides it, so it is shown again once it has its place.
    view->show();
    updateGeometry();
}

// Takes the whole list in its new order and measures and places everything again. A view left out
// of the list stays a child of its page and is deleted only if that page goes, so removing it is
// up to the caller.
void DiscussionTabTurnColumn::setViews(const QList<QWidget *> &views)
{
    m_views = views;
    for (qsizetype i = 0; i < m_views.size(); ++i) {
        QWidget *home = page(i / pageSize);
        if (m_views.at(i)->parentWidget() != home)
            m_views.at(i)->setParent(home);
    }
    // Pages left empty go.
    const qsizetype pagesUsed = (m_views.size() + pageSize - 1) / pageSize;
    // Comes after the views have moved to their new pages, for deleting a page deletes whatever is
    // still on it.
    while (m_pages.size() > pagesUsed)
        delete m_pages.takeLast();
    m_totals.clear();
    m_heights.clear();
    m_tops.clear();
    for (QWidget *view : std::as_const(m_views)) {
        m_heights.append(view->heightForWidth(std::max(width(), 1)));
        m_tops.append(0);
    }
    placeFrom(0);
    for (QWidget *view : std::as_const(m_views))
        view->show();
    updateGeometry();
}

int DiscussionTabTurnColumn::heightForWidth(int width) const
{
    width = std::max(width, 1);
    auto found = m_totals.constFind(width);
    if (found != m_totals.cend())
        return *found;
    int total = 0;
    for (qsizetype i = 0; i < m_views.size(); ++i)
        total += (i ? m_spacing : 0) + m_views.at(i)->heightForWidth(width);
    if (m_totals.size() > 8)
        m_totals.clear();
    m_totals.insert(width, total);
    return total;
}

QSize DiscussionTabTurnColumn::sizeHint() const
{
    // Measured at the width it has: other widths cost a layout of every turn.
    const int w = width() > 1 ? width() : 300;
    return {w, heightForWidth(w)};
}

QSize DiscussionTabTurnColumn::minimumSizeHint() const
{
    return {0, 0};
}

// Stacks the views from `first` on, trusting the heights of all views and the tops before it.
// Heights of 40 and 60 with a spacing of 10 put the tops at 0 and 50, and the next view at 120.
void DiscussionTabTurnColumn::placeFrom(qsizetype first)
{
    if (m_views.isEmpty())
        return;
    int y = first > 0 ? m_tops.at(first - 1) + m_heights.at(first - 1) + m_spacing : 0;
    for (qsizetype i = first; i < m_views.size(); ++i) {
        m_tops[i] = y;
        y += m_heights.at(i) + m_spacing;
    }
    // Each page from the first one touched spans its views; views sit in
    // their page from its top.
    for (qsizetype p = first / pageSize; p < m_pages.size(); ++p) {
        const qsizetype from = p * pageSize;
        const qsizetype to = std::min(from + pageSize, m_views.size()) - 1;
        // nextParent may have made a page whose first view is not appended yet.
        if (from > to)
            break;
        const int top = m_tops.at(from);
        const QRect pagePlace(0, top, width(), m_tops.at(to) + m_heights.at(to) - top);
        if (m_pages.at(p)->geometry() != pagePlace)
            m_pages.at(p)->setGeometry(pagePlace);
        // Views before `first` keep their place, because the top of the page they share has not
        // moved.
        for (qsizetype i = std::max(from, first); i <= to; ++i) {
            const QRect place(0, m_tops.at(i) - top, width(), m_heights.at(i));
            if (m_views.at(i)->geometry() != place)
                m_views.at(i)->setGeometry(place);
        }
    }
}

void DiscussionTabTurnColumn::remeasure(qsizetype first, qsizetype end)
{
    // Only views whose height changed move the ones below them.
    const int w = std::max(width(), 1);
    qsizetype firstChanged = -1;
    // The last page may be only partly filled, so the end is held to the number of views.
    for (qsizetype i = first; i < std::min(end, m_views.size()); ++i) {
        const int height = m_views.at(i)->heightForWidth(w);
        if (height != m_heights.at(i)) {
            m_heights[i] = height;
            if (firstChanged < 0)
                firstChanged = i;
        }
    }
    // With no height changed, no new layout is requested, and the round of requests ends here.
    if (firstChanged < 0)
        return;
    // The totals at other widths counted the old heights as well.
    m_totals.clear();
    placeFrom(firstChanged);
    updateGeometry();
}

bool DiscussionTabTurnColumn::event(QEvent *event)
{
    // A request to the column itself does not say which view changed, so all are measured.
    if (event->type() == QEvent::LayoutRequest)
        remeasure(0, m_views.size());
    return QWidget::event(event);
}

bool DiscussionTabTurnColumn::eventFilter(QObject *watched, QEvent *event)
{
    // A page asks for its own views only: a long discussion is not measured
    // again for a change in one page.
    if (event->type() == QEvent::LayoutRequest) {
        if (const qsizetype page = m_pages.indexOf(watched); page >= 0)
            remeasure(page * pageSize, (page + 1) * pageSize);
    }
    return QWidget::eventFilter(watched, event);
}

void DiscussionTabTurnColumn::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A new height alone changes nothing about the views. The totals are kept by width and hold
    // through a resize.
    if (event->size().width() == event->oldSize().width())
        return;
    for (qsizetype i = 0; i < m_views.size(); ++i)
        m_heights[i] = m_views.at(i)->heightForWidth(std::max(width(), 1));
    placeFrom(0);
}

// ---- DiscussionTabDot ---------------------------------------------------------

DiscussionTabDot::DiscussionTabDot(double diameter, const QColor &color, QWidget *parent)
    : QWidget(parent)
    , m_color(color)
{
    // Rounded up to whole pixels, and the circle fills the widget, so a diameter of 5.5 is drawn
    // as 6.
    const int side = int(std::ceil(diameter));
    setFixedSize(side, side);
}

void DiscussionTabDot::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(m_color);
    painter.drawEllipse(QRectF(rect()));
}

} // namespace scrivet::detail
