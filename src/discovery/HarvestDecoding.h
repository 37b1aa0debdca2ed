#pragma once

#include "model/discovery/DiscoveryHarvest.h"
#include "model/project/Mode.h"

#include <QStringView>

namespace scrivet {

// The harvest reply of a piece of `mode` as its harvest: the JSON object cut
// out of the reply (extractJSONObject), decoded strictly in the mode's shape,
// unknown scene shapes read as punctual, unknown evidence types as
// observation, unknown intent buckets dropped. Throws
// BeatSummaryError::unsupportedMode for a mode without a shape, and
// BeatSummaryError::parseFailed with "non-utf8 response body" or the mode's
// "… harvest decode: " and why.
DiscoveryHarvest decodeHarvest(QStringView reply, Mode mode);

} // namespace scrivet
