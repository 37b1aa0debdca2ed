/*
 * Checks how a model's tagged reply is read into a brief checklist. Integers, flags and slugs are
 * tested on their own first; the rest passes small replies through parseChecklist and compares the
 * resulting fields. The replies show which entries are dropped, which duplicate wins, and how
 * missing names, ids and groups are filled in. The parsed helper opens the checklist tag and never
 * closes it, so the tests built on it also cover replies that stop early.
 */
#include "brief/engine/BriefExtractionService.h"

#include <QTest>

using namespace scrivet;

using OptionalInteger = std::optional<qint64>;
using OptionalText = std::optional<QString>;

namespace {

// The body needs no closing tag, since a checklist cut off before its end is still read. A reply
// that gives no checklist becomes an empty one here, so a test should check some field that an
// empty checklist would not have.
BriefChecklist parsed(const QString &body)
{
    const auto checklist = BriefExtractionService::parseChecklist(QStringLiteral("<checklist>") + body);
    return checklist.value_or(BriefChecklist{});
}

} // namespace

class TestBriefChecklistReading : public QObject {
    Q_OBJECT

private slots:
    // The first run of ASCII digits is used, with commas accepted as grouping, so 3,250 gives 3250
    // and a range of 75 to 100 gives 75. A value past the 64-bit limit gives none instead of being
    // clamped, and so do digits from other scripts.
    void integers_data()
    {
        QTest::addColumn<OptionalText>("text");
        QTest::addColumn<OptionalInteger>("expected");
        QTest::newRow("none") << OptionalText{} << OptionalInteger{};
        QTest::newRow("grouped") << OptionalText{"3,250"} << OptionalInteger{3250};
        QTest::newRow("approximate") << OptionalText{"~1,000"} << OptionalInteger{1000};
        QTest::newRow("words around") << OptionalText{"about 150 words"} << OptionalInteger{150};
        QTest::newRow("a range gives its first number") << OptionalText{"75\u2013100"} << OptionalInteger{75};
        QTest::newRow("a decimal gives its whole part") << OptionalText{"1.5"} << OptionalInteger{1};
        QTest::newRow("no digits") << OptionalText{"three thousand"} << OptionalInteger{};
        QTest::newRow("the largest 64-bit value")
            << OptionalText{"9223372036854775807"} << OptionalInteger{9223372036854775807};
        QTest::newRow("one past it overflows") << OptionalText{"9223372036854775808"} << OptionalInteger{};
        QTest::newRow("twenty digits overflow") << OptionalText{"99999999999999999999"} << OptionalInteger{};
        QTest::newRow("a non-ASCII digit") << OptionalText{"\u0663\u0660"} << OptionalInteger{};
        QTest::newRow("a minus sign is not part of the number") << OptionalText{"-40"} << OptionalInteger{40};
    }

    void integers()
    {
        QFETCH(OptionalText, text);
        QTEST(BriefExtractionService::parseInteger(text), "expected");
    }

    // Case is ignored but blanks are not trimmed, so " true" is false. A missing attribute also
    // counts as false.
    void flags_data()
    {
        QTest::addColumn<OptionalText>("value");
        QTest::addColumn<bool>("expected");
        QTest::newRow("none") << OptionalText{} << false;
        QTest::newRow("true") << OptionalText{"true"} << true;
        QTest::newRow("YES") << OptionalText{"YES"} << true;
        QTest::newRow("1") << OptionalText{"1"} << true;
        QTest::newRow("a blank around is false") << OptionalText{" true"} << false;
        QTest::newRow("false") << OptionalText{"false"} << false;
    }

    void flags()
    {
        QFETCH(OptionalText, value);
        QTEST(BriefExtractionService::parseFlag(value), "expected");
    }

    // Letters are lowered, and runs of blanks and punctuation become one hyphen, with none left at
    // the end: (30%) closes as -30. Plain literals fit the QString columns because QTestData
    // stores a const char* as a QString, read as UTF-8.
    void slugs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two words") << "Written communication"
                                   << "written-communication";
        QTest::newRow("punctuation and a percentage") << "Assess the strategic environment (30%)"
                                                      << "assess-the-strategic-environment-30";
        QTest::newRow("letters outside ASCII stay") << "Économie & société"
                                                    << "économie-société";
        QTest::newRow("only punctuation") << "—?!"
                                          << "";
    }

    void slugs()
    {
        QFETCH(QString, text);
        QTEST(BriefExtractionService::slug(text), "expected");
    }

    // A checklist with nothing usable in it gives none, just like a reply without one. The budget
    // here has no limit and the level stands outside a levels element, so neither counts. Tags
    // after the closing checklist tag are ignored as well, hence the empty glossary.
    void locatingTheChecklist()
    {
        QCOMPARE(BriefExtractionService::parseChecklist(u"No checklist here."), std::nullopt);
        QCOMPARE(BriefExtractionService::parseChecklist(u"<checklist><budget key=\"1\"/><level>A</level></checklist>"),
                 std::nullopt);
        // Protocol tags before the checklist do not count.
        const auto checklist = BriefExtractionService::parseChecklist(
            u"<reader>Before.</reader> <checklist version=\"2\"><reader>Inside.</reader></checklist>"
            u"<term name=\"after\">After.</term>");
        QVERIFY(checklist);
        QCOMPARE(checklist->reader, QStringLiteral("Inside."));
        QVERIFY(checklist->glossary.empty());
    }

    // Only closed elements count, so the third requirement is lost while the two before it and the
    // term between them stay.
    void aReplyCutOffKeepsWhatCameBefore()
    {
        const BriefChecklist checklist = parsed(QStringLiteral(
            "<requirement>First.</requirement><term name=\"x\">Ex.</term><requirement>Second.</requirement>"
            "<requirement>Cut off mid"));
        QCOMPARE(checklist.requirements.size(), 2u);
        QCOMPARE(checklist.requirements.at(1).text, QStringLiteral("Second."));
        QCOMPARE(checklist.glossary.size(), 1u);
    }

    // The first word_limit decides even when its number cannot be read: three thousand gives no
    // limit, and the 100 after it is not used instead. Its scope is still kept, which shows that
    // the checklist was read and is not the empty fallback of parsed.
    void theWordLimit()
    {
        BriefChecklist checklist = parsed(QStringLiteral("<word_limit scope=\" body \">3,250 words</word_limit>"
                                                         "<word_limit>100</word_limit>"));
        QCOMPARE(checklist.wordLimit, 3250);
        QCOMPARE(checklist.wordLimitScope, QStringLiteral("body"));
        checklist =
            parsed(QStringLiteral("<word_limit scope=\"all\">three thousand</word_limit><word_limit>100</word_limit>"
                                  "<reader>R.</reader>"));
        QCOMPARE(checklist.wordLimit, std::nullopt);
        QCOMPARE(checklist.wordLimitScope, QStringLiteral("all"));
    }

    // A budget without a limit is dropped and does not claim its key, so the second entry for key
    // 1 is the one kept. Keys are trimmed and lowered before comparison, so "opening " repeats
    // Opening and its 200 is ignored. The title falls back to the element's text, as for 1c, and
    // then to the key, as for opening. A blank key drops the entry.
    void budgets()
    {
        const BriefChecklist checklist =
            parsed(QStringLiteral("<budget key=\"1\" title=\"Analyze\"/>"
                                  "<budget key=\"1\" title=\"Analyze\" max=\"1000\" approximate=\"true\"/>"
                                  "<budget key=\"Opening\" max=\"150\"/>"
                                  "<budget key=\"opening \" max=\"200\"/>"
                                  "<budget key=\"1c\" parent=\" 1 \" min=\"75\" max=\"100\">Key Assumptions</budget>"
                                  "<budget key=\" \" max=\"5\"/>"));
        const std::vector<BriefChecklist::SectionBudget> expected{
            {"1", "Analyze", std::nullopt, 1000, true, std::nullopt, std::nullopt},
            {"opening", "opening", std::nullopt, 150, false, std::nullopt, std::nullopt},
            {"1c", "Key Assumptions", 75, 100, false, QStringLiteral("1"), std::nullopt},
        };
        QCOMPARE(checklist.sectionBudgets, expected);
    }

    // Duplicates are found regardless of case and punctuation, so "use 12 point type" repeats the
    // first entry and is dropped, as is the blank one. Ids are given after that, which makes the
    // fourth element R2. A blank group becomes Requirements.
    void requirements()
    {
        const BriefChecklist checklist = parsed(
            QStringLiteral("<requirement group=\"Formatting\" formatting=\"true\">Use 12-point type.</requirement>"
                           "<requirement>use 12 point type</requirement>"
                           "<requirement>  </requirement>"
                           "<requirement group=\" \">Cite in Chicago style.</requirement>"));
        const std::vector<BriefChecklist::Requirement> expected{
            {"R1", "Formatting", "Use 12-point type.", true},
            {"R2", "Requirements", "Cite in Chicago style.", false},
        };
        QCOMPARE(checklist.requirements, expected);
    }

    // Ids come from the name's slug, with -2 and -3 added for repeats. A name of punctuation alone
    // has no slug, so the fourth criterion gets C4 from its position. A weight may carry a percent
    // sign or blanks around it, but words give none.
    void criteria()
    {
        const BriefChecklist checklist =
            parsed(QStringLiteral("<criterion name=\"Clarity\" weight=\"16.7\" short=\" Clear \"><top> Best. "
                                  "</top><expected>Fine.</expected></criterion>"
                                  "<criterion name=\"Clarity\" weight=\"16.7%\"><top> </top></criterion>"
                                  "<criterion name=\"Clarity\" weight=\" 16.7\t\"/>"
                                  "<criterion name=\"?!\" weight=\"one sixth\"/>"
                                  "<criterion name=\"Scale\" weight=\"1e999\"/>"
                                  "<criterion weight=\"5\"/>"
                                  "<criterion name=\"Entities\"><top>&amp;lt;</top></criterion>"));
        // Seven criteria are written but the one without a name is dropped, so Entities ends up at
        // index 5.
        QCOMPARE(checklist.rubric.size(), 6u);
        QCOMPARE(checklist.rubric.at(0),
                 (BriefChecklist::RubricCriterion{"clarity", "Clarity", 16.7, "Best.", "Fine.", "Clear"}));
        QCOMPARE(checklist.rubric.at(1).id, QStringLiteral("clarity-2"));
        QCOMPARE(checklist.rubric.at(1).weight, 16.7);
        // The top element is present but blank, which reads as no descriptor instead of an empty
        // one.
        QCOMPARE(checklist.rubric.at(1).topDescriptor, std::nullopt);
        QCOMPARE(checklist.rubric.at(2).id, QStringLiteral("clarity-3"));
        QCOMPARE(checklist.rubric.at(2).weight, 16.7);
        QCOMPARE(checklist.rubric.at(3).id, QStringLiteral("C4"));
        QCOMPARE(checklist.rubric.at(3).weight, std::nullopt);
        // A weight that is not finite could not be stored, so it is none.
        QCOMPARE(checklist.rubric.at(4).weight, std::nullopt);
        // Every level of escaping is undone.
        QCOMPARE(checklist.rubric.at(5).topDescriptor, QStringLiteral("<"));
    }

    // Only levels inside the first levels element count, and repeated ones are kept while blank
    // ones are dropped. Terms behave differently: names are compared regardless of case and the
    // first definition wins, so Assumption keeps First. A term lacking a name or a definition is
    // dropped, and a blank reader counts as none.
    void levelsChainGlossaryAndReader()
    {
        const BriefChecklist checklist = parsed(QStringLiteral(
            "<level>Outside</level>"
            "<levels><level>Above</level><level> </level><level>Meets</level><level>Meets</level></levels>"
            "<levels><level>Second</level></levels>"
            "<chain><link>Interest</link><link>Threat</link></chain>"
            "<term name=\"Assumption\">First.</term><term name=\"assumption\">Second.</term>"
            "<term name=\"Blank\"> </term><term>No name.</term>"
            "<reader>   </reader>"));
        QCOMPARE(checklist.rubricLevels, (QStringList{"Above", "Meets", "Meets"}));
        QCOMPARE(checklist.traceabilityChain, (QStringList{"Interest", "Threat"}));
        QCOMPARE(checklist.glossary.size(), 1u);
        QCOMPARE(checklist.glossary.at(0).definition, QStringLiteral("First."));
        QCOMPARE(checklist.reader, std::nullopt);
    }
};

// These tests call plain functions and wait for no signals. The .moc include that follows is still
// needed for the Q_OBJECT class defined above.
QTEST_GUILESS_MAIN(TestBriefChecklistReading)
#include "tst_checklist_reading.moc"
