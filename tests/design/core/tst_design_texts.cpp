/*
 * Checks the values and texts that the controls draw with, without creating any widget. Palette
 * colours are pinned to hex values first, and later tests compare control, chip, swatch and pill
 * results with the palette by name, so a changed hex value fails only where it is spelled out.
 * Word counts, pill labels and relative dates are table driven: each _data slot supplies the rows
 * for the slot of the same name.
 */
#include "design/core/ChipLook.h"
#include "design/core/ControlLook.h"
#include "design/core/DateWording.h"
#include "design/core/DraftRowText.h"
#include "design/core/Palette.h"
#include "design/core/PhasePillLook.h"
#include "design/core/TagSwatch.h"

#include <QTest>
#include <QTimeZone>

using namespace scrivet;

// The small decisions the controls paint: palette values, state colours,
// chip looks, row texts, pill labels and relative dates.
class DesignTextsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void paletteValues()
    {
        QCOMPARE(Palette::paper().name(), QStringLiteral("#f3f0ea"));
        QCOMPARE(Palette::accent().name(), QStringLiteral("#365750"));
        QCOMPARE(Palette::categoryAudience().name(), QStringLiteral("#6b5b4e"));
        QCOMPARE(Palette::plum().name(), QStringLiteral("#6e5a7a"));
        // name() leaves alpha out of its #rrggbb text, so opacity needs a check of its own.
        QCOMPARE(Palette::accent().alphaF(), 1.0f);
        // Shared values stay separate members.
        QCOMPARE(Palette::categoryStructural(), Palette::accent());
        // Comparing addresses proves that the two names refer to separate objects although their
        // values are equal. It also requires the functions to return references, since the address
        // of a temporary cannot be taken.
        QVERIFY(&Palette::categoryStructural() != &Palette::accent());
        // QColor stores alpha as an integer, so 0.5 does not come back exactly and the check needs
        // a tolerance.
        QVERIFY(qAbs(withOpacity(Palette::ink(), 0.5).alphaF() - 0.5f) < 0.001f);
    }

    // Several names share a hex value, such as structural with accent and argumentative with
    // slate. Each is listed by itself, so changing one without the other is noticed.
    void critiqueNamesHoldTheirOwnColours()
    {
        const QList<std::pair<QColor, QString>> named = {
            {Palette::card(), QStringLiteral("#fcfaf5")},       {Palette::sunken(), QStringLiteral("#edeae3")},
            {Palette::rule(), QStringLiteral("#ddd8ce")},       {Palette::wash(), QStringLiteral("#ebe7df")},
            {Palette::alert(), QStringLiteral("#a8392b")},      {Palette::slate(), QStringLiteral("#364e57")},
            {Palette::accentSoft(), QStringLiteral("#5d7872")}, {Palette::ochreSoft(), QStringLiteral("#d9a474")},
            {Palette::structural(), QStringLiteral("#365750")}, {Palette::argumentative(), QStringLiteral("#364e57")},
            {Palette::tonal(), QStringLiteral("#c97c44")},      {Palette::audience(), QStringLiteral("#6b5b4e")},
        };
        // A failing QCOMPARE returns from the whole function, so entries after the first mismatch
        // are not checked in that run.
        for (const auto &[color, hex] : named) {
            QCOMPARE(color.name(), hex);
            QCOMPARE(color.alphaF(), 1.0f);
        }
        // Needs two distinct objects, whatever their values are.
        QVERIFY(&Palette::card() != &Palette::surface());
    }

    // The three flags in braces are enabled, hovered and pressed, in that order.
    void buttonStates()
    {
        // Hover counts only when enabled; pressed wins over hover.
        QCOMPARE(ControlLook::primaryFill({true, false, false}), Palette::accent());
        QCOMPARE(ControlLook::primaryFill({true, true, false}), Palette::accentHover());
        QCOMPARE(ControlLook::primaryFill({true, true, true}), Palette::accentDeep());
        // A disabled button ignores hover and keeps its normal fill; the 0.45 opacity below is
        // what sets it apart.
        QCOMPARE(ControlLook::primaryFill({false, true, false}), Palette::accent());
        QCOMPARE(ControlLook::buttonOpacity({false, true, false}), 0.45);
        QCOMPARE(ControlLook::secondaryFill({true, true, true}), Palette::hairline());
        QCOMPARE(ControlLook::secondaryBorder({true, true, true}).color, Palette::inkMuted());
        QCOMPARE(ControlLook::secondaryBorder({false, true, false}).color, Palette::hairline());
        // While a link is enabled its role picks the colour: destructive differs from cancel. The
        // disabled link below is muted and loses its underline even when hovered.
        QCOMPARE(ControlLook::linkText({true, false, false}, ButtonRole::destructive), Palette::ochreDeep());
        QCOMPARE(ControlLook::linkText({true, false, false}, ButtonRole::cancel), Palette::accent());
        QCOMPARE(ControlLook::linkText({false, true, false}, ButtonRole::none), Palette::inkMuted());
        QVERIFY(!ControlLook::linkUnderlined({false, true, false}));
        QVERIFY(ControlLook::linkUnderlined({true, true, false}));
        QCOMPARE(ControlLook::linkOpacity({true, true, true}), 0.65);
        // The extra parentheses keep the comma inside the braces from being read by the
        // preprocessor as another QCOMPARE argument.
        QCOMPARE(ControlLook::fieldBorder(true), (Stroke{Palette::accentDeep(), 1.5}));
        QCOMPARE(ControlLook::fieldBorder(false), (Stroke{Palette::hairline(), 1}));
        QCOMPARE(ControlLook::fieldOpacity(false), 0.55);
        QCOMPARE(ControlLook::checkboxValue(true), QStringLiteral("on"));
    }

    void chipLooks()
    {
        const ChipLook queued = ChipLook::discussion(true);
        QCOMPARE(queued.text, QStringLiteral("Queued"));
        QCOMPARE(queued.textColor, Palette::paper());
        QCOMPARE(queued.fill, Palette::accent());
        QCOMPARE(queued.symbol, Symbol::checkmarkCircleFill);
        const ChipLook pinned = ChipLook::pin(true);
        QCOMPARE(pinned.text, QStringLiteral("Pinned"));
        QCOMPARE(pinned.textColor, Palette::ochre());
        QCOMPARE(pinned.symbol, Symbol::pinFill);
        const ChipLook unpinned = ChipLook::pin(false);
        QCOMPARE(unpinned.weight, QFont::Normal);
        // A chip can have no fill at all, which is different from having a fill in some neutral
        // colour.
        QVERIFY(!unpinned.fill);
        QCOMPARE(ChipLook::dismiss().symbol, Symbol::none);
    }

    void swatches()
    {
        QCOMPARE(swatch(TagColor::neutral), Palette::inkMuted());
        QCOMPARE(swatch(TagColor::plum), Palette::plum());
    }

    // Words are counted between runs of whitespace, so three spaces in a row add no empty words
    // and line breaks at either end add nothing. Only a count of 1 takes the singular; zero reads
    // "0 words".
    void words_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << ""
                               << "0 words";
        QTest::newRow("one word between breaks") << "\n\nword\n"
                                                 << "1 word";
        QTest::newRow("spaces and a tab") << "a   b\tc"
                                          << "3 words";
        QTest::newRow("many") << "one two three four"
                              << "4 words";
    }

    void words()
    {
        QFETCH(QString, body);
        QFETCH(QString, text);
        QCOMPARE(DraftRowText::words(body), text);
    }

    void versionTexts()
    {
        // A single version counts as having none to speak of, and the trash text then leaves out
        // the word "version". With three, the text has to say that only the current one is moved.
        QVERIFY(!DraftRowText::hasVersions(1));
        QCOMPARE(DraftRowText::trashItem(1), QStringLiteral("Move to Trash"));
        QCOMPARE(DraftRowText::trashItem(3), QStringLiteral("Move current version to Trash"));
        QCOMPARE(DraftRowText::versions(3), QStringLiteral("3 versions"));
        QCOMPARE(DraftRowText::trashAllItem(3), QStringLiteral("Trash all 3 versions"));
    }

    // Status alone decides the colour, while the label may also depend on the phase. Exploring
    // shows the phase name; drafting shows ASSEMBLY in the assembly phase but DRAFTING in
    // composition.
    void pill_data()
    {
        QTest::addColumn<Phase>("phase");
        QTest::addColumn<ProjectStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("color");
        QTest::newRow("exploring discovery")
            << Phase::discovery << ProjectStatus::exploring << "DISCOVERY" << Palette::accent();
        QTest::newRow("exploring composition")
            << Phase::composition << ProjectStatus::exploring << "COMPOSITION" << Palette::accent();
        QTest::newRow("drafting assembly")
            << Phase::assembly << ProjectStatus::drafting << "ASSEMBLY" << Palette::ochre();
        QTest::newRow("drafting composition")
            << Phase::composition << ProjectStatus::drafting << "DRAFTING" << Palette::ochre();
        // The phase here is discovery, yet the label is CRITIQUE: for this status the phase name
        // is not shown.
        QTest::newRow("revising") << Phase::discovery << ProjectStatus::revising << "CRITIQUE" << Palette::blue();
        QTest::newRow("final") << Phase::assembly << ProjectStatus::final << "FINAL" << Palette::accentDeep();
    }

    void pill()
    {
        QFETCH(Phase, phase);
        QFETCH(ProjectStatus, status);
        QFETCH(QString, text);
        QFETCH(QColor, color);
        QCOMPARE(PhasePillLook::text(phase, status), text);
        QCOMPARE(PhasePillLook::color(status), color);
    }

    void relativeDates_data()
    {
        // Positive values lie in the past and negative ones in the future. The rows cast to qint64
        // because Qt Test requires the exact column type.
        QTest::addColumn<qint64>("secondsAgo");
        QTest::addColumn<QString>("text");
        QTest::newRow("now") << qint64(0) << "0 sec. ago";
        QTest::newRow("seconds") << qint64(42) << "42 sec. ago";
        QTest::newRow("minutes") << qint64(5 * 60 + 30) << "5 min. ago";
        QTest::newRow("hours") << qint64(2 * 3600 + 59 * 60) << "2 hr. ago";
        // 26 hours is one whole day with two hours dropped. Days are written out in full, with a
        // plural, unlike the shortened units around them.
        QTest::newRow("one day") << qint64(26 * 3600) << "1 day ago";
        QTest::newRow("days") << qint64(3 * 86400) << "3 days ago";
        QTest::newRow("weeks") << qint64(15 * 86400) << "2 wk. ago";
        // 70 days before 20 March 2026 is 9 January, which leaves two full calendar months.
        QTest::newRow("months") << qint64(70 * 86400) << "2 mo. ago";
        QTest::newRow("years") << qint64(800 * 86400) << "2 yr. ago";
        QTest::newRow("future") << qint64(-2 * 3600) << "in 2 hr.";
    }

    void relativeDates()
    {
        QFETCH(qint64, secondsAgo);
        QFETCH(QString, text);
        const QDateTime now(QDate(2026, 3, 20), QTime(12, 0), QTimeZone::utc());
        // The sign is flipped to get the date: 330 seconds ago gives 11:54:30, and -7200 gives
        // 14:00, two hours ahead.
        QCOMPARE(abbreviatedRelativeDate(now.addSecs(-secondsAgo), now), text);
    }
};

// Runs the class with a QCoreApplication, which is enough because colours and fonts are only
// compared here, not drawn.
QTEST_GUILESS_MAIN(DesignTextsTest)
#include "tst_design_texts.moc"
