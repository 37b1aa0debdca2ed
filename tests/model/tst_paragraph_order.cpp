/*
 * Checks how order values are assigned to a draft's paragraphs. The input lists the current values
 * in the wanted order, with an empty entry for a new paragraph, and the result must rise strictly
 * while disturbing few old values. Fixed rows pin exact results, a loop of insertions at the top
 * uses up the room there, and a run of random edits feeds each result into the next round. When no
 * room is left, the whole list is numbered again in multiples of the spacing.
 */
#include "model/project/ParagraphOrder.h"

#include <QRandomGenerator>
#include <QTest>

using namespace scrivet;

namespace {

using Current = QList<std::optional<qint64>>;
using Values = QList<qint64>;

constexpr qint64 gap = ParagraphOrder::spacing;
const std::optional<qint64> fresh;

// The search looks for a neighbouring pair whose left value is not smaller, so equal values fail
// as well; an empty or one-element list passes.
bool risesStrictly(const Values &values)
{
    return std::adjacent_find(values.cbegin(), values.cend(), std::greater_equal<>()) == values.cend();
}

// Entries that were empty are skipped, since a new paragraph has no earlier value to lose. Both
// lists must be in the same order.
qsizetype changedCount(const Current &current, const Values &values)
{
    qsizetype changed = 0;
    for (qsizetype i = 0; i < current.size(); ++i)
        changed += current.at(i) && *current.at(i) != values.at(i) ? 1 : 0;
    return changed;
}

} // namespace

class ParagraphOrderTest : public QObject {
    Q_OBJECT

private slots:
    void assigns_data()
    {
        QTest::addColumn<Current>("current");
        QTest::addColumn<Values>("expected");
        QTest::newRow("empty") << Current{} << Values{};
        QTest::newRow("consecutive, in order") << Current{0, 1, 2} << Values{0, 1, 2};
        QTest::newRow("gapped, in order") << Current{gap, 2 * gap, 7 * gap} << Values{gap, 2 * gap, 7 * gap};
        QTest::newRow("all new") << Current{fresh, fresh} << Values{gap, 2 * gap};
        QTest::newRow("new last after consecutive") << Current{0, 1, fresh} << Values{0, 1, 1 + gap};
        QTest::newRow("new first before consecutive") << Current{fresh, 0, 1} << Values{gap, 2 * gap, 3 * gap};
        QTest::newRow("new between consecutive") << Current{0, fresh, 1} << Values{gap, 2 * gap, 3 * gap};
        QTest::newRow("new first in gaps") << Current{fresh, gap, 2 * gap} << Values{gap / 2 - 1, gap, 2 * gap};
        QTest::newRow("new between gaps") << Current{gap, fresh, 2 * gap} << Values{gap, gap + gap / 2, 2 * gap};
        QTest::newRow("two new fill a gap exactly") << Current{0, fresh, fresh, 3} << Values{0, 1, 2, 3};
        QTest::newRow("two new in too narrow a gap")
            << Current{0, fresh, fresh, 2} << Values{gap, 2 * gap, 3 * gap, 4 * gap};
        QTest::newRow("last moved to the top") << Current{3 * gap, gap, 2 * gap} << Values{gap / 2 - 1, gap, 2 * gap};
        // The second 5 stays and the first moves to 2, halfway between -1 and 5.
        QTest::newRow("one of two at one value moves") << Current{5, 5, 9} << Values{2, 5, 9};
        QTest::newRow("below zero at the top") << Current{fresh, -3} << Values{gap, 2 * gap};
        QTest::newRow("past the ceiling") << Current{qint64(1) << 53, fresh} << Values{gap, 2 * gap};
    }
    void assigns()
    {
        QFETCH(Current, current);
        QFETCH(Values, expected);
        QCOMPARE(ParagraphOrder::assign(current), expected);
    }

    // Twenty paragraphs go on top of a draft numbered afresh before it has to
    // be numbered again; until then no other paragraph's value changes.
    void numbersAfreshOnlyWhenNoGapIsLeft()
    {
        Values values{ParagraphOrder::spaced(0), ParagraphOrder::spaced(1), ParagraphOrder::spaced(2)};
        for (int added = 1; added <= 21; ++added) {
            Current current{fresh};
            for (qint64 value : std::as_const(values))
                current.append(value);
            values = ParagraphOrder::assign(current);
            QVERIFY(risesStrictly(values));
            // The 21st round renumbers 24 entries; the new one is not counted, which leaves 23
            // changes.
            QCOMPARE(changedCount(current, values), added <= 20 ? 0 : current.size() - 1);
        }
        QCOMPARE(values.first(), ParagraphOrder::spaced(0));
    }

    // Random edits of a draft: the values always rise, and short of numbering
    // afresh, no more paragraphs change than have to.
    void keepsOrderUnderRandomEdits()
    {
        // The fixed seed makes a failing round repeat on the next run.
        QRandomGenerator random(62);
        QList<int> paragraphs;
        Values values;
        int next = 0;
        for (int round = 0; round < 400; ++round) {
            QList<int> edited = paragraphs;
            const int action = edited.isEmpty() ? 0 : random.bounded(4);
            // Action 0 may also insert at the end, hence the extra position, which also keeps the
            // bound above zero when the draft is empty.
            const qsizetype at = random.bounded(int(edited.size()) + (action == 0 ? 1 : 0));
            if (action == 0 || action == 1) {
                edited.insert(at, next++);
            } else if (action == 2) {
                edited.removeAt(at);
            } else {
                edited.move(at, random.bounded(int(edited.size())));
            }
            Current current;
            for (int paragraph : std::as_const(edited)) {
                // Positions in paragraphs and values correspond, so the old index finds the old
                // value; a number not yet listed gives -1 and enters as new.
                const qsizetype was = paragraphs.indexOf(paragraph);
                current.append(was < 0 ? fresh : std::optional(values.at(was)));
            }
            const Values assigned = ParagraphOrder::assign(current);
            QVERIFY(risesStrictly(assigned));
            const qsizetype changed = changedCount(current, assigned);
            // Assigning a list of empty entries of the same length yields a pure renumbering, and
            // a result equal to it is exempt from the limit of one change.
            const bool afresh = assigned == ParagraphOrder::assign(Current(current.size()));
            if (!afresh)
                QVERIFY2(
                    changed <= 1,
                    qPrintable(
                        QStringLiteral("round %1: %2 changed").arg(QString::number(round), QString::number(changed))));
            paragraphs = edited;
            values = assigned;
        }
    }
};

QTEST_GUILESS_MAIN(ParagraphOrderTest)
#include "tst_paragraph_order.moc"
