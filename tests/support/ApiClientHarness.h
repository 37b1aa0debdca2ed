#pragma once

#include "FakeMessagesServer.h"
#include "RecordedWaits.h"
#include "core/Preferences.h"
#include "llm/LLMClient.h"
#include "llm/MemorySecretStore.h"

#include <QNetworkAccessManager>
#include <memory>
#include <optional>

namespace scrivet {

// An LLMClient on the HTTPS route, pointed at a fake Messages API server,
// with an in-memory keyring and recorded retry waits. Model-backed features
// test against it: script replies on `server`, call through `client`.
class ApiClientHarness {
public:
    static inline const QString service = QStringLiteral("org.scrivet.test");
    static inline const QString legacyService = QStringLiteral("org.scrivet.legacy");
    static inline const QString account = QStringLiteral("anthropic-api-key");
    static inline const QString storedKey = QStringLiteral("sk-ant-test-0001");

    // Stores `key` under the current service unless it is absent.
    explicit ApiClientHarness(std::optional<QString> key = storedKey);

    FakeMessagesServer server;
    MemoryPreferences preferences;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    RecordedWaits waits;
    QNetworkAccessManager session;
    LLMClient client;
};

} // namespace scrivet
