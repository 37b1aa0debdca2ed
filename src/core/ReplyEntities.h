#pragma once

#include <QString>
#include <QStringView>

namespace scrivet::text {

// The text of a model reply's tagged element with its escapes undone: "&lt;",
// "&gt;", "&quot;", "&apos;", "&#39;" and "&amp;" (case-sensitive; no other
// entity). Requests write outside text escaped, and a model that echoes it may
// escape it once more, so an entity that undoing one escape leaves behind is
// undone too: "&amp;amp;" and "&amp;" both read "&", "&amp;lt;" reads "<".
// Linear in the length of the text.
QString decodedEntities(QStringView text);

} // namespace scrivet::text
