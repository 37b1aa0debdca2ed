/*
 * Holds the incremental portrait to one rule: whatever it was asked before, its result equals a
 * full PortraitBuilder::build from the same evidence, decisions and moment. An IncrementalPortrait
 * carries state from call to call, so the sequence of builds on one object is what is being
 * tested, and each test keeps a single object throughout. Evidence is passed as a shared pointer
 * to a constant vector, so a change means a new vector and a new pointer. One test walks a long
 * seeded series of random changes; the others use a small fixture whose gaps are known.
 */
#include "voice/engine/IncrementalPortrait.h"

#include <QRandomGenerator>
#include <QTest>

using namespace scrivet;
using PortraitBuilder::Gap;
using PortraitBuilder::Portrait;

namespace {

using Kind = VoiceEvidenceItem::Kind;
using Source = VoiceEvidenceItem::Source;
using Items = std::vector<VoiceEvidenceItem>;
using Evidence = IncrementalPortrait::Evidence;

// A fixed moment, used both to date the evidence and as the time of the builds, so results do not
// depend on the day the tests run.
const QDateTime keptStart(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// Weight is fixed at 1, so differences in a mean come from position and age alone. Items are dated
// keptStart unless told otherwise.
VoiceEvidenceItem keptItem(Kind kind, Source source, VoiceAxis axis, std::optional<Mode> mode, double position,
                           QString sourceID, QDateTime at = keptStart)
{
    return VoiceEvidenceItem{kind, source, axis, mode, position, 1.0, std::move(at), std::move(sourceID), {}, {}};
}

// "essay" is measured on four axes; hedgedCommitted has gaps in three modes.
Evidence keptFixture()
{
    // Writes are dated 30 days back, so they have aged a little at keptStart but still lie in the
    // future for a build 60 days earlier.
    const auto write = [](VoiceAxis axis, std::optional<Mode> mode, double position, const char *source) {
        return keptItem(Kind::write, Source::draft, axis, mode, position, QString::fromLatin1(source),
                        keptStart.addDays(-30));
    };
    // A reach carries no mode: on a register axis the one reach mark is compared with the write
    // mark of each mode.
    const auto reach = [](VoiceAxis axis, double position, const char *source) {
        return keptItem(Kind::reach, Source::pair, axis, std::nullopt, position, QString::fromLatin1(source));
    };
    return std::make_shared<const Items>(Items{
        write(VoiceAxis::plainOrnate, std::nullopt, 20, "essay"),
        write(VoiceAxis::plainOrnate, std::nullopt, 26, "letter"),
        reach(VoiceAxis::plainOrnate, 70, "pair-1"),
        reach(VoiceAxis::plainOrnate, 74, "pair-1-own"),
        write(VoiceAxis::hedgedCommitted, Mode::narrative, 20, "essay"),
        write(VoiceAxis::hedgedCommitted, Mode::analytical, 30, "letter"),
        write(VoiceAxis::hedgedCommitted, Mode::reflective, 25, "diary"),
        write(VoiceAxis::hedgedCommitted, std::nullopt, 40, "page"),
        reach(VoiceAxis::hedgedCommitted, 80, "pair-2"),
        write(VoiceAxis::coolWarm, Mode::narrative, 10, "essay"),
        reach(VoiceAxis::coolWarm, 60, "pair-4"),
        write(VoiceAxis::concreteAbstract, std::nullopt, 50, "essay"),
        reach(VoiceAxis::concreteAbstract, 55, "pair-5"),
    });
}

// Every gap but those of the axis and mode.
std::vector<Gap> gapsBesides(const Portrait &portrait, VoiceAxis axis, std::optional<Mode> mode)
{
    std::vector<Gap> others;
    for (const Gap &gap : portrait.gaps) {
        // Both are optionals, so a mode of nullopt leaves out only the gap that has no mode, not
        // every gap on the axis.
        if (gap.axis != axis || gap.mode != mode)
            others.push_back(gap);
    }
    // The order of the gaps is kept, so comparing two such lists also checks their order.
    return others;
}

// Evidence of every shape: items without a position, of weight 0, dated
// after the moment, in no mode and in the ambiguous one, admired reaches,
// and sources that feed several axes.
Items randomEvidence(QRandomGenerator &random, int count)
{
    static const Source sources[] = {Source::pair, Source::ownSentence, Source::admired, Source::paragraph,
                                     Source::page, Source::upload,      Source::draft};
    // The calls to random below form one sequence per seed. Adding, removing or reordering a draw
    // changes every later item and step for the same seed.
    Items items;
    for (int i = 0; i < count; ++i) {
        VoiceEvidenceItem item;
        item.kind = random.bounded(3) == 0 ? Kind::reach : Kind::write;
        item.source = sources[random.bounded(int(std::size(sources)))];
        item.axis = allCases<VoiceAxis>()[random.bounded(int(std::size(allCases<VoiceAxis>())))].value;
        // One value more than there are modes: the extra one leaves the item without a mode.
        const int mode = random.bounded(int(std::size(allCases<Mode>())) + 1);
        if (mode < int(std::size(allCases<Mode>())))
            item.mode = allCases<Mode>()[mode].value;
        // One item in twelve, on average, gets no position. The double overload of bounded() is
        // used, so positions are fractional.
        if (random.bounded(12) != 0)
            item.position = random.bounded(101.0);
        // About one in fifteen weighs 0; the others weigh 1, 2 or 3.
        item.weight = random.bounded(15) == 0 ? 0.0 : 1.0 + random.bounded(3);
        // Dates run from 400 days before keptStart to just under 2 days after it, so a moving
        // clock can pass some of them.
        item.recordedAt = keptStart.addSecs(random.bounded(-400 * 86400, 2 * 86400));
        // Twelve names shared by hundreds of items make the same source turn up on several axes.
        item.sourceID = QStringLiteral("source-%1").arg(random.bounded(12));
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<Mode> randomMode(QRandomGenerator &random)
{
    const int mode = random.bounded(int(std::size(allCases<Mode>())) + 1);
    if (mode == int(std::size(allCases<Mode>())))
        return std::nullopt;
    return allCases<Mode>()[mode].value;
}

VoiceAxis randomAxis(QRandomGenerator &random)
{
    return allCases<VoiceAxis>()[random.bounded(int(std::size(allCases<VoiceAxis>())))].value;
}

} // namespace

class TestIncrementalPortrait : public QObject {
    Q_OBJECT

private slots:
    // Verdicts, the gap listened for, a moving clock and new evidence, in a
    // seeded order: after each change the kept portrait is the one a build
    // from scratch gives.
    void matchesABuildFromScratchAfterEveryChange_data()
    {
        QTest::addColumn<quint32>("seed");
        // The seed is part of the row's name, so a failure says which series to run again.
        for (quint32 seed : {1u, 7u, 2026u, 90210u})
            QTest::addRow("seed %u", seed) << seed;
    }

    void matchesABuildFromScratchAfterEveryChange()
    {
        QFETCH(quint32, seed);
        QRandomGenerator random(seed);
        // This copy is edited in place, while the builder under test gets snapshots of it through
        // evidence.
        Items items = randomEvidence(random, 300);
        Evidence evidence = std::make_shared<const Items>(items);
        VoiceDecisions decisions;
        QDateTime now = keptStart;
        // One object lives through all 400 steps, so a stale part left by one change can show up
        // many steps later.
        IncrementalPortrait kept;
        int gapsSeen = 0;
        for (int step = 0; step < 400; ++step) {
            QString change;
            const VoiceAxis axis = randomAxis(random);
            const std::optional<Mode> mode = randomMode(random);
            const QString key = VoiceDecisions::verdictKey(axis, mode);
            // Out of ten: three set a verdict, two undo one, and one each goes to the gap listened
            // for, the clock, new evidence, the same evidence copied, and no change.
            switch (random.bounded(10)) {
            case 0:
            case 1:
            case 2:
                decisions.verdictOverrides[key] = allCases<VoiceVerdict>()[random.bounded(3)].value;
                change = QStringLiteral("verdict on ") + key;
                break;
            case 3:
            case 4:
                // The key often has no verdict, in which case erasing does nothing and the step
                // amounts to no change.
                decisions.verdictOverrides.erase(key);
                change = QStringLiteral("verdict undone on ") + key;
                break;
            case 5:
                if (random.bounded(3) == 0)
                    decisions.activeGap.reset();
                else
                    decisions.activeGap = VoiceDecisions::GapState{
                        axis, mode, VoiceDecisions::GapState::Stage::listening, random.bounded(2) == 0, now};
                change = QStringLiteral("gap listened for");
                break;
            case 6:
                // The clock moves from 3 days back to just under 20 days on, so it can cross an
                // item's date in either direction.
                now = now.addSecs(random.bounded(-3 * 86400, 20 * 86400));
                change = QStringLiteral("clock moved");
                break;
            case 7: {
                const size_t at = random.bounded(quint32(items.size()));
                // Half of these changes replace a position and leave the number of items alone, so
                // comparing sizes would not be enough to notice them.
                if (random.bounded(2) == 0)
                    items[at].position = random.bounded(101.0);
                else
                    items.push_back(randomEvidence(random, 1).front());
                // A new vector each time: snapshots handed over earlier keep their contents.
                evidence = std::make_shared<const Items>(items);
                change = QStringLiteral("evidence changed");
                break;
            }
            case 8:
                // Equal contents behind a new pointer must give the same portrait, whether or not
                // anything is folded again.
                evidence = std::make_shared<const Items>(items);
                change = QStringLiteral("same evidence, read again");
                break;
            default: change = QStringLiteral("nothing"); break;
            }
            const Portrait incremental = kept.build(evidence, decisions, now);
            // Built from items rather than from the snapshot, with no state carried over from
            // earlier steps.
            const Portrait fresh = PortraitBuilder::build(items, decisions, now);
            QVERIFY2(incremental == fresh, qPrintable(QStringLiteral("step %1: %2").arg(step).arg(change)));
            // Summed over the 400 steps, the total has to come to more than one gap per step on
            // average.
            gapsSeen += int(fresh.gaps.size());
        }
        // The series exercised gaps, not only empty portraits.
        QVERIFY(gapsSeen > 400);
    }

    // One verdict after another on one gap: each time the kept portrait is
    // the fresh one, only that gap changes, and undoing the verdicts gives
    // back the first portrait.
    void aVerdictChangesOnlyItsGap_data()
    {
        QTest::addColumn<VoiceAxis>("axis");
        QTest::addColumn<std::optional<Mode>>("mode");
        // nullopt stands for undoing the verdict. Each list has to end with it, because the test
        // closes by expecting the first portrait back.
        QTest::addColumn<QList<std::optional<VoiceVerdict>>>("verdicts");

        using V = QList<std::optional<VoiceVerdict>>;
        QTest::newRow("first verdict on a core axis, then undone")
            << VoiceAxis::plainOrnate << std::optional<Mode>() << V{VoiceVerdict::leave, std::nullopt};
        // Choosing the verdict already suggested still changes the gap, since it now counts as the
        // writer's.
        QTest::newRow("the suggested verdict chosen, then another, then undone")
            << VoiceAxis::plainOrnate << std::optional<Mode>()
            << V{VoiceVerdict::work, VoiceVerdict::try_, std::nullopt};
        QTest::newRow("one mode of a register axis with gaps in three")
            << VoiceAxis::hedgedCommitted << std::optional<Mode>(Mode::reflective)
            << V{VoiceVerdict::work, VoiceVerdict::leave, std::nullopt};
        QTest::newRow("an axis whose source feeds three others")
            << VoiceAxis::coolWarm << std::optional<Mode>(Mode::narrative) << V{VoiceVerdict::leave, std::nullopt};
        // No write in the fixture is artistic, so the verdict is stored under a key that no gap
        // matches.
        QTest::newRow("a kind with no gap on the axis")
            << VoiceAxis::hedgedCommitted << std::optional<Mode>(Mode::artistic) << V{VoiceVerdict::work, std::nullopt};
        // The marks stand at 50 and 55, and 5 apart is too little for a gap.
        QTest::newRow("an axis too close to have a gap")
            << VoiceAxis::concreteAbstract << std::optional<Mode>() << V{VoiceVerdict::leave, std::nullopt};
    }

    void aVerdictChangesOnlyItsGap()
    {
        QFETCH(VoiceAxis, axis);
        QFETCH(std::optional<Mode>, mode);
        QFETCH(QList<std::optional<VoiceVerdict>>, verdicts);
        const Evidence evidence = keptFixture();
        IncrementalPortrait kept;
        VoiceDecisions decisions;
        const Portrait first = kept.build(evidence, decisions, keptStart);
        // plainOrnate gives one gap (23 against 72), hedgedCommitted three (20, 30 and 25 against
        // 80) and coolWarm one (10 against 60). The hedgedCommitted write without a mode gives
        // none.
        QCOMPARE(first.gaps.size(), size_t(5));
        QVERIFY(first == PortraitBuilder::build(*evidence, decisions, keptStart));

        for (const std::optional<VoiceVerdict> &verdict : verdicts) {
            if (verdict)
                decisions.verdictOverrides[VoiceDecisions::verdictKey(axis, mode)] = *verdict;
            else
                decisions.verdictOverrides.erase(VoiceDecisions::verdictKey(axis, mode));
            const Portrait portrait = kept.build(evidence, decisions, keptStart);
            QVERIFY(portrait == PortraitBuilder::build(*evidence, decisions, keptStart));
            // Compared with the first portrait, not the previous one, so small drifts cannot add
            // up unseen.
            QVERIFY(gapsBesides(portrait, axis, mode) == gapsBesides(first, axis, mode));
            // A verdict labels a gap; it neither creates nor removes one.
            QCOMPARE(portrait.gaps.size(), first.gaps.size());
            for (const Gap &gap : portrait.gaps) {
                if (gap.axis == axis && gap.mode == mode) {
                    // In the rows without a matching gap this is not reached, and the comparisons
                    // above do the checking.
                    QCOMPARE(gap.verdictIsWriters, verdict.has_value());
                    if (verdict)
                        QCOMPARE(gap.verdict, *verdict);
                }
            }
        }
        QVERIFY(kept.build(evidence, decisions, keptStart) == first);
    }

    // What is kept is dropped when what it came from moves: other evidence
    // with the same decisions, and another moment, which ages the writing.
    void newEvidenceOrAnotherMomentFoldsTheMarksAgain()
    {
        IncrementalPortrait kept;
        const VoiceDecisions decisions;
        Evidence evidence = keptFixture();
        const Portrait before = kept.build(evidence, decisions, keptStart);

        Items more = *evidence;
        // Dated keptStart, so it counts fully while the two older pieces have aged 30 days. With a
        // half-life of 180 days they weigh about 0.89 each, and the mean goes from 23 to about
        // 47.1.
        more.push_back(keptItem(Kind::write, Source::draft, VoiceAxis::plainOrnate, std::nullopt, 90, "novel"));
        evidence = std::make_shared<const Items>(more);
        const Portrait withMore = kept.build(evidence, decisions, keptStart);
        QVERIFY(withMore == PortraitBuilder::build(more, decisions, keptStart));
        QVERIFY(withMore.coreWrite.at(VoiceAxis::plainOrnate) != before.coreWrite.at(VoiceAxis::plainOrnate));

        // Seen from before any of it was written, every piece counts fully:
        // the two older, lower ones weigh as much as the new one.
        const QDateTime earlier = keptStart.addDays(-60);
        // The same object is now asked about an earlier moment. All three weights are 1 here, so
        // the mean is (20 + 26 + 90) / 3, about 45.3, below the 47.1 of before.
        const Portrait unaged = kept.build(evidence, decisions, earlier);
        QVERIFY(unaged == PortraitBuilder::build(more, decisions, earlier));
        QVERIFY(unaged.coreWrite.at(VoiceAxis::plainOrnate).position <
                withMore.coreWrite.at(VoiceAxis::plainOrnate).position);

        // Decades on, a faintly weighted piece has aged to nothing and no
        // longer counts as a source, though every item was already past.
        Items faint = more;
        VoiceEvidenceItem whisper =
            keptItem(Kind::write, Source::draft, VoiceAxis::plainOrnate, std::nullopt, 30, "whisper");
        // Forty years are 14600 days, about 81 half-lives, a factor near 4e-25. Times 1e-300 that
        // is below the smallest double and becomes 0, while pieces of weight 1 stay above it.
        whisper.weight = 1e-300;
        faint.push_back(whisper);
        evidence = std::make_shared<const Items>(faint);
        // A day on, every item is in the past, so the next build differs only in how far the clock
        // has moved.
        const Portrait heard = kept.build(evidence, decisions, keptStart.addDays(1));
        const QDateTime decades = keptStart.addDays(365 * 40);
        const Portrait faded = kept.build(evidence, decisions, decades);
        QVERIFY(faded == PortraitBuilder::build(faint, decisions, decades));
        QCOMPARE(faded.coreWrite.at(VoiceAxis::plainOrnate).sourceCount,
                 heard.coreWrite.at(VoiceAxis::plainOrnate).sourceCount - 1);

        // No evidence at all.
        const Portrait empty = kept.build(nullptr, decisions, earlier);
        QVERIFY(empty == PortraitBuilder::build({}, decisions, earlier));
    }
};

QTEST_GUILESS_MAIN(TestIncrementalPortrait)
#include "tst_incremental_portrait.moc"
