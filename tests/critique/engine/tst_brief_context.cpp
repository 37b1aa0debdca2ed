/*
 * Checks the text made from an assignment brief: the order of its sources, the cutting of page
 * selections, the rendered block and the short summary. In the table-driven tests a _data slot
 * fills the rows, and the slot of the same base name runs once per row and compares one call's
 * result with the expected column. Sources are dated from a fixed instant, so their order rests on
 * stated minutes and not on the clock. Texts are compared whole, so a changed space, dash or line
 * break fails a test.
 */
#include "critique/engine/CritiqueBriefContext.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::CritiqueBriefContext;

namespace {

const QDateTime day(QDate(2026, 2, 1), QTime(9, 0), Qt::UTC);

// With pages left out the source has no page selection at all, which is not the same as an empty
// one.
Source source(BriefRole role, const QString &title, const QString &text, int minutes = 0,
              std::optional<QString> pages = std::nullopt)
{
    return {role, title, text, pages, day.addSecs(minutes * 60)};
}

} // namespace

class tst_brief_context : public QObject {
    Q_OBJECT

private slots:
    // The prompt is dated later than B yet comes first, so role outranks time. B stays before A
    // although A sorts first by title; B is both earlier and listed earlier, so either order would
    // pass.
    void order()
    {
        const QList<Source> given{source(BriefRole::rubric, QStringLiteral("B"), QStringLiteral("b"), 1),
                                  source(BriefRole::prompt, QStringLiteral("P"), QStringLiteral("p"), 2),
                                  source(BriefRole::rubric, QStringLiteral("A"), QStringLiteral("a"), 3)};
        QStringList titles;
        for (const Source &s : ordered(given))
            titles.append(s.title);
        QCOMPARE(titles, (QStringList{QStringLiteral("P"), QStringLiteral("B"), QStringLiteral("A")}));
    }

    // Form feeds split the text into pages counted from 1. Kept pages are trimmed and set apart by
    // blank lines, and each run of skipped pages becomes one note, singular for a single page.
    void pages_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("selection");
        QTest::addColumn<QString>("result");
        const QString five = QStringLiteral(" one \fTwo\f three \ffour\ffive");
        QTest::newRow("middle pages") << five << std::optional<QString>(QStringLiteral("2-3"))
                                      << QStringLiteral("[page 1 omitted]\n\nTwo\n\nthree\n\n[pages 4\u20135 omitted]");
        QTest::newRow("reversed range") << five << std::optional<QString>(QStringLiteral("4\u20132"))
                                        << QStringLiteral(
                                               "[page 1 omitted]\n\nTwo\n\nthree\n\nfour\n\n[page 5 omitted]");
        QTest::newRow("spaced items") << five << std::optional<QString>(QStringLiteral(" 1 , ,5 "))
                                      << QStringLiteral("one\n\n[pages 2\u20134 omitted]\n\nfive");
        // 10-12 is readable but matches none of the three pages, so only the note is left; the
        // text is not restored as it is for an unreadable selection.
        QTest::newRow("beyond the pages")
            << QStringLiteral("a\fb\fc") << std::optional<QString>(QStringLiteral("10-12"))
            << QStringLiteral("[pages 1\u20133 omitted]");
        QTest::newRow("no form feeds") << QStringLiteral("  whole  ") << std::optional<QString>(QStringLiteral("2"))
                                       << QStringLiteral("whole");
        // Page 0 doesn't exist, x is no number and 1-2-3 has too many parts, so no item gives a
        // range and the selection counts as absent. The inner form feeds stay, since trimming
        // touches only the ends.
        QTest::newRow("nothing readable")
            << five << std::optional<QString>(QStringLiteral("0, x, 1-2-3")) << five.trimmed();
        QTest::newRow("no selection") << five << std::optional<QString>() << five.trimmed();
    }
    void pages()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, selection);
        QFETCH(QString, result);
        QCOMPARE(applySelectedPages(text, selection), result);
    }

    void rangeItems_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<bool>("reads");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        // A dash with nothing before it is passed over, so -5 is the single page 5, not a negative
        // number or a range open at the start.
        QTest::newRow("dash then number") << QStringLiteral("-5") << true << qint64(5) << qint64(5);
        QTest::newRow("en dash reversed") << QStringLiteral("4\u20132") << true << qint64(2) << qint64(4);
        QTest::newRow("zero") << QStringLiteral("0") << false << qint64(0) << qint64(0);
        QTest::newRow("letters") << QStringLiteral("ab") << false << qint64(0) << qint64(0);
        QTest::newRow("three numbers") << QStringLiteral("1-2-3") << false << qint64(0) << qint64(0);
        QTest::newRow("empty") << QString() << false << qint64(0) << qint64(0);
    }
    void rangeItems()
    {
        QFETCH(QString, item);
        QFETCH(bool, reads);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        const std::optional<PageRange> range = pageRange(item);
        QCOMPARE(range.has_value(), reads);
        // Reading an empty optional through * is undefined, so the bounds are compared only in
        // rows that expect a range; the check above has already ended the slot if the two
        // disagree.
        if (reads)
            QCOMPARE(*range, (PageRange{first, last}));
    }

    void block()
    {
        BriefChecklist checklist;
        checklist.wordLimit = 2000;
        checklist.wordLimitScope = QStringLiteral("excluding notes");
        checklist.traceabilityChain = {QStringLiteral("Question"), QStringLiteral("Method")};
        // The first budget has only a maximum and reads as under 300 words. The second has both
        // bounds, so its approximate flag puts no ~ before 400–600.
        checklist.sectionBudgets = {{QStringLiteral("1"), QStringLiteral("Introduction"), std::nullopt, 300, false},
                                    {QStringLiteral("2"), QStringLiteral("Method"), 400, 600, true}};
        // 12.5 is printed as 13%. A weight of 0.0 is still printed, while the third criterion has
        // none and loses its parentheses, so zero and absent stay apart.
        checklist.rubric = {{QStringLiteral("c1"), QStringLiteral("Thesis"), 12.5},
                            {QStringLiteral("c2"), QStringLiteral("Evidence"), 0.0},
                            {QStringLiteral("c3"), QStringLiteral("Style")}};
        checklist.rubricLevels = {QStringLiteral("Strong"), QStringLiteral("Weak")};
        // The blank prompt would lead by role, but white space alone yields no element. The
        // rubric's blank title falls back to the role name, and double quotes in the other title
        // become single ones, so they can't close the attribute around it.
        const QList<Source> sources{
            source(BriefRole::rubric, QStringLiteral("  "), QStringLiteral(" Criteria. "), 1),
            source(BriefRole::reference, QStringLiteral("The \"Ledger\" book"), QStringLiteral("p1\fp2"), 2,
                   QStringLiteral("2")),
            source(BriefRole::prompt, QStringLiteral("Blank"), QStringLiteral(" \n "), 0),
        };
        QCOMPARE(
            render(sources, checklist),
            QStringLiteral("Assignment brief \u2014 the documents this paper is written for and graded against. "
                           "Read the paper as the grader this brief describes.\n"
                           "\n<brief_document role=\"Rubric\" title=\"Rubric\">\nCriteria.\n</brief_document>\n"
                           "\n<brief_document role=\"Reference\" title=\"The 'Ledger' book\">\n[page 1 omitted]\n\n"
                           "p2\n</brief_document>\n"
                           "\nExtracted from the brief:\n"
                           "- Word limit: 2000 (excluding notes)\n"
                           "- Traceability chain (each link must be traceable to the next): Question \u2192 "
                           "Method\n"
                           "- Section structure and budgets:\n"
                           "  - 1 Introduction: under 300 words\n"
                           "  - 2 Method: 400\u2013600 words\n"
                           "- Rubric criteria (use these ids):\n"
                           "  - id=\"c1\" Thesis (weight 13%)\n"
                           "  - id=\"c2\" Evidence (weight 0%)\n"
                           "  - id=\"c3\" Style\n"
                           "- Rubric levels, best to worst: Strong | Weak"));

        QCOMPARE(render({source(BriefRole::prompt, QStringLiteral("P"), QStringLiteral("  "))}, BriefChecklist()),
                 std::nullopt);
        // Setting the reader is enough to produce a block, though no line carries its text: the
        // opening and the bare heading are the whole result.
        BriefChecklist readerOnly;
        readerOnly.reader = QStringLiteral("The course tutor");
        QCOMPARE(render({}, readerOnly),
                 QStringLiteral("Assignment brief \u2014 the documents this paper is written for and graded against. "
                                "Read the paper as the grader this brief describes.\n\nExtracted from the brief:"));
    }

    // The approximate flag shows only when one number stands for the budget: a maximum alone or
    // two equal bounds. The rows with a minimum alone, a true range or no bounds set it too and
    // get no ~.
    void budgets_data()
    {
        QTest::addColumn<std::optional<qint64>>("min");
        QTest::addColumn<std::optional<qint64>>("max");
        QTest::addColumn<bool>("approximate");
        QTest::addColumn<QString>("phrase");
        using O = std::optional<qint64>;
        QTest::newRow("none") << O() << O() << true << QStringLiteral("no budget");
        QTest::newRow("under") << O() << O(300) << false << QStringLiteral("under 300 words");
        QTest::newRow("about max") << O() << O(300) << true << QStringLiteral("~300 words");
        QTest::newRow("at least") << O(1500) << O() << true << QStringLiteral("at least 1500 words");
        QTest::newRow("exact") << O(500) << O(500) << false << QStringLiteral("500 words");
        QTest::newRow("about exact") << O(500) << O(500) << true << QStringLiteral("~500 words");
        QTest::newRow("range") << O(400) << O(600) << true << QStringLiteral("400\u2013600 words");
    }
    void budgets()
    {
        QFETCH(std::optional<qint64>, min);
        QFETCH(std::optional<qint64>, max);
        QFETCH(bool, approximate);
        QFETCH(QString, phrase);
        BriefChecklist::SectionBudget budget;
        budget.minWords = min;
        budget.maxWords = max;
        budget.approximate = approximate;
        QCOMPARE(budgetPhrase(budget), phrase);
    }

    void summary()
    {
        QCOMPARE(assignmentSummary(std::nullopt, std::nullopt), std::nullopt);
        BriefChecklist checklist;
        checklist.rubric = {{QStringLiteral("c1"), QStringLiteral("Thesis")},
                            {QStringLiteral("c2"), QStringLiteral("Evidence")}};
        checklist.glossary = {{QStringLiteral("Archive"), QStringLiteral("a kept record")}};
        // The limit line comes first, and the rubric gives names without their ids, unlike the
        // full block. With no limit, the next check loses that line and keeps the rest.
        QCOMPARE(
            assignmentSummary(checklist, 1500),
            QStringLiteral("Assignment brief (summary):\nWord limit: 1500 words (body and headings; notes and front "
                           "matter don't count).\nRubric criteria the paper is graded on: Thesis; Evidence.\nKey "
                           "terms as the course defines them \u2014 use these meanings:\n- Archive: a kept record"));
        // The mentor's academic brief block: the same lines, no heading.
        QCOMPARE(assignmentSummary(checklist, std::nullopt, false),
                 QStringLiteral("Rubric criteria the paper is graded on: Thesis; Evidence.\nKey terms as the course "
                                "defines them \u2014 use these meanings:\n- Archive: a kept record"));
        // Leaving out the heading must not turn an absent summary into an empty string.
        QCOMPARE(assignmentSummary(std::nullopt, std::nullopt, false), std::nullopt);
    }
};

QTEST_GUILESS_MAIN(tst_brief_context)
#include "tst_brief_context.moc"
