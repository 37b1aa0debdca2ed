/*
 * Runs passages and critique findings through the discussion queue, checks the text built for
 * their cards and messages, and sends them as a conversation turn. Each test builds its own
 * CompositionFixture and opens the room through room(), whose conversation service talks to the
 * harness client, so a reply enqueued on the harness server answers the turn. The tests act
 * through the CompositionMargin functions or the view model, then read the result back from the
 * model, the records or the piece.
 */
#include "ApiClientHarness.h"
#include "CompositionFixture.h"
#include "composition/core/CompositionMargin.h"
#include "composition/services/CompositionConversationService.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/Project.h"

using namespace scrivet;
using namespace scrivet::test;
namespace margin = CompositionMargin;

class TestCompositionQueue : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiClientHarness> harness;

    // The first paragraph is inserted and saved before the room appears, so the room opens on a
    // piece that already has stored text.
    CompositionViewModel &room(CompositionFixture &f)
    {
        CompositionViewModel::Services services;
        services.conversationService = std::make_shared<CompositionConversationService>(harness->client);
        f.paragraph(QStringLiteral("The storm came at night."), 0, f.first);
        // QVERIFY returns without a value when it fails, which would not compile in a function
        // returning a reference. Inside the lambda it compiles, but a failed save only marks the
        // test as failed and room() carries on.
        [&] { QVERIFY(f.context().save()); }();
        return f.appear(services);
    }

    // The anchor counts from 0, while headlines print it from 1. The context takes ownership of
    // the record, and the returned pointer only refers to it. No project is set here, so a test
    // that needs one sets it itself.
    CritiqueFinding *finding(CompositionFixture &f, const char *category, qint64 anchor)
    {
        CritiqueFinding::Observation observation;
        observation.number = 1;
        observation.summary = QStringLiteral("The turn comes late.");
        observation.readerImpact = QStringLiteral("Readers drift.");
        observation.paragraphAnchor = anchor;
        auto *record = f.context().insert(
            std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, WorkspaceFixture::at(1)));
        record->categoryRaw.set(QString::fromLatin1(category));
        record->writerNote.set(QStringLiteral("I like it late"));
        return record;
    }

private slots:
    // Qt Test calls this before each test function and each data row, so scripted replies left
    // over from one do not reach the next.
    void init() { harness = std::make_unique<ApiClientHarness>(); }

    void passageMessage()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f);
        // Only an inserted item is confirmed to the writer.
        QVERIFY(!margin::queuePassage(model, QStringLiteral("  \n "), QStringLiteral("note")));
        // A passage of nothing but white space inserts no item, even though it came with a note.
        QVERIFY(model.discussionQueue().isEmpty());
        QVERIFY(
            margin::queuePassage(model, QStringLiteral(" The storm came at night. "), QStringLiteral("Too abrupt?")));
        QCOMPARE(model.discussionQueue().size(), 1);
        // The trimmed passage appears twice: once as the summary behind the tag, then as the full
        // context. The note comes last.
        QCOMPARE(
            CompositionViewModel::queueItemMessage(*model.discussionQueue().first()),
            QStringLiteral("[PASSAGE] The storm came at night.\n\nThe storm came at night.\n\nMy note: Too abrupt?"));
        // 141 characters is one more than the summary holds: it keeps 140 and adds an ellipsis,
        // while the full context keeps all 141. The blank note is stored as no note.
        QVERIFY(margin::queuePassage(model, QStringLiteral("x").repeated(141), QStringLiteral("  ")));
        const DiscussionQueueItem *second = model.discussionQueue().last();
        QCOMPARE(second->displaySummary(), QStringLiteral("x").repeated(140) + QStringLiteral("\u2026"));
        QCOMPARE(second->fullContext(), QStringLiteral("x").repeated(141));
        QVERIFY(!second->writerNote());
    }

    void headlines_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<int>("anchor");
        QTest::addColumn<QString>("headline");
        QTest::newRow("finding") << QStringLiteral("argumentative") << 3
                                 << QStringLiteral("[ARGUMENTATIVE \u00B7 \u00B6 4] The turn comes late.");
        // A category that is not recognised falls back to STRUCTURAL in the headline, and anchor 0
        // prints as paragraph 1.
        QTest::newRow("unknown category")
            << QStringLiteral("odd") << 0 << QStringLiteral("[STRUCTURAL \u00B7 \u00B6 1] The turn comes late.");
    }

    void headlines()
    {
        QFETCH(QString, category);
        QFETCH(int, anchor);
        QFETCH(QString, headline);
        CompositionFixture f;
        CompositionViewModel &model = room(f);
        CritiqueFinding *record = finding(f, category.toLatin1().constData(), anchor);
        // The first toggle queues the finding and the second, further down, takes it out again.
        model.toggleFindingInDiscussion(*record);
        QVERIFY(margin::isFindingQueued(model, *record));
        DiscussionQueueItem *item = model.discussionQueue().first();
        QCOMPARE(CompositionViewModel::queueItemHeadline(*item), headline);
        QCOMPARE(item->fullContext(), QStringLiteral("The turn comes late.\n\nReader impact: Readers drift."));
        QCOMPARE(item->writerNote(), QStringLiteral("I like it late"));
        // Without category and anchor the headline drops the whole bracketed tag and leaves the
        // bare summary.
        item->displayCategory.set(std::nullopt);
        item->anchorParagraphIndex.set(std::nullopt);
        QCOMPARE(CompositionViewModel::queueItemHeadline(*item), QStringLiteral("The turn comes late."));
        model.toggleFindingInDiscussion(*record);
        QVERIFY(!margin::isFindingQueued(model, *record));
        QVERIFY(model.discussionQueue().isEmpty());
    }

    // Discussing the selection sends one turn and empties the queue.
    void discussTogether()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f);
        harness->server.enqueue(
            ScriptedReply::eventStream({StreamEvents::textStream({QStringLiteral("<reply>Both.</reply>")})}));
        margin::queuePassage(model, QStringLiteral("First passage"), QString());
        // The second passage is queued one second later, so the two do not share an instant on the
        // fixture's clock.
        f.clock().advance(1000);
        margin::queuePassage(model, QStringLiteral("Second passage"), QStringLiteral("why?"));
        // Selected newest first: the queue's order wins.
        model.toggleQueueSelection(*model.discussionQueue().last());
        model.toggleQueueSelection(*model.discussionQueue().first());
        // Starting on another tab makes the switch to the discussion visible.
        model.setMarginTab(CompositionViewModel::MarginTab::critique);
        QVERIFY(margin::discussSelectedQueueItems(model));
        QCOMPARE(model.marginTab(), CompositionViewModel::MarginTab::discussion);
        QVERIFY(model.discussionQueue().isEmpty());
        QVERIFY(model.selectedQueueItemIDs().isEmpty());
        QCOMPARE(model.conversationTurns().first()->text(),
                 QStringLiteral("I'd like your read on these together:\n\n1. [PASSAGE] First passage\n\nFirst passage\n"
                                "\n\u2014\n\n2. [PASSAGE] Second passage\n\nSecond passage\n\nMy note: why?\n\nWhat's "
                                "your overall sense of them?"));
        // The reply is still streaming here; waiting for its end keeps the fixture alive until the
        // room is done with it.
        QTRY_VERIFY(!model.conversationStreaming());
    }

    // The queue keeps its items when the turn was not stored.
    void refusedTurnKeepsTheItems()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f);
        margin::queuePassage(model, QStringLiteral("Kept"), QString());
        DiscussionQueueItem *item = model.discussionQueue().first();
        model.toggleQueueSelection(*item);

        model.setConversationStreaming(true);
        QVERIFY(!margin::discussQueueItem(model, *item));
        QVERIFY(!margin::discussSelectedQueueItems(model));
        // Streaming is switched off again so that the next two refusals can only come from the
        // missing project.
        model.setConversationStreaming(false);

        f.workspace().setActiveProject(nullptr);
        QVERIFY(!margin::discussQueueItem(model, *item));
        QVERIFY(!margin::discussSelectedQueueItems(model));
        // A refused send leaves the item, the selection and the turns as they were, so the writer
        // can try again.
        QCOMPARE(f.piece->discussionQueue().size(), 1);
        QCOMPARE(model.selectedQueueItemIDs().size(), 1);
        QCOMPARE(f.piece->compositionTurns().size(), 0);
    }

    void cardActions()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f);
        CritiqueFinding *record = finding(f, "tonal", 0);
        record->project.set(f.piece);
        // A note of only spaces clears the one that finding() set, and other notes are stored
        // trimmed.
        model.setFindingNote(*record, QStringLiteral("   "));
        QVERIFY(!record->writerNote());
        model.setFindingNote(*record, QStringLiteral(" keep "));
        QCOMPARE(record->writerNote(), QStringLiteral("keep"));
        model.toggleFindingPin(*record);
        QVERIFY(record->isPinned());
        margin::dismissFinding(model, *record);
        // The stamp comes from the fixture's clock, which nothing in this test moves, so the times
        // match exactly.
        QCOMPARE(record->dismissedAt(), f.clock().now());
    }
};

QTEST_GUILESS_MAIN(TestCompositionQueue)
#include "tst_composition_queue.moc"
