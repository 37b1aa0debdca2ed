#pragma once

#include "model/discovery/CoverageDimension.h"

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// A pinned working note as a model request carries it, copied when the
// request is built.
struct PinnedNoteSnapshot {
    QUuid id;
    QString text;
    // None: the note has no dimension.
    std::optional<CoverageDimension> dimension;

    // The note as one line of a prompt: "[Tension] I stayed.", with
    // "[uncategorized]" for a note without a dimension.
    QString promptLine() const;

    friend bool operator==(const PinnedNoteSnapshot &, const PinnedNoteSnapshot &) = default;
};

} // namespace scrivet
