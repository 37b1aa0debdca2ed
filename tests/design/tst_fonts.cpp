/*
 * Checks font registration first, then the fonts and palette colours built on top of it.
 * Registered fonts live in Qt's font database for the whole process, so they outlast the test that
 * added them. The first three tests each register again, which works because a repeat returns the
 * same list and adds no second entry.
 */
#include "design/ScrivetFonts.h"
#include "design/SelectionColors.h"
#include "design/core/Palette.h"
#include "design/core/TextStyle.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QPlainTextEdit>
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

    // The availability test compares the realised family exactly.
    void availabilityIsExact()
    {
        ScrivetFonts::registerApplicationFonts();
        QVERIFY(isFontFamilyAvailable(QStringLiteral("Pontano Sans")));
        // Qt matches family names without regard to case, so a plain lookup could accept this
        // spelling.
        QVERIFY(!isFontFamilyAvailable(QStringLiteral("pontano sans")));
        QVERIFY(!isFontFamilyAvailable(QStringLiteral("No Such Family")));
        QCOMPARE(manuscriptNSFont(16).family(), QStringLiteral("Pontano Sans"));
    }

    // A style whose family is missing falls back to the system font of the
    // same size and weight, in the style's design.
    void missingFamilyFallsBack()
    {
        const TextStyle style{QStringLiteral("No Such Family"), 13, QFont::Medium, FontDesign::serif};
        const QFont font = style.font();
        QCOMPARE(font.pixelSize(), 13);
        QCOMPARE(font.weight(), QFont::Medium);
        // QFont::family() returns the name asked for, even when Qt draws with another font, so
        // this passes only if font() itself put in a different name.
        QVERIFY(font.family() != style.family);
        const TextStyle half{QStringLiteral("Pontano Sans"), 10.5};
        // QFontInfo gives whole pixels: 10 and 11 are both 0.5 away from 10.5 and pass, while 9
        // and 12 are 1.5 away and fail.
        QVERIFY(qAbs(QFontInfo(half.font()).pixelSize() - 10.5) <= 0.6);
    }

    void selectionColors()
    {
        QPlainTextEdit view;
        applySelectionColors(&view);
        QCOMPARE(view.palette().color(QPalette::Active, QPalette::Highlight), Palette::selection());
        QCOMPARE(view.palette().color(QPalette::Active, QPalette::HighlightedText), Palette::ink());
        // The inactive group is checked too, since Qt switches to it when the window loses
        // activation.
        QCOMPARE(view.palette().color(QPalette::Inactive, QPalette::Text), Palette::ink());
    }
};

QTEST_MAIN(TestFonts)
#include "tst_fonts.moc"
