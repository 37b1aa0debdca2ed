#pragma once

#include "app/UnsavedChangesFile.h"
#include "startup/FileToPutAside.h"

#include <optional>

namespace scrivet {

// What the file beside the store keeps, read for the next write over it: its
// entries and, when it could not be read whole, the file to put aside, kept
// in the folder for it already so that the text written next may take its
// place. Until that text is written, the file stays where it was read.
struct KeptEntries {
    QList<UnsavedChangesFile::Entry> entries;
    std::optional<FileToPutAside> toPutAside = std::nullopt;
};

} // namespace scrivet
