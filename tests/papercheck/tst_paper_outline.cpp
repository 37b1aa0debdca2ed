/*
 * Pins down how a paper's Markdown body turns into a PaperOutline. The text is split into
 * paragraphs, each becomes a block with a kind, a word count and perhaps a label, and labelled
 * blocks open sections that list the blocks they span by index. Expected indices are positions in
 * the literal counted from 0, with the title and note definitions included. A test with a _data()
 * twin runs once per row and reads the row back with QFETCH; the others carry their own text, and
 * no state passes between them.
 */
#include "papercheck/core/PaperOutline.h"

#include <QTest>

using namespace scrivet;
using Kind = PaperOutline::Block::Kind;

class TestPaperOutline : public QObject {
    Q_OBJECT

private slots:
    void emptyBodyHasNothing()
    {
        // One body is a null string, the other only spaces and line feeds. Splitting the second
        // leaves blank pieces, which must not become blocks.
        for (const QString &body : {QString(), QStringLiteral("  \n\n \n")}) {
            const PaperOutline outline(body);
            QVERIFY(outline.blocks.empty());
            QVERIFY(outline.sections.empty());
            QVERIFY(!outline.opening);
            QCOMPARE(outline.bodyWordCount, 0);
        }
    }

    void splitsAtDoubleLineFeeds()
    {
        // Carriage returns are dropped before the split, so \r\n\r\n ends a paragraph as \n\n
        // does. Three line feeds after b leave no empty paragraph, and a line holding only spaces
        // is no break: c and d stay together.
        QCOMPARE(PaperOutline::splitParagraphs(QStringLiteral("a\r\n\r\nb\n\n\nc\n  \nd")),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c\n  \nd")}));
    }

    void ranks_data()
    {
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("rank");
        // The rank is eight times the heading level plus the depth of the number below its first
        // part. "## 2.1.1a" gives 8 * 2 + 3 = 19, the letter counting as one more part, and "###
        // 2.1" gives 8 * 3 + 1 = 25. An unnumbered heading adds nothing, so it ranks with a top
        // number of its level.
        QTest::newRow("2 Methods") << QStringLiteral("## 2 Methods") << QStringLiteral("2") << 16;
        QTest::newRow("2.1 Sampling") << QStringLiteral("## 2.1 Sampling") << QStringLiteral("2.1") << 17;
        QTest::newRow("2a Sampling") << QStringLiteral("## 2a Sampling") << QStringLiteral("2a") << 17;
        QTest::newRow("level 3") << QStringLiteral("### 2.1 Sampling") << QStringLiteral("2.1") << 25;
        QTest::newRow("2.1.1a") << QStringLiteral("## 2.1.1a Notes") << QStringLiteral("2.1.1a") << 19;
        QTest::newRow("unnumbered") << QStringLiteral("## Background") << QString() << 16;
        QTest::newRow("part two") << QStringLiteral("# Part Two") << QString() << 8;
    }

    void ranks()
    {
        QFETCH(QString, heading);
        QFETCH(QString, key);
        QFETCH(int, rank);
        // The leading words keep "# Part Two" from being the first block, where a level-1 heading
        // would be read as the title. They also form an opening, which takes the front of the
        // sections, so the heading under test is the last one.
        const PaperOutline outline(QStringLiteral("Some words first.\n\n") + heading + QStringLiteral("\n\nText."));
        const auto &section = outline.sections.back();
        QCOMPARE(section.key.value_or(QString()), key);
        QCOMPARE(section.rank, rank);
    }

    void keys_data()
    {
        QTest::addColumn<QString>("written");
        QTest::addColumn<QString>("key");
        QTest::newRow("Section 3.") << QStringLiteral("Section 3.") << QStringLiteral("3");
        // A joined pair or range comes out as its two numbers around "&", whether written with
        // "and", a dash, a comma or "&", so that different spellings of one reference compare
        // equal.
        QTest::newRow("2 and 3") << QStringLiteral("2 and 3") << QStringLiteral("2&3");
        QTest::newRow("en dash") << QStringLiteral("1–2") << QStringLiteral("1&2");
        QTest::newRow("hyphen") << QStringLiteral("2-3") << QStringLiteral("2&3");
        QTest::newRow("section sign") << QStringLiteral("§ 4") << QStringLiteral("4");
        QTest::newRow("2.1a)") << QStringLiteral("2.1a)") << QStringLiteral("2.1a");
        QTest::newRow("3 & 4") << QStringLiteral("3 & 4") << QStringLiteral("3&4");
        QTest::newRow("Part 2, 3") << QStringLiteral("Part 2, 3") << QStringLiteral("2&3");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only closing points") << QStringLiteral(".):") << QString();
    }

    void keys()
    {
        QFETCH(QString, written);
        QFETCH(QString, key);
        QCOMPARE(PaperOutline::normalizedKey(written), key);
    }

    void blockKinds()
    {
        const PaperOutline outline(QStringLiteral("# 1. The Title Line\n\n" // 0 title
                                                  "## 2. Methods\n\n" // 1 heading
                                                  "## 3 & 4 Results\n\n" // 2 heading 3&4
                                                  "## 1.Introduction\n\n" // 3 unnumbered
                                                  "####### seven marks\n\n" // 4 paragraph
                                                  "## two\nlines\n\n" // 5 paragraph
                                                  "**2.1 Sampling.** We drew [^3] and [^3].\n\n" // 6 run-in
                                                  "**2.1 Sampling.* We drew.\n\n" // 7 paragraph
                                                  "| a | b |\n|---|---|\n| c | d |\n\n" // 8 table
                                                  "# Part Two\n\n" // 9 level-1 heading
                                                  "[^3]: The note text here.")); // 10 definition
        const auto &b = outline.blocks;
        // A failed QCOMPARE returns from the test, so the indexing below stays in range.
        QCOMPARE(b.size(), size_t(11));
        QCOMPARE(b[0].kind.kind, Kind::title);
        QCOMPARE(b[0].words, 0);
        QVERIFY(!b[0].label);
        // Comparing the whole kind also checks the heading level and the note's name, where b[0]
        // checks only the tag. The extra parentheses keep the commas inside the braces from
        // splitting the macro's arguments.
        QCOMPARE(b[1].kind, (Kind{Kind::heading, 2, {}}));
        QCOMPARE(b[1].label->key, QStringLiteral("2"));
        QCOMPARE(b[1].label->numberPunctuation, QStringLiteral("."));
        QCOMPARE(b[1].label->title, QStringLiteral("Methods"));
        QCOMPARE(b[2].label->key, QStringLiteral("3&4"));
        QCOMPARE(b[2].label->title, QStringLiteral("Results"));
        // With no space after "1." the number is not taken as a key and stays part of the title.
        QVERIFY(!b[3].label->key);
        QCOMPARE(b[3].label->title, QStringLiteral("1.Introduction"));
        QCOMPARE(b[4].kind.kind, Kind::paragraph);
        QCOMPARE(b[5].kind.kind, Kind::paragraph);
        QCOMPARE(b[6].kind.kind, Kind::runInParagraph);
        QCOMPARE(b[6].label->key, QStringLiteral("2.1"));
        QCOMPARE(b[6].label->title, QStringLiteral("Sampling"));
        QCOMPARE(b[6].label->emphasis, QStringLiteral("**"));
        // The label's words are "2.1" and "Sampling."; the markers below keep one entry per use,
        // so the repeated [^3] is listed twice.
        QCOMPARE(b[6].labelWords, 2);
        QCOMPARE(b[6].markers, (QStringList{QStringLiteral("3"), QStringLiteral("3")}));
        QCOMPARE(b[7].kind.kind, Kind::paragraph);
        QCOMPARE(b[8].kind.kind, Kind::table);
        // Only the cells a, b, c and d count, not the row of dashes.
        QCOMPARE(b[8].words, 4);
        QCOMPARE(b[9].kind, (Kind{Kind::heading, 1, {}}));
        QCOMPARE(b[10].kind, (Kind{Kind::noteDefinition, 0, QStringLiteral("3")}));
        QCOMPARE(b[10].words, 0);
        // The level-1 heading does not count; the others do, heads included.
        qsizetype expected = 0;
        // The sum uses the blocks' own counts, so it tests which blocks enter the total, not how
        // their words are counted.
        for (const auto &block : b)
            expected += block.kind == Kind{Kind::heading, 1, {}} ? 0 : block.words;
        QCOMPARE(outline.bodyWordCount, expected);
        QCOMPARE(outline.sections.back().rank, 8);
    }

    // A heading's title reads as the writer's text: emphasis marks go,
    // escaped characters stay.
    void headingTitleKeepsEscapedCharacters()
    {
        // After C++ escaping the heading holds 5\*3 and a doubled backslash. The title keeps the
        // escaped star and one backslash, while the bare stars around Rates go.
        const PaperOutline outline(QStringLiteral("## 2. *Rates* of 5\\*3 \\\\ more\n\nWords."));
        const auto &heading = outline.blocks.at(0);
        QCOMPARE(heading.kind, (Kind{Kind::heading, 2, {}}));
        QCOMPARE(heading.label->key, QStringLiteral("2"));
        QCOMPARE(heading.label->title, QStringLiteral("Rates of 5*3 \\ more"));
    }

    void closingWordCountLineCountsNothing()
    {
        // The count line is still the closing one although a note definition follows it. At the
        // top of a body the same words are ordinary text and count as three.
        const PaperOutline outline(QStringLiteral("One two three.\n\n**Word count: 3**\n\n[^1]: A note."));
        QCOMPARE(outline.blocks[1].words, 0);
        QCOMPARE(outline.bodyWordCount, 3);
        const PaperOutline earlier(QStringLiteral("Word count: 3\n\nOne two three."));
        QCOMPARE(earlier.blocks[0].words, 3);
    }

    void sectionsNest()
    {
        const PaperOutline outline(QStringLiteral("## 2. Methods\n\nText.\n\n## 2.1 Sampling\n\nMore text here.\n\n"
                                                  "## 3. Results\n\nDone."));
        QVERIFY(!outline.opening);
        QCOMPARE(outline.sections.size(), size_t(3));
        // A section runs until a heading of the same or lower rank: 2.1 (17) nests in 2 (16), and
        // 3 (16) ends both. Its words leave out the headings, so "Text." and "More text here."
        // make 1 + 3 = 4.
        QCOMPARE(outline.sections[0].blocks, (std::vector<int>{0, 1, 2, 3}));
        QCOMPARE(outline.sections[0].words, 4);
        QCOMPARE(outline.sections[0].displayTitle(), QStringLiteral("2. Methods"));
        QCOMPARE(outline.sections[1].blocks, (std::vector<int>{2, 3}));
    }

    void openings_data()
    {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::newRow("title, introduction text, numbered heading")
            << QStringLiteral("# Title\n\nAn unheaded introduction.\n\n## 1. Aims\n\nText.") << 1 << 1;
        // The abstract is passed over: the opening starts at the Introduction heading, block 3,
        // and takes that heading and its paragraph.
        QTest::newRow("abstract then introduction heading")
            << QStringLiteral(
                   "# Title\n\n## Abstract\n\nShort.\n\n## Introduction\n\nOpening words.\n\n## 1. Aims\n\nT.")
            << 3 << 2;
        QTest::newRow("no words before the first numbered heading")
            << QStringLiteral("# Title\n\n## 1. Aims\n\nText.") << -1 << 0;
        QTest::newRow("unnumbered paper stops at its first heading")
            << QStringLiteral("Lead words.\n\n## Background\n\nMore.") << 0 << 1;
        // With no numbered heading to stop it, the opening runs on past Background through blocks
        // 0 to 3 and leaves out the note definition.
        QTest::newRow("unnumbered paper with an introduction runs to the notes")
            << QStringLiteral("## Introduction\n\nWords.\n\n## Background\n\nMore.\n\n[^1]: Note.") << 0 << 4;
    }

    void openings()
    {
        QFETCH(QString, body);
        QFETCH(int, first);
        QFETCH(int, count);
        const PaperOutline outline(body);
        // A first block of -1 in the row stands for a paper without an opening.
        if (first < 0) {
            QVERIFY(!outline.opening);
            return;
        }
        QVERIFY(outline.opening);
        QCOMPARE(outline.opening->firstBlock, first);
        QCOMPARE(static_cast<int>(outline.opening->blocks.size()), count);
        QCOMPARE(outline.sections.front(), *outline.opening);
        QCOMPARE(outline.opening->displayTitle(), QStringLiteral("Opening"));
    }

    void runInSectionEndsAtNextRunIn()
    {
        const PaperOutline outline(QStringLiteral(
            "## 1 Aims\n\n*1a. First.* Words here.\n\nMore words.\n\n*1b. Second.* Others.\n\n## 2 Next"));
        // The unlabelled "More words." belongs to 1a until 1b begins. The label's own words are
        // left out of the count, which leaves "Words here." and "More words.", four in all.
        QCOMPARE(outline.sections[1].blocks, (std::vector<int>{1, 2}));
        QCOMPARE(outline.sections[1].words, 4);
        QCOMPARE(outline.sections[2].blocks, (std::vector<int>{3}));
        QCOMPARE(outline.sections[0].blocks, (std::vector<int>{0, 1, 2, 3}));
    }
};

// The outline needs only strings, so a core application without a display is enough.
QTEST_GUILESS_MAIN(TestPaperOutline)
#include "tst_paper_outline.moc"
