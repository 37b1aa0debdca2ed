#pragma once

#include "workspace/PieceScope.h"

#include <QHash>
#include <optional>

namespace scrivet {

// Where the writer left the caret and the view in each piece's draft, and
// whether the keyboard was in the margin's discussion field instead, per
// piece and prompt, for the rest of the run, so that coming back to the
// Composition room puts them where they were. The workspace's own
// (WorkspaceStore::draftPlaces). Main thread only.
class DraftPlaces final {
public:
    struct Place {
        // The caret, in UTF-16 units of the draft's text.
        qsizetype caret = 0;
        // The vertical scroll position, in pixels.
        int scroll = 0;
        // The keyboard was in the margin's discussion field, not the draft.
        bool inMessageField = false;
        friend bool operator==(const Place &, const Place &) = default;
    };

    // The place kept for the piece and prompt; none before the writer left one.
    std::optional<Place> place(const PieceScope &piece) const;
    void keep(const PieceScope &piece, const Place &place);

private:
    struct Key {
        QUuid projectID;
        QUuid promptID;
        friend bool operator==(const Key &, const Key &) = default;
        friend size_t qHash(const Key &key, size_t seed = 0) { return qHashMulti(seed, key.projectID, key.promptID); }
    };
    static Key keyOf(const PieceScope &piece);

    QHash<Key, Place> m_places;
};

} // namespace scrivet
