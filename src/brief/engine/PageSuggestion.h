#pragma once

#include "brief/engine/ReferencePageLead.h"

#include <QString>
#include <optional>
#include <vector>

// Page suggestions for a stored text whose pages are separated by form feeds.
namespace scrivet::pages {

// The body and glossary pages as a selection ("4-9,12"; none for a text of
// one page, or when no page or every page is one) and the 1-based numbers of
// the glossary pages, ascending, from one classification of the pages.
struct PageSuggestion {
    std::optional<QString> selection;
    std::vector<qint64> glossaryPages;
};
PageSuggestion pageSuggestion(const QString &text);
// The same from the pages' leads, without reading their text again.
PageSuggestion pageSuggestion(const std::vector<ReferencePageLead> &leads);

} // namespace scrivet::pages
