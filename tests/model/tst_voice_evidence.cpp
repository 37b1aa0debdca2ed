/*
 * Checks that a voice evidence item survives being stored as a record and rebuilt from it, and
 * that the record lives and dies with its profile. A test usually builds a bare or a full item,
 * stores it under a new profile, reloads the record and compares what item() returns. The damage
 * tests overwrite one raw field in between, to show which fields are essential and which may be
 * lost. The store and its clock are shared through m_store and replaced before each test.
 */
#include "RecordStoreFixture.h"
#include "model/voice/VoiceEvidence.h"
#include "model/voice/VoiceProfile.h"

#include <QTest>

using namespace scrivet;

namespace {

using Item = VoiceEvidenceItem;

// Leaves mode, position and sentences unset, so the tests can see how absent values are stored and
// read back.
Item bareItem(const QDateTime &when)
{
    Item item;
    item.kind = Item::Kind::reach;
    item.source = Item::Source::pair;
    item.axis = VoiceAxis::hedgedCommitted;
    item.weight = 1.0;
    item.recordedAt = when;
    item.sourceID = QStringLiteral("pair-2");
    return item;
}

// Fills the optional members as well. The second sentence contains double quotes, which have to be
// escaped in the stored JSON list.
Item fullItem(const QDateTime &when)
{
    Item item;
    item.kind = Item::Kind::write;
    item.source = Item::Source::draft;
    item.axis = VoiceAxis::compressedUnfolded;
    item.mode = Mode::reflective;
    item.position = 62.5;
    item.weight = 10.0;
    item.recordedAt = when;
    item.sourceID = QStringLiteral("project-E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    item.sourceVersion = 3;
    item.sentences = {"First, this.", "Then \"that\"."};
    return item;
}

} // namespace

class TestVoiceEvidence : public QObject {
    Q_OBJECT

    std::unique_ptr<test::RecordStore> m_store;

    VoiceProfile *newProfile()
    {
        return m_store->context().insert(
            std::make_unique<VoiceProfile>(QUuid::createUuid(), std::nullopt, QString(), m_store->clock().now()));
    }

    // Returns the record as read back after a reload, not the object that was inserted. The id is
    // copied into its own QUuid first, so it does not depend on the record being reloaded. Each
    // call also creates a profile to own the evidence.
    VoiceEvidence *storedEvidence(const Item &item)
    {
        auto *record =
            m_store->context().insert(std::make_unique<VoiceEvidence>(QUuid::createUuid(), item, newProfile()));
        return m_store->reload<VoiceEvidence>(QUuid(record->id()));
    }

private Q_SLOTS:
    void init() { m_store = std::make_unique<test::RecordStore>(); }

    void itemsRoundTripThroughTheStore()
    {
        // The extra 250 ms give the second item a different time, which must come back exactly for
        // the items to compare equal.
        for (const Item &item : {bareItem(m_store->clock().now()), fullItem(m_store->clock().now().addMSecs(250))}) {
            VoiceEvidence *record = storedEvidence(item);
            QVERIFY(record);
            QCOMPARE(record->item(), std::optional(item));
        }
    }

    void rawFieldsAsStored()
    {
        VoiceEvidence *record = storedEvidence(bareItem(m_store->clock().now()));
        QCOMPARE(record->kindRaw(), QStringLiteral("reach"));
        QCOMPARE(record->sourceRaw(), QStringLiteral("pair"));
        QCOMPARE(record->axisRaw(), QStringLiteral("hedgedCommitted"));
        // An unset mode or position stays absent in the record, but an empty sentence list is
        // stored as the text "[]".
        QVERIFY(!record->modeRaw());
        QVERIFY(!record->position());
        QCOMPARE(record->sentencesJSON(), std::optional(QByteArray("[]")));
    }

    // Unreadable kind, source or axis drop the item; an unreadable mode or
    // sentence list does not.
    void unreadableFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("outcome");
        // The name must match in case as well: "Write" is not read as the write kind.
        QTest::newRow("kind in another case") << "kind"
                                              << "Write"
                                              << "no item";
        QTest::newRow("unknown source") << "source"
                                        << "sample"
                                        << "no item";
        QTest::newRow("unknown axis") << "axis"
                                      << "plainornate"
                                      << "no item";
        QTest::newRow("mode unsure") << "mode"
                                     << "unsure"
                                     << "no mode";
        // The "-" is a marker for this table and is stored as no value at all. The two rows after
        // it store text that is present but is not a JSON list, with the same result.
        QTest::newRow("sentences absent") << "sentences"
                                          << "-"
                                          << "no sentences";
        QTest::newRow("sentences as object") << "sentences"
                                             << R"({"0":"a"})"
                                             << "no sentences";
        QTest::newRow("sentences not JSON") << "sentences"
                                            << "[\"a\""
                                            << "no sentences";
    }
    void unreadableFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, raw);
        QFETCH(QString, outcome);
        // Starting from the full item makes the overwritten field the only difference, and gives
        // the mode and sentences something to lose.
        VoiceEvidence *record = storedEvidence(fullItem(m_store->clock().now()));
        if (field == u"kind")
            record->kindRaw.set(raw);
        else if (field == u"source")
            record->sourceRaw.set(raw);
        else if (field == u"axis")
            record->axisRaw.set(raw);
        else if (field == u"mode")
            record->modeRaw.set(raw);
        else
            record->sentencesJSON.set(raw == u"-" ? std::nullopt : std::optional(raw.toUtf8()));
        // Reloading makes item() work from the stored raw text instead of from the object that was
        // just edited.
        record = m_store->reload<VoiceEvidence>(QUuid(record->id()));

        const auto item = record->item();
        QCOMPARE(item.has_value(), outcome != u"no item");
        if (!item)
            return;
        // The expected time matches the stored one only while the test clock stands still between
        // the two calls.
        Item expected = fullItem(m_store->clock().now());
        if (outcome == u"no mode")
            expected.mode.reset();
        else
            expected.sentences.clear();
        QCOMPARE(*item, expected);
    }

    void profileOwnsItsEvidence()
    {
        VoiceProfile *profile = newProfile();
        // Ids are kept as values because the objects are looked up afresh after each reopen.
        const QUuid profileID = profile->id();
        QList<QUuid> ids;
        for (int i = 0; i < 3; ++i) {
            ids.append(m_store->context()
                           .insert(std::make_unique<VoiceEvidence>(QUuid::createUuid(),
                                                                   bareItem(m_store->clock().now()), profile))
                           ->id());
        }
        m_store->reopen();
        profile = m_store->context().object<VoiceProfile>(profileID);
        QCOMPARE(profile->evidence().size(), 3);

        // Removing one piece of evidence must leave the profile and the other two in place: 3
        // becomes 2. Removing the profile then has to take the remaining two with it.
        m_store->context().remove(m_store->context().object<VoiceEvidence>(ids[0]));
        m_store->reopen();
        profile = m_store->context().object<VoiceProfile>(profileID);
        QVERIFY(profile);
        QCOMPARE(profile->evidence().size(), 2);

        m_store->context().remove(profile);
        m_store->reopen();
        // Counts rows in the store itself, since evidence left behind without an owner could not
        // be found through a profile.
        QCOMPARE(m_store->rows(QStringLiteral("VoiceEvidence")), 0);
    }
};

QTEST_GUILESS_MAIN(TestVoiceEvidence)
#include "tst_voice_evidence.moc"
