/*
 * Carries a selected passage and its note from the editor to the discussion queue or a feedback
 * request. selectionChanged() fills the band while the note is empty, and both actions end in
 * clear(), which empties the note and so lets the next selection in.
 */
#include "composition/core/SelectionActions.h"

#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionViewModel.h"
#include "core/Text.h"

namespace scrivet {

void SelectionActions::selectionChanged(CompositionViewModel &model, const QString &selectedText,
                                        std::optional<qsizetype> selectionStart)
{
    const QString trimmed = text::trimmed(selectedText);
    std::optional<QString> passage;
    // The text is looked up untrimmed, but its length is counted trimmed and in graphemes: 19
    // letters with spaces around them are too short.
    if (!selectedText.isEmpty() && model.editorBuffer().contains(selectedText) &&
        text::graphemeCount(trimmed) >= minimumPassageLength)
        passage = trimmed;
    model.setEditorSelectionPassage(passage);
    // With a note typed, even an empty selection leaves the band's passage alone.
    if (m_annotationNote.isEmpty()) {
        m_selectedPassage = passage;
        m_selectionStart = passage ? selectionStart : std::nullopt;
    }
}

void SelectionActions::dismiss()
{
    clear();
}

void SelectionActions::clear()
{
    m_selectedPassage.reset();
    m_selectionStart.reset();
    m_annotationNote.clear();
}

std::optional<QString> SelectionActions::addToDiscussion(CompositionViewModel &model)
{
    if (!m_selectedPassage)
        return std::nullopt;
    // Passage and note must be handed over before clear() wipes them.
    const bool queued = CompositionMargin::queuePassage(model, *m_selectedPassage, m_annotationNote);
    clear();
    return queued ? std::optional(queuedConfirmation) : std::nullopt;
}

bool SelectionActions::canRequestFeedback(const CompositionViewModel &model)
{
    return !model.passageFeedbackStreaming();
}

QString SelectionActions::requestFeedbackToolTip(const CompositionViewModel &model)
{
    return canRequestFeedback(model)
        ? QString()
        : QStringLiteral("Scrivet is still reading a passage. Your passage and note stay here until it's done.");
}

bool SelectionActions::requestFeedback(CompositionViewModel &model)
{
    // Refusing before clear() is what keeps the passage and note.
    if (!m_selectedPassage || !canRequestFeedback(model))
        return false;
    model.requestPassageFeedback(*m_selectedPassage, m_annotationNote, m_selectionStart);
    clear();
    return true;
}

QString SelectionActions::notePlaceholder()
{
    return QStringLiteral("Add a note (optional) \u2014 e.g., \"is this metaphor landing?\"");
}

} // namespace scrivet
