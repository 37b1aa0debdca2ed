/*
 * Drives a FeedbackCardActions row and a NoteInput from both sides, as the owner that hands them
 * state and as the user who clicks and types. State goes in through constructors and setters and
 * is read back as text, colours and height; user input is read back through signal spies. Each
 * test builds its own widget on the stack, so the fonts registered before the first test are the
 * only setup they share.
 */
#include "Screenshot.h"

#include "design/DiscussionChip.h"
#include "design/DismissChip.h"
#include "design/FeedbackCardActions.h"
#include "design/NoteInput.h"
#include "design/PinChip.h"
#include "design/ScrivetFonts.h"
#include "design/core/Palette.h"

#include <QFontMetricsF>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

using namespace scrivet;

// The feedback card's chip row and note input.
class FeedbackCardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { ScrivetFonts::registerApplicationFonts(); }

    void chipsShowTheStateTheyAreGiven()
    {
        FeedbackCardActions row(true, true);
        auto *discussion = row.findChild<DiscussionChip *>(QStringLiteral("discussionChip"));
        auto *pin = row.findChild<PinChip *>(QStringLiteral("pinChip"));
        auto *dismiss = row.findChild<DismissChip *>(QStringLiteral("dismissChip"));
        // Stops the test here if a chip is missing under its object name and type, before the
        // pointers are used.
        QVERIFY(discussion && pin && dismiss);
        QCOMPARE(discussion->text(), QStringLiteral("Queued"));
        QCOMPARE(discussion->look().fill, Palette::accent());
        QCOMPARE(discussion->toolTip(), QStringLiteral("Queued for Discussion. Click to remove from the queue."));
        QCOMPARE(pin->text(), QStringLiteral("Pinned"));
        QCOMPARE(pin->look().textColor, Palette::ochre());
        QCOMPARE(dismiss->accessibleName(), QStringLiteral("Dismiss"));

        // The row is never shown and no events run, so the setters must restyle the chips before
        // they return.
        row.setQueued(false);
        row.setPinned(false);
        QCOMPARE(discussion->text(), QStringLiteral("Add to Discussion"));
        QCOMPARE(pin->text(), QStringLiteral("Pin"));
        QCOMPARE(pin->font().weight(), QFont::Normal);
    }

    // Each click runs its action once; the look changes only when the card
    // passes the new state.
    void clicksRaiseTheirActions()
    {
        // The first argument is the pinned state and the second the queued one: false, true gives
        // "Pin" and "Queued", which the last two checks still find after the clicks.
        FeedbackCardActions row(false, true);
        QSignalSpy discuss(&row, &FeedbackCardActions::addToDiscussion);
        QSignalSpy pin(&row, &FeedbackCardActions::togglePin);
        QSignalSpy dismiss(&row, &FeedbackCardActions::dismiss);
        row.resize(row.sizeHint());
        row.show();
        QTest::mouseClick(row.discussionChip(), Qt::LeftButton);
        QTest::mouseClick(row.pinChip(), Qt::LeftButton);
        QTest::mouseClick(row.dismissChip(), Qt::LeftButton);
        QCOMPARE(discuss.count(), 1);
        QCOMPARE(pin.count(), 1);
        QCOMPARE(dismiss.count(), 1);
        QCOMPARE(row.discussionChip()->text(), QStringLiteral("Queued"));
        QCOMPARE(row.pinChip()->text(), QStringLiteral("Pin"));
    }

    void narrowRowKeepsOrderAndGaps()
    {
        FeedbackCardActions row;
        row.show();
        const int tight = row.minimumSizeHint().width();
        row.resize(tight, row.sizeHint().height());
        // Lets the pending layout work run, so the geometry read next belongs to the new width.
        QTest::qWait(0);
        const QRect d = row.discussionChip()->geometry();
        const QRect p = row.pinChip()->geometry();
        const QRect x = row.dismissChip()->geometry();
        QVERIFY(d.right() < p.left());
        // QRect::right() is the last column inside the rectangle, hence the extra 1: a chip ending
        // at 99 and the next starting at 106 are 6 apart. This gap is exact, while the one after
        // the discussion chip may be wider.
        QCOMPARE(x.left() - p.right() - 1, 6);
        QVERIFY(p.left() - d.right() - 1 >= 6);
        row.resize(420, row.height());
        QTest::qWait(0);
        // A row 420 wide has columns 0 to 419, so the outer chips must touch both edges.
        QCOMPARE(row.dismissChip()->geometry().right(), 419);
        QCOMPARE(row.discussionChip()->geometry().left(), 0);
        test::screenshot(&row, QStringLiteral("design-feedback-chips"));
    }

    // The note reports every change with its whole text and saves nothing;
    // loading the stored note reports nothing.
    void noteReportsEveryChange()
    {
        NoteInput note(QStringLiteral("Add a note"));
        note.setObjectName(QStringLiteral("note"));
        QSignalSpy changed(&note, &NoteInput::noteChanged);
        note.setNote(QStringLiteral("stored"));
        QCOMPARE(changed.count(), 0);
        // Clearing has to empty the editor as well as stay silent: with "stored" left in it, the
        // first key could not report "a" alone.
        note.setNote(std::nullopt);
        QCOMPARE(changed.count(), 0);
        note.show();
        note.editor()->setFocus();
        QTest::keyClick(note.editor(), Qt::Key_A);
        QTest::keyClick(note.editor(), Qt::Key_B);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("a"));
        QCOMPARE(changed.at(1).at(0).toString(), QStringLiteral("ab"));
        QTest::keyClick(note.editor(), Qt::Key_Backspace);
        QTest::keyClick(note.editor(), Qt::Key_Backspace);
        QCOMPARE(changed.last().at(0).toString(), QString());
        QCOMPARE(note.editor()->placeholderText(), QStringLiteral("Add a note"));
    }

    // The height is the line count, held between 1 and 4, times the line spacing, plus 12. With a
    // spacing of 18, one line gives 30, two give 48 and six stop at 84. The spacing may be
    // fractional and a widget's height is whole, so the checks allow for rounding. Heights are
    // read straight after setNote, so the resize cannot wait for the event loop.
    void noteGrowsFromOneToFourLines()
    {
        NoteInput note(QStringLiteral("Add a note"));
        note.resize(300, note.height());
        note.show();
        const double line = QFontMetricsF(note.editor()->font()).lineSpacing();
        const int one = note.height();
        QVERIFY(qAbs(one - (line + 12)) <= 1);
        note.setNote(QStringLiteral("1\n2\n3\n4\n5\n6"));
        QVERIFY(qAbs(note.height() - (4 * line + 12)) <= 1);
        note.setNote(QStringLiteral("1\n2"));
        QVERIFY2(qAbs(note.height() - (2 * line + 12)) <= 2,
                 qPrintable(QStringLiteral("%1 for line %2").arg(note.height()).arg(line)));
        test::screenshot(&note, QStringLiteral("design-note-two-lines"));
    }

    void noteFocusLook()
    {
        NoteInput note(QStringLiteral("Add a note"));
        note.show();
        QVERIFY(QTest::qWaitForWindowExposed(&note));
        // Showing the window may already have given the editor focus, so it is taken away to start
        // from the unfocused look.
        note.editor()->clearFocus();
        QVERIFY(!note.hasFocusedLook());
        note.editor()->setFocus();
        // Focus can arrive some time after setFocus, so this check is retried until it holds or
        // times out.
        QTRY_VERIFY(note.hasFocusedLook());
    }
};

QTEST_MAIN(FeedbackCardTest)
#include "tst_feedback_card.moc"
