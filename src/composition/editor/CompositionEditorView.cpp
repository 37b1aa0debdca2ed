#include "composition/editor/CompositionEditorView.h"

#include "composition/editor/EditorController.h"
#include "composition/editor/EditorFindBar.h"
#include "composition/editor/EditorMarkers.h"
#include "composition/editor/EditorText.h"
#include "composition/editor/ManuscriptEditorStyler.h"
#include "design/SelectionColors.h"
#include "design/core/Palette.h"
#include "design/core/TextStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <algorithm>

namespace scrivet {

namespace {

// The text starts 27 points from the editor's left edge (a 22-point inset
// and 5 of line padding): 19 of gutter outside the text's viewport, where
// the margin markers sit, and the document's 8-point margin inside it.
constexpr int gutterWidth = 19;
constexpr double documentMargin = 8;

QString rawFrom(QString text)
{
    text.replace(QChar::ParagraphSeparator, u'\n');
    return text;
}

bool sameText(const QString &a, const QString &b)
{
    if (a == b)
        return true;
    // Canonically equivalent texts are the same text.
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

} // namespace

// ---- Set-up ------------------------------------------------------------

CompositionEditorView::CompositionEditorView(CompositionViewModel &viewModel, EditorController &controller,
                                             QWidget *parent)
    : QPlainTextEdit(parent)
    , m_viewModel(&viewModel)
    , m_controller(controller)
{
    m_undoableEdit = viewModel.pendingUndoableEdit();
    m_buffer = EditorText::unifyLineEndings(viewModel.editorBuffer());
    setUp();
    connect(&viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        if (field == CompositionViewModel::Field::pendingUndoableEdit)
            setUndoableEdit(m_viewModel->pendingUndoableEdit());
        else if (field == CompositionViewModel::Field::editorBuffer)
            setText(m_viewModel->editorBuffer());
    });
    connect(this, &CompositionEditorView::textEdited, &viewModel,
            [this](const QString &text) { m_viewModel->setEditorBuffer(text); });
}

CompositionEditorView::CompositionEditorView(EditorController &controller, QWidget *parent)
    : QPlainTextEdit(parent)
    , m_controller(controller)
{
    setUp();
}

CompositionEditorView::~CompositionEditorView()
{
    // The document's last signals must not reach a half-destroyed editor.
    disconnect(document(), nullptr, this, nullptr);
}

QFont CompositionEditorView::editorFont()
{
    static const QFont font = manuscriptNSFont(16);
    return font;
}

QColor CompositionEditorView::inkColor()
{
    return QColor(29, 40, 40);
}

void CompositionEditorView::setUp()
{
    setObjectName(QStringLiteral("compositionEditor"));
    setFrameShape(QFrame::NoFrame);
    setBackgroundVisible(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(false);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    setViewportMargins(gutterWidth, 0, gutterWidth, 0);
    setFont(editorFont());
    document()->setDefaultFont(editorFont());
    document()->setDocumentMargin(documentMargin);
    applySelectionColors(this);
    QPalette colors = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        colors.setColor(group, QPalette::Text, inkColor());
        colors.setColor(group, QPalette::Base, Qt::transparent);
    }
    setPalette(colors);
    document()->setUndoRedoEnabled(true);

    m_styler = std::make_unique<ManuscriptEditorStyler>(editorFont(), inkColor(),
                                                        [this]() -> QStringView { return m_buffer; });
    if (!m_buffer.isEmpty())
        setPlainText(m_buffer);
    document()->clearUndoRedoStacks();
    m_styler->attach(document());

    connect(document(), &QTextDocument::contentsChange, this, &CompositionEditorView::onContentsChange);
    connect(document(), &QTextDocument::undoCommandAdded, this, &CompositionEditorView::onUndoCommandAdded);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CompositionEditorView::onSelectionMoved);
    connect(this, &QPlainTextEdit::selectionChanged, this, &CompositionEditorView::onSelectionMoved);
    connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect &rect, int dy) {
        if (dy != 0 || rect.contains(viewport()->rect()))
            placeMarkers();
    });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { scheduleMarkerRefresh(); });

    m_findBar = new EditorFindBar(*this, this);
    m_findBar->hide();

    m_controller.setTextView(this);
    m_styler->updateActiveRange(
        TextRange{textCursor().selectionStart(), textCursor().selectionEnd() - textCursor().selectionStart()});
}

// ---- The buffer ----------------------------------------------------------

QString CompositionEditorView::toRawText() const
{
    return rawFrom(document()->toRawText());
}

const ParagraphOffsetTable &CompositionEditorView::paragraphTable() const
{
    if (m_tableRevision != m_revision) {
        m_table = ParagraphOffsetTable(m_buffer);
        m_tableRevision = m_revision;
    }
    return m_table;
}

void CompositionEditorView::setText(const QString &text)
{
    const QString shown = EditorText::unifyLineEndings(text);
    if (!sameText(shown, m_buffer)) {
        m_applyingProgrammaticChange = true;
        if (m_undoableEdit && EditorText::unifyLineEndings(m_undoableEdit->expectedText) == shown)
            applyUndoableEdit(*m_undoableEdit);
        else
            replaceWhole(shown);
        m_applyingProgrammaticChange = false;
    }
    followBuffer();
}

void CompositionEditorView::followBuffer()
{
    if (isReadOnly() != m_locked)
        setReadOnly(m_locked);
    refreshMarkers();
}

void CompositionEditorView::replaceWhole(const QString &text)
{
    const qsizetype caret = textCursor().selectionStart();
    // The text comes from outside: it is not an edit of the writer's, and the
    // undo history of the old text means nothing for the new one.
    m_buffer = text;
    ++m_revision;
    m_replacing = true;
    setPlainText(text);
    m_replacing = false;
    document()->clearUndoRedoStacks();
    m_stepNames.clear();
    m_pendingStepName.clear();
    m_styler->restyleAll();
    placeCaret(std::min<qsizetype>(caret, m_buffer.size()));
    emit undoTitlesChanged();
}

void CompositionEditorView::applyUndoableEdit(const UndoableEdit &edit)
{
    const QString expected = EditorText::unifyLineEndings(edit.expectedText);
    const auto [oldRange, newRange] = EditorText::changedRanges(m_buffer, expected);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(oldRange.location));
    cursor.setPosition(int(oldRange.end()), QTextCursor::KeepAnchor);
    m_pendingStepName = edit.actionName;
    cursor.insertText(expected.mid(newRange.location, newRange.length));
    cursor.endEditBlock();
    m_pendingStepName.clear();
    if (m_buffer != expected) {
        // The document disagreed with the incremental copy: trust the document.
        m_buffer = toRawText();
        ++m_revision;
    }
    placeCaret(newRange.end());
    emit undoTitlesChanged();
}

void CompositionEditorView::placeCaret(qsizetype offset)
{
    QTextCursor cursor = textCursor();
    cursor.setPosition(int(std::clamp<qsizetype>(offset, 0, m_buffer.size())));
    setTextCursor(cursor);
}

void CompositionEditorView::onContentsChange(int position, int removed, int added)
{
    if (m_styler->isRestyling() || m_replacing)
        return;
    const qsizetype length = document()->characterCount() - 1;
    if (position < 0 || position + removed > m_buffer.size() || m_buffer.size() - removed + added != length) {
        m_buffer = toRawText();
    } else {
        QTextCursor span(document());
        span.setPosition(position);
        span.setPosition(position + added, QTextCursor::KeepAnchor);
        m_buffer.replace(position, removed, rawFrom(span.selectedText()));
    }
    ++m_revision;
    m_styler->textEdited(TextRange{position, added}, added - removed);
    emit undoTitlesChanged();
    if (m_applyingProgrammaticChange)
        return;
    if (m_applyingUserPaste)
        emit userPasted();
    emit textEdited(m_buffer);
}

void CompositionEditorView::onSelectionMoved()
{
    const QTextCursor cursor = textCursor();
    const TextRange selection{cursor.selectionStart(), cursor.selectionEnd() - cursor.selectionStart()};
    m_styler->updateActiveRange(selection);
    emit editorSelectionChanged(selection);
}

// ---- Inputs --------------------------------------------------------------

void CompositionEditorView::setLocked(bool locked)
{
    m_locked = locked;
    followBuffer();
}

void CompositionEditorView::setRescueParagraphIndex(std::optional<int> index)
{
    m_rescueParagraphIndex = index;
    refreshMarkers();
}

void CompositionEditorView::setFlaggedParagraphs(const QSet<int> &paragraphs)
{
    m_flaggedParagraphs = paragraphs;
    refreshMarkers();
}

void CompositionEditorView::setNoteFindings(const QList<EditorNoteFinding> &findings)
{
    m_noteFindings = findings;
    refreshMarkers();
}

void CompositionEditorView::setUndoableEdit(const std::optional<UndoableEdit> &edit)
{
    m_undoableEdit = edit;
}

// ---- Undo steps ----------------------------------------------------------

void CompositionEditorView::onUndoCommandAdded()
{
    const int steps = document()->availableUndoSteps();
    m_stepNames.resize(size_t(std::max(0, steps - 1)));
    m_stepNames.push_back(m_pendingStepName);
    emit undoTitlesChanged();
}

QString CompositionEditorView::undoActionName() const
{
    const int steps = document()->availableUndoSteps();
    return steps > 0 && size_t(steps) <= m_stepNames.size() ? m_stepNames[size_t(steps - 1)] : QString();
}

QString CompositionEditorView::redoActionName() const
{
    const int steps = document()->availableUndoSteps();
    return document()->availableRedoSteps() > 0 && size_t(steps) < m_stepNames.size() ? m_stepNames[size_t(steps)]
                                                                                      : QString();
}

QString CompositionEditorView::undoTitle() const
{
    const QString name = undoActionName();
    return name.isEmpty() ? QStringLiteral("Undo") : QStringLiteral("Undo ") + name;
}

QString CompositionEditorView::redoTitle() const
{
    const QString name = redoActionName();
    return name.isEmpty() ? QStringLiteral("Redo") : QStringLiteral("Redo ") + name;
}

// ---- Typing, pasting, the mouse ------------------------------------------

void CompositionEditorView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Find)) {
        showFindBar();
        return;
    }
    if (event->key() == Qt::Key_Escape && m_findBar && m_findBar->isVisible()) {
        m_findBar->close();
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
        // A line break is a line feed in the buffer, never a line separator.
        if (!isReadOnly()) {
            QTextCursor cursor = textCursor();
            cursor.insertText(QStringLiteral("\n"));
            setTextCursor(cursor);
            ensureCursorVisible();
        }
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CompositionEditorView::paste()
{
    if (isReadOnly())
        return;
    if (const QMimeData *data = QApplication::clipboard()->mimeData())
        insertFromMimeData(data);
}

bool CompositionEditorView::canInsertFromMimeData(const QMimeData *source) const
{
    return source->hasText() || QPlainTextEdit::canInsertFromMimeData(source);
}

void CompositionEditorView::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    const QString text = EditorText::normalizePastedText(source->text(), !m_preservesSingleLineBreaks);
    m_applyingUserPaste = true;
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    m_applyingUserPaste = false;
    ensureCursorVisible();
}

void CompositionEditorView::mousePressEvent(QMouseEvent *event)
{
    // The markup keeps still while a selection is dragged; it follows the
    // selection once the button is up.
    m_styler->setTrackingMouse(true);
    QPlainTextEdit::mousePressEvent(event);
}

void CompositionEditorView::mouseReleaseEvent(QMouseEvent *event)
{
    QPlainTextEdit::mouseReleaseEvent(event);
    m_styler->setTrackingMouse(false);
    onSelectionMoved();
}

void CompositionEditorView::showFindBar()
{
    if (!m_findBar)
        return;
    const QString selected = textCursor().selectedText();
    m_findBar->open(selected.contains(QChar::ParagraphSeparator) ? QString() : selected);
    resizeEvent(nullptr);
}

void CompositionEditorView::resizeEvent(QResizeEvent *event)
{
    if (event)
        QPlainTextEdit::resizeEvent(event);
    if (m_findBar && m_findBar->isVisible()) {
        const QSize hint = m_findBar->sizeHint();
        const int width = std::min(hint.width(), this->width() - 24);
        m_findBar->setGeometry(this->width() - width - 12, 8, width, hint.height());
        m_findBar->raise();
    }
    scheduleMarkerRefresh();
}

// ---- Painting: highlight and note underlines -----------------------------

std::optional<QRectF> CompositionEditorView::rangeRect(TextRange range) const
{
    if (range.location < 0 || range.end() > m_buffer.size())
        return std::nullopt;
    const QTextBlock startBlock = document()->findBlock(int(range.location));
    const QTextBlock endBlock = document()->findBlock(int(range.end()));
    QTextBlock block = firstVisibleBlock();
    QPointF offset = contentOffset();
    const int height = viewport()->height();
    std::optional<QRectF> found;
    bool started = false;
    while (block.isValid()) {
        const QRectF geometry = blockBoundingGeometry(block).translated(offset);
        if (geometry.top() > height)
            break;
        if (block.blockNumber() >= startBlock.blockNumber() && block.blockNumber() <= endBlock.blockNumber()) {
            if (block == startBlock)
                started = true;
            QTextLayout *layout = block.layout();
            const int from = int(std::max<qsizetype>(range.location - block.position(), 0));
            const int to = int(std::min<qsizetype>(range.end() - block.position(), block.length() - 1));
            if (layout && layout->lineCount() > 0) {
                const QTextLine first = layout->lineForTextPosition(from);
                const QTextLine last = layout->lineForTextPosition(std::max(from, to));
                if (first.isValid() && last.isValid()) {
                    QRectF rect;
                    if (first.lineNumber() == last.lineNumber()) {
                        const double x1 = first.cursorToX(from);
                        const double x2 = first.cursorToX(std::max(from, to));
                        rect = QRectF(x1, first.y(), x2 - x1, first.height());
                    } else {
                        rect = QRectF(first.x(), first.y(), layout->boundingRect().width(),
                                      last.y() + last.height() - first.y());
                    }
                    rect.translate(geometry.topLeft() + layout->position());
                    found = found ? found->united(rect) : rect;
                }
            }
        }
        if (block.blockNumber() > endBlock.blockNumber())
            break;
        offset.ry() += geometry.height();
        block = block.next();
    }
    if (!started)
        return std::nullopt;
    return found;
}

void CompositionEditorView::paintEvent(QPaintEvent *event)
{
    const std::optional<TextRange> highlight =
        m_controller.textView() == this ? m_controller.paintedHighlight() : std::nullopt;
    if (highlight) {
        QPainter painter(viewport());
        // Each line of the range gets its own band.
        const QTextBlock startBlock = document()->findBlock(int(highlight->location));
        QTextBlock block = firstVisibleBlock();
        QPointF offset = contentOffset();
        while (block.isValid() && offset.y() <= viewport()->height()) {
            const QRectF geometry = blockBoundingGeometry(block).translated(offset);
            if (block.position() + block.length() > highlight->location && block.position() < highlight->end() &&
                block.blockNumber() >= startBlock.blockNumber()) {
                QTextLayout *layout = block.layout();
                const int from = int(std::max<qsizetype>(highlight->location - block.position(), 0));
                const int to = int(std::min<qsizetype>(highlight->end() - block.position(), block.length() - 1));
                for (int i = 0; layout && i < layout->lineCount(); ++i) {
                    const QTextLine line = layout->lineAt(i);
                    const int lineStart = line.textStart();
                    const int lineEnd = lineStart + line.textLength();
                    const int a = std::max(from, lineStart);
                    const int b = std::min(to, lineEnd);
                    if (b <= a)
                        continue;
                    const double x1 = line.cursorToX(a);
                    const double x2 = line.cursorToX(b);
                    const QRectF band = QRectF(x1, line.y(), x2 - x1, line.height())
                                            .translated(geometry.topLeft() + layout->position());
                    painter.fillRect(band, EditorController::highlightBackground());
                    painter.setPen(QPen(EditorController::highlightUnderline(), 1));
                    const double y = band.top() + line.ascent() + 2.5;
                    painter.drawLine(QPointF(band.left(), y), QPointF(band.right(), y));
                }
            }
            if (block.position() > highlight->end())
                break;
            offset.ry() += geometry.height();
            block = block.next();
        }
    }
    QPlainTextEdit::paintEvent(event);
    if (m_controller.textView() != this)
        return;
    const std::vector<TextRange> marks = m_controller.paintedNoteMarks();
    if (marks.empty())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(EditorController::noteUnderline(), 2));
    for (const TextRange &mark : marks) {
        if (const std::optional<QRectF> rect = rangeRect(mark)) {
            const double y = rect->bottom() - 2;
            painter.drawLine(QPointF(rect->left(), y), QPointF(rect->right(), y));
        }
    }
}

bool CompositionEditorView::viewportEvent(QEvent *event)
{
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = noteToolTipAt(help->pos());
        if (!tip.isEmpty()) {
            QToolTip::showText(help->globalPos(), tip, viewport());
            return true;
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QPlainTextEdit::viewportEvent(event);
}

QString CompositionEditorView::noteToolTipAt(const QPoint &viewportPoint) const
{
    for (const auto &[label, tip] : m_noteToolTips) {
        if (const std::optional<QRectF> rect = rangeRect(label)) {
            if (rect->adjusted(-2, -1, 2, 1).contains(viewportPoint))
                return tip;
        }
    }
    return {};
}

// ---- Markers -------------------------------------------------------------

void CompositionEditorView::scheduleMarkerRefresh()
{
    if (m_markerRefreshScheduled)
        return;
    m_markerRefreshScheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_markerRefreshScheduled = false;
        refreshMarkers();
    });
}

QList<QWidget *> CompositionEditorView::flaggedMarkers() const
{
    QList<QWidget *> list;
    for (const auto &[index, marker] : m_flaggedMarkers) {
        if (marker)
            list.append(marker);
    }
    return list;
}

QList<QWidget *> CompositionEditorView::noteCitationMarkers() const
{
    QList<QWidget *> list;
    for (const auto &[location, marker] : m_citationMarkers) {
        if (marker)
            list.append(marker);
    }
    return list;
}

QList<QWidget *> CompositionEditorView::noteDefinitionMarkers() const
{
    QList<QWidget *> list;
    for (const auto &[index, marker] : m_definitionMarkers) {
        if (marker)
            list.append(marker);
    }
    return list;
}

void CompositionEditorView::refreshMarkers()
{
    // Filled in with the markers.
}

void CompositionEditorView::refreshNoteMarkers()
{
}

void CompositionEditorView::placeMarkers()
{
}

void CompositionEditorView::markBufferChanged()
{
    ++m_revision;
}

} // namespace scrivet
