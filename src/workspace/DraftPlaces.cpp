#include "workspace/DraftPlaces.h"

#include "workspace/WorkspaceStore.h"

namespace scrivet {

namespace {

const QString draftPlacesHolder = QStringLiteral("scrivet-draft-places");

} // namespace

DraftPlaces::DraftPlaces(QObject *parent) : QObject(parent)
{
    setObjectName(draftPlacesHolder);
}

DraftPlaces &DraftPlaces::of(WorkspaceStore &workspace)
{
    if (auto *found = workspace.findChild<DraftPlaces *>(draftPlacesHolder, Qt::FindDirectChildrenOnly))
        return *found;
    return *new DraftPlaces(&workspace);
}

DraftPlaces::Key DraftPlaces::keyOf(const PieceScope &piece)
{
    // A piece without prompts keeps its place under the null id.
    return {piece.projectID, piece.promptID.value_or(QUuid())};
}

std::optional<DraftPlaces::Place> DraftPlaces::place(const PieceScope &piece) const
{
    const auto found = m_places.constFind(keyOf(piece));
    if (found == m_places.cend())
        return std::nullopt;
    return *found;
}

void DraftPlaces::keep(const PieceScope &piece, const Place &place)
{
    m_places.insert(keyOf(piece), place);
}

} // namespace scrivet
