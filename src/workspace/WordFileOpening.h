#pragma once

#include "word/reader/ImportedDocument.h"
#include "word/reader/WordOriginal.h"

#include <QString>
#include <optional>

namespace scrivet {

// A Word file the composition room opens a new piece with: the document
// read from it, its file name and, when kept, its original bytes.
struct WordFileOpening {
    ImportedDocument document;
    QString filename;
    std::optional<WordOriginal> original;

    friend bool operator==(const WordFileOpening &, const WordFileOpening &) = default;
};

} // namespace scrivet
