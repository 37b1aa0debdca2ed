/*
 * Checks the functions that turn brief data into the sheet's short texts, and the facts gathered
 * for its overview. They are called directly with values built in place, without a store, server
 * or model, so the tests don't depend on each other's data. The one thing they share is the
 * default locale, set before the first test because many expected strings contain grouped numbers.
 * Most expectations are whole strings, so a change of wording, separator or rounding shows up
 * here.
 */
#include "brief/core/BriefOverviewFacts.h"
#include "brief/core/BriefWording.h"

#include <QLocale>
#include <QTest>

using namespace scrivet;
using namespace scrivet::briefWording;

class TestBriefWording : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    // The parser collects the ASCII digits and skips signs, commas and words, so "-250" gives 250
    // and "about 2000 words" gives 2000. Zero counts as no limit.
    void wordLimitField_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::newRow("zero") << "0" << std::optional<qint64>();
        QTest::newRow("minus") << "-" << std::optional<qint64>();
        QTest::newRow("negative keeps digits") << "-250" << std::optional<qint64>(250);
        QTest::newRow("letters") << "abc" << std::optional<qint64>();
        QTest::newRow("empty") << "" << std::optional<qint64>();
        // Twenty digits are more than a qint64 can hold, so the result is no limit rather than a
        // wrapped or cut number. The 19-digit value in the next row lies below the maximum,
        // 9,223,372,036,854,775,807, and is kept.
        QTest::newRow("20 digits") << "12345678901234567890" << std::optional<qint64>();
        QTest::newRow("19 digits") << "1234567890123456789" << std::optional<qint64>(1234567890123456789LL);
        QTest::newRow("grouped") << "1,500" << std::optional<qint64>(1500);
        // Other scripts' digits give no limit, alone or beside ASCII ones.
        QTest::newRow("arabic-indic") << QStringLiteral("\u0661\u0665\u0660\u0660") << std::optional<qint64>();
        QTest::newRow("devanagari") << QStringLiteral("\u0968\u0966\u0966\u0966") << std::optional<qint64>();
        QTest::newRow("mixed scripts") << QStringLiteral("1\u0665\u0660\u0660") << std::optional<qint64>();
        QTest::newRow("fullwidth") << QStringLiteral("\uFF12\uFF10\uFF10\uFF10") << std::optional<qint64>();
        // The fraction sign isn't skipped as a letter would be: it makes the whole entry unusable,
        // so this gives no limit instead of 1.
        QTest::newRow("vulgar fraction") << QStringLiteral("1\u00BD") << std::optional<qint64>();
        QTest::newRow("words around") << "about 2000 words" << std::optional<qint64>(2000);
    }
    void wordLimitField()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<qint64>, limit);
        QCOMPARE(parseWordLimit(text), limit);
    }

    // Weights are shown with at most one decimal, and without one when it would be zero.
    void weightText_data()
    {
        QTest::addColumn<std::optional<double>>("weight");
        QTest::addColumn<std::optional<QString>>("text");
        QTest::newRow("none") << std::optional<double>() << std::optional<QString>();
        QTest::newRow("25") << std::optional<double>(25) << std::optional<QString>("25%");
        QTest::newRow("12.5") << std::optional<double>(12.5) << std::optional<QString>("12.5%");
        QTest::newRow("33.333") << std::optional<double>(33.333) << std::optional<QString>("33.3%");
        QTest::newRow("16.7") << std::optional<double>(16.7) << std::optional<QString>("16.7%");
        // The rounding comes before the choice of whole or decimal form: 39.96 becomes 40.0, which
        // is then written "40%" and not "40.0%".
        QTest::newRow("39.96 rounds whole") << std::optional<double>(39.96) << std::optional<QString>("40%");
    }
    void weightText()
    {
        QFETCH(std::optional<double>, weight);
        QFETCH(std::optional<QString>, text);
        QCOMPARE(rubricWeightText(weight), text);
    }

    // The page part appears only when the text contains form feeds. With a valid selection, words
    // and tokens count the chosen pages alone.
    void sizeLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("pages");
        QTest::addColumn<QString>("line");
        QTest::newRow("empty") << "" << std::optional<QString>() << QStringLiteral("0 words \u00B7 \u22480 tokens");
        QTest::newRow("one word") << "word" << std::optional<QString>()
                                  << QStringLiteral("1 words \u00B7 \u22481 tokens");
        QTest::newRow("ten words") << "a b c d e f g h i j" << std::optional<QString>()
                                   << QStringLiteral("10 words \u00B7 \u224814 tokens");
        QTest::newRow("pages, none chosen") << "one two\fthree\ffour" << std::optional<QString>()
                                            << QStringLiteral("4 words \u00B7 \u22485 tokens \u00B7 3 of 3 pp.");
        // Pages 2 and 3 hold one word each. Two words give 2.7 tokens at 1.35 per word, shown as
        // 3.
        QTest::newRow("pages 2-3") << "one two\fthree\ffour" << std::optional<QString>("2-3")
                                   << QStringLiteral("2 words \u00B7 \u22483 tokens \u00B7 2 of 3 pp.");
        // Page 9 doesn't exist in a text of three pages, so the selection is ignored and the whole
        // text is counted.
        QTest::newRow("invalid selection") << "one two\fthree\ffour" << std::optional<QString>("9")
                                           << QStringLiteral("4 words \u00B7 \u22485 tokens \u00B7 3 of 3 pp.");
        QTest::newRow("no form feed ignores pages")
            << "one two" << std::optional<QString>("1") << QStringLiteral("2 words \u00B7 \u22483 tokens");
    }
    void sizeLines()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, pages);
        QFETCH(QString, line);
        QCOMPARE(sizeLine(text, pages), line);
    }

    // All three values fit 1.35 tokens per word, rounded to the nearest whole number: 14,999.85
    // becomes 15,000, 15,001.2 becomes 15,001, and the half in 13.5 goes up to 14.
    void tokenRounding()
    {
        QCOMPARE(tokensForWords(11111), 15000);
        QCOMPARE(tokensForWords(11112), 15001);
        QCOMPARE(tokensForWords(10), 14);
    }

    // The summary lists only the parts that are present, in a fixed order, with singular or plural
    // nouns to match.
    void summaries()
    {
        BriefChecklist checklist;
        QCOMPARE(checklistSummary(checklist), QStringLiteral("Nothing to extract"));
        // Rubric levels and the scope of a limit say nothing by themselves, so a checklist with
        // only these still counts as empty.
        checklist.rubricLevels = {"A", "B"};
        checklist.wordLimitScope = QStringLiteral("body");
        QCOMPARE(checklistSummary(checklist), QStringLiteral("Nothing to extract"));
        checklist.sectionBudgets = {{"1", "Intro"}};
        checklist.requirements = {{"R1", "G", "Do it.", false}};
        checklist.rubric = {{"C1", "Argument"}};
        checklist.glossary = {{"Term", "Def"}};
        checklist.traceabilityChain = {"One"};
        QCOMPARE(checklistSummary(checklist),
                 QStringLiteral("1 budget \u00B7 1 requirement \u00B7 1 criterion \u00B7 "
                                "1 term \u00B7 a 1-link chain"));
        BriefChecklist second;
        second.wordLimit = 2000;
        second.sectionBudgets = {{"1", "A"}, {"2", "B"}, {"3", "C"}};
        second.rubric = {{"C1", "Argument"}};
        second.traceabilityChain = {"a", "b", "c", "d"};
        QCOMPARE(checklistSummary(second),
                 QStringLiteral("limit 2,000 \u00B7 3 budgets \u00B7 1 criterion \u00B7 a 4-link chain"));
    }

    // A status takes precedence over a stored checklist. Without a status the line sums up the
    // checklist, and without either it offers to read the document.
    void statusLines()
    {
        using Status = BriefExtractionCoordinator::Status;
        BriefChecklist stored;
        stored.wordLimit = 1500;
        QCOMPARE(statusLine(Status::running(), stored, false).state, StatusLine::State::reading);
        // The failure's own message comes first and a fixed sentence is added to it. With an empty
        // message only that sentence is left, including its leading space.
        const StatusLine failed = statusLine(Status::failed({}), stored, false);
        QCOMPARE(failed.text, QStringLiteral(" The text still goes to every reading."));
        QCOMPARE(failed.action, QStringLiteral("Try again"));
        // With true as the last argument a short fixed text replaces the failure's message, so
        // "Nope." doesn't appear.
        QCOMPARE(statusLine(Status::failed("Nope."), stored, true).text,
                 QStringLiteral("Couldn't read it; the text still counts"));
        QCOMPARE(statusLine(std::nullopt, stored, true).text, QStringLiteral("limit 1,500"));
        const StatusLine unread = statusLine(std::nullopt, std::nullopt, false);
        QCOMPARE(unread.text, QStringLiteral("Not read for a checklist yet"));
        QCOMPARE(unread.action, QStringLiteral("Read it now"));
    }

    // Groups stand in the order in which their names first occur, and items keep their order
    // inside them. Item 3 joins "A" although a "B" item lies between, and an empty name forms a
    // group of its own.
    void groupsKeepFirstAppearance()
    {
        const std::vector<BriefChecklist::Requirement> requirements = {
            {"1", "A", "a1", false}, {"2", "B", "b1", false}, {"3", "A", "a2", false}, {"4", "", "e", false}};
        const auto groups = requirementGroups(requirements);
        QCOMPARE(groups.size(), size_t(3));
        QCOMPARE(groups[0].name, QStringLiteral("A"));
        QCOMPARE(groups[0].items.size(), size_t(2));
        QCOMPARE(groups[0].items[1].id, QStringLiteral("3"));
        QCOMPARE(groups[1].name, QStringLiteral("B"));
        QCOMPARE(groups[2].name, QString());
    }

    // If two budgets share an id, the first one supplies the title. An id that isn't found is
    // returned as it stands, so the caller still has something to show.
    void parentTitles()
    {
        const std::vector<BriefChecklist::SectionBudget> budgets = {{"1", "First"}, {"1", "Second"}};
        QCOMPARE(parentTitle("1", budgets), QStringLiteral("First"));
        QCOMPARE(parentTitle("9", budgets), QStringLiteral("9"));
    }

    // The query is trimmed and compared without regard to case, against both terms and
    // definitions: "ACT" finds "Actor" by its term and "Stage" by its definition. A blank query
    // keeps all the terms.
    void glossaryFilter()
    {
        const std::vector<BriefChecklist::GlossaryTerm> terms = {
            {"Actor", "One who acts."}, {"Stage", "Where the ACT happens."}, {"Wing", "Side."}};
        QCOMPARE(filteredGlossary(terms, "  ACT\t").size(), size_t(2));
        QCOMPARE(filteredGlossary(terms, "   ").size(), size_t(3));
        QCOMPARE(filteredGlossary(terms, "zzz").size(), size_t(0));
        // The message quotes the query exactly as typed, spaces included, although the filter
        // itself trims it.
        QCOMPARE(noTermMatches(" Zz "), QStringLiteral("No term matches \u201C Zz \u201D."));
    }

    // Some of a checklist's parts are ignored when the document is a reference, but its word limit
    // is kept. The count of 2 shows that the three-link chain isn't counted link by link.
    void referenceUse()
    {
        BriefChecklist stored;
        stored.wordLimit = 900;
        stored.requirements = {{"1", "A", "a", false}};
        stored.traceabilityChain = {"x", "y", "z"};
        stored.glossary = {{"T", "D"}};
        QCOMPARE(ignoredReferenceItemCount(stored, BriefRole::reference), 2);
        QCOMPARE(ignoredReferenceItemCount(stored, BriefRole::rubric), 0);
        const auto used = usedChecklist(stored, BriefRole::reference);
        QVERIFY(used->requirements.empty());
        QCOMPARE(used->wordLimit, 900);
        BriefChecklist readerOnly;
        // A reader that is set counts as content even when its text is empty.
        readerOnly.reader = QString();
        QVERIFY(hasContent(readerOnly));
    }

    // With no documents the chip only invites the user to add one, and criteria or a limit passed
    // along are disregarded. Otherwise a count of zero criteria drops the suffix.
    void chipTexts()
    {
        QCOMPARE(chipTitle("Assignment", 0, 3), QStringLiteral("Add the assignment or rubric"));
        QCOMPARE(chipTitle("Rubric", 1, 0), QStringLiteral("Rubric"));
        QCOMPARE(chipTitle("Rubric", 1, 1), QStringLiteral("Rubric \u00B7 1 criterion"));
        QCOMPARE(chipTitle("Assignment", 2, 3), QStringLiteral("Assignment \u00B7 3 criteria"));
        QCOMPARE(chipHelp(0, 1500),
                 QStringLiteral("Add the assignment, rubric, or a reference. Readings measure the paper against it."));
        QCOMPARE(chipHelp(1, std::nullopt), QStringLiteral("1 document: how the paper is graded"));
        QCOMPARE(chipHelp(2, 1500), QStringLiteral("2 documents: how the paper is graded \u00B7 limit 1,500 words"));
    }

    // A paper exactly at its limit isn't over it: 2,500 of 2,500 reads "0 left", while 2,566 is 66
    // over.
    void overviewTexts()
    {
        QCOMPARE(paperStanding(2500, 2566).text, QStringLiteral("The paper is at 2,566 \u00B7 66 over"));
        QVERIFY(paperStanding(2500, 2566).over);
        QCOMPARE(paperStanding(2500, 2500).text, QStringLiteral("The paper is at 2,500 \u00B7 0 left"));
        QVERIFY(!paperStanding(2500, 2500).over);

        RubricStanding standing;
        auto entry = [](std::optional<double> weight) {
            RubricStanding::Entry e;
            e.criterion.weight = weight;
            return e;
        };
        // Weights needn't be identical to be called equal: 20 and 20.4 pass, 20 and 20.5 don't.
        // One missing weight is enough to drop the claim.
        standing.entries = {entry(20), entry(20.4)};
        QCOMPARE(criteriaSummary(standing), QStringLiteral("2 criteria, equally weighted"));
        standing.entries = {entry(20), entry(20.5)};
        QCOMPARE(criteriaSummary(standing), QStringLiteral("2 criteria"));
        standing.entries = {entry(20), entry(std::nullopt)};
        QCOMPARE(criteriaSummary(standing), QStringLiteral("2 criteria"));
        standing.entries = {entry(40)};
        QCOMPARE(criteriaSummary(standing), QStringLiteral("1 criteria, equally weighted"));

        QCOMPARE(selfCheckSummary(std::nullopt), QStringLiteral("not checked yet"));
        // An audit that found nothing differs from no audit at all: the first shows three zeros,
        // the second says that nothing was checked.
        QCOMPARE(selfCheckSummary(RequirementsAudit()), QStringLiteral("0 met \u00B7 0 thin \u00B7 0 missing"));
        QCOMPARE(formattingLine(1),
                 QStringLiteral("1 formatting item (spacing, margins, forms) to check in the Word file."));
        // Counts of zero are left out, here the thin ones. When all are zero, the last argument
        // decides between an empty text and the plain total of 4.
        QCOMPARE(groupSummary(3, 0, 1, 4, true), QStringLiteral("3 met \u00B7 1 missing"));
        QCOMPARE(groupSummary(0, 0, 0, 4, true), QString());
        QCOMPARE(groupSummary(0, 0, 0, 4, false), QStringLiteral("4"));
        // A chosen heading that is no longer among the paper's headings is added at the end, so
        // the current choice can still be shown.
        QCOMPARE(matchOptions({"Opening", "1. Intro"}, QStringLiteral("Gone")),
                 QStringList({"Opening", "1. Intro", "Gone"}));
        QCOMPARE(matchHelp(std::nullopt), QStringLiteral("No part of the paper is measured for this budget."));
        QCOMPARE(removalTitle(QString()), QStringLiteral("Remove \u201CUntitled\u201D?"));
    }

    // The same inputs are filled in step by step, and the facts are made anew each time because
    // make() returns a separate value.
    void overviewFacts()
    {
        BriefOverviewFacts::Inputs inputs;
        inputs.checklist = BriefChecklist();
        inputs.checklist->rubricLevels = {"A"};
        QVERIFY(!BriefOverviewFacts::make(inputs).showsContent);
        inputs.checklist->wordLimit = 2500;
        inputs.checklist->sectionBudgets = {{"intro", "Introduction", 100, 300}};
        // The body has eight words if its headings and last line are included, but the expected
        // count is 4. The figure 3 in the closing line isn't taken as the count either.
        inputs.paperBody = QStringLiteral("# Title\n\n## Introduction\n\nOne two three.\n\nWord count: 3");
        const BriefOverviewFacts facts = BriefOverviewFacts::make(inputs);
        QVERIFY(facts.showsContent);
        QCOMPARE(facts.effectiveLimit, 2500);
        QCOMPARE(facts.paperWords, 4);
        QVERIFY(facts.hasOutline);
        QCOMPARE(facts.statuses.size(), size_t(1));
        // The Introduction has only three words against a budget of 100 to 300, so its one status
        // is outside. Without an outline, as in the next check, the summary gives just the number
        // of budgets.
        QCOMPARE(budgetsSummary(1, facts.statuses, true), QStringLiteral("1 outside"));
        QCOMPARE(budgetsSummary(4, {}, false), QStringLiteral("4"));
        inputs.paperBody = QStringLiteral("  \n");
        QVERIFY(!BriefOverviewFacts::make(inputs).hasOutline);
    }
};

// These tests need no windows, so a QCoreApplication is enough and they can run without a display.
QTEST_GUILESS_MAIN(TestBriefWording)
#include "tst_brief_wording.moc"
