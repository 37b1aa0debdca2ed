/*
 * Checks the functions that turn dates and string lists into English text, and those that find
 * where a day or week starts. Slots ending in _data fill a table, and Qt Test runs the slot of the
 * same name once per row, fetching the columns by name. Reference times are passed in as
 * arguments, so results do not depend on the clock. A French default locale is set first, so
 * wording taken from the default locale would show up as a failure.
 */
#include "design/core/DateWording.h"

#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using namespace Qt::StringLiterals;

// Dates, times and lists as the screens word them, in English and in a time
// zone the test names, against a fixed "now".
class DateWordingTest : public QObject {
    Q_OBJECT

    static QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
    {
        return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    }

private Q_SLOTS:
    // Qt Test calls this slot once, before the first test function, so the default is in place for
    // every row.
    void initTestCase()
    {
        // Nothing here may read the machine's locale for its words.
        QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    }

    // Rows sit on both sides of the points where the unit changes, and expect the largest whole
    // unit with the remainder dropped.
    void fullRelativeDates_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("text");
        // Must stay equal to the time passed in fullRelativeDates(), or every offset below shifts.
        const QDateTime now = utc(2026, 3, 20, 12);
        QTest::newRow("now") << now << "0 seconds ago";
        QTest::newRow("one second") << now.addSecs(-1) << "1 second ago";
        QTest::newRow("seconds") << now.addSecs(-59) << "59 seconds ago";
        QTest::newRow("one minute") << now.addSecs(-60) << "1 minute ago";
        // 359 seconds is 5 minutes and 59 seconds, and the odd seconds must not round it up to 6.
        QTest::newRow("minutes round down") << now.addSecs(-(5 * 60 + 59)) << "5 minutes ago";
        QTest::newRow("one hour") << now.addSecs(-3600) << "1 hour ago";
        QTest::newRow("hours") << now.addSecs(-(2 * 3600 + 59 * 60)) << "2 hours ago";
        QTest::newRow("just under a day") << now.addSecs(-(86400 - 1)) << "23 hours ago";
        QTest::newRow("one day") << now.addDays(-1) << "1 day ago";
        QTest::newRow("days") << now.addDays(-6) << "6 days ago";
        QTest::newRow("one week") << now.addDays(-7) << "1 week ago";
        QTest::newRow("weeks") << now.addDays(-15) << "2 weeks ago";
        // 20 February to 20 March 2026 is only 28 days, yet counts as a month because the calendar
        // day and time match. Dividing by 30 days would give weeks here.
        QTest::newRow("a calendar month") << utc(2026, 2, 20, 12) << "1 month ago";
        // Starting one second later leaves the month incomplete: 27 days and a fraction hold three
        // whole weeks.
        QTest::newRow("a day short of a month") << utc(2026, 2, 20, 12, 0, 1) << "3 weeks ago";
        QTest::newRow("months") << now.addDays(-70) << "2 months ago";
        QTest::newRow("one year") << utc(2025, 3, 20, 12) << "1 year ago";
        // 800 days back is 10 January 2024, two full years and some weeks before now.
        QTest::newRow("years") << now.addDays(-800) << "2 years ago";
        QTest::newRow("future") << now.addSecs(2 * 3600) << "in 2 hours";
        QTest::newRow("future, one day") << now.addDays(1) << "in 1 day";
    }

    void fullRelativeDates()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, text);
        QCOMPARE(fullRelativeDate(date, utc(2026, 3, 20, 12)), text);
    }

    // The short wording must switch units at the same points as the long one: the 28 days from 20
    // February are again a month, not four weeks.
    void abbreviatedMatchesFullUnits()
    {
        const QDateTime now = utc(2026, 3, 20, 12);
        QCOMPARE(abbreviatedRelativeDate(now.addSecs(-3 * 3600), now), u"3 hr. ago"_s);
        QCOMPARE(abbreviatedRelativeDate(utc(2026, 2, 20, 12), now), u"1 mo. ago"_s);
    }

    void calendarTexts_data()
    {
        QTest::addColumn<QDateTime>("at");
        // Seconds east of UTC, so zones to the west are negative.
        QTest::addColumn<int>("utcOffset");
        QTest::addColumn<QString>("monthDay");
        QTest::addColumn<QString>("monthDayYear");
        QTest::addColumn<QString>("monthDayTime");
        // Day and hour carry no leading zero, while the minute does: 15:07 becomes 3:07.
        QTest::newRow("afternoon") << utc(2026, 3, 4, 15, 7) << 0 << "Mar 4"
                                   << "Mar 4, 2026"
                                   << "Mar 4, 3:07 PM";
        QTest::newRow("morning, two-digit day") << utc(2026, 12, 15, 9, 5) << 0 << "Dec 15"
                                                << "Dec 15, 2026"
                                                << "Dec 15, 9:05 AM";
        QTest::newRow("midnight and noon") << utc(2026, 3, 5, 0, 0) << 0 << "Mar 5"
                                           << "Mar 5, 2026"
                                           << "Mar 5, 12:00 AM";
        // The writer's zone decides the day: 02:30 UTC is the evening before
        // five hours west.
        QTest::newRow("another zone") << utc(2027, 1, 1, 2, 30) << -5 * 3600 << "Dec 31"
                                      << "Dec 31, 2026"
                                      << "Dec 31, 9:30 PM";
    }

    void calendarTexts()
    {
        QFETCH(QDateTime, at);
        QFETCH(int, utcOffset);
        QFETCH(QString, monthDay);
        QFETCH(QString, monthDayYear);
        QFETCH(QString, monthDayTime);
        // An offset in seconds gives a fixed zone without daylight saving, so the rows need no
        // time zone database.
        const QTimeZone timeZone(utcOffset);
        QCOMPARE(monthDayText(at, timeZone), monthDay);
        QCOMPARE(monthDayYearText(at, timeZone), monthDayYear);
        QCOMPARE(monthDayTimeText(at, timeZone), monthDayTime);
    }

    void monthYear()
    {
        QCOMPARE(monthYearText(QDate(2025, 3, 1)), u"March 2025"_s);
        QCOMPARE(monthYearText(QDate(2026, 12, 31)), u"December 2026"_s);
    }

    void startOfDayAndWeek_data()
    {
        QTest::addColumn<QDateTime>("at");
        // Held as int, hence the casts in the rows: Qt Test checks that each value's type matches
        // its column.
        QTest::addColumn<int>("firstDay");
        QTest::addColumn<QDateTime>("day");
        QTest::addColumn<QDateTime>("week");
        // Wednesday 18 March 2026.
        const QDateTime wednesday = utc(2026, 3, 18, 17, 45);
        // The three Wednesday rows step back to the latest given weekday: two days to Monday 16,
        // three to Sunday 15, four to Saturday 14.
        QTest::newRow("week from Monday") << wednesday << int(Qt::Monday) << utc(2026, 3, 18) << utc(2026, 3, 16);
        QTest::newRow("week from Sunday") << wednesday << int(Qt::Sunday) << utc(2026, 3, 18) << utc(2026, 3, 15);
        QTest::newRow("week from Saturday") << wednesday << int(Qt::Saturday) << utc(2026, 3, 18) << utc(2026, 3, 14);
        // A date that falls on the first weekday starts its own week and must not go back seven
        // days.
        QTest::newRow("on the first day")
            << utc(2026, 3, 15, 0, 0, 1) << int(Qt::Sunday) << utc(2026, 3, 15) << utc(2026, 3, 15);
        QTest::newRow("the last moment of a week")
            << utc(2026, 3, 21, 23, 59, 59) << int(Qt::Sunday) << utc(2026, 3, 21) << utc(2026, 3, 15);
        // 1 January 2027 is a Friday, so its Monday lies four days back, in the old year.
        QTest::newRow("across a year") << utc(2027, 1, 1, 8) << int(Qt::Monday) << utc(2027, 1, 1) << utc(2026, 12, 28);
    }

    void startOfDayAndWeek()
    {
        QFETCH(QDateTime, at);
        QFETCH(int, firstDay);
        QFETCH(QDateTime, day);
        QFETCH(QDateTime, week);
        QCOMPARE(startOfDay(at, QTimeZone::utc()), day);
        QCOMPARE(startOfWeek(at, Qt::DayOfWeek(firstDay), QTimeZone::utc()), week);
    }

    void startsInTheWritersZone()
    {
        const QTimeZone east(9 * 3600);
        // 20:00 UTC on Saturday is 05:00 on Sunday nine hours east.
        const QDateTime at = utc(2026, 3, 21, 20);
        // Sunday 22 March begins at 00:00 local time, which is 15:00 UTC on the 21st. QDateTime
        // compares instants, so the expected value can be written in UTC.
        QCOMPARE(startOfDay(at, east), utc(2026, 3, 21, 15));
        QCOMPARE(startOfWeek(at, Qt::Sunday, east), utc(2026, 3, 21, 15));
        // With Monday first, that local Sunday is the last day of its week, which began on Monday
        // 16 March, local time.
        QCOMPARE(startOfWeek(at, Qt::Monday, east), utc(2026, 3, 15, 15));
    }

    void lists_data()
    {
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList() << "";
        QTest::newRow("one") << QStringList{"a"} << "a";
        QTest::newRow("two") << QStringList{"a", "b"} << "a and b";
        QTest::newRow("three") << QStringList{"a", "b", "c"} << "a, b, and c";
        QTest::newRow("four") << QStringList{"tone", "pace", "length", "voice"} << "tone, pace, length, and voice";
        // Items must come through literally. Building the text with chained QString::arg calls
        // could take an item's own %2 for a placeholder.
        QTest::newRow("items with commas and markers") << QStringList{"%1", "x, y", "%2"} << "%1, x, y, and %2";
    }

    void lists()
    {
        QFETCH(QStringList, items);
        QFETCH(QString, text);
        QCOMPARE(joinedList(items), text);
    }
};

QTEST_GUILESS_MAIN(DateWordingTest)
#include "tst_date_wording.moc"
