#include "shell/parts/PlainTextBlock.h"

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
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QTimer>
#include <QtConcurrent>
#include <algorithm>
#include <cmath>

namespace scrivet {

namespace {

// What a document of the block's text needs besides the text.
struct TextBlockSetting {
    QFont font;
    double lineSpacing = 0;
    PlainTextBlock::DocumentStyle style;
    QColor ink;
};

struct TextRunBounds {
    qsizetype from = 0;
    qsizetype length = 0;
    qsizetype paragraphs = 1;
    // Whether a line break (belonging to no run) follows the run; a run cut
    // from a paragraph too long for one goes on in the next run.
    bool breakAfter = false;
};

// Runs of whole paragraphs of about this many characters: laying out one
// costs a few milliseconds.
constexpr qsizetype textRunLength = 4 * 1024;
// A paragraph that would take a run past this length is cut, after a space
// where it has one, so no run costs more than a few milliseconds to lay out.
constexpr qsizetype longestTextRun = 2 * textRunLength;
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

// Where a run starting at `from` ends inside a paragraph longer than a run:
// after the last space between a run's length and the longest run, else at
// the longest run, moved back off a character's trailing half or mark.
qsizetype cutInParagraph(QStringView text, qsizetype from)
{
    const qsizetype last = from + longestTextRun;
    for (qsizetype at = last; at > from + textRunLength; --at) {
        if (text[at - 1].isSpace())
            return at;
    }
    qsizetype at = last;
    while (at > from + 1 && (text[at].isLowSurrogate() || text[at].isMark()))
        --at;
    return at;
}

// The runs `text` is cut into from `from` on (the start of a run): the whole
// text when it is short, else runs that each end at a line break (the break
// itself belongs to no run) or, within a paragraph longer than a run, at a
// cut. Every run but the last is cut with all the text it looks at there,
// so a text that grows is cut as it would be whole.
QList<TextRunBounds> textRunsOf(const QString &text, qsizetype from = 0)
{
    if (from == 0 && text.size() < PlainTextBlock::measureAsideFrom)
        return {{0, text.size(), lineBreaksIn(text) + 1, false}};
    QList<TextRunBounds> runs;
    runs.reserve((text.size() - from) / textRunLength + 1);
    const QStringView whole(text);
    for (;;) {
        qsizetype end = text.size();
        bool breakAfter = false;
        if (from + textRunLength < text.size()) {
            // Only as far as the longest run is looked at, so a text without
            // line breaks is not searched to its end for each run.
            const qsizetype searched = std::min(text.size(), from + longestTextRun) - (from + textRunLength);
            const qsizetype found = whole.sliced(from + textRunLength, searched).indexOf(u'\n');
            if (found >= 0) {
                end = from + textRunLength + found;
                breakAfter = true;
            } else if (from + longestTextRun < text.size()) {
                end = cutInParagraph(whole, from);
            }
        }
        runs.append({from, end - from, lineBreaksIn(whole.sliced(from, end - from)) + 1, breakAfter});
        if (end >= text.size())
            return runs;
        from = breakAfter ? end + 1 : end;
    }
}

std::unique_ptr<QTextDocument> textBlockDocument(const QString &text, const TextBlockSetting &setting)
{
    auto document = std::make_unique<QTextDocument>();
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(setting.font);
    document->setDocumentMargin(0);
    document->setPlainText(text);
    if (setting.lineSpacing > 0) {
        QTextCursor cursor(document.get());
        cursor.select(QTextCursor::Document);
        QTextBlockFormat format;
        format.setLineHeight(setting.lineSpacing, QTextBlockFormat::LineDistanceHeight);
        cursor.mergeBlockFormat(format);
    }
    if (setting.style)
        setting.style(*document, text, setting.font, setting.ink);
    return document;
}

// The laid-out height at `width` of each of `runs` (bounds in `text`),
// spacing after its last line included; between runs the measure stops when
// asked to. Empty when stopped.
QList<double> measureTextRuns(const QString &text, const QList<TextRunBounds> &runs, const TextBlockSetting &setting,
                              int width, const std::atomic_bool &stop)
{
    QList<double> heights;
    heights.reserve(runs.size());
    for (const TextRunBounds &run : runs) {
        if (stop.load())
            return {};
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

PlainTextBlock::PlainTextBlock(const QFont &font, const QColor &color, double lineSpacing, bool selectable, int topGap,
                               QWidget *parent)
    : QWidget(parent)
    , m_lineSpacing(lineSpacing)
    , m_topGap(topGap)
    , m_selectable(selectable)
{
    m_runs.emplace_back();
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

PlainTextBlock::~PlainTextBlock()
{
    m_stopMeasures->store(true);
}

void PlainTextBlock::setText(const QString &text)
{
    if (text == m_text)
        return;
    // A long text that only grows (a reply streaming in) keeps its runs but
    // the last, with their documents: only the new text is cut into runs.
    if (m_runs.size() > 1 && text.size() > m_text.size() && QStringView(text).startsWith(m_text)) {
        m_text = text;
        cutGrownText();
    } else {
        m_text = text;
        m_paragraphs = 0;
        m_runs.clear();
        cutRunsFrom(0);
        forgetMeasures();
    }
    textChanged();
}

void PlainTextBlock::appendText(QStringView added)
{
    if (added.isEmpty())
        return;
    // The accessible name holds the text too: it lets go first, so the text
    // grows in place rather than being copied whole.
    setAccessibleName(QString());
    reserveToGrow(m_text, added.size());
    m_text.append(added);
    if (m_runs.size() > 1) {
        cutGrownText();
    } else {
        m_paragraphs = 0;
        m_runs.clear();
        cutRunsFrom(0);
        forgetMeasures();
    }
    textChanged();
}

void PlainTextBlock::cutGrownText()
{
    const qsizetype from = m_runs.back().from;
    m_paragraphs -= m_runs.back().paragraphs;
    m_runs.pop_back();
    const qsizetype kept = qsizetype(m_runs.size());
    cutRunsFrom(from);
    // The runs kept keep their heights, and the measures still running go
    // on: what they measure of the runs kept still counts. The runs cut anew
    // are measured next.
    for (QList<double> &heights : m_runHeights) {
        if (heights.size() > kept)
            heights.resize(kept);
    }
    m_runsWidth = -1;
    m_heights.clear();
    updateGeometry();
}

void PlainTextBlock::cutRunsFrom(qsizetype from)
{
    const QList<TextRunBounds> runs = textRunsOf(m_text, from);
    // A text that grows adds a run or two at a time: the vector grows as it
    // will, not to the exact size each time.
    if (from == 0)
        m_runs.reserve(size_t(runs.size()));
    for (const TextRunBounds &bounds : runs) {
        TextRun &run = m_runs.emplace_back();
        run.from = bounds.from;
        run.length = bounds.length;
        run.paragraphs = bounds.paragraphs;
        run.breakAfter = bounds.breakAfter;
        m_paragraphs += run.paragraphs;
    }
}

void PlainTextBlock::textChanged()
{
    setAccessibleName(m_text);
    m_anchor.reset();
    m_cursor = {};
    m_dragging = false;
    update();
}

void PlainTextBlock::forgetMeasures()
{
    m_runsWidth = -1;
    m_heights.clear();
    m_runHeights.clear();
    m_measuring.clear();
    m_stopMeasures->store(true);
    m_stopMeasures = std::make_shared<std::atomic_bool>(false);
    updateGeometry();
}

void PlainTextBlock::setHighlight(qsizetype start, qsizetype length, const QColor &color)
{
    const qsizetype shown = std::max<qsizetype>(length, 0);
    if (start == m_highlight.start && shown == m_highlight.length && color == m_highlight.color)
        return;
    m_highlight = {start, shown, color};
    update();
}

void PlainTextBlock::setDocumentStyle(DocumentStyle style)
{
    m_documentStyle = std::move(style);
    for (TextRun &run : m_runs)
        run.document.reset();
    forgetMeasures();
    update();
}

void PlainTextBlock::setTextColor(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Window, Qt::transparent);
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
    update();
}

QTextDocument &PlainTextBlock::documentOf(qsizetype run) const
{
    TextRun &held = m_runs[size_t(run)];
    if (!held.document)
        held.document = textBlockDocument(m_text.mid(held.from, held.length),
                                          {font(), m_lineSpacing, m_documentStyle, palette().color(QPalette::Text)});
    held.lastUsed = m_paints;
    return *held.document;
}

QTextDocument &PlainTextBlock::laidOut(qsizetype run) const
{
    QTextDocument &document = documentOf(run);
    if (document.textWidth() != m_runsWidth) {
        document.setTextWidth(m_runsWidth);
        m_runs[size_t(run)].height = document.size().height();
    }
    return document;
}

void PlainTextBlock::forgetUnusedDocuments() const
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

qsizetype PlainTextBlock::laidOutRuns() const
{
    return std::count_if(m_runs.begin(), m_runs.end(), [](const TextRun &run) { return run.document != nullptr; });
}

qsizetype PlainTextBlock::laidOutLength() const
{
    qsizetype length = 0;
    for (const TextRun &run : m_runs)
        length += run.document ? run.length : 0;
    return length;
}

void PlainTextBlock::useWidth(int width) const
{
    width = std::max(width, 1);
    if (width == m_runsWidth)
        return;
    m_runsWidth = width;
    const QList<double> measured = m_runHeights.value(width);
    // Runs neither laid out nor measured at this width take an estimate:
    // lines from the average character width, plus one for each paragraph.
    const QFontMetricsF metrics(font());
    const double perLine = metrics.lineSpacing() + std::max(0.0, m_lineSpacing);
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

double PlainTextBlock::runHeight(qsizetype run) const
{
    return m_runs[size_t(run)].height;
}

double PlainTextBlock::runTop(qsizetype run) const
{
    double top = m_topGap;
    for (qsizetype i = 0; i < run; ++i)
        top += runHeight(i);
    return top;
}

void PlainTextBlock::paintEvent(QPaintEvent *event)
{
    ++m_paints;
    useWidth(width());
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
    for (qsizetype i = 0; i < qsizetype(m_runs.size()) && top < area.bottom() + 1; ++i) {
        if (top + runHeight(i) <= area.top()) {
            top += runHeight(i);
            continue;
        }
        QTextDocument &document = laidOut(i);
        context.selections.clear();
        const TextRun &run = m_runs[size_t(i)];
        const qsizetype marksFrom = std::max(m_highlight.start, run.from);
        const qsizetype marksTo = std::min(m_highlight.start + m_highlight.length, run.from + run.length);
        if (marksFrom < marksTo) {
            QAbstractTextDocumentLayout::Selection marked;
            marked.format.setBackground(m_highlight.color);
            marked.cursor = QTextCursor(&document);
            marked.cursor.setPosition(int(marksFrom - run.from));
            marked.cursor.setPosition(int(marksTo - run.from), QTextCursor::KeepAnchor);
            context.selections.append(marked);
        }
        if (selecting && first.run <= i && i <= last.run) {
            selection.cursor = QTextCursor(&document);
            selection.cursor.setPosition(first.run == i ? first.position : 0);
            selection.cursor.setPosition(last.run == i ? last.position : document.characterCount() - 1,
                                         QTextCursor::KeepAnchor);
            context.selections.append(selection);
        }
        painter.save();
        painter.translate(0, top);
        context.clip = area.translated(0, -top);
        painter.setClipRect(context.clip, Qt::IntersectClip);
        document.documentLayout()->draw(&painter, context);
        painter.restore();
        top += m_runs[size_t(i)].height;
    }
    forgetUnusedDocuments();
}

PlainTextBlock::Spot PlainTextBlock::spotAt(QPointF point) const
{
    useWidth(width());
    double top = m_topGap;
    qsizetype run = 0;
    for (; run + 1 < qsizetype(m_runs.size()); ++run) {
        if (point.y() < top + runHeight(run))
            break;
        top += runHeight(run);
    }
    const int position = laidOut(run).documentLayout()->hitTest(QPointF(point.x(), point.y() - top), Qt::FuzzyHit);
    return {run, std::max(position, 0)};
}

void PlainTextBlock::select(Spot anchor, Spot cursor)
{
    const bool taking = !m_anchor;
    m_anchor = anchor;
    m_cursor = cursor;
    m_verticalX.reset();
    update();
    if (taking)
        emit selectionTaken();
}

void PlainTextBlock::clearSelection()
{
    if (!m_anchor)
        return;
    m_anchor.reset();
    m_verticalX.reset();
    m_dragging = false;
    update();
}

bool PlainTextBlock::extendSelectionBy(const QKeyEvent *event)
{
    const auto *found = std::find_if(std::begin(textBlockSelectionKeys), std::end(textBlockSelectionKeys),
                                     [event](const TextBlockSelectionKey &key) { return event->matches(key.key); });
    if (found == std::end(textBlockSelectionKeys))
        return false;
    useWidth(width());
    const bool vertical = found->move == QTextCursor::Up || found->move == QTextCursor::Down;
    const int x = vertical ? m_verticalX.value_or(caretX()) : 0;
    select(m_anchor.value_or(m_cursor), movedCursor(found->move, x));
    if (vertical)
        m_verticalX = x;
    offerSelection();
    emit caretMoved(caretRect());
    return true;
}

PlainTextBlock::Spot PlainTextBlock::movedCursor(QTextCursor::MoveOperation move, int x) const
{
    const qsizetype last = qsizetype(m_runs.size()) - 1;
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
    cursor.setVerticalMovementX(x);
    if (cursor.movePosition(move) && cursor.position() != m_cursor.position)
        return {m_cursor.run, cursor.position()};
    const bool forward =
        move == QTextCursor::NextCharacter || move == QTextCursor::NextWord || move == QTextCursor::Down;
    const bool back =
        move == QTextCursor::PreviousCharacter || move == QTextCursor::PreviousWord || move == QTextCursor::Up;
    // Between the runs of one cut paragraph no line break stands: the end of
    // one run and the start of the next are the same place, so a character
    // move passes over the character beyond it.
    const bool overCut = move == QTextCursor::NextCharacter || move == QTextCursor::PreviousCharacter;
    if (forward && m_cursor.run < last) {
        if (move == QTextCursor::Down)
            return spotOnEdgeLine(m_cursor.run + 1, x, false);
        const bool cut = overCut && !m_runs[size_t(m_cursor.run)].breakAfter;
        return {m_cursor.run + 1, cut ? std::min(1, documentOf(m_cursor.run + 1).characterCount() - 1) : 0};
    }
    if (back && m_cursor.run > 0) {
        if (move == QTextCursor::Up)
            return spotOnEdgeLine(m_cursor.run - 1, x, true);
        const int end = documentOf(m_cursor.run - 1).characterCount() - 1;
        const bool cut = overCut && !m_runs[size_t(m_cursor.run - 1)].breakAfter;
        return {m_cursor.run - 1, cut ? std::max(0, end - 1) : end};
    }
    // Down from the last line goes to the end of the text, up from the first
    // to its start.
    if (move == QTextCursor::Down)
        return {m_cursor.run, end};
    if (move == QTextCursor::Up)
        return {m_cursor.run, 0};
    return m_cursor;
}

PlainTextBlock::Spot PlainTextBlock::spotOnEdgeLine(qsizetype run, int x, bool lastLine) const
{
    const QTextDocument &document = laidOut(run);
    const QTextBlock block = lastLine ? document.lastBlock() : document.firstBlock();
    const QTextLayout *layout = block.layout();
    if (!layout || layout->lineCount() == 0)
        return {run, block.position()};
    const QTextLine line = layout->lineAt(lastLine ? layout->lineCount() - 1 : 0);
    return {run, block.position() + line.xToCursor(x - layout->position().x())};
}

int PlainTextBlock::caretX() const
{
    const QTextDocument &document = laidOut(m_cursor.run);
    const QTextBlock block = document.findBlock(m_cursor.position);
    const QTextLayout *layout = block.layout();
    const int inBlock = m_cursor.position - block.position();
    const QTextLine line = layout ? layout->lineForTextPosition(inBlock) : QTextLine();
    return line.isValid() ? qRound(layout->position().x() + line.cursorToX(inBlock)) : 0;
}

QRect PlainTextBlock::caretRect() const
{
    const QTextDocument &document = laidOut(m_cursor.run);
    const QTextBlock block = document.findBlock(m_cursor.position);
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(m_cursor.position - block.position()) : QTextLine();
    const double top = runTop(m_cursor.run) + (line.isValid() ? layout->position().y() + line.y() : 0.0);
    const double height = line.isValid() ? line.height() : QFontMetricsF(font()).height();
    return QRect(caretX(), int(std::floor(top)), 1, int(std::ceil(height)));
}

void PlainTextBlock::selectUnit(QPointF point, QTextCursor::SelectionType unit)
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
        Spot start{spot.run, cursor.position()};
        cursor.movePosition(QTextCursor::EndOfBlock);
        end.position = cursor.position() + 1;
        // A paragraph cut into runs is taken whole: from its start in the
        // last paragraph of an earlier run to its end in the first
        // paragraph of a later one.
        while (start.position == 0 && start.run > 0 && !m_runs[size_t(start.run - 1)].breakAfter) {
            --start.run;
            start.position = documentOf(start.run).lastBlock().position();
        }
        const qsizetype last = qsizetype(m_runs.size()) - 1;
        while (end.position >= documentOf(end.run).characterCount() && end.run < last &&
               !m_runs[size_t(end.run)].breakAfter) {
            ++end.run;
            const QTextBlock first = documentOf(end.run).firstBlock();
            end.position = first.position() + first.length();
        }
        if (end.position >= documentOf(end.run).characterCount()) {
            end = end.run < last ? Spot{end.run + 1, 0} : Spot{end.run, documentOf(end.run).characterCount() - 1};
        }
        select(start, end);
        return;
    }
    select({spot.run, cursor.selectionStart()}, end);
}

void PlainTextBlock::mousePressEvent(QMouseEvent *event)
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

void PlainTextBlock::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    select(m_anchor.value_or(m_cursor), spotAt(event->position()));
}

void PlainTextBlock::mouseReleaseEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    m_dragging = false;
    offerSelection();
}

void PlainTextBlock::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!m_selectable || event->button() != Qt::LeftButton) {
        QWidget::mouseDoubleClickEvent(event);
        return;
    }
    selectUnit(event->position(), QTextCursor::WordUnderCursor);
    m_doubleClickAt = QDateTime::currentMSecsSinceEpoch();
    m_doubleClickPoint = event->position();
    offerSelection();
}

void PlainTextBlock::keyPressEvent(QKeyEvent *event)
{
    if (m_selectable && event->matches(QKeySequence::Copy)) {
        copy();
    } else if (m_selectable && event->matches(QKeySequence::SelectAll)) {
        selectAll();
        offerSelection();
    } else if (!m_selectable || !extendSelectionBy(event)) {
        QWidget::keyPressEvent(event);
    }
}

std::unique_ptr<QMenu> PlainTextBlock::makeContextMenu()
{
    auto menu = std::make_unique<QMenu>(this);
    if (m_menuAddition)
        m_menuAddition(*menu);
    QAction *copying = menu->addAction(QStringLiteral("Copy"), this, &PlainTextBlock::copy);
    copying->setShortcut(QKeySequence::Copy);
    copying->setEnabled(m_anchor && *m_anchor != m_cursor);
    QAction *all = menu->addAction(QStringLiteral("Select All"), this, &PlainTextBlock::selectAll);
    all->setShortcut(QKeySequence::SelectAll);
    return menu;
}

void PlainTextBlock::contextMenuEvent(QContextMenuEvent *event)
{
    if (!m_selectable) {
        QWidget::contextMenuEvent(event);
        return;
    }
    makeContextMenu()->exec(event->globalPos());
}

void PlainTextBlock::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        for (TextRun &run : m_runs) {
            run.document.reset();
            run.height = -1;
        }
        forgetMeasures();
    }
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ActivationChange)
        update();
}

void PlainTextBlock::selectAll()
{
    const qsizetype last = qsizetype(m_runs.size()) - 1;
    select({0, 0}, {last, documentOf(last).characterCount() - 1});
}

QString PlainTextBlock::runText(qsizetype run, int from, int to) const
{
    QTextCursor cursor(&documentOf(run));
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return cursor.selection().toPlainText();
}

QString PlainTextBlock::selectedText() const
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
        if (m_runs[size_t(run - 1)].breakAfter)
            text += u'\n';
        text += QStringView(m_text).mid(held.from, held.length);
    }
    if (m_runs[size_t(last.run - 1)].breakAfter)
        text += u'\n';
    return text + runText(last.run, 0, last.position);
}

void PlainTextBlock::copy() const
{
    const QString text = selectedText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void PlainTextBlock::offerSelection() const
{
    QClipboard *clipboard = QApplication::clipboard();
    const QString text = selectedText();
    if (clipboard->supportsSelection() && !text.isEmpty())
        clipboard->setText(text, QClipboard::Selection);
}

int PlainTextBlock::heightForWidth(int width) const
{
    width = std::max(width, 1);
    const auto found = m_heights.constFind(width);
    if (found != m_heights.cend())
        return *found + m_topGap;
    if (m_runs.size() == 1) {
        useWidth(width);
        const int height = int(std::ceil(laidOut(0).size().height() - std::max(0.0, m_lineSpacing)));
        rememberHeight(width, std::max(height, QFontMetrics(font()).height()));
        return m_heights.value(width) + m_topGap;
    }
    measureAside(width);
    const auto measured = m_heights.constFind(width);
    return (measured != m_heights.cend() ? *measured : estimatedHeight(width)) + m_topGap;
}

int PlainTextBlock::measureNow(int width) const
{
    const auto measure =
        textBlockDocument(m_text, {font(), m_lineSpacing, m_documentStyle, palette().color(QPalette::Text)});
    measure->setTextWidth(std::max(width, 1));
    // The spacing after the last line is not part of the text's height.
    const int lines = int(std::ceil(measure->size().height() - std::max(0.0, m_lineSpacing)));
    return std::max(lines, QFontMetrics(font()).height()) + m_topGap;
}

void PlainTextBlock::rememberHeight(int width, int height) const
{
    if (m_heights.size() > 8)
        m_heights.clear();
    m_heights.insert(width, height);
}

int PlainTextBlock::estimatedHeight(int width) const
{
    // The runs measured at this width count as measured (a text that grew
    // keeps its earlier runs' heights); the rest from their length and
    // their paragraphs.
    const QList<double> known = m_runHeights.value(width);
    double height = 0;
    for (double run : known)
        height += run;
    qsizetype paragraphs = m_paragraphs;
    qsizetype length = m_text.size();
    for (qsizetype i = 0; i < known.size(); ++i) {
        paragraphs -= m_runs[size_t(i)].paragraphs;
        length -= m_runs[size_t(i)].length;
    }
    const QFontMetricsF metrics(font());
    const double perLine = metrics.lineSpacing() + std::max(0.0, m_lineSpacing);
    const double charactersPerLine = std::max(1.0, width / std::max(1.0, metrics.averageCharWidth()));
    const double lines = double(paragraphs) + double(length) / charactersPerLine;
    return int(std::ceil(height + lines * perLine));
}

void PlainTextBlock::measureAside(int width) const
{
    if (m_measuring.contains(width))
        return;
    const qsizetype first = m_runHeights.value(width).size();
    if (first == qsizetype(m_runs.size())) {
        rememberMeasuredHeight(width);
        return;
    }
    m_measuring.insert(width);
    // Only the runs without a height at this width are measured: a text that
    // grew costs the measure its new runs. Their text is copied out, so the
    // block's text grows in place while they are measured; a text measured
    // whole is shared instead, as the copy would cost the main thread more.
    const qsizetype offset = m_runs[size_t(first)].from;
    QList<TextRunBounds> runs;
    QList<std::pair<qsizetype, qsizetype>> measured;
    runs.reserve(qsizetype(m_runs.size()) - first);
    measured.reserve(runs.capacity());
    for (size_t i = size_t(first); i < m_runs.size(); ++i) {
        const TextRun &run = m_runs[i];
        runs.append({run.from - offset, run.length, run.paragraphs, run.breakAfter});
        measured.append({run.from, run.length});
    }
    const QString text = offset == 0 ? m_text : m_text.sliced(offset);
    // The worker lays out with a font of its own: a copy of the widget's would
    // share the font-engine cache the paints fill.
    const TextBlockSetting setting{workerFont(font()), m_lineSpacing, m_documentStyle, palette().color(QPalette::Text)};
    // The answer changes this block's geometry, which a const question cannot.
    auto *self = const_cast<PlainTextBlock *>(this);
    auto *watcher = new QFutureWatcher<QList<double>>(self);
    connect(watcher, &QFutureWatcher<QList<double>>::finished, self,
            [self, watcher, width, first, measured, stop = m_stopMeasures] {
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
    connect(start, &QTimer::timeout, watcher, [watcher, text, runs, setting, width, stop = m_stopMeasures] {
        if (stop->load()) {
            watcher->deleteLater();
            return;
        }
        watcher->setFuture(QtConcurrent::run(workPool(), [text, runs, setting, width, stop] {
            return measureTextRuns(text, runs, setting, width, *stop);
        }));
    });
    start->start(0);
}

void PlainTextBlock::rememberMeasuredHeight(int width) const
{
    double total = 0;
    for (double height : m_runHeights.value(width))
        total += height;
    rememberHeight(width,
                   std::max(int(std::ceil(total - std::max(0.0, m_lineSpacing))), QFontMetrics(font()).height()));
}

void PlainTextBlock::takeMeasure(int width, qsizetype first, const QList<std::pair<qsizetype, qsizetype>> &runs,
                                 const QList<double> &heights)
{
    if (!m_measuring.remove(width))
        return;
    // The text may have grown meanwhile: the heights count for the runs that
    // are still cut as they were measured, the last one cut anew not.
    QList<double> known = m_runHeights.value(width);
    if (known.size() == first) {
        for (qsizetype i = 0; i < heights.size() && first + i < qsizetype(m_runs.size()); ++i) {
            const TextRun &run = m_runs[size_t(first + i)];
            if (std::pair(run.from, run.length) != runs[i])
                break;
            known.append(heights[i]);
        }
        if (m_runHeights.size() > 3 && !m_runHeights.contains(width))
            m_runHeights.clear();
        m_runHeights.insert(width, known);
    }
    if (width == m_runsWidth)
        m_runsWidth = -1;
    updateGeometry();
    update();
    // Runs still without a height (the text grew meanwhile) are measured
    // next.
    if (m_runHeights.value(width).size() < qsizetype(m_runs.size())) {
        measureAside(width);
        return;
    }
    rememberMeasuredHeight(width);
    emit measured(width);
}

QSize PlainTextBlock::sizeHint() const
{
    // The height comes from heightForWidth; measuring at a made-up width
    // would cost a text layout nobody uses.
    const int w = width() > 1 ? width() : 300;
    const auto measured = m_heights.constFind(w);
    return {w, measured != m_heights.cend() ? *measured + m_topGap : minimumSizeHint().height()};
}

QSize PlainTextBlock::minimumSizeHint() const
{
    return {40, QFontMetrics(font()).height() + m_topGap};
}

void PlainTextBlock::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A width the layout did not ask about (the widget placed by hand).
    if (event->size().width() != event->oldSize().width() && heightForWidth(width()) != height())
        updateGeometry();
}

} // namespace scrivet
