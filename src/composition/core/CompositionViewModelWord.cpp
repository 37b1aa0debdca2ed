#include "composition/core/CompositionViewModel.h"

// Word files in the room. Stand-in until the Word open and update land: the
// opening sequence calls it, and it places nothing yet.
namespace scrivet {

bool CompositionViewModel::placeWordFileInCurrentPiece(const ImportedDocument &, const QString &,
                                                       const std::optional<WordOriginal> &, std::optional<bool>)
{
    return false;
}

} // namespace scrivet
