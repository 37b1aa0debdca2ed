/*
 * Drives the hedge judge against a scripted server and checks both ends of the exchange: the
 * request that goes out and the notes made from the reply. The usual order in a network test is to
 * build a harness, queue a reply, call judgeHedges and wait on the future before reading the
 * result. Sentence numbers tie the two ends together, since the message lists the sentences from 1
 * and the reply's tags point back by that number. The prompt and the parser are also checked
 * directly, with no server.
 */
#include "voice/engine/HedgeJudgeService.h"
#include "voice/engine/HedgeJudgeService_p.h"

#include "VoiceModelReplies.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;

namespace {

using Notes = std::vector<VoiceDecisions::JustifiedNote>;

// Replies count these from 1 while the list counts from 0, so n="2" means twoSentences.at(1).
const QStringList twoSentences{QStringLiteral("It may rain."), QStringLiteral("Perhaps I am right.")};

} // namespace

class TestHedgeJudge : public QObject {
    Q_OBJECT

private slots:
    void theRequestAndAGoodReply()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(
            QStringLiteral("<sentence n=\"1\" verdict=\"justified\">The forecast really is split.</sentence>\n"
                           "<sentence n=\"2\" verdict=\"reflexive\"></sentence>")));
        HedgeJudgeService service(harness.client);
        const QString draft = QStringLiteral("First line.\nIt may rain.\n\nPerhaps I am right.");
        const QFuture<Notes> judged = service.judgeHedges(twoSentences, draft);
        // This wait has to come before result(), which would block the thread on a future that is
        // still running; nullopt means the call succeeded.
        QCOMPARE(awaitedError(judged), std::nullopt);
        // The reflexive verdict leaves no note, so two tags give one note, and it carries the
        // sentence's text rather than its number.
        QCOMPARE(judged.result(),
                 (Notes{{QStringLiteral("It may rain."), QStringLiteral("The forecast really is split.")}}));

        QCOMPARE(harness.server.requests().size(), 1);
        const RecordedRequest &sent = harness.server.requests().first();
        QCOMPARE(sent.header("anthropic-beta"), QByteArray("prompt-caching-2024-07-31"));
        const QJsonObject body = sent.jsonBody();
        QCOMPARE(body.value("model").toString(), QStringLiteral("claude-opus-4-7"));
        QCOMPARE(body.value("max_tokens").toInteger(), 500);
        // The default of true makes a missing "stream" key fail as well.
        QCOMPARE(body.value("stream").toBool(true), false);
        QCOMPARE(body.value("system").toArray(),
                 (QJsonArray{QJsonObject{{"type", "text"},
                                         {"text", detail::hedgeJudge::systemPrompt()},
                                         {"cache_control", QJsonObject{{"type", "ephemeral"}}}}}));
        // The draft goes in unchanged, blank line included, and the list below it starts at 1 to
        // match the reply's tags.
        const QString expectedMessage = QStringLiteral("Draft:\nFirst line.\nIt may rain.\n\nPerhaps I am "
                                                       "right.\n\nHedged sentences:\n1. It may rain.\n2. Perhaps I "
                                                       "am right.");
        QCOMPARE(
            body.value("messages").toArray(),
            (QJsonArray{QJsonObject{
                {"role", "user"}, {"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", expectedMessage}}}}}}));
        // No thinking, output format or fallbacks, and the client's default time limit.
        QCOMPARE(body.keys(), (QStringList{"max_tokens", "messages", "model", "stream", "system"}));
        // The time limit is not part of the JSON body, so it is read from a request built with the
        // same arguments.
        QCOMPARE(detail::hedgeJudge::request(twoSentences, draft).timeout, std::nullopt);
    }

    void theSystemPrompt()
    {
        // split() keeps empty parts, so the blank line at index 1 is one of the five.
        const QStringList lines = detail::hedgeJudge::systemPrompt().split(u'\n');
        QCOMPARE(lines.size(), 5);
        QVERIFY(
            lines.at(0).startsWith(QStringLiteral("You read a writer's draft and judge each listed hedged sentence.")));
        QVERIFY(lines.at(0).contains(QStringLiteral("uncertainty is real \u2014 the evidence is mixed")));
        QVERIFY(lines.at(0).endsWith(QStringLiteral("when in doubt, call it reflexive.")));
        QCOMPARE(lines.at(1), QString());
        // The prompt ends on a tag in the form parseVerdicts reads, so prompt and parser have to
        // change together.
        QCOMPARE(lines.at(4), QStringLiteral("<sentence n=\"2\" verdict=\"reflexive\"></sentence>"));
    }

    void noSentencesMakeNoCall()
    {
        ApiClientHarness harness;
        HedgeJudgeService service(harness.client);
        const QFuture<Notes> judged = service.judgeHedges({}, QStringLiteral("A draft."));
        // The future is already finished when judgeHedges returns, before an event loop has run.
        QVERIFY(judged.isFinished());
        QVERIFY(judged.result().empty());
        QVERIFY(harness.server.requests().isEmpty());
    }

    void parsingVerdicts_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Notes>("notes");

        const QString first = twoSentences.at(0);
        const QString second = twoSentences.at(1);
        // With two sentences only 1 and 2 are in range; 0 and 3 are skipped without stopping the
        // tag after them from being read.
        QTest::newRow("numbers outside the list are ignored")
            << "<sentence n=\"0\" verdict=\"justified\">Zero.</sentence><sentence n=\"3\" verdict=\"justified\">Three."
               "</sentence><sentence n=\"2\" verdict=\"justified\">Two.</sentence>"
            << Notes{{second, "Two."}};
        // Twenty nines exceed the largest unsigned 64-bit value, about 1.8e19, and the tag has to
        // be dropped rather than wrapped to some other number.
        QTest::newRow("a number too large for 64 bits is ignored")
            << "<sentence n=\"99999999999999999999\" verdict=\"justified\">Huge.</sentence>" << Notes{};
        QTest::newRow("blank reasons are ignored")
            << "<sentence n=\"1\" verdict=\"justified\"></sentence><sentence n=\"2\" verdict=\"justified\">  \n "
               "</sentence>"
            << Notes{};
        QTest::newRow("the verdict's case matters")
            << "<sentence n=\"1\" verdict=\"Justified\">Real doubt.</sentence>" << Notes{};
        // Notes follow the order of the tags and are not merged by sentence.
        QTest::newRow("two tags for one sentence give two notes")
            << "<sentence n=\"1\" verdict=\"justified\">One.</sentence> <sentence n=\"1\" verdict=\"justified\">Again."
               "</sentence>"
            << Notes{{first, "One."}, {first, "Again."}};
        QTest::newRow("a reason over two lines is kept whole and trimmed")
            << "<sentence n=\"1\" verdict=\"justified\">\n  The data is thin.\nAnd old.  \n</sentence>"
            << Notes{{first, "The data is thin.\nAnd old."}};
        QTest::newRow("text around the tags and loose spacing")
            << "Here you go:\n<sentence  n=\"2\"\nverdict=\"justified\" >It's a prediction.</sentence> done"
            << Notes{{second, "It's a prediction."}};
        // The reason runs up to the closing sentence tag, so a "<" inside it must not end it
        // early.
        QTest::newRow("markup in the reason is not decoded")
            << "<sentence n=\"1\" verdict=\"justified\">Mixed &amp; <b>new</b>.</sentence>"
            << Notes{{first, "Mixed &amp; <b>new</b>."}};
        QTest::newRow("no tags at all") << "Both are reflexive." << Notes{};
    }

    void parsingVerdicts()
    {
        QFETCH(QString, reply);
        QTEST(detail::hedgeJudge::parseVerdicts(reply, twoSentences), "notes");
    }

    void aTagCutAcrossTextBlocks()
    {
        ApiClientHarness harness;
        // The cuts fall inside the word "verdict" and inside the closing tag, so the blocks must
        // be joined with nothing between them before parsing; even a newline would break the
        // match.
        harness.server.enqueue(
            blocksReply({QStringLiteral("<sentence n=\"2\" verd"),
                         QStringLiteral("ict=\"justified\">Someone else's view.</sent"), QStringLiteral("ence>")}));
        HedgeJudgeService service(harness.client);
        const QFuture<Notes> judged = service.judgeHedges(twoSentences, QStringLiteral("Draft."));
        QCOMPARE(awaitedError(judged), std::nullopt);
        QCOMPARE(judged.result(), (Notes{{twoSentences.at(1), QStringLiteral("Someone else's view.")}}));
    }

    void aFailedCallPassesItsError()
    {
        ApiClientHarness harness;
        // The status and the message reach the caller; the type "api_error" does not show in the
        // expected error.
        harness.server.enqueue(ScriptedReply::error(500, "api_error", "bad thing"));
        HedgeJudgeService service(harness.client);
        QCOMPARE(awaitedError(service.judgeHedges(twoSentences, QStringLiteral("Draft."))),
                 LLMError::server(500, QStringLiteral("bad thing")));

        // A harness made with nullopt has no key, and no reply is queued because the call is
        // expected to fail for want of one.
        ApiClientHarness keyless(std::nullopt);
        HedgeJudgeService noKey(keyless.client);
        QCOMPARE(awaitedError(noKey.judgeHedges(twoSentences, QStringLiteral("Draft."))), LLMError::missingAPIKey());
    }

    void cancellingTheJudgementStopsTheCall()
    {
        ApiClientHarness harness;
        // A body that never ends: only the client can close the connection.
        ScriptedReply unfinished = ScriptedReply::body(200, "{");
        // A chunked body announces no length, so the client cannot take the lone "{" for a
        // complete reply.
        unfinished.chunked = true;
        harness.server.enqueue(unfinished.endingWith(ScriptedReply::Ending::stayOpen));
        HedgeJudgeService service(harness.client);
        QFuture<Notes> judged = service.judgeHedges(twoSentences, QStringLiteral("Draft."));
        // wait() reports only a signal emitted while it waits, so the spy is set up before the
        // event loop gets to run.
        QSignalSpy received(&harness.server, &FakeMessagesServer::requestReceived);
        QVERIFY(received.wait());
        QCOMPARE(harness.server.openConnections(), 1);
        // Made before cancel(), so that a closing that follows from it is not missed.
        QSignalSpy closed(&harness.server, &FakeMessagesServer::connectionClosed);
        judged.cancel();
        QVERIFY(closed.wait());
        QCOMPARE(harness.server.openConnections(), 0);
    }
};

// The network tests need an event loop but no windows, which is what the guiless main provides.
// The .moc include below is needed because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestHedgeJudge)
#include "tst_hedge_judge.moc"
