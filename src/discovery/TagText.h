#pragma once

#include <QString>
#include <QStringView>
#include <optional>

namespace scrivet {

// The characters between the first "<name>" of `text` and the first "</name>"
// that starts at or after its end, untrimmed and possibly empty; nothing when
// either tag is missing. The search is literal and case-sensitive.
std::optional<QString> extractTagContent(QStringView text, QStringView name);

// `value` made safe to stand between the double quotes of an attribute in a
// message we build: every '"' becomes "&quot;". Nothing else is changed, so
// "<" and "&" reach the model as the writer wrote them.
QString escapedAttributeValue(QStringView value);

} // namespace scrivet
