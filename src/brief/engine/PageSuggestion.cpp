/*
 * Splits a stored text into pages, reduces each page to its lead, classifies the leads together
 * and turns the positions of body and glossary pages into 1-based page numbers. Fewer than two
 * pages give an empty suggestion.
 */
#include "brief/engine/PageSuggestion.h"

#include "brief/engine/PDFReferenceImporter.h"
#include "model/brief/PageSelection.h"

namespace scrivet::pages {

PageSuggestion pageSuggestion(const QString &text)
{
    const QStringList all = splitPages(text);
    std::vector<ReferencePageLead> leads;
    leads.reserve(size_t(all.size()));
    for (const QString &page : all)
        leads.push_back(PDFReferenceImporter::pageLead(page));
    return pageSuggestion(leads);
}

PageSuggestion pageSuggestion(const std::vector<ReferencePageLead> &leads)
{
    PageSuggestion suggestion;
    if (leads.size() < 2)
        return suggestion;
    const std::vector<ReferencePageKind> kinds = PDFReferenceImporter::pageKinds(leads);
    std::vector<qint64> selected;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == ReferencePageKind::body || kinds[i] == ReferencePageKind::glossary)
            selected.push_back(qint64(i) + 1);
        if (kinds[i] == ReferencePageKind::glossary)
            suggestion.glossaryPages.push_back(qint64(i) + 1);
    }
    // Kinds contents, body, body select {2, 3} of three pages. Selecting none or all leaves the
    // selection unset, though glossary pages are still reported.
    if (!selected.empty() && selected.size() != kinds.size())
        suggestion.selection = formatPageSelection(selected);
    return suggestion;
}

} // namespace scrivet::pages
