// The Concept room's message views: the pinnable text, the writer's turn
// and the streaming opener's anchor.

#include "concept/ConversationTurnView.h"
#include "concept/OpenerStreamingMessage.h"
#include "concept/PinnableText.h"
#include "core/Clock.h"
#include "design/LongText.h"
#include "design/core/TextStyle.h"
#include "model/conversation/InterviewTurn.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QTextCursor>
#include <QTimeZone>
#include <QVBoxLayout>

using namespace scrivet;

// The message widgets are built directly, without the room or its view model, and are read back
// through their documents, size hints and named children. Text positions matter throughout: a
// QTextCursor reports the format of the character before it, so checking the character at index n
// needs the cursor at n + 1.
class TestMessages : public QObject {
    Q_OBJECT

private slots:
    void pinningTakesTheSelectionTrimmed()
    {
        PinnableText text(QStringLiteral("Before  the rope burn\nafter"), {manuscriptNSFont(15), Qt::black, 6, 720});
        QString pinned;
        text.setPinAction([&](const QString &passage) { pinned = passage; });

        // No selection, so the menu has no pin entry. The caller owns the menu it gets, hence the
        // unique_ptr.
        std::unique_ptr<QMenu> plain(text.makeContextMenu({0, 0}));
        QVERIFY(!plain->findChild<QAction *>(QStringLiteral("pinToWorkingNotes")));

        QTextCursor cursor(text.document());
        cursor.setPosition(6);
        // Positions 6 to 8 cover only the two spaces after "Before". The selection is not empty
        // but trims to nothing, so pinning is not offered.
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        text.setTextCursor(cursor);
        std::unique_ptr<QMenu> blank(text.makeContextMenu({0, 0}));
        QVERIFY(!blank->findChild<QAction *>(QStringLiteral("pinToWorkingNotes")));

        cursor.setPosition(6);
        // From the two spaces up to and including the line break at 21. Trimming both ends leaves
        // the 13 characters of "the rope burn".
        cursor.setPosition(22, QTextCursor::KeepAnchor);
        text.setTextCursor(cursor);
        std::unique_ptr<QMenu> menu(text.makeContextMenu({0, 0}));
        QAction *pin = menu->actions().first();
        QCOMPARE(pin->text(), QStringLiteral("Pin to working notes"));
        pin->trigger();
        QCOMPARE(pinned, QStringLiteral("the rope burn"));

        // Read-only: typing changes nothing.
        QTest::keyClicks(&text, QStringLiteral("xyz"));
        QCOMPARE(text.toPlainText(), QStringLiteral("Before  the rope burn\nafter"));
    }

    // The writer's age is worded again when the turn is shown anew and when
    // its window becomes active again; no timer moves it in between.
    void theWritersAgeMovesOnWhenTheWriterComesBack()
    {
        // Time moves only when the test advances it, so the age is exact however slowly the test
        // runs.
        ManualClock clock(QDateTime(QDate(2026, 3, 4), QTime(9, 0), QTimeZone::utc()));
        const InterviewTurn turn(InterviewSpeaker::writer, QStringLiteral("Words"), 0, std::nullopt, clock);
        QWidget window;
        // The layout makes the window the view's parent, and the window deletes it.
        auto *view = new ConversationTurnView(turn, clock, [](const QString &) {});
        (new QVBoxLayout(&window))->addWidget(view);
        window.show();
        auto *stamp = view->findChild<QLabel *>(QStringLiteral("writerStamp"));
        QCOMPARE(stamp->text(), QStringLiteral("YOU \u00B7 0 SECONDS AGO"));
        clock.advance(5 * 60 * 1000);
        QCOMPARE(stamp->text(), QStringLiteral("YOU \u00B7 0 SECONDS AGO"));
        QEvent activated(QEvent::WindowActivate);
        // Sent directly to the window, so the test doesn't depend on the platform really
        // activating it. The five minutes that passed unnoticed now appear.
        QApplication::sendEvent(&window, &activated);
        QCOMPARE(stamp->text(), QStringLiteral("YOU \u00B7 5 MINUTES AGO"));
        // Hidden while the hour passes, so that showing it again is what renews the wording. The
        // age is then 65 minutes and is given as 1 hour.
        window.hide();
        clock.advance(3600 * 1000);
        window.show();
        QCOMPARE(stamp->text(), QStringLiteral("YOU \u00B7 1 HOUR AGO"));
    }

    void measuresToItsWidth()
    {
        PinnableText text(QStringLiteral("Short."), {manuscriptNSFont(15), Qt::black, 6, 300});
        // A short message takes only the width it needs; the 300 in the look is an upper limit,
        // which the sixty words below reach and then wrap.
        QVERIFY(text.sizeHint().width() < 300);
        text.setMessage(QStringLiteral("word ").repeated(60));
        QCOMPARE(text.sizeHint().width(), 300);
        QVERIFY(text.heightForWidth(300) > 2 * text.fontMetrics().height());
    }

    // A message that grows as it streams shows, measures and marks what a
    // message given the whole text at once does.
    void aGrowingMessageMatchesOneGivenTheWholeText()
    {
        const QString whole = QStringLiteral("The tide turned at noon.\n\nShe asked about \u201cthe rope\u201d and "
                                             "the rope again, ") +
            QStringLiteral("word ").repeated(80);
        const PinnableText::Look look{manuscriptNSFont(15), Qt::darkBlue, 6, 300};
        PinnableText grown(QString(), look);
        OpenerStreamingMessage opener;
        // Grows by seven characters a step. The bound lets the last end reach or pass the full
        // length, where left() simply returns the whole text, so no remainder is lost.
        for (qsizetype end = 7; end < whole.size() + 7; end += 7) {
            grown.setMessage(whole.left(end));
            grown.heightForWidth(200); // measured part way, at a width of its own
            opener.setContent(whole.left(end), QStringLiteral("the rope"));
        }
        PinnableText once(whole, look);
        QCOMPARE(grown.toPlainText(), whole);
        QCOMPARE(grown.heightForWidth(200), once.heightForWidth(200));
        QCOMPARE(grown.heightForWidth(300), once.heightForWidth(300));
        QCOMPARE(grown.sizeHint(), once.sizeHint());
        QTextCursor last(grown.document());
        last.movePosition(QTextCursor::End);
        // The last character came in with a late piece and must still have the look's colour.
        QCOMPARE(last.charFormat().foreground().color(), QColor(Qt::darkBlue));

        // The quoted form is marked, found across the pieces it came in.
        const auto *body = opener.findChild<PinnableText *>();
        QVERIFY(body);
        const auto range = OpenerStreamingMessage::anchorRange(whole, QStringLiteral("the rope"));
        QVERIFY(range);
        // Reads the character before the given position. A brush counts as a mark only if it has a
        // style and isn't fully transparent.
        const auto markedAt = [body](qsizetype position) {
            QTextCursor cursor(body->document());
            cursor.setPosition(int(position));
            const QBrush background = cursor.charFormat().background();
            return background.style() != Qt::NoBrush && background.color().alpha() > 0;
        };
        // These two calls read the range's first and last characters, which are the curly quotes
        // themselves. The next reads the third character after the range, and the last one reads
        // the bare mention, which must stay unmarked.
        QVERIFY(markedAt(range->first + 1));
        QVERIFY(markedAt(range->first + range->second));
        QVERIFY(!markedAt(range->first + range->second + 3));
        QVERIFY(!markedAt(whole.indexOf(QStringLiteral("the rope again")) + 2));
    }

    // A streamed opener is added to piece by piece: short, or on into the
    // block a long text is shown in, it shows the whole text, with the
    // anchor marked where it came across two pieces.
    void aStreamedOpenerIsAppendedTo_data()
    {
        QTest::addColumn<qsizetype>("length");
        QTest::newRow("short") << qsizetype(900);
        // Three times the threshold, so the text starts out short and crosses into the long block
        // while it is being appended.
        QTest::newRow("on into the long text's block") << qsizetype(3 * LongText::measureAsideFrom);
    }

    void aStreamedOpenerIsAppendedTo()
    {
        QFETCH(qsizetype, length);
        const QString anchor = QStringLiteral("the rope");
        QString whole = QStringLiteral("She asked about \u201cthe rope\u201d first.\n");
        while (whole.size() < length)
            whole += QStringLiteral("The tide went out past the harbour wall.\n");
        OpenerStreamingMessage opener;
        // The opener has to be shown, as a child's isVisible() stays false while its parent is
        // hidden.
        opener.resize(760, 400);
        opener.show();
        // The first cut falls after 23 characters, between "ro" and "pe" of the quoted anchor, so
        // the mark can't be found in one piece alone.
        for (qsizetype at = 0; at < whole.size(); at += 23)
            opener.appendContent(whole.mid(at, 23), anchor);
        QCOMPARE(opener.contentLength(), whole.size());
        auto *block = opener.findChild<LongText *>(QStringLiteral("openerLongBody"));
        const bool isLong = length >= LongText::measureAsideFrom;
        // The block may not exist yet for a short text, and a null pointer counts as not shown.
        QCOMPARE(block && block->isVisible(), isLong);
        auto *body = opener.findChild<PinnableText *>();
        QCOMPARE(isLong ? block->text() : body->toPlainText(), whole);
        // The mark is looked up only in the short form, where the body holds the text.
        if (isLong)
            return;
        const auto range = OpenerStreamingMessage::anchorRange(whole, anchor);
        QVERIFY(range);
        QTextCursor cursor(body->document());
        cursor.setPosition(int(range->first + 1));
        QVERIFY(cursor.charFormat().background().style() != Qt::NoBrush);
    }

    void anchorRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
        // The bare mention starts at 0, but the quoted one at 15 wins. Its length is 10, the 8
        // letters and spaces plus both quotes; a bare match gives 8. A start of -1 stands for no
        // range, which is also the answer to an empty anchor.
        QTest::newRow("curly wins over an earlier bare one")
            << QStringLiteral("the boat, then “the boat”") << QStringLiteral("the boat") << 15 << 10;
        QTest::newRow("straight double") << QStringLiteral("say \"the boat\"") << QStringLiteral("the boat") << 4 << 10;
        QTest::newRow("single") << QStringLiteral("say 'the boat'") << QStringLiteral("the boat") << 4 << 10;
        QTest::newRow("bare") << QStringLiteral("say the boat") << QStringLiteral("the boat") << 4 << 8;
        QTest::newRow("absent") << QStringLiteral("say nothing") << QStringLiteral("the boat") << -1 << 0;
        QTest::newRow("empty anchor") << QStringLiteral("say nothing") << QString() << -1 << 0;
    }

    void anchorRange()
    {
        QFETCH(QString, text);
        QFETCH(QString, anchor);
        QFETCH(int, start);
        QFETCH(int, length);
        const auto range = OpenerStreamingMessage::anchorRange(text, anchor);
        // The length column has no meaning here, as there is no range to compare it with.
        if (start < 0) {
            QVERIFY(!range);
            return;
        }
        QVERIFY(range);
        QCOMPARE(range->first, start);
        QCOMPARE(range->second, length);
    }
};

// Widgets, fonts and menus need a full QApplication, which this macro sets up.
QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
