/*
 * Holds what the settings screen shows and carries out its actions, keeping the route and Trash
 * choices in the preferences and the API key in the keychain. The key actions start asynchronous
 * calls and return at once; their callbacks read the outcome through `failureOf`, turn a failure
 * into a sentence with `errorMessage`, and write it with `setStatus`. Saving a key is a chain:
 * validation first, then the keychain write, then the fields. The setters compare before they
 * assign, so `changed()` follows a real change or the first storing of a preference.
 */
#include "startup/SettingsViewModel.h"

#include "core/WhenFinished.h"
#include "llm/KeychainError.h"
#include "llm/LLMClient.h"
#include "startup/AppUpdater.h"

namespace scrivet {

namespace {

// The failure a finished future holds; none when it succeeded. A future
// cancelled without an error counts as the `cancelled` failure, never as
// success.
template <typename T>
std::exception_ptr failureOf(QFuture<T> future)
{
    // Waiting on a finished future doesn't block; it is called because it rethrows the exception
    // the future holds. This comes before the cancellation check because a future that failed with
    // an exception also reports itself cancelled, and the real error would be lost.
    try {
        future.waitForFinished();
    } catch (...) {
        return std::current_exception();
    }
    if (future.isCanceled())
        return std::make_exception_ptr(LLMError::cancelled());
    return nullptr;
}

QString llmErrorMessage(const LLMError &error)
{
    using Kind = decltype(error.kind());
    switch (error.kind()) {
    case Kind::unauthorized: return QStringLiteral("Anthropic rejected the key (401).");
    case Kind::rateLimited: return QStringLiteral("Rate limited. Try again in a moment.");
    case Kind::overloaded: return QStringLiteral("Anthropic is overloaded. Try again.");
    case Kind::badRequest: return QStringLiteral("Bad request: ") + error.message();
    case Kind::server: return QStringLiteral("Server error %1.").arg(error.status());
    case Kind::decodingFailed: return QStringLiteral("Could not decode response.");
    case Kind::streamProtocol: return QStringLiteral("Streaming protocol error.");
    case Kind::network: return QStringLiteral("Network error: ") + error.message();
    case Kind::missingAPIKey: return QStringLiteral("No API key provided.");
    case Kind::toolMissing: return error.description();
    case Kind::cancelled: return QStringLiteral("Cancelled.");
    case Kind::stalled: return error.description();
    }
    // Reached only by a kind outside the cases above. The switch has no default, so a compiler can
    // warn when a new kind is left out.
    return error.description();
}

} // namespace

SettingsViewModel::SettingsViewModel(LLMClient &llmClient, Preferences &preferences, AppUpdater &updater,
                                     VersionInfo version, ClaudeCLITransport::Setup cliSetup, QObject *parent)
    : QObject(parent)
    , m_llmClient(llmClient)
    , m_preferences(preferences)
    , m_updater(updater)
    , m_version(std::move(version))
    , m_cliSetup(std::move(cliSetup))
{
    // The update setting lives in the updater, so its signal is passed on for views that listen
    // only to this object.
    connect(&m_updater, &AppUpdater::automaticallyChecksForUpdatesChanged, this, &SettingsViewModel::changed);
}

QString SettingsViewModel::transport() const
{
    return m_preferences.stringValue(transportKey, commandLineRoute);
}

void SettingsViewModel::setTransport(const QString &value)
{
    // An unset preference reads as the command-line route, so equality alone doesn't prove a
    // stored choice. With nothing stored, choosing "claudeCLI" still writes it; choosing it again
    // returns here.
    if (value == transport() && m_preferences.contains(transportKey))
        return;
    m_preferences.setValue(transportKey, value);
    emit changed();
}

QString SettingsViewModel::routeNote() const
{
    // Any value other than the command-line route gets the API sentence, including one this class
    // doesn't define.
    if (transport() != commandLineRoute)
        return QStringLiteral("Calls use the Anthropic API key below.");
    if (!ClaudeCLITransport::findExecutable(m_cliSetup))
        return QStringLiteral("The claude CLI wasn't found. Install Claude Code, or switch to the API.");
    return QStringLiteral("Calls run through the local claude CLI on your Claude login. No API key needed.");
}

void SettingsViewModel::setApiKey(const QString &key)
{
    if (key == m_apiKey)
        return;
    m_apiKey = key;
    emit changed();
}

QString SettingsViewModel::statusText() const
{
    switch (m_status) {
    // The idle text depends on `m_hasStoredKey`, so `setHasStoredKey` can change this line without
    // a status change.
    case Status::idle: return m_hasStoredKey ? QStringLiteral("A key is currently stored.") : QString();
    case Status::validating: return QStringLiteral("Validating with Anthropic…");
    case Status::savedAndValidated: return QStringLiteral("Key saved and validated.");
    case Status::error: return m_errorText;
    }
    return {};
}

SettingsViewModel::StatusTone SettingsViewModel::statusTone() const
{
    switch (m_status) {
    case Status::savedAndValidated: return StatusTone::confirmation;
    case Status::error: return StatusTone::warning;
    case Status::idle:
    case Status::validating: return StatusTone::secondary;
    }
    return StatusTone::secondary;
}

void SettingsViewModel::setStatus(Status status, const QString &errorText)
{
    // The text is compared too: two failures in a row share the error status but may need
    // different sentences. Leaving out `errorText` clears the old one.
    if (status == m_status && errorText == m_errorText)
        return;
    m_status = status;
    m_errorText = errorText;
    emit changed();
}

void SettingsViewModel::setHasStoredKey(bool stored)
{
    if (stored == m_hasStoredKey)
        return;
    m_hasStoredKey = stored;
    emit changed();
}

void SettingsViewModel::loadStoredKeyState()
{
    whenFinished(this, m_llmClient.keychain().readWithLegacyFallback(),
                 [this](const QFuture<std::optional<QString>> &read) {
                     // A failed read counts as no stored key and leaves the status line alone. The
                     // result count is checked before `result()`, which needs a result to exist;
                     // an empty key also counts as none.
                     const bool stored =
                         !failureOf(read) && read.resultCount() > 0 && read.result() && !read.result()->isEmpty();
                     setHasStoredKey(stored);
                 });
}

// The key is stored only after the Messages API accepted it over HTTPS:
// the client's validation never takes the command-line route, and only a
// validation that finished without failure or cancellation counts.
void SettingsViewModel::saveAndValidate()
{
    // The trimmed copy is both validated and stored, so " abc " is saved as "abc" and edits made
    // during validation don't alter it. Blank input leaves the status as it was.
    const QString key = m_apiKey.trimmed();
    if (key.isEmpty())
        return;
    setStatus(Status::validating);
    whenFinished(this, m_llmClient.validateAPIKey(key, validationModel), [this, key](const QFuture<void> &validation) {
        if (const std::exception_ptr failure = failureOf(validation)) {
            setStatus(Status::error, errorMessage(failure));
            return;
        }
        storeValidatedKey(key);
    });
}

void SettingsViewModel::storeValidatedKey(const QString &key)
{
    whenFinished(this, m_llmClient.keychain().save(key), [this](const QFuture<void> &save) {
        if (const std::exception_ptr failure = failureOf(save)) {
            setStatus(Status::error, errorMessage(failure));
            return;
        }
        // The field is cleared only once the keychain write succeeded; after a failure the typed
        // key remains for another try.
        setApiKey(QString());
        setHasStoredKey(true);
        setStatus(Status::savedAndValidated);
    });
}

void SettingsViewModel::removeStoredKey()
{
    // The callbacks keep their own copy of the service, as they run after this function has
    // returned.
    const KeychainService keychain = m_llmClient.keychain();
    whenFinished(this, keychain.remove(), [this, keychain](const QFuture<void> &current) {
        if (const std::exception_ptr failure = failureOf(current)) {
            setStatus(Status::error, errorMessage(failure));
            return;
        }
        const auto removed = [this] {
            setHasStoredKey(false);
            setStatus(Status::idle);
        };
        if (!keychain.legacyService()) {
            removed();
            return;
        }
        // The state is reset only when both removals succeed. If this second one fails,
        // `m_hasStoredKey` keeps its value, since a legacy entry would still be found by
        // `loadStoredKeyState`.
        whenFinished(this, keychain.remove(*keychain.legacyService()), [this, removed](const QFuture<void> &legacy) {
            if (const std::exception_ptr failure = failureOf(legacy))
                setStatus(Status::error, errorMessage(failure));
            else
                removed();
        });
    });
}

bool SettingsViewModel::autoEmptyTrash() const
{
    return m_preferences.boolValue(autoEmptyTrashKey, true);
}

void SettingsViewModel::setAutoEmptyTrash(bool on)
{
    // As with the route, the default is on, so a first explicit "on" is still written.
    if (on == autoEmptyTrash() && m_preferences.contains(autoEmptyTrashKey))
        return;
    m_preferences.setValue(autoEmptyTrashKey, on);
    emit changed();
}

QString SettingsViewModel::errorMessage(const std::exception_ptr &failure)
{
    // Rethrowing recovers the concrete type, and the first matching handler wins, so the specific
    // errors stand before `std::exception`. `failure` must not be null.
    try {
        std::rethrow_exception(failure);
    } catch (const LLMError &error) {
        return llmErrorMessage(error);
    } catch (const KeychainError &error) {
        return error.description();
    } catch (const std::exception &error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Something went wrong.");
    }
}

} // namespace scrivet
