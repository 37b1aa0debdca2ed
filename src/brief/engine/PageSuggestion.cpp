#include "brief/engine/PageSuggestion.h"

#include "brief/engine/PDFReferenceImporter.h"
#include "model/brief/PageSelection.h"

namespace scrivet::pages {

std::optional<QString> suggestedPageSelection(const QString &text)
{
    const QStringList all = splitPages(text);
    if (all.size() < 2)
        return std::nullopt;
    const std::vector<ReferencePageKind> kinds = PDFReferenceImporter::pageKinds(all);
    std::vector<qint64> selected;
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == ReferencePageKind::body || kinds[i] == ReferencePageKind::glossary)
            selected.push_back(qint64(i) + 1);
    }
    if (selected.empty() || selected.size() == kinds.size())
        return std::nullopt;
    return formatPageSelection(selected);
}

std::vector<qint64> glossaryPageNumbers(const QString &text)
{
    const QStringList all = splitPages(text);
    std::vector<qint64> glossary;
    if (all.size() < 2)
        return glossary;
    const std::vector<ReferencePageKind> kinds = PDFReferenceImporter::pageKinds(all);
    for (size_t i = 0; i < kinds.size(); ++i) {
        if (kinds[i] == ReferencePageKind::glossary)
            glossary.push_back(qint64(i) + 1);
    }
    return glossary;
}

} // namespace scrivet::pages
