/*
 * Checks the rows that an outline view shows for a paper and the lookups made on them. rowsOf()
 * takes a body through PaperOutline, outlineEntries() and buildRows(), and the tests then examine
 * depth, budget, word label, current row and finding counts. Paragraph numbers count from zero,
 * with headings and note definitions included, so the expected values depend on the exact layout
 * of each test body.
 */
#include "papercheck/core/OutlineNavigator.h"
#include "papercheck/core/PaperCheck.h"

#include <QLocale>
#include <QTest>

using namespace scrivet;
using namespace scrivet::OutlineNavigator;

namespace {

std::vector<Row> rowsOf(const QString &body, const std::vector<PaperCheck::BudgetStatus> &budgets = {})
{
    return buildRows(PaperCheck::outlineEntries(PaperOutline(body)), budgets);
}

PaperCheck::BudgetStatus status(PaperCheck::BudgetStatus::Status s, int paragraph, qint64 delta = 0)
{
    PaperCheck::BudgetStatus st;
    st.status = s;
    st.paragraph = paragraph;
    st.delta = delta;
    return st;
}

} // namespace

class TestOutlineNavigator : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once before the other slots. The labels with a thousands separator, such
    // as "1,240 words", depend on the default locale set here.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void onlyAnOpeningGivesNoRows()
    {
        // Text without a heading has nothing to navigate to. As soon as one heading follows, the
        // text before it gets a row of its own.
        QVERIFY(rowsOf(QStringLiteral("Just words.\n\nMore words.")).empty());
        const auto rows = rowsOf(QStringLiteral("Lead.\n\n## 1. Aims\n\nText."));
        QCOMPARE(rows.size(), size_t(2));
        QVERIFY(rows[0].isOpening);
        QCOMPARE(rows[0].title, QStringLiteral("Opening"));
        QCOMPARE(rows[0].depth, 0);
    }

    void openingAtAnIntroductionHeadingIsDropped()
    {
        const auto rows = rowsOf(QStringLiteral("## Introduction\n\nWords.\n\n## 1. Aims\n\nText."));
        // Two rows, not three: an introduction heading at the very start takes the place of the
        // opening row.
        QCOMPARE(rows.size(), size_t(2));
        QCOMPARE(rows[0].title, QStringLiteral("Introduction"));
        QVERIFY(!rows[0].isOpening);
    }

    void depths()
    {
        const auto rows =
            rowsOf(QStringLiteral("## 1 A\n\nx\n\n## 1.1 B\n\n**1.1a Run.** In.\n\n## 2 C\n\ny\n\n## 3 D"));
        std::vector<int> depths;
        for (const Row &row : rows)
            depths.push_back(row.depth);
        // Depth follows the section number and not the Markdown level: "1" and "1.1" are both
        // level-2 headings but get 0 and 1. The run-in label 1.1a goes one deeper, to 2.
        QCOMPARE(depths, (std::vector<int>{0, 1, 2, 0, 0}));
    }

    void budgetsOnRows()
    {
        using S = PaperCheck::BudgetStatus::Status;
        // A budget attaches to the row with the same paragraph; "## 2 B" is paragraph 2. The
        // status that was not found also carries paragraph 0 and must not land on the first row.
        // Of the two statuses for paragraph 2, the first one wins.
        const auto rows = rowsOf(QStringLiteral("## 1 A\n\nx\n\n## 2 B\n\ny"),
                                 {status(S::notFound, 0), status(S::over, 2, 12), status(S::under, 2, -60)});
        QVERIFY(!rows[0].budget);
        QCOMPARE(rows[1].budget->status, S::over);
    }

    void wordsLabels_data()
    {
        using S = PaperCheck::BudgetStatus::Status;
        QTest::addColumn<qsizetype>("words");
        QTest::addColumn<int>("statusIndex"); // -1 none
        QTest::addColumn<int>("delta");
        QTest::addColumn<QString>("label");
        QTest::newRow("one") << qsizetype(1) << -1 << 0 << QStringLiteral("1 word");
        QTest::newRow("zero") << qsizetype(0) << -1 << 0 << QStringLiteral("0 words");
        // The delta is negative here, but the label drops the sign because "under" already says
        // it.
        QTest::newRow("under") << qsizetype(1240) << int(S::under) << -60 << QStringLiteral("1,240 words · 60 under");
        QTest::newRow("within") << qsizetype(300) << int(S::within) << 0 << QStringLiteral("300 words · within budget");
        QTest::newRow("over") << qsizetype(512) << int(S::over) << 12 << QStringLiteral("512 words · 12 over");
        QTest::newRow("not found") << qsizetype(5) << int(S::notFound) << 0 << QStringLiteral("5 words");
    }

    void wordsLabels()
    {
        QFETCH(qsizetype, words);
        QFETCH(int, statusIndex);
        QFETCH(int, delta);
        QFETCH(QString, label);
        Row row;
        row.words = words;
        // An index of -1 leaves the budget unset. The "not found" row does set one, and its label
        // must still show the words alone.
        if (statusIndex >= 0)
            row.budget = status(static_cast<PaperCheck::BudgetStatus::Status>(statusIndex), 0, delta);
        QCOMPARE(row.wordsLabel(), label);
    }

    void currentRows()
    {
        const auto rows = rowsOf(QStringLiteral("## 1 A\n\nx\n\n## 2 B\n\ny\n\n## 2.1 C\n\nz\n\nw\n\n[^1]: n"));
        // Paragraph 6 lies in section 2 and also in 2.1, and the innermost row wins. With value_or
        // a missing row shows up as a failed comparison, not as access to an empty optional.
        QCOMPARE(currentRow(rows, 6).value_or(Row{}).title, QStringLiteral("2.1. C"));
        QCOMPARE(currentRow(rows, 3).value_or(Row{}).title, QStringLiteral("2. B"));
        QVERIFY(!currentRow(rows, 7)); // the note definition lies after every row
        QVERIFY(!currentRow(rows, std::nullopt));
    }

    void findings()
    {
        const QString body =
            QStringLiteral("## 1 A\n\nx\n\n## 2 B\n\ny\n\n## 2.1 C\n\nz\n\nw [^4]\n\nv [^4]\n\n[^4]: n");
        const auto rows = rowsOf(body);
        // The first finding names a paragraph and the second a note, which is traced to its first
        // marker. The other two, one without a place and one past the end, count nowhere.
        const auto counts = findingCounts(
            rows, {{7, std::nullopt}, {std::nullopt, 4}, {std::nullopt, std::nullopt}, {99, std::nullopt}}, body);
        // 2.1 runs from ¶4 to ¶7 and 2 holds it; note 4 is first cited in ¶6.
        QCOMPARE(counts.at(4), 2);
        // Keys are the paragraphs where the rows start. Section 2 begins at paragraph 2 and
        // includes the findings of 2.1.
        QCOMPARE(counts.at(2), 2);
        // A row without findings has no entry, in place of an entry of zero.
        QVERIFY(!counts.contains(0));
        QVERIFY(findingCounts({}, {{1, std::nullopt}}, body).empty());
    }
};

QTEST_GUILESS_MAIN(TestOutlineNavigator)
#include "tst_outline_navigator.moc"
