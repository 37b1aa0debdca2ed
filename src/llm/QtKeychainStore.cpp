/*
 * Runs each keychain operation as a QtKeychain job and returns a future at once. The job's
 * finished signal later settles the promise behind that future with a result or a KeychainError.
 * An absent entry is not an error: reading gives an empty optional and removing succeeds.
 */
#include "llm/QtKeychainStore.h"

#include "llm/KeychainError.h"

#include <QPromise>
#include <qt6keychain/keychain.h>

namespace scrivet {

namespace {

template <typename JobType>
JobType *makeJob(const QString &service, const QString &account)
{
    auto *job = new JobType(service);
    // The job deletes itself after it finishes, so no caller owns or frees it.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    job->setKey(account);
    return job;
}

KeychainError jobError(const QKeychain::Job &job)
{
    return KeychainError::unhandled(static_cast<int>(job.error()), job.errorString());
}

// Stores the exception before finishing, so whoever waits on the future sees the error and not a
// plain completion.
template <typename T>
void failPromise(QPromise<T> &promise, const KeychainError &error)
{
    promise.setException(std::make_exception_ptr(error));
    promise.finish();
}

} // namespace

QFuture<std::optional<QByteArray>> QtKeychainStore::read(const QString &service, const QString &account)
{
    // QPromise can only be moved, so it is shared: the slot's copy keeps it alive after this
    // method returns. A promise destroyed unfinished would cancel its future.
    auto promise = std::make_shared<QPromise<std::optional<QByteArray>>>();
    promise->start();
    auto *job = makeJob<QKeychain::ReadPasswordJob>(service, account);
    QObject::connect(job, &QKeychain::Job::finished, [promise, job] {
        // Tested before the general error case, which would otherwise turn a missing entry into a
        // failure.
        if (job->error() == QKeychain::EntryNotFound) {
            promise->addResult(std::optional<QByteArray>());
            promise->finish();
        } else if (job->error() != QKeychain::NoError) {
            failPromise(*promise, jobError(*job));
        } else {
            promise->addResult(std::optional<QByteArray>(job->binaryData()));
            promise->finish();
        }
    });
    job->start();
    return promise->future();
}

QFuture<void> QtKeychainStore::write(const QString &service, const QString &account, const QByteArray &value)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *job = makeJob<QKeychain::WritePasswordJob>(service, account);
    job->setBinaryData(value);
    QObject::connect(job, &QKeychain::Job::finished, [promise, job] {
        if (job->error() != QKeychain::NoError)
            failPromise(*promise, jobError(*job));
        else
            promise->finish();
    });
    // Started only after the connection is made, so the finished signal cannot be missed.
    job->start();
    return promise->future();
}

QFuture<void> QtKeychainStore::remove(const QString &service, const QString &account)
{
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    auto *job = makeJob<QKeychain::DeletePasswordJob>(service, account);
    QObject::connect(job, &QKeychain::Job::finished, [promise, job] {
        // Removing what is not there counts as done, so a repeated removal succeeds too.
        if (job->error() != QKeychain::NoError && job->error() != QKeychain::EntryNotFound)
            failPromise(*promise, jobError(*job));
        else
            promise->finish();
    });
    job->start();
    return promise->future();
}

} // namespace scrivet
