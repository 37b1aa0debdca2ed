/*
 * Reads, stores and removes one text secret through a SecretStore, converting between QString and
 * UTF-8 bytes. The operations return futures, and readWithLegacyFallback() chains them: current
 * service, then legacy service, then a save under the current one. Plain reads and writes pass
 * errors on, while the fallback lookup turns a failed read into an absent value.
 */
#include "llm/KeychainService.h"

#include "llm/KeychainError.h"

namespace scrivet {

namespace {

using OptionalText = std::optional<QString>;

QFuture<OptionalText> readyText(OptionalText value)
{
    return QtFuture::makeReadyFuture(std::move(value));
}

// The outcome of a finished read: absent when it failed or was cancelled,
// else the value it read (itself absent when there was no item).
std::optional<OptionalText> outcome(const QFuture<OptionalText> &finished)
{
    // A failed future has no result, and asking for one would rethrow its error.
    if (finished.resultCount() == 0)
        return std::nullopt;
    return finished.result();
}

} // namespace

KeychainService::KeychainService(std::shared_ptr<SecretStore> store, QString service, QString account,
                                 std::optional<QString> legacyService)
    : m_store(std::move(store))
    , m_service(std::move(service))
    , m_account(std::move(account))
    , m_legacyService(std::move(legacyService))
{
}

QFuture<OptionalText> KeychainService::read(const QString &serviceName) const
{
    return m_store->read(serviceName, m_account).then([](const std::optional<QByteArray> &bytes) -> OptionalText {
        if (!bytes)
            return std::nullopt;
        // Throwing inside the continuation makes the returned future fail with this error.
        if (!bytes->isValidUtf8())
            throw KeychainError::decodeFailed();
        return QString::fromUtf8(*bytes);
    });
}

QFuture<void> KeychainService::save(const QString &value) const
{
    return m_store->write(m_service, m_account, value.toUtf8());
}

QFuture<void> KeychainService::remove() const
{
    return remove(m_service);
}

QFuture<void> KeychainService::remove(const QString &serviceName) const
{
    return m_store->remove(serviceName, m_account);
}

QFuture<OptionalText> KeychainService::readWithLegacyFallback() const
{
    // The continuations may run after this object is gone; the copy keeps the names and a share of
    // the store.
    const KeychainService self = *this;
    // The continuation takes the future rather than its value, so it also runs when the read
    // failed.
    return read(m_service)
        .then([self](QFuture<OptionalText> current) -> QFuture<OptionalText> {
            const std::optional<OptionalText> found = outcome(current);
            // A failed read stops here, so the legacy value is not copied over an item that may
            // exist but could not be read.
            if (!found)
                return readyText(std::nullopt);
            // This tests presence, not content: a stored empty string is returned and the legacy
            // service is not asked.
            if (*found)
                return readyText(*found);
            if (!self.m_legacyService)
                return readyText(std::nullopt);
            return self.read(*self.m_legacyService)
                .then([self](QFuture<OptionalText> legacy) -> QFuture<OptionalText> {
                    const OptionalText value = outcome(legacy).value_or(std::nullopt);
                    if (!value)
                        return readyText(std::nullopt);
                    // A failed copy still leaves the key usable for this lookup.
                    return self.save(*value).then([value](QFuture<void>) { return value; });
                })
                .unwrap();
        })
        .unwrap();
}

} // namespace scrivet
