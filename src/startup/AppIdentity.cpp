/*
 * Returns the version and build strings fixed by macros at compile time.
 */
#include "startup/AppIdentity.h"

namespace scrivet::AppIdentity {

QString shortVersion()
{
    return QStringLiteral(SCRIVET_VERSION);
}

QString buildVersion()
{
    return QStringLiteral(SCRIVET_BUILD);
}

} // namespace scrivet::AppIdentity
