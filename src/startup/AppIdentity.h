#pragma once

#include <QString>

namespace scrivet::AppIdentity {

// The application's reverse-DNS identifier: the keyring's service name, the
// desktop entry's name and the single-instance socket's stem.
inline const QString identifier = QStringLiteral("org.scrivet.Scrivet");
// The service name an earlier version stored the API key under.
inline const QString legacyKeychainService = QStringLiteral("org.scrivet.ScrivetDazu");
inline const QString keychainAccount = QStringLiteral("anthropic-api-key");
// The public Messages API.
inline const QString apiBaseURL = QStringLiteral("https://api.anthropic.com");
// The environment variable whose presence marks a process hosting tests.
inline constexpr char testHostVariable[] = "SCRIVET_TEST_HOST";

// The build's version ("0.1.0") and build number.
QString shortVersion();
QString buildVersion();

} // namespace scrivet::AppIdentity
