/*
 * Shows the main window in a Qt test and checks its title, its size and a picture grabbed from it.
 */
#include "app/MainWindow.h"

#include <QTest>

using namespace scrivet;

class TestMainWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void opensAtItsDefaultSize()
    {
        MainWindow window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.windowTitle(), QStringLiteral("Scrivet"));
        QCOMPARE(window.size(), QSize(1440, 900));
        const QPixmap shot = window.grab();
        // A pixmap's size is in device pixels, so this holds at scale 1; scale 2 would give 2880
        // by 1800.
        QCOMPARE(shot.size(), QSize(1440, 900));
        if (const QByteArray path = qgetenv("SCRIVET_SCREENSHOT_DIR"); !path.isEmpty())
            shot.save(QString::fromLocal8Bit(path) + QStringLiteral("/main-window.png"));
    }
};

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
