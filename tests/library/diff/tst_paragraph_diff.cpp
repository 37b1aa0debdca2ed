/*
 * Checks how two texts are aligned paragraph by paragraph, and the counts, summary and word ranges
 * drawn from such a comparison. Most tests are tables: a slot ending in "_data" fills the rows,
 * and the slot without that ending reads them by column name. Alignments are turned into short
 * strings by shape(), so a row can state the whole expected result, while checkInvariants() looks
 * at what must hold for every alignment. The edit script and the cell cap are tested through the
 * functions in detail.
 */
#include "library/diff/ParagraphDiff.h"
#include "library/diff/ParagraphDiff_p.h"

#include <QTest>

using namespace scrivet;
using Kind = ParagraphDiff::HunkKind;

namespace {

// A pair written compactly: kind letter, left index, right index (-1 when
// absent), e.g. "=0,0", "~1,2", "-3", "+4".
QStringList shape(const QList<ParagraphDiff::AlignedPair> &pairs)
{
    QStringList out;
    for (const auto &pair : pairs) {
        // The kind decides which index may be read: identical and modified pairs need both, a
        // removed one only the left, an added one only the right. Reading an optional without a
        // value is undefined, so a pair with the wrong kind could fail here instead of in the
        // comparison.
        switch (pair.kind) {
        case Kind::identical: out.append(QStringLiteral("=%1,%2").arg(*pair.leftIndex).arg(*pair.rightIndex)); break;
        case Kind::modified: out.append(QStringLiteral("~%1,%2").arg(*pair.leftIndex).arg(*pair.rightIndex)); break;
        case Kind::removed: out.append(QStringLiteral("-%1").arg(*pair.leftIndex)); break;
        case Kind::added: out.append(QStringLiteral("+%1").arg(*pair.rightIndex)); break;
        }
    }
    return out;
}

// Joins numbered words with single spaces: words(10, 3) gives "w10 w11 w12". Ranges that do not
// overlap therefore give paragraphs with no word in common.
QString words(int from, int count, const QString &stem = QStringLiteral("w"))
{
    QStringList list;
    for (int k = 0; k < count; ++k)
        list.append(stem + QString::number(from + k));
    return list.join(u' ');
}

// Every paragraph in exactly one pair, indices strictly increasing, ids
// without gaps.
void checkInvariants(const QList<ParagraphDiff::AlignedPair> &pairs, int n, int m)
{
    // Both sides start at -1 so that index 0 passes the first check. Indices that strictly rise
    // and are seen n times cannot hold a repeat. A failed check leaves only this helper, and the
    // calling test goes on with its next line.
    int left = -1, right = -1, seenLeft = 0, seenRight = 0;
    for (int k = 0; k < pairs.size(); ++k) {
        QCOMPARE(pairs.at(k).id, k);
        if (pairs.at(k).leftIndex) {
            QVERIFY(*pairs.at(k).leftIndex > left);
            left = *pairs.at(k).leftIndex;
            ++seenLeft;
        }
        if (pairs.at(k).rightIndex) {
            QVERIFY(*pairs.at(k).rightIndex > right);
            right = *pairs.at(k).rightIndex;
            ++seenRight;
        }
    }
    QCOMPARE(seenLeft, n);
    QCOMPARE(seenRight, m);
}

} // namespace

class TestParagraphDiff : public QObject {
    Q_OBJECT

private slots:
    void align_data()
    {
        QTest::addColumn<QStringList>("earlier");
        QTest::addColumn<QStringList>("later");
        QTest::addColumn<QStringList>("expected");

        const QString ten = QStringLiteral("one two three four five six seven eight nine ten");
        QTest::newRow("both empty") << QStringList() << QStringList() << QStringList();
        QTest::newRow("all added") << QStringList() << QStringList{"a", "b", "c"} << QStringList{"+0", "+1", "+2"};
        QTest::newRow("all removed") << QStringList{"a", "b"} << QStringList() << QStringList{"-0", "-1"};
        QTest::newRow("equal") << QStringList{"a", "b", "c"} << QStringList{"a", "b", "c"}
                               << QStringList{"=0,0", "=1,1", "=2,2"};
        // Runs of spaces, a single line break and spaces at the ends do not count as a change, so
        // all three pairs are identical and not modified.
        QTest::newRow("spacing only") << QStringList{"a  b", "c\nd", "e "} << QStringList{"a b", "c d", " e"}
                                      << QStringList{"=0,0", "=1,1", "=2,2"};
        // The same letter written as one code point and as e with a combining accent. The two
        // strings differ unit by unit but must compare as equal.
        QTest::newRow("canonical equivalence") << QStringList{QString::fromUtf8("caf\xc3\xa9")}
                                               << QStringList{QString::fromUtf8("cafe\xcc\x81")} << QStringList{"=0,0"};
        // Nine of the ten words are kept, enough for the two to be one revised paragraph. In the
        // next row the paragraphs share no word, so the result is one removed and one added.
        QTest::newRow("one word changed")
            << QStringList{"x", ten, "y"} << QStringList{"x", QString(ten).replace("five", "5"), "y"}
            << QStringList{"=0,0", "~1,1", "=2,2"};
        QTest::newRow("rewritten") << QStringList{"x", "the cat sat on the mat", "y"}
                                   << QStringList{"x", "a dog ran far away today", "y"}
                                   << QStringList{"=0,0", "-1", "+1", "=2,2"};
        // A move is not recognised as such. Pairs may not cross, so the longer run B, C is kept
        // and A is shown as removed at the start and added at the end.
        QTest::newRow("first moved to the end") << QStringList{"A a", "B b", "C c"} << QStringList{"B b", "C c", "A a"}
                                                << QStringList{"-0", "=1,0", "=2,1", "+2"};
        QTest::newRow("second copy removed") << QStringList{"X", "X"} << QStringList{"X"} << QStringList{"=0,0", "-1"};
        // Both later copies fit the earlier paragraph equally well. The first one gets the pair
        // and the second counts as added, so that equal scores always give the same result.
        QTest::newRow("first equal candidate pairs")
            << QStringList{"k", "red blue green", "z"}
            << QStringList{"k", "red blue green gold", "red blue green gold", "z"}
            << QStringList{"=0,0", "~1,1", "+2", "=2,3"};
        QTest::newRow("removed before added between pairs")
            << QStringList{"k", "gone away now", "red blue green", "z"}
            << QStringList{"k", "brand new text", "red blue green gold", "z"}
            << QStringList{"=0,0", "-1", "+1", "~2,2", "=3,3"};
        // The two differ even with spacing evened out, so they are not identical, and without a
        // letter there is no word by which they could be paired as a revision.
        QTest::newRow("no letters never pair") << QStringList{"k", "* * *", "z"} << QStringList{"k", "***", "z"}
                                               << QStringList{"=0,0", "-1", "+1", "=2,2"};
    }

    void align()
    {
        QFETCH(QStringList, earlier);
        QFETCH(QStringList, later);
        QFETCH(QStringList, expected);
        const auto pairs = ParagraphDiff::align(earlier, later);
        QCOMPARE(shape(pairs), expected);
        checkInvariants(pairs, int(earlier.size()), int(later.size()));
        // The texts in a pair must be the ones passed in, not the evened-out form used for
        // comparing. In the "spacing only" row the left text keeps both spaces of "a  b".
        for (const auto &pair : pairs) {
            if (pair.leftIndex)
                QCOMPARE(*pair.leftText, earlier.at(*pair.leftIndex));
            if (pair.rightIndex)
                QCOMPARE(*pair.rightText, later.at(*pair.rightIndex));
        }
    }

    // Above 40,000 cells only later paragraphs within 30 of the proportional
    // position are scored; at exactly 40,000 every position is.
    void band_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<int>("removedAt");
        QTest::addColumn<int>("partnerOffset");
        QTest::addColumn<bool>("paired");
        // 250 x 250 is 62,500 cells, so the band applies. Both sides are equally long, so the
        // proportional position of 100 is 100: a partner at 131 or 69 is 31 away and missed, one
        // at 130 is just inside. 200 x 200 is exactly 40,000, where a partner 150 away is still
        // found.
        QTest::newRow("250 x 250, 31 away") << 250 << 100 << 31 << false;
        QTest::newRow("250 x 250, 30 away") << 250 << 100 << 30 << true;
        QTest::newRow("250 x 250, 31 before") << 250 << 100 << -31 << false;
        QTest::newRow("200 x 200, 150 away") << 200 << 20 << 150 << true;
    }

    void band()
    {
        QFETCH(int, size);
        QFETCH(int, partnerOffset);
        QFETCH(int, removedAt);
        QFETCH(bool, paired);
        // The equal "k" at the start and "z" at the end are matched first, which leaves a gap of
        // exactly size x size between them. They also shift every index in the gap by 1.
        QStringList earlier{QStringLiteral("k")}, later{QStringLiteral("k")};
        for (int k = 0; k < size; ++k) {
            // Each filler has words of its own, different on the two sides, so none can pair by
            // chance and only the planted partner is left to find.
            earlier.append(QStringLiteral("r%1 alpha%1").arg(k));
            later.append(QStringLiteral("q%1 beta%1").arg(k));
        }
        // The partner repeats the whole earlier paragraph and adds one word. In the first row
        // earlier 101 belongs to later 132, so the pair looked for is "~101,132". The sum of
        // removedAt and partnerOffset has to stay from 0 to size - 1, or this would write over "k"
        // or past the end.
        later[1 + removedAt + partnerOffset] = earlier.at(1 + removedAt) + QStringLiteral(" extra");
        earlier.append(QStringLiteral("z"));
        later.append(QStringLiteral("z"));
        const QStringList pairs = shape(ParagraphDiff::align(earlier, later));
        const QString pair = QStringLiteral("~%1,%2").arg(1 + removedAt).arg(1 + removedAt + partnerOffset);
        QCOMPARE(pairs.contains(pair), paired);
    }

    void cellCapKeepsResultsAndBoundsTheTable()
    {
        // Under the cap the pieces give the same pairs as the whole gap; above
        // it every paragraph is still in exactly one op, in order.
        QStringList earlier, later;
        // The gap is given as lists of indices into the two texts. Here they cover everything, so
        // position and index are the same.
        QList<int> left, right;
        for (int k = 0; k < 60; ++k) {
            earlier.append(words(k * 10, 8) + QStringLiteral(" old"));
            later.append(words(k * 10, 8) + QStringLiteral(" new"));
            left.append(k);
            right.append(k);
        }
        // The whole gap is 60 x 60 = 3,600 cells, far above the cap of 400 used next. Each
        // paragraph shares eight of its nine words with its partner and none with another, so
        // cutting the gap into pieces must not change a pair.
        const auto whole = detail::alignGap(left, right, earlier, later);
        const auto capped = detail::alignGap(left, right, earlier, later, 400);
        QCOMPARE(whole.size(), 60);
        QCOMPARE(capped, whole);
        // The sides are now unequal, 60 against 45, and the cap is tighter still. Which paragraphs
        // pair up is left open; only order and completeness are checked. A side that is absent has
        // a negative index.
        const auto tight = detail::alignGap(left, right.mid(0, 45), earlier, later, 100);
        int seenLeft = 0, seenRight = 0, lastLeft = -1, lastRight = -1;
        for (const auto &op : tight) {
            if (op.left >= 0) {
                QVERIFY(op.left > lastLeft);
                lastLeft = op.left;
                ++seenLeft;
            }
            if (op.right >= 0) {
                QVERIFY(op.right > lastRight);
                lastRight = op.right;
                ++seenRight;
            }
        }
        QCOMPARE(seenLeft, 60);
        QCOMPARE(seenRight, 45);
    }

    void shortestEditScript()
    {
        // The two share 1, 3, 4 and 6 in the same order. That leaves 2 and 5 to delete, at
        // positions 1 and 4 of a, and 7 and 8 to insert, at positions 3 and 5 of b. No value
        // repeats, so there is only one shortest script and the exact flags can be required.
        const std::vector<int> a{1, 2, 3, 4, 5, 6}, b{1, 3, 4, 7, 6, 8};
        const auto script = detail::shortestEditScript(a, b);
        QCOMPARE(std::count(script.deleted.begin(), script.deleted.end(), true), 2);
        QCOMPARE(std::count(script.inserted.begin(), script.inserted.end(), true), 2);
        QVERIFY(script.deleted[1] && script.deleted[4]);
        QVERIFY(script.inserted[3] && script.inserted[5]);
    }

    void countsAndSummary_data()
    {
        QTest::addColumn<int>("revised");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("removed");
        QTest::addColumn<QString>("summary");
        // Parts with a count of zero are left out. The first part that remains carries the word
        // "paragraph" and takes its plural from its own count; the others give only a number.
        // Large numbers are written without separators, and three zeros give no text.
        QTest::newRow("none") << 0 << 0 << 0 << QString();
        QTest::newRow("all") << 1 << 1 << 1 << QStringLiteral("1 paragraph revised, 1 added, 1 removed");
        QTest::newRow("plural first") << 2 << 1 << 0 << QStringLiteral("2 paragraphs revised, 1 added");
        QTest::newRow("gap in the middle") << 1 << 0 << 3 << QStringLiteral("1 paragraph revised, 3 removed");
        QTest::newRow("added first") << 0 << 1 << 1 << QStringLiteral("1 paragraph added, 1 removed");
        QTest::newRow("no grouping") << 0 << 1000 << 0 << QStringLiteral("1000 paragraphs added");
    }

    void countsAndSummary()
    {
        QFETCH(int, revised);
        QFETCH(int, added);
        QFETCH(int, removed);
        QFETCH(QString, summary);
        QCOMPARE(ParagraphDiff::summary(revised, added, removed), summary);
    }

    void counts()
    {
        // "red blue green" is revised, "gone away now" is removed, and "brand new text" and the
        // final "w" are added. The equal "k" and "z" are not counted, and neither is the pair
        // below that differs only in spacing.
        const auto pairs = ParagraphDiff::align({"k", "gone away now", "red blue green", "z"},
                                                {"k", "brand new text", "red blue green gold", "z", "w"});
        QCOMPARE(ParagraphDiff::counts(pairs), (ParagraphDiff::Counts{1, 2, 1}));
        QCOMPARE(ParagraphDiff::counts(ParagraphDiff::align({"a  b"}, {"a b"})), (ParagraphDiff::Counts{}));
    }

    void sameParagraphs_data()
    {
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("later");
        QTest::addColumn<bool>("same");
        // Blank lines separate paragraphs, however many there are, and a single line break inside
        // one counts as a space. The words alone are not enough: "a b" split in two is different.
        // A text of blank lines only has no paragraphs and equals an empty one.
        QTest::newRow("spacing") << "a  b\n\n\n\nc "
                                 << " a b\n\nc" << true;
        QTest::newRow("line break inside") << "a\nb"
                                           << "a b" << true;
        QTest::newRow("split paragraph") << "a b"
                                         << "a\n\nb" << false;
        QTest::newRow("word changed") << "a b"
                                      << "a c" << false;
        QTest::newRow("both empty") << ""
                                    << "\n\n"
                                    << true;
    }

    void sameParagraphs()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, later);
        QFETCH(bool, same);
        QCOMPARE(ParagraphDiff::sameParagraphs(earlier, later), same);
    }

    void wordHighlights_data()
    {
        using R = ParagraphDiff::Range;
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<QString>("later");
        QTest::addColumn<QList<R>>("earlierRanges");
        QTest::addColumn<QList<R>>("laterRanges");
        // A range is a start and a length. "cat" and "dog" both begin at 4 and are 3 long. Each
        // side has its own list because the lengths may differ.
        QTest::newRow("one word") << "The cat sat."
                                  << "The dog sat." << QList<R>{{4, 3}} << QList<R>{{4, 3}};
        // Changed words next to each other form one range, including the space between them: "big
        // red" is 3 + 1 + 3 = 7 long.
        QTest::newRow("two words for one") << "a small cat"
                                           << "a big red cat" << QList<R>{{2, 5}} << QList<R>{{2, 7}};
        QTest::newRow("punctuation is part of the word") << "sat."
                                                         << "sat" << QList<R>{{0, 4}} << QList<R>{{0, 3}};
        QTest::newRow("tab separates") << "one\ttwo"
                                       << "one\tthree" << QList<R>{{4, 3}} << QList<R>{{4, 5}};
        // Positions count UTF-16 units, as QString does. The emoji takes two and the space one, so
        // the changed letter starts at 3; counting characters would give 2.
        QTest::newRow("units of an emoji")
            << QString::fromUtf8("\xf0\x9f\x8c\xa7 x") << QString::fromUtf8("\xf0\x9f\x8c\xa7 y") << QList<R>{{3, 1}}
            << QList<R>{{3, 1}};
    }

    void wordHighlights()
    {
        QFETCH(QString, earlier);
        QFETCH(QString, later);
        QFETCH(QList<ParagraphDiff::Range>, earlierRanges);
        QFETCH(QList<ParagraphDiff::Range>, laterRanges);
        const auto highlights = ParagraphDiff::wordHighlights(earlier, later);
        QCOMPARE(highlights.earlier, earlierRanges);
        QCOMPARE(highlights.later, laterRanges);
    }
};

QTEST_GUILESS_MAIN(TestParagraphDiff)
#include "tst_paragraph_diff.moc"
