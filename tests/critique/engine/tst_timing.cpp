/*
 * Checks the one-line timing summary of a critique run and the conditions under which that line is
 * logged. summary() turns offsets in seconds into times, builds a CritiqueRunTiming from them and
 * compares both its text and its gate verdict. logLine() installs captureTiming as Qt's message
 * handler, logs one run and looks at what reached timingLines(). The handler and the filter rules
 * belong to the whole process, so they are put back before the first comparison can leave the
 * function.
 */
#include "critique/engine/CritiqueRunTiming.h"

#include <QtTest>

using namespace scrivet;

namespace {

// Qt takes a plain function pointer as message handler, which can carry no state of its own, so
// the captured lines are kept in this static list. It outlives a data row and has to be cleared
// before the next one.
QList<std::pair<QtMsgType, QString>> &timingLines()
{
    static QList<std::pair<QtMsgType, QString>> lines;
    return lines;
}

// Messages of other categories are dropped here, not passed on to the previous handler, so the
// count in logLine() is not disturbed by them.
void captureTiming(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (QByteArrayView(context.category) == "scrivet.critique.critique-timing")
        timingLines().append({type, text});
}

} // namespace

class tst_timing : public QObject {
    Q_OBJECT

private slots:
    void summary_data()
    {
        QTest::addColumn<std::optional<double>>("readiness");
        QTest::addColumn<std::optional<double>>("firstFinding");
        QTest::addColumn<std::optional<double>>("finished");
        QTest::addColumn<std::optional<qint64>>("tokens");
        QTest::addColumn<QString>("summary");
        using D = std::optional<double>;
        using T = std::optional<qint64>;
        // Times are printed with one decimal, so 2.34 becomes 2.3s. A known token count is shown
        // as it is, without the sign for an estimate.
        QTest::newRow("example") << D(2.34) << D(10) << D(61.3) << T(2400)
                                 << QStringLiteral(
                                        "readiness 2.3s \u00b7 first finding 10.0s \u00b7 total 61.3s \u00b7 "
                                        "2400 out tokens \u00b7 6 findings \u00b7 14 \u00b6");
        // A time that has not come shows as a dash. Without a token count the estimate of 512,
        // which summary() passes for each row, is shown with the sign for "about".
        QTest::newRow("nothing arrived, estimate")
            << D() << D() << D(3) << T()
            << QStringLiteral("readiness \u2013 \u00b7 first finding \u2013 \u00b7 total 3.0s \u00b7 \u2248512 out "
                              "tokens \u00b7 6 findings \u00b7 14 \u00b6");
        // The gate allows a first finding at 45 s and an end at 180 s. These values sit exactly on
        // both limits and pass; the next two rows go 0.1 s beyond one limit at a time.
        QTest::newRow("limits are strict") << D() << D(45.0) << D(180.0) << T(1)
                                           << QStringLiteral("readiness \u2013 \u00b7 first finding 45.0s \u00b7 total "
                                                             "180.0s \u00b7 1 out tokens \u00b7 6 findings \u00b7 14 "
                                                             "\u00b6");
        QTest::newRow("late first finding")
            << D() << D(45.1) << D(50) << T(1)
            << QStringLiteral("readiness \u2013 \u00b7 first finding 45.1s \u00b7 total "
                              "50.0s \u00b7 1 out tokens \u00b7 6 findings \u00b7 14 "
                              "\u00b6 \u00b7 OVER Option B gate");
        QTest::newRow("slow end") << D() << D() << D(180.1) << T(1)
                                  << QStringLiteral(
                                         "readiness \u2013 \u00b7 first finding \u2013 \u00b7 total 180.1s "
                                         "\u00b7 1 out tokens \u00b7 6 findings \u00b7 14 \u00b6 \u00b7 OVER "
                                         "Option B gate");
        // A run still going can already be over the gate: its first finding came at 50 s, past 45,
        // and no end is needed to know that.
        QTest::newRow("running, late finding") << D() << D(50) << D() << T(1)
                                               << QStringLiteral("readiness \u2013 \u00b7 first finding 50.0s \u00b7 "
                                                                 "total \u2013 \u00b7 1 out tokens \u00b7 6 findings "
                                                                 "\u00b7 14 \u00b6 \u00b7 OVER Option B gate");
    }
    void summary()
    {
        QFETCH(std::optional<double>, readiness);
        QFETCH(std::optional<double>, firstFinding);
        QFETCH(std::optional<double>, finished);
        QFETCH(std::optional<qint64>, tokens);
        QFETCH(QString, summary);
        const QDateTime start(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC);
        const auto at = [&start](std::optional<double> seconds) {
            // The half millisecond rounds before the cast cuts off the fraction: a product of
            // 2339.9999 would otherwise become 2339 ms. A missing offset stays missing.
            return seconds ? std::optional(start.addMSecs(qint64(*seconds * 1000 + 0.5))) : std::nullopt;
        };
        const CritiqueRunTiming timing{start, at(readiness), at(firstFinding), at(finished), tokens, 512, 6, 14};
        QCOMPARE(timing.summary(), summary);
        // The expected text ends in "gate" just when the run is over, so the one column also
        // checks isOverGate().
        QCOMPARE(timing.isOverGate(), summary.endsWith(QStringLiteral("gate")));
    }

    // A run's line is written where the logging rules ask for it; a run that
    // ended in an error is always written.
    void logLine_data()
    {
        // A level of -1 means that no line may be written.
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("rules");
        QTest::addColumn<int>("level");
        QTest::newRow("cut off, asked for")
            << QStringLiteral("cutOff") << QStringLiteral("scrivet.critique.critique-timing.info=true")
            << int(QtInfoMsg);
        QTest::newRow("cut off, no rules") << QStringLiteral("cutOff") << QString() << -1;
        QTest::newRow("complete, no rules") << QStringLiteral("complete") << QString() << -1;
        QTest::newRow("error, no rules") << QStringLiteral("error") << QString() << int(QtCriticalMsg);
    }

    void logLine()
    {
        QFETCH(QString, outcome);
        QFETCH(QString, rules);
        QFETCH(int, level);
        QLoggingCategory::setFilterRules(rules);
        timingLines().clear();
        const QtMessageHandler previous = qInstallMessageHandler(captureTiming);
        // Only the start is given, so the expected line consists of dashes and zeros from the
        // defaults.
        CritiqueRunTiming::log({QDateTime::fromSecsSinceEpoch(0, Qt::UTC)}, outcome);
        // The old handler and empty rules come back before the comparisons, because a failed
        // QCOMPARE returns at once and would leave them in place for later rows.
        qInstallMessageHandler(previous);
        QLoggingCategory::setFilterRules(QString());
        if (level < 0) {
            QCOMPARE(timingLines().size(), 0);
            return;
        }
        QCOMPARE(timingLines().size(), 1);
        QCOMPARE(int(timingLines().first().first), level);
        QCOMPARE(timingLines().first().second,
                 QStringLiteral("critiqueRun outcome=") + outcome +
                     QStringLiteral(" readiness \u2013 \u00b7 first finding \u2013 \u00b7 total \u2013 "
                                    "\u00b7 \u22480 out tokens \u00b7 0 findings \u00b7 0 \u00b6"));
    }
};

QTEST_GUILESS_MAIN(tst_timing)
#include "tst_timing.moc"
