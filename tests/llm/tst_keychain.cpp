#include "Awaiting.h"
#include "core/Preferences.h"
#include "llm/KeychainError.h"
#include "llm/KeychainService.h"
#include "llm/LLMClient.h"
#include "llm/MemorySecretStore.h"

#include <QTest>

using namespace scrivet;

namespace {

const QString service = QStringLiteral("org.scrivet.app");
const QString legacy = QStringLiteral("org.scrivet.old");
const QString account = QStringLiteral("anthropic-api-key");

template <typename T>
T resultOf(QFuture<T> future)
{
    awaitFuture(future);
    return future.result();
}

std::optional<KeychainError> keychainFailure(QFuture<std::optional<QString>> future)
{
    awaitFuture(future);
    try {
        future.waitForFinished();
    } catch (const KeychainError &error) {
        return error;
    }
    return std::nullopt;
}

} // namespace

class TestKeychain : public QObject {
    Q_OBJECT

private:
    std::shared_ptr<MemorySecretStore> store;
    KeychainService keychain{nullptr, {}, {}, {}};

private slots:
    void init()
    {
        store = std::make_shared<MemorySecretStore>();
        keychain = KeychainService(store, service, account, legacy);
    }

    void saveReplacesAndDeleteIsIdempotent()
    {
        awaitFuture(keychain.save(QStringLiteral("first")));
        awaitFuture(keychain.save(QStringLiteral("second")));
        QCOMPARE(resultOf(keychain.read(service)), std::optional<QString>(QStringLiteral("second")));
        QFuture<void> removed = keychain.remove();
        awaitFuture(removed);
        QCOMPARE(resultOf(keychain.read(service)), std::nullopt);
        QFuture<void> removedAgain = keychain.remove();
        awaitFuture(removedAgain);
        QVERIFY(!removedAgain.isCanceled());
    }

    void itemThatIsNotUtf8()
    {
        store->write(service, account, QByteArray("\xff\xfe"));
        QCOMPARE(keychainFailure(keychain.read(service)), std::optional(KeychainError::decodeFailed()));
        QCOMPARE(resultOf(keychain.readWithLegacyFallback()), std::nullopt);
    }

    void legacyKeyIsFoundAndCopiedForward()
    {
        store->write(legacy, account, "sk-legacy");
        QCOMPARE(resultOf(keychain.readWithLegacyFallback()), std::optional<QString>(QStringLiteral("sk-legacy")));
        QCOMPARE(resultOf(keychain.read(service)), std::optional<QString>(QStringLiteral("sk-legacy")));
        QCOMPARE(store->item(legacy, account), std::optional<QByteArray>("sk-legacy"));
    }

    void legacyKeyIsUsedEvenWhenTheCopyFails()
    {
        store->write(legacy, account, "sk-legacy");
        store->failWrites(service, 5);
        QCOMPARE(resultOf(keychain.readWithLegacyFallback()), std::optional<QString>(QStringLiteral("sk-legacy")));
        QCOMPARE(store->item(service, account), std::nullopt);
    }

    void currentServiceDecidesFirst_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("current");
        QTest::addColumn<bool>("currentFails");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::addColumn<int>("legacyReads");

        using Item = std::optional<QByteArray>;
        using Key = std::optional<QString>;
        QTest::newRow("current key wins") << Item("sk-current") << false << Key("sk-current") << 0;
        QTest::newRow("empty current value is final") << Item("") << false << Key("") << 0;
        QTest::newRow("failing read gives nothing") << Item() << true << Key() << 0;
        QTest::newRow("missing current falls back") << Item() << false << Key("sk-legacy") << 1;
    }

    void currentServiceDecidesFirst()
    {
        QFETCH(std::optional<QByteArray>, current);
        QFETCH(bool, currentFails);
        QFETCH(std::optional<QString>, expected);
        QFETCH(int, legacyReads);
        store->write(legacy, account, "sk-legacy");
        if (current)
            store->write(service, account, *current);
        if (currentFails)
            store->failReads(service, -25308);
        QCOMPARE(resultOf(keychain.readWithLegacyFallback()), expected);
        QCOMPARE(store->readCount(legacy), legacyReads);
    }

    void noLegacyServiceMeansNoFallback()
    {
        const KeychainService withoutLegacy(store, service, account, std::nullopt);
        store->write(legacy, account, "sk-legacy");
        QCOMPARE(resultOf(withoutLegacy.readWithLegacyFallback()), std::nullopt);
        QCOMPARE(store->readCount(legacy), 0);
    }

    // The client's key: a non-empty override first, then the keyring; an
    // empty or unreadable key is a missing key.
    void clientKeyResolution_data()
    {
        QTest::addColumn<std::optional<QString>>("override");
        QTest::addColumn<std::optional<QByteArray>>("stored");
        QTest::addColumn<bool>("readFails");
        QTest::addColumn<std::optional<QString>>("expected");

        using Text = std::optional<QString>;
        using Item = std::optional<QByteArray>;
        QTest::newRow("override wins") << Text("sk-override") << Item("sk-stored") << false << Text("sk-override");
        QTest::newRow("empty override is ignored") << Text("") << Item("sk-stored") << false << Text("sk-stored");
        QTest::newRow("stored key used exactly") << Text() << Item(" sk-stored \n") << false << Text(" sk-stored \n");
        QTest::newRow("empty stored key") << Text() << Item("") << false << Text();
        QTest::newRow("unreadable keyring") << Text() << Item("sk-stored") << true << Text();
        QTest::newRow("nothing anywhere") << Text() << Item() << false << Text();
    }

    void clientKeyResolution()
    {
        QFETCH(std::optional<QString>, override);
        QFETCH(std::optional<QByteArray>, stored);
        QFETCH(bool, readFails);
        QFETCH(std::optional<QString>, expected);
        if (stored)
            store->write(service, account, *stored);
        if (readFails)
            store->failReads(service, -25308);
        MemoryPreferences preferences;
        LLMClient client(QUrl("http://127.0.0.1:9"), nullptr, keychain, override, timerRetryWait(), preferences);
        QFuture<QString> key = client.resolveAPIKey();
        QVERIFY(awaitFuture(key));
        if (expected) {
            QCOMPARE(key.result(), *expected);
        } else {
            QCOMPARE(futureError(key), std::optional(LLMError::missingAPIKey()));
        }
    }

    void overrideChangesAreAnnouncedOnce()
    {
        MemoryPreferences preferences;
        LLMClient client(QUrl("http://127.0.0.1:9"), nullptr, keychain, std::nullopt, timerRetryWait(), preferences);
        int announcements = 0;
        connect(&client, &LLMClient::apiKeyOverrideChanged, this, [&] { ++announcements; });
        client.setApiKeyOverride(QStringLiteral("k"));
        client.setApiKeyOverride(QStringLiteral("k"));
        client.setApiKeyOverride(std::nullopt);
        QCOMPARE(announcements, 2);
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
