/*
 * Runs a critique request from the service through the API client to a fake server and reads back
 * what the stream collected. A reply is queued before the request starts, the test then waits for
 * the finished signal, and only after that looks at the error and takes the partials. One case
 * covers a full streamed reply and the request body sent for it, the other an HTTP error.
 */
#include "critique/engine/CritiqueService.h"

#include "ApiClientHarness.h"
#include "llm/PartialStream.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace scrivet;

class tst_service : public QObject {
    Q_OBJECT

private slots:
    // One reading through the client against the fake Messages API, with a
    // brief: the request still opens with the writer's turn.
    void endToEnd()
    {
        ApiClientHarness harness;
        // The text is cut inside the word "lands", so the readiness note comes out whole only if
        // text is carried over from one delta to the next.
        harness.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart(), StreamEvents::textDelta(QStringLiteral("<readiness>ready: it lan")),
             StreamEvents::textDelta(QStringLiteral("ds</readiness><findings></findings>")),
             StreamEvents::messageDelta(QStringLiteral("end_turn"), 12), StreamEvents::messageStop()}));
        const CritiqueService service(harness.client);
        CritiqueService::Request request;
        request.draftBody = QStringLiteral("One.\n\nTwo.");
        request.briefContext = QStringLiteral("The brief.");
        auto stream = service.stream(request);
        // The spy's wait succeeds only for a signal emitted while it runs the event loop, so the
        // spy is attached before anything else gets a chance to process events.
        QSignalSpy finished(stream.get(), &PartialStreamBase::finished);
        QVERIFY(finished.wait(10000));
        QVERIFY(!stream->error());
        const std::vector<CritiquePartial> partials = stream->takePartials();
        // The five are two text deltas, the readiness and findings sections that close in the
        // second delta, and the completion. The message delta adds no partial of its own; its stop
        // reason and token count show up in the aggregate. This check also guards the index used
        // next.
        QCOMPARE(partials.size(), std::size_t(5));
        QCOMPARE(*partials[2].as<CritiquePartial::Readiness>(),
                 (CritiquePartial::Readiness{CritiqueReadiness::ready, QStringLiteral("it lands")}));
        const CritiqueAggregate &aggregate = partials.back().as<CritiquePartial::Completed>()->aggregate;
        QCOMPARE(aggregate.stopReason, QStringLiteral("end_turn"));
        QCOMPARE(aggregate.outputTokens, 12);
        QVERIFY(aggregate.findingsClosed);

        QCOMPARE(harness.server.requests().size(), 1);
        const QJsonObject body = harness.server.requests().first().jsonBody();
        const QJsonArray messages = body.value(QStringLiteral("messages")).toArray();
        QCOMPARE(messages.size(), 3);
        QCOMPARE(messages.first().toObject().value(QStringLiteral("role")).toString(), QStringLiteral("user"));
        QCOMPARE(body.value(QStringLiteral("stream")).toBool(), true);
    }

    // A failed call ends the stream with the client's error and no completion.
    void failure()
    {
        ApiClientHarness harness;
        harness.server.enqueue(
            ScriptedReply::error(400, QStringLiteral("invalid_request_error"), QStringLiteral("Bad request.")));
        const CritiqueService service(harness.client);
        CritiqueService::Request request;
        request.draftBody = QStringLiteral("One.");
        auto stream = service.stream(request);
        QSignalSpy finished(stream.get(), &PartialStreamBase::finished);
        QVERIFY(finished.wait(10000));
        QVERIFY(stream->error());
        // Partials of other kinds would be accepted here, and so would an empty list; what must
        // not appear is a completion, which would present the failed call as a finished reading.
        for (const CritiquePartial &partial : stream->takePartials())
            QVERIFY(!partial.as<CritiquePartial::Completed>());
    }
};

QTEST_GUILESS_MAIN(tst_service)
#include "tst_service.moc"
