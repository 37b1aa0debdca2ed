// The fake Messages API server's phrase replies beside its ordered queue,
// and the naming of the requests nothing answered.

#include "FakeMessagesServer.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace Qt::StringLiterals;

namespace {

// A status of 0 means that no HTTP status came back, as when post gives up waiting.
struct Answer {
    int status = 0;
    QByteArray body;
};

QJsonObject textBlock(const QString &text)
{
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
}

// Content is a QJsonValue so that a test can pass either plain text or an array of blocks, the two
// shapes the phrase lookup has to read.
QJsonObject message(const QString &role, const QJsonValue &content)
{
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// A Messages request with `system` (none when empty) and the given messages.
QJsonObject request(const QJsonValue &system, const QJsonArray &messages)
{
    QJsonObject body{{QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
                     {QStringLiteral("max_tokens"), 64},
                     {QStringLiteral("messages"), messages}};
    // Null alone leaves the key out, as QJsonValue() does in the rows below; an empty string would
    // be sent as an empty system prompt.
    if (!system.isNull())
        body.insert(QStringLiteral("system"), system);
    return body;
}

// Phrases are looked for in the system text too, so a test whose phrase occurs in the default one,
// such as "mentor", must pass its own.
QJsonObject asking(const QString &lastMessage, const QString &system = QStringLiteral("You are a writing mentor."))
{
    return request(system, QJsonArray{message(QStringLiteral("user"), lastMessage)});
}

// Holds the server by reference, so each test declares the server first and the client after it.
class Client {
public:
    explicit Client(FakeMessagesServer &server) : m_server(server) { }

    // Blocks until the reply has finished, so calls made one after another reach the server in
    // that order. A reply with a held piece would not finish here, which is why the held-piece
    // test posts for itself.
    Answer post(const QJsonObject &body)
    {
        QNetworkRequest request(m_server.baseURL().resolved(QUrl(QStringLiteral("/v1/messages"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        QNetworkReply *reply = m_session.post(request, QJsonDocument(body).toJson(QJsonDocument::Compact));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        // A reply that finished before the spy was connected would never signal again, so its
        // state is checked first. The wait runs the event loop, which the network traffic needs to
        // move on.
        if (!reply->isFinished() && !finished.wait(10000))
            return {};
        Answer answer{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
        // The bytes are already copied into the answer, so the reply can go at the next turn of
        // the event loop.
        reply->deleteLater();
        return answer;
    }

    // The text of a whole Messages reply, or its status when it failed.
    QString textOf(const QJsonObject &body)
    {
        const Answer answer = post(body);
        // Giving the status as text lets one comparison cover both outcomes: a refused call reads
        // "500" where a reply text was expected.
        if (answer.status != 200)
            return QString::number(answer.status);
        // Reads content[0].text. A missing level becomes an empty value at each step, so a
        // malformed body ends as an empty string and fails the comparison.
        return QJsonDocument::fromJson(answer.body)
            .object()
            .value(QStringLiteral("content"))
            .toArray()
            .first()
            .toObject()
            .value(QStringLiteral("text"))
            .toString();
    }

private:
    FakeMessagesServer &m_server;
    QNetworkAccessManager m_session;
};

} // namespace

// Each test makes its own server, so replies left over and requests recorded in one cannot reach
// the next.
class FakeMessagesServerTest : public QObject {
    Q_OBJECT

private slots:
    // Replies chosen by phrase answer in whatever order the calls arrive.
    void phrasesAnswerWhateverTheOrder()
    {
        FakeMessagesServer server;
        Client client(server);
        // Scripted in the opposite order to the calls below, so answering by position would fail.
        // The first call carries its phrase in the message, the second in the system text.
        server.answerWhen(QStringLiteral("quality signal"), ScriptedReply::message(QStringLiteral("signal")));
        server.answerWhen(QStringLiteral("working notes"), ScriptedReply::message(QStringLiteral("notes")));
        QCOMPARE(client.textOf(asking(QStringLiteral("Write the working notes."))), QStringLiteral("notes"));
        QCOMPARE(client.textOf(asking(QStringLiteral("x"), QStringLiteral("Give the quality signal."))),
                 QStringLiteral("signal"));
        QCOMPARE(server.pendingPhraseReplies(), 0);
        QVERIFY2(server.unanswered().isEmpty(), qPrintable(server.unansweredSummary()));
    }

    // Each row gives a request and whether the phrase "harvest" should be found in it.
    void whereThePhraseIsLooked_data()
    {
        QTest::addColumn<QJsonObject>("body");
        QTest::addColumn<bool>("matches");
        const auto user = [](const QJsonValue &content) { return message(QStringLiteral("user"), content); };
        const auto assistant = [](const QJsonValue &content) { return message(QStringLiteral("assistant"), content); };
        QTest::newRow("system as text") << request(QStringLiteral("Run the harvest now."), {user(u"Go"_s)}) << true;
        // The phrase is in the second block, so a lookup that stopped at the first would miss it.
        QTest::newRow("system as blocks")
            << request(QJsonArray{textBlock(u"Be kind."_s), textBlock(u"Then harvest."_s)}, {user(u"Go"_s)}) << true;
        QTest::newRow("last message as text") << request(QJsonValue(), {user(u"Please harvest this."_s)}) << true;
        // The capitalised word does not count, but the lower-case one later in the same block
        // does.
        QTest::newRow("last message as blocks")
            << request(QJsonValue(), {user(QJsonArray{textBlock(u"One."_s), textBlock(u"Harvest? harvest."_s)})})
            << true;
        // The phrase stands in the first of three messages, and the last one decides.
        QTest::newRow("only an earlier message")
            << request(QJsonValue(), {user(u"harvest"_s), assistant(u"Done."_s), user(u"And now?"_s)}) << false;
        QTest::newRow("letter case differs") << request(QJsonValue(), {user(u"HARVEST"_s)}) << false;
        QTest::newRow("nowhere") << request(u"Be brief."_s, {user(u"Hello"_s)}) << false;
    }

    void whereThePhraseIsLooked()
    {
        QFETCH(QJsonObject, body);
        QFETCH(bool, matches);
        FakeMessagesServer server;
        Client client(server);
        server.answerWhen(QStringLiteral("harvest"), ScriptedReply::message(QStringLiteral("by phrase")));
        // The queued reply makes a miss visible as a text of its own; without it the rows that
        // expect no match would get a 500.
        server.enqueue(ScriptedReply::message(QStringLiteral("in order")));
        QCOMPARE(client.textOf(body), matches ? QStringLiteral("by phrase") : QStringLiteral("in order"));
    }

    // A phrase reply is used its number of times, or always; a used-up one
    // gives way to the next that matches, then to the queue.
    void timesAndAlways()
    {
        FakeMessagesServer server;
        Client client(server);
        // The calls with "audit" run through first, first, then, queued and at last 500, as each
        // source is used up in turn.
        server.answerWhen(QStringLiteral("audit"), ScriptedReply::message(QStringLiteral("first")), 2);
        server.answerWhen(QStringLiteral("audit"), ScriptedReply::message(QStringLiteral("then")));
        server.answerWhen(QStringLiteral("voice"), ScriptedReply::message(QStringLiteral("voice")),
                          FakeMessagesServer::always);
        server.enqueue(ScriptedReply::message(QStringLiteral("queued")));
        // Counts replies, not the uses left in them: the two for "audit" hold three uses between
        // them. The one that always answers is left out, so the count can reach 0 while it still
        // stands.
        QCOMPARE(server.pendingPhraseReplies(), 2);
        QCOMPARE(client.textOf(asking(u"audit"_s)), u"first"_s);
        QCOMPARE(client.textOf(asking(u"audit"_s)), u"first"_s);
        QCOMPARE(client.textOf(asking(u"audit"_s)), u"then"_s);
        QCOMPARE(server.pendingPhraseReplies(), 0);
        QCOMPARE(client.textOf(asking(u"audit"_s)), u"queued"_s);
        for (int i = 0; i < 4; ++i)
            QCOMPARE(client.textOf(asking(u"voice reading"_s)), u"voice"_s);
        // The queue is empty by now and the standing reply wants "voice", so nothing is left for
        // this call.
        QCOMPARE(client.textOf(asking(u"audit"_s)), u"500"_s);
        QCOMPARE(server.unanswered().size(), 1);
    }

    // The ordered queue answers what no phrase takes, in its own order, with
    // the phrase replies taken out of the run between.
    void theQueueKeepsItsOrder()
    {
        FakeMessagesServer server;
        Client client(server);
        server.enqueue(ScriptedReply::message(QStringLiteral("one")));
        server.enqueue(ScriptedReply::message(QStringLiteral("two")));
        server.answerWhen(QStringLiteral("extract"), ScriptedReply::message(QStringLiteral("brief")));
        QCOMPARE(client.textOf(asking(u"first turn"_s)), u"one"_s);
        // Comes between the two queued replies: had the phrase call also used up a queue entry,
        // the next turn would not get "two".
        QCOMPARE(client.textOf(asking(u"extract the brief"_s)), u"brief"_s);
        QCOMPARE(client.textOf(asking(u"second turn"_s)), u"two"_s);
        QCOMPARE(server.pendingReplies(), 0);
        // Requests answered by phrase are recorded along with those answered from the queue.
        QCOMPARE(server.requests().size(), 3);
    }

    // A held piece goes only once the test lets it go, and holds the rest
    // of its reply back with it; the next held piece waits for the next
    // release.
    void heldPiecesWaitForTheirRelease()
    {
        FakeMessagesServer server;
        // The pieces are bare text rather than events, since what matters here is when the bytes
        // arrive.
        ScriptedReply reply = ScriptedReply::eventStream({"one,"_ba, "two,"_ba, "three"_ba});
        reply.pieces[1].held = true;
        reply.pieces[2].held = true;
        server.enqueue(reply);
        QNetworkAccessManager session;
        QNetworkRequest request(server.baseURL().resolved(QUrl(QStringLiteral("/v1/messages"))));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        // Declared after the session, so the reply is destroyed before the manager that made it.
        std::unique_ptr<QNetworkReply> answer(
            session.post(request, QJsonDocument(asking(u"stream"_s)).toJson(QJsonDocument::Compact)));
        QByteArray received;
        // Drains the reply on each signal, so received holds exactly what has arrived so far.
        connect(answer.get(), &QNetworkReply::readyRead, this, [&] { received += answer->readAll(); });
        QTRY_COMPARE(received, "one,"_ba);
        // Gives a piece that was wrongly let go the chance to arrive; checking at once could pass
        // merely because it was still on its way.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(received, "one,"_ba);
        server.releaseHeld();
        QTRY_COMPARE(received, "one,two,"_ba);
        // One release frees one held piece: the third is still held, so the reply cannot have
        // ended.
        QVERIFY(!answer->isFinished());
        server.releaseHeld();
        QTRY_VERIFY(answer->isFinished());
        // Adds whatever had not been drained when the reply finished.
        QCOMPARE(received + answer->readAll(), "one,two,three"_ba);
    }

    // A request nothing answers gets a 500 and is named, so a test can say
    // which call it did not expect.
    void unansweredRequestsAreNamed()
    {
        FakeMessagesServer server;
        Client client(server);
        server.answerWhen(QStringLiteral("mentor"), ScriptedReply::message(QStringLiteral("reply")));
        // The system text is replaced because the default contains "mentor" and would take the
        // phrase reply.
        const Answer first = client.post(
            asking(u"Nobody scripted this question about the ending."_s, QStringLiteral("You read drafts closely.")));
        QCOMPARE(first.status, 500);
        QCOMPARE(first.body, QByteArray("no scripted reply left"));
        QCOMPARE(client.post(asking(u"A second stray"_s, QString(u"x"_s).repeated(200))).status, 500);
        QCOMPARE(server.unanswered().size(), 2);
        QCOMPARE(server.unanswered().first().lastMessageText(), u"Nobody scripted this question about the ending."_s);
        const QStringList lines = server.unansweredSummary().split(u'\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.first(),
                 QStringLiteral("POST /v1/messages system: \"You read drafts closely.\" last message: "
                                "\"Nobody scripted this question about the ending.\""));
        // A long prompt is cut short in the summary.
        QVERIFY(lines.last().contains(QString(u"x"_s).repeated(80) + QChar(0x2026)));
        // With the line above, this fixes the cut at exactly 80 of the 200 characters, followed by
        // an ellipsis.
        QVERIFY(!lines.last().contains(QString(u"x"_s).repeated(81)));
        // The refused request the service itself rejects is not unanswered.
        const QJsonObject assistantFirst =
            request(QJsonValue(), {message(u"assistant"_s, u"Hi"_s), message(u"user"_s, u"mentor"_s)});
        // The conversation opens with the assistant, which earns a 400. Its last message holds
        // "mentor", yet the phrase reply is still pending afterwards, so a rejected request uses
        // up no scripted reply.
        QCOMPARE(client.post(assistantFirst).status, 400);
        QCOMPARE(server.unanswered().size(), 2);
        QCOMPARE(server.pendingPhraseReplies(), 1);
    }
};

// With TestUnit.h included first, this defines no main but registers the class under
// "fake_messages_server", the file's name without "tst_" and its extension.
QTEST_MAIN(FakeMessagesServerTest)
#include "tst_fake_messages_server.moc"
