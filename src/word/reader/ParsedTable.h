#pragma once

#include "word/reader/ParsedParagraph.h"

#include <QList>

namespace scrivet {

// A body table: rows of cells, each cell a list of paragraphs (the
// paragraphs of nested tables flattened into the outer cell).
struct ParsedTable {
    using Cell = QList<ParsedParagraph>;
    using Row = QList<Cell>;
    QList<Row> rows;
    bool operator==(const ParsedTable &) const = default;
};

} // namespace scrivet
