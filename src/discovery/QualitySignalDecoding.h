#pragma once

#include "model/discovery/QualitySignal.h"

#include <QStringView>

namespace scrivet {

// The quality layer's reply as a signal: the JSON object cut out of the reply
// (extractJSONObject), decoded strictly, then mapped with unknown beats,
// axes, modes, types and modifiers dropped. Throws
// PerTurnQualityError::parseFailed with "non-utf8 response body", "json
// decode: " and why, or a routing or resolution that leaves the next step
// undefined.
QualitySignal decodeQualitySignal(QStringView reply);

} // namespace scrivet
