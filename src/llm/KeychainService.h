#pragma once

#include "llm/SecretStore.h"

#include <QFuture>
#include <QString>
#include <memory>
#include <optional>

namespace scrivet {

// The keyring item that holds the writer's API key: one generic password
// under `service` and `account`, with an older service name that an earlier
// version of the application stored the same item under.
class KeychainService {
public:
    KeychainService(std::shared_ptr<SecretStore> store, QString service, QString account,
                    std::optional<QString> legacyService);

    const QString &service() const { return m_service; }
    const QString &account() const { return m_account; }
    const std::optional<QString> &legacyService() const { return m_legacyService; }

    // The value stored under `serviceName` and the account, absent when there
    // is none; fails with KeychainError (decodeFailed when it is not UTF-8).
    QFuture<std::optional<QString>> read(const QString &serviceName) const;
    // Stores the value under the current service, replacing an earlier one.
    QFuture<void> save(const QString &value) const;
    // Removes the item under the current service; a missing item is fine.
    QFuture<void> remove() const;
    // Removes the item under `serviceName` and the account.
    QFuture<void> remove(const QString &serviceName) const;
    // The lookup the client and Settings use; never fails. The current
    // service comes first (an empty value counts as found); a value found only
    // under the legacy service is copied forward to the current one.
    QFuture<std::optional<QString>> readWithLegacyFallback() const;

private:
    std::shared_ptr<SecretStore> m_store;
    QString m_service;
    QString m_account;
    std::optional<QString> m_legacyService;
};

} // namespace scrivet
