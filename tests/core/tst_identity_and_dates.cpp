/*
 * Checks how ids, dates and settings pass to text or numbers and back. Each date row is taken from
 * date to seconds, from seconds to date, and to ISO text; the manual clock is read through the
 * same conversion to seconds. The preferences test drives a file store and a memory store through
 * their shared base class with the same steps, whose order matters because later steps read what
 * earlier ones left.
 */
#include "core/Clock.h"
#include "core/Preferences.h"
#include "core/ReferenceDate.h"
#include "core/Uuid.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;

class TestIdentityAndDates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void uuidTextIsUpperCaseCanonical()
    {
        const QUuid id = QUuid::fromString(QStringLiteral("{e621e1f8-c36c-495a-93fc-0c247a3e6e5f}"));
        QCOMPARE(uuidText(id), QStringLiteral("E621E1F8-C36C-495A-93FC-0C247A3E6E5F"));
        QCOMPARE(uuidFromText(u"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"), std::optional<QUuid>(id));
        // Braces are refused here, although QUuid::fromString above takes them.
        QCOMPARE(uuidFromText(u"{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}"), std::nullopt);
        QCOMPARE(uuidFromText(u"not-a-uuid"), std::nullopt);
        // All zeros is a valid text and gives a null QUuid inside a filled optional, so a failed
        // read can be told from it.
        QCOMPARE(uuidFromText(u"00000000-0000-0000-0000-000000000000"), std::optional<QUuid>(QUuid()));
    }

    void referenceDates_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("iso");
        QTest::newRow("epoch") << QDateTime(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc()) << 0.0
                               << "2001-01-01T00:00:00Z";
        QTest::newRow("before the epoch")
            << QDateTime(QDate(2000, 12, 31), QTime(23, 59, 59), QTimeZone::utc()) << -1.0 << "2000-12-31T23:59:59Z";
        // The half second stays in the number of seconds but is cut, not rounded, from the ISO
        // text.
        QTest::newRow("with a fraction") << QDateTime(QDate(2026, 12, 16), QTime(3, 11, 25, 500), QTimeZone::utc())
                                         << 819083485.5 << "2026-12-16T03:11:25Z";
    }

    void referenceDates()
    {
        QFETCH(QDateTime, date);
        QFETCH(double, seconds);
        QFETCH(QString, iso);
        QCOMPARE(ReferenceDate::secondsSinceEpoch(date), seconds);
        QCOMPARE(ReferenceDate::fromSecondsSinceEpoch(seconds), date);
        QCOMPARE(ReferenceDate::iso8601(date), iso);
        // The same instant set one hour east of UTC must still print in UTC.
        QCOMPARE(ReferenceDate::iso8601(date.toTimeZone(QTimeZone(3600))), iso);
    }

    void isoReading()
    {
        QCOMPARE(ReferenceDate::fromIso8601(u"2026-12-16T03:11:25Z"),
                 std::optional<QDateTime>(QDateTime(QDate(2026, 12, 16), QTime(3, 11, 25), QTimeZone::utc())));
        QCOMPARE(ReferenceDate::fromIso8601(u"yesterday"), std::nullopt);
    }

    void manualClock()
    {
        ManualClock clock(ReferenceDate::epoch());
        // Counted in milliseconds: 1500 on from the epoch reads as 1.5 seconds.
        clock.advance(1500);
        QCOMPARE(ReferenceDate::secondsSinceEpoch(clock.now()), 1.5);
    }

    void preferencesReadTheirTypes()
    {
        // A new directory holds no prefs.ini, so the first read below has to fall back on its
        // default.
        QTemporaryDir dir;
        SettingsPreferences settings(dir.filePath(QStringLiteral("prefs.ini")));
        MemoryPreferences memory;
        for (Preferences *prefs : std::initializer_list<Preferences *>{&settings, &memory}) {
            QVERIFY(prefs->boolValue(QStringLiteral("autoEmptyTrash30Days"), true));
            prefs->setValue(QStringLiteral("autoEmptyTrash30Days"), false);
            // The default passed is true, so false can only come from the stored value.
            QVERIFY(!prefs->boolValue(QStringLiteral("autoEmptyTrash30Days"), true));
            prefs->setValue(QStringLiteral("debug.llmTransport"), QStringLiteral("api"));
            QCOMPARE(prefs->stringValue(QStringLiteral("debug.llmTransport")), QStringLiteral("api"));
            prefs->remove(QStringLiteral("debug.llmTransport"));
            QVERIFY(!prefs->contains(QStringLiteral("debug.llmTransport")));
            QCOMPARE(prefs->integerValue(QStringLiteral("rail.ceremony.sessionCount"), 0), 0);
        }
        // A value written to the file reads back from a fresh instance.
        SettingsPreferences reread(dir.filePath(QStringLiteral("prefs.ini")));
        QVERIFY(!reread.boolValue(QStringLiteral("autoEmptyTrash30Days"), true));
    }
};

QTEST_GUILESS_MAIN(TestIdentityAndDates)
#include "tst_identity_and_dates.moc"
