/*
 * Passes the brief tab's two actions on to the view model, which holds all the state they change.
 */
#include "composition/core/MarginBriefTabText.h"

#include "composition/core/CompositionViewModel.h"

namespace scrivet {

void MarginBriefTabText::selectParagraph(CompositionViewModel &model, int paragraphIndex)
{
    model.highlightParagraph(paragraphIndex, std::nullopt, false);
}

void MarginBriefTabText::openSheet(CompositionViewModel &model, const std::optional<QUuid> &documentID)
{
    // Set before the sheet is presented, so the sheet has its document from the moment it shows.
    model.setBriefSheetDocumentID(documentID);
    model.setBriefSheetPresented(true);
}

} // namespace scrivet
