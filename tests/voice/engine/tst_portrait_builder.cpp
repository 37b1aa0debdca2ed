/*
 * Checks how evidence becomes a portrait, in two stages. markFromWrites folds items into one mark,
 * with a weighted mean position, a count of sources, an optional spread and a flag for whether it
 * is inked. build sorts the items by kind, axis and mode, makes the marks and derives gaps where
 * write and reach lie far enough apart, adding verdicts from the writer's decisions. The tests
 * pass hand-made items and a fixed moment and compare exact results; they share no changing state,
 * so each stands alone.
 */
#include "voice/engine/PortraitBuilder.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::PortraitBuilder;
using Kind = VoiceEvidenceItem::Kind;
using Source = VoiceEvidenceItem::Source;

namespace {

// The moment passed to each build. Item dates are offsets from it, so ages come out the same
// whenever the tests run.
const QDateTime now(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

// The position is optional here so that unplaced items can be made. By default an item has no
// mode, weighs 1 and is dated now, so it has not aged.
VoiceEvidenceItem item(Kind kind, Source source, VoiceAxis axis, std::optional<double> position, QString sourceID,
                       std::optional<Mode> mode = std::nullopt, QDateTime at = now, double weight = 1.0)
{
    return VoiceEvidenceItem{kind, source, axis, mode, position, weight, at, std::move(sourceID), std::nullopt, {}};
}

// With the default date each item counts fully, so the expected mean is the plain average of the
// positions.
VoiceEvidenceItem writeItem(VoiceAxis axis, double position, QString sourceID, std::optional<Mode> mode = std::nullopt,
                            QDateTime at = now)
{
    return item(Kind::write, Source::upload, axis, position, std::move(sourceID), mode, std::move(at));
}

// A pair is a source that can help ink a reach, unlike an admired passage.
VoiceEvidenceItem pairReach(VoiceAxis axis, double position, QString sourceID)
{
    return item(Kind::reach, Source::pair, axis, position, std::move(sourceID));
}

using Items = std::vector<VoiceEvidenceItem>;
// (position, sourceID) for one fold.
using Points = QList<QPair<double, QString>>;

// All points land on one axis with equal weight and date, so only positions and source names
// decide the mark.
Items writesOf(const Points &points)
{
    Items items;
    for (const auto &[position, id] : points)
        items.push_back(writeItem(VoiceAxis::clippedRolling, position, id));
    return items;
}

} // namespace

class TestPortraitBuilder : public QObject {
    Q_OBJECT

private slots:
    void noEvidence()
    {
        const Portrait portrait = build({}, VoiceDecisions{}, now);
        QVERIFY(portrait.coreWrite.empty());
        QVERIFY(portrait.registerWrite.empty());
        QVERIFY(portrait.reach.empty());
        QVERIFY(portrait.unmodedWrite.empty());
        QVERIFY(portrait.gaps.empty());
        QVERIFY(portrait.heardModes.empty());
        // With no items there is no date to report, and the build's own moment does not stand in
        // for it.
        QCOMPARE(portrait.asOf, std::nullopt);
        QCOMPARE(portrait.largestGap(), std::nullopt);
    }

    void foldingAMark_data()
    {
        QTest::addColumn<Points>("points");
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("inked");
        QTest::addColumn<qint64>("sourceCount");
        QTest::addColumn<std::optional<Spread>>("spread");

        // Ink takes two different sources within 15 of the mean. Three readings of "a" are still
        // one source, however close together they are.
        QTest::newRow("one piece measured three times stays in pencil")
            << Points{{40, "a"}, {42, "a"}, {44, "a"}} << 42.0 << false << qint64(1) << std::optional<Spread>();
        QTest::newRow("two pieces within 15 of the mean ink it")
            << Points{{40, "a"}, {60, "b"}} << 50.0 << true << qint64(2) << std::optional<Spread>();
        // The mean is 50 and both lie 16 away, so neither supports it; the width of 32 is also
        // enough to report a spread.
        QTest::newRow("two pieces 16 either side of the mean do not")
            << Points{{34, "a"}, {66, "b"}} << 50.0 << false << qint64(2) << std::optional<Spread>(Spread{34, 66});
        // The limit of 15 is inclusive, and so is the spread's limit of 30, so this mark is inked
        // and has a spread as well.
        QTest::newRow("two pieces exactly 15 either side still agree")
            << Points{{35, "a"}, {65, "b"}} << 50.0 << true << qint64(2) << std::optional<Spread>(Spread{35, 65});
        // Each lies 14.5 from the mean of 34.5, close enough for ink, while the width stays one
        // short of the 30 a spread needs.
        QTest::newRow("width 29 has no spread")
            << Points{{20, "a"}, {49, "b"}} << 34.5 << true << qint64(2) << std::optional<Spread>();
        QTest::newRow("width 30 has a spread")
            << Points{{20, "a"}, {50, "b"}} << 35.0 << true << qint64(2) << std::optional<Spread>(Spread{20, 50});
        // Each item counts in the mean: (50 + 50 + 55 + 85) / 4 = 60. "a" and "b" lie 10 and 5
        // away and ink the mark; "c" lies 25 away but still counts as a source and sets the upper
        // end of the spread.
        QTest::newRow("an outlier source does not count towards the ink")
            << Points{{50, "a"}, {50, "a"}, {55, "b"}, {85, "c"}} << 60.0 << true << qint64(3)
            << std::optional<Spread>(Spread{50, 85});
    }

    void foldingAMark()
    {
        QFETCH(Points, points);
        // Ageing is switched on but has no effect, because the points are dated now.
        const std::optional<Mark> mark = markFromWrites(writesOf(points), true, now);
        // QVERIFY leaves the test when it fails, which keeps the lines below from reading an empty
        // optional.
        QVERIFY(mark);
        QTEST(mark->position, "position");
        QTEST(mark->inked, "inked");
        QTEST(mark->sourceCount, "sourceCount");
        // Writes made as uploads are all eligible, so the two counts agree; they part when admired
        // passages are in the fold.
        QCOMPARE(mark->eligibleSourceCount, mark->sourceCount);
        QTEST(mark->spread, "spread");
    }

    void itemsThatTakeNoPart()
    {
        // One item has no position, one weighs 0 and one weighs -1. The last two sit at 100, so a
        // leak into the fold would pull the mean upwards.
        const Items none{
            item(Kind::write, Source::upload, VoiceAxis::clippedRolling, std::nullopt, "no position"),
            item(Kind::write, Source::page, VoiceAxis::clippedRolling, 100, "overrun", std::nullopt, now, 0.0),
            item(Kind::write, Source::page, VoiceAxis::clippedRolling, 100, "negative", std::nullopt, now, -1.0),
        };
        // With nothing left to weigh there is no mark at all, rather than one at 0 or a division
        // by zero.
        QCOMPARE(markFromWrites(none, true, now), std::nullopt);

        Items withOne = none;
        withOne.push_back(writeItem(VoiceAxis::clippedRolling, 20, "real"));
        const std::optional<Mark> mark = markFromWrites(withOne, true, now);
        QVERIFY(mark);
        QCOMPARE(mark->position, 20.0);
        // Items left out of the mean are left out of the source count too.
        QCOMPARE(mark->sourceCount, 1);
    }

    void writeEvidenceAgesByHalfLife_data()
    {
        QTest::addColumn<int>("oldItemAgeDays");
        QTest::addColumn<bool>("decay");
        // With the old item at 0 and the new one at 100, the mean is 100 / (1 + w), where w is the
        // old item's weight. A half-life of 180 days gives w = 0.5 and about 66.7.
        QTest::addColumn<double>("position");

        // One item at 0 of the given age and one at 100 recorded now.
        QTest::newRow("180 days old counts half") << 180 << true << 100.0 / 1.5;
        // Two half-lives make w = 0.25, and the mean is 80.
        QTest::newRow("360 days old counts a quarter") << 360 << true << 100.0 / 1.25;
        // Taken literally, an age of -30 days would give a weight of about 1.12 and a mean near
        // 47.1. The weight stops at 1, so the mean is 50.
        QTest::newRow("dated after now counts fully") << -30 << true << 50.0;
        QTest::newRow("without decay age does not matter") << 180 << false << 50.0;
    }

    void writeEvidenceAgesByHalfLife()
    {
        QFETCH(int, oldItemAgeDays);
        QFETCH(bool, decay);
        QFETCH(double, position);
        // A negative age turns into a date after now.
        const Items items{writeItem(VoiceAxis::clippedRolling, 0, "old", std::nullopt, now.addDays(-oldItemAgeDays)),
                          writeItem(VoiceAxis::clippedRolling, 100, "new")};
        const std::optional<Mark> mark = markFromWrites(items, decay, now);
        QVERIFY(mark);
        // 100 / 1.5 has no exact binary form, so this comparison allows a tiny difference.
        QVERIFY(qAbs(mark->position - position) < 1e-9);
    }

    // Ageing all the evidence alike moves no mean: once every item is in the
    // past, a later moment gives the same marks to the last bit, so a screen
    // comparing what it shows sees nothing change. Before the newest item the
    // marks move, since an item dated after now counts fully.
    void marksHoldStillWhileTheClockMovesOnPastTheEvidence_data()
    {
        QTest::addColumn<qint64>("laterMsecs");
        QTest::addColumn<bool>("same");

        QTest::newRow("a millisecond on") << qint64(1) << true;
        QTest::newRow("a second on") << qint64(1000) << true;
        // qint64 comes first in the product because a year in milliseconds, about 3.2e10, does not
        // fit in 32 bits.
        QTest::newRow("a year on") << qint64(365) * 86400 * 1000 << true;
        QTest::newRow("a century on") << qint64(36500) * 86400 * 1000 << true;
        // Three days back, the items dated within the last day lie in the future. They count fully
        // while the older ones still age, so the weights no longer change in proportion.
        QTest::newRow("back before the newest item") << qint64(-3) * 86400 * 1000 << false;
    }

    void marksHoldStillWhileTheClockMovesOnPastTheEvidence()
    {
        QFETCH(qint64, laterMsecs);
        QFETCH(bool, same);
        Items items;
        // Odd ages and positions, so rounding would show in the last bits.
        for (int i = 0; i < 40; ++i) {
            // The steps are about 90 days, so 40 items reach back roughly nine and a half years.
            // The extra 1,000,000 ms put even the first item before now.
            const QDateTime at = now.addMSecs(-qint64(i) * 7'777'777'777 - 1'000'000);
            items.push_back(
                writeItem(VoiceAxis::clippedRolling, 13.7 * (i % 7), QString::number(i % 5), std::nullopt, at));
            // Cycling through five modes fills several register marks, so the comparison covers
            // those as well as the core mark.
            items.push_back(writeItem(VoiceAxis::hedgedCommitted, 3.3 * i, QString::number(i % 3),
                                      registerModes()[size_t(i) % 5], at));
        }
        items.push_back(writeItem(VoiceAxis::clippedRolling, 91.1, "newest", std::nullopt, now.addDays(-1)));
        const Portrait first = build(items, VoiceDecisions{}, now);
        const Portrait later = build(items, VoiceDecisions{}, now.addMSecs(laterMsecs));
        // Exact equality, with no tolerance. In the row that goes back, a difference in either map
        // is enough.
        QCOMPARE(later.coreWrite == first.coreWrite && later.registerWrite == first.registerWrite, same);
    }

    void reachMarksDoNotAgeInTheBuild()
    {
        // 720 days are four half-lives. If reaches aged, the old item would weigh 1/16 and the
        // mean would be about 94.1 instead of 50.
        const Items items{
            item(Kind::reach, Source::pair, VoiceAxis::clippedRolling, 0, "old", std::nullopt, now.addDays(-720)),
            pairReach(VoiceAxis::clippedRolling, 100, "new"),
        };
        QCOMPARE(build(items, VoiceDecisions{}, now).reach.at(VoiceAxis::clippedRolling).position, 50.0);
    }

    void admiredPassagesCannotInkAReach()
    {
        // The two reaches at 70 and 72 lie close to their mean of 71 and would ink it if both
        // sources were eligible.
        const Items items{
            pairReach(VoiceAxis::clippedRolling, 70, "pair-3"),
            item(Kind::reach, Source::admired, VoiceAxis::clippedRolling, 72, "admired-1"),
            writeItem(VoiceAxis::clippedRolling, 20, "a"),
            writeItem(VoiceAxis::clippedRolling, 22, "b"),
        };
        const Portrait portrait = build(items, VoiceDecisions{}, now);
        const Mark &reach = portrait.reach.at(VoiceAxis::clippedRolling);
        QVERIFY(!reach.inked);
        QCOMPARE(reach.sourceCount, 2);
        QCOMPARE(reach.eligibleSourceCount, 1);
        // The gap exists all the same, 21 against 71, but largestGap passes over it because the
        // reach is not inked.
        QCOMPARE(portrait.gaps.size(), size_t(1));
        QCOMPARE(portrait.largestGap(), std::nullopt);

        // Adding a sentence of the writer's own gives a second eligible source near the mean, now
        // 70, and that inks the reach.
        Items twoPairs = items;
        twoPairs.push_back(item(Kind::reach, Source::ownSentence, VoiceAxis::clippedRolling, 68, "pair-3-own"));
        const Portrait inked = build(twoPairs, VoiceDecisions{}, now);
        QVERIFY(inked.reach.at(VoiceAxis::clippedRolling).inked);
        QVERIFY(inked.largestGap());
    }

    void gapBoundary_data()
    {
        QTest::addColumn<double>("write");
        QTest::addColumn<double>("reach");
        QTest::addColumn<bool>("gap");

        // The distance is taken without its sign and the limit of 15 is included, so 40 to 55 and
        // 70 to 55 both count.
        QTest::newRow("exactly 15 apart") << 40.0 << 55.0 << true;
        QTest::newRow("14.9 apart") << 40.0 << 54.9 << false;
        QTest::newRow("reach below write") << 70.0 << 55.0 << true;
        QTest::newRow("same place") << 50.0 << 50.0 << false;
    }

    void gapBoundary()
    {
        QFETCH(double, write);
        QFETCH(double, reach);
        // One source on each side leaves both marks uninked, which does not prevent a gap.
        const Items items{writeItem(VoiceAxis::clippedRolling, write, "a"),
                          pairReach(VoiceAxis::clippedRolling, reach, "p")};
        const Portrait portrait = build(items, VoiceDecisions{}, now);
        QTEST(!portrait.gaps.empty(), "gap");
        // front() on an empty vector is undefined, so the rows without a gap stop here.
        if (!portrait.gaps.empty()) {
            const Gap &gap = portrait.gaps.front();
            QCOMPARE(gap.axis, VoiceAxis::clippedRolling);
            QCOMPARE(gap.mode, std::nullopt);
            QCOMPARE(gap.write, write);
            QCOMPARE(gap.reach, reach);
            // With no decisions given, the verdict is the one suggested for the axis and is not
            // marked as the writer's.
            QCOMPARE(gap.verdict, VoiceVerdict::work);
            QVERIFY(!gap.verdictIsWriters);
        }
    }

    void registerAxesKeepMarksPerMode()
    {
        // hedgedCommitted is a register axis, with one write mark per mode, so its four writes go
        // three ways: two into mode marks, one into the unmoded marks and the ambiguous one into
        // no mark.
        const Items items{
            writeItem(VoiceAxis::hedgedCommitted, 20, "essay", Mode::analytical),
            writeItem(VoiceAxis::hedgedCommitted, 30, "diary", Mode::reflective),
            writeItem(VoiceAxis::hedgedCommitted, 10, "unmoded"),
            writeItem(VoiceAxis::hedgedCommitted, 90, "unsure", Mode::ambiguous),
            // A core axis folds every mode together.
            writeItem(VoiceAxis::clippedRolling, 20, "essay", Mode::analytical),
            writeItem(VoiceAxis::clippedRolling, 40, "diary", Mode::reflective),
            pairReach(VoiceAxis::hedgedCommitted, 70, "pair-2"),
        };
        const Portrait portrait = build(items, VoiceDecisions{}, now);

        const std::map<Mode, Mark> &marks = portrait.registerWrite.at(VoiceAxis::hedgedCommitted);
        QCOMPARE(marks.size(), size_t(2));
        QCOMPARE(marks.at(Mode::analytical).position, 20.0);
        QCOMPARE(marks.at(Mode::reflective).position, 30.0);
        // Exactly 10: the ambiguous write at 90 is not folded in with the unmoded one.
        QCOMPARE(portrait.unmodedWrite.at(VoiceAxis::hedgedCommitted).position, 10.0);
        QVERIFY(!portrait.coreWrite.contains(VoiceAxis::hedgedCommitted));
        // The mean of 20 and 40, across two modes.
        QCOMPARE(portrait.coreWrite.at(VoiceAxis::clippedRolling).position, 30.0);
        QVERIFY(!portrait.unmodedWrite.contains(VoiceAxis::clippedRolling));
        // The ambiguous mode counts as heard although it gets no mark.
        QCOMPARE(portrait.heardModes, (std::set<Mode>{Mode::analytical, Mode::reflective, Mode::ambiguous}));

        // Gaps come from the moded marks only, in mode order, with the
        // suggested verdict of each mode.
        QCOMPARE(portrait.gaps.size(), size_t(2));
        // The lists below are read by index, so they depend on the gaps following mode order. Both
        // writes, at 20 and 30, face the same reach of 70.
        QCOMPARE(portrait.gaps.at(0).mode, Mode::analytical);
        QCOMPARE(portrait.gaps.at(0).verdict, VoiceVerdict::work);
        QCOMPARE(portrait.gaps.at(1).mode, Mode::reflective);
        QCOMPARE(portrait.gaps.at(1).verdict, VoiceVerdict::leave);

        QCOMPARE(portrait.writeMark(VoiceAxis::hedgedCommitted, Mode::analytical)->position, 20.0);
        // On a register axis the lookup does not fall back: asked without a mode, or for a mode
        // with no writes, it gives nothing. On a core axis the mode makes no difference, as the
        // last line shows.
        QCOMPARE(portrait.writeMark(VoiceAxis::hedgedCommitted, std::nullopt), std::nullopt);
        QCOMPARE(portrait.writeMark(VoiceAxis::hedgedCommitted, Mode::narrative), std::nullopt);
        QCOMPARE(portrait.writeMark(VoiceAxis::clippedRolling, Mode::narrative)->position, 30.0);
    }

    void unmodedRegisterWritesMakeNoGap()
    {
        const Items items{writeItem(VoiceAxis::hedgedCommitted, 10, "unmoded"),
                          pairReach(VoiceAxis::hedgedCommitted, 90, "pair-2")};
        const Portrait portrait = build(items, VoiceDecisions{}, now);
        // The marks are 80 apart, but an unmoded write on a register axis is not compared with the
        // reach.
        QVERIFY(portrait.gaps.empty());
        QVERIFY(portrait.heardModes.empty());
    }

    void overridesAndTheActiveGap()
    {
        const Items items{writeItem(VoiceAxis::hedgedCommitted, 20, "essay", Mode::analytical),
                          writeItem(VoiceAxis::hedgedCommitted, 20, "diary", Mode::reflective),
                          writeItem(VoiceAxis::concreteAbstract, 20, "a"),
                          pairReach(VoiceAxis::hedgedCommitted, 70, "pair-2"),
                          pairReach(VoiceAxis::concreteAbstract, 70, "pair-5")};
        VoiceDecisions decisions;
        // Reflective would be suggested leave, so work here can only come from the override.
        decisions.verdictOverrides[VoiceDecisions::verdictKey(VoiceAxis::hedgedCommitted, Mode::reflective)] =
            VoiceVerdict::work;
        decisions.activeGap = VoiceDecisions::GapState{VoiceAxis::hedgedCommitted, Mode::analytical,
                                                       VoiceDecisions::GapState::Stage::listening, true, now};
        const Portrait portrait = build(items, decisions, now);

        // Order matters for the indexes below: the two hedgedCommitted modes come first, then
        // concreteAbstract.
        QCOMPARE(portrait.gaps.size(), size_t(3));
        const Gap &analytical = portrait.gaps.at(0);
        QCOMPARE(analytical.verdict, VoiceVerdict::work);
        QVERIFY(!analytical.verdictIsWriters);
        // Confirmation comes from the active gap and needs no verdict from the writer.
        QVERIFY(analytical.confirmed);
        const Gap &reflective = portrait.gaps.at(1);
        // Both gaps now say work, and verdictIsWriters is what tells a choice from a suggestion.
        QCOMPARE(reflective.verdict, VoiceVerdict::work);
        QVERIFY(reflective.verdictIsWriters);
        QVERIFY(!reflective.confirmed);
        // A core model-judgment axis suggests try.
        const Gap &pattern = portrait.gaps.at(2);
        QCOMPARE(pattern.axis, VoiceAxis::concreteAbstract);
        QCOMPARE(pattern.mode, std::nullopt);
        QCOMPARE(pattern.verdict, VoiceVerdict::try_);

        // A core active gap without a mode matches a core gap.
        decisions.activeGap = VoiceDecisions::GapState{VoiceAxis::concreteAbstract, std::nullopt,
                                                       VoiceDecisions::GapState::Stage::mirror, true, now};
        // The stage is mirror this time, so confirmation is not tied to listening.
        QVERIFY(build(items, decisions, now).gaps.at(2).confirmed);
    }

    void theGapWorthListeningFor()
    {
        // Two reach sources on every axis so the reach may ink.
        const auto reaches = [](VoiceAxis axis, double position) {
            // Both sources share one position, so the mean is that position exactly and both
            // support it.
            return Items{pairReach(axis, position, "pair"), pairReach(axis, position, "pair-own")};
        };
        Items items;
        for (const auto &[axis, write, reach] : std::vector<std::tuple<VoiceAxis, double, double>>{
                 {VoiceAxis::plainOrnate, 20, 50}, // 30, detected, work
                 {VoiceAxis::clippedRolling, 60, 30}, // 30 as well: the earlier one wins
                 {VoiceAxis::concreteAbstract, 0, 100}, // widest, but a model-judgment axis
                 {VoiceAxis::compressedUnfolded, 50, 69}, // narrower
             }) {
            // A single write per axis leaves the write marks uninked, so largestGap is seen to
            // need ink on the reach only.
            items.push_back(writeItem(axis, write, "piece"));
            // Kept in a variable because begin() and end() have to come from the same vector; two
            // calls would give two vectors.
            const Items r = reaches(axis, reach);
            items.insert(items.end(), r.begin(), r.end());
        }
        const Portrait portrait = build(items, VoiceDecisions{}, now);
        // Even the narrowest pair, 19 apart, is a gap, so the choice below is made among four.
        QCOMPARE(portrait.gaps.size(), size_t(4));
        const std::optional<Gap> largest = portrait.largestGap();
        QVERIFY(largest);
        QCOMPARE(largest->axis, VoiceAxis::plainOrnate);

        // A writer's verdict other than work takes a gap out of the running.
        VoiceDecisions decisions;
        // The key of a core axis is its bare name, without a mode.
        decisions.verdictOverrides[QStringLiteral("plainOrnate")] = VoiceVerdict::leave;
        decisions.verdictOverrides[QStringLiteral("clippedRolling")] = VoiceVerdict::try_;
        // With both gaps of 30 out, and concreteAbstract still suggested try, the gap of 19 is the
        // one left with the verdict work.
        QCOMPARE(build(items, decisions, now).largestGap()->axis, VoiceAxis::compressedUnfolded);
    }

    void asOfIsTheNewestDateOfAnyItem()
    {
        // The newest item weighs 0 and the next has no position, so neither makes a mark, yet
        // their dates still count.
        const Items items{
            writeItem(VoiceAxis::clippedRolling, 20, "a", std::nullopt, now.addDays(-3)),
            item(Kind::write, Source::page, VoiceAxis::compressedUnfolded, 100, "overrun", std::nullopt,
                 now.addDays(-1), 0.0),
            item(Kind::reach, Source::pair, VoiceAxis::coolWarm, std::nullopt, "unplaced", std::nullopt,
                 now.addDays(-2)),
        };
        const Portrait portrait = build(items, VoiceDecisions{}, now);
        // The date comes from the evidence, a day before now, and not from the moment of the
        // build.
        QCOMPARE(portrait.asOf, now.addDays(-1));
        // The weightless overrun marker never makes a mark.
        QVERIFY(!portrait.coreWrite.contains(VoiceAxis::compressedUnfolded));
    }
};

QTEST_GUILESS_MAIN(TestPortraitBuilder)
#include "tst_portrait_builder.moc"
