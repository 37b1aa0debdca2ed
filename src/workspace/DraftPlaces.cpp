#include "workspace/DraftPlaces.h"

namespace scrivet {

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
