/*
 * Checks how the critique value types are read from text and JSON: verdict lines, rubric level
 * matching, finding categories, rubric lines, mechanics items and section scopes. Each _data slot
 * fills a table that the slot of the same name reads row by row through QFETCH, so column names
 * and types must agree in both. The JSON slots turn bytes into a value with the decode helper and
 * then send values out through toJson and back, which holds toJson and fromJson to each other. The
 * slots share no state, so their order is free.
 */
#include "core/JsonRead.h"
#include "model/critique/CritiqueMechanicsItem.h"
#include "model/critique/CritiqueReadiness.h"
#include "model/critique/CritiqueRubricLine.h"
#include "model/critique/CritiqueSectionScope.h"
#include "model/critique/FindingCategory.h"

#include <QTest>

using namespace scrivet;
using namespace Qt::StringLiterals;

namespace {

// Leaving out the note gives std::nullopt, which the rows keep apart from an empty string: "close:
// " has to yield no note, not a blank one.
std::optional<ParsedReadiness> verdict(CritiqueReadiness readiness, std::optional<QString> note = std::nullopt)
{
    return ParsedReadiness{readiness, std::move(note)};
}

// T needs a static fromJson that accepts a QJsonValue. Failure shows up as an empty optional,
// which the slots below test for.
template <typename T>
std::optional<T> decode(const QByteArray &bytes)
{
    return json::tryDecode<T>(bytes, [](const QJsonValue &v) { return T::fromJson(v); });
}

} // namespace

class TestCritiqueValues : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readiness_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<std::optional<ParsedReadiness>>("parsed");
        // Stands for text that is no verdict at all, as opposed to a verdict without a note.
        const std::optional<ParsedReadiness> none;
        QTest::newRow("not yet with note") << u"Not yet: the claim arrives late. "_s
                                           << verdict(CritiqueReadiness::notYet, u"the claim arrives late."_s);
        QTest::newRow("not yet in capitals") << u"NOT YET: x"_s << verdict(CritiqueReadiness::notYet, u"x"_s);
        QTest::newRow("bare ready") << u"ready"_s << verdict(CritiqueReadiness::ready);
        QTest::newRow("close with blank note") << u"close:   "_s << verdict(CritiqueReadiness::close);
        QTest::newRow("spaces everywhere") << u"  READY  :  fine "_s << verdict(CritiqueReadiness::ready, u"fine"_s);
        QTest::newRow("tab before verdict")
            << u"\tclose\t: one thing"_s << verdict(CritiqueReadiness::close, u"one thing"_s);
        // The text is cut at the first colon alone, so "close: a: b" gives the verdict close and
        // the note "a: b", later colon included.
        QTest::newRow("only first colon splits") << u"close: a: b"_s << verdict(CritiqueReadiness::close, u"a: b"_s);
        // Both the raw spelling with an underscore and the spelling with one space are accepted.
        QTest::newRow("not yet with underscore") << u"not_yet"_s << verdict(CritiqueReadiness::notYet);
        // Spaces around the verdict are trimmed, but a double space inside it is not collapsed,
        // unlike in the level matching further down.
        QTest::newRow("two spaces") << u"not  yet: x"_s << none;
        // Without a colon the whole text has to be the verdict, so "ready - fine" is refused
        // rather than read as ready.
        QTest::newRow("dash instead of colon") << u"ready - fine"_s << none;
        QTest::newRow("other word") << u"almost: x"_s << none;
        QTest::newRow("empty") << u""_s << none;
    }

    void readiness()
    {
        QFETCH(QString, body);
        QFETCH(std::optional<ParsedReadiness>, parsed);
        QCOMPARE(parseCritiqueReadiness(body), parsed);
    }

    void readinessRawStrings()
    {
        QCOMPARE(rawValue(CritiqueReadiness::notYet), u"not_yet"_s);
        // Raw enum strings match by exact case, although parseCritiqueReadiness above accepts
        // "READY".
        QVERIFY(!enumFromRaw<CritiqueReadiness>(u"Ready"));
        // An unrecognised category falls back to structural instead of failing, and a wrong
        // capital is enough to cause it.
        QCOMPARE(findingCategoryOrStructural(u"Tonal"), FindingCategory::structural);
        QCOMPARE(findingCategoryOrStructural(u"tonal"), FindingCategory::tonal);
        QCOMPARE(findingCategoryQueueLabel(FindingCategory::argumentative), u"ARGUMENTATIVE"_s);
    }

    void matchLevel_data()
    {
        QTest::addColumn<QString>("level");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<std::optional<QString>>("match");
        const QStringList three{u"Exceeds"_s, u"Meets+"_s, u"Approaching standard"_s};
        // Case and spacing are ignored for the comparison, but the result is the name as the list
        // spells it, not the text that was looked up.
        QTest::newRow("case and spacing")
            << u"approaching   STANDARD"_s << three << std::optional<QString>(u"Approaching standard"_s);
        QTest::newRow("spaced plus") << u"meets +"_s << three << std::optional<QString>(u"Meets+"_s);
        // The kinds of dash count as equal and the spaces around them drop out, so both sides
        // reduce to "meets-partly".
        QTest::newRow("en dash against hyphen")
            << u"Meets – Partly"_s << QStringList{u"meets-partly"_s} << std::optional<QString>(u"meets-partly"_s);
        QTest::newRow("em dash and minus sign")
            << u"A—B−C"_s << QStringList{u"a - b - c"_s} << std::optional<QString>(u"a - b - c"_s);
        QTest::newRow("no-break space ignored") << u"Meets\u00a0+"_s << three << std::optional<QString>(u"Meets+"_s);
        // Only spaces, case and dash style are forgiven; a full stop still makes the texts differ.
        QTest::newRow("trailing full stop") << u"Exceeds."_s << three << std::optional<QString>();
        // Both names reduce to "good", and the earlier one wins, so the order of the list matters.
        QTest::newRow("first of equal names")
            << u"good"_s << QStringList{u"Go od"_s, u"GOOD"_s} << std::optional<QString>(u"Go od"_s);
        QTest::newRow("empty list") << u"Exceeds"_s << QStringList{} << std::optional<QString>();
        // Empty text gets no special treatment: the name of two spaces also reduces to nothing, so
        // the two are equal. The next row shows that without such a name there is no match.
        QTest::newRow("empty text, blank name")
            << u""_s << QStringList{u"Exceeds"_s, u"  "_s} << std::optional<QString>(u"  "_s);
        QTest::newRow("empty text, no blank name") << u""_s << three << std::optional<QString>();
    }

    void matchLevel()
    {
        QFETCH(QString, level);
        QFETCH(QStringList, names);
        QFETCH(std::optional<QString>, match);
        QCOMPARE(CritiqueRubricLine::matchLevel(level, names), match);
    }

    void rubricLineJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("empty paragraphs and next level")
            << R"({"id":"c1","name":"N","level":"Meets","paragraphs":[],"evidence":"E","nextLevel":""})"_ba << true;
        QTest::newRow("extra keys ignored")
            << R"({"id":"c1","name":"N","level":"L","paragraphs":[2,0],"evidence":"E","nextLevel":"x","more":1})"_ba
            << true;
        // The key is required even though its value may be empty, as the first row shows.
        QTest::newRow("no next level") << R"({"id":"c1","name":"N","level":"L","paragraphs":[],"evidence":"E"})"_ba
                                       << false;
        QTest::newRow("paragraph as text")
            << R"({"id":"c1","name":"N","level":"L","paragraphs":["2"],"evidence":"E","nextLevel":""})"_ba << false;
        QTest::newRow("null level")
            << R"({"id":"c1","name":"N","level":null,"paragraphs":[],"evidence":"E","nextLevel":""})"_ba << false;
    }

    void rubricLineJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto line = decode<CritiqueRubricLine>(json);
        QCOMPARE(line.has_value(), decodes);
        // Encoding must write each key that decoding demands, or the second decode comes back
        // empty. In the row with an extra key, "more" is not part of the value, so the two results
        // still agree.
        if (line)
            QCOMPARE(decode<CritiqueRubricLine>(writeJson(line->toJson())), line);
    }

    void mechanicsItemJson_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        QTest::newRow("without paragraph and note")
            << R"({"number":1,"kind":"grammar","quote":"q","issue":"i","fix":"f"})"_ba << true;
        // An explicit null decodes just as a missing key does for the two optional fields, whereas
        // a null level in a rubric line is refused.
        QTest::newRow("null paragraph and note")
            << R"({"number":1,"kind":"citation","paragraph":null,"note":null,"quote":"q","issue":"i","fix":"f"})"_ba
            << true;
        QTest::newRow("with footnote")
            << R"({"number":2,"kind":"punctuation","paragraph":4,"note":"3","quote":"q","issue":"i","fix":"f"})"_ba
            << true;
        QTest::newRow("capitalised kind")
            << R"({"number":1,"kind":"Grammar","quote":"q","issue":"i","fix":"f"})"_ba << false;
        QTest::newRow("no fix") << R"({"number":1,"kind":"grammar","quote":"q","issue":"i"})"_ba << false;
    }

    void mechanicsItemJson()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        const auto item = decode<CritiqueMechanicsItem>(json);
        QCOMPARE(item.has_value(), decodes);
        if (item)
            QCOMPARE(decode<CritiqueMechanicsItem>(writeJson(item->toJson())), item);
    }

    // Absent optionals must vanish from the output rather than appear as null. Sorting the keys
    // makes the byte comparison independent of the order in which toJson adds them.
    void mechanicsItemLeavesOutAbsentKeys()
    {
        const CritiqueMechanicsItem item{
            3, CritiqueMechanicsItem::Kind::citation, std::nullopt, std::nullopt, u"q"_s, u"i"_s, u"f"_s};
        QCOMPARE(writeJson(item.toJson(), {.sortedKeys = true}),
                 QByteArray(R"({"fix":"f","issue":"i","kind":"citation","number":3,"quote":"q"})"));
    }

    void sectionScopeJson()
    {
        const CritiqueSectionScope scope{u"2. Method"_s, 4, 9};
        // No sorting is asked for here, and title, firstParagraph, lastParagraph is not
        // alphabetical, so the order toJson gives is itself part of what is checked.
        QCOMPARE(writeJson(scope.toJson()),
                 QByteArray(R"({"title":"2. Method","firstParagraph":4,"lastParagraph":9})"));
        QCOMPARE(decode<CritiqueSectionScope>(writeJson(scope.toJson())), std::optional(scope));
        QVERIFY(!decode<CritiqueSectionScope>(R"({"title":"x","firstParagraph":1})"));
    }
};

// Runs the slots under a QCoreApplication, without a GUI. The moc include below is needed because
// the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestCritiqueValues)
#include "tst_critique_values.moc"
