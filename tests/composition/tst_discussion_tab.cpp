// The margin's discussion tab over a real room: a scripted conversation that
// proposes and applies a revision, a failed reply, the composer's keys, the
// draft-a-revision control by state, turns kept in place, scrolling, the
// review sheet's flag, and pictures of its states.

#include "ScreenFixture.h"
#include "Screenshot.h"
#include "ScriptedReply.h"
#include "composition/CompositionTurnView.h"
#include "composition/CompositionView.h"
#include "composition/ConversationComposer.h"
#include "composition/DiscussionQueueTray.h"
#include "composition/DiscussionTab.h"
#include "composition/DiscussionTabParts_p.h"
#include "composition/DraftProposalCard.h"
#include "composition/ReviewChangesSheet.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/RememberedMarginTabs.h"
#include "composition/editor/CompositionEditorView.h"
#include "design/AlertSheet.h"
#include "design/LongText.h"
#include "design/ScrivetFonts.h"
#include "design/core/Motion.h"
#include "llm/LLMError.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QInputMethodEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;
using scrivet::LongText;
using Kind = CompositionViewModel::ReviewPhase::Kind;

namespace {

const QSize roomSize(1440, 900);
const QSize tabSize(432, 860);

QByteArray replyStream(const QString &text)
{
    return StreamEvents::textStream({text});
}

class DiscussionTabFixture : public ScreenFixture {
public:
    RememberedMarginTabs tabs;
    Project *piece = nullptr;
    std::unique_ptr<CompositionView> room;
    std::unique_ptr<DiscussionTab> tab;

    // A room over the paragraphs (none for an empty editor) and the tab
    // over its view model, in a window of its own at the margin's size.
    DiscussionTab &open(const QStringList &paragraphs, const QString &writingType = QStringLiteral("personalEssay"))
    {
        piece = project(QStringLiteral("The harbor"), 1, Phase::composition);
        piece->writingTypeRaw.set(writingType);
        Prompt *first = prompt(piece, QStringLiteral("Write about the harbor"), 0, Phase::composition);
        for (qsizetype i = 0; i < paragraphs.size(); ++i) {
            auto *paragraph = context().insert(std::make_unique<Paragraph>(paragraphs.at(i), i, clock()));
            paragraph->project.set(piece);
            paragraph->promptID.set(first->id());
        }
        context().save();
        workspace().setActiveProject(piece);
        room = std::make_unique<CompositionView>(screenContext(), *piece, tabs);
        room->resize(roomSize);
        room->show();
        room->appeared();
        drainEvents();
        tab = std::make_unique<DiscussionTab>(model(), &presence);
        tab->resize(tabSize);
        tab->show();
        drainEvents();
        return *tab;
    }

    CompositionViewModel &model() { return *room->viewModel(); }
    ConversationComposerField *field() { return tab->composer()->messageField(); }
    QAbstractButton *button(const QString &name) { return tab->findChild<QAbstractButton *>(name); }
    QWidget *part(const QString &name) { return tab->findChild<QWidget *>(name); }
    // Shown within the tab (the tab's own window is visible).
    bool shows(const QString &name)
    {
        QWidget *widget = part(name);
        return widget && widget->isVisibleTo(tab.get());
    }
    void settle() { QTRY_VERIFY_WITH_TIMEOUT(!model().conversationStreaming(), 10000); }

    // Turns stored straight into the piece and shown, oldest first.
    CompositionTurn *storeTurn(const QString &speaker, const QString &text,
                               std::optional<QString> revision = std::nullopt)
    {
        auto *turn = context().insert(
            std::make_unique<CompositionTurn>(speaker, text, CompositionTurn::nextOrderIndex(*piece),
                                              workspace().activePrompt()->id(), std::nullopt, false, clock()));
        turn->project.set(piece);
        turn->proposedRevision.set(revision);
        context().save();
        QList<CompositionTurn *> turns = model().conversationTurns();
        turns.append(turn);
        model().setConversationTurns(turns);
        return turn;
    }
};

QString speakerOf(CompositionTurnView *view)
{
    return view->findChild<QLabel *>(QStringLiteral("turnSpeaker"))->text();
}

bool revisionShown(CompositionTurnView *view)
{
    return view->findChild<QWidget *>(QStringLiteral("turnRevision"))->isVisibleTo(view);
}

// A mouse event of the left button on a turn's text.
void mouseOnTurnText(QWidget *block, QEvent::Type type, QPointF point, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, point, block->mapToGlobal(point), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(block, &event);
}

LongText *turnTextOf(CompositionTurnView *view)
{
    return view->findChild<LongText *>(QStringLiteral("turnText"));
}

} // namespace

class TestDiscussionTab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QStandardPaths::setTestModeEnabled(true);
        ScrivetFonts::registerApplicationFonts();
        // The tab's scrolls jump rather than glide, however the program is
        // started: a glide to the bottom of a long turn lays out every page
        // it passes.
        setReduceMotion(true);
    }

    // "Tighten ¶2?" typed and sent with Return: the writer's turn shows at
    // once, the mentor's with its revision when it lands; Apply puts "B2" in
    // the draft as one "Apply Revision" step.
    void tightenAndApply()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        QVERIFY(f.shows(QStringLiteral("discussionEmptyState")));
        QVERIFY(!f.button(QStringLiteral("conversationSendButton"))->isEnabled());
        f.llm.server.enqueue(ScriptedReply::eventStream(
            {replyStream(
                QStringLiteral("<reply>Here it is, tighter.</reply>\n<revision paragraphs=\"2\">B2</revision>"))},
            150));

        QTest::keyClicks(f.field(), QStringLiteral("Tighten \u00B62?"));
        QCOMPARE(f.model().pendingConversationMessage(), QStringLiteral("Tighten \u00B62?"));
        QVERIFY(f.button(QStringLiteral("conversationSendButton"))->isEnabled());
        QTest::keyClick(f.field(), Qt::Key_Return);
        QCOMPARE(f.field()->toPlainText(), QString());
        QCOMPARE(tab.turnViews().size(), 1);
        CompositionTurnView *writer = tab.turnViews().first();
        QCOMPARE(speakerOf(writer), QStringLiteral("YOU"));
        QVERIFY(!f.shows(QStringLiteral("discussionEmptyState")));
        QVERIFY(f.shows(QStringLiteral("replyingRow")));
        QVERIFY(!f.field()->isEnabled());

        f.settle();
        QVERIFY(!f.shows(QStringLiteral("replyingRow")));
        QVERIFY(f.field()->isEnabled());
        QCOMPARE(tab.turnViews().size(), 2);
        QCOMPARE(tab.turnViews().first(), writer);
        CompositionTurnView *mentor = tab.turnViews().last();
        QCOMPARE(mentor->property("turnID").toUuid(), f.model().conversationTurns().last()->id());
        QCOMPARE(speakerOf(mentor), QStringLiteral("SCRIVET"));
        QVERIFY(revisionShown(mentor));
        QVERIFY(!revisionShown(writer));
        QCOMPARE(mentor->findChild<LongText *>(QStringLiteral("revisionText"))->text(), QStringLiteral("B2"));
        QCOMPARE(mentor->findChild<LongText *>(QStringLiteral("turnText"))->text(),
                 QStringLiteral("Here it is, tighter."));

        auto *editor = f.room->findChild<CompositionEditorView *>();
        mentor->findChild<QAbstractButton *>(QStringLiteral("applyRevisionButton"))->click();
        drainEvents();
        QCOMPARE(f.model().editorBuffer(), QStringLiteral("A\n\nB2\n\nC"));
        QCOMPARE(editor->toRawText(), QStringLiteral("A\n\nB2\n\nC"));
        QCOMPARE(editor->property("undoTitle").toString(), QStringLiteral("Undo Apply Revision"));
        QVERIFY(mentor->findChild<QWidget *>(QStringLiteral("revisionApplied"))->isVisibleTo(mentor));
        QVERIFY(!mentor->findChild<QAbstractButton *>(QStringLiteral("applyRevisionButton"))->isVisibleTo(mentor));
        QVERIFY(revisionShown(mentor));
        // One step back gives the draft as it was.
        editor->undo();
        drainEvents();
        QCOMPARE(editor->toRawText(), QStringLiteral("A\n\nB\n\nC"));
    }

    // Overloaded four times: the writer's turn stays and one sentence shows
    // under it; the field is free again.
    void overloadedLeavesTheWritersTurn()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        for (int i = 0; i < 4; ++i)
            f.llm.server.enqueue(
                ScriptedReply::error(529, QStringLiteral("overloaded_error"), QStringLiteral("Overloaded")));
        QTest::keyClicks(f.field(), QStringLiteral("Hello?"));
        QTest::keyClick(f.field(), Qt::Key_Return);
        f.settle();
        drainEvents();
        QCOMPARE(f.llm.server.requests().size(), 4);
        QCOMPARE(tab.turnViews().size(), 1);
        QCOMPARE(speakerOf(tab.turnViews().first()), QStringLiteral("YOU"));
        QVERIFY(f.shows(QStringLiteral("conversationError")));
        const QString sentence = f.tab->findChild<LongText *>(QStringLiteral("conversationError"))->text();
        QCOMPARE(sentence, *f.model().conversationError());
        QVERIFY(!sentence.isEmpty());
        QVERIFY(!sentence.contains(QLatin1Char('\n')));
        QVERIFY(f.field()->isEnabled());
        QCOMPARE(f.field()->toPlainText(), QString());
    }

    // A reply on its way can be stopped beside "Scrivet is replying…"; one
    // that goes quiet fails with its sentence and "Try again"; a failed
    // reply the writer writes past keeps both under its own turn.
    void waitingStoppedAndFailedReplies()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("The boat left before the light came up.")});
        QPalette colors = tab.palette();
        colors.setColor(QPalette::Window, QColor(0xFC, 0xFA, 0xF5));
        tab.setPalette(colors);
        tab.setAutoFillBackground(true);
        const auto waiting = [] {
            return ScriptedReply::eventStream({StreamEvents::messageStart()})
                .endingWith(ScriptedReply::Ending::stayOpen);
        };
        f.llm.server.enqueue(waiting());
        QTest::keyClicks(f.field(), QStringLiteral("Does the opening land?"));
        QTest::keyClick(f.field(), Qt::Key_Return);
        QVERIFY(f.shows(QStringLiteral("replyingRow")));
        QVERIFY(f.shows(QStringLiteral("stopReplyButton")));
        QVERIFY(!f.field()->isEnabled());
        QTRY_COMPARE(f.llm.server.requests().size(), 1);
        drainEvents();
        closeUp(&tab, QStringLiteral("composition-discussion-waiting-stop"), 1);

        f.button(QStringLiteral("stopReplyButton"))->click();
        QVERIFY(!f.shows(QStringLiteral("replyingRow")));
        QVERIFY(f.field()->isEnabled());
        QTRY_VERIFY(f.shows(QStringLiteral("conversationTryAgain")));
        QCOMPARE(f.tab->findChild<LongText *>(QStringLiteral("conversationError"))->text(),
                 CompositionMargin::stoppedReplySentence);

        // Asked again, it goes quiet and ends at the silence limit.
        f.llm.client.setStreamSilenceLimit(std::chrono::milliseconds(300));
        f.llm.server.enqueue(waiting());
        f.button(QStringLiteral("conversationTryAgain"))->click();
        QVERIFY(f.shows(QStringLiteral("replyingRow")));
        f.settle();
        drainEvents();
        const QString stalled = userMessageForLLMError(LLMError::stalled(1));
        QCOMPARE(f.tab->findChild<LongText *>(QStringLiteral("conversationError"))->text(), stalled);
        QVERIFY(f.shows(QStringLiteral("conversationTryAgain")));
        QVERIFY(f.field()->isEnabled());
        closeUp(&tab, QStringLiteral("composition-discussion-silence-failure"), 1);

        // The writer writes on: the failure stays under the first question.
        f.llm.server.enqueue(
            ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>Start with the light.</reply>"))}));
        QTest::keyClicks(f.field(), QStringLiteral("What about the ending?"));
        QTest::keyClick(f.field(), Qt::Key_Return);
        f.settle();
        drainEvents();
        QCOMPARE(tab.turnViews().size(), 3);
        CompositionTurnView *first = tab.turnViews().first();
        QVERIFY(!f.shows(QStringLiteral("conversationError")));
        QVERIFY(!f.shows(QStringLiteral("conversationTryAgain")));
        QVERIFY(first->findChild<QWidget *>(QStringLiteral("turnReplyFailureBox"))->isVisibleTo(&tab));
        auto *failure = first->findChild<LongText *>(QStringLiteral("turnReplyFailure"));
        QCOMPARE(failure->text(), stalled);
        // The turn grew to hold it: the sentence is not squeezed out.
        QTRY_COMPARE(failure->height(), failure->heightForWidth(failure->width()));
        QVERIFY(failure->height() > 0);
        auto *retry = first->findChild<QAbstractButton *>(QStringLiteral("turnTryAgain"));
        QVERIFY(retry->isVisibleTo(&tab));
        for (CompositionTurnView *later : tab.turnViews().mid(1))
            QVERIFY(!later->findChild<QWidget *>(QStringLiteral("turnReplyFailureBox"))->isVisibleTo(&tab));
        QTest::qWait(50);
        closeUp(&tab, QStringLiteral("composition-discussion-earlier-failure"), 1);

        // Asked again from there, the answer lands right under its question.
        f.llm.server.enqueue(
            ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>It lands on the bell.</reply>"))}));
        retry->click();
        QVERIFY(!retry->isVisibleTo(&tab));
        f.settle();
        drainEvents();
        QCOMPARE(tab.turnViews().size(), 4);
        QCOMPARE(turnTextOf(tab.turnViews().at(1))->text(), QStringLiteral("It lands on the bell."));
        QVERIFY(!first->findChild<QWidget *>(QStringLiteral("turnReplyFailureBox"))->isVisibleTo(&tab));
    }

    // A question whose reply a quit cut says so under the conversation
    // when the piece is loaded again, with "Try again".
    void aReplyCutByAQuit()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("The boat left before the light came up.")});
        QPalette colors = tab.palette();
        colors.setColor(QPalette::Window, QColor(0xFC, 0xFA, 0xF5));
        tab.setPalette(colors);
        tab.setAutoFillBackground(true);
        f.storeTurn(QStringLiteral("writer"), QStringLiteral("Is the first line too quiet?"));
        f.storeTurn(QStringLiteral("mentor"), QStringLiteral("Quiet is right. Let the light do the work."));
        f.storeTurn(QStringLiteral("writer"), QStringLiteral("And the logbook: too neat an ending?"));
        f.model().loadFromProject(*f.piece);
        drainEvents();
        QCOMPARE(f.tab->findChild<LongText *>(QStringLiteral("conversationError"))->text(),
                 CompositionMargin::cutByQuitSentence);
        QVERIFY(f.shows(QStringLiteral("conversationTryAgain")));
        QTest::qWait(50);
        closeUp(&tab, QStringLiteral("composition-discussion-cut-by-quit"), 1);
    }

    // Return sends what can be sent; Shift+Return, a blank message and an
    // input method's composition break the line or are the method's own.
    void returnKeys()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        f.llm.server.enqueue(ScriptedReply::eventStream({replyStream(QStringLiteral("<reply>Yes.</reply>"))}));

        // Blank: Return breaks the line, the send stays dim.
        QTest::keyClicks(f.field(), QStringLiteral("  "));
        QTest::keyClick(f.field(), Qt::Key_Return);
        QCOMPARE(f.field()->toPlainText(), QStringLiteral("  \n"));
        QVERIFY(!f.button(QStringLiteral("conversationSendButton"))->isEnabled());
        QVERIFY(tab.turnViews().isEmpty());

        // Shift+Return breaks the line although the message could go.
        f.field()->clear();
        QTest::keyClicks(f.field(), QStringLiteral("First line"));
        QTest::keyClick(f.field(), Qt::Key_Return, Qt::ShiftModifier);
        QTest::keyClicks(f.field(), QStringLiteral("second line"));
        QCOMPARE(f.model().pendingConversationMessage(), QStringLiteral("First line\nsecond line"));
        QVERIFY(tab.turnViews().isEmpty());

        // Composing with an input method: its Return never sends.
        QInputMethodEvent composing(QStringLiteral("ni"), {});
        QApplication::sendEvent(f.field(), &composing);
        QVERIFY(f.field()->isComposing());
        QTest::keyClick(f.field(), Qt::Key_Return);
        QVERIFY(tab.turnViews().isEmpty());
        QInputMethodEvent committed;
        committed.setCommitString(QString());
        QApplication::sendEvent(f.field(), &committed);
        QVERIFY(!f.field()->isComposing());

        // Return sends, trimmed, with the inner line break kept.
        f.field()->setPlainText(QStringLiteral("\n\nFirst line\nsecond line\n\n"));
        QTest::keyClick(f.field(), Qt::Key_Return);
        QCOMPARE(tab.turnViews().size(), 1);
        QCOMPARE(f.model().conversationTurns().first()->text(), QStringLiteral("First line\nsecond line"));
        QCOMPARE(f.field()->toPlainText(), QString());
        f.settle();

        // While a reply streams the field takes nothing; the send button does nothing.
        f.model().setConversationStreaming(true);
        QVERIFY(!f.field()->isEnabled());
        QVERIFY(!f.button(QStringLiteral("conversationSendButton"))->isEnabled());
        f.model().setConversationStreaming(false);
        QVERIFY(f.field()->isEnabled());
    }

    // While a proposal waits for its note, the message becomes the note
    // and no turn is added.
    void aNoteForTheProposalIsNoTurn()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        CompositionViewModel::DraftProposal proposal;
        proposal.id = QUuid::createUuid();
        proposal.awaitingNote = true;
        f.model().setDraftProposal(proposal);
        QTest::keyClicks(f.field(), QStringLiteral("Keep the ending."));
        QTest::keyClick(f.field(), Qt::Key_Return);
        QVERIFY(tab.turnViews().isEmpty());
        QCOMPARE(f.model().draftProposal()->note, QStringLiteral("Keep the ending."));
        QCOMPARE(f.field()->toPlainText(), QString());
    }

    // "Draft a revision" by the room's state.
    void draftRevisionControl_data()
    {
        QTest::addColumn<QString>("writingType");
        QTest::addColumn<bool>("emptyEditor");
        QTest::addColumn<bool>("streaming");
        QTest::addColumn<bool>("proposal");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("enabled");
        const QString student = QStringLiteral("studentSchoolAssignment");
        const QString essay = QStringLiteral("personalEssay");
        QTest::newRow("text") << essay << false << false << false << true << true;
        QTest::newRow("empty editor") << essay << true << false << false << false << false;
        QTest::newRow("student work") << student << false << false << false << false << false;
        QTest::newRow("student, proposal pending") << student << false << false << true << true << false;
        QTest::newRow("streaming") << essay << false << true << false << false << false;
        QTest::newRow("streaming, proposal pending") << essay << false << true << true << true << false;
    }
    void draftRevisionControl()
    {
        QFETCH(QString, writingType);
        QFETCH(bool, emptyEditor);
        QFETCH(bool, streaming);
        QFETCH(bool, proposal);
        QFETCH(bool, shown);
        QFETCH(bool, enabled);
        const QString student = QStringLiteral("studentSchoolAssignment");
        DiscussionTabFixture f;
        f.open(emptyEditor ? QStringList() : QStringList{QStringLiteral("A paragraph.")}, writingType);
        if (proposal) {
            CompositionViewModel::DraftProposal pending;
            pending.id = QUuid::createUuid();
            f.model().setDraftProposal(pending);
        }
        f.model().setConversationStreaming(streaming);
        QAbstractButton *draft = f.button(QStringLiteral("draftRevisionButton"));
        QCOMPARE(draft->isVisibleTo(f.tab.get()), shown);
        if (shown)
            QCOMPARE(draft->isEnabled(), enabled);
        QCOMPARE(f.shows(QStringLiteral("writeWithMeSlot")), writingType != student);
        // The field follows the reply, whatever the control shows.
        QCOMPARE(f.field()->isEnabled(), !streaming);
        QCOMPARE(f.shows(QStringLiteral("replyingRow")), streaming);
    }

    // The review pass as the bottom row shows it; the sheet's flag is raised
    // when a pass arrives while the tab shows, not while it is hidden.
    void reviewPhases()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A paragraph.")});
        QSignalSpy flag(&tab, &DiscussionTab::showingReviewSheetChanged);
        f.model().setReviewPhase(CompositionViewModel::ReviewPhase::generating());
        QVERIFY(f.shows(QStringLiteral("reviewGeneratingRow")));
        QVERIFY(!f.shows(QStringLiteral("draftRevisionButton")));
        f.model().setReviewPhase(CompositionViewModel::ReviewPhase::failed(QStringLiteral("The review stopped.")));
        QVERIFY(f.shows(QStringLiteral("reviewFailureRow")));
        QCOMPARE(tab.findChild<QLabel *>(QStringLiteral("reviewFailureMessage"))->text(),
                 QStringLiteral("The review stopped."));
        QTest::mouseClick(f.part(QStringLiteral("reviewFailureClose")), Qt::LeftButton);
        QCOMPARE(f.model().reviewPhase().kind, Kind::building);
        QVERIFY(f.shows(QStringLiteral("draftRevisionButton")));

        // Arriving while the tab is hidden: no sheet, the button waits.
        tab.hide();
        f.model().setReviewPhase(CompositionViewModel::ReviewPhase::reviewing());
        QVERIFY(!tab.showingReviewSheet());
        QVERIFY(f.part(QStringLiteral("reviewRevisionButton"))->isVisibleTo(&tab));
        tab.show();
        f.button(QStringLiteral("reviewRevisionButton"))->click();
        QVERIFY(tab.showingReviewSheet());
        QCOMPARE(flag.size(), 1);
        tab.setShowingReviewSheet(false);
        QCOMPARE(flag.size(), 2);
    }

    // A review pass that lands while the tab shows opens the sheet; its
    // Apply changes the draft and lowers the flag. One that lands while the
    // tab is hidden waits for "Review revision".
    void aReviewPassOpensTheSheet()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab =
            f.open({QStringLiteral("The harbor wakes early."), QStringLiteral("My father slept late.")});
        f.llm.server.enqueue(ScriptedReply::eventStream(
            {replyStream(QStringLiteral("<changes><change kind=\"revise\" paragraph=\"2\">My father was up before the "
                                        "gulls.</change></changes>"))}));
        f.model().runReviewPass();
        QVERIFY(f.shows(QStringLiteral("reviewGeneratingRow")));
        QTRY_VERIFY_WITH_TIMEOUT(f.model().reviewPhase().kind != Kind::generating, 10000);
        QCOMPARE(f.model().reviewPhase().kind, Kind::reviewing);
        QVERIFY(tab.showingReviewSheet());
        auto *sheet = qobject_cast<ReviewChangesSheet *>(tab.reviewSheet());
        QVERIFY(sheet);
        QCOMPARE(sheet->objectName(), QStringLiteral("reviewChangesSheet"));
        QTRY_VERIFY(sheet->isVisible());
        sheet->applyButton()->click();
        drainEvents();
        QCOMPARE(f.model().editorBuffer(),
                 QStringLiteral("The harbor wakes early.\n\nMy father was up before the gulls."));
        QVERIFY(!tab.showingReviewSheet());
        QVERIFY(!tab.reviewSheet());
        QCOMPARE(f.model().reviewPhase().kind, Kind::building);
        QVERIFY(f.shows(QStringLiteral("draftRevisionButton")));

        // Hidden (another tab shows): the pass waits behind the button.
        f.llm.server.enqueue(ScriptedReply::eventStream({replyStream(QStringLiteral(
            "<changes><change kind=\"revise\" paragraph=\"1\">The harbor wakes first.</change></changes>"))}));
        f.model().runReviewPass();
        tab.hide();
        QTRY_VERIFY_WITH_TIMEOUT(f.model().reviewPhase().kind == Kind::reviewing, 10000);
        tab.show();
        drainEvents();
        QVERIFY(!tab.showingReviewSheet());
        QVERIFY(!tab.reviewSheet());
        f.button(QStringLiteral("reviewRevisionButton"))->click();
        QVERIFY(tab.reviewSheet());
        // Its close mark only closes it: the flag goes down, the pass waits.
        qobject_cast<ReviewChangesSheet *>(tab.reviewSheet())->closeButton()->click();
        drainEvents();
        QVERIFY(!tab.showingReviewSheet());
        QCOMPARE(f.model().reviewPhase().kind, Kind::reviewing);

        // Flag raised while hidden: the sheet opens when the tab shows again.
        tab.hide();
        tab.setShowingReviewSheet(true);
        QVERIFY(!tab.reviewSheet());
        tab.show();
        QTRY_VERIFY(tab.reviewSheet());
    }

    // The queue tray shows while items wait, in place of the divider; the
    // proposal card's "Add a note" waits for the note in the field.
    void queueTrayAndProposalCard()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("The storm came at night.")});
        QVERIFY(!tab.queueTray()->isVisibleTo(&tab));
        QVERIFY(CompositionMargin::queuePassage(f.model(), QStringLiteral("The storm came at night."), QString()));
        QVERIFY(tab.queueTray()->isVisibleTo(&tab));
        QCOMPARE(tab.queueTray()->objectName(), QStringLiteral("discussionQueueTray"));

        CompositionViewModel::DraftProposal proposal;
        proposal.id = QUuid::createUuid();
        f.model().setDraftProposal(proposal);
        QVERIFY(tab.proposalCard()->isVisibleTo(&tab));
        QApplication::setActiveWindow(&tab);
        emit tab.proposalCard()->addNoteRequested();
        QVERIFY(f.model().draftProposal()->awaitingNote);
        QTRY_VERIFY(f.field()->hasFocus());
    }

    // Turns are added by id: earlier views stay, a changed record refreshes
    // its own view, another list keeps the views of the turns it still holds.
    void turnsUpdateInPlace()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        CompositionTurn *first = f.storeTurn(QStringLiteral("writer"), QStringLiteral("One?"));
        CompositionTurn *second = f.storeTurn(QStringLiteral("mentor"), QStringLiteral("Two."), QStringLiteral("A2"));
        QCOMPARE(tab.turnViews().size(), 2);
        CompositionTurnView *firstView = tab.turnView(first->id());
        CompositionTurnView *secondView = tab.turnView(second->id());
        QVERIFY(revisionShown(secondView));
        f.storeTurn(QStringLiteral("writer"), QStringLiteral("Three?"));
        QCOMPARE(tab.turnViews().size(), 3);
        QCOMPARE(tab.turnViews().at(0), firstView);
        QCOMPARE(tab.turnViews().at(1), secondView);

        // The record changes elsewhere (applied): the view follows.
        second->revisionApplied.set(true);
        drainEvents();
        QVERIFY(secondView->findChild<QWidget *>(QStringLiteral("revisionApplied"))->isVisibleTo(secondView));

        // Discard from the view: the block goes, the record keeps its words.
        CompositionTurn *third = f.storeTurn(QStringLiteral("mentor"), QStringLiteral("Four."), QStringLiteral("A3"));
        CompositionTurnView *thirdView = tab.turnView(third->id());
        thirdView->findChild<QAbstractButton *>(QStringLiteral("discardRevisionButton"))->click();
        QVERIFY(!third->proposedRevision());
        QCOMPARE(third->text(), QStringLiteral("Four."));
        QVERIFY(!revisionShown(thirdView));
        // The views below a turn that shrank or grew follow it, 16 apart.
        f.storeTurn(QStringLiteral("writer"), QStringLiteral("Five?"));
        drainEvents();
        tab.resize(360, 700);
        drainEvents();
        QWidget *column = tab.conversationArea()->widget();
        for (qsizetype i = 1; i < tab.turnViews().size(); ++i) {
            CompositionTurnView *above = tab.turnViews().at(i - 1);
            CompositionTurnView *below = tab.turnViews().at(i);
            const int bottom = above->mapTo(column, QPoint(0, above->height())).y();
            QCOMPARE(below->mapTo(column, QPoint(0, 0)).y(), bottom + 16);
            QCOMPARE(below->height(), below->heightForWidth(below->width()));
        }

        // Another list: the second turn's view is kept, the others go.
        f.model().setConversationTurns({second});
        drainEvents();
        QCOMPARE(tab.turnViews().size(), 1);
        QCOMPARE(tab.turnViews().first(), secondView);
        QVERIFY(!tab.turnView(first->id()));
        f.model().setConversationTurns({});
        QVERIFY(tab.turnViews().isEmpty());
        QVERIFY(f.shows(QStringLiteral("discussionEmptyState")));
    }

    // A turn that grows where it stands (no resize of the tab) pushes the
    // turns below it down rather than running under them.
    void aTurnThatGrowsPushesTheNextDown()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        CompositionTurn *first = f.storeTurn(QStringLiteral("writer"), QStringLiteral("One?"));
        f.storeTurn(QStringLiteral("mentor"), QStringLiteral("Two."));
        drainEvents();
        CompositionTurnView *above = tab.turnViews().at(0);
        CompositionTurnView *below = tab.turnViews().at(1);
        const int before = above->height();

        first->text.set(QStringLiteral("One? ").repeated(60));
        f.context().save();
        drainEvents();
        QTRY_VERIFY(above->height() > before);
        QCOMPARE(above->height(), above->heightForWidth(above->width()));
        QWidget *column = tab.conversationArea()->widget();
        const int bottom = above->mapTo(column, QPoint(0, above->height())).y();
        QCOMPARE(below->mapTo(column, QPoint(0, 0)).y(), bottom + 16);
    }

    // A long reply is measured off the main thread: the turn takes an estimate,
    // then exactly the height a measure on the spot gives, at every width asked,
    // and the turn below moves with it.
    void aLongTurnTakesItsMeasuredHeight()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        QString text;
        for (int i = 0; text.size() < 3 * LongText::measureAsideFrom; ++i)
            text += QStringLiteral("The tide came in over the stones. ").repeated(1 + i % 23) +
                (i % 7 ? QStringLiteral("\n") : QStringLiteral("\n\n"));
        f.storeTurn(QStringLiteral("mentor"), text);
        f.storeTurn(QStringLiteral("writer"), QStringLiteral("Thanks."));
        drainEvents();
        CompositionTurnView *view = tab.turnViews().at(0);
        auto *block = view->findChild<LongText *>(QStringLiteral("turnText"));
        QVERIFY(block);
        QTRY_VERIFY(!block->isMeasuring(block->width()));
        drainEvents();
        QTRY_COMPARE(block->height(), block->measureNow(block->width()));
        QCOMPARE(view->height(), view->heightForWidth(view->width()));
        QWidget *column = tab.conversationArea()->widget();
        const int bottom = view->mapTo(column, QPoint(0, view->height())).y();
        QCOMPARE(tab.turnViews().at(1)->mapTo(column, QPoint(0, 0)).y(), bottom + 16);

        for (int width : {120, 333}) {
            QSignalSpy measured(block, &LongText::measured);
            block->heightForWidth(width);
            QVERIFY(block->isMeasuring(width));
            // Measures at other widths the layout asked for may land first.
            QTRY_VERIFY(measured.contains(QVariantList{width}));
            QCOMPARE(block->heightForWidth(width), block->measureNow(width));
        }
    }

    // A long last turn is followed to its bottom once its height is known.
    void aLongLastTurnEndsInView()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        QString text;
        for (int i = 0; text.size() < 3 * LongText::measureAsideFrom; ++i)
            text += QStringLiteral("The tide came in over the stones. ").repeated(1 + i % 23) + QStringLiteral("\n\n");
        f.storeTurn(QStringLiteral("mentor"), text);
        drainEvents();
        CompositionTurnView *view = tab.turnViews().last();
        auto *block = view->findChild<LongText *>(QStringLiteral("turnText"));
        QVERIFY(block);
        QTRY_VERIFY(!block->isMeasuring(block->width()));
        QScrollArea *area = tab.conversationArea();
        QScrollBar *bar = area->verticalScrollBar();
        const auto bottom = [&] { return view->mapTo(area->widget(), QPoint(0, view->height())).y(); };
        QTRY_VERIFY(bar->maximum() > 0);
        QTRY_COMPARE(bar->value(), std::min(bottom() - area->viewport()->height(), bar->maximum()));
    }

    // A reply of one paragraph hundreds of thousands of characters long
    // lands without being laid out whole: only the pages on screen are, and
    // its bottom is followed once it is measured.
    void aLongOneParagraphTurnIsLaidOutWhereItIsSeen()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        QString text;
        for (int i = 0; text.size() < 30 * LongText::measureAsideFrom; ++i)
            text += QStringLiteral("Sentence %1 of the tide coming in over the stones. ").arg(i);
        f.storeTurn(QStringLiteral("mentor"), text);
        drainEvents();
        auto *block = turnTextOf(tab.turnViews().last());
        QVERIFY(block);
        // A screenful is a few pages of at most 8 K characters each.
        const qsizetype screenfuls = 6 * 8 * 1024;
        QVERIFY2(block->laidOutLength() <= screenfuls, qPrintable(QString::number(block->laidOutLength())));
        QTRY_VERIFY(!block->isMeasuring(block->width()));
        drainEvents();
        QVERIFY2(block->laidOutLength() <= screenfuls, qPrintable(QString::number(block->laidOutLength())));
        QPalette colors = tab.palette();
        colors.setColor(QPalette::Window, QColor(0xFC, 0xFA, 0xF5));
        tab.setPalette(colors);
        tab.setAutoFillBackground(true);
        closeUp(&tab, QStringLiteral("composition-discussion-long-turn"), 1);
    }

    // Edge cases of one turn's face.
    void turnFaces_data()
    {
        QTest::addColumn<QString>("speaker");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("revision");
        QTest::addColumn<QString>("label");
        QTest::addColumn<bool>("quoteShown");
        QTest::addColumn<bool>("textShown");
        QTest::addColumn<bool>("revisionShown");
        QTest::newRow("unknown speaker") << "narrator"
                                         << "Hm."
                                         << "a passage"
                                         << ""
                                         << "SCRIVET" << false << true << false;
        QTest::newRow("writer, quote") << "writer"
                                       << "This?"
                                       << "a passage"
                                       << ""
                                       << "YOU" << true << true << false;
        QTest::newRow("writer, empty quote") << "writer"
                                             << "This?"
                                             << ""
                                             << ""
                                             << "YOU" << false << true << false;
        QTest::newRow("mentor, quote") << "mentor"
                                       << "So."
                                       << "a passage"
                                       << ""
                                       << "SCRIVET" << false << true << false;
        QTest::newRow("no text, a revision") << "mentor"
                                             << ""
                                             << ""
                                             << "New words."
                                             << "SCRIVET" << false << false << true;
        QTest::newRow("empty revision") << "mentor"
                                        << "So."
                                        << ""
                                        << ""
                                        << "SCRIVET" << false << true << false;
        QTest::newRow("writer with a revision") << "writer"
                                                << "Mine."
                                                << ""
                                                << "Other words."
                                                << "YOU" << false << true << true;
    }
    void turnFaces()
    {
        QFETCH(QString, speaker);
        QFETCH(QString, text);
        QFETCH(QString, quote);
        QFETCH(QString, revision);
        QFETCH(QString, label);
        QFETCH(bool, quoteShown);
        QFETCH(bool, textShown);
        QFETCH(bool, revisionShown);
        const SystemClock clock;
        CompositionTurn turn(speaker, text, 0, std::nullopt, std::optional(quote), false, clock);
        turn.proposedRevision.set(revision);
        CompositionTurnView view(turn);
        view.resize(380, 300);
        QCOMPARE(speakerOf(&view), label);
        QCOMPARE(view.findChild<QWidget *>(QStringLiteral("turnQuote"))->isVisibleTo(&view), quoteShown);
        QCOMPARE(view.findChild<QWidget *>(QStringLiteral("turnText"))->isVisibleTo(&view), textShown);
        QCOMPARE(::revisionShown(&view), revisionShown);
        if (revisionShown)
            QVERIFY(view.findChild<QWidget *>(QStringLiteral("applyRevisionButton"))->isVisibleTo(&view));
    }

    // A revision is draft text: a note in it shows as the editor shows it,
    // a small label in the note colour, the brackets and the caret taking no
    // room; copied, it keeps its markup.
    void aRevisionShowsItsNotesAsTheEditorDoes()
    {
        const SystemClock clock;
        const QString sentence = QStringLiteral("The key stays hidden.");
        CompositionTurn turn(QStringLiteral("mentor"), QString(), 0, std::nullopt, std::nullopt, false, clock);
        turn.proposedRevision.set(sentence + QStringLiteral("[^4]"));
        CompositionTurnView view(turn);
        auto *revision = view.findChild<LongText *>(QStringLiteral("revisionText"));
        LongText plain(revision->font(), QColor(29, 40, 40), 3, false);
        plain.setText(sentence);
        // The right edge of the ink, and whether any of it is in the note
        // colour (brown: far more red than blue).
        struct Ink {
            int right = -1;
            bool brown = false;
        };
        const auto inkOf = [](LongText &block) {
            block.resize(360, block.heightForWidth(360));
            QImage image(block.size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::white);
            block.render(&image);
            Ink ink;
            for (int y = 0; y < image.height(); ++y) {
                for (int x = 0; x < image.width(); ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    if (pixel.lightness() > 235)
                        continue;
                    ink.right = std::max(ink.right, x);
                    ink.brown = ink.brown || pixel.red() - pixel.blue() > 50;
                }
            }
            return ink;
        };
        const Ink sentenceInk = inkOf(plain);
        const Ink revisionInk = inkOf(*revision);
        QVERIFY(!sentenceInk.brown);
        QVERIFY(revisionInk.brown);
        const int bracketsAndCaret = QFontMetrics(revision->font()).horizontalAdvance(QStringLiteral("[^]"));
        QVERIFY2(revisionInk.right - sentenceInk.right < bracketsAndCaret,
                 qPrintable(QStringLiteral("%1 past %2").arg(revisionInk.right).arg(sentenceInk.right)));
        revision->selectAll();
        QCOMPARE(revision->selectedText(), sentence + QStringLiteral("[^4]"));
    }

    // A scoped revision over a draft that changed since asks first.
    void aChangedDraftAsksBeforeReplacing()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        CompositionTurn *turn =
            f.storeTurn(QStringLiteral("mentor"), QStringLiteral("Try this."), QStringLiteral("B2"));
        turn->revisionScopeRaw.set(QStringLiteral("2"));
        turn->draftFingerprint.set(CompositionMargin::draftFingerprint(QStringLiteral("A\n\nB\n\nC")));
        f.model().setEditorBuffer(QStringLiteral("A\n\nB\n\nC\n\nD"));
        drainEvents();
        tab.turnView(turn->id())->findChild<QAbstractButton *>(QStringLiteral("applyRevisionButton"))->click();
        drainEvents();
        auto *alert = f.room->window() != tab.window() ? tab.window()->findChild<AlertSheet *>() : nullptr;
        QVERIFY(alert);
        QCOMPARE(alert->title(),
                 QStringLiteral("The draft changed since this revision was written \u2014 replace \u00B62 anyway?"));
        QVERIFY(!turn->revisionApplied());
        alert->findChild<QAbstractButton *>(QStringLiteral("replaceAnywayButton"))->click();
        drainEvents();
        QVERIFY(turn->revisionApplied());
        QCOMPARE(f.model().editorBuffer(), QStringLiteral("A\n\nB2\n\nC\n\nD"));
    }

    // Undoing an applied revision puts its card back to Apply and Discard,
    // and the editor stays where the writer was, the caret in the text the
    // undo brought back; redoing applies it again.
    void undoingARevisionRestoresTheCard()
    {
        DiscussionTabFixture f;
        QStringList paragraphs;
        for (int i = 1; i <= 60; ++i)
            paragraphs.append(QStringLiteral("Paragraph %1 walks along the harbor wall and counts the boats.").arg(i));
        const QString draft = paragraphs.join(QStringLiteral("\n\n"));
        DiscussionTab &tab = f.open(paragraphs);
        CompositionTurn *turn =
            f.storeTurn(QStringLiteral("mentor"), QStringLiteral("Try this."), QStringLiteral("A shorter fiftieth."));
        turn->revisionScopeRaw.set(QStringLiteral("50"));
        drainEvents();
        auto *editor = f.room->findChild<CompositionEditorView *>();
        CompositionTurnView *card = tab.turnView(turn->id());
        const auto applyShown = [&] {
            return card->findChild<QAbstractButton *>(QStringLiteral("applyRevisionButton"))->isVisibleTo(card);
        };
        card->findChild<QAbstractButton *>(QStringLiteral("applyRevisionButton"))->click();
        drainEvents();
        QVERIFY(turn->revisionApplied());
        QVERIFY(!applyShown());
        QScrollBar *bar = editor->verticalScrollBar();
        const int scrolled = bar->value();
        QVERIFY(scrolled > 0);

        editor->undo();
        drainEvents();
        QCOMPARE(f.model().editorBuffer(), draft);
        QCOMPARE(bar->value(), scrolled);
        const qsizetype fiftieth = draft.indexOf(paragraphs.at(49));
        QVERIFY(editor->textCursor().position() > fiftieth);
        QVERIFY(editor->textCursor().position() <= fiftieth + paragraphs.at(49).size());
        QVERIFY(!turn->revisionApplied());
        QVERIFY(applyShown());

        editor->redo();
        drainEvents();
        QVERIFY(turn->revisionApplied());
        QVERIFY(!applyShown());
        QCOMPARE(bar->value(), scrolled);
    }

    // A new turn and a new proposal are scrolled into view.
    void scrollsToTheNewTurn()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        for (int i = 0; i < 30; ++i)
            f.storeTurn(i % 2 ? QStringLiteral("mentor") : QStringLiteral("writer"),
                        QStringLiteral("Turn %1 says a few words about the harbor and the tide.").arg(i));
        drainEvents();
        QScrollBar *bar = tab.conversationArea()->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // The item's bottom edge on the bottom of the visible area.
        const auto linedUp = [&](QWidget *item) {
            const int bottom = item->mapTo(tab.conversationArea()->widget(), QPoint(0, item->height())).y();
            return std::clamp(bottom - tab.conversationArea()->viewport()->height(), 0, bar->maximum());
        };
        QTRY_COMPARE(bar->value(), linedUp(tab.turnViews().last()));
        QVERIFY(bar->value() > 0);
        bar->setValue(0);
        f.storeTurn(QStringLiteral("mentor"), QStringLiteral("The last word."));
        drainEvents();
        QTRY_COMPARE(bar->value(), linedUp(tab.turnViews().last()));
        bar->setValue(0);
        CompositionViewModel::DraftProposal proposal;
        proposal.id = QUuid::createUuid();
        f.model().setDraftProposal(proposal);
        drainEvents();
        QTRY_COMPARE(bar->value(), linedUp(f.part(QStringLiteral("draftProposalSlot"))));
        // A proposal that goes scrolls nowhere.
        bar->setValue(10);
        f.model().setDraftProposal(std::nullopt);
        drainEvents();
        QCOMPARE(bar->value(), 10);
    }

    // One selection in the conversation at a time: a selection started in
    // one turn, however it starts, clears the one in another turn, and the
    // cleared turn can take it back.
    void oneSelectionAtATime_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : {"drag", "double click", "click", "keys", "select all"})
            QTest::newRow(how) << QString::fromLatin1(how);
    }

    void oneSelectionAtATime()
    {
        QFETCH(QString, how);
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        f.storeTurn(QStringLiteral("mentor"), QStringLiteral("The first reply, a few words long."));
        f.storeTurn(QStringLiteral("mentor"), QStringLiteral("The second reply, a few words long."));
        drainEvents();
        LongText *first = turnTextOf(tab.turnViews().at(0));
        LongText *second = turnTextOf(tab.turnViews().at(1));
        first->selectAll();
        QCOMPARE(first->selectedText(), QStringLiteral("The first reply, a few words long."));

        const QPointF middle(second->width() / 4.0, second->height() - 8.0);
        if (how == QLatin1String("drag")) {
            mouseOnTurnText(second, QEvent::MouseButtonPress, QPointF(1, middle.y()), Qt::LeftButton);
            mouseOnTurnText(second, QEvent::MouseMove, middle, Qt::LeftButton);
            mouseOnTurnText(second, QEvent::MouseButtonRelease, middle, Qt::NoButton);
        } else if (how == QLatin1String("double click")) {
            mouseOnTurnText(second, QEvent::MouseButtonDblClick, middle, Qt::LeftButton);
            mouseOnTurnText(second, QEvent::MouseButtonRelease, middle, Qt::NoButton);
        } else if (how == QLatin1String("click")) {
            mouseOnTurnText(second, QEvent::MouseButtonPress, middle, Qt::LeftButton);
            mouseOnTurnText(second, QEvent::MouseButtonRelease, middle, Qt::NoButton);
        } else if (how == QLatin1String("keys")) {
            QTest::keyClick(second, Qt::Key_End, Qt::ShiftModifier);
        } else {
            second->selectAll();
        }
        QCOMPARE(first->selectedText(), QString());
        QCOMPARE(second->selectedText().isEmpty(), how == QLatin1String("click"));

        first->selectAll();
        QCOMPARE(second->selectedText(), QString());
        QCOMPARE(first->selectedText(), QStringLiteral("The first reply, a few words long."));
    }

    // The moving end of a selection the keys extend stays in view: to the
    // start of a long reply scrolled to its end, and back to its end.
    void theKeysSelectionEndStaysInView()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        QStringList paragraphs;
        for (int i = 0; i < 120; ++i)
            paragraphs.append(QStringLiteral("Paragraph %1 of a long reply about the harbor.").arg(i));
        f.storeTurn(QStringLiteral("mentor"), paragraphs.join(QStringLiteral("\n\n")));
        drainEvents();
        QScrollArea *area = tab.conversationArea();
        QScrollBar *bar = area->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        LongText *block = turnTextOf(tab.turnViews().last());
        const auto shownAt = [&](int y) { return block->mapTo(area->viewport(), QPoint(0, y)).y(); };
        // Scrolled to the reply's end, its start out of view above.
        QTRY_VERIFY(shownAt(0) < -area->viewport()->height());

        QTest::keyClick(block, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QTest::keyClick(block, Qt::Key_Home, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY2(shownAt(0) >= 0 && shownAt(20) <= area->viewport()->height(), qPrintable(QString::number(shownAt(0))));

        QTest::keyClick(block, Qt::Key_End, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(shownAt(block->height()) <= area->viewport()->height());
        QVERIFY(shownAt(block->height() - 20) >= 0);
        QVERIFY(block->selectedText().startsWith(paragraphs.first()));
        QVERIFY(block->selectedText().endsWith(paragraphs.last()));
    }

    // The presence row shows the mentor's mode; alone, it asks for the tab
    // and puts the caret in the field on the next turn of the loop.
    void presenceRow()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("A")});
        f.presence.setMode(MentorPresenceMode::thinking);
        auto *row = tab.findChild<QAbstractButton *>(QStringLiteral("presenceRow"));
        QCOMPARE(row->toolTip(), QStringLiteral("Ask Scrivet (Ctrl+/)"));
        f.model().setMarginTab(CompositionViewModel::MarginTab::critique);
        QApplication::setActiveWindow(&tab);
        row->click();
        QCOMPARE(f.model().marginTab(), CompositionViewModel::MarginTab::discussion);
        QTRY_VERIFY(f.field()->hasFocus());

        // Inside a margin, the margin runs the invocation.
        QSignalSpy asked(&tab, &DiscussionTab::askTheMentorRequested);
        f.model().setMarginTab(CompositionViewModel::MarginTab::critique);
        row->click();
        QCOMPARE(asked.size(), 1);
    }

    void pictures()
    {
        DiscussionTabFixture f;
        DiscussionTab &tab = f.open({QStringLiteral("The boat left before the light came up."),
                                     QStringLiteral("My father never said where he was going."),
                                     QStringLiteral("Years later I found the logbook.")});
        // On the margin's content colour, as the sidebar shows it.
        QPalette colors = tab.palette();
        colors.setColor(QPalette::Window, QColor(0xFC, 0xFA, 0xF5));
        tab.setPalette(colors);
        tab.setAutoFillBackground(true);
        closeUp(&tab, QStringLiteral("composition-discussion-empty"), 1);
        CompositionTurn *ask = f.storeTurn(QStringLiteral("writer"),
                                           QStringLiteral("The second paragraph feels thin. Can it carry more?"));
        ask->quotedExcerpt.set(QStringLiteral("My father never said where he was going."));
        f.storeTurn(QStringLiteral("mentor"),
                    QStringLiteral("It can. Let the silence do the work: give one concrete thing he did instead of "
                                   "saying where he went, and the reader will hear the question you never asked."),
                    QStringLiteral("My father never said where he was going. He only checked the knots twice and "
                                   "left the kettle on for us."));
        CompositionTurn *applied = f.storeTurn(QStringLiteral("mentor"), QStringLiteral("A smaller fix for the end."),
                                               QStringLiteral("Years later I found the logbook in his coat."));
        applied->revisionApplied.set(true);
        drainEvents();
        QTest::qWait(50);
        closeUp(&tab, QStringLiteral("composition-discussion-turns"), 1);
        // A selection in one turn, then one begun in another: only the last shows.
        turnTextOf(tab.turnViews().at(1))->selectAll();
        LongText *asked = turnTextOf(tab.turnViews().at(0));
        asked->setFocus();
        QTest::keyClick(asked, Qt::Key_End, Qt::ShiftModifier);
        QVERIFY(turnTextOf(tab.turnViews().at(1))->selectedText().isEmpty());
        closeUp(&tab, QStringLiteral("composition-discussion-one-selection"), 1);
        asked->clearSelection();

        f.presence.setMode(MentorPresenceMode::thinking);
        QTest::keyClicks(f.field(), QStringLiteral("And the opening?"));
        f.model().setConversationStreaming(true);
        f.model().setConversationError(std::nullopt);
        drainEvents();
        QTest::qWait(50);
        closeUp(&tab, QStringLiteral("composition-discussion-streaming"), 1);
        f.model().setConversationStreaming(false);
        f.model().setConversationError(QStringLiteral("Scrivet is overloaded right now. Try again in a minute."));
        f.model().setReviewPhase(
            CompositionViewModel::ReviewPhase::failed(QStringLiteral("The review pass stopped before it finished.")));
        drainEvents();
        QTest::qWait(50);
        closeUp(&tab, QStringLiteral("composition-discussion-error"), 1);

        // The queue tray over the conversation, a proposal at its foot.
        f.model().setConversationError(std::nullopt);
        f.model().setReviewPhase(CompositionViewModel::ReviewPhase::building());
        QVERIFY(CompositionMargin::queuePassage(f.model(), QStringLiteral("My father never said where he was going."),
                                                QStringLiteral("Too flat?")));
        f.model().startDraftProposal();
        drainEvents();
        QTest::qWait(300);
        closeUp(&tab, QStringLiteral("composition-discussion-queue-proposal"), 1);
    }
};

QTEST_MAIN(TestDiscussionTab)

#include "tst_discussion_tab.moc"
