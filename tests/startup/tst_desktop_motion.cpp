/*
 * Writes each data row's bytes to a kdeglobals file in a temporary folder, has DesktopMotion read
 * it back, and compares the answer, flattened to one int, with the row's expectation.
 */
#include "startup/DesktopMotion.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace scrivet;

class TestDesktopMotion : public QObject {
    Q_OBJECT

private slots:
    // KDE's animation speed, as kdeglobals keeps it: none asks for less
    // motion; a file that does not say leaves the question to the portal.
    void kdeGlobals_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<int>("expected"); // -1 says nothing, 0 motion, 1 less motion
        QTest::newRow("animations off") << QByteArray("[KDE]\nAnimationDurationFactor=0\n") << 1;
        QTest::newRow("slower") << QByteArray("[KDE]\nAnimationDurationFactor=2\n") << 0;
        QTest::newRow("faster") << QByteArray("[General]\nColorScheme=Breeze\n\n[KDE]\nAnimationDurationFactor=0.5\n")
                                << 0;
        QTest::newRow("no factor") << QByteArray("[KDE]\nSingleClick=false\n") << -1;
        QTest::newRow("not a number") << QByteArray("[KDE]\nAnimationDurationFactor=fast\n") << -1;
        QTest::newRow("no file") << QByteArray() << -1;
    }

    void kdeGlobals()
    {
        QFETCH(QByteArray, contents);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kdeglobals"));
        // The "no file" row has empty contents, so nothing is created and the path leads nowhere.
        if (!contents.isEmpty()) {
            // Leaving this block closes the file and flushes its buffer, so the bytes are on disk
            // before they are read.
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        const std::optional<bool> lessMotion = DesktopMotion::fromKdeGlobals(path);
        // An empty optional becomes -1, which keeps it apart from false: factor 2 gives false, so
        // 0; factor 0 gives true, so 1.
        QCOMPARE(lessMotion.has_value() ? int(*lessMotion) : -1, expected);
    }
};

QTEST_MAIN(TestDesktopMotion)
#include "tst_desktop_motion.moc"
