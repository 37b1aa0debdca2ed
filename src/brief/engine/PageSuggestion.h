#pragma once

#include <QString>
#include <optional>
#include <vector>

// Page suggestions for a stored text whose pages are separated by form feeds.
namespace scrivet::pages {

// The body and glossary pages as a selection ("4-9,12"); none for a text of
// one page, or when no page or every page is one.
std::optional<QString> suggestedPageSelection(const QString &text);
// The 1-based numbers of the glossary pages, ascending; empty for one page.
std::vector<qint64> glossaryPageNumbers(const QString &text);

} // namespace scrivet::pages
