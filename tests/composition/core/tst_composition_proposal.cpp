/*
 * Tests the proposal for a redraft, from starting it, through its aim, note and scope, to
 * confirming it. A confirmed paragraph or passage is sent as a turn of the conversation, while the
 * whole piece goes to the review pass. Both ways run the real services against a scripted server,
 * whose reply has to be queued before the confirmation that uses it. Only the inferred aim is
 * faked, with promises that the test answers when it chooses. The proposal is changed by copying
 * it from the view model, editing the copy and setting it back.
 */
#include "ApiClientHarness.h"
#include "CompositionFixture.h"
#include "composition/core/CompositionMargin.h"
#include "composition/services/CompositionConversationService.h"
#include "composition/services/DraftReviewService.h"
#include "model/conversation/CompositionTurn.h"
#include "model/critique/ReviewNote.h"
#include "model/critique/ReviewResult.h"
#include "model/project/Project.h"

#include <QPromise>

using namespace scrivet;
using namespace scrivet::test;
namespace margin = CompositionMargin;
using ReviewPhase = CompositionViewModel::ReviewPhase;

namespace {

// The real conversation, with intents answered when the test says.
struct ScriptedIntents final : CompositionConversing {
    explicit ScriptedIntents(LLMClient &client) : real(client) { }
    CompositionConversationService real;
    // One promise per aim asked for, in the order of the calls, so an early request can still be
    // answered after a later one was made.
    std::vector<std::shared_ptr<QPromise<std::optional<QString>>>> intents;

    std::unique_ptr<PartialStream<CompositionReplyPartial>> streamReply(const Request &request) override
    {
        // Passed straight on, so replies go through the real service and the harness server.
        return real.streamReply(request);
    }
    QFuture<std::optional<QString>> inferRedraftIntent(WritingType, const QString &,
                                                       const std::vector<Request::Turn> &) override
    {
        auto promise = std::make_shared<QPromise<std::optional<QString>>>();
        promise->start();
        intents.push_back(promise);
        return promise->future();
    }
    void answer(std::size_t index, std::optional<QString> intent)
    {
        // at() throws if that aim was never asked for. An index can be answered once, since
        // finish() closes its promise.
        intents.at(index)->addResult(intent);
        intents.at(index)->finish();
    }
};

QString proposalWords(int count)
{
    // Each repeat ends in a blank and trimmed() takes off the last one, so a count of 3 gives
    // "word word word".
    return QStringLiteral("word ").repeated(count).trimmed();
}

} // namespace

class TestCompositionProposal : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiClientHarness> harness;
    // Held here as well as in the services, so a test can answer aims after room() has returned.
    std::shared_ptr<ScriptedIntents> conversation;

    // The paragraphs are saved before the room appears, and no buffer is set, so the editor text
    // comes from the store. With withReview false there is no review service, which rules out
    // redrafting the whole piece.
    CompositionViewModel &room(CompositionFixture &f, const QStringList &paragraphs, bool withReview = true)
    {
        for (qsizetype i = 0; i < paragraphs.size(); ++i)
            f.paragraph(paragraphs.at(i), i, f.first);
        [&] { QVERIFY(f.context().save()); }();
        CompositionViewModel::Services services;
        services.conversationService = conversation;
        if (withReview)
            services.reviewService = std::make_shared<DraftReviewService>(harness->client);
        return f.appear(services);
    }

    // Adds a writer's turn to the store and to the list the open view model holds. Starting a
    // proposal asks for an aim only when there are turns, so a test about aims calls this first.
    void turn(CompositionFixture &f, CompositionViewModel &model, const QString &text)
    {
        auto *t = f.context().insert(std::make_unique<CompositionTurn>(QStringLiteral("writer"), text, 0, f.first->id(),
                                                                       std::nullopt, false, f.clock()));
        t->project.set(f.piece);
        QList<CompositionTurn *> turns = model.conversationTurns();
        turns.append(t);
        model.setConversationTurns(turns);
    }

private slots:
    void init()
    {
        // The harness comes first because the conversation is built on its client.
        harness = std::make_unique<ApiClientHarness>();
        conversation = std::make_shared<ScriptedIntents>(harness->client);
    }

    void addendum_data()
    {
        QTest::addColumn<std::optional<QString>>("intent");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<QString>("expected");
        // The text begins with a blank because it follows a sentence such as "Draft a revision of
        // this passage." The aim is closed with a full stop, while the note is added as it stands.
        QTest::newRow("both") << std::optional<QString>(QStringLiteral("cut the repeated image"))
                              << std::optional<QString>(QStringLiteral("keep the last line"))
                              << QStringLiteral(" Aim: cut the repeated image. My note: keep the last line");
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>() << QString();
        // A note that is present but empty counts as none, so no "My note:" is left without text.
        QTest::newRow("empty note") << std::optional<QString>(QStringLiteral("trim"))
                                    << std::optional<QString>(QString()) << QStringLiteral(" Aim: trim.");
    }

    void addendum()
    {
        QFETCH(std::optional<QString>, intent);
        QFETCH(std::optional<QString>, note);
        QFETCH(QString, expected);
        QCOMPARE(margin::draftProposalAddendum(intent, note), expected);
    }

    // The late answer of a dismissed proposal never reaches the next one.
    void lateIntentNeverReachesAReplacedProposal()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("Alpha."), QStringLiteral("Beta.")});
        turn(f, model, QStringLiteral("The ending drags."));
        QVERIFY(margin::canStartDraftProposal(model));
        model.startDraftProposal();
        QVERIFY(model.draftProposal()->intentLoading);
        const QUuid first = model.draftProposal()->id;
        // Dismissing does not take back the request: promise 0 stays open, and the next start adds
        // promise 1.
        margin::dismissDraftProposal(model);
        QVERIFY(!model.draftProposal());
        model.startDraftProposal();
        QVERIFY(model.draftProposal()->id != first);
        conversation->answer(0, QStringLiteral("old aim"));
        // Lets the late answer be handled before the checks; without this they could pass merely
        // because it had not arrived yet.
        drainEvents();
        QVERIFY(!model.draftProposal()->intent);
        // Still loading, because the aim asked for by the second proposal is unanswered.
        QVERIFY(model.draftProposal()->intentLoading);
        conversation->answer(1, QStringLiteral("tighten the ending"));
        QTRY_COMPARE(model.draftProposal()->intent, QStringLiteral("tighten the ending"));
        QVERIFY(!model.draftProposal()->intentLoading);
    }

    void noTurnsNoIntent()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("Alpha.")});
        // With no conversation to infer from, no aim is asked for, and the loading flag stays down
        // since no answer would come to lower it.
        model.startDraftProposal();
        QVERIFY(model.draftProposal());
        QVERIFY(!model.draftProposal()->intentLoading);
        QVERIFY(conversation->intents.empty());
    }

    // A span redraft asks for the confirmed paragraphs; a stale range is refused.
    void spanMessages()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("One two."), QStringLiteral("Three four five.")});
        // Queued ahead of both confirmations but used by the second, as the refused one sends
        // nothing.
        harness->server.enqueue(
            ScriptedReply::eventStream({StreamEvents::textStream({QStringLiteral("<reply>Ok.</reply>")})}));
        model.startDraftProposal();
        // Paragraphs are counted from 1 here and the draft has two, so 4 is out of range. The
        // refusal keeps the proposal open so that another scope can be chosen.
        margin::chooseDraftProposalScope(model, model.paragraphScope(4));
        margin::confirmDraftProposal(model);
        QCOMPARE(model.conversationError(),
                 QStringLiteral("Those paragraphs aren't in the draft anymore. Pick the scope again."));
        QVERIFY(model.draftProposal());

        margin::chooseDraftProposalScope(model, model.paragraphScope(2));
        // A scope the writer picked is no longer marked as a guess.
        QVERIFY(!model.draftProposal()->isGuess);
        margin::confirmDraftProposal(model);
        QVERIFY(!model.draftProposal());
        // The word count is that of the chosen paragraph: "Three four five." has 3.
        QCOMPARE(model.conversationTurns().last()->text(), QStringLiteral("Draft a revision of \u00B62 (3 words)."));
        QTRY_VERIFY(!model.conversationStreaming());
        const QString body = QString::fromUtf8(harness->server.requests().last().body);
        // The body is JSON, so the quotation marks inside the prompt appear with a backslash; the
        // literal stands for paragraphs=\"2\" as it is sent.
        QVERIFY(body.contains(QStringLiteral("paragraphs=\\\"2\\\"")));
    }

    void passageMessages()
    {
        CompositionFixture f;
        CompositionViewModel &model =
            room(f, {QStringLiteral("The storm came at night."), QStringLiteral("Then dawn.")});
        harness->server.enqueue(
            ScriptedReply::eventStream({StreamEvents::textStream({QStringLiteral("<reply>Ok.</reply>")})}));
        model.setEditorSelectionPassage(QStringLiteral("came at night"));
        QVERIFY(margin::draftProposalPassageScope(model));
        // With a passage highlighted, the proposal starts out with that passage as its scope.
        model.startDraftProposal();
        QCOMPARE(model.draftProposal()->scope.kind(), DraftScope::Kind::passage);
        // No turn was added, so no aim is inferred, and the test fills in aim and note itself.
        CompositionViewModel::DraftProposal proposal = *model.draftProposal();
        proposal.intent = QStringLiteral("cut the repeated image");
        proposal.note = QStringLiteral("keep the last line");
        model.setDraftProposal(proposal);
        // "came at night" is no longer in the text, so the passage scope disappears while the open
        // proposal stays.
        f.type(QStringLiteral("The storm came late.\n\nThen dawn."));
        QVERIFY(!margin::draftProposalPassageScope(model));
        margin::confirmDraftProposal(model);
        QCOMPARE(
            model.conversationError(),
            QStringLiteral("The highlighted passage has changed since. Highlight it again, or pick another scope."));
        // The passage is checked against the text at each confirmation, so putting the old words
        // back makes the same proposal valid again.
        f.type(QStringLiteral("The storm came at night.\n\nThen dawn."));
        margin::confirmDraftProposal(model);
        QVERIFY(!model.draftProposal());
        const CompositionTurn *sent = model.conversationTurns().last();
        QCOMPARE(sent->text(),
                 QStringLiteral("Draft a revision of this passage. Aim: cut the repeated image. My note: "
                                "keep the last line"));
        // The passage travels as the turn's excerpt; the message itself says only "this passage".
        QCOMPARE(sent->quotedExcerpt(), QStringLiteral("came at night"));
        QTRY_VERIFY(!model.conversationStreaming());
    }

    // 2,500 words may be redrafted whole; 2,501 only with notes pending.
    void wholePieceLimit()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {proposalWords(2500)});
        QVERIFY(margin::canRedraftWholePiece(model));
        f.type(proposalWords(2501));
        QVERIFY(!margin::canRedraftWholePiece(model));
        auto *note = f.context().insert(std::make_unique<ReviewNote>(std::nullopt, QStringLiteral("tighten"),
                                                                     std::nullopt, f.first->id(), f.clock()));
        note->project.set(f.piece);
        model.setPendingReviewNotes({note});
        QVERIFY(margin::canRedraftWholePiece(model));
        // Pending notes lift the limit but don't shorten the scope, which still counts all 2,501
        // words.
        QCOMPARE(model.wholePieceScope().words(), 2501);

        // The whole piece is redrafted by the review pass, so without that service even a one-word
        // piece is refused.
        CompositionFixture g;
        CompositionViewModel &noReview = room(g, {QStringLiteral("Short.")}, false);
        QVERIFY(!margin::canRedraftWholePiece(noReview));
    }

    // A whole-piece redraft runs the review pass with intent and note joined.
    void wholePieceRunsTheReview()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("Alpha one."), QStringLiteral("Beta two.")});
        // The scripted reply revises paragraph 1 only, so "Beta two." has to come through
        // unchanged when the changes are applied.
        harness->server.enqueue(ScriptedReply::eventStream({StreamEvents::textStream(
            {QStringLiteral("<changes><change kind=\"revise\" paragraph=\"1\">Alpha, one.</change></changes>")})}));
        model.startDraftProposal();
        margin::chooseDraftProposalScope(model, model.wholePieceScope());
        CompositionViewModel::DraftProposal proposal = *model.draftProposal();
        proposal.intent = QStringLiteral("cut about 125 words");
        proposal.note = QStringLiteral("keep the ending");
        model.setDraftProposal(proposal);
        margin::confirmDraftProposal(model);
        QVERIFY(!model.draftProposal());
        // The phase changes before the confirmation returns, and a running review blocks a new
        // proposal.
        QCOMPARE(model.reviewPhase(), ReviewPhase::generating());
        QVERIFY(!margin::canStartDraftProposal(model));
        QTRY_COMPARE(model.reviewPhase(), ReviewPhase::reviewing());
        // Aim and note are joined with a full stop and a blank, without the "Aim:" and "My note:"
        // labels that a conversation turn gets.
        QCOMPARE(model.reviewResult()->requestNote(), QStringLiteral("cut about 125 words. keep the ending"));
        // Comes after the wait for the reviewing phase, because the changes exist only once the
        // reply has been read.
        model.applyReviewChanges();
        QCOMPARE(model.editorBuffer(), QStringLiteral("Alpha, one.\n\nBeta two."));
        QCOMPARE(f.workspace().draftVersionToastMessage(),
                 QStringLiteral("v1 preserved \u00B7 applying critique to v2"));
    }

    // "A paragraph" choices are numbered as the buffer is.
    void paragraphChoicesFollowTheBuffer()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f, {QStringLiteral("Stored one.")});
        // The first two paragraphs are typed and not stored, so "Stored one." moves from 1 to 3.
        // The 41 letters are one over the limit of a label and are cut to 40 plus an ellipsis.
        f.type(QStringLiteral("Typed first.\n\n") + QStringLiteral("y").repeated(41) +
               QStringLiteral("\n\nStored one."));
        const QList<std::pair<int, QString>> choices = margin::draftProposalParagraphChoices(model);
        QCOMPARE(choices.size(), 3);
        QCOMPARE(choices.at(0), (std::pair<int, QString>{1, QStringLiteral("Typed first.")}));
        QCOMPARE(choices.at(1),
                 (std::pair<int, QString>{2, QStringLiteral("y").repeated(40) + QStringLiteral("\u2026")}));
        QCOMPARE(choices.at(2), (std::pair<int, QString>{3, QStringLiteral("Stored one.")}));
    }

    void studentWork()
    {
        CompositionFixture f(QStringLiteral("studentApplication"));
        CompositionViewModel &model = room(f, {QStringLiteral("Alpha.")});
        // The stored flag is set directly to show that student work overrides it: it reads as
        // disabled although the piece says true, and setWriteWithMe() leaves the stored value
        // alone.
        f.piece->writeWithMe.set(true);
        QVERIFY(!margin::writeWithMeEnabled(model));
        margin::setWriteWithMe(model, false);
        QVERIFY(f.piece->writeWithMe());
        QVERIFY(!margin::canStartDraftProposal(model));
        // startDraftProposal() makes the check itself too, so a caller that doesn't ask
        // canStartDraftProposal() first still gets no proposal.
        model.startDraftProposal();
        QVERIFY(!model.draftProposal());

        // The same setter works on a piece of the fixture's default type, so the refusal above
        // comes from the type of the work.
        CompositionFixture g;
        CompositionViewModel &essay = room(g, {QStringLiteral("Alpha.")});
        margin::setWriteWithMe(essay, true);
        QVERIFY(margin::writeWithMeEnabled(essay));
    }
};

QTEST_GUILESS_MAIN(TestCompositionProposal)
#include "tst_composition_proposal.moc"
