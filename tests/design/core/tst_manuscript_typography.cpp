/*
 * Checks the chain that turns manuscript markup into drawable text: a block kind and base size
 * give a pixel size, the size and inline styles give a font key, the key gives a font, and
 * attributedText joins these into pieces with ranges and colours. Expected values are literal
 * numbers, so a change to the typographic scale has to be made here as well. The bundled fonts are
 * registered once, before the first test runs.
 */
#include "design/core/ManuscriptTypography.h"
#include "design/core/Palette.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QGuiApplication>
#include <QTest>

using namespace scrivet;
using ManuscriptMarkup::BlockKind;
using ManuscriptMarkup::InlineStyle;
namespace Typo = ManuscriptTypography;

class ManuscriptTypographyTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        for (const char *path : {":/fonts/FacultyGlyphic-Regular.ttf", ":/fonts/PontanoSans-Variable.ttf"})
            QFontDatabase::addApplicationFont(QString::fromLatin1(path));
    }

    void sizes_data()
    {
        QTest::addColumn<BlockKind>("kind");
        QTest::addColumn<double>("base");
        QTest::addColumn<double>("size");
        QTest::addColumn<double>("note");
        QTest::addColumn<double>("raise");

        // The note and raise columns follow from the block's own size, not from the base. Heading
        // 1 at base 16 is 23 px, its note label 15 px, and its raise 23 × 0.36 = 8.28.
        QTest::newRow("heading 1") << BlockKind::headingOf(1) << 16.0 << 23.0 << 15.0 << 8.28;
        QTest::newRow("heading 2") << BlockKind::headingOf(2) << 16.0 << 20.0 << 13.0 << 7.2;
        QTest::newRow("heading 3") << BlockKind::headingOf(3) << 16.0 << 18.0 << 12.0 << 6.48;
        // Level 6 expects the same numbers as level 3, so the deeper level does not shrink any
        // further.
        QTest::newRow("heading 6") << BlockKind::headingOf(6) << 16.0 << 18.0 << 12.0 << 6.48;
        QTest::newRow("note definition") << BlockKind{BlockKind::noteDefinition} << 16.0 << 13.0 << 9.0 << 4.68;
        QTest::newRow("table") << BlockKind{BlockKind::table} << 16.0 << 13.0 << 9.0 << 4.68;
        QTest::newRow("paragraph") << BlockKind{BlockKind::paragraph} << 16.0 << 16.0 << 11.0 << 5.76;
        QTest::newRow("block quote") << BlockKind{BlockKind::blockQuote} << 16.0 << 16.0 << 11.0 << 5.76;
        // A paragraph keeps a fractional base as it is, while the note label still comes out in
        // whole pixels: 15.5 stays 15.5 and its label is 10.
        QTest::newRow("paragraph 15.5") << BlockKind{BlockKind::paragraph} << 15.5 << 15.5 << 10.0 << 5.58;
        // Base 25 must give 21 and not 20, which tells rounding a half away from zero apart from
        // rounding it to the even neighbour.
        QTest::newRow("half rounds away") << BlockKind{BlockKind::noteDefinition} << 25.0 << 21.0 << 14.0 << 7.56;
    }

    void sizes()
    {
        QFETCH(BlockKind, kind);
        QFETCH(double, base);
        QFETCH(double, size);
        QFETCH(double, note);
        QFETCH(double, raise);
        // The computed size, not the expected one, feeds the two note functions, just as they
        // would be chained when text is laid out.
        const double s = Typo::blockSize(kind, base);
        QCOMPARE(s, size);
        QCOMPARE(Typo::noteSize(s), note);
        // The raise is a product of fractions that binary doubles can't hold exactly, so it is
        // compared with a relative tolerance. That tolerance would not work for an expected raise
        // of zero, and no row has one.
        QVERIFY(qFuzzyCompare(Typo::noteRaise(s), raise));
    }

    void keys()
    {
        const BlockKind heading = BlockKind::headingOf(1);
        const BlockKind table{BlockKind::table};
        const BlockKind paragraph{BlockKind::paragraph};
        // A heading is bold throughout; its bold run shares the key.
        QCOMPARE(Typo::keyFor(heading, 23, {}), (Typo::Key{23, true, false, false}));
        QCOMPARE(Typo::keyFor(heading, 23, {InlineStyle::bold}), Typo::keyFor(heading, 23, {}));
        // The last two flags of the key are italic and fixed pitch: a table sets the second by
        // itself, the inline style adds the first.
        QCOMPARE(Typo::keyFor(table, 13, {InlineStyle::italic}), (Typo::Key{13, false, true, true}));
        // Note labels ignore emphasis bits.
        QCOMPARE(Typo::keyFor(paragraph, 16, {InlineStyle::noteReference | InlineStyle::italic}),
                 (Typo::Key{11, true, false, false}));
        // The two zeros compare equal, so they must also hash equal, or equal keys could land in
        // different buckets of a hash table.
        QCOMPARE((Typo::Key{0.0, false, false, false}), (Typo::Key{-0.0, false, false, false}));
        QCOMPARE(Typo::qHash(Typo::Key{0.0}), Typo::qHash(Typo::Key{-0.0}));
    }

    void cacheServesOneFontPerKey()
    {
        int builds = 0;
        // No other test here uses size 37. The cache isn't passed in and so outlives each call; a
        // size used elsewhere could already be stored, and the builder would then not run.
        const Typo::Key key{37, false, false, false};
        const auto build = [&] {
            ++builds;
            return QFont(QStringLiteral("Pontano Sans"));
        };
        const QFont first = Typo::cachedFont(key, build);
        const QFont second = Typo::cachedFont(key, build);
        QCOMPARE(builds, 1);
        QCOMPARE(first, second);
        // Only the last flag differs from the first key. The builder returns the same font for
        // both, so the count is the only sign that a second entry was made.
        Typo::cachedFont(Typo::Key{37, false, false, true}, build);
        QCOMPARE(builds, 2);
    }

    void fontsFollowTheKey()
    {
        const QFont semibold = Typo::fontFor({16, true, false, false});
        QCOMPARE(semibold.family(), QStringLiteral("Pontano Sans"));
        QVERIFY(semibold.weight() >= QFont::DemiBold);
        QCOMPARE(semibold.pixelSize(), 16);
        const QFont italic = Typo::fontFor({16, false, true, false});
        // Either an italic or an oblique style passes; only an upright one fails.
        QVERIFY(italic.style() != QFont::StyleNormal);
        // What the code asks for, not what the machine's fonts make of it.
        const QFont mono = Typo::fontFor({13, false, false, true});
        QCOMPARE(mono.family(), QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
        QVERIFY(mono.fixedPitch());
        QCOMPARE(mono.styleHint(), QFont::TypeWriter);
        QCOMPARE(mono.pixelSize(), 13);
        QCOMPARE(mono.weight(), QFont::Normal);
        QCOMPARE(Typo::fontFor({13, true, false, true}).weight(), QFont::DemiBold);
    }

    void piecesSplitAtStyleAndHighlight()
    {
        // "see a1 here": the label at 4..5, a highlight over 2..7 and one that
        // starts before the text.
        const ManuscriptDisplay display(QStringLiteral("see [^a1] here"));
        QCOMPARE(display.text, QStringLiteral("see a1 here"));
        // A range is a start and a length, so {2, 6} covers 2..7 and {-5, 7} covers -5..1, of
        // which 0..1 lies in the text. Together they highlight 0..7 without a gap.
        const auto pieces = Typo::attributedText(display, {{2, 6}, {-5, 7}}, Palette::selection(), 16);
        QCOMPARE(pieces.size(), size_t(4));
        // The two highlights meet at position 2, but style and background are the same on both
        // sides, so no piece boundary appears there.
        QCOMPARE(pieces[0].range, (TextRange{0, 4}));
        QCOMPARE(pieces[0].background, Palette::selection());
        QCOMPARE(pieces[1].range, (TextRange{4, 2}));
        QCOMPARE(pieces[1].key, (Typo::Key{11, true, false, false}));
        QCOMPARE(pieces[1].foreground, Palette::ochreDeep());
        QVERIFY(qFuzzyCompare(pieces[1].baselineOffset, 5.76));
        QCOMPARE(pieces[2].range, (TextRange{6, 2}));
        QVERIFY(pieces[2].background);
        QCOMPARE(pieces[3].range, (TextRange{8, 3}));
        QVERIFY(!pieces[3].background && !pieces[3].foreground);
        // These two pieces share a font key; only the end of the highlight at 8 separates them.
        QCOMPARE(pieces[2].key, pieces[3].key);
    }

    void emptyTextHasNoPieces()
    {
        // Text of two spaces leaves nothing to style, and the result is an empty list rather than
        // one piece of zero length.
        QVERIFY(Typo::attributedText(ManuscriptDisplay(QStringLiteral("  ")), {}, Qt::yellow, 16).empty());
    }
};

QTEST_MAIN(ManuscriptTypographyTest)
#include "tst_manuscript_typography.moc"
