/*
 * Supplies the material tab's words and rows from the view model and its working notes. Whether
 * the list is ranked depends only on the model's rank anchor: content() reports it, and showAll()
 * clears it.
 */
#include "composition/core/MaterialTabText.h"

#include "composition/core/CompositionViewModel.h"
#include "core/RawEnum.h"
#include "model/discovery/WorkingNote.h"

namespace scrivet {

QString MaterialTabText::relatedHeading()
{
    return QStringLiteral("RELATED TO THE PARAGRAPH YOU'RE ON");
}

QString MaterialTabText::showAllTitle()
{
    return QStringLiteral("show all");
}

QString MaterialTabText::emptyText()
{
    return QStringLiteral("No working notes for this piece yet.");
}

QString MaterialTabText::dimensionAbbreviation(const std::optional<QString> &dimensionRaw)
{
    if (!dimensionRaw)
        return {};
    // Unknown raw values end here as an empty string, the same as a missing dimension.
    const std::optional<CoverageDimension> dimension = enumFromRaw<CoverageDimension>(*dimensionRaw);
    if (!dimension)
        return {};
    // Cut from the label, not from the raw value, so changing a label changes the abbreviation
    // too.
    return coverageDimensionLabel(*dimension).left(3).toUpper();
}

MaterialTabText::Row MaterialTabText::row(const WorkingNote &note)
{
    return {note.id(), note.pinned(), dimensionAbbreviation(note.dimensionRaw()), note.text()};
}

MaterialTabText::Content MaterialTabText::content(const CompositionViewModel &model)
{
    // The notes are pointers to the model's records, not copies.
    return {model.materialRankAnchor().has_value(), model.rankedWorkingNotes()};
}

void MaterialTabText::showAll(CompositionViewModel &model)
{
    model.setMaterialRankAnchor(std::nullopt);
}

} // namespace scrivet
