/*
 * Runs the interview and opener services against a scripted local server, from the request they
 * send to the partial results they hand out. A test queues a scripted reply, starts a stream, and
 * either drains it to its end or drops it midway. It then checks the partials, the stream's error
 * and, for the calls that succeed, the request the server recorded. The reply has to be queued
 * before the service is called, and the event loop has to run for anything to arrive.
 */
#include "ApiClientHarness.h"
#include "discovery/DiscoveryConversationService.h"
#include "discovery/OpenerService.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace scrivet;

namespace {

// Runs the event loop until the stream ends and returns what it delivered.
template <typename Partial>
std::vector<Partial> drain(PartialStream<Partial> &stream, int timeoutMs = 10000)
{
    // The connection is made before the finished check, so an end that comes once the loop runs is
    // not missed. The loop is also the timer's context object, so a timer still pending when this
    // returns dies with it.
    QEventLoop loop;
    QObject::connect(&stream, &PartialStreamBase::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // A stream that has already ended would not signal again, and the loop would then sit until
    // the timeout. After a timeout the partials so far are returned, and it is left to the
    // caller's checks to notice what is absent.
    if (!stream.isFinished())
        loop.exec();
    return stream.takePartials();
}

// Called twice in one test, once to send the turn and once to build the expected body, so it must
// give the same request each time.
DiscoveryConversationService::Request interviewTurn()
{
    ProjectContext context;
    context.type = WritingType::memoir;
    context.mode = Mode::narrative;
    context.priorTurns = {{PriorTurn::Speaker::mentor, QStringLiteral("What are you working on?")},
                          {PriorTurn::Speaker::writer, QStringLiteral("The summer the boat sank.")}};
    QualitySignal signal;
    signal.routing.next = QualitySignal::Routing::Probe{BeatID::texture};
    return {context, signal, {}};
}

} // namespace

class TestStreams : public QObject {
    Q_OBJECT

private slots:
    // One interview turn over HTTPS, its tags cut across the stream's
    // deltas and its bytes cut across the server's pieces.
    void mentorTurnEndToEnd()
    {
        // Declared first so that it is destroyed last: the service and the stream below both work
        // through its client.
        ApiClientHarness harness;
        // The cuts fall inside a word, inside the closing follow-up tag and inside the value of
        // the level attribute, so no single delta holds a whole follow-up or sufficiency element.
        const QByteArray body = StreamEvents::textStream({
            QStringLiteral("<follow_up>When the boat went un"),
            QStringLiteral("der, what did the water sound like?</follo"),
            QStringLiteral("w_up>\n<sufficiency level=\"grow"),
            QStringLiteral("ing\">Anchor landed.</sufficiency>\n<current_beat>texture</current_beat>\n"),
            QStringLiteral("<elevated>the boat went under</elevated>"),
        });
        QList<QByteArray> pieces;
        // Pieces of 37 bytes ignore the borders of lines and events, so the client has to join
        // them again before it can read an event. The last piece may be shorter.
        for (qsizetype at = 0; at < body.size(); at += 37)
            pieces.append(body.mid(at, 37));
        harness.server.enqueue(ScriptedReply::eventStream(pieces));

        DiscoveryConversationService service(harness.client);
        auto stream = service.streamMentorTurn(interviewTurn());
        const std::vector<DiscoveryPartial> partials = drain(*stream);
        QCOMPARE(stream->error(), std::nullopt);

        std::vector<DiscoveryPartial> tagged;
        QString raw;
        // Raw text and parsed elements arrive interleaved. They are parted here because the number
        // of text deltas is of no interest, while the order of the parsed ones is.
        for (const DiscoveryPartial &partial : partials) {
            if (const auto *delta = std::get_if<DiscoveryPartial::TextDelta>(&partial.value))
                raw += delta->text;
            else
                tagged.push_back(partial);
        }
        // The raw deltas keep the tags: parsing adds events beside the text and takes nothing out
        // of it.
        QVERIFY(raw.startsWith(QStringLiteral("<follow_up>")));
        QVERIFY(raw.endsWith(QStringLiteral("</elevated>")));
        // Follow-up, sufficiency, beat and the completed turn. The elevated fragment has no event
        // of its own and shows up only in the completed turn.
        QCOMPARE(tagged.size(), std::size_t(4));
        QCOMPARE(tagged[0],
                 (DiscoveryPartial{DiscoveryPartial::FollowUp{
                     QStringLiteral("When the boat went under, what did the water sound like?")}}));
        QCOMPARE(tagged[1],
                 (DiscoveryPartial{
                     DiscoveryPartial::Sufficiency{InterviewSufficiency::growing, QStringLiteral("Anchor landed.")}}));
        QCOMPARE(tagged[2], (DiscoveryPartial{DiscoveryPartial::CurrentBeat{BeatID::texture}}));
        const DiscoveryTurn turn = std::get<DiscoveryPartial::Completed>(tagged[3].value).turn;
        QCOMPARE(turn.elevatedFragments, QStringList{QStringLiteral("the boat went under")});

        // The interview's stored turns open with the mentor's opener, so the
        // request opens with the opening instruction as the user's turn and
        // goes out exactly as built.
        QCOMPARE(harness.server.requests().size(), 1);
        // Compared as parsed JSON objects, so the order of keys and the spacing of the body do not
        // matter.
        const QJsonObject expected =
            QJsonDocument::fromJson(DiscoveryConversationService::buildRequest(interviewTurn()).encoded()).object();
        const QJsonArray messages = expected.value(QStringLiteral("messages")).toArray();
        QCOMPARE(messages.first()[QStringLiteral("role")].toString(), QStringLiteral("user"));
        QVERIFY(messages.first()[QStringLiteral("content")][0][QStringLiteral("text")].toString().startsWith(
            QStringLiteral("Begin the interview.")));
        QCOMPARE(harness.server.requests().first().jsonBody(), expected);
    }

    void openerEndToEnd()
    {
        ApiClientHarness harness;
        // The cuts split the closing classification tag and the closing opener tag. The third
        // delta ends in a lone angle bracket that turns out to start a tag.
        harness.server.enqueue(ScriptedReply::eventStream({StreamEvents::textStream({
            QStringLiteral("<classification><form>poem</form><prompt_anchor></prompt_anchor><topical></"
                           "topical><writing_type>poem"),
            QStringLiteral(
                "</writing_type><mode>artistic</mode><modifiers>artistic</modifiers><door_hypothesis>true</"
                "door_hypothesis>"
                "<length_class>short</length_class><addressee_shape>none</addressee_shape><addressee_descriptor>"
                "</addressee_descriptor><objective_guess></objective_guess></classifica"),
            QStringLiteral("tion>\n<opener>\nA poem \u2014 tell me a bit about it, or paste what you have.<"),
            QStringLiteral("/opener>"),
        })}));
        OpenerService service(harness.client);
        auto stream = service.streamOpener(OpenerInput::chipTap(FormClassifier::poem));
        const std::vector<OpenerPartial> partials = drain(*stream);
        QCOMPARE(stream->error(), std::nullopt);
        QCOMPARE(partials.size(), std::size_t(4));
        const auto &landed = std::get<OpenerPartial::ClassificationLanded>(partials[0].value);
        QCOMPARE(landed.mode, std::optional(Mode::artistic));
        // The token has neither the line break after the opening tag nor that trailing angle
        // bracket, so a possible start of a tag must be held back until the next delta settles it.
        QCOMPARE(partials[1],
                 (OpenerPartial{OpenerPartial::OpenerToken{
                     QStringLiteral("A poem \u2014 tell me a bit about it, or paste what you have.")}}));
        QCOMPARE(partials[2], (OpenerPartial{OpenerPartial::FirstSentenceComplete{}}));
        const OpenerResponse response = std::get<OpenerPartial::Completed>(partials[3].value).response;
        QCOMPARE(response.openerText, QStringLiteral("A poem \u2014 tell me a bit about it, or paste what you have."));
        QCOMPARE(response.detectedLengthClass, std::optional(LengthClass::short_));
        QCOMPARE(harness.server.requests().first().jsonBody().value(QStringLiteral("max_tokens")).toInt(), 400);
    }

    void failedCallEndsWithItsError()
    {
        ApiClientHarness harness;
        harness.server.enqueue(
            ScriptedReply::error(400, QStringLiteral("invalid_request_error"), QStringLiteral("prompt is too long")));
        DiscoveryConversationService service(harness.client);
        auto stream = service.streamMentorTurn(interviewTurn());
        // An error status yields no partials at all, not even a completed turn; the failure is
        // found only in the stream's error, which carries the server's message.
        QVERIFY(drain(*stream).empty());
        QCOMPARE(stream->error(), std::optional(LLMError::badRequest(QStringLiteral("prompt is too long"))));
    }

    // The Word-import classifier reads the classification and lets the
    // stream go: the connection is closed without waiting for the opener.
    void droppingTheStreamClosesTheConnection()
    {
        ApiClientHarness harness;
        // The server keeps the connection open after the last event, so a close seen below has to
        // come from the client's side.
        harness.server.enqueue(
            ScriptedReply::eventStream({StreamEvents::messageStart(),
                                        StreamEvents::textDelta(QStringLiteral(
                                            "<classification><mode>narrative</mode></classification><opener>A"))})
                .endingWith(ScriptedReply::Ending::stayOpen));
        OpenerService service(harness.client);
        auto stream = service.streamOpener(OpenerInput::typed(
            QStringLiteral("The opening of a finished draft I'm bringing in from Word:\n\nIt was May.")));
        QSignalSpy available(stream.get(), &PartialStreamBase::partialsAvailable);
        QVERIFY(available.wait());
        const std::vector<OpenerPartial> partials = stream->takePartials();
        // How much of the opener has arrived by now is not fixed, so only the first partial is
        // checked and not the count.
        QVERIFY(!partials.empty());
        QVERIFY(std::holds_alternative<OpenerPartial::ClassificationLanded>(partials.front().value));
        // The spy has to exist before the stream is dropped, or the signal could pass unseen.
        QSignalSpy closed(&harness.server, &FakeMessagesServer::connectionClosed);
        stream.reset();
        QVERIFY(closed.wait());
        // Polled, because the server's count may settle a little after its signal.
        QTRY_COMPARE(harness.server.openConnections(), 0);
    }
};

QTEST_GUILESS_MAIN(TestStreams)
#include "tst_streams.moc"
