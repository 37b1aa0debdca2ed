/*
 * Feeds short tagged texts to the static parsers of CritiqueStreamParser and compares what they
 * return. One group of tests reads the plain content of a single element into a number, a reason
 * or none; the other reads runs of elements, where incomplete ones are dropped and the rest come
 * back numbered. Rows pair odd input with the exact result, so they also record which bad values
 * become absent, which fall back to a default and which drop the element.
 */
#include "critique/engine/CritiqueStreamParser.h"

#include <QtTest>
#include <cmath>

using namespace scrivet;
using P = CritiqueStreamParser;

namespace {

// The padded summary lets findings() check trimming. Without a recommendation the element is
// closed properly but lacks one of its parts.
QString finding(const QString &attributes, bool withRecommendation = true)
{
    return QStringLiteral("<finding %1><summary> S </summary><reader_impact>R</reader_impact>%2</finding>")
        .arg(attributes, withRecommendation ? QStringLiteral("<recommendation>Do it.</recommendation>") : QString());
}

} // namespace

class tst_element_parsers : public QObject {
    Q_OBJECT

private slots:
    // The part before the colon gives the paragraph and the part after it the reason; each can be
    // absent without the other.
    void disengagement_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<std::optional<qint64>>("paragraph");
        QTest::addColumn<std::optional<QString>>("reason");
        QTest::newRow("paragraph and reason")
            << QStringLiteral("paragraph 4: the list drags") << std::optional<qint64>(4)
            << std::optional<QString>(QStringLiteral("the list drags"));
        QTest::newRow("none") << QStringLiteral("None.") << std::optional<qint64>() << std::optional<QString>();
        // Without a colon the whole text serves twice: 7 is read from it, and it is also the
        // reason, pilcrow included.
        QTest::newRow("pilcrow alone") << QStringLiteral("\u00b67") << std::optional<qint64>(7)
                                       << std::optional<QString>(QStringLiteral("\u00b67"));
        QTest::newRow("no head") << QStringLiteral(": drifts") << std::optional<qint64>()
                                 << std::optional<QString>(QStringLiteral("drifts"));
        // Nothing follows the colon, so the reason falls back to the whole content rather than an
        // empty string.
        QTest::newRow("empty reason") << QStringLiteral("paragraph 2:") << std::optional<qint64>(2)
                                      << std::optional<QString>(QStringLiteral("paragraph 2:"));
        // The number is above the qint64 limit of about 9.2e18, so the paragraph is absent,
        // neither wrapped nor capped; the reason survives.
        QTest::newRow("overflow") << QStringLiteral("paragraph 99999999999999999999: late") << std::optional<qint64>()
                                  << std::optional<QString>(QStringLiteral("late"));
        QTest::newRow("other script digits") << QStringLiteral("paragraph \u0663: late") << std::optional<qint64>()
                                             << std::optional<QString>(QStringLiteral("late"));
    }
    void disengagement()
    {
        QFETCH(QString, content);
        QFETCH(std::optional<qint64>, paragraph);
        QFETCH(std::optional<QString>, reason);
        QCOMPARE(P::parseDisengagement(content), (P::DisengagementReading{paragraph, reason}));
    }

    // A score is the number ahead of a colon or slash. It has to be finite and fill that part
    // entirely, or there is none; absent must stay distinct from 0.
    void numericScore_data()
    {
        QTest::addColumn<QString>("content");
        QTest::addColumn<std::optional<double>>("score");
        QTest::newRow("ungated") << QStringLiteral("UnGated") << std::optional<double>();
        QTest::newRow("ungated with text") << QStringLiteral("ungated: not scored") << std::optional<double>();
        // The ten doesn't scale the result: 7/10 gives 7.0, not 0.7.
        QTest::newRow("out of ten") << QStringLiteral("7/10: strong") << std::optional<double>(7.0);
        QTest::newRow("plain") << QStringLiteral("8") << std::optional<double>(8.0);
        QTest::newRow("decimal") << QStringLiteral("7.5: good") << std::optional<double>(7.5);
        QTest::newRow("leading colon") << QStringLiteral(": 6") << std::optional<double>(6.0);
        QTest::newRow("word") << QStringLiteral("eight") << std::optional<double>();
        QTest::newRow("n/a") << QStringLiteral("N/A") << std::optional<double>();
        QTest::newRow("none") << QStringLiteral("none.") << std::optional<double>();
        QTest::newRow("nan") << QStringLiteral("nan") << std::optional<double>();
        QTest::newRow("inf") << QStringLiteral("inf: great") << std::optional<double>();
        // Any standard number form reads; only a number that is not finite gives none.
        QTest::newRow("hex") << QStringLiteral("0x8") << std::optional<double>(8.0);
        // Hex 1.8 is 1.5 and p2 multiplies by 2 squared, so 1.5 * 4 = 6; the slash ends the
        // number.
        QTest::newRow("hex fraction") << QStringLiteral("0x1.8p2/10") << std::optional<double>(6.0);
        QTest::newRow("exponent") << QStringLiteral("75e-1: good") << std::optional<double>(7.5);
        // Negative values pass through unchanged; no range is enforced at this step.
        QTest::newRow("negative") << QStringLiteral("-2") << std::optional<double>(-2.0);
        // 1e400 is beyond the largest double, about 1.8e308, so there is no finite value to
        // return.
        QTest::newRow("overflow") << QStringLiteral("1e400") << std::optional<double>();
        QTest::newRow("infinity") << QStringLiteral("infinity") << std::optional<double>();
        QTest::newRow("trailing text") << QStringLiteral("8 points") << std::optional<double>();
    }
    void numericScore()
    {
        QFETCH(QString, content);
        QFETCH(std::optional<double>, score);
        QCOMPARE(P::parseNumericScore(content), score);
    }

    void none_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("none");
        QTest::newRow("plain") << QStringLiteral("none") << true;
        QTest::newRow("dressed") << QStringLiteral("  \"None.\"\n") << true;
        QTest::newRow("sentence") << QStringLiteral("none of it") << false;
    }
    void none()
    {
        QFETCH(QString, text);
        QFETCH(bool, none);
        QCOMPARE(P::isNone(text), none);
    }

    void findings_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QList<qint64>>("numbers");
        QTest::addColumn<QList<std::optional<qint64>>>("paragraphs");
        QTest::addColumn<QList<std::optional<qint64>>>("confidences");
        using O = std::optional<qint64>;
        // Three elements go in and one comes back as number 1, so a dropped element uses up no
        // number.
        QTest::newRow("dropped keep numbering dense") << finding(QStringLiteral("category=\"Structural\"")) +
                finding(QStringLiteral("category=\"tonal\""), false) +
                finding(QStringLiteral("category=\" audience\t\""))
                                                      << QList<qint64>{1} << QList<O>{O()} << QList<O>{O()};
        // A number attribute counts only as a bare integer that fits a qint64; otherwise the
        // position is used. The space in " 2" makes it 1, two gives 2, 7 is kept, and the
        // overflowing one gives 4: a written 7 doesn't shift later positions.
        QTest::newRow("numbers as written")
            << finding(QStringLiteral("number=\" 2\" category=\"tonal\"")) +
                finding(QStringLiteral("number=\"two\" category=\"tonal\"")) +
                finding(QStringLiteral("number=\"7\" category=\"tonal\"")) +
                finding(QStringLiteral("number=\"99999999999999999999\" category=\"tonal\""))
            << QList<qint64>{1, 2, 7, 4} << QList<O>{O(), O(), O(), O()} << QList<O>{O(), O(), O(), O()};
        // Confidence is held to 0 to 100: 150 gives 100 and -5 gives 0. high and 1e2 are not plain
        // integers and give none. Unlike number, both attributes allow spaces around the digits,
        // and a paragraph may start with a pilcrow.
        QTest::newRow("confidence and paragraphs")
            << finding(QStringLiteral("category=\"tonal\" confidence=\"150\" paragraph=\"\u00b612\"")) +
                finding(QStringLiteral("category=\"tonal\" confidence=\" -5 \" paragraph='12'")) +
                finding(QStringLiteral("category=\"tonal\" confidence=\"high\" paragraph=\"twelve\"")) +
                finding(QStringLiteral("category=\"tonal\" confidence=\"1e2\" paragraph=\" 3 \""))
            << QList<qint64>{1, 2, 3, 4} << QList<O>{12, 12, O(), 3} << QList<O>{100, 0, O(), O()};
        // The tag name has to be matched to its end, or this wrapper would pass for a finding
        // because it starts with the same letters.
        QTest::newRow("section tag is no element") << QStringLiteral("<findings>") +
                finding(QStringLiteral("category=\"tonal\"")) + QStringLiteral("</findings>")
                                                   << QList<qint64>{1} << QList<O>{O()} << QList<O>{O()};
        QTest::newRow("unfinished element at the end")
            << finding(QStringLiteral("category=\"tonal\"")) + QStringLiteral("<finding category=\"tonal\"><summary>S")
            << QList<qint64>{1} << QList<O>{O()} << QList<O>{O()};
        // The first > closes the opening tag even within quotes, so paragraph="3" lies outside the
        // tag and is not read. The category stands before it, and the finding still comes back.
        QTest::newRow("> in quote ends the tag")
            << finding(QStringLiteral("category=\"tonal\" quote=\"a > b\" paragraph=\"3\"")) << QList<qint64>{1}
            << QList<O>{O()} << QList<O>{O()};
    }
    void findings()
    {
        QFETCH(QString, text);
        QFETCH(QList<qint64>, numbers);
        QFETCH(QList<std::optional<qint64>>, paragraphs);
        QFETCH(QList<std::optional<qint64>>, confidences);
        const QList<ParsedFinding> found = P::parseFindings(text);
        QList<qint64> gotNumbers;
        QList<std::optional<qint64>> gotParagraphs, gotConfidences;
        for (const ParsedFinding &f : found) {
            gotNumbers.append(f.number);
            gotParagraphs.append(f.paragraphAnchor);
            gotConfidences.append(f.confidence);
            QCOMPARE(f.summary, QStringLiteral("S"));
        }
        QCOMPARE(gotNumbers, numbers);
        QCOMPARE(gotParagraphs, paragraphs);
        QCOMPARE(gotConfidences, confidences);
    }

    void findingFields()
    {
        const QList<ParsedFinding> found = P::parseFindings(
            finding(QStringLiteral("category=\"argumentative\" quote=\"  \" note=\"\u00b62\" paragraph=\"4\"")) +
            finding(QStringLiteral("category=\"tonal\" quote=' it &amp; me '")));
        QCOMPARE(found.size(), 2);
        QCOMPARE(found[0].category, FindingCategory::argumentative);
        QCOMPARE(found[0].quotedSubstring, std::nullopt);
        QCOMPARE(found[0].noteAnchor, 2);
        QCOMPARE(found[0].recommendation, QStringLiteral("Do it."));
        // Entities stay as written: only the spaces at the ends are removed.
        QCOMPARE(found[1].quotedSubstring, QStringLiteral("it &amp; me"));
    }

    // The first element has no reader_impact and is dropped, so the second becomes number 1. The
    // third keeps its written 9 although it comes second among those left.
    void confirmations()
    {
        const QList<ParsedConfirmation> found = P::parseConfirmations(QStringLiteral(
            "<confirmation paragraph=\"2\"><summary>A</summary></confirmation>"
            "<confirmation paragraph=\"3\" quote=\" q "
            "\"><summary>B</summary><reader_impact>b</reader_impact></confirmation>"
            "<confirmation number=\"9\"><summary>C</summary><reader_impact>c</reader_impact></confirmation>"));
        QCOMPARE(
            found,
            (QList<ParsedConfirmation>{{1, 3, QStringLiteral("q"), QStringLiteral("B"), QStringLiteral("b")},
                                       {9, std::nullopt, std::nullopt, QStringLiteral("C"), QStringLiteral("c")}}));
    }

    // Level and evidence must both have text: c9 fails on the first and c3 on the second. Id and
    // name may be missing.
    void rubric()
    {
        const QList<CritiqueRubricLine> found = P::parseRubric(QStringLiteral(
            "<criterion level=\"Good\"><evidence>e1</evidence></criterion>"
            "<criterion name=\" Thesis \" level=\" Good \" paragraphs=\"\u00b63, \u00b65\u2013\u00b67, \u0663\">"
            "<evidence> e2 </evidence><next_level>none</next_level></criterion>"
            "<criterion id=\"c9\" level=\"\"><evidence>dropped</evidence></criterion>"
            "<criterion id=\"c3\" name=\"X\" level=\"Weak\"><evidence></evidence></criterion>"));
        QCOMPARE(found.size(), 2);
        // With neither id nor name, the position makes the id.
        QCOMPARE(found[0].id, QStringLiteral("criterion-1"));
        QCOMPARE(found[0].name, QString());
        // A missing id is derived from the trimmed name in lower case.
        QCOMPARE(found[1].id, QStringLiteral("thesis"));
        QCOMPARE(found[1].name, QStringLiteral("Thesis"));
        QCOMPARE(found[1].level, QStringLiteral("Good"));
        // The range from 5 to 7 adds just its two ends, not 6, and the last item is skipped
        // because its digit isn't ASCII.
        QCOMPARE(found[1].paragraphs, (std::vector<qint64>{3, 5, 7}));
        QCOMPARE(found[1].evidence, QStringLiteral("e2"));
        // The word none is kept as text here, so code that shows the next level can meet it.
        QCOMPARE(found[1].nextLevel, QStringLiteral("none"));
    }

    // Two of four items come back. The third has the same kind and note as the fourth but no fix,
    // so it is dropped and takes no number.
    void mechanics()
    {
        const QList<CritiqueMechanicsItem> found = P::parseMechanics(QStringLiteral(
            "<item kind=\"spelling\"><issue>i</issue><fix>f</fix></item>"
            "<item kind=\" Grammar\" paragraph=\"2\" quote=\"attr\" note=\" \"><quote> q </quote><issue>i</issue>"
            "<fix>f</fix></item>"
            "<item kind=\"citation\" note=\" 3 \"><issue>i</issue></item>"
            "<item kind=\"citation\" note=\" 3 \"><issue>i2</issue><fix>f2</fix></item>"));
        QCOMPARE(found.size(), 2);
        // The kind matches after trimming and without regard to case. The quote element wins over
        // the quote attribute, so q is kept and attr is not, and a blank note becomes absent.
        QCOMPARE(found[0],
                 (CritiqueMechanicsItem{1, CritiqueMechanicsItem::Kind::grammar, 2, std::nullopt, QStringLiteral("q"),
                                        QStringLiteral("i"), QStringLiteral("f")}));
        QCOMPARE(found[1].number, 2);
        QCOMPARE(found[1].note, QStringLiteral("3"));
        QCOMPARE(found[1].quote, QString());
    }

    // data-number must not pass for number, so the position 1 is used and not 9. The confidence
    // inside the quote value is text, not an attribute, so the finding has none.
    void findingAttributesAreReadWhole()
    {
        const QList<ParsedFinding> found =
            P::parseFindings(finding(QStringLiteral("data-number=\"9\" category=\"tonal\" paragraph=\"2\" "
                                                    "quote='says confidence=\"99\" here'")));
        QCOMPARE(found.size(), 1);
        QCOMPARE(found[0].number, 1);
        QCOMPARE(found[0].paragraphAnchor, std::optional<qint64>(2));
        QCOMPARE(found[0].confidence, std::optional<qint64>());
    }

    void attribute_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<std::optional<QString>>("value");
        QTest::newRow("double") << QStringLiteral("<x a=\" v \">") << std::optional<QString>(QStringLiteral(" v "));
        QTest::newRow("single") << QStringLiteral("<x a='v'>") << std::optional<QString>(QStringLiteral("v"));
        // A value that never closes hides what follows it.
        QTest::newRow("unclosed double") << QStringLiteral("<x a=\"v a='w'>") << std::optional<QString>();
        // Names are read whole, and only where an attribute stands.
        QTest::newRow("longer name first")
            << QStringLiteral("<x ba=\"1\" a=\"2\">") << std::optional<QString>(QStringLiteral("2"));
        QTest::newRow("hyphenated name") << QStringLiteral("<x data-a=\"9\">") << std::optional<QString>();
        QTest::newRow("inside another value")
            << QStringLiteral("<x quote='a=\"99\"' a=\"3\">") << std::optional<QString>(QStringLiteral("3"));
        QTest::newRow("only inside another value")
            << QStringLiteral("<x quote='a=\"99\"'>") << std::optional<QString>();
        QTest::newRow("absent") << QStringLiteral("<x b=\"1\">") << std::optional<QString>();
    }
    void attribute()
    {
        QFETCH(QString, tag);
        QFETCH(std::optional<QString>, value);
        QCOMPARE(P::attribute(u"a", tag), value);
    }
};

QTEST_GUILESS_MAIN(tst_element_parsers)
#include "tst_element_parsers.moc"
