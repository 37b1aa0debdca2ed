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
// model reply. The attributes are read in turn: a name stands after white
// space and is followed at once by "=" and a value in matching quotes, single
// or double; the value is returned as it stands, untrimmed and undecoded, so
// quotes of the other kind stay inside it. A name only matches whole
// ("kind" never reads "subkind"). Nothing when the attribute is missing, has
// no quoted value, or a value before it never closes.
std::optional<QString> tagAttributeValue(QStringView tag, QStringView name);

} // namespace scrivet
