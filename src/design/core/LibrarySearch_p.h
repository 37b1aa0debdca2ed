#pragma once

#include <QString>

namespace scrivet::detail {

// The form in which the library search compares texts: canonically
// decomposed, without non-spacing marks, case-folded. A text contains a query
// ignoring case and diacritics when its folded form contains the query's.
QString folded(const QString &text);

} // namespace scrivet::detail
