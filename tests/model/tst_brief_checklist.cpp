/*
 * Checks a checklist drawn from a brief: its JSON form, how several are merged, and the short
 * names derived for rubric criteria. Merging favours the left operand: a value it has is kept, and
 * list entries from the right are added when they don't repeat one on the left. The order of
 * operands therefore decides the result, and mergedOverDocuments settles it by role and then date.
 * Re-reading a brief is a separate path that takes the fresh values but carries matched headings
 * over from the previous checklist.
 */
#include "core/Json.h"
#include "model/brief/BriefChecklist.h"
#include "model/brief/RubricShortName.h"

#include <QTest>

using namespace scrivet;
using namespace Qt::StringLiterals;

namespace {

using Requirement = BriefChecklist::Requirement;
using Budget = BriefChecklist::SectionBudget;
using Criterion = BriefChecklist::RubricCriterion;
using Term = BriefChecklist::GlossaryTerm;

const QDateTime early = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
// Only the order of the two times matters, for breaking ties between documents of one role.
const QDateTime late = early.addDays(1);

// Fills each list and single value so that a round trip or a merge that loses one shows up.
// Optionals are present in one entry and absent in another: the first budget has a matched
// heading, while the second has none but refers to the first by its key "1".
BriefChecklist full()
{
    BriefChecklist c;
    c.wordLimit = 3000;
    c.wordLimitScope = u"excluding references"_s;
    c.sectionBudgets = {Budget{u"1"_s, u"Introduction"_s, 200, 300, true, std::nullopt, u"Intro"_s},
                        Budget{u"1c"_s, u"Aside"_s, std::nullopt, 50, false, u"1"_s, std::nullopt}};
    c.requirements = {Requirement{u"r1"_s, u"Governing requirement"_s, u"Answer the question."_s, false}};
    c.rubric = {Criterion{u"c1"_s, u"Use of evidence"_s, 25.5, u"Excellent"_s, std::nullopt, std::nullopt}};
    c.rubricLevels = {u"Above"_s, u"Meets"_s};
    c.traceabilityChain = {u"Problem"_s, u"Claim"_s};
    c.glossary = {Term{u"Stakeholder"_s, u"Anyone affected."_s}};
    c.reader = u"A tutor who values clarity."_s;
    return c;
}

// Leaves the lists empty, so a merge of two such checklists shows the handling of limit and scope
// alone.
BriefChecklist withLimit(std::optional<qint64> limit, std::optional<QString> scope = std::nullopt)
{
    BriefChecklist c;
    c.wordLimit = limit;
    c.wordLimitScope = scope;
    return c;
}

BriefChecklist withRequirements(std::vector<Requirement> requirements)
{
    BriefChecklist c;
    c.requirements = std::move(requirements);
    return c;
}

// Gives the ids in list order, so one comparison covers which requirements survived, where they
// stand and how they were renumbered.
QStringList ids(const BriefChecklist &c)
{
    QStringList out;
    for (const auto &r : c.requirements)
        out.append(r.id);
    return out;
}

} // namespace

class TestBriefChecklist : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void jsonRoundTrip()
    {
        const BriefChecklist c = full();
        QCOMPARE(BriefChecklist::decoded(c.encoded()), std::optional(c));
        // The empty checklist must come back as a value, not as a failed decode, which is why it
        // is compared with a filled optional.
        QCOMPARE(BriefChecklist::decoded(BriefChecklist{}.encoded()), std::optional(BriefChecklist{}));
        // Absent optionals are left out, required lists always written.
        QCOMPARE(BriefChecklist{}.encoded(),
                 QByteArray(R"({"sectionBudgets":[],"requirements":[],"rubric":[],"rubricLevels":[],)"
                            R"("traceabilityChain":[],"glossary":[]})"));
    }

    void decodingFailures_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("decodes");
        // Holds the required lists except glossary, so each row can add a valid, null or missing
        // glossary and then one more member to test.
        const QByteArray lists =
            R"("sectionBudgets":[],"requirements":[],"rubric":[],"rubricLevels":[],"traceabilityChain":[])";
        QTest::newRow("minimal") << "{" + lists + R"(,"glossary":[]})" << true;
        // Null stands for an absent optional and unknown keys are ignored, but a required list may
        // not be null, as a later row shows.
        QTest::newRow("null optionals, unknown keys")
            << "{" + lists + R"(,"glossary":[],"wordLimit":null,"reader":null,"extra":1})" << true;
        QTest::newRow("no glossary") << "{" + lists + "}" << false;
        QTest::newRow("null glossary") << "{" + lists + R"(,"glossary":null})" << false;
        // A limit must be a whole number; 2500.5 fails the whole decode rather than being rounded
        // or dropped.
        QTest::newRow("fractional limit") << "{" + lists + R"(,"glossary":[],"wordLimit":2500.5})" << false;
        QTest::newRow("limit as text") << "{" + lists + R"(,"glossary":[],"wordLimit":"2500"})" << false;
        // A fault inside a list entry fails the checklist as a whole; the entry isn't skipped.
        QTest::newRow("budget without approximate")
            << R"({"sectionBudgets":[{"key":"1","title":"T"}],"requirements":[],"rubric":[],"rubricLevels":[],"traceabilityChain":[],"glossary":[]})"_ba
            << false;
        QTest::newRow("requirement without isFormatting")
            << R"({"sectionBudgets":[],"requirements":[{"id":"a","group":"g","text":"t"}],"rubric":[],"rubricLevels":[],"traceabilityChain":[],"glossary":[]})"_ba
            << false;
        QTest::newRow("not JSON") << "{nope"_ba << false;
    }

    void decodingFailures()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, decodes);
        QCOMPARE(BriefChecklist::decoded(json).has_value(), decodes);
    }

    void singleValuesKeepTheFirstPresent_data()
    {
        QTest::addColumn<BriefChecklist>("first");
        QTest::addColumn<BriefChecklist>("second");
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<std::optional<QString>>("scope");
        QTest::newRow("first has no limit")
            << withLimit(std::nullopt) << withLimit(3000) << std::optional<qint64>(3000) << std::optional<QString>();
        QTest::newRow("first limit wins")
            << withLimit(2500) << withLimit(3000) << std::optional<qint64>(2500) << std::optional<QString>();
        // Limit and scope are chosen separately. The first checklist supplies 2500 and the second
        // supplies the scope, even though that scope came with a limit of 3000.
        QTest::newRow("limit and scope from different documents")
            << withLimit(2500) << withLimit(3000, u"excluding notes"_s) << std::optional<qint64>(2500)
            << std::optional<QString>(u"excluding notes"_s);
        QTest::newRow("empty scope counts as present")
            << withLimit(std::nullopt, u""_s) << withLimit(std::nullopt, u"all words"_s) << std::optional<qint64>()
            << std::optional<QString>(u""_s);
    }

    void singleValuesKeepTheFirstPresent()
    {
        QFETCH(BriefChecklist, first);
        QFETCH(BriefChecklist, second);
        QFETCH(std::optional<qint64>, limit);
        QFETCH(std::optional<QString>, scope);
        // The receiver is the first document; swapping the operands would change which values win.
        const BriefChecklist merged = first.merged(second);
        QCOMPARE(merged.wordLimit, limit);
        QCOMPARE(merged.wordLimitScope, scope);
    }

    void requirementsDropDuplicatesAndRenumberIDs()
    {
        // Both entries have the same text on purpose: the left list is taken over as it is, with
        // its ids.
        const BriefChecklist a = withRequirements({{u"r1"_s, u"g"_s, u"Cite sources in APA style."_s, false},
                                                   {u"r2"_s, u"g"_s, u"Cite sources in APA style."_s, false}});
        // The first entry differs from the left one in case, spacing and punctuation but has the
        // same comparison text, so it goes. The cover sheet's r1 is taken and becomes r1-2; the
        // page numbers' r1 finds r1-2 taken as well and becomes r1-3. Entry y repeats the page
        // numbers and is dropped. The last entry's own id r1-2 is now in use, so it becomes
        // r1-2-2.
        const BriefChecklist b = withRequirements({{u"x"_s, u"g"_s, u"cite  SOURCES, in apa-style!"_s, true},
                                                   {u"r1"_s, u"g"_s, u"Include a cover sheet."_s, true},
                                                   {u"r1"_s, u"g"_s, u"Number the pages."_s, true},
                                                   {u"y"_s, u"g"_s, u"number the pages"_s, true},
                                                   {u"r1-2"_s, u"g"_s, u"Use 12-point type."_s, true}});
        const BriefChecklist merged = a.merged(b);
        // Duplicates inside the first document stay; later ones are dropped,
        // also inside the second document.
        QCOMPARE(ids(merged), (QStringList{u"r1"_s, u"r2"_s, u"r1-2"_s, u"r1-3"_s, u"r1-2-2"_s}));
        // Index 2 is the first entry added from the second document; its text and formatting flag
        // are kept and its id alone was changed.
        QCOMPARE(merged.requirements.at(2).text, u"Include a cover sheet."_s);
        QCOMPARE(merged.requirements.at(2).isFormatting, true);
    }

    void comparisonText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("comparison");
        // Each run of characters other than letters and digits becomes one space, and the ends are
        // trimmed. That is why "apa-style" and "APA style" count as the same.
        QTest::newRow("punctuation and case") << u"  Use APA—7th ed.!"_s << u"use apa 7th ed"_s;
        // Accents are kept, so "café" and "cafe" would not compare as equal.
        QTest::newRow("accented letters are letters") << u"Café, naïve"_s << u"café naïve"_s;
        QTest::newRow("no letters") << u"— ... —"_s << u""_s;
    }

    void comparisonText()
    {
        QFETCH(QString, text);
        QFETCH(QString, comparison);
        QCOMPARE(requirementComparisonText(text), comparison);
    }

    void budgetsCriteriaLevelsChainAndGlossary()
    {
        BriefChecklist a;
        a.sectionBudgets = {Budget{u"1"_s, u"Intro"_s, std::nullopt, 300, false, std::nullopt, std::nullopt}};
        a.rubric = {Criterion{u"c1"_s, u"Argument"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
        a.glossary = {Term{u"Policy"_s, u"A rule."_s}};
        BriefChecklist b;
        // Budgets are matched by key against the first document alone. Key 1 is already there, so
        // its 300 words stand against 900, while both entries with key 2 are added, unlike
        // repeated requirements within a second document.
        b.sectionBudgets = {Budget{u"1"_s, u"Intro"_s, std::nullopt, 900, false, std::nullopt, std::nullopt},
                            Budget{u"2"_s, u"Body"_s, std::nullopt, 900, false, std::nullopt, std::nullopt},
                            Budget{u"2"_s, u"Body again"_s, std::nullopt, 100, false, std::nullopt, std::nullopt}};
        // Criteria are matched by id: c1 is dropped although its name differs.
        b.rubric = {Criterion{u"c1"_s, u"Something else"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                    Criterion{u"c2"_s, u"Style"_s, std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
        b.rubricLevels = {u"High"_s, u"Low"_s};
        b.traceabilityChain = {u"Need"_s};
        // Terms are compared without regard to case but with their spaces, so "POLICY" repeats
        // "Policy" while "Policy " with a trailing space is a new term.
        b.glossary = {Term{u"POLICY"_s, u"Other."_s}, Term{u"Policy "_s, u"Spaced."_s}};

        const BriefChecklist merged = a.merged(b);
        QCOMPARE(merged.sectionBudgets.size(), size_t(3));
        QCOMPARE(merged.sectionBudgets.at(0).maxWords, std::optional<qint64>(300));
        QCOMPARE(merged.sectionBudgets.at(2).title, u"Body again"_s);
        QCOMPARE(merged.rubric.size(), size_t(2));
        QCOMPARE(merged.rubric.at(0).name, u"Argument"_s);
        QCOMPARE(merged.rubricLevels, b.rubricLevels);
        QCOMPARE(merged.traceabilityChain, b.traceabilityChain);
        QCOMPARE(merged.glossary.size(), size_t(2));
        QCOMPARE(merged.glossary.at(1).term, u"Policy "_s);

        BriefChecklist c;
        c.rubricLevels = {u"Pass"_s};
        c.traceabilityChain = {u"Other"_s};
        // Levels and chain are taken as whole lists from the first document that has them; "Pass"
        // is not appended to the levels already present.
        QCOMPARE(merged.merged(c).rubricLevels, b.rubricLevels);
        QCOMPARE(merged.merged(c).traceabilityChain, b.traceabilityChain);
    }

    void mergedOverDocuments()
    {
        BriefChecklist rubricEarly = full();
        rubricEarly.wordLimit = 1000;
        BriefChecklist rubricLate = withLimit(2000);
        BriefChecklist prompt = withLimit(std::nullopt, u"prompt scope"_s);
        BriefChecklist reference = full();
        reference.wordLimit = 5;

        QVERIFY(!BriefChecklist::mergedOverDocuments({}).has_value());
        // A document whose checklist is absent contributes nothing, so the result is no checklist
        // rather than an empty one.
        QVERIFY(!BriefChecklist::mergedOverDocuments({{BriefRole::prompt, early, std::nullopt}}).has_value());

        // A reference document alone gives its limit, scope and glossary only.
        const auto referenceOnly = BriefChecklist::mergedOverDocuments({{BriefRole::reference, early, reference}});
        QVERIFY(referenceOnly);
        QCOMPARE(referenceOnly->wordLimit, std::optional<qint64>(5));
        QCOMPARE(referenceOnly->glossary, reference.glossary);
        // full() fills these lists and the reader, so their being empty shows that they were held
        // back, not that they were missing.
        QVERIFY(referenceOnly->sectionBudgets.empty() && referenceOnly->requirements.empty() &&
                referenceOnly->rubric.empty() && referenceOnly->rubricLevels.isEmpty() &&
                referenceOnly->traceabilityChain.isEmpty() && !referenceOnly->reader);

        // Handed over in the wrong order: role first, then date.
        const auto merged = BriefChecklist::mergedOverDocuments({{BriefRole::reference, early, reference},
                                                                 {BriefRole::rubric, late, rubricLate},
                                                                 {BriefRole::rubric, early, rubricEarly},
                                                                 {BriefRole::prompt, late, prompt}});
        QVERIFY(merged);
        QCOMPARE(merged->wordLimit, std::optional<qint64>(1000));
        QCOMPARE(merged->wordLimitScope, std::optional<QString>(u"prompt scope"_s));
        // The reference document holds requirements too, but none of them are added to the
        // rubric's.
        QCOMPARE(merged->requirements, rubricEarly.requirements);
    }

    void reReadingKeepsMatchedHeadings()
    {
        BriefChecklist previous = full();
        previous.sectionBudgets.at(1).matchedHeading = u"My aside"_s;
        BriefChecklist fresh = full();
        // With the fresh headings cleared, any heading in the result must come from the previous
        // checklist.
        for (auto &budget : fresh.sectionBudgets)
            budget.matchedHeading.reset();
        fresh.sectionBudgets.push_back(Budget{u"9"_s, u"New"_s, std::nullopt, 10, false, std::nullopt, std::nullopt});
        // A changed maximum must survive: the previous checklist still says 300, and the fresh 400
        // is expected below.
        fresh.sectionBudgets.at(0).maxWords = 400;

        const BriefChecklist kept = fresh.keepingMatchedHeadings(previous);
        QCOMPARE(kept.sectionBudgets.at(0).matchedHeading, std::optional<QString>(u"Intro"_s));
        QCOMPARE(kept.sectionBudgets.at(0).maxWords, std::optional<qint64>(400));
        QCOMPARE(kept.sectionBudgets.at(1).matchedHeading, std::optional<QString>(u"My aside"_s));
        // Budget 9 has no counterpart in the previous checklist, so it stays without a heading.
        QVERIFY(!kept.sectionBudgets.at(2).matchedHeading);
    }

    void resolvedShortName_data()
    {
        QTest::addColumn<std::optional<QString>>("shortName");
        QTest::addColumn<QString>("resolved");
        QTest::newRow("absent") << std::optional<QString>() << u"Evidence"_s;
        // A short name made of white space is treated like a missing one and falls back to the
        // name derived from "Use of evidence"; other short names are trimmed and used.
        QTest::newRow("white space only") << std::optional<QString>(u" \n "_s) << u"Evidence"_s;
        QTest::newRow("surrounding spaces") << std::optional<QString>(u"  Sources "_s) << u"Sources"_s;
    }

    void resolvedShortName()
    {
        QFETCH(std::optional<QString>, shortName);
        QFETCH(QString, resolved);
        const Criterion criterion{u"c"_s, u"Use of evidence"_s, std::nullopt, std::nullopt, std::nullopt, shortName};
        QCOMPARE(criterion.resolvedShortName(), resolved);
    }

    void derivedShortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("shortName");
        // The part before the colon is the short name even though it is only a label; the number
        // in it is kept.
        QTest::newRow("numbered prefix before colon")
            << u"Criterion 1: Critical analysis of sources"_s << u"Criterion 1"_s;
        // The leading "1." is dropped as numbering, and the name is cut before the joining word
        // "and".
        QTest::newRow("numbering and joining word")
            << u"1. Critical analysis and evaluation of sources"_s << u"Critical analysis"_s;
        QTest::newRow("lead-in and filler") << u"Use of evidence"_s << u"Evidence"_s;
        // "Demonstrates" is not dropped as a lead-in the way "Use" is above; the ending "of
        // theory" goes.
        QTest::newRow("inflected verb kept")
            << u"Demonstrates understanding of theory"_s << u"Demonstrates understanding"_s;
        QTest::newRow("parenthesis") << u"Thesis (20%)"_s << u"Thesis"_s;
        QTest::newRow("em dash") << u"Structure — clarity and flow"_s << u"Structure"_s;
        // The numeral is removed first, then the comma ends the name, leaving one word.
        QTest::newRow("roman numbering and comma") << u"IV. Argument, structure and style"_s << u"Argument"_s;
        QTest::newRow("ampersand") << u"Analysis & evaluation"_s << u"Analysis"_s;
        QTest::newRow("C-numbering") << u"C2) Referencing accuracy"_s << u"Referencing accuracy"_s;
        // No "of" or "the" is left hanging at the end, and the first letter is raised to a
        // capital.
        QTest::newRow("trailing fillers, lower case")
            << u"analysis of the literature review quality"_s << u"Analysis"_s;
        // Removing the numbering would leave nothing, so the name is returned as it was.
        QTest::newRow("only numbering") << u"1."_s << u"1."_s;
    }

    void derivedShortNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, shortName);
        QCOMPARE(rubric::deriveShortName(name), shortName);
    }

    void numberingTokens_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("isLabel");
        // Plain digits count with or without a closing mark, while roman numerals and C-numbers
        // need one: "II." and "C12:" are labels.
        for (const char *label : {"12", "3.", "4)", "II.", "C12:"})
            QTest::newRow(label) << QString::fromUtf8(label) << true;
        // "II" and "C1" lack the closing mark, "iv." is in lower case, and a lone full stop has no
        // number before it.
        for (const char *word : {"II", "C1", "iv.", ".", "Thesis"})
            QTest::newRow(word) << QString::fromUtf8(word) << false;
    }

    void numberingTokens()
    {
        QFETCH(QString, word);
        QFETCH(bool, isLabel);
        QCOMPARE(rubric::isNumberingToken(word), isLabel);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include that follows is needed
// because the Q_OBJECT class is defined in this source file rather than in a header.
QTEST_GUILESS_MAIN(TestBriefChecklist)
#include "tst_brief_checklist.moc"
