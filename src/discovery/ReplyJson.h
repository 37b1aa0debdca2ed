#pragma once

#include <QString>
#include <QStringView>

namespace scrivet {

// The JSON object in a model reply, ready to decode: the text trimmed, a code
// fence around it removed (its opening line with any language tag, and the
// closing backticks), then cut from the first "{" through the last "}" when
// both exist in that order. Anything else is returned as it stands, so that
// decoding it fails. Never fails.
QString extractJSONObject(QStringView reply);

} // namespace scrivet
