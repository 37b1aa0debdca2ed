#pragma once

#include "core/Preferences.h"
#include "llm/ClaudeCLITransport.h"
#include "startup/VersionLine.h"

#include <QObject>
#include <QString>

namespace scrivet {

class AppUpdater;
class LLMClient;

// The Settings window's state and actions: the route of model calls and its
// note, the API key field with "Save & Validate" and "Remove Stored Key" and
// their status line, the Trash toggle, the updates section and the version
// lines. Every change is stored at once. `changed()` is emitted only when
// something shown changed. Main thread only.
class SettingsViewModel final : public QObject {
    Q_OBJECT

public:
    enum class Status { idle, validating, savedAndValidated, error };
    enum class StatusTone { secondary, confirmation, warning };

    static inline const QString transportKey = QStringLiteral("debug.llmTransport");
    static inline const QString autoEmptyTrashKey = QStringLiteral("autoEmptyTrash30Days");
    static inline const QString commandLineRoute = QStringLiteral("claudeCLI");
    static inline const QString apiRoute = QStringLiteral("api");
    static inline const QString validationModel = QStringLiteral("claude-opus-4-7");

    SettingsViewModel(LLMClient &llmClient, Preferences &preferences, AppUpdater &updater,
                      VersionInfo version = VersionInfo::current(),
                      ClaudeCLITransport::Setup cliSetup = ClaudeCLITransport::Setup::system(),
                      QObject *parent = nullptr);

    // Route.
    QString transport() const;
    void setTransport(const QString &value);
    QString routeNote() const;

    // Key.
    const QString &apiKey() const { return m_apiKey; }
    void setApiKey(const QString &key);
    Status status() const { return m_status; }
    bool hasStoredKey() const { return m_hasStoredKey; }
    bool saveEnabled() const { return !m_apiKey.isEmpty() && m_status != Status::validating; }
    bool removeVisible() const { return m_hasStoredKey; }
    // The status line's sentence; empty when the line shows nothing.
    QString statusText() const;
    StatusTone statusTone() const;

    void loadStoredKeyState();
    void saveAndValidate();
    void removeStoredKey();

    // Trash.
    bool autoEmptyTrash() const;
    void setAutoEmptyTrash(bool on);

    // Updates.
    AppUpdater &updater() const { return m_updater; }
    QString versionLine() const { return settingsVersionLine(m_version); }
    QString updatesVersionLine() const { return scrivet::updatesVersionLine(m_version); }

    // The sentence for a failure of validation or of the keyring.
    static QString errorMessage(const std::exception_ptr &failure);

signals:
    void changed();

private:
    void setStatus(Status status, const QString &errorText = {});
    void setHasStoredKey(bool stored);
    void storeValidatedKey(const QString &key);

    LLMClient &m_llmClient;
    Preferences &m_preferences;
    AppUpdater &m_updater;
    VersionInfo m_version;
    ClaudeCLITransport::Setup m_cliSetup;
    QString m_apiKey;
    Status m_status = Status::idle;
    QString m_errorText;
    bool m_hasStoredKey = false;
};

} // namespace scrivet
