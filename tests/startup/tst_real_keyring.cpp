// Runs against the real Secret Service (run by with_keyring.sh inside a
// private session bus with an unlocked keyring); skips only when the daemon
// could not start.

#include "Awaiting.h"
#include "FakeClaude.h"
#include "FakeMessagesServer.h"
#include "RecordedWaits.h"
#include "core/Preferences.h"
#include "llm/KeychainService.h"
#include "llm/LLMClient.h"
#include "llm/QtKeychainStore.h"
#include "startup/AppUpdater.h"
#include "startup/SettingsViewModel.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

using namespace scrivet;

namespace {

QStringList capturedLog;

void captureLog(QtMsgType, const QMessageLogContext &, const QString &message)
{
    capturedLog.append(message);
}

template <typename T>
T awaited(QFuture<T> future)
{
    if (!awaitFuture(future))
        throw std::runtime_error("keyring timed out");
    return future.result();
}

void awaitedVoid(QFuture<void> future)
{
    if (!awaitFuture(future))
        throw std::runtime_error("keyring timed out");
    future.waitForFinished();
}

} // namespace

class TestRealKeyring : public QObject {
    Q_OBJECT

    QString m_service = QStringLiteral("org.scrivet.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::shared_ptr<QtKeychainStore> m_store = std::make_shared<QtKeychainStore>();

private Q_SLOTS:
    void initTestCase()
    {
        if (const QString why = qEnvironmentVariable("SCRIVET_KEYRING_UNAVAILABLE"); !why.isEmpty())
            QSKIP(qPrintable(QStringLiteral("no Secret Service: ") + why));
        if (qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS").isEmpty())
            QSKIP("no Secret Service: no session bus (run through with_keyring.sh)");
    }

    void savesReadsReplacesAndRemovesAKey()
    {
        const KeychainService keychain(m_store, m_service, QStringLiteral("anthropic-api-key"), std::nullopt);
        QCOMPARE(awaited(keychain.read(m_service)), std::nullopt);
        awaitedVoid(keychain.save(QStringLiteral("sk-ant-first")));
        QCOMPARE(awaited(keychain.read(m_service)), std::optional(QStringLiteral("sk-ant-first")));
        awaitedVoid(keychain.save(QStringLiteral("sk-ant-second")));
        QCOMPARE(awaited(keychain.read(m_service)), std::optional(QStringLiteral("sk-ant-second")));
        awaitedVoid(keychain.remove());
        QCOMPARE(awaited(keychain.read(m_service)), std::nullopt);
        awaitedVoid(keychain.remove());
    }

    // The key saved through Settings reaches the keyring and nothing else:
    // not the preferences file, not a log line, not the command-line tool.
    void theKeyReachesOnlyTheKeyring()
    {
        const QString key = QStringLiteral("sk-ant-real-keyring-") + QUuid::createUuid().toString(QUuid::Id128);
        QTemporaryDir folder;
        const QString preferencesFile = folder.filePath(QStringLiteral("scrivet.conf"));
        SettingsPreferences preferences(preferencesFile);
        FakeMessagesServer server;
        server.enqueue(ScriptedReply::message(QStringLiteral("OK")));
        QNetworkAccessManager session;
        session.setProxy(QNetworkProxy::NoProxy);
        RecordedWaits waits;
        LLMClient client(server.baseURL(), &session,
                         KeychainService(m_store, m_service, QStringLiteral("anthropic-api-key"), std::nullopt),
                         std::nullopt, waits.wait(), preferences);
        FakeClaude claude;
        claude.print(R"({"type":"result","subtype":"success","is_error":false,"result":"Hello"})").exitWith(0);
        client.setCommandLineRoute(std::make_unique<ClaudeCLITransport>(claude.setup()));
        AppUpdater updater(preferences);
        SettingsViewModel model(client, preferences, updater, {}, claude.setup());

        capturedLog.clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureLog);
        model.setTransport(QStringLiteral("claudeCLI"));
        model.setApiKey(key);
        model.saveAndValidate();
        QTRY_VERIFY_WITH_TIMEOUT(model.status() != SettingsViewModel::Status::validating, 20000);
        const QFuture<AnthropicResponse> call = client.sendMessage(AnthropicRequest(
            QStringLiteral("claude-opus-4-7"), 16, std::nullopt, {AnthropicMessage::userText(QStringLiteral("Hi"))}));
        awaitFuture(call, 20000);
        qInstallMessageHandler(previous);

        QCOMPARE(model.status(), SettingsViewModel::Status::savedAndValidated);
        QCOMPARE(awaited(client.keychain().read(m_service)), std::optional(key));
        QFile file(preferencesFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(key.toUtf8()));
        for (const QString &line : std::as_const(capturedLog))
            QVERIFY2(!line.contains(key), qPrintable(line));
        const QList<FakeClaude::Run> runs = claude.runs();
        QCOMPARE(runs.size(), 1);
        for (const QString &value : runs.first().environment)
            QVERIFY(!value.contains(key));

        awaitedVoid(client.keychain().remove());
    }
};

QTEST_MAIN(TestRealKeyring)
#include "tst_real_keyring.moc"
