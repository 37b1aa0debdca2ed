#pragma once

#include <QString>

namespace scrivet {

// The text without white space, line breaks and double quotation marks
// (straight, U+201C and U+201D) at either end.
QString trimmedOfQuotes(QStringView text);

} // namespace scrivet
