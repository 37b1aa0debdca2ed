// The Concept room's message views: the pinnable text and the streaming
// opener's anchor.

#include "concept/OpenerStreamingMessage.h"
#include "concept/PinnableText.h"
#include "design/core/TextStyle.h"

#include <QMenu>
#include <QTest>
#include <QTextCursor>

using namespace scrivet;

class TestMessages : public QObject {
    Q_OBJECT

private slots:
    void pinningTakesTheSelectionTrimmed()
    {
        PinnableText text(QStringLiteral("Before  the rope burn\nafter"), {manuscriptNSFont(15), Qt::black, 6, 720});
        QString pinned;
        text.setPinAction([&](const QString &passage) { pinned = passage; });

        std::unique_ptr<QMenu> plain(text.makeContextMenu({0, 0}));
        QVERIFY(!plain->findChild<QAction *>(QStringLiteral("pinToWorkingNotes")));

        QTextCursor cursor(text.document());
        cursor.setPosition(6);
        cursor.setPosition(8, QTextCursor::KeepAnchor);
        text.setTextCursor(cursor);
        std::unique_ptr<QMenu> blank(text.makeContextMenu({0, 0}));
        QVERIFY(!blank->findChild<QAction *>(QStringLiteral("pinToWorkingNotes")));

        cursor.setPosition(6);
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

    void measuresToItsWidth()
    {
        PinnableText text(QStringLiteral("Short."), {manuscriptNSFont(15), Qt::black, 6, 300});
        QVERIFY(text.sizeHint().width() < 300);
        text.setMessage(QStringLiteral("word ").repeated(60));
        QCOMPARE(text.sizeHint().width(), 300);
        QVERIFY(text.heightForWidth(300) > 2 * text.fontMetrics().height());
    }

    void anchorRange_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("anchor");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("length");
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
        if (start < 0) {
            QVERIFY(!range);
            return;
        }
        QVERIFY(range);
        QCOMPARE(range->first, start);
        QCOMPARE(range->second, length);
    }
};

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
