#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <optional>

namespace scrivet {

// The system keyring's generic-password items, keyed by service and account.
// Operations complete asynchronously; a failure is a KeychainError held by the
// future.
class SecretStore {
public:
    virtual ~SecretStore() = default;
    // The item's bytes, or absent when there is no such item.
    virtual QFuture<std::optional<QByteArray>> read(const QString &service, const QString &account) = 0;
    // Adds the item, or replaces the value of an existing one.
    virtual QFuture<void> write(const QString &service, const QString &account, const QByteArray &value) = 0;
    // Removing an item that does not exist succeeds.
    virtual QFuture<void> remove(const QString &service, const QString &account) = 0;
};

} // namespace scrivet
