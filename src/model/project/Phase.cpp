/*
 * Reads stored phase text, with discovery as the fallback.
 */
#include "model/project/Phase.h"

namespace scrivet {

Phase phaseOrDiscovery(QStringView raw)
{
    return enumFromRaw<Phase>(raw).value_or(Phase::discovery);
}

} // namespace scrivet
