#include "composition/editor/CompositionEditorView.h"

#include "composition/editor/EditorController.h"
#include "composition/editor/EditorFindBar.h"
#include "composition/editor/EditorMarkers.h"
#include "composition/editor/EditorText.h"
#include "composition/editor/ManuscriptDocumentLayout.h"
#include "composition/editor/ManuscriptEditorStyler.h"
#include "core/Text.h"
#include "design/SelectionColors.h"
#include "design/core/Palette.h"
#include "design/core/TextStyle.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QUuid>
#include <algorithm>
#include <cmath>
#include <limits>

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

// `text` with `removed` units at `position` replaced by `inserted`: in place
// when nothing else holds the text (the room reads it from the editor and
// its readers keep revisions of it, not copies). A text still shared (held
// by a worker's analysis, say) is copied once into its new shape rather
// than copied and then moved within.
QString replacedSpan(QString text, qsizetype position, qsizetype removed, QStringView inserted)
{
    if (text.isDetached())
        return std::move(text.replace(position, removed, inserted.data(), inserted.size()));
    QString replaced;
    replaced.reserve(text.size() - removed + inserted.size());
    replaced.append(QStringView(text).first(position))
        .append(inserted)
        .append(QStringView(text).sliced(position + removed));
    return replaced;
}

// The same string, not only an equal one: nothing to compare.
bool sameStorage(const QString &a, const QString &b)
{
    return a.constData() == b.constData() && a.size() == b.size();
}

// The format under which the editor marks the text it hands out.
const QString ownTextFormat = QStringLiteral("application/x-scrivet-composition-text");

} // namespace

// ---- Set-up ------------------------------------------------------------

CompositionEditorView::CompositionEditorView(CompositionViewModel &viewModel, EditorController &controller,
                                             QWidget *parent)
    : QTextEdit(parent)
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
    // The room reads the buffer from here, so the text has one holder and
    // the writer's edits change it in place.
    viewModel.setEditorBufferSource([this]() -> const QString & { return m_buffer; });
    connect(this, &CompositionEditorView::textEdited, &viewModel,
            [this] { m_viewModel->editorBufferEdited(m_lastEdit); });
}

CompositionEditorView::CompositionEditorView(EditorController &controller, QWidget *parent)
    : QTextEdit(parent)
    , m_controller(controller)
{
    setUp();
}

CompositionEditorView::~CompositionEditorView()
{
    // The document's last signals must not reach a half-destroyed editor.
    disconnect(document(), nullptr, this, nullptr);
    if (m_viewModel)
        m_viewModel->setEditorBufferSource(nullptr);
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
    m_ownTextMark = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    setObjectName(QStringLiteral("compositionEditor"));
    setFrameShape(QFrame::NoFrame);
    // Set before any text: quotes indented on every line, scrolling by the pixel.
    m_layout = new ManuscriptDocumentLayout(document());
    document()->setDocumentLayout(m_layout);
    setAcceptRichText(false);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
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
    connect(this, &QTextEdit::cursorPositionChanged, this, &CompositionEditorView::onSelectionMoved);
    connect(this, &QTextEdit::selectionChanged, this, &CompositionEditorView::onSelectionMoved);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_layout->setAnchor(value);
        placeMarkers();
    });
    connect(m_layout, &QAbstractTextDocumentLayout::documentSizeChanged, this, [this] { scheduleMarkerRefresh(); });
    // Blocks above the view laid out after an estimate: the text in view keeps still.
    connect(m_layout, &ManuscriptDocumentLayout::anchorMoved, this, [this](qreal delta) {
        verticalScrollBar()->setValue(verticalScrollBar()->value() + int(std::lround(delta)));
    });

    m_findBar = new EditorFindBar(*this, this);
    m_findBar->hide();

    m_controller.setTextView(this);
    m_styler->updateActiveRange(
        TextRange{textCursor().selectionStart(), textCursor().selectionEnd() - textCursor().selectionStart()});
}

void CompositionEditorView::setPaperColor(const QColor &paper)
{
    QPalette colors = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colors.setColor(group, QPalette::Base, paper);
    setPalette(colors);
    viewport()->setAutoFillBackground(true);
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
    // The text this editor handed out, back unchanged, is shown already.
    if (!sameStorage(text, m_buffer)) {
        const QString shown = EditorText::unifyLineEndings(text);
        if (!EditorText::sameText(shown, m_buffer)) {
            m_applyingProgrammaticChange = true;
            if (m_undoableEdit &&
                (sameStorage(m_undoableEdit->expectedText, text) ||
                 EditorText::unifyLineEndings(m_undoableEdit->expectedText) == shown))
                applyUndoableEdit(shown, m_undoableEdit->actionName);
            else
                replaceWhole(shown);
            m_applyingProgrammaticChange = false;
        }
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
    // The old text's places mean nothing in the new one: the writer comes
    // back to the caret just placed.
    m_caretAsLeft = textCursor();
    emit undoTitlesChanged();
}

void CompositionEditorView::applyUndoableEdit(const QString &expected, const QString &actionName)
{
    const auto [oldRange, newRange] = EditorText::changedRanges(m_buffer, expected);
    QTextCursor cursor(document());
    cursor.beginEditBlock();
    cursor.setPosition(int(oldRange.location));
    cursor.setPosition(int(oldRange.end()), QTextCursor::KeepAnchor);
    m_pendingStepName = actionName;
    m_pendingEdit = PendingEdit{expected, oldRange, newRange};
    cursor.insertText(expected.mid(newRange.location, newRange.length));
    cursor.endEditBlock();
    m_pendingEdit.reset();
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
    showMarginBesideCaret();
}

void CompositionEditorView::takeKeyboardBack()
{
    setFocus(Qt::OtherFocusReason);
    if (!m_caretAsLeft.isNull())
        setTextCursor(m_caretAsLeft);
    showMarginBesideCaret();
}

void CompositionEditorView::onContentsChange(int position, int removed, int added)
{
    if (m_styler->isRestyling() || m_replacing)
        return;
    const qsizetype length = document()->characterCount() - 1;
    text::ChangedStretch change{position, removed, added};
    // A change of a block's look (an input method's preedit) is told as a
    // change of the whole block, which for the last block takes in the
    // separator closing the document: that one is never in the text.
    if (position + removed == m_buffer.size() + 1 && position + added == length + 1) {
        --change.removed;
        --change.added;
    }
    const qsizetype changeEnd = change.at + change.added;
    if (change.at < 0 || change.at + change.removed > m_buffer.size() ||
        m_buffer.size() - change.removed + change.added != length) {
        m_buffer = toRawText();
        m_lastEdit.reset();
        ++m_revision;
    } else if (const std::optional<text::ChangedStretch> made = followChange(change)) {
        change = *made;
    } else {
        // The text is as it was, the block's look not: a preedit lays its
        // own formats over the whole block's, which are put back.
        m_styler->textEdited(TextRange{change.at, change.added}, 0);
        emit undoTitlesChanged();
        return;
    }
    m_styler->textEdited(TextRange{change.at, change.added}, change.added - change.removed);
    emit undoTitlesChanged();
    if (m_steppingHistory)
        m_historyChangeEnd = changeEnd;
    if (m_applyingProgrammaticChange)
        return;
    if (m_applyingUserPaste)
        emit userPasted();
    emit textEdited(m_buffer);
}

std::optional<text::ChangedStretch> CompositionEditorView::followChange(text::ChangedStretch change)
{
    QTextCursor span(document());
    span.setPosition(int(change.at));
    span.setPosition(int(change.at + change.added), QTextCursor::KeepAnchor);
    const QString inserted = rawFrom(span.selectedText());
    // The edit being applied, made as planned: the buffer becomes its text,
    // shared with the caller, instead of a changed copy.
    const bool planned = m_pendingEdit && change.at == m_pendingEdit->replaced.location &&
        change.removed == m_pendingEdit->replaced.length && change.added == m_pendingEdit->inserted.length &&
        QStringView(m_pendingEdit->text).sliced(change.at, change.added) == inserted;
    // Otherwise only the units that differ changed: a block told whole for a
    // preedit, or for the commit that ends it, holds the few typed or none.
    qsizetype insertedFrom = 0;
    if (!planned) {
        const text::ChangedStretch differs =
            text::changedStretch(QStringView(m_buffer).sliced(change.at, change.removed), inserted);
        if (differs.removed == 0 && differs.added == 0)
            return std::nullopt;
        insertedFrom = differs.at;
        change = {change.at + differs.at, differs.removed, differs.added};
    }
    const QStringView removedText = QStringView(m_buffer).sliced(change.at, change.removed);
    const bool removedLineFeed = removedText.contains(u'\n');
    m_lastEdit = CompositionViewModel::EditorBufferEdit{change.at, removedText.toString(), change.added};
    if (planned)
        m_buffer = m_pendingEdit->text;
    else
        m_buffer = replacedSpan(std::move(m_buffer), change.at, change.removed,
                                QStringView(inserted).sliced(insertedFrom, change.added));
    // A table of the text before the edit follows it when it can.
    const bool followed = m_tableRevision == m_revision &&
        m_table.followEdit(m_buffer, change.at, change.removed, change.added, removedLineFeed);
    ++m_revision;
    if (followed)
        m_tableRevision = m_revision;
    return change;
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
    // The document counts commands, several to a step: a step is known by
    // the count at its end. A new step discards the steps that could have
    // been redone.
    const int end = document()->availableUndoSteps();
    m_stepNames.erase(m_stepNames.lower_bound(end), m_stepNames.end());
    m_stepNames[end] = m_pendingStepName;
    emit undoTitlesChanged();
}

void CompositionEditorView::undo()
{
    stepThroughHistory(true);
}

void CompositionEditorView::redo()
{
    stepThroughHistory(false);
}

void CompositionEditorView::stepThroughHistory(bool back)
{
    // The text document puts the caret where it pleases after a step of a
    // programmatic edit (the start of the text) and scrolls there.
    const int scrolled = verticalScrollBar()->value();
    m_historyChangeEnd.reset();
    m_steppingHistory = true;
    if (back)
        QTextEdit::undo();
    else
        QTextEdit::redo();
    m_steppingHistory = false;
    if (!m_historyChangeEnd)
        return;
    placeCaret(*m_historyChangeEnd);
    verticalScrollBar()->setValue(scrolled);
    ensureCursorVisible();
}

QString CompositionEditorView::undoActionName() const
{
    const auto step = m_stepNames.find(document()->availableUndoSteps());
    return step != m_stepNames.end() ? step->second : QString();
}

QString CompositionEditorView::redoActionName() const
{
    if (document()->availableRedoSteps() == 0)
        return {};
    const auto step = m_stepNames.upper_bound(document()->availableUndoSteps());
    return step != m_stepNames.end() ? step->second : QString();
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
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (!isReadOnly())
            stepThroughHistory(event->matches(QKeySequence::Undo));
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier)) {
        // A line break is a line feed in the buffer, never a line separator.
        if (!isReadOnly()) {
            QTextCursor cursor = textCursor();
            cursor.insertText(QStringLiteral("\n"));
            setTextCursor(cursor);
            ensureCursorVisible();
            showMarginBesideCaret();
        }
        return;
    }
    QTextEdit::keyPressEvent(event);
    showMarginBesideCaret();
}

void CompositionEditorView::showMarginBesideCaret()
{
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QTextLayout *layout = block.layout();
    const QTextLine line = layout ? layout->lineForTextPosition(cursor.positionInBlock()) : QTextLine();
    if (!line.isValid())
        return;
    QScrollBar *bar = verticalScrollBar();
    // Within the margin and the caret's line of an end: a view too short for
    // the line scrolled part of it away to keep the caret in sight.
    const int reach = int(std::ceil(document()->documentMargin() + line.height()));
    if (!block.previous().isValid() && line.lineNumber() == 0 && bar->value() <= bar->minimum() + reach)
        bar->setValue(bar->minimum());
    else if (!block.next().isValid() && line.lineNumber() == layout->lineCount() - 1 &&
             bar->value() >= bar->maximum() - reach)
        bar->setValue(bar->maximum());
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
    return source->hasText() || QTextEdit::canInsertFromMimeData(source);
}

QMimeData *CompositionEditorView::createMimeDataFromSelection() const
{
    QMimeData *data = QTextEdit::createMimeDataFromSelection();
    if (data)
        data->setData(ownTextFormat, m_ownTextMark);
    return data;
}

void CompositionEditorView::insertFromMimeData(const QMimeData *source)
{
    if (!source->hasText()) {
        QTextEdit::insertFromMimeData(source);
        return;
    }
    // Text moved within the editor already has the buffer's paragraphs: only
    // text from outside goes through the paste rule and counts as a paste.
    const QString text = m_droppingOwnText
        ? EditorText::unifyLineEndings(source->text())
        : EditorText::normalizePastedText(source->text(), !m_preservesSingleLineBreaks);
    const QScopedValueRollback pasting(m_applyingUserPaste, !m_droppingOwnText);
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
    ensureCursorVisible();
}

void CompositionEditorView::dropEvent(QDropEvent *event)
{
    const QMimeData *data = event->mimeData();
    const QScopedValueRollback own(m_droppingOwnText, data && data->data(ownTextFormat) == m_ownTextMark);
    // A drop inserts inside an edit block, so the change is told only once
    // the drop closes it: text from outside counts as a paste until then.
    const QScopedValueRollback pasting(m_applyingUserPaste, data && data->hasText() && !m_droppingOwnText);
    QTextEdit::dropEvent(event);
}

void CompositionEditorView::mousePressEvent(QMouseEvent *event)
{
    // The markup keeps still while a selection is dragged; it follows the
    // selection once the button is up.
    m_styler->setTrackingMouse(true);
    QTextEdit::mousePressEvent(event);
}

void CompositionEditorView::mouseReleaseEvent(QMouseEvent *event)
{
    QTextEdit::mouseReleaseEvent(event);
    m_styler->setTrackingMouse(false);
    onSelectionMoved();
}

void CompositionEditorView::focusOutEvent(QFocusEvent *event)
{
    m_caretAsLeft = textCursor();
    QTextEdit::focusOutEvent(event);
}

void CompositionEditorView::showFindBar()
{
    if (!m_findBar)
        return;
    const QString selected = textCursor().selectedText();
    m_findBar->open(selected.contains(QChar::ParagraphSeparator) ? QString() : selected);
    resizeEvent(nullptr);
}

void CompositionEditorView::showEvent(QShowEvent *event)
{
    // The text edit brings the caret into view when first shown, before the
    // viewport has its size: a viewport a line high scrolls the first line
    // away. The view stays where it was.
    const int scrolled = verticalScrollBar()->value();
    QTextEdit::showEvent(event);
    verticalScrollBar()->setValue(scrolled);
    scheduleMarkerRefresh();
}

void CompositionEditorView::resizeEvent(QResizeEvent *event)
{
    if (event)
        QTextEdit::resizeEvent(event);
    // A new width: the text that was at the top stays at the top.
    if (const std::optional<qreal> top = m_layout->takeKeptAnchor())
        verticalScrollBar()->setValue(int(std::lround(*top)));
    else if (event && event->size().width() == event->oldSize().width())
        keepCaretInShorterView(event->oldSize().height() - event->size().height());
    if (m_findBar && m_findBar->isVisible()) {
        const QSize hint = m_findBar->sizeHint();
        const int width = std::min(hint.width(), this->width() - 24);
        m_findBar->setGeometry(this->width() - width - 12, 8, width, hint.height());
        m_findBar->raise();
    }
    scheduleMarkerRefresh();
}

void CompositionEditorView::keepCaretInShorterView(int shorterBy)
{
    // A band that comes in above the editor takes its height from the bottom
    // of the view: the caret shown at the bottom stays shown.
    const int bottom = cursorRect().bottom();
    const int shown = viewport()->height();
    if (shorterBy > 0 && bottom >= shown && bottom < shown + shorterBy)
        verticalScrollBar()->setValue(verticalScrollBar()->value() + bottom - shown + 1);
}

// ---- Painting: highlight and note underlines -----------------------------

QPointF CompositionEditorView::documentOffset() const
{
    return QPointF(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
}

std::optional<QRectF> CompositionEditorView::documentRect(TextRange range) const
{
    if (range.location < 0 || range.end() > m_buffer.size())
        return std::nullopt;
    const QTextBlock startBlock = document()->findBlock(int(range.location));
    const QTextBlock endBlock = document()->findBlock(int(range.end()));
    if (!startBlock.isValid() || !endBlock.isValid())
        return std::nullopt;
    const QRectF startBox = m_layout->blockBoundingRect(startBlock);
    const QRectF endBox = m_layout->blockBoundingRect(endBlock);
    const int from = int(range.location - startBlock.position());
    const int to = int(range.end() - endBlock.position());
    const QTextLine first = startBlock.layout()->lineForTextPosition(from);
    const QTextLine last = endBlock.layout()->lineForTextPosition(to);
    if (!first.isValid() || !last.isValid())
        return std::nullopt;
    if (startBlock == endBlock && first.lineNumber() == last.lineNumber()) {
        const double x1 = first.cursorToX(from);
        const double x2 = first.cursorToX(to);
        return QRectF(x1, first.y(), x2 - x1, first.height()).translated(startBox.topLeft());
    }
    const double top = startBox.top() + first.y();
    const double bottom = endBox.top() + last.y() + last.height();
    const double left = std::min(first.x(), last.x());
    const double right = std::max(first.x() + first.width(), last.x() + last.width());
    return QRectF(left, top, right - left, bottom - top);
}

std::optional<QRectF> CompositionEditorView::rangeRect(TextRange range) const
{
    const std::optional<QRectF> inDocument = documentRect(range);
    if (!inDocument)
        return std::nullopt;
    const QRectF rect = inDocument->translated(documentOffset());
    // Shown only from the block at the viewport's top to its bottom.
    const QTextBlock startBlock = document()->findBlock(int(range.location));
    const QRectF startBox = m_layout->blockBoundingRect(startBlock).translated(documentOffset());
    if (startBox.bottom() <= 0 || rect.top() > viewport()->height())
        return std::nullopt;
    return rect;
}

void CompositionEditorView::paintEvent(QPaintEvent *event)
{
    const std::optional<TextRange> highlight =
        m_controller.textView() == this ? m_controller.paintedHighlight() : std::nullopt;
    if (highlight) {
        QPainter painter(viewport());
        // Each line of the range gets its own band.
        const QPointF offset = documentOffset();
        const int height = viewport()->height();
        for (QTextBlock block = m_layout->blockAt(-offset.y()); block.isValid(); block = block.next()) {
            const QRectF geometry = m_layout->blockBoundingRect(block).translated(offset);
            if (geometry.top() > height || block.position() > highlight->end())
                break;
            if (block.position() + block.length() <= highlight->location)
                continue;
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
                const QRectF band = QRectF(x1, line.y(), x2 - x1, line.height()).translated(geometry.topLeft());
                painter.fillRect(band, EditorController::highlightBackground());
                painter.setPen(QPen(EditorController::highlightUnderline(), 1));
                const double y = band.top() + line.ascent() + 2.5;
                painter.drawLine(QPointF(band.left(), y), QPointF(band.right(), y));
            }
        }
    }
    QTextEdit::paintEvent(event);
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
    return QTextEdit::viewportEvent(event);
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

qsizetype CompositionEditorView::paragraphTop(int index) const
{
    const std::optional<TextRange> chunk = paragraphTable().chunk(index);
    if (!chunk)
        return -1;
    qsizetype at = chunk->location;
    while (at < chunk->end() && m_buffer.at(at).isSpace())
        ++at;
    return at;
}

void CompositionEditorView::refreshMarkers()
{
    // Not laid out yet: the first show or resize places the markers.
    if (!isVisible() || viewport()->width() <= 0)
        return;

    // The rescue pill above its paragraph.
    const qsizetype rescueAt = m_rescueParagraphIndex ? paragraphTop(*m_rescueParagraphIndex) : -1;
    if (rescueAt < 0) {
        delete m_rescueMarker;
    } else if (!m_rescueMarker) {
        m_rescueMarker = new RescueGutterMarker(viewport());
        connect(m_rescueMarker, &RescueGutterMarker::talkRequested, this, &CompositionEditorView::rescueTalkRequested);
        connect(m_rescueMarker, &RescueGutterMarker::materialRequested, this,
                &CompositionEditorView::rescueMaterialRequested);
    }
    m_rescueAnchor = rescueAt;

    // The note marks, computed again only when the text or the findings changed.
    if (!m_noteResolution || m_noteResolution->revision != m_revision || m_noteResolution->findings != m_noteFindings) {
        std::vector<EditorNoteMark> marks = editorNoteMarks(m_noteFindings, m_buffer);
        std::vector<TextRange> labels;
        for (const EditorNoteMark &mark : marks) {
            for (const NoteAnchorMap::Citation &citation : mark.citations)
                labels.push_back(citation.labelRange);
        }
        m_noteResolution = NoteResolution{m_revision, m_noteFindings, std::move(marks)};
        if (!labels.empty() || !m_controller.noteMarks().empty()) {
            m_controller.setNoteMarks(std::move(labels));
            m_controller.applyHighlightAttributes();
        }
    }

    // A dot in the margin of each flagged paragraph.
    std::map<int, QPointer<QWidget>> flagged;
    for (const int index : m_flaggedParagraphs) {
        if (paragraphTop(index) < 0)
            continue;
        auto existing = m_flaggedMarkers.find(index);
        if (existing != m_flaggedMarkers.end() && existing->second) {
            flagged[index] = existing->second;
            m_flaggedMarkers.erase(existing);
        } else {
            auto *marker = new FlaggedParagraphMarker(this);
            marker->show();
            flagged[index] = marker;
        }
    }
    for (auto &[index, marker] : m_flaggedMarkers)
        delete marker.data();
    m_flaggedMarkers = std::move(flagged);

    refreshNoteMarkers();
    placeMarkers();
}

void CompositionEditorView::refreshNoteMarkers()
{
    m_noteToolTips.clear();
    std::map<qsizetype, QPointer<QWidget>> citations;
    std::map<int, QPointer<QWidget>> definitions;
    const std::vector<EditorNoteMark> noMarks;
    const std::vector<EditorNoteMark> &marks = m_noteResolution ? m_noteResolution->marks : noMarks;
    for (const EditorNoteMark &mark : marks) {
        const QString tip = noteFindingSummary(mark.note, mark.findings);
        for (const NoteAnchorMap::Citation &citation : mark.citations) {
            const qsizetype key = citation.labelRange.location;
            m_noteToolTips.emplace_back(citation.labelRange, tip);
            auto existing = m_citationMarkers.find(key);
            if (existing != m_citationMarkers.end() && existing->second) {
                citations[key] = existing->second;
                m_citationMarkers.erase(existing);
            } else if (!citations.count(key)) {
                auto *dot = new NoteCitationDot(viewport());
                citations[key] = dot;
            }
        }
        if (mark.definition && paragraphTop(mark.definition->paragraph) >= 0) {
            const int index = mark.definition->paragraph;
            NoteFindingMarker *marker = nullptr;
            auto existing = m_definitionMarkers.find(index);
            if (existing != m_definitionMarkers.end() && existing->second) {
                marker = static_cast<NoteFindingMarker *>(existing->second.data());
                m_definitionMarkers.erase(existing);
            } else {
                marker = new NoteFindingMarker(this);
            }
            marker->setContent(mark.note, mark.findings);
            definitions[index] = marker;
        }
    }
    for (auto &[key, marker] : m_citationMarkers)
        delete marker.data();
    for (auto &[key, marker] : m_definitionMarkers)
        delete marker.data();
    m_citationMarkers = std::move(citations);
    m_definitionMarkers = std::move(definitions);
}

void CompositionEditorView::placeMarkers()
{
    const QRect visible = viewport()->geometry();
    const QPoint origin = visible.topLeft();
    // Margin markers sit in the gutter beside the viewport: shown only beside
    // its visible lines.
    const auto placeInGutter = [&](QWidget *marker, std::optional<QRectF> line, int extra) {
        if (!marker)
            return;
        if (!line) {
            marker->hide();
            return;
        }
        const QPoint at(5, origin.y() + int(std::round(line->top())) + 3 + extra);
        marker->move(at);
        marker->setVisible(at.y() >= visible.top() && at.y() + marker->height() <= visible.bottom() + 1);
        marker->raise();
    };
    const auto topOf = [this](int index) -> std::optional<QRectF> {
        const qsizetype at = paragraphTop(index);
        return at < 0 ? std::nullopt : rangeRect(TextRange{at, 0});
    };

    if (m_rescueMarker) {
        const std::optional<QRectF> line =
            m_rescueAnchor >= 0 ? rangeRect(TextRange{m_rescueAnchor, 0}) : std::optional<QRectF>();
        if (line) {
            // In the blank line above its paragraph, so that it covers none
            // of the line before; else 34 points above the paragraph.
            const QTextBlock above = document()->findBlock(int(m_rescueAnchor)).previous();
            const bool blankAbove = above.isValid() && above.text().trimmed().isEmpty();
            const QRectF gap = blankAbove ? m_layout->blockBoundingRect(above).translated(documentOffset()) : QRectF();
            m_rescueMarker->fitHeight(blankAbove ? gap.height() : std::numeric_limits<double>::infinity());
            m_rescueMarker->resize(m_rescueMarker->sizeHint());
            double y = line->top() - 34;
            if (blankAbove)
                y = gap.top() + (gap.height() - m_rescueMarker->height()) / 2;
            // Not above the document's top (its margin above the first line).
            y = std::max(y, documentOffset().y());
            m_rescueMarker->move(int(std::round(documentMargin)), int(std::round(y)));
            m_rescueMarker->show();
            m_rescueMarker->raise();
        } else {
            m_rescueMarker->hide();
        }
    }
    for (auto &[index, marker] : m_flaggedMarkers)
        placeInGutter(marker, topOf(index), 0);
    for (auto &[index, marker] : m_definitionMarkers)
        placeInGutter(marker, topOf(index), m_flaggedParagraphs.contains(index) ? 11 : 0);
    for (auto &[location, dot] : m_citationMarkers) {
        if (!dot)
            continue;
        qsizetype length = 0;
        for (const auto &[label, tip] : m_noteToolTips) {
            if (label.location == location)
                length = label.length;
        }
        const std::optional<QRectF> label = rangeRect(TextRange{location, length});
        if (!label || label->width() <= 0) {
            dot->hide();
            continue;
        }
        dot->move(int(std::round(label->right() - 1)), int(std::round(label->top() - dot->height() / 2.0)));
        dot->show();
    }
}

} // namespace scrivet
