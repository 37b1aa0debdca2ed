/*
 * Checks the assembly conversation service at three depths: the user message and request body it
 * builds, the parser that turns stream events into partials, and both joined through a fake
 * server. The parser tests cut an answer into pieces, wrap the pieces as events and read them back
 * as partials. They compare replies and completions apart from the joined delta text, because the
 * number of deltas depends on the cut while the rest must not. The server tests queue a scripted
 * reply first, then call streamReply and drain the returned stream through an event loop.
 */
#include "ApiClientHarness.h"
#include "ReplyDeliveries.h"
#include "SharedMetaTypes.h"
#include "assembly/core/AssemblyConversationService.h"
#include "assembly/core/AssemblyReplyParser.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimer>
#include <algorithm>

using namespace scrivet;

using Service = AssemblyConversationService;
using ConversationRequest = AssemblyConversationService::Request;
using Turn = ConversationRequest::Turn;
using RequestBlock = ConversationRequest::Block;

namespace {

// The id is random, so a test may compare speaker and text but not the whole turn. The messages
// expected below contain no id and stay the same from run to run.
Turn turn(InterviewSpeaker speaker, QString text)
{
    return {QUuid::createUuid(), speaker, std::move(text)};
}

// The events other than text deltas, one line each.
QStringList described(const std::vector<AssemblyReplyPartial> &partials)
{
    QStringList lines;
    // Text deltas leave no line here because their number changes with the cut of the answer;
    // deltaText() checks them instead.
    for (const AssemblyReplyPartial &partial : partials) {
        if (const auto *reply = std::get_if<AssemblyReplyPartial::Reply>(&partial.value))
            lines.append(QStringLiteral("reply:") + reply->text);
        else if (std::holds_alternative<AssemblyReplyPartial::Completed>(partial.value))
            lines.append(QStringLiteral("completed"));
    }
    return lines;
}

// Joins the deltas in the order they came, so a lost, doubled or misplaced piece shows as a
// difference from the answer, however it was cut.
QString deltaText(const std::vector<AssemblyReplyPartial> &partials)
{
    QString text;
    for (const AssemblyReplyPartial &partial : partials) {
        if (const auto *delta = std::get_if<AssemblyReplyPartial::TextDelta>(&partial.value))
            text += delta->text;
    }
    return text;
}

// The text whole, in two at every position and one character at a time,
// never splitting a surrogate pair.
QList<QStringList> everySplit(const QString &text)
{
    // For "abc" the result is {abc}, {a, bc}, {ab, c} and {a, b, c}.
    QList<QStringList> splits{{text}};
    QStringList single;
    for (qsizetype at = 0; at < text.size(); ++at) {
        // Position 0 is left out because it would give an empty first piece. A low surrogate at
        // the cut means the cut falls inside a pair: an emoji followed by a space can be cut at 2
        // but not at 1.
        if (at > 0 && !text[at].isLowSurrogate())
            splits.append({text.first(at), text.sliced(at)});
        // A low surrogate joins the entry its high half has just opened. The text must therefore
        // not begin with a low surrogate, since last() needs an entry to exist.
        if (!text[at].isLowSurrogate())
            single.append(QString(text[at]));
        else
            single.last() += text[at];
    }
    splits.append(single);
    return splits;
}

// Builds the events in the order of a real answer: the text, the message delta with the stop
// reason, then the stop. Without the stop the events simply end. Whatever is in afterStop comes
// last and lets a test check that the parser has stopped reading.
std::vector<AnthropicStreamEvent> answerEvents(const QStringList &deltas, bool withStop,
                                               const std::vector<AnthropicStreamEvent> &afterStop = {})
{
    std::vector<AnthropicStreamEvent> events;
    for (const QString &delta : deltas)
        events.push_back(AnthropicStreamEvent::textDelta(delta));
    events.push_back(AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 5));
    if (withStop)
        events.push_back(AnthropicStreamEvent::messageStop());
    events.insert(events.end(), afterStop.begin(), afterStop.end());
    return events;
}

// The answer's events read one at a time, as a slow stream delivers them.
std::vector<AssemblyReplyPartial> runParser(const QStringList &deltas, bool withStop,
                                            const std::vector<AnthropicStreamEvent> &afterStop = {})
{
    // A new parser for each call keeps text gathered from one cut out of the next.
    return testing::readInDeliveries(AssemblyReplyParser(), answerEvents(deltas, withStop, afterStop), 1);
}

// Waits until the stream has finished and returns what it delivered. After ten seconds it returns
// whatever has come so far, so a stalled stream fails the caller's comparison instead of hanging
// the test.
std::vector<AssemblyReplyPartial> drain(PartialStream<AssemblyReplyPartial> &stream)
{
    QEventLoop loop;
    QObject::connect(&stream, &PartialStreamBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    // A stream that finished before the connection was made will not signal again, and the loop
    // would then run until the timer fires.
    if (!stream.isFinished())
        loop.exec();
    return stream.takePartials();
}

// A text content block in the form the Messages API takes, used for both the system prompt and the
// user message.
QJsonObject text(const QString &value)
{
    return {{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), value}};
}

} // namespace

// The message and parser tests need no server. The others make their own harness, so no queued
// reply or recorded request passes from one test to another.
class TestAssemblyConversationService : public QObject {
    Q_OBJECT

private slots:
    // Without a profile, blocks or turns the message is the type line and
    // the conversation header, nothing else.
    void bareMessage()
    {
        ConversationRequest request;
        request.writingType = WritingType::personalEssay;
        request.priorTurns = {};
        // The conversation header stays even without turns, and no newline follows it.
        QCOMPARE(Service::userMessage(request),
                 QStringLiteral("Writing type: ") + displayName(WritingType::personalEssay) +
                     QStringLiteral("\n\nConversation so far:"));
        // A scaffold puts its own section before the conversation. Blocks are numbered from 1, and
        // the brackets hold the number, the kind and the header.
        request.scaffoldBlocks = {{AssemblyBlockKind::prompt, QStringLiteral("Opening"), QStringLiteral("Lead.")}};
        QCOMPARE(Service::userMessage(request),
                 QStringLiteral("Writing type: ") + displayName(WritingType::personalEssay) +
                     QStringLiteral("\n\nCurrent scaffold:\n[1 \u00B7 prompt \u00B7 Opening] Lead.\n\nConversation "
                                    "so far:"));
    }

    // Everything set: the profile as it is, blocks without a header listed
    // by kind twice, contents cut at 180 graphemes (not code units) and not
    // trimmed, and only the last 16 of 20 turns.
    void fullMessage()
    {
        // Each letter with its combining accent is one grapheme but two code units, 400 units in
        // all. A cut at 180 code units would leave 90 letters where 180 are expected.
        const QString accented = QStringLiteral("e\u0301").repeated(200);
        ConversationRequest request;
        request.writerProfile = QStringLiteral("  A nurse, night shifts.\n");
        request.writingType = WritingType::studentApplication;
        // The second block sits exactly at the limit and stays whole; the third is over it and
        // loses its last 20 characters, with no ellipsis added. The last one begins with a space,
        // which stands beside the space after the bracket.
        request.scaffoldBlocks = {
            {AssemblyBlockKind::prompt, QStringLiteral("Opening"), QStringLiteral("Lead with the harbor.")},
            {AssemblyBlockKind::writeHere, std::nullopt, QStringLiteral("x").repeated(180)},
            {AssemblyBlockKind::fragment, std::nullopt, QStringLiteral("y").repeated(200)},
            {AssemblyBlockKind::writeHere, QStringLiteral("Bridge"), accented},
            {AssemblyBlockKind::fragment, std::nullopt, QStringLiteral(" two\nlines ")},
        };
        for (int index = 0; index < 20; ++index)
            request.priorTurns.push_back(turn(index % 2 ? InterviewSpeaker::writer : InterviewSpeaker::mentor,
                                              QStringLiteral("turn %1").arg(index)));
        // The profile's own newline is kept and the separator added after it, so two empty lines
        // stand before the scaffold header.
        QStringList expected{
            QStringLiteral("Writing type: ") + displayName(WritingType::studentApplication),
            QString(),
            QStringLiteral("Writer profile / seed:"),
            QStringLiteral("  A nurse, night shifts.\n"),
            QString(),
            QStringLiteral("Current scaffold:"),
            QStringLiteral("[1 \u00B7 prompt \u00B7 Opening] Lead with the harbor."),
            QStringLiteral("[2 \u00B7 writeHere \u00B7 writeHere] ") + QStringLiteral("x").repeated(180),
            QStringLiteral("[3 \u00B7 fragment \u00B7 fragment] ") + QStringLiteral("y").repeated(180),
            QStringLiteral("[4 \u00B7 writeHere \u00B7 Bridge] ") + QStringLiteral("e\u0301").repeated(180),
            QStringLiteral("[5 \u00B7 fragment \u00B7 fragment]  two\nlines "),
            QString(),
            QStringLiteral("Conversation so far:")};
        // Twenty turns less the sixteen kept leaves index 4 as the first one shown, a mentor turn
        // because even indexes are the mentor's. Turns 0 to 3 are dropped.
        for (int index = 4; index < 20; ++index)
            expected.append((index % 2 ? QStringLiteral("[WRITER] turn ") : QStringLiteral("[MENTOR] turn ")) +
                            QString::number(index));
        QCOMPARE(Service::userMessage(request), expected.join(u'\n'));
    }

    // The body as the fake server received it: the model, the limit, the
    // cached system prompt, one plain user block, streamed.
    void requestBody()
    {
        ApiClientHarness harness;
        harness.server.enqueue(
            ScriptedReply::eventStream({StreamEvents::textStream({QStringLiteral("<reply>Ok.</reply>")})}));
        Service service(harness.client);
        ConversationRequest request;
        request.writerProfile = QStringLiteral("A nurse.");
        request.writingType = WritingType::personalEssay;
        request.priorTurns = {turn(InterviewSpeaker::writer, QStringLiteral("Does this order work?"))};
        request.scaffoldBlocks = {{AssemblyBlockKind::prompt, QStringLiteral("Opening"), QStringLiteral("Lead.")}};
        auto stream = service.streamReply(request);
        QCOMPARE(described(drain(*stream)), QStringList({QStringLiteral("reply:Ok."), QStringLiteral("completed")}));
        // Looked at only after the stream has ended, when the server has surely received the
        // request.
        QCOMPARE(harness.server.requests().size(), 1);
        // Only the system block is marked for caching; the user block is expected without the
        // mark.
        QJsonObject system = text(Service::systemPrompt());
        system.insert(QStringLiteral("cache_control"), QJsonObject{{QStringLiteral("type"), "ephemeral"}});
        const QJsonObject expected{
            {QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
            {QStringLiteral("max_tokens"), 800},
            {QStringLiteral("system"), QJsonArray{system}},
            {QStringLiteral("messages"),
             QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                    {QStringLiteral("content"), QJsonArray{text(Service::userMessage(request))}}}}},
            {QStringLiteral("stream"), true}};
        // The objects are compared whole, so an additional key in the body fails as surely as a
        // missing one.
        QCOMPARE(harness.server.requests().front().jsonBody(), expected);
        // The expected body above is built with userMessage() itself and would follow any change
        // in it. This line checks separately that the writer's question is the last line sent.
        QVERIFY(Service::userMessage(request).endsWith(QStringLiteral("\n[WRITER] Does this order work?")));
        // The last phrase is the form the parser looks for. If the tag is renamed in the prompt
        // alone, answers lose their element and the parser falls back to the whole text.
        for (const QString &phrase :
             {QStringLiteral("advisor mode"), QStringLiteral("Give answers, not more questions."),
              QStringLiteral("Keep responses to 2-4 sentences."), QStringLiteral("Don't elevate."),
              QStringLiteral("Don't fabricate."), QStringLiteral("<reply>Your 2-4 sentence response.</reply>")})
            QVERIFY2(Service::systemPrompt().contains(phrase), qPrintable(phrase));
    }

    // The rows serve both replyEvents() and replyEventsInDeliveries(). The expected column leaves
    // out the deltas, whose joined text must equal the answer in each row.
    void replyEvents_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("withStop");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("reply") << "<reply>\n Move the fragment up. \n</reply>" << true
                               << QStringList{"reply:Move the fragment up.", "completed"};
        // A closed element wins even when it is empty. Falling back here would show the tags and
        // "after" as the mentor's words.
        QTest::newRow("empty element, no fallback")
            << "<reply></reply> after" << true << QStringList{"reply:", "completed"};
        QTest::newRow("second element ignored")
            << "<reply>One</reply> and <reply>Two</reply>" << true << QStringList{"reply:One", "completed"};
        // The closing tag counts only after an opening one, so the stray tag at the start doesn't
        // end the search.
        QTest::newRow("closing before opening")
            << "</reply><reply>Late</reply>" << true << QStringList{"reply:Late", "completed"};
        // With no complete element the whole answer, trimmed, becomes the reply. This can be
        // decided only at the end, since later text could still bring the element.
        QTest::newRow("no tags") << "  Just talk.\n" << true << QStringList{"reply:Just talk.", "completed"};
        // An opening tag alone is no element, so the fallback applies and the tag stays in the
        // reply.
        QTest::newRow("cut off in the element")
            << "<reply> Long answer" << true << QStringList{"reply:<reply> Long answer", "completed"};
        // A blank answer gives no reply at all, not an empty one, but it still completes and its
        // blanks still go out as deltas.
        QTest::newRow("empty") << " \n " << true << QStringList{"completed"};
        QTest::newRow("ended without a stop")
            << "<reply>Fine.</reply>" << false << QStringList{"reply:Fine.", "completed"};
        QTest::newRow("case matters") << "<Reply>Hi</Reply>" << true
                                      << QStringList{"reply:<Reply>Hi</Reply>", "completed"};
        QTest::newRow("non-BMP") << "<reply>\U0001F600 yes</reply>" << true
                                 << QStringList{"reply:\U0001F600 yes", "completed"};
    }

    // Every cut of the answer gives the same events, and the deltas carry
    // the whole text.
    void replyEvents()
    {
        QFETCH(QString, answer);
        QFETCH(bool, withStop);
        QFETCH(QStringList, expected);
        // An answer of n code units without surrogate pairs is parsed n + 1 times: " \n " has
        // three units and gives the uncut text, two cuts in two and one run by single characters.
        for (const QStringList &deltas : everySplit(answer)) {
            const auto partials = runParser(deltas, withStop);
            QCOMPARE(described(partials), expected);
            QCOMPARE(deltaText(partials), answer);
        }
    }

    // The answer cut whole, by 1, 4 and 16 characters and at random points,
    // its events read one, three or all at a time: the same events every
    // way, and each delivery's text passed on in one delta.
    void replyEventsInDeliveries_data() { replyEvents_data(); }
    void replyEventsInDeliveries()
    {
        QFETCH(QString, answer);
        QFETCH(bool, withStop);
        QFETCH(QStringList, expected);
        for (const QStringList &deltas : testing::replyCuts(answer)) {
            const auto events = answerEvents(deltas, withStop);
            // The last size puts the whole answer, its message delta and any stop into a single
            // delivery.
            for (const std::size_t perDelivery : {std::size_t(1), std::size_t(3), events.size()}) {
                const auto partials = testing::readInDeliveries(AssemblyReplyParser(), events, perDelivery);
                QCOMPARE(described(partials), expected);
                QCOMPARE(deltaText(partials), answer);
                const auto deltaCount = std::count_if(partials.begin(), partials.end(), [](const auto &partial) {
                    return std::holds_alternative<AssemblyReplyPartial::TextDelta>(partial.value);
                });
                // The text events come first, so the deliveries that hold text are the deltas
                // divided by the delivery size, rounded up. Seven deltas read three at a time give
                // (7 + 2) / 3 = 3.
                QCOMPARE(std::size_t(deltaCount), (std::size_t(deltas.size()) + perDelivery - 1) / perDelivery);
            }
        }
    }

    // The reply goes out with the delta that completes it, before later
    // text; nothing is read after the stop.
    void replyAsSoonAsComplete()
    {
        // Both tags are split between deltas, so the parser has to find them in the gathered text.
        // The element after the stop is complete, and would give a second reply if it were read.
        const auto partials = runParser(
            {QStringLiteral("<rep"), QStringLiteral("ly>Yes.</re"), QStringLiteral("ply>"), QStringLiteral(" tail")},
            true, {AnthropicStreamEvent::textDelta(QStringLiteral("<reply>late</reply>"))});
        const std::vector<AssemblyReplyPartial> expected{AssemblyReplyPartial::textDelta(QStringLiteral("<rep")),
                                                         AssemblyReplyPartial::textDelta(QStringLiteral("ly>Yes.</re")),
                                                         AssemblyReplyPartial::textDelta(QStringLiteral("ply>")),
                                                         AssemblyReplyPartial::reply(QStringLiteral("Yes.")),
                                                         AssemblyReplyPartial::textDelta(QStringLiteral(" tail")),
                                                         AssemblyReplyPartial::completed()};
        // Compared as one list because described() and deltaText() each lose the place of the
        // reply among the deltas, which is what matters here.
        QVERIFY(partials == expected);
    }

    // The same answer through the fake server, its event stream cut at every
    // byte: the same events each time.
    void replyThroughServerAtEveryByte()
    {
        const QString answer = QStringLiteral("<reply>Tr\u00E9s bien \U0001F600.</reply> done");
        QByteArray stream = StreamEvents::messageStart();
        // The first twelve characters end after the first word and its space, well before the
        // surrogate pair, so both deltas are valid text by themselves. Only the byte cuts below
        // fall inside an event.
        stream += StreamEvents::textDelta(answer.first(12));
        stream += StreamEvents::textDelta(answer.sliced(12));
        stream += StreamEvents::messageDelta(QStringLiteral("end_turn"), 5);
        stream += StreamEvents::messageStop();
        ApiClientHarness harness;
        Service service(harness.client);
        // Starts at 1 and stops before the size, so neither piece is empty.
        for (qsizetype at = 1; at < stream.size(); ++at) {
            // One harness serves all the cuts. Each round queues one reply and drains it before
            // the next, so a request meets the reply meant for it.
            harness.server.enqueue(ScriptedReply::eventStream({stream.first(at), stream.sliced(at)}));
            auto reply = service.streamReply(ConversationRequest{});
            const auto partials = drain(*reply);
            QVERIFY(!reply->error());
            QCOMPARE(described(partials),
                     QStringList({QStringLiteral("reply:Tr\u00E9s bien \U0001F600."), QStringLiteral("completed")}));
            QCOMPARE(deltaText(partials), answer);
        }
    }

    // A failure ends the stream with the client's error after the text that
    // came, with no reply and no completion.
    void errorAfterSomeText()
    {
        ApiClientHarness harness;
        // The error comes as an event within a stream that has already begun, not as a failed
        // request, so the text before it has been passed on by then.
        harness.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart() + StreamEvents::textDelta(QStringLiteral("<reply>Half")) +
             StreamEvents::error(QStringLiteral("overloaded_error"), QStringLiteral("Overloaded"))}));
        Service service(harness.client);
        auto stream = service.streamReply(ConversationRequest{});
        const auto partials = drain(*stream);
        QCOMPARE(deltaText(partials), QStringLiteral("<reply>Half"));
        // A normal end would turn this unclosed element into a fallback reply, as the cut-off row
        // shows. After an error that must not happen, or half an answer would pass for a whole
        // one.
        QVERIFY(described(partials).isEmpty());
        QVERIFY(stream->error());
        QCOMPARE(stream->error()->kind(), LLMError::Kind::overloaded);
    }
};

// The event loop in drain() needs an application object but no display, which is what this main
// provides.
QTEST_GUILESS_MAIN(TestAssemblyConversationService)
#include "tst_assembly_conversation_service.moc"
