/*
 * Checks how a draft body is cut into critique sections and how a section is then described: its
 * text, its limit on findings, its budget sentence and its title with a word count. Scopes hold
 * zero-based, inclusive paragraph indices. Inputs are built from repeated words so that their
 * lengths are exact. Qt Test runs a slot that has a _data partner once per row, and the column
 * names there must match the names in QFETCH.
 */
#include "critique/engine/CritiqueSections.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::CritiqueSections;

namespace {

// The words are joined by single spaces with no blank line, so the result is one paragraph of
// exactly n words; 0 gives an empty string.
QString sectionWords(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list.append(QStringLiteral("word"));
    return list.join(u' ');
}

// Every status gets a budget of exactly 300 words. Nothing here derives delta, so a caller must
// pass one that agrees with the count: 180 words go with 180 - 300 = -120.
PaperCheck::BudgetStatus status(PaperCheck::BudgetStatus::Status status, std::optional<int> paragraph,
                                qint64 sectionWords, qint64 delta)
{
    PaperCheck::BudgetStatus s;
    s.status = status;
    s.paragraph = paragraph;
    s.words = sectionWords;
    s.delta = delta;
    s.budget.minWords = 300;
    s.budget.maxWords = 300;
    return s;
}

} // namespace

class tst_sections : public QObject {
    Q_OBJECT

private slots:
    void sectionsOfBody_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QList<CritiqueSectionScope>>("scopes");
        // Without headings the body is split by length: 300 + 350 = 650 words fill Part 1, and the
        // last 50 words become Part 2, which starts and ends at paragraph 2.
        QTest::newRow("runs") << sectionWords(300) + QStringLiteral("\n\n") + sectionWords(350) +
                QStringLiteral("\n\n") + sectionWords(50)
                              << QList<CritiqueSectionScope>{{QStringLiteral("Part 1"), 0, 1},
                                                             {QStringLiteral("Part 2"), 2, 2}};
        QTest::newRow("one short run") << sectionWords(500) + QStringLiteral("\n\n") + sectionWords(50)
                                       << QList<CritiqueSectionScope>{};
        // Headings take an index of their own: "Before." is 0, "## Methods" 1, "M." 2, "##
        // Results" 3, and the two R paragraphs are 4 and 5.
        QTest::newRow("opening and two headings")
            << QStringLiteral("Before.\n\n## Methods\n\nM.\n\n## Results\n\nR one.\n\nR two.")
            << QList<CritiqueSectionScope>{{QStringLiteral("Opening"), 0, 0},
                                           {QStringLiteral("Methods"), 1, 2},
                                           {QStringLiteral("Results"), 3, 5}};
        // One heading gives no sections, and its presence also rules out the split by length,
        // although 1400 words follow it.
        QTest::newRow("single heading, no runs tried")
            << QStringLiteral("## Methods\n\n") + sectionWords(700) + QStringLiteral("\n\n") + sectionWords(700)
            << QList<CritiqueSectionScope>{};
    }
    void sectionsOfBody()
    {
        QFETCH(QString, body);
        QFETCH(QList<CritiqueSectionScope>, scopes);
        QCOMPARE(sections(body), scopes);
    }

    void text_data()
    {
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QString>("text");
        // A range is clipped to the paragraphs that exist: -3 to 0 leaves paragraph 0, and 1 to 9
        // stops at paragraph 2.
        QTest::newRow("negative first") << qint64(-3) << qint64(0) << QStringLiteral("A");
        QTest::newRow("beyond last") << qint64(1) << qint64(9) << QStringLiteral("B\n\nC");
        QTest::newRow("inverted") << qint64(2) << qint64(1) << QString();
    }
    void text()
    {
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(QString, text);
        // The four newlines after A add no empty paragraph, so B has index 1 and C index 2.
        QCOMPARE(sectionText(QStringLiteral("A\n\n\n\nB\n\nC"), first, last), text);
        QCOMPARE(sectionText(QString(), first, last), QString());
    }

    void ceiling_data()
    {
        QTest::addColumn<qint64>("words");
        QTest::addColumn<int>("ceiling");
        // The rows fit one finding per 250 words, rounded and held between 3 and 8: 874 / 250 is
        // just under 3.5 and gives 3, 875 / 250 is 3.5 and gives 4, and 10000 stops at 8.
        QTest::newRow("negative") << qint64(-10) << 3;
        QTest::newRow("0") << qint64(0) << 3;
        QTest::newRow("874") << qint64(874) << 3;
        QTest::newRow("875") << qint64(875) << 4;
        QTest::newRow("1875") << qint64(1875) << 8;
        QTest::newRow("10000") << qint64(10000) << 8;
    }
    void ceiling()
    {
        QFETCH(qint64, words);
        QFETCH(int, ceiling);
        QCOMPARE(findingsCeiling(words), ceiling);
    }

    void budget_data()
    {
        using S = PaperCheck::BudgetStatus::Status;
        QTest::addColumn<QList<PaperCheck::BudgetStatus>>("statuses");
        QTest::addColumn<std::optional<QString>>("phrase");
        QTest::newRow("under") << QList{status(S::under, 4, 180, -120)}
                               << std::optional<QString>(
                                      QStringLiteral("180 words of prose, under the budget by 120 words"));
        // The notFound entry names paragraph 4 too, so it is its status that rules it out. Of the
        // two entries left, the earlier one supplies the sentence.
        QTest::newRow("not found skipped, first wins")
            << QList{status(S::notFound, 4, 0, 0), status(S::within, 4, 300, 0), status(S::over, 4, 400, 100)}
            << std::optional<QString>(QStringLiteral("300 words of prose, within the budget"));
        QTest::newRow("over") << QList{status(S::over, 4, 1400, 1100)}
                              << std::optional<QString>(
                                     QStringLiteral("1400 words of prose, over the budget by 1100 words"));
        QTest::newRow("other paragraph") << QList{status(S::within, 5, 300, 0)} << std::optional<QString>();
    }
    void budget()
    {
        QFETCH(QList<PaperCheck::BudgetStatus>, statuses);
        QFETCH(std::optional<QString>, phrase);
        PaperCheck::Result check;
        check.budgets.assign(statuses.begin(), statuses.end());
        const std::optional<QString> line = budgetLine(4, check);
        // A mismatch makes QCOMPARE leave the slot, so line is known to hold a value before it is
        // dereferenced below.
        QCOMPARE(line.has_value(), phrase.has_value());
        if (phrase) {
            QVERIFY2(line->startsWith(QStringLiteral("Section budget from the brief: ")), qPrintable(*line));
            QVERIFY2(line->endsWith(QStringLiteral(" words. This section runs ") + *phrase + u'.'), qPrintable(*line));
        }
        QCOMPARE(budgetLine(4, std::nullopt), std::nullopt);
    }

    void titleWithCount_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("label");
        QTest::newRow("one") << QStringLiteral("Hello") << QStringLiteral("Methods \u00b7 1 word");
        QTest::newRow("none") << QString() << QStringLiteral("Methods \u00b7 0 words");
        QTest::newRow("grouped") << sectionWords(1204) << QStringLiteral("Methods \u00b7 1,204 words");
    }
    void titleWithCount()
    {
        QFETCH(QString, body);
        QFETCH(QString, label);
        // The locale is passed explicitly so that the comma in 1,204 does not depend on the
        // machine's settings.
        QCOMPARE(titleWithWordCount({QStringLiteral("Methods"), 0, 0}, body,
                                    QLocale(QLocale::English, QLocale::UnitedStates)),
                 label);
    }

    void fromOneBased()
    {
        DraftScopeInference::Section section;
        section.title = QStringLiteral("2. Methods");
        section.paragraphs = {4, 9};
        // Draft sections count paragraphs from 1 and scopes from 0, so 4 to 9 becomes 3 to 8; the
        // title keeps its "2. " prefix.
        QCOMPARE(fromDraftSection(section), (CritiqueSectionScope{QStringLiteral("2. Methods"), 3, 8}));
    }
};

QTEST_GUILESS_MAIN(tst_sections)
#include "tst_sections.moc"
