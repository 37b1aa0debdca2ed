/*
 * Pins the wording and the level of the interview's diagnostic lines by catching Qt's log output
 * in a list and comparing it with literals. Both capture helpers share that list: they clear it,
 * install the handler, run the callable and put the earlier handler back, so a test sees the lines
 * written while its callable ran. linesOf turns on the category's info lines and returns texts,
 * while levelsOf runs under whatever rules its caller has set and returns levels. Filter rules
 * hold for the whole process, so a test that changes them has to reset them.
 */
#include "core/Logging.h"
#include "discovery/DiscoveryDiagnostics.h"

#include <QRegularExpression>
#include <QTest>

using namespace scrivet;
namespace diag = scrivet::DiscoveryDiagnostics;

namespace {

struct Line {
    QtMsgType type;
    QString category;
    QString text;
};

// A Qt message handler is a plain function pointer and can't carry state, so the lines land here.
// There is no lock: callables should log from the test's own thread.
QList<Line> captured;

void capture(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    captured.append({type, QString::fromLatin1(context.category), text});
}

// The lines written while `write` runs, with the interview's course asked for
// by the logging rules; every line must come at `level`.
template <typename Write>
QStringList linesOf(Write write, QtMsgType level = QtInfoMsg)
{
    // Info lines of this category are off by default, as onlyFaultsWithoutRules shows, so without
    // the rule the list would stay empty.
    QLoggingCategory::setFilterRules(QStringLiteral("scrivet.concept.discovery-diag.info=true"));
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    write();
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    QStringList texts;
    for (const Line &line : captured) {
        // QCOMPARE can't be used in a function that returns a value. This one-element list matches
        // no expected text, so the caller's comparison fails and prints the stray category.
        if (line.type != level || line.category != QStringLiteral("scrivet.concept.discovery-diag"))
            return {QStringLiteral("unexpected level or category: ") + line.category};
        texts.append(line.text);
    }
    return texts;
}

// The levels of the lines written while `write` runs under the rules set now.
template <typename Write>
QList<QtMsgType> levelsOf(Write write)
{
    // The rules are left alone here because they are what the callers test. Nothing is filtered by
    // category either, so a foreign message would show up as an extra level.
    captured.clear();
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    write();
    qInstallMessageHandler(previous);
    QList<QtMsgType> levels;
    for (const Line &line : captured)
        levels.append(line.type);
    return levels;
}

} // namespace

class TestDiagnostics : public QObject {
    Q_OBJECT

private slots:
    void formats()
    {
        QCOMPARE(linesOf(
                     [] {
                         diag::logEmptyMentorTurnEncountered(QStringLiteral("ConversationTurnView"),
                                                             QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF"), 7);
                     },
                     QtCriticalMsg),
                 QStringList{QStringLiteral("emptyMentorTurnEncountered site=ConversationTurnView "
                                            "turnID=6F9619FF-8B86-D011-B42D-00C04FC964FF orderIndex=7")});
        QCOMPARE(linesOf([] { diag::logWriterTurnSubmitted(120, 4, 5, 5); }),
                 QStringList{QStringLiteral("writerTurnSubmitted len=120 before=4 after=5 projectCount=5")});
        QCOMPARE(
            linesOf([] { diag::logConversationTurnRendered(QStringLiteral("writer"), QStringLiteral("A-B"), 2, 0); }),
            QStringList{
                QStringLiteral("conversationTurnRendered speaker=writer turnID=A-B orderIndex=2 textLength=0")});
        QCOMPARE(linesOf([] { diag::logMentorTurnRequested(3, Mode::analytical, true); }),
                 QStringList{QStringLiteral("mentorTurnRequested contextTurns=3 mode=analytical qualitySignal=true")});
        // Absent values are spelled per field: a missing mode prints nil, a missing follow-up
        // prints (nil) with brackets.
        QCOMPARE(linesOf([] { diag::logMentorTurnRequested(0, std::nullopt, false); }),
                 QStringList{QStringLiteral("mentorTurnRequested contextTurns=0 mode=nil qualitySignal=false")});
        QCOMPARE(
            linesOf(
                [] { diag::logMentorTurnStreamFailed(12, 345, QStringLiteral("Anthropic is overloaded right now.")); },
                QtCriticalMsg),
            QStringList{
                QStringLiteral("mentorTurnStreamFailed chunks=12 chars=345 error=Anthropic is overloaded right now.")});
        // A negative total is printed as given, not clamped to zero.
        QCOMPARE(linesOf([] { diag::logMentorTurnTextDelta(1000, -1); }),
                 QStringList{QStringLiteral("mentorTurnTextDelta chunkCount=1000 totalChars=-1")});
        QCOMPARE(
            linesOf([] { diag::logMentorTurnStreamFinished(40, 900, QStringLiteral("growing"), std::nullopt); }),
            QStringList{QStringLiteral(
                "mentorTurnStreamFinished totalChunks=40 totalChars=900 sufficiency=growing followUpPreview=(nil)")});
    }

    // The follow-up never reaches the log: only a short hash of its first 40
    // characters, the same for the same preview within a run.
    void followUpPreviewIsAHash()
    {
        // No arg() is called, so %1 stays in the text. Both "boat" and "%1" lie within the first
        // 40 characters, which end at the f of "father", so a preview printed in clear would trip
        // the checks below.
        const QString secret = QStringLiteral("When the boat tipped, what did your %1 father shout? ").repeated(3);
        const QStringList lines =
            linesOf([&] { diag::logMentorTurnStreamFinished(5, 100, QStringLiteral("sufficient"), secret); });
        QCOMPARE(lines.size(), 1);
        // Only the shape of the hash is pinned, since its value need not be the same in another
        // run.
        const QRegularExpression shape(
            QStringLiteral("^mentorTurnStreamFinished totalChunks=5 totalChars=100 sufficiency=sufficient "
                           "followUpPreview=<hash:[0-9a-f]{12}>$"));
        QVERIFY2(shape.match(lines.first()).hasMatch(), qPrintable(lines.first()));
        QVERIFY(!lines.first().contains(QStringLiteral("boat")));
        QVERIFY(!lines.first().contains(QStringLiteral("%1")));

        QCOMPARE(diag::followUpPreviewHash(secret),
                 diag::followUpPreviewHash(secret.first(40) + QStringLiteral("different tail")));
        QVERIFY(diag::followUpPreviewHash(secret) != diag::followUpPreviewHash(secret.sliced(1)));
        // Characters, not code units: 40 emoji are one preview, the 41st is cut.
        const QString emoji = QStringLiteral("\U0001F30A").repeated(40);
        QCOMPARE(diag::followUpPreviewHash(emoji), diag::followUpPreviewHash(emoji + QStringLiteral("\U0001F30A")));
        // Each emoji takes two code units, so chopped(2) removes exactly one and leaves 39. A cut
        // at 40 code units would keep 20 emoji of both strings and give equal hashes.
        QVERIFY(diag::followUpPreviewHash(emoji) != diag::followUpPreviewHash(emoji.chopped(2)));
    }

    // Under no logging rules the interview's course writes nothing, while
    // what went wrong is still written.
    void onlyFaultsWithoutRules()
    {
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(levelsOf([] {
                     diag::logWriterTurnSubmitted(1, 2, 3, 4);
                     diag::logConversationTurnRendered(QStringLiteral("mentor"), QStringLiteral("A-B"), 1, 12);
                     diag::logMentorTurnRequested(3, Mode::analytical, true);
                     // A count of 1 is one that isLoggedTextDeltaCount accepts, so it is the level
                     // that keeps this line out, not the thinning of deltas.
                     diag::logMentorTurnTextDelta(1, 4);
                     diag::logMentorTurnStreamFinished(40, 900, QStringLiteral("growing"), std::nullopt);
                     diag::logOldestTurnsDropped(QStringLiteral("mentorTurn"), 2, 10, 4000);
                 }),
                 QList<QtMsgType>());
        QCOMPARE(levelsOf([] {
                     diag::logEmptyMentorTurnEncountered(QStringLiteral("loadFromProject"), QStringLiteral("A-B"), 1);
                     diag::logMentorTurnStreamFailed(1, 2, QStringLiteral("cancelled"));
                 }),
                 QList<QtMsgType>({QtCriticalMsg, QtCriticalMsg}));
    }

    void nothingWhenTheLevelIsOff()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("scrivet.concept.discovery-diag.critical=false"));
        const QList<QtMsgType> levels =
            levelsOf([] { diag::logMentorTurnStreamFailed(1, 2, QStringLiteral("cancelled")); });
        // Reset before the check, because a failing QVERIFY returns at once and would leave
        // critical lines off for later tests.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(levels.isEmpty());
    }

    void loggedDeltaCounts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("logged");
        for (const qint64 count : {1, 5, 25, 100, 500, 1000, 2000, 3000, 1000000})
            QTest::addRow("%lld", static_cast<long long>(count)) << count << true;
        // Being round is not enough: 10, 50 and 1500 are refused, and so are 0 and -1000, though
        // both divide by 1000.
        for (const qint64 count : {0, 2, 10, 50, 999, 1500, -1000})
            QTest::addRow("%lld", static_cast<long long>(count)) << count << false;
    }

    void loggedDeltaCounts()
    {
        QFETCH(qint64, count);
        QFETCH(bool, logged);
        QCOMPARE(diag::isLoggedTextDeltaCount(count), logged);
    }
};

QTEST_GUILESS_MAIN(TestDiagnostics)
#include "tst_diagnostics.moc"
