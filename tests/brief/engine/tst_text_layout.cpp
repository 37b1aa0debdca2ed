#include "brief/engine/BriefTextLayout.h"

#include <QTest>

using namespace scrivet;

using LayoutBlock = BriefTextLayout::Block;
using Blocks = std::vector<LayoutBlock>;
using Items = std::vector<BriefTextLayout::ListItem>;
using Rows = std::vector<QStringList>;
using OptionalLevel = std::optional<qint64>;
using OptionalCells = std::optional<QStringList>;

namespace {

LayoutBlock heading(qint64 id, qint64 level, const QString &text)
{
    return {id, LayoutBlock::Heading{level}, text};
}

LayoutBlock pageBreak(qint64 id, qint64 page)
{
    return {id, LayoutBlock::PageBreak{page}, {}};
}

LayoutBlock layoutParagraph(qint64 id, const QString &text)
{
    return {id, LayoutBlock::Paragraph{}, text};
}

LayoutBlock list(qint64 id, Items items)
{
    return {id, LayoutBlock::List{std::move(items)}, {}};
}

LayoutBlock table(qint64 id, Rows rows)
{
    return {id, LayoutBlock::Table{std::move(rows)}, {}};
}

} // namespace

class TestBriefTextLayout : public QObject {
    Q_OBJECT

private slots:
    void layout_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Blocks>("blocks");

        QTest::newRow("empty") << "" << Blocks{};
        QTest::newRow("blank lines only") << "\n  \n\t\n" << Blocks{};
        QTest::newRow("a single form feed") << "\f" << Blocks{pageBreak(0, 2)};
        QTest::newRow("two pages") << "Aims\fMethod"
                                   << Blocks{heading(0, 3, "Aims"), pageBreak(1, 2), heading(2, 3, "Method")};
        QTest::newRow("an empty page keeps its break")
            << "One.\f\fThree."
            << Blocks{layoutParagraph(0, "One."), pageBreak(1, 2), pageBreak(2, 3), layoutParagraph(3, "Three.")};
        QTest::newRow("Windows line ends")
            << "First line,\r\nsecond line.\r\n\r\nNext."
            << Blocks{layoutParagraph(0, "First line,\nsecond line."), layoutParagraph(1, "Next.")};
        QTest::newRow("a bullet list") << "- one\n- two"
                                       << Blocks{list(0, {{0, "\u2022", "one"}, {0, "\u2022", "two"}})};
        QTest::newRow("nested numbered items")
            << "1) one\n  2) two\n    3) three"
            << Blocks{list(0, {{0, "1)", "one"}, {1, "2)", "two"}, {2, "3)", "three"}})};
        QTest::newRow("letter markers of either case")
            << "a. first\nB) second" << Blocks{list(0, {{0, "a.", "first"}, {0, "B)", "second"}})};
        QTest::newRow("a list line and a plain line") << "- one\nplain" << Blocks{layoutParagraph(0, "- one\nplain")};
        QTest::newRow("one numbered line is a heading, two are a list")
            << "1. Scope\n\n1. Scope\n2. Aims"
            << Blocks{heading(0, 2, "1. Scope"), list(1, {{0, "1.", "Scope"}, {0, "2.", "Aims"}})};
        QTest::newRow("a table") << "| a | b |\n|---|:-:|\n| 1 | 2 |" << Blocks{table(0, {{"a", "b"}, {"1", "2"}})};
        QTest::newRow("an escaped bar") << "| a \\| b |" << Blocks{table(0, {{"a | b"}})};
        QTest::newRow("a dashed cell beside a blank one") << "| --- | |" << Blocks{table(0, {{"---", ""}})};
        QTest::newRow("separator rows only") << "|---|\n|:-:|" << Blocks{table(0, {})};
        QTest::newRow("a single bar") << "|" << Blocks{table(0, {QStringList{}})};
        QTest::newRow("Markdown headings")
            << "# Aims\n\n###### Deep\n\n#Aims\n\n####### Too deep"
            << Blocks{heading(0, 1, "Aims"), heading(1, 6, "Deep"), layoutParagraph(2, "#Aims"),
                      layoutParagraph(3, "####### Too deep")};
    }

    void layout()
    {
        QFETCH(QString, text);
        QTEST(BriefTextLayout::blocks(text), "blocks");
    }

    void headingLevels_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<OptionalLevel>("level");
        QTest::newRow("capitals") << "INTRODUCTION" << OptionalLevel{1};
        QTest::newRow("a chapter") << "Chapter 2 Methods" << OptionalLevel{1};
        QTest::newRow("an appendix letter in capitals") << "APPENDIX c" << OptionalLevel{1};
        QTest::newRow("a part in roman numerals") << "Part IV" << OptionalLevel{1};
        QTest::newRow("a number") << "3 Results" << OptionalLevel{2};
        QTest::newRow("two numbers joined") << "5 & 6 Results" << OptionalLevel{2};
        QTest::newRow("a dotted number") << "3.1 Scope" << OptionalLevel{3};
        QTest::newRow("a dotted number with a stop") << "3.1. Scope" << OptionalLevel{3};
        QTest::newRow("a number and a letter") << "2a Background" << OptionalLevel{3};
        QTest::newRow("a short phrase") << "Assessment criteria" << OptionalLevel{3};
        QTest::newRow("a note") << "Note the deadline" << OptionalLevel{};
        QTest::newRow("a sentence") << "The essay is due soon." << OptionalLevel{};
        QTest::newRow("a colon") << "Submission:" << OptionalLevel{};
        QTest::newRow("capitals with a colon") << "SUBMISSION:" << OptionalLevel{1};
        QTest::newRow("fifteen words")
            << "One two three four five six seven eight nine ten eleven twelve thirteen fourteen fifteen"
            << OptionalLevel{};
        QTest::newRow("111 characters") << "A" + QString(110, u'a') << OptionalLevel{};
        QTest::newRow("a lower-case start") << "results in brief" << OptionalLevel{};
    }

    void headingLevels()
    {
        QFETCH(QString, line);
        QTEST(BriefTextLayout::headingLevel(line), "level");
    }

    void tableCells_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<OptionalCells>("cells");
        QTest::newRow("cells") << "| a | b |" << OptionalCells{{"a", "b"}};
        QTest::newRow("without outer bars") << "a | b" << OptionalCells{{"a", "b"}};
        QTest::newRow("a separator") << "| :-- | --: |" << OptionalCells{};
        QTest::newRow("an empty inner cell") << "| a || b |" << OptionalCells{{"a", "", "b"}};
    }

    void tableCells()
    {
        QFETCH(QString, line);
        QTEST(BriefTextLayout::tableCells(line), "cells");
    }

    void theOutline()
    {
        const Blocks blocks =
            BriefTextLayout::blocks(QStringLiteral("# Brief\n\nSome text here.\f2 Method\n\n- a\n- b"));
        const std::vector<BriefTextLayout::OutlineEntry> expected{{0, 1, "Brief"}, {3, 2, "2 Method"}};
        QCOMPARE(BriefTextLayout::outline(blocks), expected);
        QVERIFY(BriefTextLayout::outline({}).empty());
    }

    void lineRuns()
    {
        const QList<QStringList> runs = BriefTextLayout::splitAtBlankLines({"", " \t", "a", " b", "", "", "c", "\t"});
        QCOMPARE(runs, (QList<QStringList>{{"a", " b"}, {"c"}}));
        QVERIFY(BriefTextLayout::splitAtBlankLines({}).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestBriefTextLayout)
#include "tst_text_layout.moc"
