#pragma once

#include "llm/SecretStore.h"

namespace scrivet {

// The Secret Service keyring through QtKeychain. Never falls back to storing
// a secret in plain text.
class QtKeychainStore final : public SecretStore {
public:
    QFuture<std::optional<QByteArray>> read(const QString &service, const QString &account) override;
    QFuture<void> write(const QString &service, const QString &account, const QByteArray &value) override;
    QFuture<void> remove(const QString &service, const QString &account) override;
};

} // namespace scrivet
