#include "design/ScrivetFonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QTest>

using namespace scrivet;

class TestFonts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bothFamiliesAreAvailableAfterRegistration()
    {
        const QStringList registered = ScrivetFonts::registerApplicationFonts();
        QVERIFY(registered.contains(QLatin1String(ScrivetFonts::facultyGlyphic)));
        QVERIFY(registered.contains(QLatin1String(ScrivetFonts::pontanoSans)));
        const QStringList families = QFontDatabase::families();
        QVERIFY(families.contains(QLatin1String(ScrivetFonts::facultyGlyphic)));
        QVERIFY(families.contains(QLatin1String(ScrivetFonts::pontanoSans)));
    }

    void registeringTwiceAddsNothing()
    {
        const QStringList first = ScrivetFonts::registerApplicationFonts();
        QCOMPARE(ScrivetFonts::registerApplicationFonts(), first);
        QCOMPARE(QFontDatabase::families().count(QLatin1String(ScrivetFonts::pontanoSans)), 1);
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
