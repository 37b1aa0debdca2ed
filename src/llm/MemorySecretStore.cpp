/*
 * Keeps secrets in a map keyed by service and account, and answers with futures that are already
 * finished. Reads and writes can be made to fail for a chosen service, and read attempts are
 * counted per service.
 */
#include "llm/MemorySecretStore.h"

#include "llm/KeychainError.h"

namespace scrivet {

namespace {

template <typename T>
QFuture<T> failed(int status)
{
    return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(KeychainError::unhandled(status)));
}

} // namespace

QFuture<std::optional<QByteArray>> MemorySecretStore::read(const QString &service, const QString &account)
{
    // Counted before the failure check, so failing reads are included.
    ++m_reads[service];
    if (m_failingReads.contains(service))
        return failed<std::optional<QByteArray>>(m_failingReads.value(service));
    return QtFuture::makeReadyFuture(item(service, account));
}

QFuture<void> MemorySecretStore::write(const QString &service, const QString &account, const QByteArray &value)
{
    if (m_failingWrites.contains(service))
        return failed<void>(m_failingWrites.value(service));
    // Replaces an earlier value under the same pair.
    m_items.insert({service, account}, value);
    return QtFuture::makeReadyFuture();
}

QFuture<void> MemorySecretStore::remove(const QString &service, const QString &account)
{
    // Removing an absent item succeeds too.
    m_items.remove({service, account});
    return QtFuture::makeReadyFuture();
}

std::optional<QByteArray> MemorySecretStore::item(const QString &service, const QString &account) const
{
    const auto it = m_items.constFind({service, account});
    // Absence is a successful read without a value, distinct from a stored empty one.
    if (it == m_items.constEnd())
        return std::nullopt;
    return *it;
}

} // namespace scrivet
