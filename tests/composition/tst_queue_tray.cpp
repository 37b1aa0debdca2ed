// The discussion queue tray: cards kept by id as the queue changes, their
// label lines, ticking and discussing together, discussing one item and
// keeping it when the turn is refused, and folding; with pictures.

#include "DiscussionPartsFixture.h"
#include "Screenshot.h"
#include "composition/DiscussionQueueTray.h"
#include "composition/core/CompositionMargin.h"
#include "design/CheckBox.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// Builds a queue entry straight from its fields, without going through a passage in the piece. The
// full context is the summary plus " (in full)", so "Kept" gives "Kept (in full)" and a test can
// tell which of the two a sent message holds. Anchor and note default to absent, which is not the
// same as a note that is present but empty.
DiscussionQueueItem::Entry entry(DiscussionQueueItem::SourceKind kind, std::optional<QString> category,
                                 const QString &summary, std::optional<qint64> anchor = std::nullopt,
                                 std::optional<QString> note = std::nullopt)
{
    DiscussionQueueItem::Entry e;
    e.sourceKind = kind;
    e.displayCategory = std::move(category);
    e.displaySummary = summary;
    e.fullContext = summary + QStringLiteral(" (in full)");
    e.anchorParagraphIndex = anchor;
    e.writerNote = std::move(note);
    return e;
}

// Looks a child up by object name inside the card of one item, so equal names on other cards never
// match. The result is null when the item has no card, or when no child has both that name and
// type T. Calls that name no type get a button.
template <typename T = QAbstractButton>
T *part(DiscussionQueueTray &tray, const DiscussionQueueItem *item, const char *name)
{
    QWidget *card = tray.cardFor(item->id());
    return card ? card->findChild<T *>(QString::fromLatin1(name)) : nullptr;
}

// Clicks as a user would, then drains events so callers can check the outcome at once. A missing
// or hidden button is recorded as a failure and not clicked. The failed check returns from this
// helper alone, so the calling test runs on.
void clickTrayButton(QAbstractButton *button)
{
    QVERIFY(button);
    QVERIFY(button->isVisible());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    drainEvents();
}

// The text of the piece in every test here. Anchors count from 0, so the quay paragraph has index
// 1 and is shown to the writer as paragraph 2.
const QStringList stormParagraphs = {QStringLiteral("The storm came at night."),
                                     QStringLiteral("By morning the quay was gone.")};

} // namespace

// Each test makes its own fixture, model and tray, so no state passes from one to the next and
// they can run in any order. The tray is made on the model and then placed with marginHost. The
// host is declared after the fixture and is therefore destroyed before it, while the model is
// still there.
class TestQueueTray : public QObject {
    Q_OBJECT

private slots:
    // Cards are made once per item and stay while other items come and go.
    void cardsFollowTheQueueInPlace()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(stormParagraphs);
        auto *shown = new DiscussionQueueTray(model);
        auto host = marginHost(shown);
        DiscussionQueueTray &tray = *shown;
        QVERIFY(!tray.isVisible());

        QVERIFY(CompositionMargin::queuePassage(model, QStringLiteral("The storm came at night."), QString()));
        // The clock moves between the two calls so the items do not fall on the same fixture time.
        // The order checks below expect the item queued first to come first.
        f.clock().advance(1000);
        QVERIFY(
            CompositionMargin::queuePassage(model, QStringLiteral("the quay was gone"), QStringLiteral("Too flat?")));
        drainEvents();
        QVERIFY(tray.isVisible());
        const DiscussionQueueItem *first = model.discussionQueue().at(0);
        const DiscussionQueueItem *second = model.discussionQueue().at(1);
        // The tray must list ids in the queue's own order. A list comparison fails on a swap as
        // well as on a missing id.
        QCOMPARE(tray.shownItemIDs(), (QList<QUuid>{first->id(), second->id()}));
        // The header carries the badge count as text in its accessible description, so it can be
        // read without knowing how the badge is drawn.
        QCOMPARE(tray.header()->accessibleDescription(), QStringLiteral("2"));
        // The card pointers are kept so that later comparisons prove identity: a card rebuilt with
        // the same content would be a different widget and fail them.
        QWidget *firstCard = tray.cardFor(first->id());
        QWidget *secondCard = tray.cardFor(second->id());
        QVERIFY(firstCard->y() < secondCard->y());
        // The first passage was queued with an empty note and the second with "Too flat?", so just
        // the second card has a visible note line.
        QVERIFY(!part<QWidget>(tray, first, "queueItemNote")->isVisible());
        QVERIFY(part<QWidget>(tray, second, "queueItemNote")->isVisible());

        f.clock().advance(1000);
        QVERIFY(CompositionMargin::queuePassage(model, QStringLiteral("At night"), QString()));
        drainEvents();
        QCOMPARE(tray.shownItemIDs().size(), 3);
        QCOMPARE(tray.cardFor(first->id()), firstCard);
        QCOMPARE(tray.cardFor(second->id()), secondCard);

        // Words changed on the record show on the same card.
        model.discussionQueue().at(0)->writerNote.set(QStringLiteral("Start here?"));
        // The note was set on the record itself, not through the tray. Pending changes have to be
        // processed before the card is checked, and the note line then goes from hidden to
        // visible.
        f.context().processPendingChanges();
        QVERIFY(part<QWidget>(tray, first, "queueItemNote")->isVisible());
        QCOMPARE(tray.cardFor(first->id()), firstCard);

        // Remove takes the item out without discussing it.
        const QUuid secondID = second->id();
        clickTrayButton(part(tray, second, "queueItemRemoveButton"));
        QVERIFY(!tray.cardFor(secondID));
        QCOMPARE(tray.cardFor(first->id()), firstCard);
        // Three were queued and one removed, so the badge reads 2. The piece is checked as well as
        // the tray, to show that the item left the stored queue and not just the view.
        QCOMPARE(tray.header()->accessibleDescription(), QStringLiteral("2"));
        QCOMPARE(f.piece->discussionQueue().size(), 2);
        QVERIFY(f.piece->compositionTurns().isEmpty());

        // The last item gone, the tray goes.
        while (!model.discussionQueue().isEmpty())
            clickTrayButton(part(tray, model.discussionQueue().first(), "queueItemRemoveButton"));
        QVERIFY(!tray.isVisible());
    }

    void labelLine_data()
    {
        // The kind travels as an int and is cast back to the enum in the test. The optional
        // columns let a row say "absent", which an empty string or a zero could not: anchor 0 is a
        // real paragraph.
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::optional<QString>>("category");
        QTest::addColumn<std::optional<qint64>>("anchor");
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<QColor>("color");
        using Kind = DiscussionQueueItem::SourceKind;
        // Anchor 0 is the edge case: it must give paragraph 1 and must not be taken for no anchor.
        QTest::newRow("finding, first paragraph")
            << int(Kind::finding) << std::optional<QString>(QStringLiteral("Structural")) << std::optional<qint64>(0)
            << QStringLiteral("\u00B6 1") << QColor(0x8A, 0x4F, 0x1F);
        // Anchor 6 gives paragraph 7 although the piece has just two paragraphs, so the label is
        // worked out from the anchor alone.
        QTest::newRow("confirmation") << int(Kind::confirmation) << std::optional<QString>(QStringLiteral("WORKING"))
                                      << std::optional<qint64>(6) << QStringLiteral("\u00B6 7")
                                      << QColor(0x36, 0x57, 0x50);
        // The colour is built from fractions so that its alpha is 0.5. An 8-bit alpha can only
        // come near it, with 127 or 128 of 255, and the colours might then compare unequal.
        QTest::newRow("passage, no anchor")
            << int(Kind::passage) << std::optional<QString>(QStringLiteral("PASSAGE")) << std::optional<qint64>()
            << QString() << QColor::fromRgbF(0x1D / 255.0, 0x28 / 255.0, 0x28 / 255.0, 0.5);
        // The invalid colour is a filler. With no category the test skips the colour check.
        QTest::newRow("neither") << int(Kind::finding) << std::optional<QString>() << std::optional<qint64>()
                                 << QString() << QColor();
    }

    // The category as stored, in its kind's colour; the paragraph counted from 1.
    void labelLine()
    {
        QFETCH(int, kind);
        QFETCH(std::optional<QString>, category);
        QFETCH(std::optional<qint64>, anchor);
        QFETCH(QString, paragraph);
        QFETCH(QColor, color);
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(stormParagraphs);
        auto *shown = new DiscussionQueueTray(model);
        auto host = marginHost(shown);
        DiscussionQueueTray &tray = *shown;
        // The note is passed as an empty string, so the optional holds a value. This makes the
        // last check of the test cover a note that is present but blank.
        const DiscussionQueueItem *item = f.queue(entry(DiscussionQueueItem::SourceKind(kind), category,
                                                        QStringLiteral("The turn comes late."), anchor, QString()));
        drainEvents();
        auto *categoryLabel = part<QLabel>(tray, item, "queueItemCategory");
        auto *paragraphLabel = part<QLabel>(tray, item, "queueItemParagraph");
        // Visibility and text are checked apart: a label with nothing to say must be both hidden
        // and empty, so no text from elsewhere lingers in it.
        QCOMPARE(categoryLabel->isVisible(), category.has_value());
        QCOMPARE(categoryLabel->text(), category.value_or(QString()));
        if (category)
            QCOMPARE(categoryLabel->palette().color(QPalette::WindowText), color);
        QCOMPARE(paragraphLabel->isVisible(), anchor.has_value());
        QCOMPARE(paragraphLabel->text(), paragraph);
        // An empty note shows no note line.
        QVERIFY(!part<QWidget>(tray, item, "queueItemNote")->isVisible());
    }

    // Ticked items are discussed together as one turn; the selection
    // survives folding.
    void discussTogether()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(stormParagraphs);
        auto *shown = new DiscussionQueueTray(model);
        auto host = marginHost(shown);
        DiscussionQueueTray &tray = *shown;
        const DiscussionQueueItem *a = f.queue(entry(DiscussionQueueItem::SourceKind::passage,
                                                     QStringLiteral("PASSAGE"), QStringLiteral("First passage")));
        const DiscussionQueueItem *b =
            f.queue(entry(DiscussionQueueItem::SourceKind::finding, QStringLiteral("STRUCTURAL"),
                          QStringLiteral("The turn comes late."), 1, QStringLiteral("I like it late")));
        // This third item is never ticked. It shows that discussing together takes the ticked
        // items and leaves the rest.
        f.queue(
            entry(DiscussionQueueItem::SourceKind::passage, QStringLiteral("PASSAGE"), QStringLiteral("Left alone")));
        drainEvents();
        QVERIFY(!tray.selectionBar()->isVisible());

        // The second item is ticked before the first on purpose. The message below still numbers
        // the first passage as 1, so the turn follows the queue's order and not the order of
        // ticking.
        clickTrayButton(part(tray, b, "queueItemCheckBox"));
        clickTrayButton(part(tray, a, "queueItemCheckBox"));
        QCOMPARE(model.selectedQueueItemIDs(), (QSet<QUuid>{a->id(), b->id()}));
        QVERIFY(part(tray, a, "queueItemCheckBox")->isChecked());
        QCOMPARE(part(tray, a, "queueItemCheckBox")->toolTip(), QStringLiteral("Deselect"));
        QVERIFY(tray.selectionBar()->isVisible());
        QCOMPARE(tray.findChild<QLabel *>(QStringLiteral("queueSelectionCount"))->text(), QStringLiteral("2 selected"));
        // The badge counts the queue, not the selection.
        QCOMPARE(tray.header()->accessibleDescription(), QStringLiteral("3"));
        screenshot(host.get(), QStringLiteral("composition-queue-tray-selected"));

        // Folding and opening again must leave the selection as it was. It is read from the model,
        // then the bar is checked to be back on screen.
        clickTrayButton(tray.header());
        QVERIFY(model.queueTrayCollapsed());
        clickTrayButton(tray.header());
        QCOMPARE(model.selectedQueueItemIDs().size(), 2);
        QVERIFY(tray.selectionBar()->isVisible());

        // The reply is scripted before the click, because the click starts the turn that will ask
        // for it.
        f.scriptReply(QStringLiteral("Both."));
        clickTrayButton(tray.findChild<QAbstractButton *>(QStringLiteral("queueDiscussTogetherButton")));
        QCOMPARE(f.piece->compositionTurns().size(), 1);
        const QString sent = model.conversationTurns().first()->text();
        QVERIFY(sent.startsWith(QStringLiteral("I'd like your read on these together:\n\n1. [PASSAGE] First passage")));
        QVERIFY(sent.contains(QStringLiteral("\n\u2014\n")));
        QVERIFY(sent.contains(QStringLiteral("My note: I like it late")));
        QVERIFY(sent.endsWith(QStringLiteral("What's your overall sense of them?")));
        // Of three items two were sent, so one card stays. The selection empties with them, which
        // hides the bar.
        QCOMPARE(tray.shownItemIDs().size(), 1);
        QVERIFY(model.selectedQueueItemIDs().isEmpty());
        QVERIFY(!tray.selectionBar()->isVisible());
        // The reply arrives through the event loop, so the test waits for it to finish before it
        // goes on to tick and clear.
        QTRY_VERIFY(!model.conversationStreaming());

        // Clear empties the selection.
        clickTrayButton(part(tray, model.discussionQueue().first(), "queueItemCheckBox"));
        QVERIFY(tray.selectionBar()->isVisible());
        clickTrayButton(tray.findChild<QAbstractButton *>(QStringLiteral("queueClearButton")));
        QVERIFY(model.selectedQueueItemIDs().isEmpty());
        QVERIFY(!tray.selectionBar()->isVisible());
    }

    // Discuss sends the item as a turn and takes it out; the only item gone,
    // the tray goes.
    void discussOne()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(stormParagraphs);
        auto *shown = new DiscussionQueueTray(model);
        auto host = marginHost(shown);
        DiscussionQueueTray &tray = *shown;
        // Starting on the critique tab makes the later check mean something: the switch to the
        // discussion tab can then only come from the click.
        model.setMarginTab(CompositionViewModel::MarginTab::critique);
        const DiscussionQueueItem *item =
            f.queue(entry(DiscussionQueueItem::SourceKind::finding, QStringLiteral("STRUCTURAL"),
                          QStringLiteral("The turn comes late."), 0));
        drainEvents();
        f.scriptReply(QStringLiteral("Move it up."));
        clickTrayButton(part(tray, item, "queueItemDiscussButton"));
        QCOMPARE(model.marginTab(), CompositionViewModel::MarginTab::discussion);
        // The text is built as category, paragraph and summary, then a blank line and the full
        // context. Anchor 0 appears as paragraph 1.
        QCOMPARE(model.conversationTurns().first()->text(),
                 QStringLiteral("[STRUCTURAL \u00B7 \u00B6 1] The turn comes late.\n\nThe turn comes late. (in full)"));
        QVERIFY(model.discussionQueue().isEmpty());
        QVERIFY(!tray.isVisible());
        QTRY_VERIFY(!model.conversationStreaming());
    }

    // While a reply arrives both Discuss actions wait; when the turn cannot
    // be stored the items stay where they are.
    void refusedTurnKeepsTheItems()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(stormParagraphs);
        auto *shown = new DiscussionQueueTray(model);
        auto host = marginHost(shown);
        DiscussionQueueTray &tray = *shown;
        const DiscussionQueueItem *item =
            f.queue(entry(DiscussionQueueItem::SourceKind::passage, QStringLiteral("PASSAGE"), QStringLiteral("Kept")));
        drainEvents();
        // Ticking the item brings up the selection bar, so both Discuss buttons are on screen and
        // can be clicked below.
        clickTrayButton(part(tray, item, "queueItemCheckBox"));
        auto *discuss = part(tray, item, "queueItemDiscussButton");
        auto *together = tray.findChild<QAbstractButton *>(QStringLiteral("queueDiscussTogetherButton"));

        // Streaming is switched on directly in the model, with no turn sent, so the disabled state
        // can be checked without racing a reply.
        model.setConversationStreaming(true);
        QVERIFY(!discuss->isEnabled());
        QVERIFY(!together->isEnabled());
        // Remove, Clear, ticking and folding stay.
        QVERIFY(part(tray, item, "queueItemRemoveButton")->isEnabled());
        QVERIFY(tray.header()->isEnabled());
        screenshot(host.get(), QStringLiteral("composition-queue-tray-streaming"));
        // These clicks land on disabled buttons and must do nothing. The checks at the end of the
        // test would show a turn or a lost item if either had got through.
        QTest::mouseClick(discuss, Qt::LeftButton);
        QTest::mouseClick(together, Qt::LeftButton);
        model.setConversationStreaming(false);
        QVERIFY(discuss->isEnabled());

        // The piece went away under the tray: nothing is sent, nothing lost.
        f.workspace().setActiveProject(nullptr);
        clickTrayButton(discuss);
        clickTrayButton(together);
        // The item has to survive in three places: the stored queue, the tray's cards and the
        // selection. The writer can then try again without ticking anew.
        QCOMPARE(f.piece->discussionQueue().size(), 1);
        QCOMPARE(tray.shownItemIDs(), QList<QUuid>{item->id()});
        QCOMPARE(model.selectedQueueItemIDs().size(), 1);
        QVERIFY(f.piece->compositionTurns().isEmpty());
    }

    // Made before it is placed, the tray opens no window of its own and
    // shows once placed.
    void placedLater()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(stormParagraphs);
        // The passage is queued before the tray exists, so the tray has something to show from the
        // start and still must not appear until it is placed.
        CompositionMargin::queuePassage(model, QStringLiteral("The storm came at night."), QString());
        auto *shown = new DiscussionQueueTray(model);
        QVERIFY(!shown->isVisible());
        QVERIFY(!shown->isWindow() || !shown->isVisible());
        auto host = marginHost(shown);
        QVERIFY(shown->isVisible());
        // The item is removed through the model, not by a button. The tray must hide as soon as
        // its queue is empty, with no events drained in between.
        model.removeQueueItem(*model.discussionQueue().first());
        QVERIFY(!shown->isVisible());
    }

    // The header folds the tray to itself and opens it again.
    void folding()
    {
        DiscussionPartsFixture f;
        CompositionViewModel &model = f.open(stormParagraphs);
        for (int i = 0; i < 6; ++i) {
            // Odd values of i get a note, so three of the six cards have a note line and the list
            // holds cards of different heights.
            CompositionMargin::queuePassage(model,
                                            QStringLiteral("Passage %1 of the storm and the long night.").arg(i + 1),
                                            i % 2 ? QStringLiteral("Does this land?") : QString());
            f.clock().advance(1000);
        }
        auto *shown = new DiscussionQueueTray(model);
        auto host = marginHost(shown);
        DiscussionQueueTray &tray = *shown;
        QCOMPARE(tray.header()->toolTip(), QStringLiteral("Hide queued items"));
        auto *firstCard = tray.cardFor(model.discussionQueue().first()->id());
        QVERIFY(firstCard->isVisible());
        // Many items scroll inside a list at most 260 tall.
        QVERIFY(tray.height() < 260 + tray.header()->height() + 20);
        screenshot(host.get(), QStringLiteral("composition-queue-tray-open"));

        clickTrayButton(tray.header());
        QVERIFY(model.queueTrayCollapsed());
        QVERIFY(!firstCard->isVisible());
        QCOMPARE(tray.header()->toolTip(), QStringLiteral("Show queued items"));
        // The badge still reads 6 while folded, so the writer can see that items wait behind the
        // header.
        QCOMPARE(tray.header()->accessibleDescription(), QStringLiteral("6"));
        screenshot(host.get(), QStringLiteral("composition-queue-tray-folded"));
        clickTrayButton(tray.header());
        QVERIFY(!model.queueTrayCollapsed());
        // The card pointer was taken before folding. Its being visible again shows that folding
        // hides the cards and does not remake them.
        QVERIFY(firstCard->isVisible());
    }
};

// Supplies a main function with an application object, which widgets need. The moc include after
// it is required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestQueueTray)
#include "tst_queue_tray.moc"
