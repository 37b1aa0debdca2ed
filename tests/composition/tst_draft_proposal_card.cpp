// The draft proposal card: it follows the view model's proposal, reads the
// aim and never shows a late aim of a replaced proposal, offers the scope
// choices numbered from the buffer, confirms into a turn or a review pass,
// keeps the 2,500-word rule and asks for a note; with pictures.

#include "DiscussionPartsFixture.h"
#include "Screenshot.h"
#include "composition/DraftProposalCard.h"
#include "composition/EditorNotices.h"
#include "composition/core/CompositionMargin.h"
#include "model/critique/ReviewNote.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;
namespace margin = CompositionMargin;

namespace {

// Builds a text of exactly `count` words by repeating "word " and trimming the last space, so
// words(3) gives "word word word". A count of 0 gives an empty string.
QString words(int count)
{
    return QStringLiteral("word ").repeated(count).trimmed();
}

// QVERIFY returns only from the function it stands in, so a failed check here is recorded but the
// calling test goes on after the click. Draining events at the end lets the card catch up with the
// model before the caller looks at it again.
void click(QAbstractButton *button)
{
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    drainEvents();
}

// Matches the whole text exactly, with any "&&" as the menu stores it, and the first match wins.
// The result is null when no entry fits.
QAction *item(QMenu *menu, const QString &text)
{
    for (QAction *action : menu->actions()) {
        if (action->text() == text)
            return action;
    }
    return nullptr;
}

// Keeps the menu's own order. A separator is an action too, so comparing the full list also proves
// that nothing stands between the entries.
QStringList texts(QMenu *menu)
{
    QStringList list;
    for (QAction *action : menu->actions())
        list.append(action->text());
    return list;
}

// A label that doesn't exist counts as not shown, so a test can ask for absence whether the card
// hides the label or never made it. isVisible() also needs the host window to be shown.
bool shows(const DraftProposalCard &card, const char *name)
{
    auto *label = card.findChild<QLabel *>(QString::fromLatin1(name));
    return label && label->isVisible();
}

// The label must exist, because the pointer isn't checked. The text is returned even for a hidden
// label, so use shows() where visibility matters.
QString labelText(const DraftProposalCard &card, const char *name)
{
    return card.findChild<QLabel *>(QString::fromLatin1(name))->text();
}

// The word count is taken as given and not counted from the paragraphs, so a test can pick the
// number whose wording it wants to see.
DraftScopeInference::Section section(const QString &title, int first, int last, qsizetype count)
{
    DraftScopeInference::Section s;
    s.title = title;
    s.paragraphs = ParagraphRange{first, last};
    s.words = count;
    return s;
}

// The paragraphs have 5, 6 and 6 words, and the expected texts below depend on that: ¶1–¶2 is 11
// words and ¶2 alone is 6. Changing a sentence means changing those numbers too.
const QStringList storm = {QStringLiteral("The storm came at night."), QStringLiteral("By morning the quay was gone."),
                           QStringLiteral("We rebuilt it in a week.")};

} // namespace

// Each test builds its own fixture, model and host and shares nothing with the others. The host is
// declared after the fixture, so it is destroyed first and takes the card with it while the
// fixture behind the card's model is still alive.
class TestDraftProposalCard : public QObject {
    Q_OBJECT

    // A card in a margin-wide host; owned by the host.
    DraftProposalCard *card(CompositionViewModel &model, std::unique_ptr<QWidget> &host)
    {
        auto *shown = new DraftProposalCard(model);
        // The width the card has in the narrowest margin, inside the
        // conversation's padding.
        host = marginHost(shown, 306);
        // The pointer is good only as long as the caller keeps `host`.
        return shown;
    }

private slots:
    // The card shows while there is a proposal; Never mind drops it.
    void followsTheProposal()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(storm);
        std::unique_ptr<QWidget> host;
        DraftProposalCard *shown = card(model, host);
        QVERIFY(!shown->isVisible());
        model.startDraftProposal();
        drainEvents();
        QVERIFY(shown->isVisible());
        QCOMPARE(shown->proposalID(), model.draftProposal()->id);
        // With no conversation turn to read an aim from, the headline goes straight to the default
        // wording. Only the end is compared, since the front names the scope.
        QVERIFY(shown->headlineText().endsWith(
            QStringLiteral(" \u2014 a revision in your voice. Add a note if you want something specific.")));

        auto *close = shown->findChild<CloseGlyphButton *>(QStringLiteral("draftProposalCloseButton"));
        QCOMPARE(close->toolTip(), QStringLiteral("Never mind"));
        // Clicked without draining events, so the next two checks also prove that the proposal is
        // dropped and the card hidden before the click returns.
        QTest::mouseClick(close, Qt::LeftButton);
        QVERIFY(!model.draftProposal());
        QVERIFY(!shown->isVisible());
    }

    // The aim is read from the conversation; an answer that comes after its
    // proposal was replaced never shows on the new one.
    void readingTheAim()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(storm);
        // The turn has to exist before the proposal starts, as it gives the model something to
        // read. Without one the card shows the default wording at once, as in
        // followsTheProposal().
        f.writerTurn(QStringLiteral("The ending drags."));
        std::unique_ptr<QWidget> host;
        DraftProposalCard *shown = card(model, host);
        model.startDraftProposal();
        drainEvents();
        const QString reading = QStringLiteral(" \u2014 reading our conversation for what you want\u2026");
        QVERIFY(shown->headlineText().endsWith(reading));
        // Draft it stays available while the aim is read.
        QVERIFY(shown->primaryButton()->isEnabled());
        screenshot(host.get(), QStringLiteral("composition-proposal-card-reading"));

        // Dropping the first proposal and starting another leaves two readings open: request 0
        // belongs to the first proposal and request 1 to the second. The differing ids show that
        // it really is a new proposal.
        const QUuid first = shown->proposalID();
        margin::dismissDraftProposal(model);
        model.startDraftProposal();
        drainEvents();
        QVERIFY(shown->proposalID() != first);
        // The late answer for the dropped proposal. Events are drained so that it has its chance
        // to reach the card; the headline must still say that it is reading.
        f.conversation->answer(0, QStringLiteral("old aim"));
        drainEvents();
        QVERIFY(shown->headlineText().endsWith(reading));
        QVERIFY(!shown->headlineText().contains(QStringLiteral("old aim")));

        f.conversation->answer(1, QStringLiteral("tighten the ending"));
        // The answer arrives through the event loop, so the check is retried. The card adds the
        // closing full stop itself.
        QTRY_VERIFY(shown->headlineText().endsWith(QStringLiteral(" \u2014 tighten the ending.")));
        QVERIFY(
            shown->headlineText().startsWith(QStringLiteral("Here\u2019s what I\u2019ll draft: the whole piece (")));
        screenshot(host.get(), QStringLiteral("composition-proposal-card-aim"));
    }

    // Two fitting sections: the card asks which; choosing one settles it.
    void guessWithCandidates()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(storm);
        std::unique_ptr<QWidget> host;
        DraftProposalCard *shown = card(model, host);
        model.startDraftProposal();
        // Works on a copy and sets it back whole, so the fields not changed here keep what
        // startDraftProposal() gave them.
        CompositionViewModel::DraftProposal proposal = *model.draftProposal();
        proposal.isGuess = true;
        proposal.candidates = {section(QStringLiteral("The storm"), 1, 2, 11),
                               section(QStringLiteral("After"), 3, 3, 1)};
        // The scope already holds the first candidate, yet with two candidates the card must ask
        // and keep the primary button disabled until one is chosen.
        proposal.scope = DraftScope::span(QStringLiteral("The storm"), ParagraphRange{1, 2}, 11);
        model.setDraftProposal(proposal);
        drainEvents();
        QCOMPARE(shown->headlineText(), QStringLiteral("Which section do you mean? A few fit what we discussed:"));
        QCOMPARE(shown->choiceButtons().size(), 2);
        // A range with two ends prints both, while 3 to 3 prints as a single ¶3.
        QCOMPARE(shown->choiceButtons().at(0)->text(), QStringLiteral("The storm (\u00B61\u2013\u00B62, 11 words)"));
        // Always "words", also for one.
        QCOMPARE(shown->choiceButtons().at(1)->text(), QStringLiteral("After (\u00B63, 1 words)"));
        QCOMPARE(shown->primaryButton()->text(), QStringLiteral("Draft it"));
        QVERIFY(!shown->primaryButton()->isEnabled());
        screenshot(host.get(), QStringLiteral("composition-proposal-card-candidates"));

        // Choosing settles the guess in the model, and the headline then uses the singular "1
        // word", unlike the button's "1 words".
        click(shown->choiceButtons().at(1));
        QVERIFY(!model.draftProposal()->isGuess);
        QCOMPARE(shown->headlineText(),
                 QStringLiteral("Here\u2019s what I\u2019ll draft: After (\u00B63, 1 word) \u2014 a "
                                "revision in your voice. Add a note if you want something "
                                "specific."));
        QVERIFY(shown->choiceButtons().isEmpty());
        QVERIFY(shown->primaryButton()->isEnabled());

        // One reading of the guess: "Yes, draft it".
        proposal.candidates = {section(QStringLiteral("The storm"), 1, 2, 11)};
        // The local copy wasn't touched by the click: it still has isGuess set and "The storm" as
        // its scope. Setting it again with one candidate brings the question back as a yes or no,
        // which can be confirmed directly.
        model.setDraftProposal(proposal);
        drainEvents();
        QVERIFY(shown->headlineText().startsWith(
            QStringLiteral("I think you mean The storm (\u00B61\u2013\u00B62, 11 words) \u2014 is that right?")));
        QCOMPARE(shown->primaryButton()->text(), QStringLiteral("Yes, draft it"));
        QVERIFY(shown->choiceButtons().isEmpty());
        screenshot(host.get(), QStringLiteral("composition-proposal-card-guess"));
    }

    // A long heading is cut to the card's width, whole in the tool tip.
    void longSectionTitle()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(storm);
        std::unique_ptr<QWidget> host;
        DraftProposalCard *shown = card(model, host);
        model.startDraftProposal();
        CompositionViewModel::DraftProposal proposal = *model.draftProposal();
        proposal.isGuess = true;
        // Four repeats make 143 characters, far more than fits in a card 306 wide.
        const QString title = QStringLiteral("A very long heading about the storm ").repeated(4).trimmed();
        proposal.candidates = {section(title, 1, 2, 11), section(QStringLiteral("After"), 3, 3, 1)};
        model.setDraftProposal(proposal);
        drainEvents();
        // The uncut text must not force the card wider than its host.
        QVERIFY(host->width() >= shown->width());
        QAbstractButton *first = shown->choiceButtons().first();
        QVERIFY(first->text().endsWith(QStringLiteral("…")));
        QCOMPARE(first->toolTip(), title + QStringLiteral(" (¶1–¶2, 11 words)"));
        QVERIFY(first->geometry().right() <= shown->width());
        // A heading that fits gets no tool tip, since it would only repeat the button.
        QCOMPARE(shown->choiceButtons().at(1)->toolTip(), QString());
    }

    // The scope menu: the passage only when highlighted, sections, the
    // buffer's paragraphs by their numbers there, the whole piece.
    void scopeMenu()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(storm);
        std::unique_ptr<QWidget> host;
        DraftProposalCard *shown = card(model, host);
        model.startDraftProposal();
        drainEvents();
        // Typed but not yet stored: the buffer's numbering counts.
        f.type(QStringLiteral("A new opening & more.\n\n") + storm.join(QStringLiteral("\n\n")));

        // "Change scope" opens the menu under itself.
        click(shown->scopeButton());
        // The click has returned while the menu is still open, so the menu must open without
        // blocking. It is closed again before the entries are checked on a menu built directly.
        auto *opened = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(opened);
        QCOMPARE(opened->objectName(), QStringLiteral("draftProposalScopeMenu"));
        opened->close();
        drainEvents();

        // The caller owns the menu that buildScopeMenu() returns.
        std::unique_ptr<QMenu> menu(shown->buildScopeMenu());
        QCOMPARE(texts(menu.get()).first(),
                 QStringLiteral("The highlighted passage (highlight text in the draft first)"));
        QVERIFY(!menu->actions().first()->isEnabled());
        QVERIFY(item(menu.get(), QStringLiteral("A section")));
        QMenu *paragraphs = item(menu.get(), QStringLiteral("A paragraph"))->menu();
        // The typed opening moves each stored paragraph up by one, so the old ¶1 is now ¶2. Its
        // "&" is doubled because a single one in a menu text marks a shortcut letter.
        QCOMPARE(texts(paragraphs),
                 (QStringList{QStringLiteral("\u00B61  \u201CA new opening && more.\u201D"),
                              QStringLiteral("\u00B62  \u201CThe storm came at night.\u201D"),
                              QStringLiteral("\u00B63  \u201CBy morning the quay was gone.\u201D"),
                              QStringLiteral("\u00B64  \u201CWe rebuilt it in a week.\u201D")}));
        // Index 2 is ¶3 in the buffer, "By morning the quay was gone." with its 6 words. The same
        // sentence is ¶2 in the stored draft, so the headline shows which numbering was used.
        paragraphs->actions().at(2)->trigger();
        QVERIFY(
            shown->headlineText().startsWith(QStringLiteral("Here\u2019s what I\u2019ll draft: \u00B63 (6 words)")));

        model.setEditorSelectionPassage(QStringLiteral("quay was gone"));
        // An open menu isn't updated when the selection changes, so the test builds a new one to
        // see the passage entry enabled.
        menu.reset(shown->buildScopeMenu());
        QCOMPARE(menu->actions().first()->text(), QStringLiteral("The highlighted passage"));
        QVERIFY(menu->actions().first()->isEnabled());
        menu->actions().first()->trigger();
        QCOMPARE(model.draftProposal()->scope.kind(), DraftScope::Kind::passage);
        item(menu.get(), QStringLiteral("The whole piece"))->trigger();
        QCOMPARE(model.draftProposal()->scope.kind(), DraftScope::Kind::wholePiece);
    }

    // A span is sent as a writer turn; the whole piece runs the review pass.
    void confirming()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(storm);
        std::unique_ptr<QWidget> host;
        DraftProposalCard *shown = card(model, host);
        model.startDraftProposal();
        margin::chooseDraftProposalScope(model, model.paragraphScope(2));
        drainEvents();
        // The reply is scripted before the click, because confirming sends the turn at once.
        f.scriptReply(QStringLiteral("Here it is."));
        click(shown->primaryButton());
        QVERIFY(!model.draftProposal());
        QVERIFY(!shown->isVisible());
        QCOMPARE(model.conversationTurns().first()->text(), QStringLiteral("Draft a revision of \u00B62 (6 words)."));
        // The first reply must end before the next proposal is started and confirmed.
        QTRY_VERIFY(!model.conversationStreaming());

        model.startDraftProposal();
        // The draft has three paragraphs, so ¶9 doesn't exist. Confirming must then set an error
        // and keep the proposal on screen, so that the writer can pick again.
        margin::chooseDraftProposalScope(model, model.paragraphScope(9));
        drainEvents();
        click(shown->primaryButton());
        QCOMPARE(model.conversationError(),
                 QStringLiteral("Those paragraphs aren't in the draft anymore. Pick the scope again."));
        QVERIFY(shown->isVisible());

        // Queued before the click for the review pass to fetch. It holds no changes, as the test
        // only follows the phase.
        f.llm.server.enqueue(
            ScriptedReply::eventStream({StreamEvents::textStream({QStringLiteral("<changes></changes>")})}));
        margin::chooseDraftProposalScope(model, model.wholePieceScope());
        drainEvents();
        click(shown->primaryButton());
        QVERIFY(!model.draftProposal());
        QCOMPARE(model.reviewPhase(), CompositionViewModel::ReviewPhase::generating());
        // Waits for the pass to leave the generating phase, whatever its outcome, so that it isn't
        // still running when the fixture goes away.
        QTRY_VERIFY(model.reviewPhase() != CompositionViewModel::ReviewPhase::generating());
    }

    // The rows sit on both sides of the limit: 2,500 is still allowed, 2,501 is not, and a pending
    // note lifts the limit for the same 2,501.
    void wholePieceLimit_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("pendingNote");
        QTest::addColumn<bool>("tooLong");
        QTest::newRow("2,500 words") << 2500 << false << false;
        QTest::newRow("2,501 words") << 2501 << false << true;
        QTest::newRow("2,501 words with a flagged note") << 2501 << true << false;
    }

    // Over 2,500 words the whole piece goes section by section, unless notes
    // say what to change.
    void wholePieceLimit()
    {
        QFETCH(int, count);
        QFETCH(bool, pendingNote);
        QFETCH(bool, tooLong);
        DiscussionPartsFixture f;
        // Each heading is a word of its own.
        CompositionViewModel &model = f.open({QStringLiteral("# Opening"), words(count / 2 - 1),
                                              QStringLiteral("# Close"), words(count - count / 2 - 1)});
        if (pendingNote) {
            auto *note = f.context().insert(std::make_unique<ReviewNote>(std::nullopt, QStringLiteral("tighten"),
                                                                         std::nullopt, f.prompt->id(), f.clock()));
            note->project.set(f.piece);
            // Set before the card is made and the proposal started, so both see the note from the
            // beginning.
            model.setPendingReviewNotes({note});
        }
        std::unique_ptr<QWidget> host;
        DraftProposalCard *shown = card(model, host);
        model.startDraftProposal();
        margin::chooseDraftProposalScope(model, model.wholePieceScope());
        drainEvents();
        // Checks the text built above. For 2,501 the first section has 1 + 1,249 words and the
        // second 1 + 1,250; taking count - count / 2 for the second half keeps the odd word.
        const qsizetype total = model.wholePieceScope().words();
        QCOMPARE(total, qsizetype(count));
        QCOMPARE(shown->primaryButton()->isEnabled(), !tooLong);
        QCOMPARE(shows(*shown, "draftProposalTooLong"), tooLong);
        // When the piece is too long the headline stops after the word count and names no aim.
        QCOMPARE(shown->headlineText().endsWith(QStringLiteral(" words).")), tooLong);
        if (tooLong) {
            // The number is formatted with the default locale, so the check holds whatever digit
            // grouping the machine uses.
            QCOMPARE(labelText(*shown, "draftProposalTooLong"),
                     QStringLiteral("At %1 words it\u2019s too long to redraft in one pass without specific notes. "
                                    "I\u2019ll go section by section \u2014 pick one:")
                         .arg(QLocale().toString(qint64(total))));
            QCOMPARE(shown->choiceButtons().size(), 2);
            QVERIFY(shown->choiceButtons().first()->text().startsWith(QStringLiteral("Opening (")));
            screenshot(host.get(), QStringLiteral("composition-proposal-card-too-long"));
            // One section is 1,250 words, so picking it turns the scope into a span below the
            // limit and enables the button again.
            click(shown->choiceButtons().first());
            QCOMPARE(model.draftProposal()->scope.kind(), DraftScope::Kind::span);
            QVERIFY(shown->primaryButton()->isEnabled());
        }
        QCOMPARE(shows(*shown, "draftProposalFlaggedNotes"), pendingNote);
        if (pendingNote)
            QCOMPARE(labelText(*shown, "draftProposalFlaggedNotes"),
                     QStringLiteral("Scrivet also works from your 1 flagged note, and changes only what they need."));
    }

    // Add a note asks the tab for it; the prompt shows until it is typed.
    void addNote()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(storm);
        std::unique_ptr<QWidget> host;
        DraftProposalCard *shown = card(model, host);
        model.startDraftProposal();
        drainEvents();
        // The spy has to be connected before the click, or it would miss the signal.
        QSignalSpy requested(shown, &DraftProposalCard::addNoteRequested);
        click(shown->addNoteButton());
        QCOMPARE(requested.size(), 1);
        // The card only sends the request. It doesn't set awaitingNote itself, so the prompt stays
        // hidden until the model's proposal says so.
        QVERIFY(!shows(*shown, "draftProposalNotePrompt"));

        // What the discussion tab does on the request.
        CompositionViewModel::DraftProposal proposal = *model.draftProposal();
        proposal.awaitingNote = true;
        model.setDraftProposal(proposal);
        drainEvents();
        QCOMPARE(labelText(*shown, "draftProposalNotePrompt"),
                 QStringLiteral("Type your note below and press Return."));
        screenshot(host.get(), QStringLiteral("composition-proposal-card-awaiting-note"));

        // While the proposal awaits a note, the pending message becomes that note instead of a
        // conversation turn. The outer spaces are trimmed, the prompt goes away and the list of
        // turns stays empty.
        model.setPendingConversationMessage(QStringLiteral("  keep the last line  "));
        QVERIFY(margin::sendPendingMessage(model));
        drainEvents();
        QVERIFY(!shows(*shown, "draftProposalNotePrompt"));
        QCOMPARE(labelText(*shown, "draftProposalNote"), QStringLiteral("Your note: keep the last line"));
        QVERIFY(model.conversationTurns().isEmpty());
        screenshot(host.get(), QStringLiteral("composition-proposal-card-note"));
    }
};

// Runs the private slots as tests, with wholePieceLimit_data() supplying rows to
// wholePieceLimit(). The class is declared in a .cpp with Q_OBJECT, so its moc output has to be
// included after it.
QTEST_MAIN(TestDraftProposalCard)
#include "tst_draft_proposal_card.moc"
