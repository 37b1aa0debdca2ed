#pragma once

#include "llm/SecretStore.h"

#include <QHash>
#include <QPair>
#include <optional>

namespace scrivet {

// Items held in memory, for tests: operations complete at once, and a
// service can be made to fail its reads or writes with a chosen status.
class MemorySecretStore final : public SecretStore {
public:
    QFuture<std::optional<QByteArray>> read(const QString &service, const QString &account) override;
    QFuture<void> write(const QString &service, const QString &account, const QByteArray &value) override;
    QFuture<void> remove(const QString &service, const QString &account) override;

    void failReads(const QString &service, int status) { m_failingReads.insert(service, status); }
    void failWrites(const QString &service, int status) { m_failingWrites.insert(service, status); }
    std::optional<QByteArray> item(const QString &service, const QString &account) const;
    int readCount(const QString &service) const { return m_reads.value(service); }

private:
    using Key = QPair<QString, QString>;
    QHash<Key, QByteArray> m_items;
    QHash<QString, int> m_failingReads;
    QHash<QString, int> m_failingWrites;
    QHash<QString, int> m_reads;
};

} // namespace scrivet
