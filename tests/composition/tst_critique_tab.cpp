// The margin's critique tab on screen: a reading run from the tab, the cards'
// actions on their records (each touching only its own card), the arrival
// banner, the failure sentences, and pictures of its states.

#include "ApiClientHarness.h"
#include "ScreenFixture.h"
#include "Screenshot.h"
#include "app/CritiqueResultStore.h"
#include "composition/CritiqueTab.h"
#include "composition/FeedbackCard.h"
#include "composition/FeedbackCardParts_p.h"
#include "composition/FeedbackGroupView.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/RememberedMarginTabs.h"
#include "critique/engine/CritiqueReadingWork.h"
#include "critique/engine/CritiqueService.h"
#include "design/DiscussionChip.h"
#include "design/DismissChip.h"
#include "design/FeedbackCardActions.h"
#include "design/NoteInput.h"
#include "design/PinChip.h"
#include "design/ScrivetFonts.h"
#include "llm/LLMError.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "workspace/PieceModelWork.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Text of one model reply, cut into the pieces it streams in: the headline fields, two findings,
// then the closing tag with one confirmation and the full critique. The paragraph attributes count
// from zero, so paragraph "1" belongs to the second seeded paragraph and its card shows ¶2.
QStringList readingDeltas(bool closed = true)
{
    QStringList deltas{
        QStringLiteral("<readiness>close: nearly there</readiness>\n<central_argument>The claim holds, and the "
                       "harbor carries it.</central_argument>\n<opening_hook>It opens on the claim.</opening_hook>\n"
                       "<findings>\n"),
        QStringLiteral("<finding category=\"tonal\" paragraph=\"1\"><summary>The ending rushes past the bell."
                       "</summary><reader_impact>It feels abrupt.</reader_impact><recommendation>Slow the last "
                       "lines down and let the bell ring once more.</recommendation></finding>\n"
                       "<finding category=\"argumentative\" paragraph=\"0\"><summary>The claim arrives before "
                       "the reader knows the town.</summary><reader_impact>It asks for trust early."
                       "</reader_impact><recommendation>Let the harbor come first.</recommendation></finding>\n"),
    };
    // Without this last piece the text stops inside the open findings element, as a reply does
    // when it runs out of tokens. The cut-off row of the failure test pairs that with the stop
    // reason max_tokens.
    if (closed)
        deltas.append(QStringLiteral("</findings>\n<confirmations><confirmation paragraph=\"0\"><summary>A clear "
                                     "claim in the first line.</summary><reader_impact>Sets expectations."
                                     "</reader_impact></confirmation></confirmations>\n<full_critique>Dear writer."
                                     "</full_critique>"));
    return deltas;
}

// Wraps the text pieces in the event order of a message stream: message start, the text deltas, a
// message delta carrying the stop reason, message stop. With the three closed deltas that makes
// six pieces. The default stop reason means a reply that ended by itself.
ScriptedReply readingReply(const QStringList &deltas, const QString &stopReason = QStringLiteral("end_turn"))
{
    QList<QByteArray> pieces{StreamEvents::messageStart()};
    for (const QString &delta : deltas)
        pieces.append(StreamEvents::textDelta(delta));
    pieces.append(StreamEvents::messageDelta(stopReason, 900));
    pieces.append(StreamEvents::messageStop());
    return ScriptedReply::eventStream(pieces);
}

// Seeds one piece, builds the view model on it and puts the tab in a window. Member order matters:
// members are destroyed in reverse, so the frame and its tab go before the model the tab was built
// on, and the model goes before the records folder and the remembered tabs it was given.
class TabFixture : public ScreenFixture {
public:
    RememberedMarginTabs tabs;
    // A fresh folder for each fixture, removed with it, so a reading recorded in one test cannot
    // turn up in the next.
    QTemporaryDir records;
    Project *piece = nullptr;
    std::unique_ptr<CompositionViewModel> model;
    std::unique_ptr<QWidget> frame;
    // Owned by the frame, not by the fixture. After frame.reset() this pointer dangles until
    // show() is called again, and the helpers below that use it must wait for that.
    CritiqueTab *tab = nullptr;

    // A piece of three paragraphs open in a view model that can run a
    // reading; `storeFolder` where the reading's record goes.
    explicit TabFixture(std::optional<QString> storeFolder = std::nullopt)
    {
        piece = project(QStringLiteral("The harbor"), 1, Phase::composition);
        piece->writingTypeRaw.set(QStringLiteral("personalEssay"));
        Prompt *p = prompt(piece, QStringLiteral("Write about the harbor"), 0, Phase::composition);
        const QStringList texts{QStringLiteral("The harbor keeps its own time."),
                                QStringLiteral("The pilots trust the bell more than the clock."),
                                QStringLiteral("In the end the town listens.")};
        // The index doubles as the paragraph's position, so the three texts sit at 0, 1 and 2, the
        // same zero-based numbers that the scripted reply and passageFindings() use as anchors.
        for (int i = 0; i < texts.size(); ++i) {
            auto *paragraph = context().insert(std::make_unique<Paragraph>(texts.at(i), i, clock()));
            paragraph->project.set(piece);
            paragraph->promptID.set(p->id());
        }
        // Saves the seed records first, so that a later hasChanges() check is about what the test
        // did and not about these inserts.
        context().save();
        workspace().setActiveProject(piece);
        CompositionViewModel::Services services;
        services.critiqueService = std::make_shared<CritiqueService>(llm.client);
        // Without an argument the reading's record goes to the fixture's own folder. The failure
        // test passes the path of a plain file instead, which makes writing the record fail.
        services.critiqueStore = std::make_shared<CritiqueResultStore>(storeFolder.value_or(records.path()));
        model = std::make_unique<CompositionViewModel>(context(), services, tabs, clock());
        model->setWorkspace(&workspace());
        model->onAppear();
    }

    // The tab as the margin shows it: padded 22 points on its paper.
    CritiqueTab &show(int width = 380, int height = 900)
    {
        // Calling this again replaces the former frame, and its tab is deleted along with it.
        frame = std::make_unique<QWidget>();
        frame->setAutoFillBackground(true);
        QPalette palette = frame->palette();
        palette.setColor(QPalette::Window, QColor(0xFC, 0xFA, 0xF5));
        frame->setPalette(palette);
        auto *column = new QVBoxLayout(frame.get());
        column->setContentsMargins(22, 22, 22, 22);
        tab = new CritiqueTab(*model, frame.get());
        column->addWidget(tab);
        frame->resize(width, height);
        frame->show();
        // Lets the show and layout events through, so the widgets have their real sizes before a
        // test clicks on them.
        QCoreApplication::processEvents();
        return *tab;
    }

    // Takes the tab through one successful reading, so show() must have been called. A check that
    // fails in here returns from this helper alone: the failure is recorded, but the calling test
    // carries on with its next line.
    void runReading()
    {
        // The reply is queued before the click, so it is already waiting when the request reaches
        // the scripted server.
        llm.server.enqueue(readingReply(readingDeltas()));
        auto *run = tab->findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton"));
        QVERIFY(run && run->isEnabled());
        QTest::mouseClick(run, Qt::LeftButton);
        // The reading arrives through the event loop. The end of streaming is the sign that it has
        // finished, well or badly, which is why the error is checked separately afterwards.
        QTRY_VERIFY_WITH_TIMEOUT(!model->inlineCritiqueStreaming(), 10000);
        QVERIFY(!model->inlineCritiqueError());
    }

    // Passage findings of one request, `minutes` after the start.
    QList<CritiqueFinding *> passageFindings(int count, int minutes, const QString &quote)
    {
        // One session id for the whole call is what puts its findings in one group. Two calls make
        // two groups, even with the same quote.
        const QUuid session = QUuid::createUuid();
        QList<CritiqueFinding *> made;
        for (int i = 0; i < count; ++i) {
            CritiqueFinding::Observation observation;
            observation.number = i + 1;
            observation.category = FindingCategory::structural;
            // Keeps the anchor within the three seeded paragraphs: a count of 3 gives 0, 1 and 2,
            // and a fourth finding would start again at 0.
            observation.paragraphAnchor = i % 3;
            observation.quotedSubstring = quote;
            observation.summary = QStringLiteral("Passage note %1 on the pilots.").arg(i + 1);
            observation.recommendation = QStringLiteral("Say what the bell means to them.");
            // The creation time places the group among the others, oldest first. A negative number
            // of minutes puts it before a reading made at the clock's present time.
            auto *finding = context().insert(std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation,
                                                                               clock().now().addSecs(60 * minutes)));
            finding->project.set(piece);
            finding->passageSessionID.set(session);
            made.append(finding);
        }
        // Saving alone is not relied on to bring up the cards: the reload has the view model read
        // the findings again, and callers look for their cards straight after this returns.
        context().save();
        model->reloadCritiqueFeedback(*piece);
        return made;
    }

    QWidget *child(const QString &name) const { return tab->findChild<QWidget *>(name); }
    // isVisibleTo asks whether the widget would show if the tab did, so the answer does not depend
    // on the window itself being on screen. A name that matches no widget counts as not shown.
    bool shows(const QString &name) const
    {
        QWidget *widget = child(name);
        return widget && widget->isVisibleTo(tab);
    }
    // Finds the button even while it is hidden, but needs a tab that has been shown.
    QString runLabel() const
    {
        return tab->findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton"))->text();
    }
    // The cards' records in the order they show.
    QList<QUuid> order() const
    {
        // Groups from top to bottom, then the cards within each, flattened into one list.
        // Comparing two such lists shows whether an action moved, added or removed a card.
        QList<QUuid> ids;
        for (FeedbackGroupView *group : tab->groupViews()) {
            for (FeedbackCard *card : group->cards())
                ids.append(card->recordID());
        }
        return ids;
    }
    // Every card on screen, by record id.
    QHash<QUuid, QPointer<FeedbackCard>> cards() const
    {
        // The guarded pointers turn null when a card is deleted, so a snapshot taken before an
        // action can tell a surviving widget from one that is gone.
        QHash<QUuid, QPointer<FeedbackCard>> all;
        for (FeedbackGroupView *group : tab->groupViews()) {
            for (FeedbackCard *card : group->cards())
                all.insert(card->recordID(), card);
        }
        return all;
    }
};

} // namespace

// Each test builds its own TabFixture, so none depends on what another left behind. A slot ending
// in _data fills the rows for the test of the same name, which then runs once per row.
class TestCritiqueTab : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, so the fonts are in place before any widget measures or
    // draws its text.
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    // Follows a first reading from the empty state to its cards. The reply's two findings and one
    // confirmation make a single group of three cards, and having cards is what turns "Run
    // critique" into "Re-run critique".
    void anInlineReadingShowsAHolisticGroup()
    {
        TabFixture f;
        CritiqueTab &tab = f.show();
        QVERIFY(f.shows(QStringLiteral("critiqueEmptyState")));
        QVERIFY(!f.shows(QStringLiteral("feedbackGroups")));
        QCOMPARE(f.runLabel(), QStringLiteral("Run critique"));

        // The click is made by hand here, not through runReading(), because the state between the
        // click and the landing has to be looked at. No event loop runs between the two, so the
        // tab must change within the click itself.
        f.llm.server.enqueue(readingReply(readingDeltas()));
        QTest::mouseClick(f.tab->findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton")),
                          Qt::LeftButton);
        // The progress line takes the button's place, so it cannot be pressed twice.
        QVERIFY(f.shows(QStringLiteral("inlineCritiqueProgress")));
        QVERIFY(!f.tab->findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton"))->isVisibleTo(&tab));
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->inlineCritiqueStreaming(), 10000);
        QVERIFY(!f.shows(QStringLiteral("inlineCritiqueProgress")));

        QCOMPARE(tab.groupViews().size(), 1);
        FeedbackGroupView *holistic = tab.groupViews().first();
        QCOMPARE(holistic->groupID(), QStringLiteral("holistic"));
        QCOMPARE(holistic->cards().size(), 3);
        QCOMPARE(f.runLabel(), QStringLiteral("Re-run critique"));
        QVERIFY(!f.shows(QStringLiteral("critiqueEmptyState")));
        QVERIFY(f.shows(QStringLiteral("critiqueHeadline")));

        // Findings by number, then the confirmation, each with its words.
        const QList<FeedbackCard *> cards = holistic->cards();
        // The tonal finding comes first because it is first in the reply, although it concerns a
        // later paragraph than the second finding. Cards are therefore in the order of their
        // numbers, not of the paragraphs.
        QVERIFY(cards.at(0)->finding() && cards.at(1)->finding() && cards.at(2)->confirmation());
        const QStringList headerTexts = [&] {
            QStringList texts;
            for (QLabel *label : cards.at(0)->header()->findChildren<QLabel *>())
                texts.append(label->text());
            return texts;
        }();
        // The header holds two labels: the category in capitals and the paragraph mark. The anchor
        // is 1 in the record and is shown counting from one, hence ¶2.
        QCOMPARE(headerTexts, (QStringList{QStringLiteral("TONAL"), QStringLiteral("\u00B62")}));
        QCOMPARE(cards.at(0)->summary()->text(), QStringLiteral("The ending rushes past the bell."));
        QVERIFY(cards.at(2)->header()->findChild<QLabel *>()->text().contains(QStringLiteral("WORKING")));
        // The property is named for findings but carries the record's id on a confirmation card
        // too.
        QCOMPARE(cards.at(2)->property("findingID").toUuid(), cards.at(2)->recordID());
        QCOMPARE(cards.at(2)->objectName(), QStringLiteral("feedbackCard"));
    }

    // The group's age is worded again when the writer comes back to the
    // window; nothing moves it in between.
    void theGroupsAgeMovesOnWhenTheWriterComesBack()
    {
        TabFixture f;
        CritiqueTab &tab = f.show();
        f.llm.server.enqueue(readingReply(readingDeltas()));
        QTest::mouseClick(f.tab->findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton")),
                          Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->inlineCritiqueStreaming(), 10000);
        QCOMPARE(tab.groupViews().size(), 1);
        // Looks the label up afresh on each call, so the check still holds if the group's widgets
        // were replaced in between.
        const auto age = [&tab] {
            return tab.groupViews()
                .first()
                ->findChild<detail::MarginClampedText *>(QStringLiteral("feedbackGroupSubtitle"))
                ->text();
        };
        QCOMPARE(age(), QStringLiteral("0 sec. ago"));
        // Moves the fixture's clock by 300 seconds without any real waiting. The label must still
        // read "0 sec. ago" after the events are processed, since time passing is not by itself a
        // reason to reword it.
        f.clock().set(f.clock().now().addSecs(5 * 60));
        QCoreApplication::processEvents();
        QCOMPARE(age(), QStringLiteral("0 sec. ago"));
        // Sent straight to the frame and handled before sendEvent returns, so the test does not
        // depend on the window system really activating the window. The 300 seconds then read as
        // "5 min. ago".
        QEvent activated(QEvent::WindowActivate);
        QCoreApplication::sendEvent(f.frame.get(), &activated);
        QCOMPARE(age(), QStringLiteral("5 min. ago"));
        QCOMPARE(tab.groupViews().first()->cards().size(), 3);
    }

    // Each action reaches its record and changes its own card; every other
    // card stays the same widget.
    void cardActions_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("confirmation");
        // Two kinds of card times four actions gives eight rows, named like "pin finding" or
        // "dismiss confirmation".
        for (const bool confirmation : {false, true}) {
            const char *kind = confirmation ? "confirmation" : "finding";
            for (const char *action : {"pin", "queue", "dismiss", "select"})
                QTest::addRow("%s %s", action, kind) << QString::fromLatin1(action) << confirmation;
        }
    }

    // Takes a snapshot of the cards and their order, performs one action with the mouse, checks
    // the record and the card it belongs to, then compares the rest with the snapshot.
    void cardActions()
    {
        QFETCH(QString, action);
        QFETCH(bool, confirmation);
        TabFixture f;
        f.show();
        f.runReading();
        // Three passage findings on top of the reading's three cards give six cards in two groups,
        // so the card acted on has neighbours both in its own group and in the other one.
        const QList<CritiqueFinding *> passage = f.passageFindings(3, 5, QStringLiteral("the bell"));
        const QList<QUuid> order = f.order();
        const QHash<QUuid, QPointer<FeedbackCard>> before = f.cards();
        QCOMPARE(before.size(), 6);
        FeedbackCard *card = nullptr;
        // Confirmations come from the reading, so that card is looked for in the holistic group.
        // The finding is the middle one of the passage group, with a card above and below it and
        // paragraph 1 as its anchor.
        if (confirmation) {
            for (FeedbackCard *each : f.tab->groupView(QStringLiteral("holistic"))->cards()) {
                if (each->confirmation())
                    card = each;
            }
        } else {
            card = f.tab->card(passage.at(1)->id());
        }
        QVERIFY(card);
        // The id and the record are kept apart from the card, because the card is gone from the
        // tab once it is dismissed while its record lives on.
        const QUuid id = card->recordID();
        CritiqueFinding *finding = card->finding();
        CritiqueConfirmation *kept = card->confirmation();
        // Asks the record and not the card, so a chip that merely looks pinned does not pass.
        // Being a lambda, it reads the present value after each click.
        auto pinned = [&] { return finding ? finding->isPinned() : kept->isPinned(); };
        const std::optional<qint64> anchor = finding ? finding->paragraphAnchor() : kept->paragraphAnchor();
        const std::optional<QString> quote = finding ? finding->quotedSubstring() : kept->quotedSubstring();
        // Taken before the click, so the confirmation rows can show that pinning left the set of
        // flagged paragraphs as it was.
        const QSet<int> flagged = f.model->flaggedParagraphs();

        if (action == QStringLiteral("pin")) {
            QTest::mouseClick(card->actions()->pinChip(), Qt::LeftButton);
            QVERIFY(pinned());
            // Nothing may be left pending: the pin is saved within the click, not at some later
            // moment.
            QVERIFY(!f.context().hasChanges());
            // A finding flags its paragraph in the editor; a confirmation does not.
            if (finding)
                QVERIFY(f.model->flaggedParagraphs().contains(int(*anchor)));
            else
                QCOMPARE(f.model->flaggedParagraphs(), flagged);
            QVERIFY(card->findChild<QWidget *>(QStringLiteral("feedbackCardPin"))->isVisibleTo(card));
            QVERIFY(card->actions()->pinChip()->text().contains(QStringLiteral("Pinned")));
            // The same chip takes the pin off again, and the pin mark on the card has to follow in
            // both directions.
            QTest::mouseClick(card->actions()->pinChip(), Qt::LeftButton);
            QVERIFY(!pinned());
            QVERIFY(!card->findChild<QWidget *>(QStringLiteral("feedbackCardPin"))->isVisibleTo(card));
        } else if (action == QStringLiteral("queue")) {
            QTest::mouseClick(card->actions()->discussionChip(), Qt::LeftButton);
            QCOMPARE(f.model->discussionQueue().size(), 1);
            const DiscussionQueueItem *item = f.model->discussionQueue().first();
            // A queue item names its source in one of two fields, depending on the kind of record.
            // Checking the matching field shows that the item points back to this very card.
            QCOMPARE(finding ? item->sourceFindingID() : item->sourceConfirmationID(), std::optional(id));
            QVERIFY(card->isQueued());
            QVERIFY(card->actions()->discussionChip()->text().contains(QStringLiteral("Queued")));
            // The queue is shared by the whole tab, so this makes sure that a change to it marks
            // the one card and not its neighbours.
            for (const QPointer<FeedbackCard> &other : before) {
                if (other != card)
                    QVERIFY(!other->isQueued());
            }
            QTest::mouseClick(card->actions()->discussionChip(), Qt::LeftButton);
            QVERIFY(f.model->discussionQueue().isEmpty());
            QVERIFY(!card->isQueued());
        } else if (action == QStringLiteral("dismiss")) {
            QTest::mouseClick(card->actions()->dismissChip(), Qt::LeftButton);
            // Dismissing stamps the record with a time and does not delete it, so the record can
            // still be read here. The tab stops listing the card at once.
            QVERIFY(finding ? finding->dismissedAt().has_value() : kept->dismissedAt().has_value());
            QVERIFY(!f.context().hasChanges());
            QVERIFY(!f.tab->card(id));
            // The widget itself is deleted later, from the event loop, so this has to wait where
            // the check above it does not.
            QTRY_VERIFY(!before.value(id));
        } else {
            // The remaining action is "select": a click on the card's text points the editor at
            // the paragraph. For the finding that is paragraph 1 with the quote "the bell"; for
            // the confirmation it is paragraph 0.
            QTest::mouseClick(card->summary(), Qt::LeftButton);
            QVERIFY(f.model->editorHighlight());
            QCOMPARE(f.model->editorHighlight()->paragraphIndex, int(*anchor));
            QCOMPARE(f.model->editorHighlight()->quote, quote);
            QVERIFY(!f.model->editorHighlight()->fades);
        }

        // The other cards are the very same widgets, in the same order.
        QCoreApplication::processEvents();
        // Only a dismissal may change the order, and then just by the one missing id: six cards
        // become five, with the others in their old places.
        QList<QUuid> expected = order;
        if (action == QStringLiteral("dismiss"))
            expected.removeOne(id);
        QCOMPARE(f.order(), expected);
        // Compares widget addresses, not contents. A tab that rebuilt its cards would look the
        // same but lose focus and half-typed notes, and it would fail here. Going through the
        // cards that are left skips the dismissed one.
        const QHash<QUuid, QPointer<FeedbackCard>> after = f.cards();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            QCOMPARE(it.value().data(), before.value(it.key()).data());
    }

    void aCardWithoutAnchorSelectsNothing()
    {
        TabFixture f;
        f.show();
        QList<CritiqueFinding *> passage = f.passageFindings(1, 1, QStringLiteral("the bell"));
        // The card already exists with an anchor and a recommendation. Both are now taken away
        // from the record, so the card has to adapt to the change and not just be built right the
        // first time.
        passage.first()->paragraphAnchor.set(std::nullopt);
        // An empty recommendation leaves its row out.
        passage.first()->recommendation.set(QString());
        // Delivers the record changes to the card now, without a reload and without waiting for
        // the event loop.
        f.context().processPendingChanges();
        FeedbackCard *card = f.tab->card(passage.first()->id());
        QVERIFY(!card->findChild<QWidget *>(QStringLiteral("feedbackCardSecondText"))->isVisibleTo(card));
        // The paragraph mark is the last label in the header, after the category. With no anchor
        // there is no number to show, so it hides.
        QVERIFY(!card->header()->findChildren<QLabel *>().last()->isVisibleTo(card));
        QTest::mouseClick(card->header(), Qt::LeftButton);
        QVERIFY(!f.model->editorHighlight());
    }

    // Dismissing the last card of a group takes the group away; the last
    // card of all brings back the empty state and "Run critique".
    void dismissingTheLastCards()
    {
        TabFixture f;
        CritiqueTab &tab = f.show();
        // The groups stand oldest first: the finding from minute 1 makes the first group and the
        // two from minute 9 the last, which is the one expected to survive the first dismissal.
        const QList<CritiqueFinding *> older = f.passageFindings(1, 1, QStringLiteral("the bell"));
        const QList<CritiqueFinding *> newer = f.passageFindings(2, 9, QStringLiteral("the town"));
        QCOMPARE(tab.groupViews().size(), 2);
        QPointer<FeedbackGroupView> kept = tab.groupViews().last();
        // No reading has been run here. Cards from passage requests are enough to turn the label
        // into "Re-run critique".
        QCOMPARE(f.runLabel(), QStringLiteral("Re-run critique"));

        QTest::mouseClick(tab.card(older.first()->id())->actions()->dismissChip(), Qt::LeftButton);
        QCOMPARE(tab.groupViews().size(), 1);
        // Same widget as before, so removing the neighbouring group did not rebuild this one.
        QCOMPARE(tab.groupViews().first(), kept.data());
        for (CritiqueFinding *finding : newer)
            QTest::mouseClick(tab.card(finding->id())->actions()->dismissChip(), Qt::LeftButton);
        QVERIFY(tab.groupViews().isEmpty());
        QVERIFY(f.shows(QStringLiteral("critiqueEmptyState")));
        QCOMPARE(f.runLabel(), QStringLiteral("Run critique"));
        // The group leaves the tab's list at once, but its widget is deleted later from the event
        // loop.
        QTRY_VERIFY(!kept);
    }

    // A reload (a reading landing while the writer types a note) keeps the
    // group of a finding without a session, its card and the note being
    // typed, as it keeps every other group.
    void aReloadKeepsTheGroupOfAFindingWithoutASession()
    {
        TabFixture f;
        CritiqueTab &tab = f.show();
        f.passageFindings(1, 1, QStringLiteral("the bell"));
        CritiqueFinding *lone = f.passageFindings(1, 5, QStringLiteral("the town")).first();
        // Without a session id there is nothing shared to group by, so the tab has to recognise
        // this finding's group again by some other lasting trait when it reloads.
        lone->passageSessionID.set(std::nullopt);
        f.context().save();
        f.model->reloadCritiqueFeedback(*f.piece);
        QCOMPARE(tab.groupViews().size(), 2);
        // Taken after the reload that follows the loss of the session, because the question is
        // whether the next reload keeps these widgets.
        QPointer<FeedbackGroupView> group = tab.groupViews().last();
        QPointer<FeedbackCard> card = tab.card(lone->id());
        QVERIFY(card);
        // A field has keyboard focus only in an active window, so the hasFocus() check further
        // down would mean nothing without this wait.
        f.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
        QTextEdit *editor = card->noteInput()->editor();
        editor->setFocus();
        QTest::keyClicks(editor, QStringLiteral("Ring it"));

        // The reload comes in the middle of typing. A rebuilt card would lose the focus and the
        // words typed so far.
        f.model->reloadCritiqueFeedback(*f.piece);
        QCoreApplication::processEvents();
        QCOMPARE(tab.groupViews().size(), 2);
        QCOMPARE(tab.groupViews().last(), group.data());
        QCOMPARE(tab.card(lone->id()), card.data());
        QVERIFY(editor->hasFocus());
        // Types on without touching the focus or the caret. The result "Ring it twice" needs the
        // same field, its text and the caret at the end of it to have survived the reload.
        QTest::keyClicks(editor, QStringLiteral(" twice"));
        QCOMPARE(card->noteInput()->text(), QStringLiteral("Ring it twice"));
    }

    // The note is kept in the record as it is typed, saved after a pause or
    // when the field loses focus; a note of white space is none.
    void noteIsKeptAsTypedAndSavedOnPause_data()
    {
        // The columns are the text typed, what happens next, and the note expected in the record.
        // White space at the ends is dropped, so "  Ask the pilots " is kept as "Ask the pilots",
        // and three spaces leave no note at all.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("then");
        QTest::addColumn<std::optional<QString>>("kept");
        QTest::newRow("pause") << QStringLiteral("  Ask the pilots ") << QStringLiteral("pause")
                               << std::optional(QStringLiteral("Ask the pilots"));
        QTest::newRow("focus out") << QStringLiteral("Ring it twice") << QStringLiteral("leave field")
                                   << std::optional(QStringLiteral("Ring it twice"));
        QTest::newRow("blank") << QStringLiteral("   ") << QStringLiteral("leave field") << std::optional<QString>();
        QTest::newRow("tab closed") << QStringLiteral("Keep the bell") << QStringLiteral("close tab")
                                    << std::optional(QStringLiteral("Keep the bell"));
    }

    void noteIsKeptAsTypedAndSavedOnPause()
    {
        QFETCH(QString, typed);
        QFETCH(QString, then);
        QFETCH(std::optional<QString>, kept);
        TabFixture f;
        CritiqueTab &tab = f.show();
        const QList<CritiqueFinding *> passage = f.passageFindings(2, 1, QStringLiteral("the bell"));
        CritiqueFinding *target = passage.first();
        // Starts from an existing note, so the blank row shows that typing white space really
        // removes a note. From an empty record it would pass without anything happening.
        target->writerNote.set(QStringLiteral("old"));
        f.context().save();
        f.context().processPendingChanges();
        FeedbackCard *card = tab.card(target->id());
        // A second card in the same group, there to give the focus somewhere to go in the rows
        // that leave the field.
        QPointer<FeedbackCard> other = tab.card(passage.last()->id());
        f.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
        QTextEdit *editor = card->noteInput()->editor();
        editor->setFocus();
        QVERIFY(editor->hasFocus());
        // With the old text selected, the first key replaces it, so the field ends up holding
        // exactly the typed text.
        editor->selectAll();
        // Set up after the saves above, so it counts only saves that come from the note.
        QSignalSpy saved(&f.context(), &store::Context::didSave);
        QTest::keyClicks(editor, typed);
        // Kept at once, not yet saved.
        QCOMPARE(target->writerNote(), kept);
        QCOMPARE(saved.count(), 0);
        // The blank row is exempt from having a change pending; for the others an unsaved change
        // must be there at this point.
        QVERIFY(f.context().hasChanges() || !kept);
        // The field keeps the writer's text as typed while the record changes.
        f.context().processPendingChanges();
        // The record holds the trimmed note while the field holds the raw one. Writing the trimmed
        // text back would eat the space a writer has just typed between two words.
        QCOMPARE(card->noteInput()->text(), typed);
        if (then == QStringLiteral("leave field")) {
            // Losing the focus saves before setFocus returns, so there is exactly one save and no
            // waiting for the pause.
            other->noteInput()->editor()->setFocus();
            QCOMPARE(saved.count(), 1);
        } else if (then == QStringLiteral("close tab")) {
            // Deletes the tab with the note still unsaved, so the save has to happen while the
            // widgets are being taken down. The tab, card and editor variables must not be used
            // after this.
            f.frame.reset();
            QCOMPARE(saved.count(), 1);
        } else {
            // No further input follows, so the save must come from the pause alone. The wait ends
            // with the first save, or fails after five seconds.
            QVERIFY(saved.wait(5000));
        }
        QVERIFY(!f.context().hasChanges());
        QCOMPARE(f.reopened(target)->writerNote(), kept);
    }

    void theArrivalBanner_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<bool>("rubric");
        QTest::addColumn<QString>("sentence");
        // One finding gives the singular "1 finding" and four give "4 findings". The words on
        // rubric levels appear between the count and the advice when the flag is set, and their
        // separator goes with them.
        QTest::newRow("one") << qint64(1) << false
                             << QStringLiteral("From your reading: 1 finding \u00B7 ask the advisor in Discussion "
                                               "about any finding.");
        QTest::newRow("rubric") << qint64(4) << true
                                << QStringLiteral("From your reading: 4 findings \u00B7 rubric levels in the strip "
                                                  "above \u00B7 ask the advisor in Discussion about any finding.");
    }

    void theArrivalBanner()
    {
        QFETCH(qint64, count);
        QFETCH(bool, rubric);
        QFETCH(QString, sentence);
        TabFixture f;
        CritiqueTab &tab = f.show();
        QVERIFY(!f.shows(QStringLiteral("critiqueArrivalBanner")));
        // Set directly on the model, without a reading: the banner depends on this value alone and
        // appears as soon as it is set.
        f.model->setRevisionArrivalBanner(CompositionViewModel::RevisionArrivalBanner{count, rubric, std::nullopt});
        QVERIFY(f.shows(QStringLiteral("critiqueArrivalBanner")));
        auto *text = f.child(QStringLiteral("critiqueArrivalBanner"))->findChild<detail::MarginClampedText *>();
        QCOMPARE(text->text(), sentence);
        auto *dismiss = tab.findChild<QAbstractButton *>(QStringLiteral("critiqueArrivalBannerDismiss"));
        QCOMPARE(dismiss->toolTip(), QStringLiteral("Dismiss"));
        QTest::mouseClick(dismiss, Qt::LeftButton);
        QVERIFY(!f.model->revisionArrivalBanner());
        // The model forgets the banner within the click, but the widget may take a turn of the
        // event loop to disappear, so only the second check waits.
        QTRY_VERIFY(!f.shows(QStringLiteral("critiqueArrivalBanner")));
    }

    void failureSentences_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");
        // The kind picks the way the reading fails: 0 is a reply cut short, 1 a refused request, 2
        // a good reading whose record cannot be written. The sentences are compared by their
        // beginning, because the last one goes on with a reason that is not spelled out here.
        QTest::newRow("cut off") << 0
                                 << QStringLiteral("The reading was cut off before it finished \u2014 run it again.");
        QTest::newRow("model error") << 1
                                     << QStringLiteral("Couldn't reach Scrivet: ") +
                LLMError::unauthorized(QStringLiteral("no")).description();
        QTest::newRow("not saved") << 2 << QStringLiteral("Couldn't save the reading: ");
    }

    // Runs a reading that fails in the way the row names, then checks the sentence, the offer to
    // run again and the close button.
    void failureSentences()
    {
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        QTemporaryDir dir;
        // A file where the records folder should be: the record cannot be written.
        QFile blocker(dir.filePath(QStringLiteral("blocker")));
        // Opening for writing and closing again leaves an empty file at that path, which is all
        // that is needed to stand in the folder's way.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Only kind 2 gets the blocked path. The other two could store their record normally, so
        // what fails there is the reading itself.
        TabFixture f(kind == 2 ? std::optional(blocker.fileName()) : std::nullopt);
        CritiqueTab &tab = f.show();
        // The cut-off reply needs both halves: text that stops inside the findings and a stop
        // reason saying the token limit was hit. The 401 carries the message "no", the same one
        // the expected sentence is built from.
        if (kind == 0)
            f.llm.server.enqueue(readingReply(readingDeltas(false), QStringLiteral("max_tokens")));
        else if (kind == 1)
            f.llm.server.enqueue(
                ScriptedReply::error(401, QStringLiteral("authentication_error"), QStringLiteral("no")));
        else
            f.llm.server.enqueue(readingReply(readingDeltas()));
        QTest::mouseClick(tab.findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->inlineCritiqueStreaming(), 10000);

        QVERIFY(f.shows(QStringLiteral("inlineCritiqueError")));
        auto *text = f.child(QStringLiteral("inlineCritiqueError"))->findChild<detail::MarginClampedText *>();
        QVERIFY2(text->text().startsWith(sentence), qPrintable(text->text()));
        // Only a model call that failed says it could not reach Scrivet.
        QCOMPARE(text->text().startsWith(QStringLiteral("Couldn't reach Scrivet")), kind == 1);
        // The kind is part of the name, so the three rows do not overwrite each other's picture.
        screenshot(f.frame.get(), QStringLiteral("composition-critique-tab-failed-") + QString::number(kind));
        // "Run again" while a run is possible; the close button clears the sentence.
        QVERIFY(f.shows(QStringLiteral("runInlineCritiqueAgainButton")));
        QTest::mouseClick(tab.findChild<QAbstractButton *>(QStringLiteral("inlineCritiqueErrorClose")), Qt::LeftButton);
        QVERIFY(!f.model->inlineCritiqueError());
        QVERIFY(!f.shows(QStringLiteral("inlineCritiqueError")));
    }

    // A reading started from the keyboard that fails leaves the keyboard on
    // "Run again", not in a card's note field below it; so does a second
    // try from there.
    void aFailedReadingHandsTheKeyboardToRunAgain()
    {
        TabFixture f;
        CritiqueTab &tab = f.show();
        // A good reading comes first so that there are cards with note fields below the button.
        // Without them the focus would have no wrong place to go.
        f.runReading();
        QVERIFY(!f.cards().isEmpty());
        f.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
        auto *run = tab.findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton"));
        auto *again = tab.findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueAgainButton"));
        // The first attempt starts from the run button and the second from "Run again", which by
        // then should have the focus.
        QWidget *from = run;
        for (int attempt = 0; attempt < 2; ++attempt) {
            f.llm.server.enqueue(
                ScriptedReply::error(401, QStringLiteral("authentication_error"), QStringLiteral("no")));
            // Focus and the space key stand for a writer who uses no mouse. The run button is
            // hidden while a reading runs, so the focus has to go elsewhere, and the test is about
            // where it ends up.
            from->setFocus(Qt::TabFocusReason);
            QTest::keyClick(from, Qt::Key_Space);
            QTRY_VERIFY_WITH_TIMEOUT(f.model->inlineCritiqueError().has_value(), 10000);
            QTRY_VERIFY(!f.model->inlineCritiqueStreaming());
            // Checked after both the sentence is there and the streaming has ended, as "Run again"
            // is meant for a moment when a run is possible.
            QCOMPARE(QApplication::focusWidget(), again);
            from = again;
        }
    }

    // A blank draft cannot be read: the button dims and "Run again" hides.
    void aBlankDraftCannotRun()
    {
        TabFixture f;
        CritiqueTab &tab = f.show();
        // Puts up the sentence without running anything. "Run again" shows at first because the
        // draft still has its three paragraphs, so its hiding below can only come from the blank
        // draft.
        f.model->setInlineCritiqueError(QStringLiteral("Something went wrong."));
        QVERIFY(f.shows(QStringLiteral("runInlineCritiqueAgainButton")));
        // Spaces and line breaks alone count as blank. The text is set first and the change
        // announced after it, so that the model judges the new draft.
        f.model->setEditorBuffer(QStringLiteral("   \n\n  "));
        f.model->editorBufferDidChange();
        auto *run = tab.findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton"));
        QVERIFY(!run->isEnabled());
        QVERIFY(!f.shows(QStringLiteral("runInlineCritiqueAgainButton")));
    }

    // A headline without any card is not shown.
    void aHeadlineAloneShowsTheEmptyState()
    {
        TabFixture f;
        f.show();
        // Sets the headline with no findings or confirmations behind it. What decides between
        // headline and empty state is whether there are cards.
        f.model->setCritiqueHeadline(QStringLiteral("The claim holds."));
        QVERIFY(!f.shows(QStringLiteral("critiqueHeadline")));
        QVERIFY(f.shows(QStringLiteral("critiqueEmptyState")));
    }

    // Takes the tab through its empty, filled and running states and saves a picture of each.
    // Several groups, pins, a queued card and a note being typed are on screen together in the
    // filled one.
    void pictures()
    {
        TabFixture f;
        f.show(380, 1500);
        CritiqueTab &tab = *f.tab;
        screenshot(f.frame.get(), QStringLiteral("composition-critique-tab-empty"));
        // Half an hour before the reading, while the later call is twenty minutes after it. That
        // puts the reading's group in the middle, which is why index 1 below finds it, with a
        // finding first and the confirmation last.
        f.passageFindings(1, -30,
                          QStringLiteral("The pilots trust the bell more than the clock, and every morning "
                                         "they read the tables twice before the boats go out."));
        f.runReading();
        f.passageFindings(2, 20, QStringLiteral("the town listens"));
        f.model->setRevisionArrivalBanner(CompositionViewModel::RevisionArrivalBanner{3, true, std::nullopt});
        FeedbackCard *card = tab.groupViews().at(1)->cards().first();
        card->finding()->isPinned.set(true);
        // A pinned confirmation shows its pin in ochre beside its green bar.
        tab.groupViews().at(1)->cards().last()->confirmation()->isPinned.set(true);
        // The pins were set on the records and not through the chips, so the cards have to be told
        // before the picture is taken.
        f.context().processPendingChanges();
        QTest::mouseClick(card->actions()->discussionChip(), Qt::LeftButton);
        f.frame->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.frame.get()));
        card->noteInput()->editor()->setFocus();
        QTest::keyClicks(card->noteInput()->editor(), QStringLiteral("Ask the pilots what the bell means."));
        QCoreApplication::processEvents();
        screenshot(f.frame.get(), QStringLiteral("composition-critique-tab-groups"));
        closeUp(card, QStringLiteral("composition-critique-tab-card-note"), 2);
        // Only the flag is raised; no request is sent. It holds the running state still for the
        // picture and is lowered again afterwards.
        f.model->setInlineCritiqueStreaming(true);
        QCoreApplication::processEvents();
        screenshot(f.frame.get(), QStringLiteral("composition-critique-tab-running"));
        f.model->setInlineCritiqueStreaming(false);
    }

    // A kept version leaves the reading with the version it read: the tab
    // says so and opens that reading in the Critique room.
    void aKeptVersionTellsWhereTheReadingWent()
    {
        TabFixture f;
        f.show();
        f.runReading();
        QVERIFY(!f.shows(QStringLiteral("earlierReadingNotice")));
        // The version is kept at a later time than the reading, as it would be when a writer works
        // on after reading the notes.
        f.clock().advance(60'000);
        f.model->saveAsVersion();
        QCoreApplication::processEvents();
        // The cards go from the tab because their reading now belongs to the kept version. The
        // notice takes over as the way to reach it.
        QVERIFY(f.tab->groupViews().isEmpty());
        QVERIFY(f.shows(QStringLiteral("earlierReadingNotice")));
        screenshot(f.frame.get(), QStringLiteral("composition-critique-tab-earlier-version"));
        // Copied before the click, since the click takes the workspace to another room.
        const QUuid readingID = f.model->earlierReading()->readingID;
        QTest::mouseClick(f.tab->findChild<QAbstractButton *>(QStringLiteral("openEarlierReadingButton")),
                          Qt::LeftButton);
        QCOMPARE(f.workspace().location(), WorkspaceLocation::critique);
        // The workspace carries the reading's id across to the Critique room, which can then open
        // that reading and not merely the room.
        QCOMPARE(f.workspace().takePendingCritiqueReading(*f.piece), std::optional(readingID));
    }

    // A reading the writer started in the Critique room shows in place of
    // the run button, with the way back to the room, until it lands.
    void aCritiqueRoomReadingShowsRunning()
    {
        TabFixture f;
        f.show();
        // Stands in for a reading in the other room. Once started, its future counts as running
        // until finish() is called, so the test decides how long the reading lasts and no model
        // call is made.
        QPromise<void> reading;
        reading.start();
        // Registered with the workspace's work for this piece, under a kind made from the
        // reading's name and the active prompt's id. The tab learns of the reading from there, as
        // the view model did not start it.
        f.workspace().pieceWork().track(f.piece->id(), reading.future(),
                                        pieceWorkKind(critiqueReadingWork, f.workspace().activePrompt()->id()));
        f.model->showPieceWork(*f.piece);
        QCoreApplication::processEvents();
        QVERIFY(f.shows(QStringLiteral("critiqueRoomProgress")));
        QVERIFY(!f.shows(QStringLiteral("runInlineCritiqueButton")));
        // Beyond hiding the button, the model itself must refuse a second reading while one runs
        // elsewhere.
        QVERIFY(!f.model->canRunInlineCritique());
        screenshot(f.frame.get(), QStringLiteral("composition-critique-tab-room-reading"));
        QTest::mouseClick(f.tab->findChild<QAbstractButton *>(QStringLiteral("openCritiqueRoomButton")),
                          Qt::LeftButton);
        QCOMPARE(f.workspace().location(), WorkspaceLocation::critique);

        // Listening starts before the promise is finished, so the signal cannot be missed.
        QSignalSpy ended(&f.workspace().pieceWork(), &PieceModelWork::workEnded);
        reading.finish();
        QVERIFY(ended.wait());
        QCoreApplication::processEvents();
        QVERIFY(!f.shows(QStringLiteral("critiqueRoomProgress")));
        QVERIFY(f.shows(QStringLiteral("runInlineCritiqueButton")));
    }

    // The writer leaves the room while the reading runs and comes back: the
    // new room's tab shows it running, then its cards once it has landed.
    void aRoomThatComesBackShowsTheReadingRunning()
    {
        TabFixture f;
        f.show();
        ScriptedReply reply = readingReply(readingDeltas());
        // Slows the reply: six pieces with a delay of 60 ms each keep the reading going while the
        // first room is taken down and the second one built. Without the delay it could land
        // before the new tab has a running state to show.
        for (ScriptedReply::Piece &piece : reply.pieces)
            piece.delayMs = 60;
        f.llm.server.enqueue(reply);
        QTest::mouseClick(f.tab->findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton")),
                          Qt::LeftButton);
        QVERIFY(f.model->inlineCritiqueStreaming());
        // The view model is told it is leaving before anything is destroyed. Then the frame goes
        // before the model, because the tab in it was built on a reference to that model.
        f.model->flushOnDisappear();
        f.frame.reset();
        f.model.reset();

        // The new view model gets a service and store of its own. What it shares with the old one
        // is what outlives a room: the context, the workspace, the remembered tabs, the clock, the
        // client and the records folder. The running reading has to be found through these.
        CompositionViewModel::Services services;
        services.critiqueService = std::make_shared<CritiqueService>(f.llm.client);
        services.critiqueStore = std::make_shared<CritiqueResultStore>(f.records.path());
        f.model = std::make_unique<CompositionViewModel>(f.context(), services, f.tabs, f.clock());
        f.model->setWorkspace(&f.workspace());
        f.model->onAppear();
        CritiqueTab &tab = f.show();
        QVERIFY(f.shows(QStringLiteral("inlineCritiqueProgress")));
        // The button must be unusable as well as out of the way, or the writer could start a
        // second reading over the one still running.
        QVERIFY(!tab.findChild<QAbstractButton *>(QStringLiteral("runInlineCritiqueButton"))->isEnabled());
        screenshot(f.frame.get(), QStringLiteral("composition-critique-tab-back-running"));
        // Waits on the new model, which did not start the reading but must still notice its end
        // and bring up the cards.
        QTRY_VERIFY_WITH_TIMEOUT(!f.model->inlineCritiqueStreaming(), 10000);
        QCoreApplication::processEvents();
        QVERIFY(!f.shows(QStringLiteral("inlineCritiqueProgress")));
        QVERIFY(!tab.groupViews().isEmpty());
        screenshot(f.frame.get(), QStringLiteral("composition-critique-tab-back-landed"));
    }
};

// Supplies the main function, which creates the application object and runs the private slots. The
// moc output is included after it because a class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_MAIN(TestCritiqueTab)
#include "tst_critique_tab.moc"
