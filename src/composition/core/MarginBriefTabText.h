#pragma once

#include <QUuid>
#include <optional>

namespace scrivet {

class CompositionViewModel;

// The actions the margin's brief tab hands to the rubric view.
namespace MarginBriefTabText {

// Highlights the paragraph (the editor's numbering) without a quote and
// without fading; choosing the same paragraph again highlights it again.
void selectParagraph(CompositionViewModel &model, int paragraphIndex);
// Opens the brief sheet on the document, or on its overview without one.
void openSheet(CompositionViewModel &model, const std::optional<QUuid> &documentID);

} // namespace MarginBriefTabText

} // namespace scrivet
