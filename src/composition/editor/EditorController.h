#pragma once

#include "composition/core/CompositionViewModel.h"
#include "design/core/TextRange.h"

#include <QObject>
#include <QPointer>
#include <QRectF>
#include <chrono>
#include <optional>
#include <vector>

namespace scrivet {

class CompositionEditorView;

// The room's handle on its editor: paints the highlight and the note
// underlines (over the text, never into it) and scrolls the editor. It also
// answers the view model's highlight requests: finds the range in the
// buffer, scrolls to it and highlights it, for good or for 1.6 seconds.
class EditorController final : public QObject {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultFadeDelay{1600};
    // Where a scrolled-to range's first line lands below the visible top.
    static constexpr int scrollTopMargin = 24;

    explicit EditorController(QObject *parent = nullptr);

    // Set by the editor when it is made; held weakly.
    CompositionEditorView *textView() const { return m_textView.data(); }
    void setTextView(CompositionEditorView *view);

    // The highlighted range and the note labels to underline (UTF-16 units of
    // the editor's text). Writers set them, then call applyHighlightAttributes.
    const std::optional<TextRange> &highlight() const { return m_highlight; }
    void setHighlight(std::optional<TextRange> range) { m_highlight = range; }
    const std::vector<TextRange> &noteMarks() const { return m_noteMarks; }
    void setNoteMarks(std::vector<TextRange> marks) { m_noteMarks = std::move(marks); }
    // Repaints the highlight and the underlines from the two fields; ranges
    // that do not fit the text are left out.
    void applyHighlightAttributes();
    // The ranges now painted (fitted to the text): the highlight, the labels.
    std::optional<TextRange> paintedHighlight() const;
    std::vector<TextRange> paintedNoteMarks() const;

    // Scrolls so that the range's first line is 24 points below the visible
    // top (clamped to the document's start and end).
    void scrollToRange(TextRange range);
    // Scrolls only as far as needed to show the range.
    void scrollRangeToVisible(TextRange range);

    // ---- Highlight requests -------------------------------------------

    // Answers the view model's requests from now on (the one it holds now is
    // not answered) and clears the highlight at every change of its buffer.
    void followHighlightRequests(CompositionViewModel &viewModel);
    // Answers one request over `buffer`; `currentNonce` tells, when a fading
    // highlight's time is up, the nonce of the request standing then (none
    // when there is none).
    void answer(const std::optional<CompositionViewModel::EditorHighlightTarget> &target, const QString &buffer,
                std::function<std::optional<int>()> currentNonce);
    void clearHighlight();
    // The range a request points at in `buffer`: the paragraph, or its quote
    // (at the request's quote offset when the quote stands there, else its
    // first occurrence); none when the paragraph does not exist.
    static std::optional<TextRange> rangeFor(const CompositionViewModel::EditorHighlightTarget &target,
                                             const QString &buffer);

    std::chrono::milliseconds fadeDelay() const { return m_fadeDelay; }
    void setFadeDelay(std::chrono::milliseconds delay) { m_fadeDelay = delay; }

    // Highlight: 232, 220, 202 at 0.9 under a 138, 79, 31 line; note labels
    // a thick 201, 124, 68 line.
    static QColor highlightBackground();
    static QColor highlightUnderline();
    static QColor noteUnderline();

signals:
    // The painted ranges changed.
    void highlightApplied();

private:
    // Where `range` stands in the editor's document; none without an editor
    // or when the range does not fit its text.
    std::optional<QRectF> rangeRect(TextRange range) const;

    QPointer<CompositionEditorView> m_textView;
    std::optional<TextRange> m_highlight;
    std::vector<TextRange> m_noteMarks;
    std::chrono::milliseconds m_fadeDelay = defaultFadeDelay;
};

} // namespace scrivet
