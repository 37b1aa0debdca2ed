/*
 * Resolves highlight requests to ranges of the buffer, scrolls the editor to them and keeps the
 * range to paint. The ranges are plain offsets that do not move with edits, so they are checked
 * against the editor's text each time they are read. A change of the followed model's buffer drops
 * the highlight, and a fading one is also dropped by a timer if its request still stands. Without
 * an editor the scrolling and repainting do nothing.
 */
#include "composition/editor/EditorController.h"

#include "composition/editor/CompositionEditorView.h"
#include "composition/editor/ParagraphOffsetTable.h"

#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

namespace scrivet {

namespace {

// An empty range at the very end still fits: with length 10, location 10 and length 0 passes,
// while location 8 and length 3 ends at 11 and fails.
bool fits(const TextRange &range, qsizetype length)
{
    return range.location >= 0 && range.length >= 0 && range.end() <= length;
}

} // namespace

EditorController::EditorController(QObject *parent) : QObject(parent)
{
}

void EditorController::setTextView(CompositionEditorView *view)
{
    m_textView = view;
}

std::optional<TextRange> EditorController::paintedHighlight() const
{
    if (!m_textView || !m_highlight || !fits(*m_highlight, m_textView->text().size()))
        return std::nullopt;
    return m_highlight;
}

std::vector<TextRange> EditorController::paintedNoteMarks() const
{
    std::vector<TextRange> painted;
    if (!m_textView)
        return painted;
    const qsizetype length = m_textView->text().size();
    for (const TextRange &mark : m_noteMarks) {
        if (fits(mark, length))
            painted.push_back(mark);
    }
    return painted;
}

void EditorController::applyHighlightAttributes()
{
    if (!m_textView)
        return;
    // update() only queues the repaint, so highlightApplied goes out before the new ranges are on
    // screen.
    m_textView->viewport()->update();
    emit highlightApplied();
}

std::optional<QRectF> EditorController::rangeRect(TextRange range) const
{
    if (!m_textView || !fits(range, m_textView->text().size()))
        return std::nullopt;
    return m_textView->documentRect(range);
}

void EditorController::scrollToRange(TextRange range)
{
    const std::optional<QRectF> rect = rangeRect(range);
    if (!rect)
        return;
    QScrollBar *bar = m_textView->verticalScrollBar();
    const int target = int(std::lround(rect->top())) - scrollTopMargin;
    // A range at 300 scrolls to 276; one at 10 gives -14 and stops at 0. The inner max keeps the
    // upper bound from falling below the lower, which std::clamp requires.
    bar->setValue(std::clamp(target, 0, std::max(0, bar->maximum())));
}

void EditorController::scrollRangeToVisible(TextRange range)
{
    const std::optional<QRectF> rect = rangeRect(range);
    if (!rect)
        return;
    QScrollBar *bar = m_textView->verticalScrollBar();
    // Rounding outwards, top down and bottom up, keeps a fraction of a pixel from being cut off.
    const int top = int(std::floor(rect->top()));
    const int bottom = int(std::ceil(rect->bottom()));
    const int height = m_textView->viewport()->height();
    if (top < bar->value())
        bar->setValue(top);
    else if (bottom > bar->value() + height)
        bar->setValue(std::min(top, bottom - height));
}

std::optional<TextRange> EditorController::rangeFor(const CompositionViewModel::EditorHighlightTarget &target,
                                                    const QString &buffer)
{
    return ParagraphOffsetTable(buffer).range(target.paragraphIndex, target.quote, buffer, target.quoteOffset);
}

void EditorController::clearHighlight()
{
    // Nothing painted, nothing to repaint: typing clears at every keystroke.
    const bool painted = m_highlight.has_value();
    // Reset before the repaint is announced, so that slots on highlightApplied already see no
    // highlight.
    m_highlight.reset();
    if (painted)
        applyHighlightAttributes();
}

void EditorController::answer(const std::optional<CompositionViewModel::EditorHighlightTarget> &target,
                              const QString &buffer, std::function<std::optional<int>()> currentNonce)
{
    if (!target) {
        clearHighlight();
        return;
    }
    std::optional<TextRange> range;
    // The editor's own paragraph table is reused only when its text equals `buffer`; otherwise its
    // offsets could belong to another text, and a table is built for this call.
    if (m_textView && m_textView->text() == buffer)
        range = m_textView->paragraphTable().range(target->paragraphIndex, target->quote, buffer, target->quoteOffset);
    else
        range = rangeFor(*target, buffer);
    if (!range) {
        clearHighlight();
        return;
    }
    if (target->fades) {
        scrollToRange(*range);
        m_highlight = range;
        applyHighlightAttributes();
        const int nonce = target->nonce;
        QTimer::singleShot(m_fadeDelay, this, [this, nonce, currentNonce] {
            // A newer request must not lose its highlight to an older timer: if 7 fades and 8
            // arrives meanwhile, the timer of 7 reads 8 and leaves it alone. An empty
            // `currentNonce` means the highlight never fades.
            if (currentNonce && currentNonce() == nonce)
                clearHighlight();
        });
        return;
    }
    scrollRangeToVisible(*range);
    m_highlight = range;
    applyHighlightAttributes();
}

void EditorController::followHighlightRequests(CompositionViewModel &viewModel)
{
    // Held weakly because the fade timer can call the nonce lambda after the view model is gone;
    // it then answers none and nothing is cleared.
    QPointer<CompositionViewModel> model(&viewModel);
    connect(&viewModel, &CompositionViewModel::changed, this, [this, model](CompositionViewModel::Field field) {
        if (!model)
            return;
        if (field == CompositionViewModel::Field::editorHighlight) {
            answer(model->editorHighlight(), model->editorBuffer(), [model]() -> std::optional<int> {
                if (!model || !model->editorHighlight())
                    return std::nullopt;
                return model->editorHighlight()->nonce;
            });
        } else if (field == CompositionViewModel::Field::editorBuffer) {
            clearHighlight();
        }
    });
}

QColor EditorController::highlightBackground()
{
    return QColor::fromRgbF(232 / 255.f, 220 / 255.f, 202 / 255.f, 0.9f);
}

QColor EditorController::highlightUnderline()
{
    return QColor(138, 79, 31);
}

QColor EditorController::noteUnderline()
{
    return QColor(201, 124, 68);
}

} // namespace scrivet
