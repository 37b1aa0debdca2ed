/*
 * Checks note scoring from the outgoing text to the parsed result. The first tests call the static
 * steps of MaterialFitService and MaterialFitParser directly, with data tables for the edge cases.
 * The later ones queue a reply on the harness's server, call scoreFits, wait for the future and
 * compare both the result and what the server received. Prompts and notes travel under labels such
 * as P1 and N2, which count positions from one, and the parser turns them back into the ids
 * declared at the top.
 */
#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "material/core/MaterialFitError.h"
#include "material/core/MaterialFitParser.h"
#include "material/core/MaterialFitParser_p.h"
#include "material/core/MaterialFitService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace scrivet;

using PromptInput = MaterialFitService::PromptInput;
using NoteInput = MaterialFitService::NoteInput;
using Prompts = std::vector<PromptInput>;
using Notes = std::vector<NoteInput>;
using Fits = std::vector<PromptFit>;

namespace {

// Fresh on each run, so no test can lean on an id's value. Expected results name these constants,
// while messages and replies carry positions.
const QUuid p1 = QUuid::createUuid();
const QUuid p2 = QUuid::createUuid();
const QUuid n1 = QUuid::createUuid();
const QUuid n2 = QUuid::createUuid();
const QUuid n3 = QUuid::createUuid();

// One prompt with a word limit and one without, so that both forms of the prompt element appear in
// each message. In replies P1 stands for p1 and P2 for p2; P3 and up are out of range.
const Prompts twoPrompts{{p1, QStringLiteral("Why us?"), 250}, {p2, QStringLiteral("A challenge"), std::nullopt}};

NoteInput note(const QUuid &id, QString text, std::optional<QString> dimension = {},
               std::optional<double> surprise = {})
{
    return {id, std::move(text), std::move(dimension), surprise};
}

// Each note's text is its position in the list, which lets a test tell after sorting or cutting
// where a note came from.
Notes manyNotes(int count, const std::function<std::optional<double>(int)> &surprise)
{
    Notes notes;
    for (int i = 0; i < count; ++i)
        notes.push_back(note(QUuid::createUuid(), QString::number(i), std::nullopt, surprise(i)));
    return notes;
}

} // namespace

// The scoring request, its reply's reading, and the call against a fake
// Messages API.
class TestFitService : public QObject {
    Q_OBJECT

private slots:
    void userMessage_data()
    {
        QTest::addColumn<std::optional<QString>>("objective");
        QTest::addColumn<Notes>("notes");
        QTest::addColumn<QString>("expected");
        // The same in each row, since userMessage always gets twoPrompts here. The second prompt
        // has no limit and so no wordLimit attribute at all, rather than an empty one.
        const QString prompts = QStringLiteral("  <prompts>\n"
                                               "    <prompt id=\"P1\" wordLimit=\"250\">Why us?</prompt>\n"
                                               "    <prompt id=\"P2\">A challenge</prompt>\n"
                                               "  </prompts>\n");
        QTest::newRow("no objective, bare note")
            << std::optional<QString>() << Notes{note(n1, QStringLiteral("The bakery"))}
            << QStringLiteral("<project>\n") + prompts +
                QStringLiteral("  <notes>\n    <note id=\"N1\">The bakery</note>\n  </notes>\n</project>\n");
        QTest::newRow("empty objective left out")
            << std::optional<QString>(QString()) << Notes{note(n1, QStringLiteral("x"))}
            << QStringLiteral("<project>\n") + prompts +
                QStringLiteral("  <notes>\n    <note id=\"N1\">x</note>\n  </notes>\n</project>\n");
        // Covers the note attributes one by one: N1 has neither, N2 both, N3 a surprise without a
        // dimension. Scores are written with two decimals, so 0.5 becomes 0.50. 0.125 is exact in
        // binary and lies right between 0.12 and 0.13; the expected text settles on 0.12. The line
        // break inside N2's text is kept as it is.
        QTest::newRow("objective, dimension and surprise")
            << std::optional<QString>(QStringLiteral("Get in"))
            << Notes{note(n1, QStringLiteral("a")),
                     note(n2, QStringLiteral("two\nlines"), QStringLiteral("tension"), 0.5),
                     note(n3, QStringLiteral("c"), std::nullopt, 0.125)}
            << QStringLiteral("<project>\n  <objective>Get in</objective>\n") + prompts +
                QStringLiteral("  <notes>\n"
                               "    <note id=\"N1\">a</note>\n"
                               "    <note id=\"N2\" dimension=\"tension\" surprise=\"0.50\">two\nlines</note>\n"
                               "    <note id=\"N3\" surprise=\"0.12\">c</note>\n"
                               "  </notes>\n</project>\n");
        // A writer's brackets and ampersands stay text inside their element.
        QTest::newRow("texts escaped") << std::optional<QString>(QStringLiteral("A & B <C>"))
                                       << Notes{note(n1, QStringLiteral("Tom & Jerry </note><note id=\"N9\">%1"))}
                                       << QStringLiteral("<project>\n  <objective>A &amp; B &lt;C&gt;</objective>\n") +
                prompts +
                QStringLiteral("  <notes>\n"
                               "    <note id=\"N1\">Tom &amp; Jerry &lt;/note&gt;&lt;note id=\"N9\"&gt;%1</note>\n"
                               "  </notes>\n</project>\n");
    }

    // Compares the whole string, so indentation and line breaks are part of what is fixed. The
    // last row also has a %1 in a note, which must come out unchanged: text already put in the
    // message may not be taken for a placeholder by a later QString::arg. Its double quotes stay
    // unescaped, since they stand in element text and not in an attribute.
    void userMessage()
    {
        QFETCH(std::optional<QString>, objective);
        QFETCH(Notes, notes);
        QFETCH(QString, expected);
        QCOMPARE(MaterialFitService::userMessage(objective, twoPrompts, notes), expected);
    }

    // The table above varies the objective and the notes but keeps plain prompt texts, so the
    // escaping of prompts is checked here.
    void promptTextsAreEscaped()
    {
        const Prompts prompts{{p1, QStringLiteral("<b>Why</b> & how"), std::nullopt}};
        QVERIFY(MaterialFitService::userMessage(std::nullopt, prompts, {note(n1, QStringLiteral("x"))})
                    .contains(QStringLiteral("<prompt id=\"P1\">&lt;b&gt;Why&lt;/b&gt; &amp; how</prompt>")));
    }

    // Pins the prompt's size so that an accidental edit shows up. A wanted change to its wording
    // has to update these numbers too.
    void systemPrompt()
    {
        const QString prompt = MaterialFitService::systemPrompt();
        // Counts UTF-8 bytes, not QString characters; one character outside ASCII adds more than
        // one.
        QCOMPARE(prompt.toUtf8().size(), 1825);
        // Splitting gives one part more than there are line breaks, so 24 parts mean 23 breaks. A
        // break at the end would add an empty part.
        QCOMPARE(prompt.split(u'\n').size(), 24);
        QVERIFY(!prompt.endsWith(u'\n'));
    }

    void requestBody()
    {
        // Parsed back into an object, so the order of keys in the encoded bytes doesn't matter.
        const QJsonObject body =
            QJsonDocument::fromJson(MaterialFitService::buildRequest(QStringLiteral("msg")).encoded()).object();
        const QJsonObject cache{{QStringLiteral("type"), QStringLiteral("ephemeral")}};
        // The comparison takes in the whole body, so a field added to the request fails the test
        // until it is listed here. The system text comes from systemPrompt() itself: this test
        // fixes where it goes and that it carries the cache marker, not what it says.
        const QJsonObject expected{
            {QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
            {QStringLiteral("max_tokens"), 4000},
            {QStringLiteral("system"),
             QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                    {QStringLiteral("text"), MaterialFitService::systemPrompt()},
                                    {QStringLiteral("cache_control"), cache}}}},
            {QStringLiteral("messages"),
             QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                    {QStringLiteral("content"),
                                     QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                            {QStringLiteral("text"), QStringLiteral("msg")}}}}}}},
            {QStringLiteral("stream"), false},
        };
        QCOMPARE(body, expected);
    }

    // The expected counts follow from at most 200 prompt and note pairs in a request: the cap is
    // 200 divided by the number of prompts, rounded down. Three prompts give 66 notes, or 198
    // pairs, as a 67th would make 201. Seven give 28, or 196 pairs. At 200 prompts one note still
    // fits, and at 201 none does. With no prompts the result is zero, a case the division can't
    // cover.
    void limitNotes_data()
    {
        QTest::addColumn<int>("prompts");
        QTest::addColumn<int>("notes");
        QTest::addColumn<int>("sent");
        QTest::newRow("none") << 0 << 5 << 0;
        QTest::newRow("two prompts, under the cap") << 2 << 100 << 100;
        QTest::newRow("two prompts, over the cap") << 2 << 150 << 100;
        QTest::newRow("three prompts") << 3 << 70 << 66;
        QTest::newRow("seven prompts") << 7 << 30 << 28;
        QTest::newRow("200 prompts") << 200 << 3 << 1;
        QTest::newRow("201 prompts") << 201 << 3 << 0;
    }

    void limitNotes()
    {
        QFETCH(int, prompts);
        QFETCH(int, notes);
        QFETCH(int, sent);
        // All notes have different scores, rising by 0.001 with position. Only the number kept is
        // checked here; which ones are kept is the next test's matter.
        const Notes all = manyNotes(notes, [](int i) { return i * 0.001; });
        QCOMPARE(MaterialFitService::limitNotes(all, prompts).size(), size_t(sent));
    }

    void limitKeepsTheMostSurprising()
    {
        // Even positions have no score; odd ones score by position. Ties keep
        // their order.
        const Notes all = manyNotes(150, [](int i) -> std::optional<double> {
            // The missing score is what puts these notes last. The result below has them after the
            // 0.5 group, so no score ranks under any score used here.
            if (i % 2 == 0)
                return std::nullopt;
            return i < 50 ? 0.5 : 0.9;
        });
        // Two prompts allow 100 of the 150 notes. First come the 50 odd positions from 51 to 149
        // with 0.9, then the 25 from 1 to 49 with 0.5, which makes 75. The last 25 places go to
        // notes without a score, in their old order: 0, 2 and so on up to 48. The even positions
        // from 50 on are dropped.
        const Notes sent = MaterialFitService::limitNotes(all, 2);
        QCOMPARE(sent.size(), size_t(100));
        // The checks sit on the first and last note of each of the three groups. An unstable sort
        // could pass the size check and still mix up the order inside a group.
        QCOMPARE(sent[0].text, QStringLiteral("51"));
        QCOMPARE(sent[49].text, QStringLiteral("149"));
        QCOMPARE(sent[50].text, QStringLiteral("1"));
        QCOMPARE(sent[74].text, QStringLiteral("49"));
        QCOMPARE(sent[75].text, QStringLiteral("0"));
        QCOMPARE(sent[99].text, QStringLiteral("48"));
    }

    // Each input is the inside of one note element. A fit that can't be read is skipped by itself,
    // without harm to the fits around it.
    void parseFits_data()
    {
        QTest::addColumn<QString>("inner");
        QTest::addColumn<Fits>("expected");
        // A score above the range is pulled to 1.0 rather than refused, so 1.7 still counts as a
        // fit. The rationale loses the space and line break around it. P9 points past the two
        // prompts and is dropped.
        QTest::newRow("clamped, decoded, out-of-range prompt skipped")
            << QStringLiteral("<fit prompt=\"P2\" score=\"1.7\"> Tom &amp; Jerry \n</fit>"
                              "<fit prompt=\"P9\" score=\"0.5\">x</fit>")
            << Fits{{p2, 1.0, QStringLiteral("Tom & Jerry")}};
        // The lower end is clamped as well: -3 becomes 0.0. The number may have an exponent, and
        // an empty rationale does not cost the fit its place.
        QTest::newRow("negative and exponent")
            << QStringLiteral("<fit prompt=\"P1\" score=\"-3\">a</fit><fit prompt=\"P2\" score=\"5e-1\"></fit>")
            << Fits{{p1, 0.0, QStringLiteral("a")}, {p2, 0.5, QString()}};
        // Three fits fail for three reasons: a label without its P, a score that is no number, and
        // a score with a space before the number. The good fit after them is still read.
        QTest::newRow("no P, a word, a leading space")
            << QStringLiteral("<fit prompt=\"1\" score=\"0.5\">a</fit><fit prompt=\"P1\" score=\"high\">b</fit>"
                              "<fit prompt=\"P1\" score=\" 0.5\">c</fit><fit prompt=\"P2\" score=\"0.4\">d</fit>")
            << Fits{{p2, 0.4, QStringLiteral("d")}};
        // The order in the reply decides, not the score: 0.3 stays although 0.9 follows for the
        // same prompt.
        QTest::newRow("first fit of a prompt wins")
            << QStringLiteral("<fit prompt=\"P1\" score=\"0.3\">a</fit><fit prompt=\"P1\" score=\"0.9\">b</fit>")
            << Fits{{p1, 0.3, QStringLiteral("a")}};
        // The part after the P is read as a signed number, so P+2 means the second prompt. A fit
        // without a prompt or a score attribute, or with an empty label, is dropped.
        QTest::newRow("signed number, missing attributes")
            << QStringLiteral("<fit prompt=\"P+2\" score=\"0.2\">a</fit><fit score=\"0.2\">b</fit>"
                              "<fit prompt=\"P1\">c</fit><fit prompt=\"\" score=\"0.1\">d</fit>")
            << Fits{{p2, 0.2, QStringLiteral("a")}};
        // A rationale that echoes the escaped note text, escaped again.
        QTest::newRow("escaping undone to the end")
            << QStringLiteral("<fit prompt=\"P1\" score=\"0.5\">&amp;lt; &quot;q&quot; &#39;s &apos;t "
                              "Tom &amp;amp; Jerry</fit>")
            << Fits{{p1, 0.5, QStringLiteral("< \"q\" 's 't Tom & Jerry")}};
    }

    // Compares the lists in order, so a fit that is skipped or kept wrongly shows up as a shift.
    // In the last row one pass of decoding would leave an entity behind: a doubly escaped
    // less-than sign first becomes a singly escaped one and then the sign itself. Decoding has to
    // go on until nothing is left to undo.
    void parseFits()
    {
        QFETCH(QString, inner);
        QFETCH(Fits, expected);
        QCOMPARE(MaterialFitParser::parseFits(inner, twoPrompts), expected);
    }

    void parse()
    {
        const Notes notes{note(n1, QStringLiteral("a")), note(n2, QStringLiteral("b")), note(n3, QStringLiteral("c"))};
        // Out of order, a label beyond the notes, a duplicate label, a note
        // left out, and the element of "notes" that is not a note.
        const QString reply = QStringLiteral(
            "Here you go:\n<notes><fits>\n"
            "<note id=\"N9\"><fit prompt=\"P1\" score=\"0.1\">x</fit></note>\n"
            "<note id=\"N2\"><fit prompt=\"P1\" score=\"0.6\">a</fit><fit prompt=\"P2\" score=\"0.6\">b</fit></note>\n"
            "<note id=\"N1\"><fit prompt=\"P1\" score=\"0.6\">c</fit><fit prompt=\"P2\" score=\"0.59\">d</fit></note>\n"
            "<note id=\"N1\"><fit prompt=\"P1\" score=\"0.0\">late</fit></note>\n"
            "</fits>");
        // The result has one entry for each note given, in the order of notes and not of the
        // reply. The text before the first tag and the missing end of the outer element don't stop
        // the reading.
        const std::vector<NoteFitResult> results = MaterialFitParser::parse(reply, twoPrompts, notes);
        QCOMPARE(results.size(), size_t(3));
        // N1 comes second to N2 in the reply but first here. Its later duplicate with 0.0 is
        // ignored, so rationale c stays. Scores of 0.6 and 0.59 are not a split decision.
        QCOMPARE(results[0],
                 (NoteFitResult{n1, {{p1, 0.6, QStringLiteral("c")}, {p2, 0.59, QStringLiteral("d")}}, false}));
        // Two scores of exactly 0.6 do make a split decision, so the limit itself counts; compare
        // the 0.59 above.
        QCOMPARE(results[1],
                 (NoteFitResult{n2, {{p1, 0.6, QStringLiteral("a")}, {p2, 0.6, QStringLiteral("b")}}, true}));
        // A note the reply leaves out still gets an entry, with no fits, so callers can match
        // results to the notes they sent.
        QCOMPARE(results[2], (NoteFitResult{n3, {}, false}));
    }

    // A broken reply is no error to the parser. It yields an entry for each note and fills in what
    // it can read; the number in each row says how many notes end up with fits.
    void malformedReplies_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<int>("notesWithFits");
        QTest::newRow("prose") << QStringLiteral("I can't rate these notes.") << 0;
        QTest::newRow("empty") << QString() << 0;
        // The fit after a self-closed note belongs to no note, so its score is not given to N1.
        QTest::newRow("self-closing note")
            << QStringLiteral("<note id=\"N1\"/><fit prompt=\"P1\" score=\"1\">x</fit>") << 0;
        // N2 holds a complete fit but has no closing tag, and so is dropped whole. N1, closed
        // before the cut, keeps its fit.
        QTest::newRow("cut off in the second note")
            << QStringLiteral("<fits><note id=\"N1\"><fit prompt=\"P1\" score=\"0.5\">a</fit></note>"
                              "<note id=\"N2\"><fit prompt=\"P1\" score=\"0.5\">b</fit>")
            << 1;
        // The tag ends before the id's quote is closed, so there is no label to match, although
        // the note element itself is complete.
        QTest::newRow("id without a closing quote")
            << QStringLiteral("<note id=\"N1><fit prompt=\"P1\" score=\"1\">x</fit></note>") << 0;
    }

    void malformedReplies()
    {
        QFETCH(QString, reply);
        QFETCH(int, notesWithFits);
        const Notes notes{note(n1, QStringLiteral("a")), note(n2, QStringLiteral("b"))};
        const std::vector<NoteFitResult> results = MaterialFitParser::parse(reply, twoPrompts, notes);
        QCOMPARE(results.size(), size_t(2));
        int withFits = 0;
        for (const NoteFitResult &result : results) {
            // No row scores more than one prompt for a note, so none can be split.
            QVERIFY(!result.splitDecision);
            withFits += result.fits.empty() ? 0 : 1;
        }
        QCOMPARE(withFits, notesWithFits);
    }

    void tagsDoNotNest()
    {
        // An opening tag pairs with the next closing tag, whatever lies between. The first note
        // therefore takes in the second opening tag as plain text and ends at y. What follows has
        // a closing tag with no opener and an opening tag with no end, and neither gives an
        // element.
        const auto tags = detail::materialFitTags(u"note", u"<note a>x<note b>y</note>z</note><note>");
        QCOMPARE(tags.size(), size_t(1));
        QCOMPARE(tags[0].openTag, QStringLiteral("<note a>"));
        QCOMPARE(tags[0].inner, QStringLiteral("x<note b>y"));
    }

    void scoresThroughTheModel()
    {
        ApiClientHarness harness;
        // The reply must be queued before the call, as it is what the server will answer with. It
        // rates one of the two notes for one of the two prompts, so the result shows both a filled
        // and an empty entry.
        harness.server.enqueue(ScriptedReply::message(
            QStringLiteral("<fits><note id=\"N1\"><fit prompt=\"P2\" score=\"0.8\">Fits.</fit></note></fits>")));
        MaterialFitService service(harness.client);
        const auto future = service.scoreFits(std::nullopt, twoPrompts,
                                              {note(n1, QStringLiteral("Tom & me")), note(n2, QStringLiteral("b"))});
        QVERIFY(awaitFuture(future));
        QCOMPARE(future.result(),
                 (std::vector<NoteFitResult>{{n1, {{p2, 0.8, QStringLiteral("Fits.")}}, false}, {n2, {}, false}}));
        QCOMPARE(harness.server.requests().size(), 1);
        const QJsonObject body = harness.server.requests().first().jsonBody();
        // Ties the sent request to userMessage, whose exact output the table above fixes. The
        // index path leads to the text of the first content block of the first message.
        QCOMPARE(
            body.value(QStringLiteral("messages"))[0][QStringLiteral("content")][0][QStringLiteral("text")].toString(),
            MaterialFitService::userMessage(std::nullopt, twoPrompts,
                                            {note(n1, QStringLiteral("Tom & me")), note(n2, QStringLiteral("b"))}));
    }

    // The request escapes the note; a rationale that quotes it escaped once
    // more reads as the writer wrote it.
    void anEchoedEscapedNoteReadsAsWritten()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(
            QStringLiteral("<fits><note id=\"N1\"><fit prompt=\"P1\" score=\"0.5\">\"Tom &amp;amp; me &amp;lt;3\" "
                           "fits.</fit></note></fits>")));
        MaterialFitService service(harness.client);
        const auto future = service.scoreFits(std::nullopt, twoPrompts, {note(n1, QStringLiteral("Tom & me <3"))});
        QVERIFY(awaitFuture(future));
        // Looks in the raw bytes of the request. The JSON encoder leaves ampersands and semicolons
        // alone, so the entities can be searched for as written; they show that the note was
        // escaped once on its way out.
        QVERIFY(harness.server.requests().first().body.contains("Tom &amp; me &lt;3"));
        QCOMPARE(future.result(),
                 (std::vector<NoteFitResult>{{n1, {{p1, 0.5, QStringLiteral("\"Tom & me <3\" fits.")}}, false}}));
    }

    // With nothing to score, the service gives back a finished future holding an empty list, and
    // not an error.
    void nothingToSendSendsNothing()
    {
        ApiClientHarness harness;
        MaterialFitService service(harness.client);
        // One more than the 200 prompts at which a note still fits, so the cap falls to zero and
        // the notes are cut to none.
        Prompts many;
        for (int i = 0; i < 201; ++i)
            many.push_back({QUuid::createUuid(), QStringLiteral("p"), std::nullopt});
        for (const auto &future : {service.scoreFits(std::nullopt, many, {note(n1, QStringLiteral("a"))}),
                                   service.scoreFits(std::nullopt, {}, {note(n1, QStringLiteral("a"))}),
                                   service.scoreFits(std::nullopt, twoPrompts, {})}) {
            // Checked without waiting: the future must be finished when scoreFits returns, before
            // any event loop runs.
            QVERIFY(future.isFinished());
            QVERIFY(future.result().empty());
        }
        QCOMPARE(harness.server.requests().size(), 0);
    }

    // A status of 0 means that no reply is queued. The missing key has to fail by itself, so that
    // row needs no answer from the server.
    void failuresAreTransport_data()
    {
        QTest::addColumn<bool>("withKey");
        QTest::addColumn<int>("status");
        QTest::addColumn<LLMError::Kind>("kind");
        QTest::newRow("missing key") << false << 0 << LLMError::Kind::missingAPIKey;
        QTest::newRow("rejected key") << true << 401 << LLMError::Kind::unauthorized;
        QTest::newRow("bad request") << true << 400 << LLMError::Kind::badRequest;
    }

    void failuresAreTransport()
    {
        QFETCH(bool, withKey);
        QFETCH(int, status);
        QFETCH(LLMError::Kind, kind);
        ApiClientHarness harness(withKey ? std::optional(ApiClientHarness::storedKey) : std::nullopt);
        if (status)
            harness.server.enqueue(ScriptedReply::error(status, QStringLiteral("error"), QStringLiteral("no")));
        MaterialFitService service(harness.client);
        auto future = service.scoreFits(std::nullopt, twoPrompts, {note(n1, QStringLiteral("a"))});
        QVERIFY(awaitFuture(future));
        // Starts out null, so the check after the catch also fails if the future ended without an
        // exception.
        std::exception_ptr failure;
        try {
            // Waiting on a failed future rethrows the exception stored in it; awaitFuture above
            // just tells that it has ended.
            future.waitForFinished();
        } catch (...) {
            failure = std::current_exception();
        }
        QVERIFY(failure);
        // Callers get an exception of unknown type, and fromFailure turns it into a
        // MaterialFitError. The LLMError inside must keep its kind, since the kind is what tells a
        // missing key from a rejected one.
        const MaterialFitError error = MaterialFitError::fromFailure(failure);
        QVERIFY(error.llmError());
        QCOMPARE(error.llmError()->kind(), kind);
    }

    void cancellingCancelsTheCall()
    {
        ApiClientHarness harness;
        ScriptedReply stalled;
        // The server takes the request but never completes its reply, so the future can't finish
        // by itself and the cancel is what ends it.
        stalled.ending = ScriptedReply::Ending::stayOpen;
        harness.server.enqueue(stalled);
        MaterialFitService service(harness.client);
        auto future = service.scoreFits(std::nullopt, twoPrompts, {note(n1, QStringLiteral("a"))});
        // Waits until the request has arrived. A cancel before that would test a call that had not
        // yet gone out.
        QTRY_COMPARE(harness.server.requests().size(), 1);
        future.cancel();
        QVERIFY(awaitFuture(future));
        QCOMPARE(future.resultCount(), 0);
    }
};

// The network code needs an event loop but no windows, so a core application is enough.
QTEST_GUILESS_MAIN(TestFitService)
#include "tst_fit_service.moc"
