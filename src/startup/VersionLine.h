#pragma once

#include <QString>
#include <optional>

namespace scrivet {

// The build's version as the application reports it: the short version
// ("0.1.0") and the build number, each absent when the build gives none.
struct VersionInfo {
    std::optional<QString> shortVersion;
    std::optional<QString> build;

    // This build's own.
    static VersionInfo current();
};

// The Settings header's line: "Version 0.1.0 (42)", "Version 0.1.0" when the
// build equals the short version or is absent, "Build 42", or empty.
QString settingsVersionLine(const VersionInfo &info);

// The updates section's line: "Scrivet Dazu 0.1.0 (42)", "?" for a part
// that is absent.
QString updatesVersionLine(const VersionInfo &info);

} // namespace scrivet
