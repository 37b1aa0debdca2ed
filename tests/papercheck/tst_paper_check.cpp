/*
 * Checks the whole paper check: word limit, section budgets, placeholders, numbering of headings
 * and notes, and the map of sections without notes. Bodies are assembled from the small builders
 * below, parsed by PaperOutline and handed either to run(), which gathers all results, or to the
 * single function under test. Messages count paragraphs from one as ¶1, while the paragraph fields
 * count from zero, so the two differ by one throughout. Expected texts are compared in full and in
 * order.
 */
#include "papercheck/core/PaperCheck.h"
#include "papercheck/core/PaperCheck_p.h"
#include "papercheck/core/SectionBudgetText.h"

#include <QLocale>
#include <QTest>

using namespace scrivet;
using namespace scrivet::PaperCheck;
using Budget = BriefChecklist::SectionBudget;
using Status = BudgetStatus::Status;

namespace {

// Joins the words with single blanks, so the result counts as exactly the given number of words. A
// count of 0 gives an empty string.
QString words(int count, const QString &word = QStringLiteral("word"))
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(word);
    return list.join(u' ');
}

// A blank line separates paragraphs in Markdown, so an entry's position in the list is also its
// zero-based paragraph number, provided no entry contains a blank line itself.
QString paper(const QStringList &paragraphs)
{
    return paragraphs.join(QStringLiteral("\n\n"));
}

QStringList messagesOf(const std::vector<SubmissionIssue> &issues)
{
    QStringList messages;
    for (const auto &issue : issues)
        messages.append(issue.message);
    return messages;
}

// Puts a line of text after each heading, so the headings land on paragraphs 0, 2, 4 and so on. In
// messages the second heading is therefore ¶3 and the third ¶5.
QStringList headingIssues(const QStringList &headings)
{
    QStringList paragraphs;
    for (const QString &heading : headings)
        paragraphs << heading << QStringLiteral("Some text.");
    return messagesOf(headingNumberingIssues(PaperOutline(paper(paragraphs))));
}

// A bound left as std::nullopt means that there is no such bound, which is different from a bound
// of 0. The pin and the parent key stay at their defaults; tests that need them set them
// afterwards.
Budget budget(const QString &key, const QString &title, std::optional<qint64> min, std::optional<qint64> max,
              bool approximate = false)
{
    Budget b;
    b.key = key;
    b.title = title;
    b.minWords = min;
    b.maxWords = max;
    b.approximate = approximate;
    return b;
}

} // namespace

class TestPaperCheck : public QObject {
    Q_OBJECT

private slots:
    // The texts with a thousands separator, such as "at least 1,500", depend on this locale.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void wordLimit()
    {
        // The limit itself is still allowed: 5000 words of 5000 raise nothing.
        const Result at = run(words(5000), std::nullopt, 5000);
        QCOMPARE(at.wordCount, (WordCount{5000, 5000}));
        QVERIFY(at.submissionIssues.empty());
        // The placeholder counts as a word, so the body has 5002 words and runs 2 over.
        const Result over = run(words(5001) + QStringLiteral(" TODO"), std::nullopt, 5000);
        QCOMPARE(over.submissionIssues.front().message,
                 QStringLiteral("The body runs 2 words over the 5000-word limit."));
        QCOMPARE(over.submissionIssues.front().severity, SubmissionIssue::Severity::problem);
        // Being too long concerns the body as a whole, so the issue points at no paragraph.
        QVERIFY(!over.submissionIssues.front().paragraph);
        // The limit comes first in the list, ahead of issues that belong to a paragraph.
        QCOMPARE(over.submissionIssues.at(1).kind, SubmissionIssue::Kind::placeholder);
        const Result one = run(words(5001), std::nullopt, 5000);
        QCOMPARE(one.submissionIssues.front().message,
                 QStringLiteral("The body runs 1 words over the 5000-word limit."));
        QVERIFY(run(words(10), std::nullopt, std::nullopt).submissionIssues.empty());
    }

    void emptyBody()
    {
        BriefChecklist checklist;
        checklist.sectionBudgets = {budget(QStringLiteral("1"), QStringLiteral("Aims"), 100, 200)};
        const Result result = run(QString(), checklist, 100);
        // A budget gets a status even when the paper is empty; it is reported as not found and not
        // left out.
        QCOMPARE(result.budgets.front().status, Status::notFound);
        QCOMPARE(result.wordCount.count, 0);
        QVERIFY(result.submissionIssues.empty() && result.noteFlags.empty() && result.support.empty() &&
                result.sections.empty());
    }

    // An approximate 500 allows 10 percent either way, so 450 and 550 are both still within. The
    // delta is measured from the bound that was passed, with its sign: 449 gives -1 and 551 gives
    // 1. The nearEdge values fit a margin of 5 percent of each bound, 22.5 words above 450 and
    // 27.5 below 550, which puts 472 inside the margin and 473 outside. A count beyond a bound is
    // not near it.
    void approximateEdges_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<Status>("status");
        QTest::addColumn<int>("delta");
        QTest::addColumn<bool>("nearEdge");
        QTest::newRow("449") << 449 << Status::under << -1 << false;
        QTest::newRow("450") << 450 << Status::within << 0 << true;
        QTest::newRow("472") << 472 << Status::within << 0 << true;
        QTest::newRow("473") << 473 << Status::within << 0 << false;
        QTest::newRow("523") << 523 << Status::within << 0 << true;
        QTest::newRow("550") << 550 << Status::within << 0 << true;
        QTest::newRow("551") << 551 << Status::over << 1 << false;
    }

    void approximateEdges()
    {
        QFETCH(int, count);
        QFETCH(Status, status);
        QFETCH(int, delta);
        QFETCH(bool, nearEdge);
        // The heading's own words must not be counted, or the row with 449 words would already be
        // within budget.
        const PaperOutline outline(paper({QStringLiteral("## 1. Methods"), words(count)}));
        const auto statuses =
            budgetStatuses({budget(QStringLiteral("1"), QStringLiteral("Methods"), 500, std::nullopt, true)}, outline);
        const BudgetStatus &s = statuses.front();
        QCOMPARE(s.status, status);
        QCOMPARE(s.delta, delta);
        QCOMPARE(s.nearEdge, nearEdge);
        QCOMPARE(s.lowerBound, 450);
        QCOMPARE(s.upperBound, 550);
        QCOMPARE(s.matchedTitle, QStringLiteral("1. Methods"));
        QCOMPARE(s.paragraph, 0);
    }

    void boundsAndEdges()
    {
        // A single approximate figure is a target, so both bounds come from it: 250 less and plus
        // 10 percent is 225 and 275. With two figures each bound widens outwards from its own: 400
        // gives 360 and 600 gives 660.
        QCOMPARE(detail::budgetBounds(budget({}, {}, 250, std::nullopt, true)),
                 (std::pair<std::optional<qint64>, std::optional<qint64>>{225, 275}));
        QCOMPARE(detail::budgetBounds(budget({}, {}, 400, 600, true)),
                 (std::pair<std::optional<qint64>, std::optional<qint64>>{360, 660}));
        // With 286 words and an exact maximum of 300, the section is within budget but 14 words
        // from its edge, close enough to be marked.
        const PaperOutline outline(paper({QStringLiteral("## 1. Methods"), words(286)}));
        const auto near =
            budgetStatuses({budget(QStringLiteral("1"), QStringLiteral("Methods"), std::nullopt, 300)}, outline);
        QVERIFY(near.front().nearEdge);
        // A minimum of 0 is a real bound that is always met. It must not mark the section as near
        // an edge.
        const auto zero =
            budgetStatuses({budget(QStringLiteral("1"), QStringLiteral("Methods"), 0, std::nullopt)}, outline);
        QCOMPARE(zero.front().status, Status::within);
        QVERIFY(!zero.front().nearEdge);
    }

    void matching_data()
    {
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<Budget>("budget");
        QTest::addColumn<QString>("matched"); // empty: not found
        const QStringList threeSections{QStringLiteral("## 1. Introduction"), QStringLiteral("## 2. Method and data"),
                                        QStringLiteral("## 3. Results")};
        // The heading matches by number and also by title, where "Methods" and "Method" count as
        // the same word.
        QTest::newRow("title inside heading title plus number")
            << threeSections << budget(QStringLiteral("2"), QStringLiteral("Methods"), 100, 200)
            << QStringLiteral("2. Method and data");
        // The same number is not enough: "Discussion" and "Findings" have no word in common, so
        // section 2 is taken for a different one.
        QTest::newRow("number alone refused when titles share nothing")
            << QStringList{QStringLiteral("## 1. Aims"), QStringLiteral("## 2. Findings")}
            << budget(QStringLiteral("2"), QStringLiteral("Discussion"), 100, 200) << QString();
        // A heading with no title has nothing that could contradict the budget's, so here the
        // number alone is accepted.
        QTest::newRow("bare number heading accepts the number")
            << QStringList{QStringLiteral("## 1. Aims"), QStringLiteral("## 2.")}
            << budget(QStringLiteral("2"), QStringLiteral("Discussion"), 100, 200) << QStringLiteral("2");
        // Section 2 would be accepted for its number, as in the row before, but the title found at
        // section 4 is the stronger sign.
        QTest::newRow("title beats bare number")
            << QStringList{QStringLiteral("## 1. Aims"), QStringLiteral("## 2."), QStringLiteral("## 4. Discussion")}
            << budget(QStringLiteral("2"), QStringLiteral("Discussion"), 100, 200) << QStringLiteral("4. Discussion");
        // The key names two sections. The match shows the first of them, while the words of both
        // are counted, as combinedNumbersClaimBoth() checks.
        QTest::newRow("combined numbers point at the first")
            << threeSections << budget(QStringLiteral("2 and 3"), QStringLiteral("Middle"), 1, 900)
            << QStringLiteral("2. Method and data");
        // Streaming a budget into a row copies it, so this one object can be changed and used
        // again for the next row.
        Budget pinned = budget(QStringLiteral("1"), QStringLiteral("Introduction"), 1, 10);
        // The pin names section 3 although key and title both point to section 1, so it must come
        // before the usual matching.
        pinned.matchedHeading = QStringLiteral("3. Results");
        QTest::newRow("pin wins") << threeSections << pinned << QStringLiteral("3. Results");
        // No heading has exactly this text, so the pin is ignored and the match by key and title
        // takes over.
        pinned.matchedHeading = QStringLiteral("3. Result");
        QTest::newRow("stale pin falls back") << threeSections << pinned << QStringLiteral("1. Introduction");
        // An empty pin is not the same as no pin: it says that the budget belongs to no section,
        // and the matching must not look for one.
        pinned.matchedHeading = QString();
        QTest::newRow("empty pin matches nothing") << threeSections << pinned << QString();
        QTest::newRow("empty key is not numeric")
            << threeSections << budget(QString(), QStringLiteral("Results"), 1, 10) << QStringLiteral("3. Results");
        // A budget for the introduction goes to the text before the first heading, even though a
        // later section bears that very name.
        QTest::newRow("introduction names the opening")
            << QStringList{QStringLiteral("Opening words."), QStringLiteral("## 1. Aims"),
                           QStringLiteral("## 3. Introduction")}
            << budget(QStringLiteral("Introduction"), QStringLiteral("Introduction"), 1, 10)
            << QStringLiteral("Opening");
    }

    void matching()
    {
        QFETCH(QStringList, headings);
        QFETCH(Budget, budget);
        QFETCH(QString, matched);
        QStringList paragraphs;
        for (const QString &heading : headings)
            paragraphs << heading << QStringLiteral("Text of the section.");
        const auto statuses = budgetStatuses({budget}, PaperOutline(paper(paragraphs)));
        // Turns a missing match into an empty string, the form the rows use for "not found". The
        // next check ties the status to it, so a budget cannot be matched and not found at once.
        QCOMPARE(statuses.front().matchedTitle.value_or(QString()), matched);
        QCOMPARE(statuses.front().status == Status::notFound, matched.isEmpty());
    }

    void combinedNumbersClaimBoth()
    {
        // The two sections hold 10 and 5 words, 15 together, and the status points at the first
        // heading.
        const PaperOutline outline(paper({QStringLiteral("## 2. A"), words(10), QStringLiteral("## 3. B"), words(5)}));
        const auto statuses = budgetStatuses({budget(QStringLiteral("2 and 3"), QStringLiteral("X"), 1, 100)}, outline);
        QCOMPARE(statuses.front().words, 15);
        QCOMPARE(statuses.front().paragraph, 0);
    }

    void parentCountsEachBlockOnce()
    {
        // Section 2 holds 10 words of its own and 5 in its sub-section 2a, while the 7 words of
        // the appendix lie outside it.
        const PaperOutline outline(
            paper({QStringLiteral("## 2. Methods"), words(10), QStringLiteral("### 2a. Sampling"), words(5),
                   QStringLiteral("## 5. Appendix sampling"), words(7)}));
        Budget child = budget(QStringLiteral("2a"), QStringLiteral("Sampling"), 1, 100);
        child.parentKey = QStringLiteral("2");
        const auto inside =
            budgetStatuses({budget(QStringLiteral("2"), QStringLiteral("Methods"), 1, 100), child}, outline);
        // The child's budget matches 2a, which is already part of section 2. Its 5 words must not
        // be added again, or the sum would be 20.
        QCOMPARE(inside[0].words, 15);
        QCOMPARE(inside[1].matchedTitle, QStringLiteral("2a. Sampling"));
        Budget elsewhere = budget(QStringLiteral("x"), QStringLiteral("Appendix"), 1, 100);
        elsewhere.parentKey = QStringLiteral("2");
        const auto outside =
            budgetStatuses({budget(QStringLiteral("2"), QStringLiteral("Methods"), 1, 100), elsewhere}, outline);
        // This child matches the appendix, which lies outside section 2, so its 7 words are added
        // to the parent: 10 + 5 + 7 = 22.
        QCOMPARE(outside[0].words, 22);
    }

    void rangeTexts_data()
    {
        QTest::addColumn<Budget>("budget");
        QTest::addColumn<QString>("text");
        // A budget with no bounds shows a dash. A single bound is worded as a limit when exact,
        // "under 300", but as a plain target when approximate, "~300". Equal bounds shrink to one
        // number.
        QTest::newRow("none") << budget({}, {}, std::nullopt, std::nullopt) << QStringLiteral("—");
        QTest::newRow("max") << budget({}, {}, std::nullopt, 300) << QStringLiteral("under 300");
        QTest::newRow("max approx") << budget({}, {}, std::nullopt, 300, true) << QStringLiteral("~300");
        QTest::newRow("min") << budget({}, {}, 1500, std::nullopt) << QStringLiteral("at least 1,500");
        QTest::newRow("min approx") << budget({}, {}, 1500, std::nullopt, true) << QStringLiteral("~1,500");
        QTest::newRow("range approx") << budget({}, {}, 400, 600, true) << QStringLiteral("~400–600");
        QTest::newRow("equal") << budget({}, {}, 500, 500) << QStringLiteral("500");
    }

    void rangeTexts()
    {
        QFETCH(Budget, budget);
        QFETCH(QString, text);
        QCOMPARE(SectionBudgetText::rangeText(budget), text);
    }

    void notFoundExplanations()
    {
        Budget b = budget(QStringLiteral("4"), QStringLiteral("Discussion"), 400, 600, true);
        QCOMPARE(SectionBudgetText::notFoundExplanation(b),
                 QStringLiteral("The guidance budgets ~400–600 words for Discussion; no section or label in the paper "
                                "is named that."));
        // Pinning the budget to nothing was the writer's choice, so the text says that and no
        // longer speaks of a name that was not found.
        b.matchedHeading = QString();
        QCOMPARE(SectionBudgetText::notFoundExplanation(b),
                 QStringLiteral("You set this budget to match no part of the paper."));
    }

    void titleSimilarities_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<double>("similarity");
        // Word order and small words such as "of" and "the" do not count, so the two titles share
        // all the words that matter.
        QTest::newRow("subset") << QStringLiteral("Literature review") << QStringLiteral("Review of the literature")
                                << 1.0;
        // Words are compared whole, so a common beginning is not enough. A plural is still
        // matched, as the last row shows with "Methods" and "method".
        QTest::newRow("no shared word") << QStringLiteral("Methods") << QStringLiteral("Methodology") << 0.0;
        // One shared word, "methods", out of three different ones, with "data" and "results"
        // beside it and "and" left out.
        QTest::newRow("a third") << QStringLiteral("Data and methods") << QStringLiteral("Methods and results")
                                 << 1.0 / 3;
        QTest::newRow("empty") << QString() << QStringLiteral("Methods") << 0.0;
        // The section number is dropped before the comparison, so "2b" does not lower the result.
        QTest::newRow("letters only") << QStringLiteral("2b. Methods") << QStringLiteral("method") << 1.0;
    }

    void titleSimilarities()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(double, similarity);
        QCOMPARE(titleSimilarity(a, b), similarity);
    }

    void placeholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("messages");
        const QString in = QStringLiteral(" left in ¶1.");
        QTest::newRow("bracketed before bare") << QStringLiteral("Results are [citation needed] here. TODO: rewrite.")
                                               << QStringList{QStringLiteral("Placeholder “[citation needed]”") + in,
                                                              QStringLiteral("Placeholder “TODO”") + in};
        // All bracketed placeholders come first and the bare ones after them, not in the order of
        // the text. A keyword in brackets is found by both searches and so is reported twice.
        QTest::newRow("both patterns") << QStringLiteral("[TODO] and [???]")
                                       << QStringList{QStringLiteral("Placeholder “[TODO]”") + in,
                                                      QStringLiteral("Placeholder “[???]”") + in,
                                                      QStringLiteral("Placeholder “TODO”") + in,
                                                      QStringLiteral("Placeholder “???”") + in};
        // A keyword must stand as a whole word: "citations" and "addendum" merely contain one. XXX
        // is found again without its brackets, but two question marks are too few for the bare
        // form.
        QTest::newRow("keywords as whole words")
            << QStringLiteral("[cite] [citations] [addendum] [page?] [XXX] [??]")
            << QStringList{QStringLiteral("Placeholder “[cite]”") + in, QStringLiteral("Placeholder “[page?]”") + in,
                           QStringLiteral("Placeholder “[XXX]”") + in, QStringLiteral("Placeholder “[??]”") + in,
                           QStringLiteral("Placeholder “XXX”") + in};
        // Bare keywords are matched in capitals alone, because the lower-case words can be
        // ordinary prose.
        QTest::newRow("lower case todo is prose") << QStringLiteral("todo and tbd") << QStringList();
        QTest::newRow("lorem ipsum any case")
            << QStringLiteral("Lorem Ipsum dolor") << QStringList{QStringLiteral("Placeholder “Lorem Ipsum”") + in};
        // In these three places XX reads as a Roman numeral and is left alone. The next row has it
        // before an ordinary word, where it counts as a placeholder.
        QTest::newRow("roman twenty") << QStringLiteral("Article XX of the treaty, the XX century, XX Corps.")
                                      << QStringList();
        QTest::newRow("XX placeholder") << QStringLiteral("the XX results")
                                        << QStringList{QStringLiteral("Placeholder “XX”") + in};
    }

    void placeholders()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, messages);
        QCOMPARE(messagesOf(placeholderIssues(PaperOutline(text))), messages);
    }

    void placeholderInNote()
    {
        const auto issues = placeholderIssues(PaperOutline(QStringLiteral("Body [^7].\n\n[^7]: [cite]")));
        QCOMPARE(messagesOf(issues), QStringList{QStringLiteral("Placeholder “[cite]” left in note 7.")});
        // The message names the note, but the paragraph field still gives the place of the
        // definition, counted from zero.
        QCOMPARE(issues.front().paragraph, 1);
    }

    void numbering_data()
    {
        QTest::addColumn<QStringList>("headings");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("gap") << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 2 B"),
                                            QStringLiteral("## 4 C")}
                             << QStringList{QStringLiteral("Section 3 is missing (the headings run 1, 2, 4).")};
        // Numbering that starts at 2 is taken to lack section 1. The next row starts at 3, and
        // there the count begins with the first heading, so 1 and 2 are not reported.
        QTest::newRow("starts at 2") << QStringList{QStringLiteral("## 2 A"), QStringLiteral("## 3 B")}
                                     << QStringList{QStringLiteral("Section 1 is missing (the headings run 2, 3).")};
        QTest::newRow("starts at 3") << QStringList{QStringLiteral("## 3 A"), QStringLiteral("## 4 B"),
                                                    QStringLiteral("## 6 C")}
                                     << QStringList{QStringLiteral("Section 5 is missing (the headings run 3, 4, 6).")};
        QTest::newRow("two missing share a sentence")
            << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 2 B"), QStringLiteral("## 5 C")}
            << QStringList{QStringLiteral("Section 3, 4 is missing (the headings run 1, 2, 5).")};
        // The headings stand at paragraphs 0, 2 and 4, which makes the repeated ones ¶3 and ¶5.
        // The list of numbers keeps both of them, and the repeat is reported before the gap.
        QTest::newRow("duplicate") << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 3 B"),
                                                  QStringLiteral("## 3 C")}
                                   << QStringList{QStringLiteral("Section 3 is numbered twice (¶3 and ¶5)."),
                                                  QStringLiteral("Section 2 is missing (the headings run 1, 3, 3).")};
        // All three numbers are present, so nothing is missing and just the order is reported.
        QTest::newRow("order") << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 3 B"),
                                              QStringLiteral("## 2 C")}
                               << QStringList{QStringLiteral("Section 2 comes after section 3.")};
        // Section 2.1 does not stand in for a section 2, so the gap between 1 and 3 remains.
        QTest::newRow("decimal headings take no part")
            << QStringList{QStringLiteral("## 1. Introduction"), QStringLiteral("## 2.1 Scope"),
                           QStringLiteral("## 3. Results")}
            << QStringList{QStringLiteral("Section 2 is missing (the headings run 1, 3).")};
        QTest::newRow("only zero") << QStringList{QStringLiteral("## 0 Preface")} << QStringList();
        QTest::newRow("a year among sections is no gap")
            << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 2 B"), QStringLiteral("## 3 C"),
                           QStringLiteral("## 2024 Elections")}
            << QStringList();
        // A gap shows however few headings there are; only a year or a
        // number far past the others is taken for no section number.
        QTest::newRow("two headings") << QStringList{QStringLiteral("## 1. Introduction"),
                                                     QStringLiteral("## 5. Conclusion")}
                                      << QStringList{
                                             QStringLiteral("Section 2, 3, 4 is missing (the headings run 1, 5).")};
        QTest::newRow("one of three missing")
            << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 3 C")}
            << QStringList{QStringLiteral("Section 2 is missing (the headings run 1, 3).")};
        // The year takes no part in the search for gaps, or thousands of numbers would be missing.
        // It still appears in the list, which shows the headings as they run.
        QTest::newRow("a year beside a real gap")
            << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 2 B"), QStringLiteral("## 4 D"),
                           QStringLiteral("## 2024 Elections")}
            << QStringList{QStringLiteral("Section 3 is missing (the headings run 1, 2, 4, 2024).")};
        QTest::newRow("a number far past the others is no gap")
            << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 2 B"), QStringLiteral("## 300 Spartans")}
            << QStringList();
        // The number fits into 64 bits, so it is read as a number and must be ruled out before the
        // gap up to it is listed.
        QTest::newRow("huge number is no gap")
            << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 9999999999 x")} << QStringList();
        // This one does not fit into 64 bits, so it does not count as a section number, which
        // leaves 1 and 2.
        QTest::newRow("overflowing number is no number")
            << QStringList{QStringLiteral("## 1 A"), QStringLiteral("## 2 B"),
                           QStringLiteral("## 99999999999999999999 x")}
            << QStringList();
        // Letters are compared without regard to case, so 2B repeats 2b. The list keeps the
        // spelling of the paper.
        QTest::newRow("sub-part repeats and gaps")
            << QStringList{QStringLiteral("### 2a A"), QStringLiteral("### 2b B"), QStringLiteral("### 2B C"),
                           QStringLiteral("### 2d D")}
            << QStringList{QStringLiteral("2b appears twice."), QStringLiteral("2c is missing (2a, 2b, 2B, 2d).")};
        QTest::newRow("sub-part order") << QStringList{QStringLiteral("### 2b A"), QStringLiteral("### 2a B")}
                                        << QStringList{QStringLiteral("Sub-parts of 2 run out of order (2b, 2a).")};
        // The format is made up of the kind and level of the label and the mark after its number.
        // Both are level-3 headings here, so the mark alone differs.
        QTest::newRow("sub-part formats")
            << QStringList{QStringLiteral("### 2a. A"), QStringLiteral("### 2b) B")}
            << QStringList{QStringLiteral("Sub-parts of 2 are formatted differently: 2a as level-3 headings with “.” "
                                          "after the number; 2b as level-3 headings with “)” after the number.")};
        QTest::newRow("run-in italic formats")
            << QStringList{QStringLiteral("*2a. First.* Words."), QStringLiteral("_2b. Second._ Words.")}
            << QStringList{QStringLiteral("Sub-parts of 2 are formatted differently: 2a, 2b as italic run-in labels "
                                          "with “.” after the number.")};
        // Headings are grouped by format, and the groups appear in the order of their first
        // heading: 1, 2 and 4 together, then 3.
        QTest::newRow("main formats") << QStringList{QStringLiteral("## 1. A"), QStringLiteral("## 2. B"),
                                                     QStringLiteral("## 3 C"), QStringLiteral("## 4. D")}
                                      << QStringList{QStringLiteral(
                                             "Numbered headings are formatted differently: 1, 2, 4 as level-2 headings "
                                             "with “.” after the number; 3 as level-2 headings with no point after the "
                                             "number.")};
        // The run-in label has a number but no letter. If it took part, section 1 would be
        // reported as a repeat.
        QTest::newRow("run-in without letter takes no part")
            << QStringList{QStringLiteral("## 1 A"), QStringLiteral("*1. Aims.* Text."), QStringLiteral("## 2 B")}
            << QStringList();
    }

    void numbering()
    {
        QFETCH(QStringList, headings);
        QFETCH(QStringList, messages);
        QCOMPARE(headingIssues(headings), messages);
    }

    void missingNumbersCountBeforeListing()
    {
        QCOMPARE(detail::missingNumbers({1, 2, 4}, 1, 4, 3), (std::vector<qint64>{3}));
        // From 1 to 2024 there are 2020 numbers missing, far more than the last argument of 4
        // allows, so the result is empty and not a long list.
        QVERIFY(detail::missingNumbers({1, 2, 3, 2024}, 1, 2024, 4).empty());
        // The range reaches the largest 64-bit value. The missing numbers have to be counted by
        // arithmetic, since listing them first would never finish.
        QVERIFY(
            detail::missingNumbers({1, std::numeric_limits<qint64>::max()}, 1, std::numeric_limits<qint64>::max(), 2)
                .empty());
        // The last number lies below the first, so the range is empty and nothing can be missing.
        QVERIFY(detail::missingNumbers({0}, 1, 0, 5).empty());
        // A number too large for 64 bits gives no value, not a wrapped or clipped one. A leading
        // minus is accepted, but a sign alone, empty text or a letter after the digits is refused.
        QCOMPARE(detail::wholeNumber(u"99999999999999999999"), std::nullopt);
        QCOMPARE(detail::wholeNumber(u"-3"), -3);
        QCOMPARE(detail::wholeNumber(u"+"), std::nullopt);
        QCOMPARE(detail::wholeNumber(u""), std::nullopt);
        QCOMPARE(detail::wholeNumber(u"3a"), std::nullopt);
    }

    void noteIssues_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QStringList>("messages");
        // Note 2 is marked in ¶4, ¶9 and ¶10, yet there is one message, and it names the first two
        // places. That note 2 is marked before note 1 raises nothing.
        QTest::newRow("referenced twice once")
            << paper({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("[^2] x [^1]"),
                      QStringLiteral("d"), QStringLiteral("e"), QStringLiteral("f"), QStringLiteral("g"),
                      QStringLiteral("[^2]"), QStringLiteral("[^2]"), QStringLiteral("[^1]: n"),
                      QStringLiteral("[^2]: n")})
            << QStringList{
                   QStringLiteral("Note 2 is referenced twice (¶4 and ¶9). Each reference needs its own note.")};
        // Unlike repeated markers, each further definition gets its own message, always set
        // against the first one in ¶2.
        QTest::newRow("defined twice and thrice")
            << paper({QStringLiteral("[^4]"), QStringLiteral("[^4]: a"), QStringLiteral("x"), QStringLiteral("[^4]: b"),
                      QStringLiteral("[^4]: c")})
            << QStringList{QStringLiteral("Note 4 is defined twice (¶2 and ¶4)."),
                           QStringLiteral("Note 4 is defined twice (¶2 and ¶5).")};
        // The order of the messages is fixed: repeated definitions, then markers without text,
        // then text without a marker.
        QTest::newRow("marker without text, text without marker")
            << paper({QStringLiteral("[^1] [^5]"), QStringLiteral("[^1]: a"), QStringLiteral("[^9]: a"),
                      QStringLiteral("[^9]: b")})
            << QStringList{QStringLiteral("Note 9 is defined twice (¶3 and ¶4)."),
                           QStringLiteral("Note 5 is marked in ¶1 but has no note text."),
                           QStringLiteral("Note 9 has text but no marker in the body.")};
        QTest::newRow("skip 3") << QStringLiteral("[^1] [^2] [^4]\n\n[^1]: a\n\n[^2]: b\n\n[^4]: c")
                                << QStringList{QStringLiteral("Note numbers skip 3.")};
        // The four numbers from 3 to 6 are missing and three notes exist, which is too much for a
        // gap, so nothing is said. In the next row three are missing beside four notes, and that
        // is reported.
        QTest::newRow("too many missing")
            << QStringLiteral("[^1] [^2] [^7]\n\n[^1]: a\n\n[^2]: b\n\n[^7]: c") << QStringList();
        QTest::newRow("exactly half") << QStringLiteral(
                                             "[^1] [^2] [^3] [^7]\n\n[^1]: a\n\n[^2]: b\n\n[^3]: b\n\n[^7]: c")
                                      << QStringList{QStringLiteral("Note numbers skip 4, 5, 6.")};
        QTest::newRow("1 and 3") << QStringLiteral("[^1] [^3]\n\n[^1]: a\n\n[^3]: c")
                                 << QStringList{QStringLiteral("Note numbers skip 2.")};
        QTest::newRow("a label that is no number")
            << QStringLiteral("[^1] [^2] [^a] [^9]\n\n[^1]: a\n\n[^2]: b\n\n[^a]: c\n\n[^9]: d") << QStringList();
        QTest::newRow("only zero") << QStringLiteral("[^0]\n\n[^0]: a") << QStringList();
        QTest::newRow("huge label") << QStringLiteral("[^1] [^9999999999]\n\n[^1]: a\n\n[^9999999999]: b")
                                    << QStringList();
        QTest::newRow("overflowing label")
            << QStringLiteral("[^1] [^99999999999999999999]\n\n[^1]: a\n\n[^99999999999999999999]: b") << QStringList();
    }

    void noteIssues()
    {
        QFETCH(QString, body);
        QFETCH(QStringList, messages);
        // Needs the namespace in front, because this slot has the same name and would hide the
        // function.
        QCOMPARE(messagesOf(PaperCheck::noteIssues(PaperOutline(body))), messages);
    }

    void noteIssueSeverities()
    {
        // One body raises four issues. The marker for 1 occurs twice and so does its definition,
        // note 5 has no text, and note 8 has text but no marker; its definition is paragraph 3.
        const auto issues =
            PaperCheck::noteIssues(PaperOutline(QStringLiteral("[^1] [^1] [^5]\n\n[^1]: a\n\n[^1]: b\n\n[^8]: c")));
        QCOMPARE(issues.size(), size_t(4));
        QCOMPARE(issues[0].severity, SubmissionIssue::Severity::warning);
        QCOMPARE(issues[1].severity, SubmissionIssue::Severity::problem);
        QCOMPARE(issues[2].kind, SubmissionIssue::Kind::noteWithoutDefinition);
        QCOMPARE(issues[3].kind, SubmissionIssue::Kind::definitionWithoutNote);
        QCOMPARE(issues[3].paragraph, 3);
    }

    void support()
    {
        // The introduction has 120 words and no note. Section 1 has 80 words without a note and
        // 120 with one. Section 1.1 cites note 2 twice and is followed by a table.
        const QString body = paper({QStringLiteral("## Introduction"), words(120), QStringLiteral("## 1. Aims"),
                                    words(80), words(120) + QStringLiteral(" [^1]"), QStringLiteral("### 1.1 Sub"),
                                    words(90) + QStringLiteral(" [^2] [^2]"),
                                    QStringLiteral("| t |\n|---|\n| ") + words(90) + QStringLiteral(" |"),
                                    QStringLiteral("[^1]: n"), QStringLiteral("[^2]: m")});
        const auto map = sectionSupport(PaperOutline(body));
        QCOMPARE(map.size(), size_t(3));
        // A heading "Introduction" at the very start is reported under the name of the opening.
        QCOMPARE(map[0].title, QStringLiteral("Opening"));
        QCOMPARE(map[0].unsupported.size(), size_t(1));
        QCOMPARE(map[0].unsupported.front().words, 120);
        QCOMPARE(map[1].title, QStringLiteral("1. Aims"));
        QCOMPARE(map[1].notes, QStringList{QStringLiteral("1")});
        // The 80 words without a note are too few to be listed, and the longer paragraph has its
        // note.
        QVERIFY(map[1].unsupported.empty());
        QCOMPARE(map[2].title, QStringLiteral("1.1. Sub"));
        // A note marked twice in the same paragraph is listed once.
        QCOMPARE(map[2].notes, QStringList{QStringLiteral("2")});
        // The table carries no note but must not show up as unsupported text.
        QVERIFY(map[2].unsupported.empty());
    }

    void previews_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        QTest::newRow("short, marks dropped") << QStringLiteral("*A* **b**\nc") << QStringLiteral("A b c");
        // In the text itself a star follows one backslash, and "new" follows two. An escape gives
        // up its backslash and keeps the character after it, so one star and one backslash remain.
        QTest::newRow("escaped characters kept")
            << QStringLiteral("*5\\*3* in C:\\\\new") << QStringLiteral("5*3 in C:\\new");
        // 65 letters, a blank and 4 more make exactly 70 characters, the longest text that stays
        // whole.
        const QString seventy = QString(65, u'a') + QStringLiteral(" bbbb");
        QTest::newRow("seventy stays") << seventy << seventy;
        // At 72 characters the text is cut at the last blank within the first 70. That drops
        // "bbbb" as well, although it would just have fitted.
        QTest::newRow("cut at last blank") << seventy + QStringLiteral(" c") << QString(65, u'a') + QStringLiteral("…");
        // Without a blank there is no good place to cut, so the first 70 characters are kept. The
        // ellipsis comes on top of them.
        QTest::newRow("long word cut at seventy") << QString(80, u'x') << QString(70, u'x') + QStringLiteral("…");
    }

    void previews()
    {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QCOMPARE(detail::preview(text), preview);
    }

    void issueOrderAndIdentity()
    {
        const Result result = run(
            paper({QStringLiteral("## 1 A"), QStringLiteral("TODO [^3]"), QStringLiteral("## 3 B")}), std::nullopt, 1);
        QCOMPARE(result.submissionIssues.size(), size_t(4));
        QCOMPARE(result.submissionIssues[0].kind, SubmissionIssue::Kind::overWordLimit);
        QCOMPARE(result.submissionIssues[1].kind, SubmissionIssue::Kind::placeholder);
        QCOMPARE(result.submissionIssues[2].kind, SubmissionIssue::Kind::numberingGap);
        QCOMPARE(result.submissionIssues[3].kind, SubmissionIssue::Kind::noteWithoutDefinition);
        // The identity holds the zero-based paragraph 1, while the message inside it says ¶2 for
        // the same place.
        QCOMPARE(result.submissionIssues[1].identity(), QStringLiteral("placeholder-1-Placeholder “TODO” left in ¶2."));
        // A gap belongs to no paragraph, and the identity writes that as -1. The first hyphen is
        // the separator and the second is the minus sign.
        QCOMPARE(result.submissionIssues[2].identity().left(15), QStringLiteral("numberingGap--1"));
    }

    void headingChoicesListEachLabelOnce()
    {
        const PaperOutline outline(paper({QStringLiteral("Opening words."), QStringLiteral("## 1. A"),
                                          QStringLiteral("x"), QStringLiteral("## 1. A"), QStringLiteral("y")}));
        // Two headings read "1. A", and as choices they would look the same, so the label is
        // offered once. The entries below still keep both sections apart, which makes three with
        // the opening.
        QCOMPARE(headingChoices(outline), (QStringList{QStringLiteral("Opening"), QStringLiteral("1. A")}));
        const auto entries = outlineEntries(outline);
        QCOMPARE(entries.size(), size_t(3));
        QVERIFY(entries[0].isOpening);
        QCOMPARE(entries[0].key, QStringLiteral("opening"));
        // The first "1. A" begins at paragraph 1 and ends at 2, just before the second heading at
        // 3.
        QCOMPARE(entries[1].lastParagraph, 2);
        QCOMPARE(entries[1].displayText, QStringLiteral("1. A"));
    }
};

QTEST_GUILESS_MAIN(TestPaperCheck)
#include "tst_paper_check.moc"
