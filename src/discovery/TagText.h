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

// The value of attribute `name` in `tag`, the text of one opening tag of a
// model reply: single quotes count as double quotes; the value is what lies
// between the first `name="` (a literal, case-sensitive search anywhere in
// the tag) and the next double quote, untrimmed. Nothing when either is
// missing.
std::optional<QString> tagAttributeValue(QStringView tag, QStringView name);

} // namespace scrivet
