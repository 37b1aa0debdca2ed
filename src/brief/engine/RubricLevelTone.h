#pragma once

#include <QString>
#include <QStringList>

namespace scrivet {

// Where a level sits on the brief's scale, best first, for colouring.
enum class RubricLevelTone { top, upper, middle, lower, bottom, unknown };

namespace rubricTone {

// The tone of `level` among `levels` (best first), matched as rubric levels
// are (letter case, spaces and dashes aside); unknown when it matches none.
RubricLevelTone forLevel(const QString &level, const QStringList &levels);

} // namespace rubricTone

} // namespace scrivet
