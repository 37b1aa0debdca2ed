#pragma once

#include "word/reader/ImportedDocument.h"
#include "word/reader/WordOriginal.h"

#include <QString>

namespace scrivet {

// A Word file the writer chose and Scrivet read: the document, the file's
// last path component (extension included) and its bytes with their place.
struct PickedWordFile {
    ImportedDocument document;
    QString filename;
    WordOriginal original;

    bool operator==(const PickedWordFile &) const = default;
};

} // namespace scrivet
