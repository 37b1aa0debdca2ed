/*
 * Runs the composition room's conversation against a scripted server: a turn sent by the view
 * model passes through the conversation service and the client, and the tests compare the room,
 * the stored turns and the recorded requests. Tests with a live reply queue it first, send the
 * turn, then wait for streaming to end, because the reply arrives through the event loop. Other
 * tests put turns or critique records straight into the store, or call the margin functions alone,
 * and need no reply. Harness and service are built anew before each test, while rooms that come
 * and go inside one test share them.
 */
#include "ApiClientHarness.h"
#include "CompositionFixture.h"
#include "PlainSql.h"
#include "composition/core/CompositionMargin.h"
#include "composition/services/CompositionConversationService.h"
#include "core/Text.h"
#include "llm/LLMError.h"
#include "model/conversation/CompositionTurn.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "workspace/PieceModelWork.h"

#include <QJsonArray>

using namespace scrivet;
using namespace scrivet::test;
namespace margin = CompositionMargin;

namespace {

// Packs the whole text into one complete stream, so a turn answered with it ends normally. Tests
// about cut, hanging or token-limited replies assemble their events by hand instead.
QByteArray replyStream(const QString &text)
{
    return StreamEvents::textStream({text});
}

// The user message blocks of a recorded request, joined.
QString userText(const RecordedRequest &request)
{
    // The text blocks are joined with no separator, so a phrase split over two blocks is still
    // found, and count() sees the message as one string.
    QString joined;
    // Only the last message of the request is read. A check that some text is absent therefore
    // speaks of the question being asked now, not of the turns sent before it as history.
    const QJsonArray messages = request.jsonBody().value(QStringLiteral("messages")).toArray();
    for (const QJsonValue &block : messages.last().toObject().value(QStringLiteral("content")).toArray())
        joined += block.toObject().value(QStringLiteral("text")).toString();
    return joined;
}

} // namespace

// Each test makes its own CompositionFixture as a local, so the room and its store are gone before
// the next init() replaces the harness they talked to.
class TestCompositionConversation : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiClientHarness> harness;
    // Shared, because each room a test brings up receives the same service through services(). A
    // room that returns thus talks to the same scripted server as the one before it.
    std::shared_ptr<CompositionConversationService> service;

    // Only the conversation service is filled in; the other members keep their defaults. Rooms
    // made after a relaunch need this passed again, which is why f.appear(services()) follows each
    // reopenAndAppear().
    CompositionViewModel::Services services()
    {
        CompositionViewModel::Services services;
        services.conversationService = service;
        return services;
    }

    // A room over the paragraphs of the first prompt.
    CompositionViewModel &room(CompositionFixture &f, const QStringList &paragraphs)
    {
        // The list position becomes the paragraph's order, so the first entry is paragraph 0 in
        // the store but ¶1 in a revision's scope.
        for (qsizetype i = 0; i < paragraphs.size(); ++i)
            f.paragraph(paragraphs.at(i), i, f.first);
        // QVERIFY leaves the enclosing function with a bare return, which does not compile in a
        // function that returns a reference. The void lambda takes that return, so a failed save
        // is recorded and the room is still handed back.
        [&] { QVERIFY(f.context().save()); }();
        return f.appear(services());
    }

    // Runs the event loop until the reply has ended. It cannot pass too early after a send, since
    // streaming is already on when the send returns. On a timeout the macro returns from settle()
    // alone: the failure is recorded and the calling test goes on.
    void settle(CompositionViewModel &model) { QTRY_VERIFY_WITH_TIMEOUT(!model.conversationStreaming(), 10000); }

private slots:
    void init()
    {
        // Runs before each test function and each data row, so queued replies, request counts and
        // a changed silence limit do not leak from one to the next. The service is built from the
        // new harness's client and so has to come second.
        harness = std::make_unique<ApiClientHarness>();
        service = std::make_shared<CompositionConversationService>(harness->client);
    }

    // "Tighten ¶2?" stores the writer's turn and the mentor's with its
    // revision, place and fingerprint; Apply replaces ¶2 as one named edit.
    void tightenAndApply()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        QCOMPARE(model.editorBuffer(), QStringLiteral("A\n\nB\n\nC"));
        // The reply's markup is split on arrival: the text in the reply tag becomes the turn's
        // text, the body of the revision tag its proposed revision "B2", and the paragraphs
        // attribute its scope "2".
        harness->server.enqueue(ScriptedReply::eventStream(
            {replyStream(QStringLiteral("<reply>Here it is.</reply>\n<revision paragraphs=\"2\">B2</revision>"))}));

        // The spaces at both ends are there to be trimmed: the stored turn checked below reads
        // "Tighten ¶2?" without them.
        model.setPendingConversationMessage(QStringLiteral("  Tighten \u00B62?  "));
        QVERIFY(margin::canSendConversationMessage(model));
        model.sendPendingMessage();
        // No event has been processed since the send, so these checks show that the field empties
        // and streaming starts within the call itself. A second send is refused from that moment,
        // not from the first byte of the reply.
        QCOMPARE(model.pendingConversationMessage(), QString());
        QVERIFY(model.conversationStreaming());
        QVERIFY(!margin::canSendConversationMessage(model));
        settle(model);

        // The pointers stay in use below: after the revision is applied, the same turn object is
        // asked whether it was marked.
        const QList<CompositionTurn *> turns = model.conversationTurns();
        QCOMPARE(turns.size(), 2);
        QCOMPARE(turns.at(0)->speakerRaw(), QStringLiteral("writer"));
        QCOMPARE(turns.at(0)->text(), QStringLiteral("Tighten \u00B62?"));
        QCOMPARE(turns.at(0)->orderIndex(), 0);
        QCOMPARE(turns.at(1)->speakerRaw(), QStringLiteral("mentor"));
        QCOMPARE(turns.at(1)->orderIndex(), 1);
        QCOMPARE(turns.at(1)->text(), QStringLiteral("Here it is."));
        QCOMPARE(turns.at(1)->proposedRevision(), QStringLiteral("B2"));
        QCOMPARE(turns.at(1)->revisionScopeRaw(), QStringLiteral("2"));
        // The turn remembers the draft the mentor was shown. revisionQuestion() has nothing to ask
        // below because the draft still gives this same fingerprint.
        QCOMPARE(turns.at(1)->draftFingerprint(), margin::draftFingerprint(QStringLiteral("A\n\nB\n\nC")));
        QCOMPARE(turns.at(1)->promptID(), f.first->id());
        QVERIFY(!model.conversationError());
        QVERIFY(!model.conversationTask());

        // The first request says the draft did not change.
        QCOMPARE(harness->server.requests().size(), 1);
        QVERIFY(!userText(harness->server.requests().first()).contains(QStringLiteral("edited the draft")));

        QVERIFY(!margin::revisionQuestion(model, *turns.at(1)));
        model.applyRevision(*turns.at(1));
        QCOMPARE(model.editorBuffer(), QStringLiteral("A\n\nB2\n\nC"));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments. The pending edit carries the whole new buffer along with the name of the
        // action.
        QCOMPARE(
            model.pendingUndoableEdit(),
            (CompositionViewModel::UndoableEdit{QStringLiteral("A\n\nB2\n\nC"), QStringLiteral("Apply Revision")}));
        QVERIFY(turns.at(1)->revisionApplied());
        // Applying reaches the stored paragraphs as well as the buffer, with no wait in between.
        // The blank lines of the buffer are the borders: "A\n\nB2\n\nC" is three paragraphs.
        QCOMPARE(f.stored(f.first), QStringList({QStringLiteral("A"), QStringLiteral("B2"), QStringLiteral("C")}));
        // One sentence came in with the revision, "B2", so the ledger holds one entry. The cast
        // gives both sides of the comparison the same type.
        QCOMPARE(f.piece->authorshipLedger().sentences.size(), std::size_t(1));

        // Applied once only.
        model.setEditorBuffer(QStringLiteral("A\n\nB\n\nC"));
        // The buffer again holds the very text the revision was written for, so nothing in the
        // draft stands in its way. It is the applied mark on the turn that makes this second call
        // do nothing.
        model.applyRevision(*turns.at(1));
        QCOMPARE(model.editorBuffer(), QStringLiteral("A\n\nB\n\nC"));
    }

    // The mentor's turn, however long, is in the file whole once written
    // (off the main thread), with its revision; a quit's last save takes in
    // a write still under way.
    void theRepliesTurnIsStoredWhole_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("quitAtOnce");
        // One round is 38 UTF-16 units, so 61,440 rounds and the closing "End." make 2,334,724
        // units. The curly quotes and line feeds check that neither the encoding nor the line
        // structure suffers on the way to the file.
        const QString longReply =
            QStringLiteral("The “harbour” line\nholds the morning. ").repeated(60 * 1024) + QStringLiteral("End.");
        QTest::newRow("short") << QStringLiteral("Here it is.") << false;
        QTest::newRow("long") << longReply << false;
        // The same long reply, but with no time given for its write to finish on its own.
        QTest::newRow("long, quit at once") << longReply << true;
    }

    // Compares the reply twice: first on the turn in memory once streaming has ended, then as text
    // read from the file. The second check has to wait for the write, which can still be going on
    // when the first passes.
    void theRepliesTurnIsStoredWhole()
    {
        QFETCH(QString, reply);
        QFETCH(bool, quitAtOnce);
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A"), QStringLiteral("B")});
        harness->server.enqueue(ScriptedReply::eventStream(
            {replyStream(QStringLiteral("<reply>%1</reply>\n<revision paragraphs=\"2\">B2</revision>").arg(reply))}));
        QVERIFY(model.sendTurn(QStringLiteral("Tighten it?")));
        settle(model);
        QCOMPARE(model.conversationTurns().size(), 2);
        QCOMPARE(model.conversationTurns().at(1)->text(), reply);
        // In the quit case nothing runs the event loop between this call and the checks below, so
        // the write has to be complete when the call returns. In the other case the test polls
        // until the context reports no unsaved changes.
        if (quitAtOnce)
            f.workspace().applicationWillTerminate();
        else
            QTRY_VERIFY(!f.context().hasChanges());
        QVERIFY(!f.context().isWriting());
        QVERIFY(!f.context().hasChanges());
        // Opens the file by its path and reads with plain SQL, so the comparison sees what was
        // written and not the objects the context holds in memory.
        PlainSql file(f.workspaceFixture.path());
        QCOMPARE(file.texts(QStringLiteral("SELECT text FROM CompositionTurn WHERE speakerRaw = 'mentor'")),
                 QStringList{reply});
        QCOMPARE(file.texts(QStringLiteral("SELECT proposedRevision FROM CompositionTurn WHERE speakerRaw = 'mentor'")),
                 QStringList{QStringLiteral("B2")});
    }

    // Overloaded four times: the writer's turn stays, one sentence shows.
    void overloadedLeavesTheWritersTurn()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        // Four replies are needed because the client repeats an overloaded request by itself; the
        // count below shows four requests for one turn. Only after the last one does the room
        // report the failure.
        for (int i = 0; i < 4; ++i)
            harness->server.enqueue(
                ScriptedReply::error(529, QStringLiteral("overloaded_error"), QStringLiteral("Overloaded")));
        QVERIFY(model.sendTurn(QStringLiteral("Hello?")));
        settle(model);
        QCOMPARE(harness->server.requests().size(), 4);
        QCOMPARE(model.conversationTurns().size(), 1);
        QCOMPARE(model.conversationTurns().first()->speakerRaw(), QStringLiteral("writer"));
        // The piece's stored turns are checked beside the room's list, so a mentor turn left
        // behind in the store but not shown would be noticed.
        QCOMPARE(f.piece->compositionTurns().size(), 1);
        QVERIFY(model.conversationError());
        QVERIFY(!model.conversationError()->isEmpty());
        QVERIFY(!model.conversationError()->contains(QLatin1Char('\n')));
        QVERIFY(!model.conversationTask());
    }

    // A failed reply can be asked for again: the writer's turn is not sent
    // twice, the request carries it once, and the reply lands after it.
    void tryAgainAsksForTheFailedReplyOnce()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        // With nothing asked yet there is nothing to ask again.
        QVERIFY(!margin::canRetryReply(model));
        // One queued error is enough for this turn to fail with the sentence of its status, unlike
        // the overloaded case, which is queued four times.
        harness->server.enqueue(ScriptedReply::error(500, QStringLiteral("api_error"), QStringLiteral("Boom")));
        QVERIFY(model.sendTurn(QStringLiteral("Hello?")));
        settle(model);
        QCOMPARE(model.conversationError(), QStringLiteral("Server error 500."));
        QVERIFY(margin::canRetryReply(model));

        harness->server.enqueue(ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>Hi.</reply>"))}));
        QVERIFY(margin::retryReply(model));
        QVERIFY(model.conversationStreaming());
        QVERIFY(!model.conversationError());
        // While the second attempt runs, the offer is gone and another call returns false, so
        // pressing twice does not ask twice.
        QVERIFY(!margin::canRetryReply(model));
        QVERIFY(!margin::retryReply(model));
        settle(model);
        QVERIFY(!model.conversationError());
        const QList<CompositionTurn *> turns = model.conversationTurns();
        QCOMPARE(turns.size(), 2);
        QCOMPARE(turns.at(0)->text(), QStringLiteral("Hello?"));
        QCOMPARE(turns.at(1)->text(), QStringLiteral("Hi."));
        QCOMPARE(f.piece->compositionTurns().size(), 2);
        // The question is stored already when the retry builds its request. Adding it again as a
        // new message would give a count of 2 here.
        QCOMPARE(userText(harness->server.requests().last()).count(QStringLiteral("Hello?")), 1);
        QVERIFY(!margin::canRetryReply(model));
    }

    // A reply that goes quiet is ended by the client's silence limit: the
    // turn fails with its sentence and "Try again", and the field is free.
    void aQuietReplyEndsWithTryAgain()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        // The limit is cut to 300 ms to keep the test short. The server sends one opening event
        // and then holds the connection open, so the silence limit is what ends the reply, not a
        // closed connection.
        harness->client.setStreamSilenceLimit(std::chrono::milliseconds(300));
        harness->server.enqueue(
            ScriptedReply::eventStream({StreamEvents::messageStart()}).endingWith(ScriptedReply::Ending::stayOpen));
        QVERIFY(model.sendTurn(QStringLiteral("Still there?")));
        settle(model);
        // The expected sentence comes from the same function that words client errors, so
        // rewording it does not break this test.
        QCOMPARE(model.conversationError(), userMessageForLLMError(LLMError::stalled(1)));
        QVERIFY(margin::canRetryReply(model));
        QCOMPARE(model.conversationTurns().size(), 1);
        model.setPendingConversationMessage(QStringLiteral("Hello?"));
        QVERIFY(margin::canSendConversationMessage(model));
    }

    // In each row either "kept" or "sentence" has a value: text that arrived becomes a mentor turn
    // and needs no message, while a reply without text leaves the question unanswered and has to
    // say why.
    void stopEndsTheReplyOnItsWay_data()
    {
        QTest::addColumn<QByteArray>("arrived");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<std::optional<QString>>("sentence");
        // The opening event carries no text, so this row counts as nothing arrived although the
        // stream had begun.
        QTest::newRow("nothing arrived") << StreamEvents::messageStart() << QString()
                                         << std::optional(margin::stoppedReplySentence);
        QTest::newRow("part of the reply arrived")
            << StreamEvents::messageStart() +
                StreamEvents::textDelta(QStringLiteral("<reply>Say what the counting taught you.</reply>"))
            << QStringLiteral("Say what the counting taught you.") << std::optional<QString>();
    }

    // Stop frees the field at once; what arrived is kept as a left room
    // keeps it, and a reply of which nothing was kept says it was stopped,
    // with "Try again".
    void stopEndsTheReplyOnItsWay()
    {
        QFETCH(QByteArray, arrived);
        QFETCH(QString, kept);
        QFETCH(std::optional<QString>, sentence);
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        // With no reply on its way, stopping reports false.
        QVERIFY(!model.stopReply());
        harness->server.enqueue(ScriptedReply::eventStream({arrived}).endingWith(ScriptedReply::Ending::stayOpen));
        QVERIFY(model.sendTurn(QStringLiteral("Still there?")));
        // The request has to be at the server, and the events it sent taken in, before the stop.
        // Otherwise the row with partial text could be stopped while there is still nothing to
        // keep.
        QTRY_COMPARE(harness->server.requests().size(), 1);
        drainEvents();
        QVERIFY(model.stopReply());
        // Checked with no event processed since the stop: the room is free at once, although the
        // work behind the reply may still be finishing.
        QVERIFY(!model.conversationStreaming());
        model.setPendingConversationMessage(QStringLiteral("Hello?"));
        QVERIFY(margin::canSendConversationMessage(model));
        // The reply runs as work of the piece, under a key made of a fixed prefix and the prompt's
        // id without braces. The turn count is checked after this work has ended, since keeping
        // the partial text is part of it.
        QTRY_VERIFY(!f.workspace().pieceWork().isRunning(
            f.piece->id(), QStringLiteral("composition.reply/") + f.first->id().toString(QUuid::WithoutBraces)));
        drainEvents();
        // The scripted server would hold the connection open, so a count of 0 shows that the
        // client's side let go of it.
        QTRY_COMPARE(harness->server.openConnections(), 0);
        // With nothing kept there is just the writer's turn; with text kept the mentor's turn
        // makes two.
        QCOMPARE(model.conversationTurns().size(), kept.isEmpty() ? 1 : 2);
        if (!kept.isEmpty())
            QCOMPARE(model.conversationTurns().last()->text(), kept);
        QCOMPARE(model.conversationError(), sentence);
        QCOMPARE(margin::canRetryReply(model), sentence.has_value());
        QVERIFY(!model.conversationStreaming());

        // The room shown again after a trip elsewhere, and after a relaunch,
        // still says the writer stopped it, never that Scrivet closed.
        model.setPendingConversationMessage(QString());
        CompositionViewModel &back = f.appear(services());
        QCOMPARE(back.conversationError(), sentence);
        f.reopenAndAppear();
        // From here the test uses the new room alone; references to the rooms before the relaunch
        // are not touched again.
        CompositionViewModel &relaunched = f.appear(services());
        QCOMPARE(relaunched.conversationError(), sentence);
        QCOMPARE(margin::canRetryReply(relaunched), sentence.has_value());
        // The row with kept text ends here, as its question has an answer and there is nothing to
        // ask again.
        if (!sentence)
            return;
        // Asked again and cut by a quit, it no longer reads as stopped.
        harness->server.enqueue(
            ScriptedReply::eventStream({StreamEvents::messageStart()}).endingWith(ScriptedReply::Ending::stayOpen));
        QVERIFY(margin::retryReply(relaunched));
        // Request 2 is the retry. Waiting for it makes sure the relaunch below interrupts a reply
        // that was really asked for, so the earlier stop no longer explains why the answer is
        // absent.
        QTRY_COMPARE(harness->server.requests().size(), 2);
        f.reopenAndAppear();
        QCOMPARE(f.appear(services()).conversationError(), std::optional(margin::cutByQuitSentence));
    }

    // A failed reply stays with its question when the writer writes on: its
    // sentence and "Try again" move under that turn, and the reply asked
    // again answers that question and is placed right after it.
    void anEarlierFailureStaysWithItsTurn()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        harness->server.enqueue(ScriptedReply::error(500, QStringLiteral("api_error"), QStringLiteral("Boom")));
        QVERIFY(model.sendTurn(QStringLiteral("First?")));
        settle(model);
        // Failures are filed under the id of the writer's turn they belong to. The id is kept here
        // because the turn's place in the list changes its neighbours later on.
        const QUuid first = model.conversationTurns().first()->id();
        QCOMPARE(model.replyFailure(first)->sentence, QStringLiteral("Server error 500."));

        harness->server.enqueue(ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>Second.</reply>"))}));
        QVERIFY(model.sendTurn(QStringLiteral("Second?")));
        // The failure leaves conversationError() as soon as the next turn is sent, before that
        // turn has an answer. It cannot be retried yet either, since a reply is already running.
        QVERIFY(!model.conversationError());
        QVERIFY(!margin::canRetryReply(model, first));
        settle(model);
        // The second question's success does not clear the first one's failure.
        QCOMPARE(model.replyFailures().size(), 1);
        QCOMPARE(model.replyFailures().first().ask.writerTurnID, first);
        QCOMPARE(model.replyFailures().first().sentence, QStringLiteral("Server error 500."));
        QVERIFY(!model.conversationError());
        // Without an id, canRetryReply() looks at the end of the conversation, which is answered.
        // With the id it finds the older failure, so the two calls differ on purpose.
        QVERIFY(!margin::canRetryReply(model));
        QVERIFY(margin::canRetryReply(model, first));

        harness->server.enqueue(
            ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>About the first.</reply>"))}));
        QVERIFY(margin::retryReply(model, first));
        // The entry goes when the retry starts, not when it succeeds.
        QVERIFY(model.replyFailures().isEmpty());
        settle(model);
        // The message sent has to end at the question being answered. If it also held "Second?",
        // the mentor would be replying to a later point of the conversation.
        const QString asked = userText(harness->server.requests().last());
        QVERIFY(asked.contains(QStringLiteral("First?")));
        QVERIFY(!asked.contains(QStringLiteral("Second?")));
        QStringList texts;
        for (const CompositionTurn *turn : model.conversationTurns())
            texts.append(turn->text());
        // The late answer goes in at position 1, between its question and the second one, although
        // it was the last to arrive. Appending it would put "About the first." at the end.
        QCOMPARE(texts,
                 (QStringList{QStringLiteral("First?"), QStringLiteral("About the first."), QStringLiteral("Second?"),
                              QStringLiteral("Second.")}));
        // The stored order is the one shown, so a room that comes back shows it too.
        CompositionViewModel &back = f.appear(services());
        QStringList reloaded;
        for (const CompositionTurn *turn : back.conversationTurns())
            reloaded.append(turn->text());
        QCOMPARE(reloaded, texts);
        QVERIFY(!back.conversationError());
    }

    // An earlier failure asked again that fails again stays under its turn.
    void anEarlierFailureThatFailsAgainStaysPut()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        harness->server.enqueue(ScriptedReply::error(500, QStringLiteral("api_error"), QStringLiteral("Boom")));
        QVERIFY(model.sendTurn(QStringLiteral("First?")));
        settle(model);
        const QUuid first = model.conversationTurns().first()->id();
        harness->server.enqueue(ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>Second.</reply>"))}));
        QVERIFY(model.sendTurn(QStringLiteral("Second?")));
        settle(model);
        // A different error is used this time, so the sentence below can only come from the second
        // attempt and not from a leftover of the first. Four replies cover the client's own
        // repeats.
        for (int i = 0; i < 4; ++i)
            harness->server.enqueue(
                ScriptedReply::error(529, QStringLiteral("overloaded_error"), QStringLiteral("Overloaded")));
        QVERIFY(margin::retryReply(model, first));
        settle(model);
        QCOMPARE(model.replyFailures().size(), 1);
        QCOMPARE(model.replyFailures().first().sentence, QStringLiteral("Anthropic is overloaded. Try again."));
        QVERIFY(margin::canRetryReply(model, first));
        // The end of the conversation is still answered, so the room-wide error stays empty even
        // though an older turn has failed twice.
        QVERIFY(!model.conversationError());
        // The turns are "First?", "Second?" and "Second."; the failed retry adds none.
        QCOMPARE(model.conversationTurns().size(), 3);
    }

    // The rows vary who spoke last. A question counts as cut when the writer's turn ends the list;
    // an earlier question that was answered, or a lone mentor turn, does not.
    void anUnansweredQuestionAtLoad_data()
    {
        QTest::addColumn<QStringList>("speakers");
        QTest::addColumn<std::optional<QString>>("sentence");
        QTest::newRow("answered") << QStringList{QStringLiteral("writer"), QStringLiteral("mentor")}
                                  << std::optional<QString>();
        QTest::newRow("the mentor spoke last") << QStringList{QStringLiteral("mentor")} << std::optional<QString>();
        QTest::newRow("cut by a quit") << QStringList{QStringLiteral("writer"), QStringLiteral("mentor"),
                                                      QStringLiteral("writer")}
                                       << std::optional(margin::cutByQuitSentence);
    }

    // After a relaunch the writer's last question with no reply after it
    // says its reply was cut, and "Try again" asks for it.
    void anUnansweredQuestionAtLoad()
    {
        QFETCH(QStringList, speakers);
        QFETCH(std::optional<QString>, sentence);
        CompositionFixture f;
        for (qsizetype i = 0; i < speakers.size(); ++i) {
            // The turns are put straight into the store to stand for an earlier run, since no
            // request was ever made for them. The context takes ownership and returns the pointer
            // used to attach the turn to the piece.
            auto *turn = f.context().insert(std::make_unique<CompositionTurn>(
                speakers.at(i), QStringLiteral("Turn %1").arg(i), i, f.first->id(), std::nullopt, false, f.clock()));
            turn->project.set(f.piece);
        }
        QVERIFY(f.context().save());
        f.reopenAndAppear();
        CompositionViewModel &model = f.appear(services());
        // Noticing the cut adds no turn; the sentence is worked out from the stored turns and
        // shown beside them.
        QCOMPARE(model.conversationTurns().size(), speakers.size());
        QCOMPARE(model.conversationError(), sentence);
        QCOMPARE(margin::canRetryReply(model), sentence.has_value());
        // The rest applies to the cut question alone: its retry has to work although this run of
        // the program never sent it.
        if (!sentence)
            return;
        harness->server.enqueue(ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>Here.</reply>"))}));
        QVERIFY(margin::retryReply(model));
        settle(model);
        QVERIFY(!model.conversationError());
        QCOMPARE(model.conversationTurns().last()->text(), QStringLiteral("Here."));
    }

    // A reply that failed while no room showed the piece is told by the
    // room that comes back, in place of the sentence of a quit.
    void aFailureWhileTheRoomWasGoneIsToldWhenItComesBack()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        ScriptedReply failure = ScriptedReply::error(500, QStringLiteral("api_error"), QStringLiteral("Boom"));
        // The delay holds the error back until the room is gone. Without it the failure might
        // still reach the room, and the test would check the ordinary case.
        failure.pieces.first().delayMs = 300;
        harness->server.enqueue(failure);
        QVERIFY(model.sendTurn(QStringLiteral("Still there?")));
        // Destroys the room, so the reference "model" is dead from here on. The reply goes on,
        // because its work belongs to the workspace and is waited for there.
        f.model.reset();
        const QString kind = QStringLiteral("composition.reply/") + f.first->id().toString(QUuid::WithoutBraces);
        QTRY_VERIFY_WITH_TIMEOUT(!f.workspace().pieceWork().isRunning(f.piece->id(), kind), 10000);
        CompositionViewModel &back = f.appear(services());
        // The writer's turn is last and unanswered, which alone would read as cut by a quit. The
        // recorded failure has to win over that guess.
        QCOMPARE(back.conversationError(), QStringLiteral("Server error 500."));
        QVERIFY(margin::canRetryReply(back));
    }

    // A reply that finishes after a switch of prompt is filed under the
    // prompt it was asked from and stays out of the open prompt's list.
    void lateReplyLandsUnderItsOwnPrompt()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        harness->server.enqueue(ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>Late.</reply>"))}, 200));
        QVERIFY(model.sendTurn(QStringLiteral("First?")));
        // No event is processed between the send and the reload, so the reply cannot have landed
        // before the switch.
        f.workspace().setActivePrompt(f.second);
        model.loadFromProject(*f.piece);
        QCOMPARE(model.conversationTurns().size(), 0);
        // The wait has to cover the reply asked under the former prompt too: the stored count
        // below is read directly after it and already expects the mentor's turn.
        settle(model);
        QCOMPARE(model.conversationTurns().size(), 0);
        // The piece's list spans its prompts, while the room's list shows the open prompt. That is
        // why two turns exist here and the room shows none.
        QList<CompositionTurn *> stored = f.piece->compositionTurns();
        QCOMPARE(stored.size(), 2);
        for (const CompositionTurn *turn : stored)
            QCOMPARE(turn->promptID(), f.first->id());
    }

    // Leaving the room mid-reply ends the turn: nothing spins, the writer's
    // turn stays, and a new message can be sent.
    void leavingEndsTheTurn()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        harness->server.enqueue(
            ScriptedReply::eventStream({StreamEvents::messageStart()}).endingWith(ScriptedReply::Ending::stayOpen));
        QVERIFY(model.sendTurn(QStringLiteral("Still there?")));
        // Waits until the request is out, so that leaving interrupts a reply under way and not a
        // send that has not begun.
        QTRY_COMPARE(harness->server.requests().size(), 1);
        model.flushOnDisappear();
        QVERIFY(!model.conversationStreaming());
        QVERIFY(!model.conversationTask());
        drainEvents();
        // No text had arrived, so there is nothing to keep and the writer's turn stands alone.
        // Leaving is not reported as an error either.
        QCOMPARE(model.conversationTurns().size(), 1);
        QVERIFY(!model.conversationError());
        harness->server.enqueue(ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>Yes.</reply>"))}));
        QVERIFY(model.sendTurn(QStringLiteral("Again?")));
        settle(model);
        // The three turns are "Still there?", "Again?" and "Yes.": the unanswered question stays
        // and does not block the next one.
        QCOMPARE(model.conversationTurns().size(), 3);
    }

    // The room is left (and goes) after part of the reply arrived: what
    // arrived is stored as the mentor's turn of the piece it was asked for,
    // and the room that comes back shows it.
    void aReplyLeftMidwayKeepsWhatArrived()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        // The reply's closing tag arrives but the stream's stop event does not, so the client
        // cannot take the reply as finished when the room goes.
        harness->server.enqueue(ScriptedReply::eventStream({StreamEvents::messageStart(),
                                                            StreamEvents::textDelta(QStringLiteral(
                                                                "<reply>Say what the counting taught you.</reply>"))})
                                    .endingWith(ScriptedReply::Ending::stayOpen));
        QVERIFY(model.sendTurn(QStringLiteral("Still there?")));
        QTRY_VERIFY_WITH_TIMEOUT(
            f.workspace().pieceWork().isRunning(
                f.piece->id(), QStringLiteral("composition.reply/") + f.first->id().toString(QUuid::WithoutBraces)) &&
                harness->server.requests().size() == 1,
            10000);
        // Takes in the bytes already sent, so that part of the reply is in hand before the room is
        // left.
        drainEvents();
        model.flushOnDisappear();
        f.model.reset();
        // Polls the piece because the room no longer exists. The count reaching 2 shows that the
        // partial reply is stored with no view model alive to do it.
        QTRY_VERIFY_WITH_TIMEOUT(f.piece->compositionTurns().size() == 2, 10000);

        CompositionViewModel &back = f.appear(services());
        QCOMPARE(back.conversationTurns().size(), 2);
        QVERIFY(back.conversationTurns().last()->text().startsWith(QStringLiteral("Say what the counting")));
        // The prompt's id is optional on a turn, so the expected id is wrapped to compare like
        // with like.
        QCOMPARE(back.conversationTurns().last()->promptID(), std::optional(f.first->id()));
    }

    // The field keeps its text when the turn could not be stored.
    void refusedSendKeepsTheField()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        // Without an active project the turn cannot be stored. Storing comes before asking, so no
        // request may reach the server, which the count of 0 below confirms.
        f.workspace().setActiveProject(nullptr);
        model.setPendingConversationMessage(QStringLiteral("Still here"));
        QVERIFY(!margin::sendPendingMessage(model));
        QCOMPARE(model.pendingConversationMessage(), QStringLiteral("Still here"));
        QCOMPARE(harness->server.requests().size(), 0);
    }

    // The field sent while the proposal waits for a note becomes its note.
    void awaitedNoteIsNoTurn()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        // The proposal is set by hand in its waiting state. No reply is queued, because text sent
        // now goes to the proposal and not to the mentor.
        CompositionViewModel::DraftProposal proposal;
        proposal.id = QUuid::createUuid();
        proposal.awaitingNote = true;
        model.setDraftProposal(proposal);
        model.setPendingConversationMessage(QStringLiteral(" keep the end "));
        model.sendPendingMessage();
        // The note is trimmed like a message would be, the waiting flag drops and the field
        // empties, all within the send.
        QCOMPARE(model.draftProposal()->note, QStringLiteral("keep the end"));
        QVERIFY(!model.draftProposal()->awaitingNote);
        QCOMPARE(model.pendingConversationMessage(), QString());
        QCOMPARE(model.conversationTurns().size(), 0);
    }

    // A cut-off revision: the reply is stored without it and one sentence shows.
    void cutOffRevision()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A"), QStringLiteral("B")});
        // Built by hand so that the stream ends in good order but with the token limit as its stop
        // reason, while the revision tag is still open. The finished reply tag before it is kept.
        QByteArray stream = StreamEvents::messageStart();
        stream +=
            StreamEvents::textDelta(QStringLiteral("<reply>Try this.</reply><revision paragraphs=\"1\">A longer"));
        stream += StreamEvents::messageDelta(QStringLiteral("max_tokens"), 5);
        stream += StreamEvents::messageStop();
        harness->server.enqueue(ScriptedReply::eventStream({stream}));
        QVERIFY(model.sendTurn(QStringLiteral("Rewrite ¶1")));
        settle(model);
        QCOMPARE(model.conversationTurns().size(), 2);
        // The half revision "A longer" must not be offered, since applying it would replace ¶1
        // with a fragment.
        QVERIFY(!model.conversationTurns().last()->proposedRevision());
        QCOMPARE(model.conversationError(),
                 QStringLiteral("The suggested revision was cut off before it finished \u2014 ask again for it, or for "
                                "a smaller piece."));
    }

    // A stream that ends before its stop event: the reply as far as it came,
    // without its tag, stored and shown with the sentence of a broken-off
    // response.
    void cutReplyKeepsWhatArrived()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("A")});
        // Here the stream simply ends: no stop reason, no stop event and no closing reply tag. The
        // text is kept up to its last comma, with the opening tag stripped.
        harness->server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart() +
             StreamEvents::textDelta(QStringLiteral("<reply>Say what the counting taught you,"))}));
        QVERIFY(model.sendTurn(QStringLiteral("What now?")));
        settle(model);
        QCOMPARE(model.conversationTurns().size(), 2);
        QCOMPARE(model.conversationTurns().last()->text(), QStringLiteral("Say what the counting taught you,"));
        QCOMPARE(model.conversationError(), QStringLiteral("The response broke off partway. Try again."));
    }

    // A scoped revision on a draft changed since asks first.
    void changedDraftAsksFirst()
    {
        CompositionFixture f;
        CompositionViewModel &model =
            room(f,
                 {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D"),
                  QStringLiteral("E"), QStringLiteral("F"), QStringLiteral("G"), QStringLiteral("H")});
        // The scope 7-8 names G and H in the draft as it stands when the question is sent.
        harness->server.enqueue(ScriptedReply::eventStream(
            {replyStream(QStringLiteral("<reply>Ok.</reply><revision paragraphs=\"7-8\">New ending.</revision>"))}));
        QVERIFY(model.sendTurn(QStringLiteral("End?")));
        settle(model);
        CompositionTurn &turn = *model.conversationTurns().last();
        // Typing a paragraph in front moves the others down by one: G goes from ¶7 to ¶8 and H
        // from ¶8 to ¶9. The scope is still "7-8", which is why the draft's fingerprint has to be
        // compared first.
        f.type(QStringLiteral("New start.\n\n") + model.editorBuffer());
        const std::optional<margin::RevisionQuestion> question = margin::revisionQuestion(model, turn);
        QVERIFY(question);
        QCOMPARE(question->text,
                 QStringLiteral("The draft changed since this revision was written \u2014 replace \u00B67\u2013\u00B68 "
                                "anyway?"));
        QCOMPARE(question->confirmLabel, QStringLiteral("Replace anyway"));
        QCOMPARE(question->cancelLabel, QStringLiteral("Cancel"));
        const QString before = model.editorBuffer();
        // Applying without an answer to the question changes neither the buffer nor the turn, so
        // the revision is still there to confirm.
        model.applyRevision(turn);
        QCOMPARE(model.editorBuffer(), before);
        QVERIFY(!turn.revisionApplied());
        // The last argument says the writer confirmed. The scope is then taken literally against
        // the draft as it is now.
        margin::applyRevision(model, turn, true);
        QVERIFY(turn.revisionApplied());
        // The numbers now name F and G: what the question warned of.
        QVERIFY(model.editorBuffer().endsWith(QStringLiteral("E\n\nNew ending.\n\nH")));
    }

    // A passage revision replaces exactly the passage: the lines after it stay.
    void passageRevisionReplacesExactlyThePassage_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QString>("expected");
        // The passage is one line inside a paragraph. Its line feed belongs to the text after it
        // and has to stay, or "Second." would run into "Next line stays."
        QTest::newRow("two lines for one")
            << QStringLiteral("One line.\nNext line stays.\n\nPara two.") << QStringLiteral("One line.")
            << QStringLiteral("First.\nSecond.") << QStringLiteral("First.\nSecond.\nNext line stays.\n\nPara two.");
        QTest::newRow("whole paragraph keeps the next")
            << QStringLiteral("Alpha beta.\n\nGamma.") << QStringLiteral("Alpha beta.")
            << QStringLiteral("Alpha.\nBeta.") << QStringLiteral("Alpha.\nBeta.\n\nGamma.");
        // The passage occurs twice. The first match is replaced and the second is left alone,
        // giving "z. x y."
        QTest::newRow("first occurrence") << QStringLiteral("x y. x y.") << QStringLiteral("x y.")
                                          << QStringLiteral("z.") << QStringLiteral("z. x y.");
    }

    void passageRevisionReplacesExactlyThePassage()
    {
        QFETCH(QString, buffer);
        QFETCH(QString, passage);
        QFETCH(QString, revision);
        QFETCH(QString, expected);
        CompositionFixture f;
        CompositionViewModel &model = f.appear(services());
        f.type(buffer);
        // The turn carries the quoted passage and no paragraph scope, so placement has to search
        // the buffer for that text. It is inserted directly, as no request is needed to test this.
        auto *turn = f.context().insert(std::make_unique<CompositionTurn>(
            QStringLiteral("mentor"), QStringLiteral("Try."), 0, f.first->id(), passage, false, f.clock()));
        turn->project.set(f.piece);
        turn->proposedRevision.set(revision);
        model.applyRevision(*turn);
        QCOMPARE(model.editorBuffer(), expected);
        QCOMPARE(model.pendingUndoableEdit()->actionName, QStringLiteral("Apply Revision"));
        QVERIFY(turn->revisionApplied());
    }

    // The log line of an applied revision counts the buffer's characters
    // before and after, also where characters join (marks, flags, emoji,
    // CR LF) and after the buffer changed in between.
    void revisionLogCountsTheBuffersCharacters_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<QString>("passage");
        QTest::addColumn<QString>("revision");
        QTest::newRow("plain") << u"Alpha beta.\n\nGamma.\n\nDelta."_qs << u"Gamma."_qs << u"Gamma, again."_qs;
        // Characters here span several code units: the flag is 4 UTF-16 units and one character,
        // the joined emoji 5 units and one character. The third paragraph starts with a combining
        // mark, so counting pieces apart from the text before them can give a different sum.
        QTest::newRow("marks and emoji")
            << u"Cafe\u0301 \U0001F1EB\U0001F1F7.\n\n\U0001F469\u200D\U0001F4BB works.\n\n\u0301 late."_qs
            << u"works"_qs << u"wo\u0308rks \U0001F3FD"_qs;
        // CR LF is one character when counted by graphemes, and the paragraph breaks mix it with
        // bare line feeds. The final lone CR covers the end of the buffer.
        QTest::newRow("carriage returns") << u"One.\r\n\r\nTwo.\r\n\nThree.\r"_qs << u"Two."_qs << u"Deux."_qs;
        // Runs of empty lines at the start, middle and end check that blank paragraphs are counted
        // as they stand in the buffer and not tidied away.
        QTest::newRow("blank paragraphs") << u"\n\nOne.\n\n\n\n\nTwo.\n\n"_qs << u"Two."_qs << u"Zwei."_qs;
    }
    void revisionLogCountsTheBuffersCharacters()
    {
        QFETCH(QString, buffer);
        QFETCH(QString, passage);
        QFETCH(QString, revision);
        CompositionFixture f;
        CompositionViewModel &model = f.appear(services());
        // A failed check inside the lambda returns from the lambda alone, so the second
        // application below still runs after a failure in the first.
        const auto apply = [&](const QString &from, const QString &to) {
            auto *turn = f.context().insert(std::make_unique<CompositionTurn>(
                QStringLiteral("mentor"), QStringLiteral("Try."), 0, f.first->id(), from, false, f.clock()));
            turn->project.set(f.piece);
            turn->proposedRevision.set(to);
            // Copied before applying, because the log line gives the count of the old buffer,
            // which is gone afterwards.
            const QString before = model.editorBuffer();
            // Has to exist before the revision is applied in order to catch its line. Being local
            // to the lambda, it gives the second application a capture of its own, so one line is
            // expected each time.
            LogCapture log;
            model.applyRevision(*turn);
            QVERIFY(turn->revisionApplied());
            const QStringList lines = log.texts(QStringLiteral("paragraph-diag")).filter(u"applyRevisionExpansion"_qs);
            QCOMPARE(lines.size(), 1);
            // The expected counts are taken afresh over the whole buffer, so a count pieced
            // together from parts must agree with a full one.
            QVERIFY2(lines.first().endsWith(QStringLiteral("bufferBefore=%1 bufferAfter=%2")
                                                .arg(text::graphemeCount(before))
                                                .arg(text::graphemeCount(model.editorBuffer()))),
                     qPrintable(lines.first()));
        };
        f.type(buffer);
        apply(passage, revision);
        // The buffer grows between the two applications, by text with a combining mark of its own.
        // A count carried over from the first would now be wrong. The second then swaps the
        // revision back to the passage.
        f.type(model.editorBuffer() + QStringLiteral("\n\nAn e\u0301nding."));
        apply(revision, passage);
    }

    // The five sentences of a revision that cannot be placed.
    void unplacedRevisions_data()
    {
        QTest::addColumn<QString>("buffer");
        QTest::addColumn<std::optional<QString>>("scope");
        QTest::addColumn<std::optional<QString>>("passage");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QString>("sentence");
        const QString a = QStringLiteral("Alpha.\n\nBeta.");
        // The draft has two paragraphs, so a scope of 2-3 reaches past its end. The whole revision
        // is refused, not placed on ¶2 alone.
        QTest::newRow("outside") << a << std::optional<QString>(QStringLiteral("2-3")) << std::optional<QString>()
                                 << QStringLiteral("x")
                                 << QStringLiteral("Couldn't place that revision \u2014 the paragraphs it names aren't "
                                                   "in the draft anymore. You can copy it in by hand.");
        QTest::newRow("no place") << a << std::optional<QString>() << std::optional<QString>() << QStringLiteral("x")
                                  << QStringLiteral("This revision doesn't say which part of the draft it replaces, so "
                                                    "I can't place it. Copy what you want from it, or highlight the "
                                                    "passage and ask again.");
        // "soon" cannot be read as paragraph numbers, so the passage decides, and "Gamma." is
        // nowhere in the draft. The sentence is therefore the one about a changed passage.
        QTest::newRow("unreadable scope, passage gone")
            << a << std::optional<QString>(QStringLiteral("soon")) << std::optional<QString>(QStringLiteral("Gamma."))
            << QStringLiteral("x")
            << QStringLiteral("Couldn't place that revision \u2014 the passage has changed since it was written. You "
                              "can copy it in by hand.");
        QTest::newRow("several paragraphs")
            << a << std::optional<QString>() << std::optional<QString>(QStringLiteral("Beta."))
            << QStringLiteral("B.\n\nC.")
            << QStringLiteral("Scrivet's revision isn't shaped like a clean replacement \u2014 it returned several "
                              "paragraphs for a single-paragraph passage. The card stayed in place; you can copy what "
                              "you want from it by hand.");
        // 16 characters is one more than three times the 5 of "Beta."; the shape test uses the
        // same proportion with 301 for 100.
        QTest::newRow("too long") << a << std::optional<QString>() << std::optional<QString>(QStringLiteral("Beta."))
                                  << QStringLiteral("x").repeated(16)
                                  << QStringLiteral("Scrivet's revision isn't shaped like a clean replacement \u2014 "
                                                    "it's 16 characters for a 5-character passage. The card stayed in "
                                                    "place; you can copy what you want from it by hand.");
    }

    // A refusal appears as the conversation's error, leaves the buffer as it was and does not mark
    // the turn applied, so its card can still be used.
    void unplacedRevisions()
    {
        QFETCH(QString, buffer);
        QFETCH(std::optional<QString>, scope);
        QFETCH(std::optional<QString>, passage);
        QFETCH(QString, revision);
        QFETCH(QString, sentence);
        CompositionFixture f;
        CompositionViewModel &model = f.appear(services());
        f.type(buffer);
        auto *turn = f.context().insert(std::make_unique<CompositionTurn>(
            QStringLiteral("mentor"), QStringLiteral("Try."), 0, f.first->id(), passage, false, f.clock()));
        turn->project.set(f.piece);
        turn->proposedRevision.set(revision);
        turn->revisionScopeRaw.set(scope);
        model.applyRevision(*turn);
        QCOMPARE(model.conversationError(), sentence);
        QCOMPARE(model.editorBuffer(), buffer);
        QVERIFY(!turn->revisionApplied());
    }

    // The rows place a revision in a two-paragraph draft, A and B. An expected value of nullopt
    // means the function gives no result at all, as opposed to an unchanged list.
    void scopedPlacement_data()
    {
        QTest::addColumn<RevisionScope>("scope");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<std::optional<QStringList>>("expected");
        // Wraps the items in an optional so their type matches the column, which QFETCH requires.
        const auto list = [](std::initializer_list<const char *> items) {
            QStringList out;
            for (const char *item : items)
                out.append(QString::fromUtf8(item));
            return std::optional<QStringList>(out);
        };
        // insertAfter counts the paragraphs in front of the new one: 0 puts it before A, and 2
        // puts it after B.
        QTest::newRow("before the first")
            << RevisionScope::insertAfter(0) << QStringLiteral("N") << list({"N", "A", "B"});
        QTest::newRow("after the last") << RevisionScope::insertAfter(2) << QStringLiteral("N")
                                        << list({"A", "B", "N"});
        QTest::newRow("outside") << RevisionScope::replace(2, 3) << QStringLiteral("N") << std::optional<QStringList>();
        // One paragraph may become several: ¶2 is replaced by the three that the blank lines
        // separate, so B gives way to X, Y and Z.
        QTest::newRow("three for one") << RevisionScope::replace(2, 2) << QStringLiteral("X\n\nY\n\nZ")
                                       << list({"A", "X", "Y", "Z"});
        // A revision of nothing but white space yields no paragraphs. It is refused, because
        // placing it would amount to deleting ¶1.
        QTest::newRow("empty revision") << RevisionScope::replace(1, 1) << QStringLiteral(" \n\n ")
                                        << std::optional<QStringList>();
    }

    void scopedPlacement()
    {
        QFETCH(RevisionScope, scope);
        QFETCH(QString, revision);
        QFETCH(std::optional<QStringList>, expected);
        QCOMPARE(margin::paragraphsWithScopedRevision(revision, scope, {QStringLiteral("A"), QStringLiteral("B")}),
                 expected);
    }

    void shape()
    {
        const QString passage = QStringLiteral("p").repeated(100);
        QCOMPARE(margin::revisionShapeProblem(passage, QStringLiteral("r").repeated(301)),
                 QStringLiteral("it's 301 characters for a 100-character passage"));
        // Also 301 characters (150, a line feed, 150), yet accepted: a single line break inside
        // the text lifts the objection that the same length raises in one run.
        QCOMPARE(margin::revisionShapeProblem(passage,
                                              QStringLiteral("r").repeated(150) + QLatin1Char('\n') +
                                                  QStringLiteral("r").repeated(150)),
                 std::nullopt);
        // The revision is shorter than the passage, so length is not what fails: the blank line
        // makes it two paragraphs for one.
        QVERIFY(margin::revisionShapeProblem(QStringLiteral("short"), QStringLiteral("a\n\nb")));
        // An empty passage gives nothing to measure against, so any revision passes the shape
        // check.
        QCOMPARE(margin::revisionShapeProblem(QString(), QStringLiteral("anything")), std::nullopt);
    }

    void fingerprint()
    {
        // Turns carry this value in the store, so its exact form matters: computed another way, it
        // would no longer match turns stored earlier, and their drafts would look changed. An
        // empty draft has a value too.
        QCOMPARE(margin::draftFingerprint(QString()), QStringLiteral("cbf29ce484222325"));
        // White space around the draft does not count as a change, while the blank line between
        // paragraphs is part of the text. Letter case counts, as the next check shows.
        QCOMPARE(margin::draftFingerprint(QStringLiteral("  A\n\nB \n")),
                 margin::draftFingerprint(QStringLiteral("A\n\nB")));
        QVERIFY(margin::draftFingerprint(QStringLiteral("A")) != margin::draftFingerprint(QStringLiteral("a")));
    }

    // What the mentor is told of the latest reading.
    void critiqueContext()
    {
        CompositionFixture f;
        // Without a reading there is no context at all, rather than an empty text.
        QCOMPARE(margin::makeCritiqueContext(*f.piece, QStringLiteral("Text")), std::nullopt);

        // This draft's body is the text the reading saw. Comparing it with the text passed to
        // makeCritiqueContext() decides whether the note about an earlier version appears.
        Draft *draft = f.workspaceFixture.draft(f.piece, f.first->id(), 1, 1);
        draft->body.set(QStringLiteral("The storm came. We waited."));
        auto *reading = f.context().insert(std::make_unique<CritiqueResult>(
            QUuid::createUuid(), CritiqueResult::Reading{{}, {}, {}, QStringLiteral("  It holds.  "), {}, {}},
            WorkspaceFixture::at(1, 2), QString()));
        reading->draft.set(draft);
        reading->setReadiness(CritiqueReadiness::close);
        // The critique's prose counts paragraphs from 0; the margin's draft is
        // numbered from 1, so the context names them from 1 too.
        reading->readinessNote.set(QStringLiteral("Fix the ending at \u00B61."));
        // Makes a finding that belongs to nothing yet. The caller attaches it either to the
        // reading or to the piece, and that choice decides the section it is listed in.
        const auto finding = [&](qint64 number, const char *category, const QString &summary,
                                 std::optional<QString> quote) {
            CritiqueFinding::Observation observation;
            observation.number = number;
            observation.summary = summary;
            observation.quotedSubstring = quote;
            observation.recommendation = QStringLiteral("Cut it.");
            auto *record = f.context().insert(
                std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, WorkspaceFixture::at(1, 3)));
            record->categoryRaw.set(QString::fromLatin1(category));
            return record;
        };
        // Number 3 is created before number 1, while the expected text lists 1 first, so the order
        // comes from the number and not from insertion. Its "¶0" is expected as "¶1".
        finding(3, "tonal", QStringLiteral("Third, at \u00B60."), QStringLiteral("We waited."))->critique.set(reading);
        // The category "odd" is not a known one, and the expected text shows it as Structural. Its
        // quote is absent from the later text, which earns the marker.
        CritiqueFinding *first = finding(1, "odd", QStringLiteral("First."), QStringLiteral("The storm came."));
        first->critique.set(reading);
        first->isPinned.set(true);
        first->writerNote.set(QStringLiteral("On purpose"));
        // The dismissed finding has to leave no trace: neither its summary nor a heading for it
        // appears in the expected text.
        CritiqueFinding *gone = finding(2, "audience", QStringLiteral("Dismissed."), std::nullopt);
        gone->critique.set(reading);
        gone->dismissedAt.set(WorkspaceFixture::at(2));
        auto *confirmation = f.context().insert(std::make_unique<CritiqueConfirmation>(
            QUuid::createUuid(), CritiqueConfirmation::Observation{1, {}, {}, QStringLiteral("Vivid."), {}},
            WorkspaceFixture::at(1, 3)));
        confirmation->critique.set(reading);
        confirmation->isPinned.set(true);
        // Attached to the piece and not to the reading, so it is listed as feedback on a passage.
        // Its quote of 61 characters is one over what is shown: 60 and an ellipsis.
        CritiqueFinding *passage =
            finding(9, "argumentative", QStringLiteral("Vague."), QStringLiteral("x").repeated(61));
        passage->project.set(f.piece);

        // The text is compared whole, line by line joined with line feeds; the empty strings are
        // the blank lines between sections. A change to any wording sent to the mentor has to be
        // made here as well.
        const QString expected =
            QStringList{
                QStringLiteral(
                    "NOTE: this critique read an earlier version of the draft. The writer has edited since. "
                    "Judge the current draft; findings marked [no longer in the draft] refer to wording that "
                    "is gone."),
                QString(),
                QStringLiteral("Critique readiness: CLOSE. Fix the ending at \u00B62."),
                QStringLiteral("One substantive issue stands between the draft and ready. Keep advice on that issue."),
                QString(),
                QStringLiteral("Holistic critique \u2014 structural verdict:"),
                QStringLiteral("It holds."),
                QString(),
                QStringLiteral("Findings (live \u2014 not dismissed):"),
                QStringLiteral("- [Structural] First. [pinned by writer] [no longer in the draft]"),
                QStringLiteral("  Recommendation: Cut it."),
                QStringLiteral("  Writer's note: On purpose"),
                QStringLiteral("- [Tonal] Third, at \u00B61."),
                QStringLiteral("  Recommendation: Cut it."),
                QString(),
                QStringLiteral("Confirmations (what the draft is doing well):"),
                QStringLiteral("- Vivid. [pinned]"),
                QString(),
                QStringLiteral("Per-passage feedback the writer has requested:"),
                QStringLiteral("- [Argumentative] on \"") + QStringLiteral("x").repeated(60) +
                    QStringLiteral("\u2026\": Vague."),
                QStringLiteral("  Recommendation: Cut it."),
            }
                .join(QLatin1Char('\n'));
        // "The storm came." has become "A calm came." while "We waited." remains, so one finding
        // is marked as gone from the draft and the other is not.
        QCOMPARE(margin::makeCritiqueContext(*f.piece, QStringLiteral("A calm came. We waited.\n")), expected);

        // On the text it read: no NOTE line and no marker.
        const std::optional<QString> same =
            margin::makeCritiqueContext(*f.piece, QStringLiteral(" The storm came. We waited. "));
        // The text passed differs from the draft's body by its outer spaces alone, which do not
        // make it an edited draft.
        QVERIFY(!same->contains(QStringLiteral("NOTE:")));
        QVERIFY(!same->contains(QStringLiteral("[no longer in the draft]")));
    }

    // A final piece gets a context even with no reading and no current text, and that text closes
    // with a line feed.
    void finalPieceEndsInALineFeed()
    {
        CompositionFixture f;
        Draft *draft = f.workspaceFixture.draft(f.piece, f.first->id(), 1, 1);
        // Two drafts of different prompts are final, and the later day is the one named, although
        // that draft was made first. Noon in the system's own zone keeps the printed day the same
        // wherever the test runs.
        draft->finalizedAt.set(QDateTime(QDate(2026, 12, 15), QTime(12, 0), QTimeZone::systemTimeZone()));
        Draft *other = f.workspaceFixture.draft(f.piece, f.second->id(), 1, 2);
        other->finalizedAt.set(QDateTime(QDate(2026, 12, 14), QTime(12, 0), QTimeZone::systemTimeZone()));
        const std::optional<QString> context = margin::makeCritiqueContext(*f.piece, std::nullopt);
        QVERIFY(context);
        QVERIFY(context->startsWith(QStringLiteral("The writer made this piece final on Dec 15, 2026. Don't propose")));
        QVERIFY(context->endsWith(QStringLiteral("help with exactly that.\n")));
    }
};

// Runs without a GUI but with an application object, whose event loop the network replies and the
// QTRY waits depend on. The moc file is included below because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(TestCompositionConversation)
#include "tst_composition_conversation.moc"
