/*
 * Turns the build's optional version parts into two lines of display text, each with its own way
 * of handling a missing part.
 */
#include "startup/VersionLine.h"

#include "startup/AppIdentity.h"

namespace scrivet {

VersionInfo VersionInfo::current()
{
    return {AppIdentity::shortVersion(), AppIdentity::buildVersion()};
}

QString settingsVersionLine(const VersionInfo &info)
{
    if (info.shortVersion) {
        // Both optionals are known to be set before their values are compared: 0.1.0 with build
        // 0.1.0 falls through to the line without brackets.
        if (info.build && *info.build != *info.shortVersion)
            return QStringLiteral("Version %1 (%2)").arg(*info.shortVersion, *info.build);
        return QStringLiteral("Version ") + *info.shortVersion;
    }
    if (info.build)
        return QStringLiteral("Build ") + *info.build;
    return {};
}

QString updatesVersionLine(const VersionInfo &info)
{
    const QString unknown = QStringLiteral("?");
    return QStringLiteral("Scrivet Dazu %1 (%2)")
        .arg(info.shortVersion.value_or(unknown), info.build.value_or(unknown));
}

} // namespace scrivet
