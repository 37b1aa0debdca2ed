/*
 * Checks how a reading's paragraph numbers are corrected against the draft it was made from. For a
 * single item, anchor() weighs the current number, the quote, a note label and an optional span of
 * paragraphs. A note defined inside the span decides first, then the quote, and the number is left
 * alone when neither gives an answer. Quotes are looked for exactly before the looser comparison
 * that normalized() defines. reanchor() applies this to the findings, confirmations and mechanics
 * of a whole reading and leaves their text as it was.
 */
#include "critique/engine/CritiqueReanchor.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::CritiqueReanchor;

namespace {

using Span = std::optional<std::pair<qint64, qint64>>;

// ¶0…¶9: ¶1 and ¶4 share a sentence, ¶2 has typographic marks, ¶7 the exact
// form of a phrase ¶2 holds only leniently, ¶9 defines note 3.
const QString body = QStringLiteral("Opening line.\n\n"
                                    "The archive was chosen late.\n\n"
                                    "She said \u201cno\u201d \u2014 twice\u2026 *really* twice.[^2]\n\n"
                                    "Filler one.\n\n"
                                    "Later: the archive was chosen late.\n\n"
                                    "Filler two.\n\n"
                                    "Filler three.\n\n"
                                    "she said \"no\" - twice... really twice.\n\n"
                                    "Filler four.\n\n"
                                    "[^3]: The note about ledgers.");

} // namespace

class tst_reanchor : public QObject {
    Q_OBJECT

private slots:
    void anchorOne_data()
    {
        // Qt Test checks the type of each cell against its column, so the rows spell out empty
        // optionals as O(), Q() and Span() where a bare nullopt would not fit.
        QTest::addColumn<std::optional<qint64>>("current");
        QTest::addColumn<std::optional<QString>>("quote");
        QTest::addColumn<std::optional<QString>>("note");
        QTest::addColumn<Span>("span");
        QTest::addColumn<std::optional<qint64>>("expected");
        using O = std::optional<qint64>;
        using Q = std::optional<QString>;
        // Matches ¶4 exactly but ¶1 only leniently, because ¶1 starts with a capital T.
        const Q archive = QStringLiteral("the archive was chosen late");
        QTest::newRow("correct anchor kept") << O(4) << archive << Q() << Span() << O(4);
        // ¶1 comes earlier but matches only leniently, so the exact match in ¶4 wins.
        QTest::newRow("wrong anchor moved to first exact") << O(3) << archive << Q() << Span() << O(4);
        // ¶2 comes before ¶7 and matches once its quotes, dash and ellipsis are normalised, yet
        // the exact text in ¶7 takes precedence.
        QTest::newRow("exact beats earlier lenient")
            << O() << Q(QStringLiteral("she said \"no\" - twice... really twice.")) << Q() << Span() << O(7);
        // No paragraph holds this exactly. ¶2 and ¶7 both match leniently, and the first of them
        // is taken.
        QTest::newRow("lenient match") << O(0) << Q(QStringLiteral("SAID \"no\"  -  TWICE... really")) << Q() << Span()
                                       << O(2);
        QTest::newRow("markers and asterisks ignored")
            << O() << Q(QStringLiteral("*really* twice.[^9]")) << Q() << Span() << O(2);
        QTest::newRow("nowhere keeps none") << O() << Q(QStringLiteral("absent words")) << Q() << Span() << O();
        // An anchor that names no paragraph is passed through and not clamped or cleared, as is
        // the 40 in the next row.
        QTest::newRow("nowhere keeps negative") << O(-2) << Q(QStringLiteral("absent words")) << Q() << Span() << O(-2);
        QTest::newRow("nowhere keeps beyond") << O(40) << Q(QStringLiteral("absent")) << Q() << Span() << O(40);
        QTest::newRow("blank quote") << O(5) << Q(QStringLiteral(" \n ")) << Q() << Span() << O(5);
        QTest::newRow("no quote") << O(5) << Q() << Q() << Span() << O(5);
        // The quote normalises to nothing, and an empty text is contained in every paragraph.
        // Without a guard the anchor would jump from 5 to 0.
        QTest::newRow("only asterisks") << O(5) << Q(QStringLiteral("**")) << Q() << Span() << O(5);
        // The quote alone would give ¶4; the label 3 leads to its definition in ¶9.
        QTest::newRow("note wins") << O(1) << archive << Q(QStringLiteral("3")) << Span() << O(9);
        // ¶9 lies outside paragraphs 3 to 5, so the note is passed over and the quote places the
        // item at 4.
        QTest::newRow("note outside span, quote decides")
            << O(1) << archive << Q(QStringLiteral("3")) << Span({3, 5}) << O(4);
        QTest::newRow("unknown note") << O(1) << Q() << Q(QStringLiteral("8")) << Span() << O(1);
        // The only match is ¶0, outside the span. The anchor stays at 8 although 8 is outside the
        // span as well.
        QTest::newRow("quote only outside span")
            << O(8) << Q(QStringLiteral("Opening line")) << Q() << Span({3, 5}) << O(8);
        // ¶1 does hold the quote leniently, but an anchor outside the span is not kept when a
        // paragraph inside matches.
        QTest::newRow("anchor outside span moved in") << O(1) << archive << Q() << Span({3, 5}) << O(4);
    }
    void anchorOne()
    {
        QFETCH(std::optional<qint64>, current);
        QFETCH(std::optional<QString>, quote);
        QFETCH(std::optional<QString>, note);
        QFETCH(Span, span);
        QFETCH(std::optional<qint64>, expected);
        QCOMPARE(anchor(current, quote, note, Context::of(body, span)), expected);
    }

    // A model sent the stored text may quote the writer's characters: a
    // paragraph whose stored text escapes them still holds the quote.
    void quotesOfTheWritersCharacters_data()
    {
        QTest::addColumn<QString>("quote");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("asterisks") << QStringLiteral("Multiply 5*3*2 now.") << qint64(1);
        QTest::newRow("asterisks as stored") << QStringLiteral("5\\*3\\*2") << qint64(1);
        QTest::newRow("backslashes") << QStringLiteral("C:\\new\\*") << qint64(2);
        QTest::newRow("leniently") << QStringLiteral("MULTIPLY 5*3*2") << qint64(1);
        QTest::newRow("backslashes leniently") << QStringLiteral("path  c:\\new") << qint64(2);
    }

    void quotesOfTheWritersCharacters()
    {
        QFETCH(QString, quote);
        QFETCH(qint64, expected);
        // The stored text has a backslash before each literal asterisk and backslash, on top of
        // the C++ escaping. ¶2 is stored as Path C:\\new\\\* and stands for Path C:\new\*.
        const QString escaped =
            QStringLiteral("Opening.\n\nMultiply 5\\*3\\*2 now.\n\nPath C:\\\\new\\\\\\*\n\nThe end.");
        // Starting from ¶3, which holds none of the quotes, makes sure the expected number comes
        // from the search.
        QCOMPARE(anchor(qint64(3), quote, std::nullopt, Context::of(escaped, std::nullopt)), std::optional(expected));
    }

    // Covers the lenient form in one string: lower case, straight quotes, a hyphen for the dash,
    // three dots for the ellipsis, no asterisks or note markers, and runs of white space reduced
    // to one space with the ends trimmed.
    void normalisedForm()
    {
        QCOMPARE(normalized(QStringLiteral("  It\u2019s \u2018A\u2019\u2013*b*\u2026[^x] \n\t C ")),
                 QStringLiteral("it's 'a'-b... c"));
        QCOMPARE(normalized(QStringLiteral("[^2]")), QString());
    }

    void wholeReading()
    {
        CritiqueAggregate aggregate;
        // An empty reading must come back equal, with nothing added.
        QVERIFY(reanchor(aggregate, body, std::nullopt) == aggregate);
        // The finding has both a quote found in ¶4 and the note number 3, so it must land on ¶9,
        // where that note is defined.
        aggregate.findings = {{1, FindingCategory::tonal, 0, QStringLiteral("the archive was chosen late"),
                               QStringLiteral("s"), QStringLiteral("r"), QStringLiteral("d"), 80, 3}};
        aggregate.confirmations = {{1, 3, QStringLiteral("Filler two."), QStringLiteral("s"), QStringLiteral("r")}};
        // The citation item carries the label 3 and moves from 0 to 9. The grammar item has no
        // label and no quote to go by, so it stays at 6.
        aggregate.mechanics = {{1, CritiqueMechanicsItem::Kind::citation, 0, QStringLiteral("3"), QString(),
                                QStringLiteral("i"), QStringLiteral("f")},
                               {2, CritiqueMechanicsItem::Kind::grammar, 6, std::nullopt, QString(),
                                QStringLiteral("i"), QStringLiteral("f")}};
        aggregate.fullCritique = QStringLiteral("kept");
        const CritiqueAggregate moved = reanchor(aggregate, body, std::nullopt);
        QCOMPARE(moved.findings[0].paragraphAnchor, 9);
        QCOMPARE(moved.findings[0].noteAnchor, 3);
        QCOMPARE(moved.findings[0].quotedSubstring, aggregate.findings[0].quotedSubstring);
        QCOMPARE(moved.confirmations[0].paragraphAnchor, 5);
        QCOMPARE(moved.mechanics[0].paragraph, 9);
        QCOMPARE(moved.mechanics[1].paragraph, 6);
        QCOMPARE(moved.fullCritique, QStringLiteral("kept"));
    }
};

QTEST_GUILESS_MAIN(tst_reanchor)
#include "tst_reanchor.moc"
