/*
 * Drives the voice portrait's model, its correction sheet and its hunch against a real workspace
 * from the fixture. Tests store evidence and decisions through the workspace's voice, take a
 * snapshot from the model, and ask that snapshot for rows, chips and the gap section. Faces and
 * footer are asked of the model directly, since they follow the refresh of the written portrait. A
 * snapshot has to be taken again after a change for the answers to show it. For refreshes a held
 * writer answers only when the test tells it to, which lets the states in between be observed.
 */
#include "../../workspace/VoiceLabFakes.h"
#include "Awaiting.h"
#include "WorkspaceFixture.h"
#include "model/voice/VoiceProfile.h"
#include "voicelab/core/VoiceLabPresentation.h"
#include "voicelab/models/VoiceLabCorrectionModel.h"
#include "voicelab/models/VoiceLabHunchModel.h"
#include "voicelab/models/VoicePortraitModel.h"
#include "workspace/WorkspaceVoice.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

using Kind = VoiceEvidenceItem::Kind;
using Case = VoicePortraitModel::GapSection::Case;
using Face = VoicePortraitModel::Face;
using FooterKind = VoicePortraitModel::Footer::Kind;
using Side = VoicePortraitModel::Row::Side;

namespace {

// The source follows from the kind: a write counts as an upload and a reach as an own sentence.
// The date is the same for all items, so no test here can depend on which one is newer.
VoiceEvidenceItem item(Kind kind, VoiceAxis axis, std::optional<Mode> mode, double position, const QString &sourceID,
                       const QString &sentence = QString())
{
    VoiceEvidenceItem i;
    i.kind = kind;
    i.source = kind == Kind::write ? VoiceEvidenceItem::Source::upload : VoiceEvidenceItem::Source::ownSentence;
    i.axis = axis;
    i.mode = mode;
    i.position = position;
    i.recordedAt = WorkspaceFixture::at(1);
    i.sourceID = sourceID;
    if (!sentence.isEmpty())
        i.sentences = {sentence};
    return i;
}

// Two writes and two reaches, so both marks are inked and the reach rests on
// two sources.
std::vector<VoiceEvidenceItem> marks(VoiceAxis axis, std::optional<Mode> mode, double write, double reach)
{
    // The tag puts axis and mode into the source ids, so sets stored one after another for
    // different axes or modes do not share a source. The reach items get no mode even when the
    // write items have one: a reach applies across the kinds.
    const QString tag = QString::number(static_cast<int>(axis)) + (mode ? rawValue(*mode) : QString());
    return {item(Kind::write, axis, mode, write, QStringLiteral("w1-") + tag),
            item(Kind::write, axis, mode, write, QStringLiteral("w2-") + tag),
            item(Kind::reach, axis, std::nullopt, reach, QStringLiteral("r1-") + tag),
            item(Kind::reach, axis, std::nullopt, reach, QStringLiteral("r2-") + tag)};
}

VoicePortraitReading writtenReading()
{
    VoicePortraitReading reading;
    // The second argument is the minute: the footer test below reads this date as 9:07 AM on Mar
    // 1.
    reading.generatedAt = WorkspaceFixture::at(1, 7);
    reading.headline = QStringLiteral("Plain and close");
    reading.portrait = {QStringLiteral("You write plainly.")};
    return reading;
}

} // namespace

class TestVoicePortrait : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    // The model is built on the fixture's workspace and clock, so it is declared after the fixture
    // and is destroyed before it.
    std::unique_ptr<VoicePortraitModel> m_model;
    WorkspaceStore &workspace() { return m_fixture->workspace(); }
    WorkspaceVoice &voice() { return workspace().voice(); }
    VoicePortraitModel &model() { return *m_model; }

    // The evidence is handed over together with the ids of the sources it came from. Calls add up
    // within a test as long as their ids differ, which is how several axes are filled one by one.
    void store(const std::vector<VoiceEvidenceItem> &items)
    {
        QStringList sources;
        for (const VoiceEvidenceItem &i : items)
            sources << i.sourceID;
        voice().replaceVoiceEvidence(sources, items);
    }
    // QVERIFY returns from this helper only. If an update fails, the test is marked as failed but
    // its remaining lines still run.
    void decide(const std::function<void(VoiceDecisions &)> &change) { QVERIFY(voice().updateVoiceDecisions(change)); }
    // The old gap is replaced as a whole, so nothing of an earlier one remains. The stage keeps
    // its default, under which the gap section reads "Listening".
    void listenFor(VoiceAxis axis, std::optional<Mode> mode)
    {
        decide([&](VoiceDecisions &d) {
            d.activeGap = VoiceDecisions::GapState{};
            d.activeGap->axis = axis;
            d.activeGap->mode = mode;
        });
    }
    void finishSitting()
    {
        decide([](VoiceDecisions &d) { d.sitting.finishedAt = WorkspaceFixture::at(1); });
    }
    // Puts a finished reading straight into the profile, without a writer or a refresh. The
    // profile is created if there is none yet, and it must exist before the reading is set.
    void keepReading(const VoicePortraitReading &reading)
    {
        VoiceProfile *profile = voice().fetchOrCreateVoiceProfile();
        QVERIFY(profile);
        profile->setReading(reading);
    }

private slots:
    // Qt Test calls this before each test and before each row of a table, so rows do not see one
    // another's evidence or verdicts. The zone is fixed to UTC to keep the dates in the texts
    // stable.
    void init()
    {
        m_fixture = std::make_unique<WorkspaceFixture>();
        m_model = std::make_unique<VoicePortraitModel>(workspace(), m_fixture->clock(), QTimeZone::utc());
    }
    void cleanup()
    {
        // The model goes first because it still refers to the workspace that the fixture owns.
        m_model.reset();
        m_fixture.reset();
    }

    // With no evidence at all every core row is unheard, every register row
    // varies by kind, every chip but "All writing" reads "not yet", and
    // nothing is learned.
    void anEmptyPortrait()
    {
        // One snapshot serves all the questions below, so the rows, chips and lines describe the
        // same state.
        const auto snapshot = model().snapshot();
        for (VoiceAxis axis : VoiceLabPresentation::coreAxes()) {
            const auto row = model().row(snapshot, axis);
            QCOMPARE(row.sideText, QStringLiteral("Not heard yet"));
            QVERIFY(!row.highlighted);
        }
        for (VoiceAxis axis : VoiceLabPresentation::registerAxes()) {
            const auto row = model().row(snapshot, axis);
            QVERIFY(row.byKind);
            QCOMPARE(row.sideText, QStringLiteral("Varies by kind"));
        }
        const auto chips = model().chips(snapshot);
        // The six chips are "All writing" and one for each of the five named kinds; ambiguous
        // writing gets none.
        QCOMPARE(chips.size(), size_t(6));
        QCOMPARE(chips[0].title, QStringLiteral("All writing"));
        // "All writing" counts as heard even with no evidence, since it stands for no particular
        // kind.
        QVERIFY(chips[0].selected && chips[0].heard);
        for (size_t i = 1; i < chips.size(); ++i)
            QVERIFY(!chips[i].heard && !chips[i].selected);
        QCOMPARE(chips[5].title, QStringLiteral("Reflective"));
        QCOMPARE(model().kindCaption(snapshot), QString());
        QCOMPARE(model().learnedLine(snapshot), QString());
        QCOMPARE(model().heardSummary(snapshot),
                 QStringLiteral("No writing yet, so every shift with purpose stays blank rather than guessed."));
        QCOMPARE(model().gapSection(snapshot).kase, Case::nothingToChase);
    }

    void closeText_data()
    {
        QTest::addColumn<double>("write");
        QTest::addColumn<double>("reach");
        QTest::addColumn<QString>("text");
        // 52.5 - 50 = 2.5 is shown as 3, while 2.4 in the next row is shown as 2.
        QTest::newRow("a half rounds away from zero") << 50.0 << 52.5 << "Close · 3 apart";
        QTest::newRow("below a half") << 50.0 << 52.4 << "Close · 2 apart";
        // The sign is dropped, so a reach below the write reads the same way: 34.5 against 30 is
        // 4.5 and shows as 5.
        QTest::newRow("reach below write") << 34.5 << 30.0 << "Close · 5 apart";
    }
    void closeText()
    {
        QFETCH(double, write);
        QFETCH(double, reach);
        QFETCH(QString, text);
        QCOMPARE(VoicePortraitModel::closeText(write, reach), text);
    }

    // What stands beside a row, and whether it is highlighted.
    void theSideOfARow()
    {
        // These marks lie 2.5 apart, too near for a gap, so the row has both marks and a text
        // instead of a picker.
        store(marks(VoiceAxis::plainOrnate, std::nullopt, 50, 52.5));
        // A single write and no reach: there is nothing to compare, so nothing stands beside the
        // row.
        store({item(Kind::write, VoiceAxis::clippedRolling, std::nullopt, 40, QStringLiteral("c1"))});
        // A gap on a detected axis that is not worth listening for: its reach
        // rests on one source.
        store({item(Kind::write, VoiceAxis::compressedUnfolded, std::nullopt, 20, QStringLiteral("u1")),
               item(Kind::write, VoiceAxis::compressedUnfolded, std::nullopt, 20, QStringLiteral("u2")),
               item(Kind::reach, VoiceAxis::compressedUnfolded, std::nullopt, 70, QStringLiteral("u3"))});
        const auto snapshot = model().snapshot();

        // Close marks give a text and leave the gap empty. The view can tell the cases apart by
        // the side alone.
        const auto close = model().row(snapshot, VoiceAxis::plainOrnate);
        QCOMPARE(close.side, Side::text);
        QCOMPARE(close.sideText, QStringLiteral("Close · 3 apart"));
        QVERIFY(!close.gap);
        const auto writeOnly = model().row(snapshot, VoiceAxis::clippedRolling);
        QCOMPARE(writeOnly.side, Side::none);
        QVERIFY(writeOnly.sideText.isEmpty());
        // A work gap is highlighted although the margin shows no gap.
        const auto work = model().row(snapshot, VoiceAxis::compressedUnfolded);
        // This is checked first so that the highlight below can only come from the verdict. The
        // gap is 70 - 20 = 50 wide, yet its single reach source keeps it out of the margin.
        QVERIFY(!model().shownGap(snapshot));
        QCOMPARE(work.side, Side::picker);
        QCOMPARE(work.gap->verdict, VoiceVerdict::work);
        QVERIFY(work.highlighted);

        // Once the writer says "try" it is highlighted only as the shown gap.
        model().chooseVerdict(VoiceAxis::compressedUnfolded, std::nullopt, VoiceVerdict::try_);
        // A new snapshot is taken because the one above was made before the verdict was chosen.
        const auto tried = model().row(model().snapshot(), VoiceAxis::compressedUnfolded);
        QCOMPARE(tried.gap->verdict, VoiceVerdict::try_);
        QVERIFY(tried.gap->verdictIsWriters);
        QVERIFY(!tried.highlighted);
        // Listening makes it the shown gap although its reach still rests on one source, and that
        // is enough to highlight a verdict of try.
        listenFor(VoiceAxis::compressedUnfolded, std::nullopt);
        QVERIFY(model().row(model().snapshot(), VoiceAxis::compressedUnfolded).highlighted);
    }

    // Register rows: dots by kind under "All writing", the kind's own mark
    // and gap once a kind is picked; core rows never change with the kind.
    void registerRowsFollowThePickedKind()
    {
        // Analytical writing gets a wide distance, 20 against 80, while narrative gets a single
        // write. The core axis is there to show that picking a kind leaves it alone.
        store(marks(VoiceAxis::hedgedCommitted, Mode::analytical, 20, 80));
        store({item(Kind::write, VoiceAxis::hedgedCommitted, Mode::narrative, 60, QStringLiteral("n1"))});
        store(marks(VoiceAxis::plainOrnate, std::nullopt, 30, 35));

        auto snapshot = model().snapshot();
        const auto core = model().row(snapshot, VoiceAxis::plainOrnate);
        auto all = model().row(snapshot, VoiceAxis::hedgedCommitted);
        // Under "All writing" a register row has no mark or gap of its own, even though the
        // analytical marks by themselves would make a gap.
        QVERIFY(all.byKind && !all.write && !all.gap && !all.highlighted);
        QCOMPARE(all.side, Side::text);
        QCOMPARE(all.sideText, QStringLiteral("Varies by kind"));
        QCOMPARE(all.kinds.size(), size_t(2));
        // The dots follow the fixed order of the kinds: narrative comes first although the
        // analytical evidence was stored first.
        QCOMPARE(all.kinds[0].first, Mode::narrative);
        QCOMPARE(all.kinds[1].first, Mode::analytical);
        QCOMPARE(model().kindCaption(snapshot),
                 QStringLiteral("**N** narrative · **An** analytical · one dot per kind of writing"));

        QSignalSpy local(&model(), &VoicePortraitModel::localChanged);
        // Picking a kind is a matter of the view, so it is announced through localChanged, and
        // exactly once.
        model().setMode(Mode::analytical);
        QCOMPARE(local.count(), 1);
        snapshot = model().snapshot();
        // The caption explains the dots by kind, so it goes away as soon as a single kind is
        // shown.
        QCOMPARE(model().kindCaption(snapshot), QString());
        const auto analytical = model().row(snapshot, VoiceAxis::hedgedCommitted);
        QVERIFY(!analytical.byKind);
        QCOMPARE(analytical.kind, std::optional(Mode::analytical));
        QCOMPARE(analytical.write->position, 20.0);
        QCOMPARE(analytical.side, Side::picker);
        // The gap carries the picked mode, so a verdict chosen in this row applies to analytical
        // writing and not to the axis in general.
        QCOMPARE(analytical.gap->mode, std::optional(Mode::analytical));
        const auto sameCore = model().row(snapshot, VoiceAxis::plainOrnate);
        // The mark and the text are compared with those taken before the kind was picked, which is
        // why the earlier row was kept.
        QCOMPARE(sameCore.write, core.write);
        QCOMPARE(sameCore.sideText, core.sideText);

        // A kind never heard has no mark on the register rows.
        model().setMode(Mode::reflective);
        const auto unheard = model().row(model().snapshot(), VoiceAxis::hedgedCommitted);
        // The row does not fall back to another kind's marks, although analytical and narrative
        // writing were both heard on this axis.
        QVERIFY(!unheard.write);
        QCOMPARE(unheard.sideText, QStringLiteral("Not heard yet"));
    }

    // The help of a write mark lists the write items of the kind it stands for.
    void writeHelp()
    {
        // Each item has a sentence of its own, so the help text shows which items were let in: one
        // write without a mode, one analytical write, and one reach.
        const std::vector<VoiceEvidenceItem> readings{
            item(Kind::write, VoiceAxis::hedgedCommitted, std::nullopt, 30, QStringLiteral("a"),
                 QStringLiteral("Unmoded.")),
            item(Kind::write, VoiceAxis::hedgedCommitted, Mode::analytical, 40, QStringLiteral("b"),
                 QStringLiteral("Argued.")),
            item(Kind::reach, VoiceAxis::hedgedCommitted, std::nullopt, 90, QStringLiteral("c"),
                 QStringLiteral("Reached.")),
        };
        // A missing kind means the items that have no mode. It does not mean all items, so the
        // analytical sentence has to be absent.
        const QString unmoded =
            VoicePortraitModel::writeHelp(std::nullopt, readings, VoiceAxis::hedgedCommitted, std::nullopt);
        QVERIFY(unmoded.startsWith(QStringLiteral("Where you write")));
        QVERIFY(unmoded.contains(QStringLiteral("Unmoded.")));
        QVERIFY(!unmoded.contains(QStringLiteral("Argued.")) && !unmoded.contains(QStringLiteral("Reached.")));
        const QString dot =
            VoicePortraitModel::writeHelp(Mode::analytical, readings, VoiceAxis::hedgedCommitted, std::nullopt);
        QVERIFY(dot.startsWith(QStringLiteral("Analytical writing")));
        QVERIFY(dot.contains(QStringLiteral("Argued.")) && !dot.contains(QStringLiteral("Unmoded.")));
        // A kind with no items keeps its heading and lists nothing below it.
        QCOMPARE(VoicePortraitModel::writeHelp(Mode::reflective, readings, VoiceAxis::hedgedCommitted, std::nullopt),
                 QStringLiteral("Reflective writing"));
    }

    // The gap section's four cases, first that holds.
    void gapSection_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<std::optional<Mode>>("mode");
        QTest::addColumn<int>("kase");
        QTest::addColumn<QString>("eyebrow");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("finish");
        QTest::addColumn<bool>("leave");
        const std::optional<Mode> all;
        // The core hunch would be shown under "All writing", but the picked kind is reflective and
        // was never heard, so the section speaks about that first.
        QTest::newRow("A: an unheard kind wins over a core hunch")
            << "core hunch" << std::optional(Mode::reflective) << int(Case::notHeard) << "Not yet heard"
            << "I haven't heard you reflect on anything yet." << false << false;
        // Case B needs both a picked kind and a verdict other than work on that kind's gap. The
        // title names the axis and the kind, and the eyebrow tells leave from try.
        QTest::newRow("B: a left distance of the picked kind")
            << "analytical leave" << std::optional(Mode::analytical) << int(Case::leftAlone)
            << "A distance I'll leave alone"
            << "Hedged to Committed, in analytical writing." << false << false;
        QTest::newRow("B: a distance to try")
            << "analytical try" << std::optional(Mode::analytical) << int(Case::leftAlone) << "Worth one experiment"
            << "Hedged to Committed, in analytical writing." << false << false;
        // The setup is the same as two rows above, with no kind picked. The left distance is then
        // not mentioned, and the section has nothing to chase.
        QTest::newRow("B never under all writing") << "analytical leave" << all << int(Case::nothingToChase)
                                                   << "Nothing to chase yet" << QString() << true << false;
        // Finishing is offered as long as the sitting has no finishing date; the next row sets one
        // and the offer goes away.
        QTest::newRow("C: nothing to chase before the sitting ends")
            << "nothing" << all << int(Case::nothingToChase) << "Nothing to chase yet" << QString() << true << false;
        QTest::newRow("C: after the sitting") << "nothing, finished" << all << int(Case::nothingToChase)
                                              << "Nothing to chase yet" << QString() << false << false;
        QTest::newRow("D: a hunch") << "core hunch" << all << int(Case::shownGap) << "A hunch, in pencil"
                                    << "How much ornament your sentences carry." << true << false;
        // Listening differs from a hunch in its eyebrow and in offering to leave the gap. A hunch
        // has nothing to leave, as nothing was taken up.
        QTest::newRow("D: listening") << "core listening" << all << int(Case::shownGap) << "Listening"
                                      << "How much ornament your sentences carry." << true << true;
        // The verdict here is try, which gave case B above. Being listened for comes first, so the
        // same distance moves to case D.
        QTest::newRow("D: the picked kind's own listened gap skips B")
            << "analytical listening" << std::optional(Mode::analytical) << int(Case::shownGap) << "Listening"
            << "How sure your claims sound." << true << true;
        // The listened axis has no evidence and so no gap. The section does not fall back to the
        // analytical distance, which is still undecided: a gap that is listened for keeps its
        // place even when it is lost.
        QTest::newRow("C: a listened gap the portrait lost") << "lost listening" << all << int(Case::nothingToChase)
                                                             << "Nothing to chase yet" << QString() << true << false;
    }
    void gapSection()
    {
        QFETCH(QString, setup);
        QFETCH(std::optional<Mode>, mode);
        QFETCH(int, kase);
        QFETCH(QString, eyebrow);
        QFETCH(QString, title);
        QFETCH(bool, finish);
        QFETCH(bool, leave);
        // Every setup starts with this analytical distance of 60, including those named "nothing",
        // which therefore have to leave it before there is nothing to chase.
        store(marks(VoiceAxis::hedgedCommitted, Mode::analytical, 20, 80));
        if (setup.startsWith(u"core"))
            store(marks(VoiceAxis::plainOrnate, std::nullopt, 10, 70));
        if (setup == u"analytical leave")
            model().chooseVerdict(VoiceAxis::hedgedCommitted, Mode::analytical, VoiceVerdict::leave);
        if (setup == u"analytical try")
            model().chooseVerdict(VoiceAxis::hedgedCommitted, Mode::analytical, VoiceVerdict::try_);
        if (setup == u"nothing" || setup == u"nothing, finished")
            model().chooseVerdict(VoiceAxis::hedgedCommitted, Mode::analytical, VoiceVerdict::leave);
        if (setup == u"core listening")
            listenFor(VoiceAxis::plainOrnate, std::nullopt);
        // The verdict is set before listening starts, so the row shows that listening wins over a
        // verdict that is already there.
        if (setup == u"analytical listening") {
            model().chooseVerdict(VoiceAxis::hedgedCommitted, Mode::analytical, VoiceVerdict::try_);
            listenFor(VoiceAxis::hedgedCommitted, Mode::analytical);
        }
        if (setup == u"lost listening")
            listenFor(VoiceAxis::coolWarm, std::nullopt);
        if (setup.endsWith(u"finished"))
            finishSitting();
        // The picked kind comes last and does not affect the setup, because the verdicts above
        // name their mode themselves.
        model().setMode(mode);

        const auto snapshot = model().snapshot();
        const auto section = model().gapSection(snapshot);
        QCOMPARE(int(section.kase), kase);
        QCOMPARE(section.eyebrow, eyebrow);
        QCOMPARE(section.title, title);
        QCOMPARE(section.offersFinish, finish);
        QCOMPARE(section.offersLeave, leave);
        // Only a shown gap names an axis to correct, so the correction sheet cannot be opened from
        // the other three cases.
        QCOMPARE(section.correctable.has_value(), section.kase == Case::shownGap);
        // The setup is used by two rows. Under "All writing" the section is in another case with
        // another body, so the text is compared only where a kind is picked.
        if (setup == u"analytical leave" && mode)
            QCOMPARE(section.body,
                     QStringLiteral("Your hedged–committed distance here looks right for this kind of "
                                    "writing. Same trait, different purpose. I won't coach this one."));
        if (section.kase == Case::shownGap)
            QVERIFY(section.body.startsWith(QStringLiteral("When you chose between sentences")));
    }

    // "Don't listen for this" leaves the gap; the section falls back to the
    // hunch still worth listening for, and the left gap reads leave.
    void leavingTheListenedGap()
    {
        // Two core gaps are stored, 60 and 30 apart, so that there is a second one to fall back to
        // when the first is left.
        store(marks(VoiceAxis::plainOrnate, std::nullopt, 10, 70));
        store(marks(VoiceAxis::clippedRolling, std::nullopt, 30, 60));
        listenFor(VoiceAxis::plainOrnate, std::nullopt);
        // At least one signal is asked for and no exact number, because leaving a gap may touch
        // more than one stored decision.
        QSignalSpy changed(&model(), &VoicePortraitModel::voiceChanged);
        model().leaveGap();
        QVERIFY(changed.count() >= 1);
        const auto snapshot = model().snapshot();
        const auto section = model().gapSection(snapshot);
        QCOMPARE(section.eyebrow, QStringLiteral("A hunch, in pencil"));
        // The left gap is wider than this one, yet it does not come back: its verdict takes it out
        // of the running.
        QCOMPARE(section.correctable, std::optional(VoiceAxis::clippedRolling));
        QVERIFY(!section.offersLeave);
        const auto left = model().row(snapshot, VoiceAxis::plainOrnate);
        // Leaving is stored as the writer's own verdict, just as if leave had been pressed in the
        // row.
        QCOMPARE(left.gap->verdict, VoiceVerdict::leave);
        QVERIFY(left.gap->verdictIsWriters);
    }

    // The correction sheet's kind: the picked one, else the shown gap's.
    void theCorrectionsKind()
    {
        store(marks(VoiceAxis::hedgedCommitted, Mode::analytical, 20, 80));
        // No kind is picked here, so the mode comes from the shown gap, the analytical one.
        QCOMPARE(model().correctionMode(model().snapshot()), std::optional(Mode::analytical));
        model().setMode(Mode::narrative);
        // A picked kind wins even though the shown gap is analytical and narrative has no
        // evidence.
        QCOMPARE(model().correctionMode(model().snapshot()), std::optional(Mode::narrative));
    }

    void learnedLine_data()
    {
        QTest::addColumn<int>("draftDay");
        QTest::addColumn<bool>("learned");
        QTest::addColumn<QString>("line");
        // The clock stands at Mar 5, so day 5 is today. The label is lowered because it follows
        // "Learned from".
        QTest::newRow("today, lowered") << 5 << true << "Learned from today's draft · Essay 3.";
        // Mar 1 is four days back and a Sunday. Only "today's" is lowered, so weekday names keep
        // their capital.
        QTest::newRow("four days ago") << 1 << true << "Learned from Sunday's draft · Essay 3.";
        // Day -10 counts back from Mar 1 to Feb 18, which is 15 days before the clock's date and
        // so past the limit for weekday names.
        QTest::newRow("a week or more, unchanged") << -10 << true << "Learned from The draft from Feb 18 · Essay 3.";
        // The draft day is not used in this row. The line shows Mar 1 although the clock says Mar
        // 5, so it is not simply today's date.
        QTest::newRow("no piece: the portrait's date") << 0 << false << "As of Mar 1, 2026.";
    }
    void learnedLine()
    {
        QFETCH(int, draftDay);
        QFETCH(bool, learned);
        QFETCH(QString, line);
        store(marks(VoiceAxis::plainOrnate, std::nullopt, 30, 35));
        if (learned)
            decide([&](VoiceDecisions &d) {
                d.lastLearned = VoiceDecisions::LearnedFrom{QStringLiteral("Essay 3"), WorkspaceFixture::at(draftDay)};
            });
        // The model was given this clock in init, so setting it now moves the model's today as
        // well. It has to happen before the snapshot is taken.
        m_fixture->clock().set(WorkspaceFixture::at(5));
        QCOMPARE(model().learnedLine(model().snapshot()), line);
    }

    // The written-portrait region's three faces, with a slow writer that
    // fails, and the footer's order: progress, failure, staleness, date.
    void facesAndFooter()
    {
        // The writer keeps each call open until the test answers it by its index, so the reading
        // face lasts long enough to be checked.
        auto writer = std::make_shared<HeldPortraitWriter>();
        workspace().setVoicePortraitWriter(writer);
        voice().addAdmiredPassage(QStringLiteral("The sea was a plain grey thing that morning."), QStringLiteral("A"));
        QCOMPARE(model().face(), Face::unwritten);

        QSignalSpy changed(&model(), &VoicePortraitModel::voiceChanged);
        model().startPortraitRefresh();
        // The refresh reaches the writer through the event loop, not inside the start call, so the
        // test has to wait for it.
        QTRY_COMPARE(writer->calls.count(), 1);
        QCOMPARE(model().face(), Face::reading);
        QVERIFY(changed.count() >= 1);
        // This answers the first call with a failure. As no portrait was written before, the face
        // goes back to unwritten and a note tells what happened.
        writer->calls.fail(0);
        QTRY_COMPARE(model().face(), Face::unwritten);
        QVERIFY(model().failureNote());
        // The failed run ends its remaining steps before the next may start.
        QTRY_VERIFY(!voice().voiceRefreshProgress());

        model().startPortraitRefresh();
        QTRY_COMPARE(writer->calls.count(), 2);
        // Another start while one runs asks nothing more.
        model().startPortraitRefresh();
        // Gives a wrongly started run the chance to reach the writer; without it the count would
        // be 2 simply because nothing had run yet.
        drainEvents();
        QCOMPARE(writer->calls.count(), 2);
        writer->write(1);
        QTRY_COMPARE(model().face(), Face::written);
        // The footer shows progress for as long as the run lasts, so the run has to end before the
        // written footer can be checked.
        QTRY_VERIFY(!voice().voiceRefreshProgress());
        QCOMPARE(model().footer().kind, FooterKind::written);
        QCOMPARE(model().footer().action, QStringLiteral("Refresh my portrait"));

        // New material: stale; a running refresh shows its progress instead,
        // and a failure note outranks the staleness once it ends.
        voice().addAdmiredPassage(QStringLiteral("A second passage, longer and more ornate."), QStringLiteral("B"));
        QCOMPARE(model().footer(),
                 (VoicePortraitModel::Footer{FooterKind::stale,
                                             QStringLiteral("You've added material since this was "
                                                            "written."),
                                             QStringLiteral("Refresh my portrait")}));
        model().startPortraitRefresh();
        QTRY_COMPARE(writer->calls.count(), 3);
        // A portrait already exists, so it stays visible during the refresh and the footer carries
        // the progress. The reading face is for a first portrait.
        QCOMPARE(model().face(), Face::written);
        QCOMPARE(model().footer().kind, FooterKind::progress);
        // No action is offered during a run, in keeping with a second start being ignored.
        QVERIFY(model().footer().action.isEmpty());
        writer->calls.fail(2);
        QTRY_COMPARE(model().footer().kind, FooterKind::failure);
        QCOMPARE(model().footer().action, QStringLiteral("Try again"));
        // The failed run left the old portrait with its old material, so it is still stale. The
        // footer shows the failure only because that comes first.
        QVERIFY(voice().isPortraitStale());
    }

    void theWrittenDate()
    {
        VoicePortraitReading reading = writtenReading();
        // The fingerprint has to match the present material. Otherwise the footer would report
        // staleness and never get to the date.
        reading.materialFingerprint = voice().portraitMaterial().fingerprint();
        keepReading(reading);
        const auto footer = model().footer();
        QCOMPARE(footer.kind, FooterKind::written);
        QCOMPARE(footer.text, QStringLiteral("Written Mar 1, 2026 at 9:07 AM."));
    }

    // "Start over" while a slow refresh reads: the old portrait never comes
    // back, the pending refresh never starts, and the confirmation closes.
    void startingOverDropsWhatWasUnderWay()
    {
        auto writer = std::make_shared<HeldPortraitWriter>();
        workspace().setVoicePortraitWriter(writer);
        voice().addAdmiredPassage(QStringLiteral("The sea was a plain grey thing that morning."), QStringLiteral("A"));
        model().startPortraitRefresh();
        QTRY_COMPARE(writer->calls.count(), 1);
        // Adds a refresh that waits for its time to come while another is already at the writer,
        // so that the reset has both kinds to drop.
        voice().schedulePortraitRefresh();

        model().setConfirmingReset(true);
        model().resetPortrait();
        QVERIFY(!model().confirmingReset());
        // The answer arrives after the reset. A run that was not dropped would now store its
        // portrait and change the face to written.
        writer->write(0);
        drainEvents();
        // Moves the fixture's waits far enough for the scheduled refresh to fall due if it were
        // still pending; the events are drained again so that it could reach the writer.
        m_fixture->waits().advance(std::chrono::seconds(10));
        drainEvents();
        QCOMPARE(writer->calls.count(), 1);
        QCOMPARE(model().face(), Face::unwritten);
        // Dropping a run is not a failure, so no note is left behind.
        QVERIFY(!model().failureNote());
    }

    // The checkbox hides the blind-test offer with the brief.
    void theBriefTravels()
    {
        // A stored reading is needed first, since the setting concerns the brief that comes with
        // it. It starts switched on.
        keepReading(writtenReading());
        QVERIFY(model().briefTravels());
        QCOMPARE(model().briefTravelsLabel(), QStringLiteral("Scrivet drafts and advises from this brief."));
        model().setBriefTravels(false);
        QVERIFY(!model().briefTravels());
        QCOMPARE(model().briefTravelsLabel(), QStringLiteral("The brief stays here. Scrivet drafts without it."));
        QVERIFY(!model().offersBlindTest());
        // The text can still be asked for after the offer is withdrawn; whether to show it is for
        // offersBlindTest to say.
        QCOMPARE(model().blindTestOfferText(),
                 QStringLiteral("Test the brief blind: your rewrite beside mine. Can you tell which is yours?"));
    }

    void briefRows()
    {
        VoicePortraitReading::Brief brief;
        brief.summary = QStringLiteral("Plain.");
        // The six fixed rows are there even if only the summary is filled, so their positions can
        // be relied on: Figures is at index 3.
        QCOMPARE(VoicePortraitModel::briefRows(brief).size(), size_t(6));
        QCOMPARE(VoicePortraitModel::briefRows(brief)[3].label, QStringLiteral("Figures"));
        brief.dos = {QStringLiteral("Say it"), QStringLiteral("Stop")};
        brief.byMode = {{QStringLiteral("narrative"), QStringLiteral("Short scenes.")}};
        brief.exemplars = {QStringLiteral("One."), QStringLiteral("Two."), QStringLiteral("Three.")};
        const auto rows = VoicePortraitModel::briefRows(brief);
        // Three optional rows join the six fixed ones: the dos, the one entry by mode, and the
        // exemplars. The parts still empty add no row.
        QCOMPARE(rows.size(), size_t(9));
        QCOMPARE(rows[6], (VoicePortraitModel::BriefRow{QStringLiteral("Do"), QStringLiteral("• Say it\n• Stop")}));
        // The label of a mode row is the stored key as it is, in lower case.
        QCOMPARE(rows[7].label, QStringLiteral("narrative"));
        QCOMPARE(rows[8].label, QStringLiteral("Sounds most like you"));
        QCOMPARE(rows[8].value, QStringLiteral("“One.”\n“Two.”\n“Three.”"));
    }

    void theNextStepCardStages()
    {
        QVERIFY(!model().showsNextStep());
        store(marks(VoiceAxis::plainOrnate, std::nullopt, 10, 70));
        finishSitting();
        listenFor(VoiceAxis::plainOrnate, std::nullopt);
        // The card is checked against the stage that the model itself reports: it should be
        // visible exactly when that stage is listening.
        QCOMPARE(model().showsNextStep(), model().nextStep().stage == VoiceLabPresentation::NextStep::Stage::listening);
    }

    // The correction sheet: its answers, the trimmed sentence, the
    // unplaceable note, and no admiring without a write mark.
    void theCorrectionSheet()
    {
        int done = 0;
        int bring = 0;
        // The first callback asks for pages to be brought and the second says that the sheet is
        // done. They are counted apart because bringing pages must not also report the sheet as
        // done.
        VoiceLabCorrectionModel sheet(
            workspace(), VoiceAxis::plainOrnate, std::nullopt, [&] { ++bring; }, [&] { ++done; });
        QVERIFY(!sheet.composing());
        QVERIFY(!sheet.canAdmire());
        QCOMPARE(sheet.admireHelp(), QStringLiteral("Not heard yet"));
        // Without a write mark there is nothing to admire: the call returns false and the sheet
        // stays open, as the count of 0 shows.
        QVERIFY(!sheet.admire());
        QCOMPARE(done, 0);
        sheet.bringPages();
        QCOMPARE(bring, 1);
        QCOMPARE(done, 0);

        sheet.compose();
        QVERIFY(sheet.composing());
        QVERIFY(sheet.composingBody().startsWith(QStringLiteral("Then show me what you'd have written instead. The "
                                                                "claim: ")));
        QVERIFY(!VoiceLabCorrectionModel::claim(VoiceAxis::plainOrnate).isEmpty());
        // Spaces and tabs alone do not make a sentence, so the sheet refuses before trying to
        // place it.
        sheet.setSentence(QStringLiteral(" \t "));
        QVERIFY(!sheet.canUseSentence());
        QVERIFY(!sheet.useSentence());
        // A lone line break gets past the first check but cannot be placed on the axis. The sheet
        // then sets its unplaceable note and does not finish.
        sheet.setSentence(QStringLiteral("\n"));
        QVERIFY(sheet.canUseSentence());
        QVERIFY(!sheet.useSentence());
        QVERIFY(sheet.unplaceable());
        sheet.back();
        QVERIFY(!sheet.composing());
        // Going back closes the composing step but keeps the note, so the writer still sees why
        // nothing was taken.
        QVERIFY(sheet.unplaceable());
        QCOMPARE(done, 0);

        // The evidence is stored after the sheet was made, and the sheet notices it, so it looks
        // at the workspace when asked and not once at the start.
        store(marks(VoiceAxis::plainOrnate, std::nullopt, 10, 70));
        QVERIFY(sheet.canAdmire());
        QVERIFY(sheet.admire());
        QCOMPARE(done, 1);
        const auto row = model().row(model().snapshot(), VoiceAxis::plainOrnate);
        // The marks at 10 and 70 had made a gap. Admiring the way one writes moves the two
        // together, so the row has no gap any more.
        QVERIFY(!row.gap);
    }

    // The hunch after the sitting: found again in a portrait built now.
    void theHunch()
    {
        store(marks(VoiceAxis::plainOrnate, std::nullopt, 10, 70));
        // The distance alone is not enough: the hunch is read from the gap being listened for, and
        // none is set yet.
        QVERIFY(!VoiceLabHunchModel::read(workspace()).hunch);
        listenFor(VoiceAxis::plainOrnate, std::nullopt);
        const VoiceLabHunchModel hunch = VoiceLabHunchModel::read(workspace());
        QVERIFY(hunch.hunch);
        // The two choices are the two reach items that marks stores for the axis.
        QCOMPARE(hunch.choices, qint64(2));
        QCOMPARE(hunch.heading(), QStringLiteral("I think I heard something."));
        QVERIFY(hunch.marginNote().endsWith(QStringLiteral(
            "A piece of writing you've already written counts too — bring it and mark it as that kind.")));
        // A gap that closed since shows nothing to chase.
        listenFor(VoiceAxis::coolWarm, std::nullopt);
        // Nothing is stored on the new axis, so the portrait built for this reading has no such
        // gap and the heading says so.
        QCOMPARE(VoiceLabHunchModel::read(workspace()).heading(), QStringLiteral("Nothing to chase yet."));
    }
};

// No window system is needed, but the waits in the refresh tests rely on the event loop that the
// core application brings.
QTEST_GUILESS_MAIN(TestVoicePortrait)
#include "tst_voice_portrait.moc"
