/*
 * Checks which stored reading is put on screen, and when the one shown counts as earlier or
 * read-only. Each test builds its own environment, stores readings through read() and asks
 * CritiqueReadings right after, with no refresh in between, so the answers have to follow the
 * store. The order of storing matters: read() moves the clock on, so a later call makes a newer
 * reading.
 */
#include "CritiqueTestSupport.h"
#include "critique/core/CritiqueReadings.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Prompt.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

// A piece with an earlier and a newer draft and the readings the test adds
// to them, each a minute after the last.
struct ReadingsEnv : CritiqueEnv {
    ReadingsEnv()
    {
        p = piece();
        earlier = p->liveDrafts().first();
        newer = draft(p, workspace().activePrompt()->id(), 2, 30);
        context().save();
        // The piece is looked up through the captured environment whenever the source is called,
        // so the environment has to stay in place for as long as readings is used.
        readings = std::make_unique<CritiqueReadings>(
            CritiqueReadings::Sources{[this] { return p; }, [] { return QHash<QString, QString>(); }});
    }

    CritiqueResult *read(Draft *of, bool section = false)
    {
        // The clock moves before the reading is made, so no two readings share a time and "newest"
        // has one answer.
        clock().set(clock().now().addSecs(60));
        const QUuid id = newUuid();
        auto *reading = context().insert(std::make_unique<CritiqueResult>(id, CritiqueResult::Reading{}, clock().now(),
                                                                          CritiqueResult::resultsFileName(id)));
        reading->draft.set(of);
        // An empty object is enough: the tests find such a reading under latestSection(), not
        // latest().
        if (section)
            reading->sectionScopeJSON.set(QStringLiteral("{}"));
        context().save();
        return reading;
    }

    Project *p = nullptr;
    Draft *earlier = nullptr;
    Draft *newer = nullptr;
    std::unique_ptr<CritiqueReadings> readings;
};

class tst_readings : public QObject {
    Q_OBJECT

private slots:
    // The newest draft's newest whole-draft reading is shown; without one,
    // its newest section reading; nothing is shown without either.
    void whatIsShown()
    {
        ReadingsEnv env;
        CritiqueReadings &readings = *env.readings;
        QCOMPARE(readings.newestLiveDraft(), env.newer);
        QVERIFY(!readings.displayed());
        env.read(env.earlier);
        QVERIFY(!readings.latest());
        QVERIFY(!readings.displayed());
        CritiqueResult *section = env.read(env.newer, true);
        QCOMPARE(readings.latestSection(), section);
        QCOMPARE(readings.displayed(), section);
        CritiqueResult *whole = env.read(env.newer);
        QCOMPARE(readings.latest(), whole);
        // The section reading is still stored, as the count of three below shows, but a newer
        // whole-draft reading ends its turn.
        QVERIFY(!readings.latestSection());
        QCOMPARE(readings.displayed(), whole);
        QCOMPARE(readings.all().size(), 3);
        QCOMPARE(readings.all().first(), whole);
        const QList<CritiqueReadingSummary> summaries = readings.summaries();
        QCOMPARE(summaries.size(), 3);
        QVERIFY(summaries.first().isLatest);
        QVERIFY(!summaries.last().isLatest);
    }

    // Picking an earlier reading shows it, read-only when it is a whole-draft
    // reading or of another draft; picking the newest picks none.
    void pickingAReading()
    {
        ReadingsEnv env;
        CritiqueReadings &readings = *env.readings;
        CritiqueResult *old = env.read(env.earlier);
        CritiqueResult *section = env.read(env.newer, true);
        CritiqueResult *whole = env.read(env.newer);
        QSignalSpy changed(&readings, &CritiqueReadings::selectionChanged);

        readings.select(old->id());
        QCOMPARE(readings.displayed(), old);
        QVERIFY(readings.isViewingEarlier());
        QVERIFY(readings.isReadOnly());
        readings.select(section->id());
        QCOMPARE(readings.displayed(), section);
        QVERIFY(readings.isViewingEarlier());
        // A section reading of the newest draft stays open to changes, though a newer reading
        // exists.
        QVERIFY(!readings.isReadOnly());
        readings.select(whole->id());
        QCOMPARE(readings.selectedID(), std::nullopt);
        QVERIFY(!readings.isViewingEarlier());
        QVERIFY(!readings.isReadOnly());
        readings.select(whole->id());
        // Four picks, three signals: old, section, then none; the last pick leaves none as none.
        QCOMPARE(changed.count(), 3);
    }
};

QTEST_GUILESS_MAIN(tst_readings)
#include "tst_readings.moc"
