#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "ThreadPoolHold.h"
#include "llm/LLMTransport.h"

#include <QJsonDocument>
#include <QLoggingCategory>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;

namespace {

// The expected log lines below spell this model name out, so changing it here means changing those
// strings too.
const QString clientModel = QStringLiteral("claude-opus-4-7");

// Builds a new but equal request on each call, so a test can send one and compare the recorded
// body with the encoding of another.
AnthropicRequest helloRequest()
{
    return AnthropicRequest(clientModel, 256,
                            std::vector{AnthropicContentBlock::textBlock(
                                QStringLiteral("Be brief."),
                                AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt})},
                            {AnthropicMessage::userText(QStringLiteral("Hello / hi"))});
}

// Splits `bytes` at the given offsets.
QList<QByteArray> cutAt(const QByteArray &bytes, QList<qsizetype> offsets)
{
    // The offsets must ascend and lie within `bytes`, because each piece's length is the offset
    // minus the previous one. With "abcdef" and offsets 2 and 5 the pieces are "ab", "cde" and
    // "f": always one more piece than offsets. A repeated offset gives an empty piece.
    QList<QByteArray> pieces;
    qsizetype start = 0;
    for (qsizetype offset : offsets) {
        pieces.append(bytes.mid(start, offset - start));
        start = offset;
    }
    pieces.append(bytes.mid(start));
    return pieces;
}

// Until the transfer of the one reply in flight has ended: the call has had
// the whole body by then.
bool transferEnded(QNetworkAccessManager &session)
{
    // The spy sees only what is emitted after it is made, so call this straight after starting the
    // request, before the event loop has had a chance to run. It returns false if nothing finishes
    // within 10 seconds.
    QSignalSpy ended(&session, &QNetworkAccessManager::finished);
    return ended.wait(10000);
}

// 5,242,880 bytes, long enough that decoding is handed to the thread pool;
// longWholeReplyIsReadAside() checks that this is so.
const qsizetype longReply = 5 * 1024 * 1024;

QByteArray withCrlf(QByteArray bytes)
{
    // Expects bare LF line ends. A body that already has CRLF would come out with a doubled CR.
    return bytes.replace("\n", "\r\n");
}

// A command-line route stand-in that records what reached it.
class RecordingRoute final : public LLMRoute {
public:
    // Points to a counter in the test, because the client takes ownership of the route and the
    // test still has to read the count afterwards.
    int *calls;
    // May be null, in which case calls are counted but the requests are not kept.
    std::vector<AnthropicRequest> *received;
    explicit RecordingRoute(int *counter, std::vector<AnthropicRequest> *requests = nullptr)
        : calls(counter)
        , received(requests)
    {
    }
    QFuture<AnthropicResponse> sendMessage(const AnthropicRequest &request) override
    {
        ++*calls;
        if (received)
            received->push_back(request);
        // The future is finished before the caller gets it, so no event loop is needed. The id
        // "cli" lets a test tell this answer from the server's "msg_fake".
        return QtFuture::makeReadyFuture(AnthropicResponse{"cli", "message", "assistant", clientModel, {}, {}, {}, {}});
    }
    // Feeds one text event and finishes before returning, so the reader's first look already finds
    // the complete stream. There is no message stop event in it.
    void streamMessage(const AnthropicRequest &request, LLMStreamFeed feed) override
    {
        ++*calls;
        if (received)
            received->push_back(request);
        feed.yield(AnthropicStreamEvent::textDelta(QStringLiteral("from the tool")));
        feed.finish();
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data fills the table
// for the slot of the same name, which then runs once per row. Each run builds its own harness, so
// queued replies, recorded waits and preferences do not carry over from one row to the next.
class TestLLMClient : public QObject {
    Q_OBJECT

private slots:
    void wholeReplyAndTheExactRequest()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("Hello there")));
        QFuture<AnthropicResponse> reply = harness.client.sendMessage(helloRequest());
        QVERIFY(awaitFuture(reply));
        QCOMPARE(futureError(reply), std::nullopt);
        QCOMPARE(reply.result().content.at(0).text, QStringLiteral("Hello there"));
        QCOMPARE(reply.result().usage->outputTokens, 3);

        QCOMPARE(harness.server.requests().size(), 1);
        const RecordedRequest &sent = harness.server.requests().first();
        QCOMPARE(sent.method, QByteArray("POST"));
        QCOMPARE(sent.path, QByteArray("/v1/messages"));
        QCOMPARE(sent.header("content-type"), QByteArray("application/json"));
        QCOMPARE(sent.header("anthropic-version"), QByteArray("2023-06-01"));
        QCOMPARE(sent.header("anthropic-beta"), QByteArray("prompt-caching-2024-07-31"));
        QCOMPARE(sent.header("x-api-key"), ApiClientHarness::storedKey.toUtf8());
        // Compared byte for byte, so encoding must give the same output for equal requests, key
        // order included.
        QCOMPARE(sent.body, helloRequest().encoded());
        // The flag is written out even when it is false, not left out of the body.
        QVERIFY(sent.body.contains(R"("stream":false)"));
    }

    void wholeReplyThatIsNotAMessage()
    {
        ApiClientHarness harness;
        // Valid JSON with status 200 but without the rest of a message, so the failure has to come
        // from decoding and not from the status.
        harness.server.enqueue(ScriptedReply::body(200, R"({"id":"m","type":"message"})"));
        QFuture<AnthropicResponse> reply = harness.client.sendMessage(helloRequest());
        QVERIFY(awaitFuture(reply));
        QCOMPARE(futureError(reply)->kind(), LLMError::Kind::decodingFailed);
    }

    void longWholeReplyIsReadAside_data()
    {
        QTest::addColumn<qsizetype>("length");
        // True when the decoding is expected to need the thread pool, false when the reply is
        // finished as soon as its transfer is.
        QTest::addColumn<bool>("readAside");
        QTest::newRow("ordinary") << qsizetype(400) << false;
        // 61,440 characters of text, plus the JSON around them. The body as a whole has to stay
        // under the limit, not just the text.
        QTest::newRow("just under the limit") << qsizetype(60 * 1024) << false;
        QTest::newRow("5 MB") << longReply << true;
    }

    void longWholeReplyIsReadAside()
    {
        QFETCH(qsizetype, length);
        QFETCH(bool, readAside);
        ApiClientHarness harness;
        // The letter takes one byte in UTF-8 and needs no escaping in JSON, so the body grows by
        // exactly `length` bytes.
        const QString text(length, u'w');
        harness.server.enqueue(ScriptedReply::message(text));
        // Taken before the request is sent. If the pool were free, it could decode the long reply
        // before the check below and hide the difference between the rows.
        test::ThreadPoolHold hold;
        QFuture<AnthropicResponse> reply = harness.client.sendMessage(helloRequest());
        QVERIFY(transferEnded(harness.session));
        // With the pool held, a short reply is already finished here, which shows it was decoded
        // without the pool, while the long one is still waiting for a pool thread.
        QCOMPARE(reply.isFinished(), !readAside);
        // Must come before the wait that follows: the long reply cannot finish while the pool is
        // held.
        hold.release();
        QVERIFY(awaitFuture(reply));
        QCOMPARE(futureError(reply), std::nullopt);
        QCOMPARE(reply.result().text(), text);
    }

    void longWholeReplyThatIsNotAMessage()
    {
        ApiClientHarness harness;
        // One huge "id" and nothing else: it parses as JSON but is no message. The length sends it
        // through the pool, so this checks that a decoding failure found there still reaches the
        // caller's future.
        harness.server.enqueue(ScriptedReply::body(200, "{\"id\":\"" + QByteArray(longReply, 'm') + "\"}"));
        QFuture<AnthropicResponse> reply = harness.client.sendMessage(helloRequest());
        QVERIFY(awaitFuture(reply));
        QCOMPARE(futureError(reply)->kind(), LLMError::Kind::decodingFailed);
    }

    void wholeCallEndedWhileItsReplyIsReadDeliversNothing_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("cancelled") << false;
        QTest::newRow("deleted with its client") << true;
    }

    void wholeCallEndedWhileItsReplyIsReadDeliversNothing()
    {
        QFETCH(bool, deleted);
        // Held by pointer so that one row can destroy the client, and the rest of the harness with
        // it, while the reply is still being decoded.
        auto harness = std::make_unique<ApiClientHarness>();
        harness->server.enqueue(ScriptedReply::message(QString(longReply, u'w')));
        test::ThreadPoolHold hold;
        QFuture<AnthropicResponse> reply = harness->client.sendMessage(helloRequest());
        QVERIFY(transferEnded(harness->session));
        // Makes sure the call really is between the end of its transfer and the end of its
        // decoding. Without this the test could pass on a call that had already finished.
        QVERIFY(!reply.isFinished());
        if (deleted)
            harness.reset();
        else
            reply.cancel();
        // Now the held decoding may run and try to hand back its result, after the call has ended.
        // Events are processed next so that a late delivery would show up in the checks.
        hold.release();
        QCoreApplication::processEvents();
        // Deferred deletes are sent explicitly, because processEvents() on its own does not carry
        // them out when no event loop is running.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(reply.isFinished());
        QCOMPARE(reply.resultCount(), 0);
        // The two endings look different to the caller. Deleting the client ends the future with a
        // cancelled error, while cancelling the future leaves it in Qt's cancelled state. Neither
        // holds a result.
        if (deleted)
            QCOMPARE(futureError(reply), std::optional(LLMError::cancelled()));
        else
            QVERIFY(reply.isCanceled());
    }

    void retries_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::addColumn<QList<ScriptedReply>>("replies");
        // The waits the client is expected to ask for, in seconds and in order. A row has one wait
        // fewer than it has replies, since there is none before the first attempt or after the
        // last.
        QTest::addColumn<QList<double>>("waits");
        // Empty when the last reply is a success.
        QTest::addColumn<std::optional<LLMError>>("error");

        const auto busy = [](const char *message) { return ScriptedReply::error(503, "overloaded_error", message); };
        const auto limited = [](const QByteArray &retryAfter) {
            return ScriptedReply::error(429, "rate_limit_error", "slow").withHeader("retry-after", retryAfter);
        };
        const ScriptedReply ok = ScriptedReply::message(QStringLiteral("fine"));
        const ScriptedReply okStream = ScriptedReply::eventStream({StreamEvents::textStream({"fine"})});
        using Replies = QList<ScriptedReply>;
        using Waits = QList<double>;
        using Failure = std::optional<LLMError>;

        // Both kinds of call share one retry policy, so each case is added twice, differing only
        // in the success reply and the prefix of the row name.
        for (bool streamed : {false, true}) {
            const char *route = streamed ? "stream: " : "whole: ";
            const ScriptedReply success = streamed ? okStream : ok;
            // The first attempt and three retries, with default waits of 2, 5 and 10 seconds
            // between them. The messages differ so that the row can check that the last answer,
            // "four", is the one reported.
            QTest::addRow("%sfour 503 answers", route)
                << streamed << Replies{busy("one"), busy("two"), busy("three"), busy("four")} << Waits{2, 5, 10}
                << Failure(LLMError::overloaded("four"));
            QTest::addRow("%s429 without retry-after", route)
                << streamed << Replies{ScriptedReply::error(429, "rate_limit_error", "slow"), success} << Waits{2}
                << Failure();
            // The server's wish is capped: 120 seconds becomes 30.
            QTest::addRow("%sretry-after 120 waits 30", route)
                << streamed << Replies{limited("120"), success} << Waits{30} << Failure();
            // Fractions are kept and spaces around the number do no harm. A zero is taken at its
            // word, giving a wait of 0 and not the second default of 5.
            QTest::addRow("%sretry-after 1.5 with spaces", route)
                << streamed << Replies{limited(" 1.5 "), limited("0"), success} << Waits{1.5, 0} << Failure();
            // The date form of the header is not turned into a wait; the client falls back to the
            // first default of 2 seconds. The row also shows that 529 is retried.
            QTest::addRow("%sretry-after as a date", route)
                << streamed
                << Replies{ScriptedReply::error(529, "overloaded_error", "x")
                               .withHeader("retry-after", "Wed, 21 Oct 2015 07:28:00 GMT"),
                           success}
                << Waits{2} << Failure();
            // A negative number counts as no usable value, so the default of 2 applies again.
            QTest::addRow("%sretry-after negative", route)
                << streamed << Replies{limited("-3"), success} << Waits{2} << Failure();
            // The header changes how long the client waits but not how often it tries: after the
            // fourth 429 the call fails.
            QTest::addRow("%slimited to the end", route)
                << streamed << Replies{limited("1"), limited("1"), limited("1"), limited("1")} << Waits{1, 1, 1}
                << Failure(LLMError::rateLimited("slow"));
        }
    }

    void retries()
    {
        QFETCH(bool, streamed);
        QFETCH(QList<ScriptedReply>, replies);
        QFETCH(QList<double>, waits);
        QFETCH(std::optional<LLMError>, error);

        ApiClientHarness harness;
        for (const ScriptedReply &reply : replies)
            harness.server.enqueue(reply);
        // Both branches below leave their outcome here, so the same checks serve whole and
        // streamed calls.
        std::optional<LLMError> failure;
        if (streamed) {
            std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
            const auto events = drainStream(*stream);
            QVERIFY(stream->isFinished());
            failure = stream->error();
            // Only rows that end in success have text to compare; the others are judged by their
            // error.
            if (!error)
                QCOMPARE(streamedText(events), QStringLiteral("fine"));
        } else {
            QFuture<AnthropicResponse> reply = harness.client.sendMessage(helloRequest());
            QVERIFY(awaitFuture(reply));
            failure = futureError(reply);
        }
        QCOMPARE(failure, error);
        // These are the waits the client asked for, as recorded by the harness, so the comparison
        // is exact and does not depend on a clock.
        QCOMPARE(harness.waits.seconds(), waits);
        // As many requests as scripted replies means that the client neither gave up early nor
        // tried once too often.
        QCOMPARE(harness.server.requests().size(), replies.size());
        // Every retry sends the very same request again.
        for (const RecordedRequest &sent : harness.server.requests())
            QCOMPARE(sent.body, harness.server.requests().first().body);
    }

    void finalStatuses_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<LLMError>("error");
        // The text shown to the user, which is worded separately from the server's message carried
        // in the error.
        QTest::addColumn<QString>("sentence");

        QTest::newRow("401 with an error body")
            << ScriptedReply::error(401, "authentication_error", "invalid x-api-key")
            << LLMError::unauthorized("invalid x-api-key") << "Anthropic rejected the API key. Check it in Settings.";
        // When the body is not a JSON error, its plain text becomes the error's message.
        QTest::newRow("401 with plain text")
            << ScriptedReply::body(401, "Unauthorized", "text/plain") << LLMError::unauthorized("Unauthorized")
            << "Anthropic rejected the API key. Check it in Settings.";
        // A rejected request shows the server's words to the user, unlike the 401 rows, whose
        // sentence stays the same whatever the server said.
        QTest::newRow("400") << ScriptedReply::error(400, "invalid_request_error", "max_tokens: too large")
                             << LLMError::badRequest("max_tokens: too large")
                             << "The request was rejected: max_tokens: too large";
        QTest::newRow("404") << ScriptedReply::error(404, "not_found_error", "model: nope")
                             << LLMError::badRequest("model: nope") << "The request was rejected: model: nope";
        QTest::newRow("500 is not retried")
            << ScriptedReply::error(500, "api_error", "Internal") << LLMError::server(500, "Internal")
            << "Anthropic returned an error (500).";
        // The reply names another location, but the expected error carries 302 itself, so the
        // redirect has to be reported as an answer and not acted on. The empty body gives an empty
        // message.
        QTest::newRow("302 is not followed")
            << ScriptedReply::body(302, "", "text/plain").withHeader("location", "http://127.0.0.1:1/elsewhere")
            << LLMError::server(302, "") << "Anthropic returned an error (302).";
    }

    void finalStatuses()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(LLMError, error);
        QFETCH(QString, sentence);

        ApiClientHarness harness;
        harness.server.enqueue(reply);
        QFuture<AnthropicResponse> whole = harness.client.sendMessage(helloRequest());
        QVERIFY(awaitFuture(whole));
        QCOMPARE(futureError(whole), std::optional(error));
        QCOMPARE(futureError(whole)->description(), sentence);

        // Queued a second time because the whole call has used up the first copy.
        harness.server.enqueue(reply);
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        QVERIFY(drainStream(*stream).empty());
        QCOMPARE(stream->error(), std::optional(error));
        // No recorded wait and one request per call: none of these statuses is tried again.
        QVERIFY(harness.waits.seconds().isEmpty());
        QCOMPARE(harness.server.requests().size(), 2);
    }

    // Every status Qt files under an error code of its own reaches the
    // status mapping with the server's message, on both kinds of request.
    void statusTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<LLMError>("error");

        const QString message = QStringLiteral("the server's words");
        const auto row = [&](int status, LLMError error) {
            QTest::newRow(QByteArray::number(status).constData()) << status << error;
        };
        // 401 and 403 mean an unusable key, 429 a rate limit, and 503 and 529 an overloaded
        // service. The other 4xx rows are bad requests, and 500, 502 and 504 are server errors
        // that keep their number.
        row(400, LLMError::badRequest(message));
        row(401, LLMError::unauthorized(message));
        row(403, LLMError::unauthorized(message));
        row(404, LLMError::badRequest(message));
        row(405, LLMError::badRequest(message));
        row(407, LLMError::badRequest(message));
        row(409, LLMError::badRequest(message));
        row(413, LLMError::badRequest(message));
        row(422, LLMError::badRequest(message));
        row(429, LLMError::rateLimited(message));
        row(500, LLMError::server(500, message));
        row(502, LLMError::server(502, message));
        row(503, LLMError::overloaded(message));
        row(504, LLMError::server(504, message));
        row(529, LLMError::overloaded(message));
    }

    void statusTable()
    {
        QFETCH(int, status);
        QFETCH(LLMError, error);

        // Has to agree with the statuses the client retries. If a retried status were missing
        // here, the queue would hold one reply where the client asks for four.
        const bool retried = status == 429 || status == 503 || status == 529;
        const int attempts = retried ? 4 : 1;
        // The expected error already holds the server's message, so the reply is built from it and
        // the two cannot drift apart.
        const ScriptedReply reply = ScriptedReply::error(status, QStringLiteral("some_error"), error.message());

        ApiClientHarness harness;
        for (int i = 0; i < attempts; ++i)
            harness.server.enqueue(reply);
        QFuture<AnthropicResponse> whole = harness.client.sendMessage(helloRequest());
        QVERIFY(awaitFuture(whole));
        QCOMPARE(futureError(whole), std::optional(error));

        for (int i = 0; i < attempts; ++i)
            harness.server.enqueue(reply);
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        QVERIFY(drainStream(*stream).empty());
        QCOMPARE(stream->error(), std::optional(error));
        // Counts both calls together: 8 requests for a retried status such as 429, 2 for one such
        // as 400.
        QCOMPARE(harness.server.requests().size(), 2 * attempts);
    }

    void streamedReplyInAwkwardPieces_data()
    {
        QTest::addColumn<QByteArray>("body");
        // The accented letter takes two bytes in UTF-8 and the emoji four, which gives the test
        // places to cut inside a character.
        const QByteArray body = StreamEvents::textStream(
            {QStringLiteral("Caf\u00e9 "), QStringLiteral("\U0001F4DD"), QStringLiteral(" done")});
        QTest::newRow("LF") << body;
        QTest::newRow("CRLF") << withCrlf(body);
    }

    // The body arrives cut inside field names, between CR and LF, and inside
    // multi-byte characters; the events come out whole.
    void streamedReplyInAwkwardPieces()
    {
        QFETCH(QByteArray, body);
        QList<qsizetype> cuts;
        // Searches for the encoded bytes, because cuts are byte offsets and not character
        // positions.
        const qsizetype accent = body.indexOf("\xc3\xa9");
        const qsizetype emoji = body.indexOf("\xf0\x9f\x93\x9d");
        const qsizetype crlf = body.indexOf("\r\n");
        // One cut falls near the start of the first line, one between the two bytes of the
        // accented letter, and two inside the emoji. The last two are one apart, so a single byte
        // of the emoji arrives as a piece of its own.
        cuts << 3 << accent + 1 << emoji + 2 << emoji + 3;
        // indexOf() gives -1 for the LF body, so this cut is made for the CRLF row alone. It takes
        // the first line end after the emoji and adds 1, which puts CR at the end of one piece and
        // LF at the start of the next.
        if (crlf > 0)
            cuts << body.indexOf("\r\n", emoji) + 1;
        // cutAt() needs ascending offsets; sorting lets further cuts be added above in whatever
        // order is easiest to read.
        std::sort(cuts.begin(), cuts.end());

        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::eventStream(cutAt(body, cuts), 5));
        // Turns on the info messages expected below; if they were not logged, the test would fail.
        QLoggingCategory::setFilterRules(QStringLiteral("scrivet.concept.discovery-diag.info=true"));
        // A failed check returns from the function at once, so the filter rules are put back by a
        // guard and not by a last line that might be skipped.
        const auto rulesBack = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
        // ignoreMessage() also works as a check: the test fails if the message never appears. It
        // has to be set up before the stream starts.
        QTest::ignoreMessage(QtInfoMsg, "llmStreamResponse status=200 purpose=model=claude-opus-4-7");
        // Eight events arrive and five are passed on: three pieces of text, the message delta and
        // the message stop. The other three yield nothing for the reader.
        QTest::ignoreMessage(QtInfoMsg, "llmStreamClosed purpose=model=claude-opus-4-7 rawEvents=8 decodedEvents=5");
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        const auto events = drainStream(*stream);
        QCOMPARE(stream->error(), std::nullopt);
        QCOMPARE(streamedText(events), QStringLiteral("Caf\u00e9 \U0001F4DD done"));
        QCOMPARE(events.size(), size_t(5));
        QCOMPARE(events.at(3), AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 5));
        QCOMPARE(events.at(4), AnthropicStreamEvent::messageStop());
        // helloRequest() itself encodes "stream":false, as wholeReplyAndTheExactRequest() shows,
        // so it is streamMessage() that has to switch the flag on.
        QVERIFY(harness.server.requests().first().body.contains(R"("stream":true)"));
    }

    void brokenStreams_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<LLMError::Kind>("failure");
        QTest::addColumn<QString>("textBeforeFailure");

        const QByteArray start = StreamEvents::messageStart() + StreamEvents::textDelta(QStringLiteral("partial"));
        // A body with status 200 that never yields an event is a failure, not an empty reply.
        QTest::newRow("body without a single event")
            << ScriptedReply::eventStream({"\x01\x7f\xfe not an event stream\n\x02"}) << LLMError::Kind::decodingFailed
            << "";
        // The status was 200 and the failure comes as an event, after text has already been passed
        // on. The reader keeps that text and then gets the error.
        QTest::newRow("error event after text")
            << ScriptedReply::eventStream({start, StreamEvents::error("overloaded_error", "Overloaded")})
            << LLMError::Kind::overloaded << "partial";
        // The connection goes away in the middle of an event. The complete text event before it is
        // delivered, and the half-received one is not.
        QTest::newRow("connection dropped mid-stream")
            << ScriptedReply::eventStream({start, "event: content_block_delta\ndata: {\"type\":"}, 5)
                   .endingWith(ScriptedReply::Ending::dropConnection)
            << LLMError::Kind::network << "partial";
    }

    void brokenStreams()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(LLMError::Kind, failure);
        QFETCH(QString, textBeforeFailure);

        ApiClientHarness harness;
        harness.server.enqueue(reply);
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        const auto events = drainStream(*stream);
        QVERIFY(stream->error());
        QCOMPARE(stream->error()->kind(), failure);
        QCOMPARE(streamedText(events), textBeforeFailure);
        // Once a stream has begun there is no second attempt, not even for the overloaded error
        // that would be retried as a 503 status. Repeating the request would give the reader the
        // start of the text twice.
        QCOMPARE(harness.server.requests().size(), 1);
    }

    // A body that ends before "message_stop" keeps what arrived; the stream
    // ends without its stop event, so the reader knows the reply was cut.
    void cutStreamKeepsWhatArrived()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart() + StreamEvents::textDelta(QStringLiteral("<reply>Say what the counting"))}));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        const auto events = drainStream(*stream);
        // Here the body ends in the normal way, so there is no error, unlike the dropped
        // connection in brokenStreams().
        QCOMPARE(stream->error(), std::nullopt);
        QCOMPARE(streamedText(events), QStringLiteral("<reply>Say what the counting"));
        QVERIFY(!events.empty());
        // The last event is all a reader has to tell a cut reply from a complete one, so the
        // missing stop must not be made up. The check above keeps back() from being called on an
        // empty list.
        QVERIFY(!events.back().asMessageStop());
    }

    void streamWithoutFinalBlankLineStillEnds()
    {
        ApiClientHarness harness;
        QByteArray body = StreamEvents::textStream({QStringLiteral("ok")});
        // Removes the last line feed, and with it the blank line that would close the final event.
        // The stop event therefore has to be delivered when the body ends.
        body.chop(1);
        harness.server.enqueue(ScriptedReply::eventStream({body}));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        const auto events = drainStream(*stream);
        QCOMPARE(stream->error(), std::nullopt);
        QVERIFY(events.back().asMessageStop());
    }

    void droppingAStreamStopsTheTransfer()
    {
        ApiClientHarness harness;
        // The server keeps the connection open after the first text, so it can only close because
        // the client lets go of it.
        harness.server.enqueue(
            ScriptedReply::eventStream({StreamEvents::messageStart() + StreamEvents::textDelta("first")})
                .endingWith(ScriptedReply::Ending::stayOpen));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        // Set up before the event loop runs again, so the first signal cannot be missed.
        QSignalSpy available(stream.get(), &LLMStream::eventsAvailable);
        QVERIFY(available.wait());
        QCOMPARE(streamedText(stream->takeEvents()), QStringLiteral("first"));
        QCOMPARE(harness.server.openConnections(), 1);

        // Must exist before the stream is dropped, or the closing of the connection could go
        // unnoticed and the wait would run out.
        QSignalSpy closed(&harness.server, &FakeMessagesServer::connectionClosed);
        QTest::ignoreMessage(QtCriticalMsg, "llmStreamError purpose=model=claude-opus-4-7 error=cancelled");
        // Destroying the stream is all it takes to cancel: the transfer stops, and the end is
        // logged as a cancelled error.
        stream.reset();
        QVERIFY(closed.wait());
        QCOMPARE(harness.server.openConnections(), 0);
    }

    void cancelledStreamEndsWithCancelled()
    {
        ApiClientHarness harness;
        harness.server.enqueue(
            ScriptedReply::eventStream({StreamEvents::messageStart()}).endingWith(ScriptedReply::Ending::stayOpen));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        // Waits until the server has the request, so that the cancel meets a transfer in progress
        // and not one that has yet to start.
        QSignalSpy received(&harness.server, &FakeMessagesServer::requestReceived);
        QVERIFY(received.wait());
        stream->cancel();
        // The events do not matter here; draining just waits for the stream to end.
        drainStream(*stream);
        QCOMPARE(stream->error(), std::optional(LLMError::cancelled()));
    }

    void cancellingDuringARetryWait_data()
    {
        QTest::addColumn<bool>("streamed");
        QTest::newRow("whole") << false;
        QTest::newRow("stream") << true;
    }

    void cancellingDuringARetryWait()
    {
        QFETCH(bool, streamed);
        ApiClientHarness harness;
        // Keeps the retry wait from elapsing, so the cancel below is sure to fall within it.
        harness.waits.holdWaits(true);
        harness.server.enqueue(ScriptedReply::error(503, "overloaded_error", "busy"));
        // Should stay in the queue. If the client went on after the cancel, it would use this
        // reply up and the last check would show it.
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("never asked for")));

        QFuture<AnthropicResponse> whole;
        std::unique_ptr<LLMStream> stream;
        if (streamed)
            stream = harness.client.streamMessage(helloRequest());
        else
            whole = harness.client.sendMessage(helloRequest());
        // The wait begins once the 503 has come back, which takes some turns of the event loop.
        QTRY_COMPARE(harness.waits.pendingCount(), 1);

        if (streamed) {
            stream->cancel();
            // The error is in place as soon as cancel() returns; no event has to be processed
            // first.
            QCOMPARE(stream->error(), std::optional(LLMError::cancelled()));
        } else {
            whole.cancel();
            QVERIFY(whole.isCanceled());
        }
        // The wait itself must be called off, not merely have its outcome ignored.
        QTRY_VERIFY(harness.waits.lastWaitCancelled());
        // Lets go of whatever is still held and then allows 20 ms for a wrongly started retry to
        // reach the server. Checking at once could miss it.
        harness.waits.releaseAll();
        QTest::qWait(20);
        QCOMPARE(harness.server.requests().size(), 1);
        QCOMPARE(harness.server.pendingReplies(), 1);
    }

    void stalledTransferTimesOut()
    {
        ApiClientHarness harness;
        harness.server.enqueue(
            ScriptedReply::eventStream({StreamEvents::messageStart()}).endingWith(ScriptedReply::Ending::stayOpen));
        AnthropicRequest request = helloRequest();
        // A short limit on this request alone. It ends the call as a network error, which sets it
        // apart from the stalled error of the client's own silence limit.
        request.timeout = 0.3;
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(request);
        drainStream(*stream);
        QCOMPARE(stream->error(), std::optional(LLMError::network(QStringLiteral("The request timed out."))));
    }

    // A stream that goes quiet ends as stalled at the client's silence limit
    // and its transfer stops; anything on the wire, pings included, counts
    // as a sign of life.
    void aQuietStreamEndsAsStalled()
    {
        ApiClientHarness harness;
        harness.server.enqueue(
            ScriptedReply::eventStream({StreamEvents::messageStart()}).endingWith(ScriptedReply::Ending::stayOpen));
        // Set before the call starts, so that it covers this stream.
        harness.client.setStreamSilenceLimit(std::chrono::milliseconds(300));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        drainStream(*stream);
        // A limit of 300 ms is reported as 1, not as 0.
        QCOMPARE(stream->error(), std::optional(LLMError::stalled(1)));
        // Retried because the server learns of the closed connection a little after the client has
        // ended the stream.
        QTRY_COMPARE(harness.server.openConnections(), 0);
    }

    void pingsKeepAQuietStreamAlive()
    {
        ApiClientHarness harness;
        // The reply as a whole has to last longer than the silence limit while the gap between two
        // pieces stays below it. Otherwise the test would pass even if pings were not counted as
        // activity. Keep this in mind when changing the number of pings, the spacing or the limit.
        QList<QByteArray> pieces{StreamEvents::messageStart()};
        for (int i = 0; i < 10; ++i)
            pieces.append(StreamEvents::event("ping", R"({"type":"ping"})"));
        pieces.append(StreamEvents::textDelta(QStringLiteral("awake")) + StreamEvents::messageStop());
        harness.server.enqueue(ScriptedReply::eventStream(pieces, 100));
        harness.client.setStreamSilenceLimit(std::chrono::milliseconds(600));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        QCOMPARE(streamedText(drainStream(*stream)), QStringLiteral("awake"));
        QCOMPARE(stream->error(), std::nullopt);
    }

    void noKeyMeansNothingIsSent()
    {
        // A harness without a stored key. Both kinds of call must fail with the same error before
        // a request is made.
        ApiClientHarness harness(std::nullopt);
        QTest::ignoreMessage(QtCriticalMsg, "llmStreamError purpose=model=claude-opus-4-7 error=missingAPIKey");
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        drainStream(*stream);
        QCOMPARE(stream->error(), std::optional(LLMError::missingAPIKey()));

        QFuture<AnthropicResponse> whole = harness.client.sendMessage(helloRequest());
        QVERIFY(awaitFuture(whole));
        QCOMPARE(futureError(whole), std::optional(LLMError::missingAPIKey()));
        QVERIFY(harness.server.requests().isEmpty());
    }

    void streamStartsWithoutBeingRead()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::eventStream({StreamEvents::textStream({"x"})}));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        // Nothing reads from the stream here, so the request has to go out on its own once the
        // event loop runs.
        QSignalSpy received(&harness.server, &FakeMessagesServer::requestReceived);
        QVERIFY(received.wait());
        QSignalSpy finished(stream.get(), &LLMStream::finished);
        QVERIFY(finished.wait());
        // The events are kept until they are taken, even when the stream finished beforehand.
        QCOMPARE(streamedText(stream->takeEvents()), QStringLiteral("x"));
    }

    void validation_data()
    {
        QTest::addColumn<QString>("route");
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<std::optional<LLMError>>("error");

        const ScriptedReply good = ScriptedReply::message(QStringLiteral("Sure thing"));
        const ScriptedReply rejected = ScriptedReply::error(401, "authentication_error", "invalid x-api-key");
        // The same two outcomes are expected for both preferences, because validation does not
        // follow the preferred route.
        for (const QString &route : {QStringLiteral("api"), QStringLiteral("claudeCLI")}) {
            QTest::addRow("good key, %s route", qPrintable(route)) << route << good << std::optional<LLMError>();
            QTest::addRow("rejected key, %s route", qPrintable(route))
                << route << rejected << std::optional(LLMError::unauthorized("invalid x-api-key"));
        }
    }

    // Validation always asks the Messages API, with the candidate key on that
    // one request only, and never changes what other requests use.
    void validation()
    {
        QFETCH(QString, route);
        QFETCH(ScriptedReply, reply);
        QFETCH(std::optional<LLMError>, error);

        ApiClientHarness harness;
        harness.preferences.setValue(QString::fromLatin1(llmTransportPreferenceKey), route);
        int commandLineCalls = 0;
        harness.client.setCommandLineRoute(std::make_unique<RecordingRoute>(&commandLineCalls));
        // An override that differs from the candidate key, set before the spy is made so that this
        // change is not counted as one caused by validation.
        harness.client.setApiKeyOverride(QStringLiteral("sk-earlier"));
        QSignalSpy overrideChanges(&harness.client, &LLMClient::apiKeyOverrideChanged);

        harness.server.enqueue(reply);
        QFuture<void> validation = harness.client.validateAPIKey(QStringLiteral("sk-candidate"), clientModel);
        QVERIFY(awaitFuture(validation));
        QCOMPARE(futureError(validation), error);
        QCOMPARE(commandLineCalls, 0);
        // Even putting the key in place for a moment and restoring it would be noticed here, which
        // comparing the final value alone would miss.
        QCOMPARE(overrideChanges.count(), 0);
        QCOMPARE(harness.client.apiKeyOverride(), std::optional<QString>(QStringLiteral("sk-earlier")));

        QCOMPARE(harness.server.requests().size(), 1);
        const RecordedRequest &sent = harness.server.requests().first();
        QCOMPARE(sent.header("x-api-key"), QByteArray("sk-candidate"));
        // Decodes the recorded body back into a request, so the checks below do not depend on how
        // the JSON is laid out.
        const AnthropicRequest probe = AnthropicRequest::fromJson(QJsonValue(sent.jsonBody()));
        QCOMPARE(probe.model(), clientModel);
        QCOMPARE(probe.maxTokens(), 16);
        QCOMPARE(probe.system()->at(0).text, QStringLiteral("You respond with exactly the word OK."));
        QCOMPARE(probe.system()->at(0).cacheControl->type, QStringLiteral("ephemeral"));
        QVERIFY(!probe.system()->at(0).cacheControl->ttl);
        QCOMPARE(probe.messages().at(0), AnthropicMessage::userText(QStringLiteral("Reply OK.")));
        QVERIFY(!probe.stream);
    }

    void validationWithAnEmptyKeySendsNothing()
    {
        ApiClientHarness harness;
        // The harness has a stored key, yet an empty candidate gives the missing-key error:
        // validation must not quietly test the stored key instead.
        QFuture<void> validation = harness.client.validateAPIKey(QString(), clientModel);
        QVERIFY(awaitFuture(validation));
        QCOMPARE(futureError(validation), std::optional(LLMError::missingAPIKey()));
        QVERIFY(harness.server.requests().isEmpty());
    }

    void routeChoice_data()
    {
        QTest::addColumn<QVariant>("preference");
        QTest::addColumn<bool>("overHttps");
        // An invalid variant stands for no preference at all, which leads to the command-line
        // route.
        QTest::newRow("absent") << QVariant() << false;
        QTest::newRow("claudeCLI") << QVariant(QStringLiteral("claudeCLI")) << false;
        // The value is compared exactly, so capitals do not select HTTPS. Among these rows only
        // the lower-case "api" does.
        QTest::newRow("API in capitals") << QVariant(QStringLiteral("API")) << false;
        QTest::newRow("api") << QVariant(QStringLiteral("api")) << true;
    }

    void routeChoice()
    {
        QFETCH(QVariant, preference);
        QFETCH(bool, overHttps);
        ApiClientHarness harness;
        const QString key = QString::fromLatin1(llmTransportPreferenceKey);
        // The absent row has to remove the value, because a new harness already goes over HTTPS;
        // other tests here rely on that without setting a preference.
        if (preference.isValid())
            harness.preferences.setValue(key, preference);
        else
            harness.preferences.remove(key);
        int commandLineCalls = 0;
        harness.client.setCommandLineRoute(std::make_unique<RecordingRoute>(&commandLineCalls));
        // Queued for all rows, though only the HTTPS row uses them. On the other rows a request
        // that went to the server by mistake would get an answer and be caught by the counts
        // below.
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("over https")));
        harness.server.enqueue(ScriptedReply::eventStream({StreamEvents::textStream({"over https"})}));

        QFuture<AnthropicResponse> whole = harness.client.sendMessage(helloRequest());
        QVERIFY(awaitFuture(whole));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(helloRequest());
        QCOMPARE(streamedText(drainStream(*stream)),
                 overHttps ? QStringLiteral("over https") : QStringLiteral("from the tool"));
        QCOMPARE(whole.result().id, overHttps ? QStringLiteral("msg_fake") : QStringLiteral("cli"));
        // One whole and one streamed call make two, and the whole pair has to end up on the same
        // side.
        QCOMPARE(commandLineCalls, overHttps ? 0 : 2);
        QCOMPARE(harness.server.requests().size(), overHttps ? 2 : 0);
    }

    // The fake service refuses a conversation that opens with the
    // assistant's turn, as the real one does.
    void theServiceRefusesAnAssistantFirstRequest()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("kept for the next request")));
        // Posted straight through the session and not through the client, which would put a user
        // turn in front and so never trigger the refusal.
        QNetworkRequest request(harness.server.baseURL().resolved(QUrl(QStringLiteral("/v1/messages"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply *reply =
            harness.session.post(request,
                                 R"({"model":"m","max_tokens":5,"messages":[{"role":"assistant","content":"Hi"},)"
                                 R"({"role":"user","content":"Hello"}]})");
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait());
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 400);
        QCOMPARE(
            QJsonDocument::fromJson(reply->readAll())[QStringLiteral("error")][QStringLiteral("message")].toString(),
            QStringLiteral("messages: first message must use the \"user\" role"));
        // The refusal comes from the server's own check and leaves the scripted reply in the queue
        // for the next request.
        QCOMPARE(harness.server.pendingReplies(), 1);
        // The reply belongs to whoever made the request, so it has to be disposed of here.
        reply->deleteLater();
    }

    // A conversation that opens with the assistant's turn (an opener stored
    // as the mentor's first turn) goes out with a user turn before it, on
    // either route and whole or streamed.
    void aConversationOpenedByTheAssistant_data()
    {
        QTest::addColumn<bool>("overHttps");
        QTest::addColumn<bool>("streamed");
        QTest::newRow("https, whole") << true << false;
        QTest::newRow("https, streamed") << true << true;
        QTest::newRow("command line, whole") << false << false;
        QTest::newRow("command line, streamed") << false << true;
    }

    void aConversationOpenedByTheAssistant()
    {
        QFETCH(bool, overHttps);
        QFETCH(bool, streamed);
        ApiClientHarness harness;
        const QString key = QString::fromLatin1(llmTransportPreferenceKey);
        if (overHttps)
            harness.preferences.setValue(key, QStringLiteral("api"));
        else
            harness.preferences.remove(key);
        int commandLineCalls = 0;
        std::vector<AnthropicRequest> commandLineRequests;
        harness.client.setCommandLineRoute(std::make_unique<RecordingRoute>(&commandLineCalls, &commandLineRequests));
        // The assistant speaks first and again in the third place. The later turn follows a user
        // turn, so just one message should be added, at the front.
        const std::vector<AnthropicMessage> conversation{
            {AnthropicMessage::Role::assistant, {AnthropicContentBlock::textBlock(QStringLiteral("What brings you?"))}},
            AnthropicMessage::userText(QStringLiteral("A field.")),
            {AnthropicMessage::Role::assistant, {AnthropicContentBlock::textBlock(QStringLiteral("Which field?"))}},
            AnthropicMessage::userText(QStringLiteral("Go on.")),
        };
        AnthropicRequest request(clientModel, 256, std::nullopt, conversation);
        // The client has to send a changed request; this value shows whether the other settings
        // survive the change.
        request.timeout = 30;
        if (streamed) {
            harness.server.enqueue(ScriptedReply::eventStream({StreamEvents::textStream({"answered"})}));
            std::unique_ptr<LLMStream> stream = harness.client.streamMessage(request);
            QCOMPARE(streamedText(drainStream(*stream)),
                     overHttps ? QStringLiteral("answered") : QStringLiteral("from the tool"));
        } else {
            harness.server.enqueue(ScriptedReply::message(QStringLiteral("answered")));
            QFuture<AnthropicResponse> whole = harness.client.sendMessage(request);
            QVERIFY(awaitFuture(whole));
            QCOMPARE(futureError(whole), std::nullopt);
        }
        std::vector<AnthropicMessage> sent;
        if (overHttps) {
            QCOMPARE(harness.server.requests().size(), 1);
            sent = AnthropicRequest::fromJson(harness.server.requests().first().jsonBody()).messages();
        } else {
            QCOMPARE(commandLineRequests.size(), 1u);
            sent = commandLineRequests.front().messages();
            QCOMPARE(commandLineRequests.front().timeout, 30);
        }
        // Comes before the comparison of the turns, because std::equal() below reads as many
        // messages from `sent` as the conversation has and does not check where `sent` ends. Four
        // turns go in and five come out.
        QCOMPARE(sent.size(), conversation.size() + 1);
        QCOMPARE(sent.front(), AnthropicMessage::userText(QStringLiteral("(The conversation begins.)")));
        QVERIFY(std::equal(conversation.begin(), conversation.end(), sent.begin() + 1));
    }

    void routeIsReadAtTheStartOfEachCall()
    {
        ApiClientHarness harness;
        int commandLineCalls = 0;
        harness.client.setCommandLineRoute(std::make_unique<RecordingRoute>(&commandLineCalls));
        harness.server.enqueue(
            ScriptedReply::eventStream({StreamEvents::messageStart(), StreamEvents::textStream({"still https"})}, 20));
        std::unique_ptr<LLMStream> running = harness.client.streamMessage(helloRequest());
        // Changed after the call has started but before its reply is read. The running stream must
        // stay on HTTPS, and the next call must see the new value.
        harness.preferences.setValue(QString::fromLatin1(llmTransportPreferenceKey), QStringLiteral("claudeCLI"));
        QCOMPARE(streamedText(drainStream(*running)), QStringLiteral("still https"));
        QCOMPARE(commandLineCalls, 0);

        std::unique_ptr<LLMStream> next = harness.client.streamMessage(helloRequest());
        QCOMPARE(streamedText(drainStream(*next)), QStringLiteral("from the tool"));
    }

    void commandLineRouteNotInstalled()
    {
        ApiClientHarness harness;
        // Without a preference the command-line route is chosen, and here none is installed. The
        // call fails and does not fall back to HTTPS, although the harness has a key that would
        // allow it.
        harness.preferences.remove(QString::fromLatin1(llmTransportPreferenceKey));
        QFuture<AnthropicResponse> whole = harness.client.sendMessage(helloRequest());
        QVERIFY(awaitFuture(whole));
        QCOMPARE(futureError(whole), LLMError::toolMissing());
        QVERIFY(harness.server.requests().isEmpty());
    }
};

// Runs the tests with a QCoreApplication, which provides the event loop that networking needs
// without requiring a display. The include that follows is necessary because a class with Q_OBJECT
// is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestLLMClient)
#include "tst_client.moc"
