/*
 * Tests how DraftReviewService turns a draft and the writer's notes into a streamed request, and
 * how the reply becomes a list of changes. The token budget, the message and the prompt are
 * compared with fixed values. The parser's table is run twice, once on the whole reply and once
 * through ReviewStreamReader with the reply cut into deltas, and both must agree. Two tests go
 * through a fake server, one to a finished list and one to an error partway.
 */
#include "ServiceTesting.h"
#include "composition/services/DraftReviewService.h"
#include "composition/services/ReviewStreamReader.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

using ReviewRequest = DraftReviewService::Request;
using Note = ReviewRequest::Note;
using Kind = ProposedReviewChange::Kind;
using Changes = std::vector<ProposedReviewChange>;

namespace {

// A note tied to an excerpt. The text may stay empty, in which case the message prints "(revise as
// needed)" in its place.
Note passage(QString excerpt, QString text = {})
{
    return {std::move(excerpt), std::move(text)};
}

// A note without an excerpt, which the message introduces as being about the whole draft.
Note whole(QString text)
{
    return {std::nullopt, std::move(text)};
}

// The paragraph number counts from 1, like the labels in the message, not from 0 like the indices
// of draftParagraphs.
ProposedReviewChange revise(qint64 paragraph, QString text)
{
    return {Kind::revise, paragraph, std::move(text)};
}

// The change list of a finished stream, and the text its deltas carried.
std::pair<std::optional<ReviewChangeList>, QString> outcome(const std::vector<ReviewPartial> &partials)
{
    // Stays empty when the stream ends without a change list, which lets a test tell a failed
    // stream from one with no changes.
    std::optional<ReviewChangeList> list;
    QString text;
    for (const ReviewPartial &partial : partials) {
        // Partials of other kinds, such as Completed, are passed over.
        if (const auto *delta = std::get_if<ReviewPartial::TextDelta>(&partial.value))
            text += delta->text;
        else if (const auto *changes = std::get_if<ReviewPartial::ChangeList>(&partial.value))
            list = changes->list;
    }
    return {list, text};
}

} // namespace

class TestReview : public QObject {
    Q_OBJECT

private slots:
    // The rows fit a base of 1500 plus 600 for each passage note and 3000 for each whole-draft
    // note: two passages and one whole give 1500 + 1200 + 3000 = 5700. Eight whole-draft notes
    // would come to 25500, so the last row shows the cap of 12000.
    void maxTokens_data()
    {
        QTest::addColumn<std::vector<Note>>("notes");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("no notes") << std::vector<Note>{} << qint64(1500);
        QTest::newRow("two passages, one whole")
            << std::vector<Note>{passage("a"), passage("b"), whole("c")} << qint64(5700);
        // The excerpt is present but empty, and is charged like a missing one: 1500 + 3000 = 4500.
        QTest::newRow("empty excerpt counts as whole") << std::vector<Note>{passage(QString(), "x")} << qint64(4500);
        QTest::newRow("eight whole-draft notes") << std::vector<Note>(8, whole("x")) << qint64(12000);
    }

    void maxTokens()
    {
        QFETCH(std::vector<Note>, notes);
        QFETCH(qint64, expected);
        ReviewRequest request;
        request.notes = notes;
        QCOMPARE(DraftReviewService::maxTokens(request), expected);
    }

    // The request as the fake server received it, and its stream's events.
    void systemPromptHoldsTheRulesAsWritten()
    {
        // Quotes one rule in full because it is stored across several lines in the source: a lost
        // space or a stray line break at a join would fail here.
        const QString prompt = DraftReviewService::systemPrompt();
        QVERIFY(
            prompt.contains(QStringLiteral("4. If a VOICE BRIEF is given in the user message, it was drawn from pages "
                                           "the writer actually wrote, and it outranks your own sense of the writing "
                                           "type's register. Every revised or inserted paragraph follows its diction, "
                                           "rhythm, figures, stance, address, dos and don'ts.")));
        QVERIFY(!prompt.endsWith(u'\n'));
    }

    void requestBodyAndStream()
    {
        ApiClientHarness harness;
        const QString reply =
            QStringLiteral("<changes>\n<change kind=\"revise\" paragraph=\"1\">[\u00B61] Better "
                           "opening.</change>\n<change kind=\"delete\" paragraph=\"2\"/>\n</changes>");
        // The cut after 30 characters falls just before the closing quote of the first kind
        // attribute, so the change can be read only if the deltas are joined.
        harness.server.enqueue(ScriptedReply::eventStream(
            {streamWithStop({reply.first(30), reply.sliced(30)}, QStringLiteral("end_turn"))}));
        DraftReviewService service(harness.client);
        ReviewRequest request;
        request.writerProfile = QStringLiteral("Nurse applying for a charge role.");
        request.writingType = WritingType::coverLetter;
        // Given in reverse to show that the message sorts paragraphs by index. The notes below
        // keep the order in which they are given.
        request.draftParagraphs = {{1, QStringLiteral("Second.")}, {0, QStringLiteral("Opening.")}};
        request.notes = {passage(QStringLiteral("Opening."), QString()), whole(QStringLiteral("Shorter overall.")),
                         passage(QStringLiteral("Second."), QStringLiteral("Cut this."))};
        request.voiceBrief = QStringLiteral("Plain, warm.");
        auto stream = service.streamReview(request);
        const auto [list, text] = outcome(drainPartials(*stream));
        // The deltas carry the reply untouched, tags included; only the change list holds the
        // cleaned text.
        QCOMPARE(text, reply);
        QVERIFY(list);
        // The label at the start of the revised text is gone, though the reply repeated it.
        QCOMPARE(list->changes, (Changes{revise(1, QStringLiteral("Better opening.")), {Kind::remove, 2, QString()}}));
        QVERIFY(!list->incomplete);

        const QString user = QStringLiteral(
            "Writing type: Cover Letter\n\nWriter profile / seed:\nNurse applying for a charge role.\n\n"
            "Plain, warm.\nEvery revised or inserted paragraph follows this brief. Don't nudge the writer toward a "
            "voice that isn't theirs.\n\nThe draft, paragraph by paragraph:\n[\u00B61] Opening.\n[\u00B62] Second.\n\n"
            "The writer's notes for this pass:\n"
            "1. On this passage \u2014 \"Opening.\"\n   (revise as needed)\n"
            "2. About the whole draft \u2014 Shorter overall.\n"
            "3. On this passage \u2014 \"Second.\"\n   Cut this.");
        // Two passage notes and one whole-draft note give the 5700 worked out in the maxTokens
        // rows.
        QJsonObject expected = wholeBody(5700, DraftReviewService::systemPrompt(), user);
        // The shared helper describes a body without streaming, so the flag is added here.
        expected.insert(QStringLiteral("stream"), true);
        QCOMPARE(harness.server.requests().front().jsonBody(), expected);
        QVERIFY(
            DraftReviewService::systemPrompt().endsWith(QStringLiteral("- No commentary, nothing outside the tag.")));
        QVERIFY(DraftReviewService::userMessage(ReviewRequest{}).endsWith(QStringLiteral("pass:\n(none)")));
    }

    // Besides the changes, a row states which ones were dropped and why, whether the list counts
    // as incomplete, and whether the opening changes tag was seen. These are separate results: a
    // list can drop changes and still be complete.
    void parse_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<std::optional<QString>>("stopReason");
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<bool>("incomplete");
        QTest::addColumn<bool>("sawChangesTag");
        const std::optional<QString> endTurn = QStringLiteral("end_turn");
        QTest::newRow("nothing to change")
            << "<changes></changes>" << endTurn << Changes{} << QStringList{} << false << true;
        // The stop reason claims a normal end, yet the list is incomplete because the text breaks
        // off. The unfinished third change isn't reported as dropped.
        QTest::newRow("cut off inside the third")
            << "<changes><change kind=\"revise\" paragraph=\"1\">A</change><change kind=\"revise\" "
               "paragraph=\"2\">B</change><change kind=\"revise\" paragraph=\"3\">C is"
            << endTurn << Changes{revise(1, "A"), revise(2, "B")} << QStringList{} << true << true;
        QTest::newRow("self-closing delete")
            << "<changes><change kind=\"delete\" paragraph=\"4\"/></changes>" << endTurn
            << Changes{{Kind::remove, 4, QString()}} << QStringList{} << false << true;
        // Single quotes and bare values are accepted, and the label is removed even with a space
        // before its number.
        QTest::newRow("quoting forms and a label")
            << "<changes>\n<change kind='revise' paragraph=3>\n[\u00B6 3]  The text.\n</change>\n</changes>" << endTurn
            << Changes{revise(3, "The text.")} << QStringList{} << false << true;
        // The kind is matched without regard to case, and text inside a delete is discarded.
        QTest::newRow("delete keeps no text")
            << "<changes><change kind=\"DELETE\" paragraph=\"2\">gone</change></changes>" << endTurn
            << Changes{{Kind::remove, 2, QString()}} << QStringList{} << false << true;
        // Zero is valid for after and means before the first paragraph. As a paragraph number it
        // is refused, as the first change of the next row shows.
        QTest::newRow("insert at the top")
            << "<changes><change kind=\"insert\" after=\"0\">New.</change></changes>" << endTurn
            << Changes{{Kind::insert, 0, "New."}} << QStringList{} << false << true;
        // Numbers in the messages count the openings from 1, including refused ones. Change 9 is
        // empty only once its label is removed. Change 10 is cut short by the next opening, which
        // is still read as the eleventh change and kept, and because the closing changes tag is
        // there the list counts as complete.
        QTest::newRow("every sentence")
            << "<changes>"
               "<change kind=\"revise\" paragraph=\"0\">A</change>"
               "<change kind=\"rewrite\" paragraph=\"1\">B</change>"
               "<change paragraph=\"1\">C</change>"
               "<change>D</change>"
               "<change kind=\"insert\">E</change>"
               "<change kind=\"insert\" after=\"-1\">F</change>"
               "<change kind=\"insert\" after=\"2\">  </change>"
               "<change kind=\"delete\" paragraph=\"x\"/>"
               "<change kind=\"revise\" paragraph=\"5\"> [\u00B65] </change>"
               "<change kind=\"revise\" paragraph=\"6\">opened"
               "<change kind=\"revise\" paragraph=\"7\">G</change>"
               "</changes>"
            << endTurn << Changes{revise(7, "G")}
            << QStringList{"Change 1 (revise) didn't name a paragraph, so it was left out.",
                           "Change 2 had an unknown kind \"rewrite\", so it was left out.",
                           "Change 3 had an unknown kind, so it was left out.",
                           "Change 4 had an unknown kind, so it was left out.",
                           "Change 5 (insert) didn't say where it goes, so it was left out.",
                           "Change 6 (insert) didn't say where it goes, so it was left out.",
                           "Change 7 inserted an empty paragraph, so it was left out.",
                           "Change 8 (delete) didn't name a paragraph, so it was left out.",
                           "Change 9 would have emptied \u00B65 without saying delete, so it was left out.",
                           "Change 10 never closed, so it was left out."}
            << false << true;
        // The change is kept even without a surrounding tag, but the list is marked incomplete.
        QTest::newRow("no changes tag still reads bare changes")
            << "Here: <change kind=\"revise\" paragraph=\"2\">B</change>" << endTurn << Changes{revise(2, "B")}
            << QStringList{} << true << false;
        // The space keeps the opening from being recognised as the changes tag, and it must not be
        // taken for a change either. The closing tag is present, so the list is still complete.
        QTest::newRow("changes tag name is skipped")
            << "<changes ><change kind=\"revise\" paragraph=\"2\">B</change></changes>" << endTurn
            << Changes{revise(2, "B")} << QStringList{} << false << false;
        // The text itself is whole; the stop reason alone makes the list incomplete.
        QTest::newRow("max tokens marks a closed list incomplete")
            << "<changes><change kind=\"revise\" paragraph=\"1\">A</change></changes>"
            << std::optional<QString>(QStringLiteral("max_tokens")) << Changes{revise(1, "A")} << QStringList{} << true
            << true;
        // An opening with nothing after its name yields neither a change nor a dropped message,
        // only an incomplete list.
        QTest::newRow("opening at the very end")
            << "<changes><change" << endTurn << Changes{} << QStringList{} << true << true;
        // Any white space may end the element's name: CR LF replies keep their changes.
        QTest::newRow("carriage return after the name")
            << "<changes>\r\n<change\r\nkind=\"revise\" paragraph=\"1\">A</change>\r\n<change\rkind=\"delete\" "
               "paragraph=\"2\"/>\r\n</changes>"
            << endTurn << Changes{revise(1, "A"), {Kind::remove, 2, QString()}} << QStringList{} << false << true;
        QTest::newRow("no-break space and form feed after the name")
            << "<changes><change\u00A0kind=\"revise\" paragraph=\"1\">A</change><change\fkind=\"revise\" "
               "paragraph=\"2\">B</change></changes>"
            << endTurn << Changes{revise(1, "A"), revise(2, "B")} << QStringList{} << false << true;
        // With the first kind the paragraph would be deleted and its text lost.
        QTest::newRow("later attribute wins")
            << "<changes><change kind=\"delete\" kind=\"revise\" paragraph=\"1\">A</change></changes>" << endTurn
            << Changes{revise(1, "A")} << QStringList{} << false << true;
    }

    // Parsed whole, and read through the stream reader at every cut.
    void parse()
    {
        QFETCH(QString, reply);
        QFETCH(std::optional<QString>, stopReason);
        QFETCH(Changes, changes);
        QFETCH(QStringList, dropped);
        QFETCH(bool, incomplete);
        QFETCH(bool, sawChangesTag);
        const ReviewChangeList list = ReviewChangeList::parse(reply, stopReason);
        QCOMPARE(list.changes, changes);
        QCOMPARE(list.dropped, dropped);
        QCOMPARE(list.incomplete, incomplete);
        QCOMPARE(list.sawChangesTag, sawChangesTag);
        // The reply is kept unaltered next to the parsed result.
        QCOMPARE(list.raw, reply);
        // A tag, an attribute or a label may be split between two deltas, and the result must not
        // depend on where.
        for (const QStringList &deltas : everySplit(reply)) {
            // A new reader is made for each cut, so nothing is carried over from the one before.
            const auto partials = runParser(ReviewStreamReader(), deltaEvents(deltas, stopReason));
            const auto [streamed, text] = outcome(partials);
            // Compares the complete list with the one parsed in one go, so the streamed path needs
            // no expected values of its own.
            QCOMPARE(streamed, std::optional(list));
            QCOMPARE(text, reply);
            // Completed has to be the last partial, after the change list.
            QVERIFY(std::holds_alternative<ReviewPartial::Completed>(partials.back().value));
        }
    }

    // The text that came before the error is still delivered, but no change list follows, so a
    // broken reply can't pass for one with nothing to change. The failure itself is read from the
    // stream's error() once it is drained.
    void errorAfterSomeText()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart() + StreamEvents::textDelta(QStringLiteral("<changes>")) +
             StreamEvents::error(QStringLiteral("api_error"), QStringLiteral("Boom"))}));
        DraftReviewService service(harness.client);
        auto stream = service.streamReview(ReviewRequest{});
        const auto [list, text] = outcome(drainPartials(*stream));
        QCOMPARE(text, QStringLiteral("<changes>"));
        QVERIFY(!list);
        QVERIFY(stream->error());
    }
};

QTEST_GUILESS_MAIN(TestReview)
#include "tst_review.moc"
