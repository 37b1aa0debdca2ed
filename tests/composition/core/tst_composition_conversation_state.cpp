#include "CompositionFixture.h"
#include "composition/core/CompositionConversation.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/Project.h"

#include <QSignalSpy>

using namespace scrivet;
using namespace scrivet::test;

class TestCompositionConversationState : public QObject {
    Q_OBJECT

    static CompositionTurn *mentorTurn(CompositionFixture &f)
    {
        auto *turn = f.context().insert(std::make_unique<CompositionTurn>(
            QStringLiteral("mentor"), QStringLiteral("Try."), 0, f.first->id(), std::nullopt, false, f.clock()));
        turn->project.set(f.piece);
        turn->proposedRevision.set(QStringLiteral("Beta, sharper."));
        return turn;
    }

private slots:
    void settersReportRealChanges()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionConversation conversation(model);
        QVERIFY(conversation.setConversationStreaming(true));
        QVERIFY(!conversation.setConversationStreaming(true));
        QVERIFY(conversation.setConversationError(QStringLiteral("No.")));
        QVERIFY(!conversation.setConversationError(QStringLiteral("No.")));
        QVERIFY(conversation.setPendingConversationMessage(QStringLiteral("Why?")));
        QVERIFY(!conversation.setConversationTurns({}));
        QVERIFY(!conversation.setConversationTask(std::nullopt));
        // A reply is on its way while the flag is up, even without a task of the room's.
        QVERIFY(conversation.cancelReply());
        QVERIFY(conversation.setConversationStreaming(false));
        QVERIFY(!conversation.cancelReply());
    }

    // The applied revision's turn follows the buffer: back at the text before it the revision is pending again,
    // forward at the text after it applied again; any other text, or a turn no longer shown, leaves it alone.
    void theAppliedRevisionFollowsUndoAndRedo()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        CompositionConversation conversation(model);
        CompositionTurn *turn = mentorTurn(f);
        QVERIFY(conversation.setConversationTurns({turn}));
        const QString before = QStringLiteral("Alpha.\n\nBeta.");
        const QString after = QStringLiteral("Alpha.\n\nBeta, sharper.");

        conversation.followAppliedRevision();
        QVERIFY(!turn->revisionApplied());

        model.setEditorBuffer(after);
        turn->revisionApplied.set(true);
        conversation.rememberAppliedRevision(*turn, before);

        model.setEditorBuffer(before);
        conversation.followAppliedRevision();
        QVERIFY(!turn->revisionApplied());

        model.setEditorBuffer(after);
        conversation.followAppliedRevision();
        QVERIFY(turn->revisionApplied());

        model.setEditorBuffer(QStringLiteral("Something else."));
        conversation.followAppliedRevision();
        QVERIFY(turn->revisionApplied());

        QVERIFY(conversation.setConversationTurns({}));
        model.setEditorBuffer(before);
        conversation.followAppliedRevision();
        QVERIFY(turn->revisionApplied());
    }

    // Through the room, which owns its conversation: a write tells the room's readers once, a repeat not at all.
    void theRoomTellsOfRealChangesOnly()
    {
        CompositionFixture f;
        CompositionViewModel &model = f.build();
        QSignalSpy spy(&model, &CompositionViewModel::changed);
        model.setConversationError(QStringLiteral("No."));
        model.setConversationError(QStringLiteral("No."));
        QCOMPARE(spy.size(), 1);
        QCOMPARE(spy.at(0).at(0).value<CompositionViewModel::Field>(), CompositionViewModel::Field::conversationError);
    }
};

QTEST_GUILESS_MAIN(TestCompositionConversationState)
#include "tst_composition_conversation_state.moc"
