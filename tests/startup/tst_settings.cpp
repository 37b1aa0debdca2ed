#include "Awaiting.h"
#include "FakeClaude.h"
#include "FakeMessagesServer.h"
#include "RecordedWaits.h"
#include "Screenshot.h"
#include "core/Preferences.h"
#include "design/CheckBox.h"
#include "design/PrimaryButton.h"
#include "design/SecondaryButton.h"
#include "design/TextField.h"
#include "llm/LLMClient.h"
#include "llm/MemorySecretStore.h"
#include "shell/SettingsView.h"
#include "shell/StatusLine.h"
#include "startup/AppIdentity.h"
#include "startup/AppUpdater.h"
#include "startup/SettingsViewModel.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;

namespace {

using Status = SettingsViewModel::Status;
const QString service = AppIdentity::identifier;
const QString legacy = AppIdentity::legacyKeychainService;
const QString account = AppIdentity::keychainAccount;

ScriptedReply okReply()
{
    return ScriptedReply::message(QStringLiteral("OK"));
}

ScriptedReply failedReply(int status)
{
    return ScriptedReply::error(status, QStringLiteral("error"), QStringLiteral("secret detail"));
}

// A Settings window's surroundings: a client on a fake Messages API and a
// fake `claude` tool, an in-memory keyring and preferences.
struct Harness {
    explicit Harness(bool installTool = true, std::optional<QUrl> baseURL = std::nullopt)
        : claude(installTool)
        , client(baseURL.value_or(server.baseURL()), &session, KeychainService(secrets, service, account, legacy),
                 std::nullopt, waits.wait(), preferences)
    {
        session.setProxy(QNetworkProxy::NoProxy);
    }

    FakeClaude claude;
    FakeMessagesServer server;
    MemoryPreferences preferences;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>();
    RecordedWaits waits;
    QNetworkAccessManager session;
    LLMClient client;
    AppUpdater updater{preferences};

    std::unique_ptr<SettingsViewModel> model(VersionInfo version = {QStringLiteral("0.1.0"), QStringLiteral("0.1.0")})
    {
        client.setCommandLineRoute(std::make_unique<ClaudeCLITransport>(claude.setup()));
        return std::make_unique<SettingsViewModel>(client, preferences, updater, std::move(version), claude.setup());
    }
    std::optional<QByteArray> stored(const QString &name = service) const { return secrets->item(name, account); }
};

void settle(SettingsViewModel &model)
{
    QTRY_VERIFY_WITH_TIMEOUT(model.status() != Status::validating, 10000);
    QCoreApplication::processEvents();
}

} // namespace

class TestSettings : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The key is stored only when the Messages API accepted it over HTTPS,
    // whatever route the calls take; a rejected or unreachable key leaves
    // the keyring alone and the typed text in the field.
    void validatesOverHttpsBeforeStoring_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<int>("reply"); // 0: accepted, 401, 500, -1: no server
        QTest::addColumn<QString>("sentence");
        QTest::newRow("accepted, CLI route") << "claudeCLI" << 0 << "Key saved and validated.";
        QTest::newRow("accepted, API route") << "api" << 0 << "Key saved and validated.";
        QTest::newRow("rejected, CLI route") << "claudeCLI" << 401 << "Anthropic rejected the key (401).";
        QTest::newRow("rejected, API route") << "api" << 401 << "Anthropic rejected the key (401).";
        QTest::newRow("server error hides its message") << "api" << 500 << "Server error 500.";
        QTest::newRow("no network") << "claudeCLI" << -1 << "Network error: ";
    }
    void validatesOverHttpsBeforeStoring()
    {
        QFETCH(QString, route);
        QFETCH(int, reply);
        QFETCH(QString, sentence);
        Harness harness(true, reply < 0 ? std::optional(QUrl(QStringLiteral("http://127.0.0.1:1"))) : std::nullopt);
        // The command-line tool would answer anything: it must not be asked.
        harness.claude.print(R"({"type":"result","result":"OK","is_error":false})").exitWith(0);
        harness.preferences.setValue(SettingsViewModel::transportKey, route);
        auto model = harness.model();
        if (reply == 0)
            harness.server.enqueue(okReply());
        else if (reply > 0)
            harness.server.enqueue(failedReply(reply));

        model->setApiKey(QStringLiteral("  sk-ant-candidate\n"));
        QVERIFY(model->saveEnabled());
        model->saveAndValidate();
        QCOMPARE(model->status(), Status::validating);
        QVERIFY(!model->saveEnabled());
        QCOMPARE(model->statusText(), QStringLiteral("Validating with Anthropic…"));
        settle(*model);

        QVERIFY2(model->statusText().startsWith(sentence), qPrintable(model->statusText()));
        QVERIFY(harness.claude.runs().isEmpty());
        if (reply == 0) {
            QCOMPARE(harness.server.requests().size(), 1);
            QCOMPARE(harness.server.requests().first().header("x-api-key"), QByteArray("sk-ant-candidate"));
            QCOMPARE(model->status(), Status::savedAndValidated);
            QCOMPARE(harness.stored(), std::optional(QByteArray("sk-ant-candidate")));
            QCOMPARE(model->apiKey(), QString());
            QVERIFY(model->removeVisible());
        } else {
            QCOMPARE(model->status(), Status::error);
            QCOMPARE(harness.stored(), std::nullopt);
            QCOMPARE(model->apiKey(), QStringLiteral("  sk-ant-candidate\n"));
            QVERIFY(!model->statusText().contains(QStringLiteral("secret detail")));
        }
    }

    void aBlankKeyChangesNothing()
    {
        Harness harness;
        auto model = harness.model();
        model->setApiKey(QStringLiteral(" \n\t "));
        QVERIFY(model->saveEnabled());
        model->saveAndValidate();
        QCOMPARE(model->status(), Status::idle);
        QVERIFY(harness.server.requests().isEmpty());
    }

    void aKeyringThatRefusesTheKeyIsAnError()
    {
        Harness harness;
        harness.secrets->failWrites(service, -61);
        harness.server.enqueue(okReply());
        auto model = harness.model();
        model->setApiKey(QStringLiteral("sk-ant-x"));
        model->saveAndValidate();
        settle(*model);
        QCOMPARE(model->status(), Status::error);
        QVERIFY(!model->statusText().isEmpty());
        QVERIFY(!model->hasStoredKey());
    }

    void aLegacyKeyIsShownAsStoredAndCarriedForward()
    {
        Harness harness;
        harness.secrets->write(legacy, account, "sk-ant-old");
        auto model = harness.model();
        model->loadStoredKeyState();
        QTRY_VERIFY(model->hasStoredKey());
        QCOMPARE(model->statusText(), QStringLiteral("A key is currently stored."));
        QCOMPARE(harness.stored(), std::optional(QByteArray("sk-ant-old")));
    }

    void removingTheKeyRemovesBothNames()
    {
        Harness harness;
        harness.secrets->write(service, account, "sk-ant-new");
        harness.secrets->write(legacy, account, "sk-ant-old");
        auto model = harness.model();
        model->loadStoredKeyState();
        QTRY_VERIFY(model->hasStoredKey());
        model->setApiKey(QStringLiteral("typed"));
        model->removeStoredKey();
        QTRY_VERIFY(!model->hasStoredKey());
        QCOMPARE(model->status(), Status::idle);
        QCOMPARE(model->statusText(), QString());
        QCOMPARE(model->apiKey(), QStringLiteral("typed"));
        QCOMPARE(harness.stored(service), std::nullopt);
        QCOMPARE(harness.stored(legacy), std::nullopt);
    }

    void theRouteNoteFollowsTheRouteAndTheTool()
    {
        Harness withoutTool(false);
        auto model = withoutTool.model();
        QCOMPARE(model->transport(), QStringLiteral("claudeCLI"));
        QCOMPARE(model->routeNote(),
                 QStringLiteral("The claude CLI wasn't found. Install Claude Code, or switch to the API."));
        QSignalSpy changed(model.get(), &SettingsViewModel::changed);
        model->setTransport(QStringLiteral("api"));
        QCOMPARE(changed.size(), 1);
        QCOMPARE(withoutTool.preferences.value(SettingsViewModel::transportKey).toString(), QStringLiteral("api"));
        QCOMPARE(model->routeNote(), QStringLiteral("Calls use the Anthropic API key below."));

        Harness withTool;
        QCOMPARE(withTool.model()->routeNote(),
                 QStringLiteral("Calls run through the local claude CLI on your Claude login. No API key needed."));
    }

    void theTrashToggleAndUpdatesAreStoredAtOnce()
    {
        Harness harness;
        auto model = harness.model();
        QVERIFY(model->autoEmptyTrash());
        model->setAutoEmptyTrash(false);
        QCOMPARE(harness.preferences.value(SettingsViewModel::autoEmptyTrashKey), QVariant(false));
        QVERIFY(!model->updater().canCheckForUpdates());
        harness.updater.setAutomaticallyChecksForUpdates(true);
        QCOMPARE(harness.preferences.value(AppUpdater::automaticChecksKey), QVariant(true));
    }

    void versionLines_data()
    {
        QTest::addColumn<std::optional<QString>>("shortVersion");
        QTest::addColumn<std::optional<QString>>("build");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("updates");
        const std::optional<QString> none;
        QTest::newRow("both") << std::optional(QStringLiteral("1.2")) << std::optional(QStringLiteral("42"))
                              << "Version 1.2 (42)"
                              << "Scrivet Dazu 1.2 (42)";
        QTest::newRow("same") << std::optional(QStringLiteral("1.2")) << std::optional(QStringLiteral("1.2"))
                              << "Version 1.2"
                              << "Scrivet Dazu 1.2 (1.2)";
        QTest::newRow("build only") << none << std::optional(QStringLiteral("42")) << "Build 42"
                                    << "Scrivet Dazu ? (42)";
        QTest::newRow("neither") << none << none << ""
                                 << "Scrivet Dazu ? (?)";
    }
    void versionLines()
    {
        QFETCH(std::optional<QString>, shortVersion);
        QFETCH(std::optional<QString>, build);
        QFETCH(QString, header);
        QFETCH(QString, updates);
        QCOMPARE(settingsVersionLine({shortVersion, build}), header);
        QCOMPARE(updatesVersionLine({shortVersion, build}), updates);
    }

    // The window in each state of the key, as the writer sees it.
    void theWindowShowsEachKeyState()
    {
        Harness harness;
        harness.server.enqueue(failedReply(401));
        harness.server.enqueue(okReply());
        auto model = harness.model();
        SettingsView view(*model);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QCOMPARE(view.size(), QSize(520, 560));
        // A window that closes but neither minimises nor maximises.
        const Qt::WindowFlags flags = view.windowFlags();
        QVERIFY(flags.testFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint));
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        auto *field = view.findChild<TextField *>(QStringLiteral("apiKeyField"));
        auto *save = view.findChild<PrimaryButton *>(QStringLiteral("saveAndValidate"));
        auto *remove = view.findChild<SecondaryButton *>(QStringLiteral("removeStoredKey"));
        auto *status = view.findChild<StatusLine *>(QStringLiteral("keyStatus"));
        auto *checkNow = view.findChild<SecondaryButton *>(QStringLiteral("checkNow"));
        QVERIFY(field && save && remove && status && checkNow);
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QVERIFY(!checkNow->isEnabled());
        QVERIFY(!save->isEnabled());
        QVERIFY(!remove->isVisible());
        test::screenshot(&view, QStringLiteral("app-settings-no-key"));

        QTest::keyClicks(field, QStringLiteral("sk-ant-wrong"));
        QVERIFY(save->isEnabled());
        QTest::mouseClick(save, Qt::LeftButton);
        QCOMPARE(status->text(), QStringLiteral("Validating with Anthropic…"));
        test::screenshot(&view, QStringLiteral("app-settings-validating"));
        settle(*model);
        QCOMPARE(status->text(), QStringLiteral("Anthropic rejected the key (401)."));
        QCOMPARE(status->color(), QColor(138, 79, 31));
        test::screenshot(&view, QStringLiteral("app-settings-rejected"));

        field->clear();
        QTest::keyClicks(field, QStringLiteral("sk-ant-right"));
        QTest::keyClick(field, Qt::Key_Return);
        settle(*model);
        QCOMPARE(status->text(), QStringLiteral("Key saved and validated."));
        QCOMPARE(status->color(), QColor(54, 87, 80));
        QCOMPARE(field->text(), QString());
        QVERIFY(remove->isVisible());
        test::screenshot(&view, QStringLiteral("app-settings-saved"));

        auto laterModel = harness.model();
        SettingsView again(*laterModel);
        again.show();
        auto *againStatus = again.findChild<StatusLine *>(QStringLiteral("keyStatus"));
        QTRY_COMPARE(againStatus->text(), QStringLiteral("A key is currently stored."));
        test::screenshot(&again, QStringLiteral("app-settings-stored"));
    }
};

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
