/*
 * Checks that a scanner fed with streamed text fragments finds the same reply as a plain search of
 * the finished answer. Each data row pairs an answer with a cut size; the test feeds the pieces in
 * batches and asks for a new reply after each batch. A separate case streams a reply of over a
 * million characters. The plain search is the yardstick, so it must stay simple enough to check by
 * eye.
 */
#include "discovery/ReplyScan_p.h"

#include <QTest>
#include <vector>

using namespace scrivet;
using namespace scrivet::detail;

namespace {

// The reply as read from the whole answer at once: the content of the first
// complete <reply> element, trimmed.
std::optional<QString> replyOfWholeAnswer(const QString &answer)
{
    const qsizetype open = answer.indexOf(QStringLiteral("<reply>"));
    if (open < 0)
        return std::nullopt;
    // 7 is the length of the opening tag. Looking for the closing tag from there skips one that
    // stands before the opening.
    const qsizetype from = open + 7;
    const qsizetype close = answer.indexOf(QStringLiteral("</reply>"), from);
    if (close < 0)
        return std::nullopt;
    // The first closing tag ends the reply, so a second opening tag inside stays part of the text.
    return answer.mid(from, close - from).trimmed();
}

} // namespace

class TestReplyScan : public QObject {
    Q_OBJECT

private slots:
    // However the answer is cut into deliveries and fragments, the reply
    // comes once, when its closing tag has arrived, as read from the whole.
    void theReplyIsReadAsFromTheWholeAnswer_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<qsizetype>("cut");
        const QList<std::pair<const char *, QString>> answers{
            {"plain", QStringLiteral("<reply>The tide turned.</reply>")},
            {"white space around", QStringLiteral("<reply> \n\t The tide\n turned. \n </reply>")},
            {"white space only", QStringLiteral("<reply> \n </reply>")},
            {"empty", QStringLiteral("<reply></reply>")},
            {"text around",
             QStringLiteral("Thinking…\n<reply>\n“Again,” she said.\n</reply>\n<revision>B2</revision>")},
            {"a tag inside", QStringLiteral("<reply>Keep the <b>boat</b> > the <reply> harbour</reply> after")},
            {"no closing tag", QStringLiteral("<reply>The tide turned.")},
            {"no reply", QStringLiteral("The tide turned.")},
        };
        for (const auto &[name, answer] : answers) {
            // A cut of 1 splits every tag; with 64 a delivery covers 192 characters, more than any
            // answer here.
            for (const qsizetype cut : {1, 2, 5, 64}) {
                QTest::addRow("%s, cut by %d", name, int(cut)) << answer << cut;
            }
        }
    }

    void theReplyIsReadAsFromTheWholeAnswer()
    {
        QFETCH(QString, answer);
        QFETCH(qsizetype, cut);
        ReplyScan scan;
        std::optional<QString> reply;
        int replies = 0;
        const std::optional<QString> expected = replyOfWholeAnswer(answer);
        // Deliveries of three fragments each.
        for (qsizetype at = 0; at < answer.size(); at += 3 * cut) {
            std::vector<AnthropicStreamEvent> events;
            for (qsizetype from = at; from < std::min(answer.size(), at + 3 * cut); from += cut)
                events.push_back(AnthropicStreamEvent::textDelta(answer.mid(from, cut)));
            scan.append(events);
            // Asked after each delivery, so a reply handed out twice would raise the count above
            // one.
            if (std::optional<QString> found = scan.newReply()) {
                reply = found;
                ++replies;
                QVERIFY(answer.left(std::min(answer.size(), at + 3 * cut)).contains(QStringLiteral("</reply>")));
            }
        }
        // An empty element gives an optional holding an empty string, which differs from no reply
        // at all.
        QCOMPARE(reply, expected);
        QCOMPARE(replies, expected ? 1 : 0);
        QCOMPARE(scan.hasReply(), expected.has_value());
        QCOMPARE(scan.text(), answer);
    }

    void aLongReplyComesWhole()
    {
        // 38 characters repeated 40960 times make 1556480, so the loop below runs 6081 times.
        const QString content = QStringLiteral("The “harbour” line\nholds the morning. ").repeated(40 * 1024);
        const QString answer = QStringLiteral("<reply>\n") + content + QStringLiteral("\n</reply>");
        ReplyScan scan;
        std::optional<QString> reply;
        for (qsizetype at = 0; at < answer.size(); at += 256) {
            scan.append(std::vector{AnthropicStreamEvent::textDelta(answer.mid(at, 256))});
            if (std::optional<QString> found = scan.newReply())
                reply = found;
        }
        // The repeated text ends in a space, which trimming the reply removes.
        QCOMPARE(reply, content.trimmed());
    }
};

QTEST_MAIN(TestReplyScan)
#include "tst_reply_scan.moc"
