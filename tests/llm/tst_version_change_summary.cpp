/*
 * Tests the path from two draft versions to a short change summary: building the user message,
 * wrapping it in a request, sending that through the client and pulling the summary out of the
 * reply. The text functions are checked alone with tables, then the service is run against a
 * scripted server from ApiClientHarness, whose reply must be queued before the call. The service
 * tests rely on the tables for exact wording and look at what joins the steps: block joining,
 * errors and cancellation.
 */
#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "llm/VersionChangeSummaryService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;

namespace {

// Builds a reply with neither usage nor stop reason, so the tests that use it also need the
// decoder to accept a message without them.
QByteArray responseBody(const QJsonArray &content)
{
    return QJsonDocument(QJsonObject{
                             {QStringLiteral("id"), QStringLiteral("msg_1")},
                             {QStringLiteral("type"), QStringLiteral("message")},
                             {QStringLiteral("role"), QStringLiteral("assistant")},
                             {QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
                             {QStringLiteral("content"), content},
                         })
        .toJson(QJsonDocument::Compact);
}

// Without a text the key is left out altogether, which is not the same as a block whose text is
// empty.
QJsonObject block(const QString &type, std::optional<QString> text)
{
    QJsonObject object{{QStringLiteral("type"), type}};
    if (text)
        object.insert(QStringLiteral("text"), *text);
    return object;
}

} // namespace

class TestVersionChangeSummary : public QObject {
    Q_OBJECT

private slots:
    void userMessage_data()
    {
        QTest::addColumn<std::optional<QString>>("trigger");
        QTest::addColumn<std::optional<QString>>("parent");
        QTest::addColumn<QString>("expected");

        QTest::newRow("a saved version with its parent")
            << std::optional<QString>(QStringLiteral("saveAsVersion"))
            << std::optional<QString>(QStringLiteral("Old text."))
            << QStringLiteral(
                   "Mint trigger: saveAsVersion\n\n<parent_version>\nOld text.\n</parent_version>\n\n"
                   "<child_version>\nNew <b>text</b> & more.\n</child_version>\n\nWrite the change summary.");
        // Leaving out the parent element does not remove all the line breaks around it, so three
        // line feeds stand before the child element here, against two after a parent. The missing
        // trigger is replaced by fixed words.
        QTest::newRow("a first version")
            << std::optional<QString>() << std::optional<QString>()
            << QStringLiteral("Mint trigger: (initial draft)\n\n\n<child_version>\nNew <b>text</b> & more.\n"
                              "</child_version>\n\nWrite the change summary.");
        // What counts is whether the optional holds a string, not whether that string has any
        // text. A version made from an empty draft therefore keeps its parent element, with an
        // empty line between the tags.
        QTest::newRow("an empty parent is still a parent")
            << std::optional<QString>(QStringLiteral("markedFinal")) << std::optional<QString>(QString())
            << QStringLiteral(
                   "Mint trigger: markedFinal\n\n<parent_version>\n\n</parent_version>\n\n"
                   "<child_version>\nNew <b>text</b> & more.\n</child_version>\n\nWrite the change summary.");
    }

    void userMessage()
    {
        QFETCH(std::optional<QString>, trigger);
        QFETCH(std::optional<QString>, parent);
        QFETCH(QString, expected);
        // The child text holds markup and an ampersand on purpose: it must go into the message as
        // written, with no escaping.
        QCOMPARE(versionChangeSummaryUserMessage(trigger, parent, QStringLiteral("New <b>text</b> & more.")), expected);
    }

    void extractingTheSummary_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<std::optional<QString>>("expected");

        // Text outside the pair is dropped, and the white space just inside the tags is trimmed.
        QTest::newRow("element among other text")
            << QStringLiteral("  Sure.\n<summary>\n  Cut the second paragraph.  \n</summary> Thanks\n")
            << std::optional<QString>(QStringLiteral("Cut the second paragraph."));
        QTest::newRow("no tag: the whole reply, trimmed")
            << QStringLiteral("\n Added a closing line. \n")
            << std::optional<QString>(QStringLiteral("Added a closing line."));
        // With no closing tag there is no pair, so the whole trimmed reply is the summary and the
        // stray tag stays in it.
        QTest::newRow("an opening tag alone is kept")
            << QStringLiteral(" <summary>Added a closing line.")
            << std::optional<QString>(QStringLiteral("<summary>Added a closing line."));
        // The closing tag is at offset 0 and the opening one at 11, with nothing to close it after
        // that. The search for the end has to begin behind the opening tag, or this would be taken
        // for a pair.
        QTest::newRow("a closing tag before the opening one is no pair")
            << QStringLiteral("</summary>x<summary>y")
            << std::optional<QString>(QStringLiteral("</summary>x<summary>y"));
        // The match ends at the nearest closing tag. Running on to the last one would give
        // "one</summary><summary>two".
        QTest::newRow("the first complete pair wins") << QStringLiteral("<summary>one</summary><summary>two</summary>")
                                                      << std::optional<QString>(QStringLiteral("one"));
        // An empty pair means no summary. It does not fall back to the whole reply, which would
        // store the tags themselves.
        QTest::newRow("only white space inside")
            << QStringLiteral("<summary> \n\t </summary>") << std::optional<QString>();
        QTest::newRow("tags in capitals are not tags")
            << QStringLiteral("<SUMMARY>Moved the hook.</SUMMARY>")
            << std::optional<QString>(QStringLiteral("<SUMMARY>Moved the hook.</SUMMARY>"));
        // The no-break space and the paragraph separator inside the tags are trimmed like plain
        // spaces, so trimming by ASCII white space alone would fail here.
        QTest::newRow("Unicode spaces are trimmed")
            << QStringLiteral("\u2003<summary>\u00a0Tightened the close.\u2029</summary>\u3000")
            << std::optional<QString>(QStringLiteral("Tightened the close."));
        QTest::newRow("an empty reply") << QString() << std::optional<QString>();
        QTest::newRow("a blank reply") << QStringLiteral(" \n ") << std::optional<QString>();
    }

    void extractingTheSummary()
    {
        QFETCH(QString, reply);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(extractSummaryTag(reply), expected);
    }

    void theRequest()
    {
        const AnthropicRequest request = makeVersionChangeSummaryRequest(QStringLiteral("postCritiqueEdits"),
                                                                         QStringLiteral("a"), QStringLiteral("b"));
        // Neither betas nor timeout is written into the JSON body, so they have to be checked on
        // the request itself.
        QVERIFY(request.betas.isEmpty());
        QCOMPARE(request.timeout, std::nullopt);

        const QJsonObject body = QJsonDocument::fromJson(request.encoded()).object();
        // QJsonObject lists its keys in sorted order, so this fixes which keys are present, not
        // their order on the wire. An extra key, such as one for thinking, would fail here.
        QCOMPARE(body.keys(),
                 (QStringList{QStringLiteral("max_tokens"), QStringLiteral("messages"), QStringLiteral("model"),
                              QStringLiteral("stream"), QStringLiteral("system")}));
        QCOMPARE(body.value(QStringLiteral("model")).toString(), QStringLiteral("claude-opus-4-7"));
        QCOMPARE(body.value(QStringLiteral("max_tokens")).toInt(), 200);
        // Comparing with a QJsonValue demands a real false in the body; toBool() would also give
        // false if the key were missing.
        QCOMPARE(body.value(QStringLiteral("stream")), QJsonValue(false));
        const QJsonArray system = body.value(QStringLiteral("system")).toArray();
        QCOMPARE(system.size(), 1);
        // Comparing the whole object also proves that the cache mark carries no ttl.
        QCOMPARE(
            system[0].toObject(),
            (QJsonObject{
                {QStringLiteral("type"), QStringLiteral("text")},
                {QStringLiteral("text"), VersionChangeSummaryService::systemPrompt},
                {QStringLiteral("cache_control"), QJsonObject{{QStringLiteral("type"), QStringLiteral("ephemeral")}}},
            }));
        // The expected text comes from the same builder as the request, because the userMessage
        // table already fixes its wording.
        QCOMPARE(body.value(QStringLiteral("messages")).toArray(),
                 (QJsonArray{QJsonObject{
                     {QStringLiteral("role"), QStringLiteral("user")},
                     {QStringLiteral("content"),
                      QJsonArray{block(QStringLiteral("text"),
                                       versionChangeSummaryUserMessage(QStringLiteral("postCritiqueEdits"),
                                                                       QStringLiteral("a"), QStringLiteral("b")))}},
                 }}));
    }

    void theSystemPromptHoldsItsFixedSentences_data()
    {
        QTest::addColumn<QString>("sentence");
        // Each row is named after the start of its text, with white space collapsed so that no
        // line feed gets into the name, and cut to 48 characters. The texts hold dashes outside
        // ASCII, so they are read as UTF-8.
        for (const char *sentence : {
                 "You write 1–2 sentence change summaries for a writer's draft version history.",
                 "Hard rules — non-negotiable:\n- ",
                 "- 1 to 2 sentences total. No more.\n",
                 "- Declarative voice, past tense or imperative.",
                 "Restructured the opening three paragraphs. Added a transitional passage between sections 2 and 3.",
                 "I see that you changed...",
                 "The writer has...",
                 "- No praise, no critique, no scoring. You are describing changes, not evaluating them.\n",
                 "- No throat-clearing. Open with the change itself.\n",
                 "Light copy edits across paragraphs 2, 4, and 7.",
                 "Don't pad.",
                 "- When the trigger says `reDraftFromConcept`, the change is a full regeneration — describe the new "
                 "draft's character, not paragraph deltas.\n",
                 "Snapshot of the pre-critique draft.",
                 "- When the trigger says `saveAsVersion` or `startNewVersion`, the writer's intent matters as much as "
                 "the change — read for the move they were preserving.\n",
                 "Output your summary wrapped in `<summary>` tags. No preamble, no after-text — the parser strips the "
                 "tags and stores the inside verbatim.",
             })
            QTest::newRow(qPrintable(QString::fromUtf8(sentence).simplified().left(48))) << QString::fromUtf8(sentence);
    }

    void theSystemPromptHoldsItsFixedSentences()
    {
        QFETCH(QString, sentence);
        // The match is exact, including the "- " and the line feeds in some rows, so those rows
        // also fix where a rule starts or ends its line. Changing the prompt means changing the
        // row that quotes it.
        QVERIFY(VersionChangeSummaryService::systemPrompt.contains(sentence));
    }

    // The opening tag is split over two text blocks, "<summ" and "ary>", so it exists only if the
    // blocks are joined with nothing between them and before the tag is looked for. The thinking
    // block has no text, and the text of the tool_use block must be skipped: joined in, it would
    // give "<summ</summary>ary>", which holds no opening tag, and the whole reply would come back.
    void summarizingJoinsTheTextBlocksAndReadsTheTag()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::body(
            200,
            responseBody({block(QStringLiteral("text"), QStringLiteral("<summ")),
                          block(QStringLiteral("thinking"), std::nullopt),
                          block(QStringLiteral("tool_use"), QStringLiteral("</summary>")),
                          block(QStringLiteral("text"), QStringLiteral("ary> Cut the coda. </summary>"))})));
        VersionChangeSummaryService service(harness.client);
        QFuture<std::optional<QString>> summary = service.summarizeVersionChange(
            QStringLiteral("saveAsVersion"), QStringLiteral("old"), QStringLiteral("new"));
        QVERIFY(awaitFuture(summary));
        QCOMPARE(futureError(summary), std::nullopt);
        QCOMPARE(summary.result(), std::optional<QString>(QStringLiteral("Cut the coda.")));

        // One call makes one request, and its body matches the request builder's output byte for
        // byte, so the service adds nothing of its own.
        QCOMPARE(harness.server.requests().size(), 1);
        QCOMPARE(harness.server.requests().first().body,
                 makeVersionChangeSummaryRequest(QStringLiteral("saveAsVersion"), QStringLiteral("old"),
                                                 QStringLiteral("new"))
                     .encoded());
    }

    void aBlankReplyIsNoSummary()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("<summary>  </summary>")));
        VersionChangeSummaryService service(harness.client);
        QFuture<std::optional<QString>> summary =
            service.summarizeVersionChange(std::nullopt, std::nullopt, QStringLiteral("x"));
        QVERIFY(awaitFuture(summary));
        // No usable summary is a success with an empty optional, so callers have to check the
        // value as well as the error.
        QCOMPARE(futureError(summary), std::nullopt);
        QCOMPARE(summary.result(), std::nullopt);
    }

    void aFailureComesFromTheClientUnchanged()
    {
        ApiClientHarness harness;
        harness.server.enqueue(
            ScriptedReply::error(401, QStringLiteral("authentication_error"), QStringLiteral("invalid x-api-key")));
        VersionChangeSummaryService service(harness.client);
        QFuture<std::optional<QString>> summary =
            service.summarizeVersionChange(std::nullopt, std::nullopt, QStringLiteral("x"));
        QVERIFY(awaitFuture(summary));
        // The 401 reply becomes an unauthorized error that carries the server's own message, and
        // the service passes it on without turning it into an empty summary.
        QCOMPARE(futureError(summary), LLMError::unauthorized(QStringLiteral("invalid x-api-key")));
    }

    void cancellingTheSummaryCancelsTheModelCall()
    {
        ApiClientHarness harness;
        // The reply starts but its connection stays open, so the call cannot end by itself and the
        // close seen below must come from the cancellation.
        harness.server.enqueue(ScriptedReply::eventStream({"{"}).endingWith(ScriptedReply::Ending::stayOpen));
        VersionChangeSummaryService service(harness.client);
        // Both spies are in place before the call starts, so neither signal can be missed.
        QSignalSpy received(&harness.server, &FakeMessagesServer::requestReceived);
        QSignalSpy closed(&harness.server, &FakeMessagesServer::connectionClosed);
        QFuture<std::optional<QString>> summary =
            service.summarizeVersionChange(std::nullopt, std::nullopt, QStringLiteral("x"));
        // Cancelling before the request has reached the server could leave no connection whose
        // closing could be observed.
        QVERIFY(received.wait());
        summary.cancel();
        // Seen from the server, this shows that the network call itself was stopped, not just that
        // the future was marked as cancelled.
        QVERIFY(closed.wait());
        QVERIFY(summary.isCanceled());
    }
};

QTEST_GUILESS_MAIN(TestVersionChangeSummary)
#include "tst_version_change_summary.moc"
