#pragma once

#include "word/reader/ParsedParagraph.h"
#include "word/reader/ParsedTable.h"

#include <variant>

namespace scrivet {

// One element of a document's body, in document order: a paragraph outside
// any table, or a table.
using SourceElement = std::variant<ParsedParagraph, ParsedTable>;

} // namespace scrivet
