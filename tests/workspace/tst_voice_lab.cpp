/*
 * Checks how WorkspaceVoice stores samples, evidence and decisions, and how it runs the readings,
 * imitations and portrait writes that finish later. The helpers at the top build evidence and
 * scripted model answers; the tests then drive a fresh workspace and look at its state, often
 * after reopening it. For work that finishes later, a test usually installs a held fake, starts
 * the operation, changes something while the call is out, and then answers or fails that call by
 * its index. The order of those steps is what such a test is about, so moving an answer or a drain
 * changes what is proved.
 */
#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "ScriptedReply.h"
#include "VoiceLabFakes.h"
#include "WorkspaceFixture.h"
#include "core/Json.h"
#include "core/Uuid.h"
#include "model/voice/VoiceProfile.h"
#include "model/voice/VoiceSample.h"
#include "voice/engine/VoiceLabEvidence.h"
#include "voice/engine/VoiceReadingService.h"
#include "workspace/WorkspaceVoice.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

using Stage = VoiceDecisions::GapState::Stage;
using PairAnswer = VoiceDecisions::SittingProgress::PairAnswer;

// Plain prose the detectors can measure: `sentences` sentences of ten words.
QString prose(int sentences, const QString &topic = QStringLiteral("harbour"))
{
    static const QStringList lines{
        QStringLiteral("The %1 was quiet that morning and the boats waited."),
        QStringLiteral("I walked along the wall and counted the gulls twice."),
        QStringLiteral("Nobody came to open the shop before the bell rang."),
        QStringLiteral("We ate bread on the steps and watched %1 fill."),
    };
    QStringList out;
    for (int i = 0; i < sentences; ++i)
        out.append(QString(lines[i % lines.size()]).replace(QStringLiteral("%1"), topic));
    return out.join(u' ');
}

// The source follows from the kind: a write counts as an upload, anything else as the writer's own
// sentence. The time is fixed at at(1), so items built here never differ by when they were
// recorded. Fields not set here, the weight among them, keep the type's defaults.
VoiceEvidenceItem item(VoiceEvidenceItem::Kind kind, VoiceAxis axis, std::optional<Mode> mode, double position,
                       const QString &sourceID)
{
    VoiceEvidenceItem i;
    i.kind = kind;
    i.source = kind == VoiceEvidenceItem::Kind::write ? VoiceEvidenceItem::Source::upload
                                                      : VoiceEvidenceItem::Source::ownSentence;
    i.axis = axis;
    i.mode = mode;
    i.position = position;
    i.recordedAt = WorkspaceFixture::at(1);
    i.sourceID = sourceID;
    return i;
}

// Two writes and two reaches on the axis, so both marks stand.
std::vector<VoiceEvidenceItem> gapEvidence(VoiceAxis axis, std::optional<Mode> mode, double write, double reach)
{
    using Kind = VoiceEvidenceItem::Kind;
    // The mode goes on the writes alone; the reaches carry none. The four source IDs differ so
    // that a test can drop or count one item, such as w1, without touching the others.
    return {item(Kind::write, axis, mode, write, QStringLiteral("w1")),
            item(Kind::write, axis, mode, write, QStringLiteral("w2")),
            item(Kind::reach, axis, std::nullopt, reach, QStringLiteral("r1")),
            item(Kind::reach, axis, std::nullopt, reach, QStringLiteral("r2"))};
}

// The note is present even when the axes array is empty, so an answer built from no axes differs
// from a good one in its axes alone. The same note is what a successful reading later hands back
// as its result.
QString readingAnswer(const Json::Array &axes)
{
    return QString::fromUtf8(writeJson(Json::object(
        {{"notes", Json::array({Json(QStringLiteral("Short and plain."))})}, {"axes", Json::array(axes)}})));
}

// The quote is left empty and the confidence high; the tests vary just the axis name and the
// position.
Json axisEntry(const QString &axis, double position)
{
    return Json::object({{"axis", axis},
                         {"position", position},
                         {"confidence", "high"},
                         {"quote", ""},
                         {"observation", "Plainly said."}});
}

// Sets the two fields the summary lines are tested on and leaves the rest of the mark at its
// defaults.
PortraitBuilder::Mark mark(double position, bool inked)
{
    PortraitBuilder::Mark m;
    m.position = position;
    m.inked = inked;
    return m;
}

// Matches the source ID exactly and returns copies in stored order. A test can therefore keep the
// result, change the voice, and compare the two lists with ==.
std::vector<VoiceEvidenceItem> itemsOf(const WorkspaceVoice &voice, const QString &sourceID)
{
    std::vector<VoiceEvidenceItem> found;
    for (const VoiceEvidenceItem &i : voice.voiceEvidenceItems()) {
        if (i.sourceID == sourceID)
            found.push_back(i);
    }
    return found;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Every test and every data row starts from a new fixture, so
// nothing stored by one can reach the next.
class TestVoiceLab : public QObject {
    Q_OBJECT

    std::unique_ptr<WorkspaceFixture> m_fixture;
    // Asked of the fixture at every call instead of being kept in a member, so a call made after
    // reopen() goes to the workspace the fixture holds then.
    WorkspaceVoice &voice() { return m_fixture->workspace().voice(); }
    VoiceSample *added(const QString &text, const QString &title = QString(),
                       const std::optional<QString> &filename = std::nullopt)
    {
        // Gives nullptr when the sample is refused, since the result is a variant of a sample or a
        // failure. Tests that care about the reason for a refusal call addVoiceSample themselves.
        auto result = voice().addVoiceSample(text, title, QStringLiteral("other"), Mode::narrative, filename);
        return std::holds_alternative<VoiceSample *>(result) ? std::get<VoiceSample *>(result) : nullptr;
    }
    // Counts the stored profile rows, which shows both that a refused action created no profile
    // and that a failed fetch did not lead to a second one.
    qsizetype storedProfiles() { return m_fixture->context().fetch<VoiceProfile>().size(); }

private slots:
    // Qt Test calls init() before each test function and again before each data row, with
    // cleanup() after it. Creating the fixture once for the whole class would let samples and
    // decisions pile up across rows.
    void init() { m_fixture = std::make_unique<WorkspaceFixture>(); }
    void cleanup() { m_fixture.reset(); }

    void theSampleLibraryHoldsTwelveAndCutsLongTexts()
    {
        // Text made of spaces, a newline and a tab counts as empty. The refusal has to come before
        // a profile is created, which is why the profile count is still 0 afterwards.
        auto blank = voice().addVoiceSample(QStringLiteral(" \n\t "), QString(), QStringLiteral("other"), std::nullopt,
                                            std::nullopt);
        QCOMPARE(std::get<VoiceSampleAddFailure>(blank).kind, VoiceSampleAddFailure::Kind::empty);
        QCOMPARE(storedProfiles(), 0);

        // One character over the limit. The stored text is the first 20000 characters plus an
        // ellipsis, so it is again 20001 characters long, but the last one marks the cut.
        const QString tooLong = QString(20001, u'a');
        VoiceSample *first = added(tooLong, QStringLiteral("  "), QStringLiteral("notes.final.txt"));
        QVERIFY(first);
        QCOMPARE(first->text(), QString(20000, u'a') + u'\u2026');
        // A title of blanks falls back to the file name without its last suffix: notes.final.txt
        // becomes notes.final, not notes. A title with real text is kept exactly as given, outer
        // spaces included, as the next sample shows.
        QCOMPARE(first->title(), QStringLiteral("notes.final"));
        QVERIFY(voice().isVoicePopulated());
        QCOMPARE(added(prose(3), QStringLiteral("  Spaced  "))->title(), QStringLiteral("  Spaced  "));
        // Two samples are already in, so counting from 2 to 11 adds ten more and fills the library
        // to twelve. The add after the loop is the thirteenth and must be refused.
        for (int i = 2; i < 12; ++i)
            QVERIFY(added(prose(3)));

        auto full = voice().addVoiceSample(prose(3), QString(), QStringLiteral("other"), std::nullopt, std::nullopt);
        const VoiceSampleAddFailure failure = std::get<VoiceSampleAddFailure>(full);
        QCOMPARE(failure.limit, 12);
        QCOMPARE(failure.message(),
                 std::optional(QStringLiteral("Your voice is built from 12 samples. Remove one to add another.")));
        // Counted again from the reopened store, so the refused sample must not have been saved
        // beside the twelve.
        QCOMPARE(m_fixture->reopened(first)->profile()->samples().size(), 12);
    }

    void evidenceIsReplacedPerSource()
    {
        VoiceSample *sample = added(prose(6));
        const QString sampleSource = QStringLiteral("sample-") + uuidText(sample->id());
        // No piece reader is installed, so this evidence comes from the quick counts taken when
        // the sample is added.
        QVERIFY(!itemsOf(voice(), sampleSource).empty());
        // No stored item has the source "other", so this call removes nothing and simply adds the
        // four gap items. The sample's evidence count is taken after it and serves as the baseline
        // for the next step.
        voice().replaceVoiceEvidence({QStringLiteral("other")},
                                     gapEvidence(VoiceAxis::plainOrnate, std::nullopt, 30, 60));
        const qsizetype before = itemsOf(voice(), sampleSource).size();
        // An empty list of new items turns the replacement into a removal of the named source. Its
        // neighbour w2 and the sample's own evidence must survive.
        voice().replaceVoiceEvidence({QStringLiteral("w1")}, {});
        QCOMPARE(itemsOf(voice(), QStringLiteral("w1")).size(), 0);
        QCOMPARE(itemsOf(voice(), QStringLiteral("w2")).size(), 1);
        QCOMPARE(itemsOf(voice(), sampleSource).size(), before);

        // Removing a sample has to take its evidence along; otherwise the marks would go on
        // counting a text the writer has withdrawn. The check follows a reopen, so the removal
        // must have reached the store.
        voice().removeVoiceSample(sample->id());
        m_fixture->reopen();
        QVERIFY(itemsOf(voice(), sampleSource).empty());
        QCOMPARE(itemsOf(voice(), QStringLiteral("w2")).size(), 1);
    }

    void decisionsAreWrittenAndReadBack()
    {
        voice().recordPairAnswer(QStringLiteral("pair-1"), PairAnswer{PairAnswer::Case::left, {}});
        // The second answer to the same pair replaces the first, so one entry is read back for
        // pair-1.
        voice().recordPairAnswer(QStringLiteral("pair-1"), PairAnswer::own(QStringLiteral("Mine.")));
        voice().recordRefusals({QStringLiteral("a"), QStringLiteral("b")});
        // Refusals are recorded as a whole set, not added up: after {a, b} and then {c}, just c
        // remains.
        voice().recordRefusals({QStringLiteral("c")});
        voice().passSmallPage();
        // Keeping a page after passing it clears the pass, so the two states never stand together
        // in what is read back.
        voice().keepSmallPage(QStringLiteral("A page."));
        // The mode decides the key under which a verdict is stored. Without a mode the key is the
        // axis name plus "|all"; with narrative it is the bare axis name. Changing either form
        // would orphan the verdicts already saved.
        voice().setVerdict(VoiceAxis::earnestWry, std::nullopt, VoiceVerdict::leave);
        voice().setVerdict(VoiceAxis::plainOrnate, Mode::narrative, VoiceVerdict::work);
        voice().setBriefTravels(false);
        const qint64 revision = voice().voiceRevision();
        voice().markVoiceSourceRead(QStringLiteral("sample-1"));
        // Marking one source as read raises the revision by exactly one. The revision is taken
        // just before the call so that the earlier decisions do not count towards the difference.
        QCOMPARE(voice().voiceRevision(), revision + 1);

        m_fixture->reopen();
        const VoiceDecisions d = voice().voiceDecisions();
        QCOMPARE(d.sitting.pairAnswers.at(QStringLiteral("pair-1")), PairAnswer::own(QStringLiteral("Mine.")));
        QCOMPARE(d.wonts, std::set<QString>{QStringLiteral("c")});
        QVERIFY(d.sitting.refusalsDone);
        QCOMPARE(d.sitting.smallPage, std::optional(QStringLiteral("A page.")));
        QVERIFY(!d.sitting.smallPagePassed);
        QCOMPARE(d.verdictOverrides.at(QStringLiteral("earnestWry|all")), VoiceVerdict::leave);
        QCOMPARE(d.verdictOverrides.at(QStringLiteral("plainOrnate")), VoiceVerdict::work);
        QVERIFY(!d.briefTravels);
        QVERIFY(d.blindTests.empty());
        QCOMPARE(storedProfiles(), 1);
    }

    // Decisions that no longer read are never replaced unless their bytes
    // could be kept aside first.
    void undecodableDecisionsAreNeverLost()
    {
        // Makes sure a profile exists, since the next line fetches it and writes to its field
        // directly.
        voice().dismissVoiceLabIntro();
        VoiceProfile *profile = voice().fetchVoiceProfile();
        // This is well-formed JSON with the wrong types: a string where a flag belongs and a
        // number where a list belongs. It fails in decoding rather than in parsing.
        const QByteArray broken = R"({"introDismissed":"yes","wonts":3})";
        profile->decisionsJSON.set(broken);
        m_fixture->reopen();
        const QDir folder = QFileInfo(m_fixture->path()).absoluteDir();
        // A plain file takes the name of the folder that the bytes would be set aside in. A folder
        // of that name cannot be created while the file is there, so keeping the bytes aside
        // fails.
        QFile blocker(folder.filePath(QStringLiteral("Undecodable")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        // The update reports false and the broken bytes are still in the store after a reopen.
        // Writing fresh decisions here would destroy the one copy of what the writer had decided.
        QVERIFY(!voice().updateVoiceDecisions([](VoiceDecisions &d) { d.briefTravels = false; }));
        m_fixture->reopen();
        QCOMPARE(voice().fetchVoiceProfile()->decisionsJSON(), std::optional(broken));

        QVERIFY(blocker.remove());
        QVERIFY(voice().updateVoiceDecisions([](VoiceDecisions &d) { d.briefTravels = false; }));
        // With the name free again, the same update goes through: the old bytes end up in one file
        // in the folder, and the new decisions take their place in the profile.
        QCOMPARE(QDir(folder.filePath(QStringLiteral("Undecodable"))).entryList(QDir::Files).size(), 1);
        QVERIFY(!voice().voiceDecisions().briefTravels);
    }

    // A profile that cannot be read is not taken for a missing one.
    void aFailedProfileFetchMakesNoSecondProfile()
    {
        voice().dismissVoiceLabIntro();
        m_fixture->reopen();
        // A second connection to the same database file renames the table under the workspace, so
        // the fetch fails although the row still exists.
        PlainConnection plain(m_fixture->path());
        QVERIFY(plain.exec(QStringLiteral("ALTER TABLE VoiceProfile RENAME TO VoiceProfileAside")));
        QVERIFY(!voice().fetchVoiceProfile());
        QVERIFY(!voice().updateVoiceDecisions([](VoiceDecisions &d) { d.briefTravels = false; }));
        voice().replaceVoiceEvidence({}, gapEvidence(VoiceAxis::plainOrnate, std::nullopt, 30, 60));
        auto refused = voice().addVoiceSample(prose(3), QString(), QStringLiteral("other"), std::nullopt, std::nullopt);
        // The reason given is unreadable. The text itself is good, so neither the empty text nor
        // the limit may be named as the cause.
        QCOMPARE(std::get<VoiceSampleAddFailure>(refused).kind, VoiceSampleAddFailure::Kind::unreadable);
        QVERIFY(plain.exec(QStringLiteral("ALTER TABLE VoiceProfileAside RENAME TO VoiceProfile")));
        m_fixture->reopen();
        // After the table has its name back there is still one profile. The dismissed intro proves
        // it is the old one, and briefTravels is still true because the refused update left no
        // trace.
        QCOMPARE(storedProfiles(), 1);
        QVERIFY(voice().voiceDecisions().introDismissed);
        QVERIFY(voice().voiceDecisions().briefTravels);
    }

    void reservePairsComeFromWhereAnswersAndWritingDisagree()
    {
        std::vector<VoiceEvidenceItem> writes;
        // Two sources on each of three axes put the writing at 95, while every pair below is
        // answered "left". That gives the planner answers and writing that pull apart.
        for (VoiceAxis axis : {VoiceAxis::plainOrnate, VoiceAxis::clippedRolling, VoiceAxis::compressedUnfolded}) {
            for (const QString &source : {QStringLiteral("w1"), QStringLiteral("w2")})
                writes.push_back(item(VoiceEvidenceItem::Kind::write, axis, std::nullopt, 95, source));
        }
        voice().replaceVoiceEvidence({}, writes);
        for (const VoiceSittingContent::Pair &pair : VoiceSittingContent::pairs())
            voice().recordPairAnswer(pair.id, PairAnswer{PairAnswer::Case::left, {}});
        voice().planReservePairs();
        const VoiceDecisions d = voice().voiceDecisions();
        // The expected list comes from the same builder, fed with the stored evidence, the
        // decisions and the fixture's clock. The test thus covers that the plan is stored as
        // built, not how pairs are chosen.
        const QStringList expected = PortraitBuilder::reservePairIDs(
            d.sitting, PortraitBuilder::build(voice().voiceEvidenceItems(), d, m_fixture->clock().now()));
        // Without this check, an empty queue compared with an empty expectation would pass.
        QVERIFY(!expected.isEmpty());
        QCOMPARE(d.sitting.reserveQueue, expected);
    }

    void finishingTwiceKeepsTheFirstResult()
    {
        // Writes at 20 and reaches at 80 lie 60 apart on this axis, which gives finishSitting a
        // gap to open. No sample is added, so the voice also counts as populated without any.
        voice().replaceVoiceEvidence({}, gapEvidence(VoiceAxis::clippedRolling, std::nullopt, 20, 80));
        voice().finishSitting(WorkspaceFixture::at(2));
        const VoiceDecisions first = voice().voiceDecisions();
        QVERIFY(first.activeGap);
        QCOMPARE(first.activeGap->axis, VoiceAxis::clippedRolling);
        QCOMPARE(first.activeGap->stage, Stage::listening);
        QVERIFY(voice().isVoicePopulated());

        // The new evidence lies 90 apart on another axis, 5 against 95, wider than the first 60.
        // If the second finish chose again, the different axis or the later finish time would show
        // it.
        voice().replaceVoiceEvidence({}, gapEvidence(VoiceAxis::plainOrnate, std::nullopt, 5, 95));
        voice().finishSitting(WorkspaceFixture::at(3));
        const VoiceDecisions second = voice().voiceDecisions();
        QCOMPARE(second.sitting.finishedAt, std::optional(WorkspaceFixture::at(2)));
        QCOMPARE(second.activeGap, first.activeGap);
    }

    void marksLines_data()
    {
        QTest::addColumn<int>("axis");
        QTest::addColumn<QString>("line");
        // A write mark that is inked gets "(confirmed)"; the reach in this row is inked too and
        // gets nothing. Positions are cut, not rounded: 42.9 prints as 42, and in a later row
        // 99.99 prints as 99.
        QTest::newRow("inked write and reach")
            << int(VoiceAxis::plainOrnate) << QStringLiteral("Plain/Ornate: writes 42 (confirmed) reaches 60");
        QTest::newRow("register marks in text order")
            << int(VoiceAxis::hedgedCommitted) << QStringLiteral("Hedged/Committed: analytical 55 narrative 38");
        QTest::newRow("no marks") << int(VoiceAxis::coolWarm) << QStringLiteral("Cool/Warm:");
        QTest::newRow("core before unmoded, fractions dropped")
            << int(VoiceAxis::clippedRolling) << QStringLiteral("Clipped/Rolling: writes 99 reaches 0");
        QTest::newRow("unmoded write") << int(VoiceAxis::absentPresent) << QStringLiteral("Absent/Present: writes 12");
    }

    void marksLines()
    {
        QFETCH(int, axis);
        QFETCH(QString, line);
        PortraitBuilder::Portrait portrait;
        // One portrait serves all rows, and each row asks for one axis of it. The clipped/rolling
        // axis has both a core write and an unmoded one, 99.99 and 10, so its line shows which
        // wins.
        portrait.coreWrite[VoiceAxis::plainOrnate] = mark(42.9, true);
        portrait.reach[VoiceAxis::plainOrnate] = mark(60, true);
        // Narrative is listed first here, yet the line must name analytical first. Neither
        // register mark says "(confirmed)", although the narrative one is inked.
        portrait.registerWrite[VoiceAxis::hedgedCommitted] = {{Mode::narrative, mark(38.5, true)},
                                                              {Mode::analytical, mark(55, false)}};
        portrait.coreWrite[VoiceAxis::clippedRolling] = mark(99.99, false);
        portrait.unmodedWrite[VoiceAxis::clippedRolling] = mark(10, true);
        portrait.reach[VoiceAxis::clippedRolling] = mark(0.4, true);
        portrait.unmodedWrite[VoiceAxis::absentPresent] = mark(12.2, false);
        QCOMPARE(WorkspaceVoice::marksSummaryLine(VoiceAxis(axis), portrait), line);
    }

    void correctionsWeighTenAndReplaceEachOther()
    {
        QVERIFY(!voice().placeOwnSentence(VoiceAxis::coolWarm, QStringLiteral("I love this town.")));
        // A sentence of blanks is refused. The single item expected after the next call also shows
        // that this attempt left nothing behind under the axis's source.
        QVERIFY(!voice().placeOwnSentence(VoiceAxis::hedgedCommitted, QStringLiteral("   ")));
        QVERIFY(voice().placeOwnSentence(VoiceAxis::hedgedCommitted, QStringLiteral("  It is done.  ")));
        // A correction's source ID is "correction-" plus the axis name. There is one such source
        // per axis, which is what makes a later correction replace the earlier one instead of
        // adding to it.
        std::vector<VoiceEvidenceItem> placed = itemsOf(voice(), QStringLiteral("correction-hedgedCommitted"));
        QCOMPARE(placed.size(), size_t(1));
        QCOMPARE(placed[0].weight, 10.0);
        QCOMPARE(placed[0].kind, VoiceEvidenceItem::Kind::reach);
        QCOMPARE(placed[0].source, VoiceEvidenceItem::Source::ownSentence);
        QVERIFY(!placed[0].mode);
        QCOMPARE(placed[0].sentences, QStringList{QStringLiteral("It is done.")});

        voice().replaceVoiceEvidence({}, gapEvidence(VoiceAxis::hedgedCommitted, Mode::narrative, 30, 70));
        voice().updateVoiceDecisions([](VoiceDecisions &d) {
            d.activeGap =
                VoiceDecisions::GapState{VoiceAxis::hedgedCommitted, Mode::analytical, Stage::listening, false, {}};
        });
        // The writes stored above are narrative. A move without a mode leaves the gap open, while
        // the move for narrative closes it, although the gap was recorded as analytical. The gap
        // is thus closed by its axis, without its mode having to match.
        voice().moveReachToWrite(VoiceAxis::hedgedCommitted, std::nullopt);
        QVERIFY(voice().voiceDecisions().activeGap);
        voice().moveReachToWrite(VoiceAxis::hedgedCommitted, Mode::narrative);
        placed = itemsOf(voice(), QStringLiteral("correction-hedgedCommitted"));
        // Still one item: the move took the place of the sentence put there earlier. It keeps the
        // weight of 10 but carries no sentence, since nothing was written for it.
        QCOMPARE(placed.size(), size_t(1));
        QVERIFY(placed[0].sentences.isEmpty());
        QCOMPARE(placed[0].weight, 10.0);
        QVERIFY(!voice().voiceDecisions().activeGap);
    }

    void theListeningPassFollowsTheGapRules_data()
    {
        QTest::addColumn<std::optional<Mode>>("gapMode");
        QTest::addColumn<double>("measuredAt");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("shows");
        // The reaches stand at 70 and the draft is narrative. Measured at 50 it is 20 short, which
        // is shown; at 60 it is 10 short, which is stored but not shown. A gap for another
        // register is left alone and goes on listening.
        QTest::newRow("short of the reach by 20") << std::optional(Mode::narrative) << 50.0 << true << true;
        QTest::newRow("short by 10") << std::optional(Mode::narrative) << 60.0 << true << false;
        QTest::newRow("another register") << std::optional(Mode::analytical) << 50.0 << false << false;
    }

    void theListeningPassFollowsTheGapRules()
    {
        QFETCH(std::optional<Mode>, gapMode);
        QFETCH(double, measuredAt);
        QFETCH(bool, stored);
        QFETCH(bool, shows);
        voice().replaceVoiceEvidence({}, gapEvidence(VoiceAxis::hedgedCommitted, gapMode, 40, 70));
        voice().updateVoiceDecisions([&](VoiceDecisions &d) {
            d.activeGap = VoiceDecisions::GapState{VoiceAxis::hedgedCommitted, gapMode, Stage::listening, false, {}};
        });
        const QString text =
            QStringLiteral("I think it might perhaps rain later. Maybe the boats will wait, I suppose.");
        // The measurement is written by hand, so the position under test comes from the row and
        // not from what the detectors would make of the text.
        VoiceDetectors::Measurements measured{
            {VoiceAxis::hedgedCommitted, VoiceDetectors::Measurement{VoiceAxis::hedgedCommitted, measuredAt, 0, {}}}};
        const ListenedSource source{QUuid::createUuid(),       QUuid::createUuid(),     3,
                                    QStringLiteral("Harbour"), WorkspaceFixture::at(2), std::nullopt};
        QVERIFY(
            awaitFuture(voice().listenForActiveGap(text, Mode::narrative, measured, source, WorkspaceFixture::at(4))));
        const VoiceDecisions d = voice().voiceDecisions();
        QCOMPARE(bool(d.pendingFinding), stored);
        if (!stored) {
            QCOMPARE(d.activeGap->stage, Stage::listening);
            return;
        }
        QCOMPARE(d.pendingFinding->draftVersion, 3);
        // Compares two truth values: the outcome has to be confirmed exactly when the row expects
        // the finding to show.
        QCOMPARE(d.pendingFinding->outcome == VoiceDecisions::MirrorFinding::Outcome::confirmed, shows);
        if (shows) {
            QCOMPARE(d.activeGap->stage, Stage::mirror);
            QVERIFY(d.activeGap->confirmed);
            QVERIFY(d.pendingFinding->wrote);
        } else {
            // The finding is still stored here, but the gap is gone: a draft close enough to the
            // reach ends the listening instead of opening the mirror.
            QVERIFY(!d.activeGap);
        }
    }

    // The judge's answer lands only on the gap the pass was listening for.
    void aGapChangedDuringTheHedgeJudgeKeepsItsOwnState()
    {
        auto judge = std::make_shared<HeldHedgeJudge>();
        m_fixture->workspace().setHedgeJudge(judge);
        voice().replaceVoiceEvidence({}, gapEvidence(VoiceAxis::hedgedCommitted, Mode::narrative, 40, 70));
        voice().updateVoiceDecisions([](VoiceDecisions &d) {
            d.activeGap =
                VoiceDecisions::GapState{VoiceAxis::hedgedCommitted, Mode::narrative, Stage::listening, false, {}};
        });
        const QString text =
            QStringLiteral("I think it might perhaps rain later. Maybe the boats will wait, I suppose.");
        VoiceDetectors::Measurements measured{
            {VoiceAxis::hedgedCommitted, VoiceDetectors::Measurement{VoiceAxis::hedgedCommitted, 50, 0, {}}}};
        const ListenedSource source{QUuid::createUuid(),       QUuid::createUuid(),     1,
                                    QStringLiteral("Harbour"), WorkspaceFixture::at(2), std::nullopt};
        QFuture<void> pass =
            voice().listenForActiveGap(text, Mode::narrative, measured, source, WorkspaceFixture::at(4));
        // One call means the pass has already reached the judge and waits there. The gap is
        // changed after this point; changed earlier, it would simply be the gap the pass starts
        // from.
        QCOMPARE(judge->calls.count(), 1);
        const VoiceDecisions::GapState other{VoiceAxis::clippedRolling, std::nullopt, Stage::listening, false,
                                             WorkspaceFixture::at(3)};
        voice().updateVoiceDecisions([&](VoiceDecisions &d) { d.activeGap = other; });
        // The answer arrives with a different gap in place. The pass must notice that its own gap
        // has gone, store no finding, and leave the new gap equal to what was set, time included.
        judge->calls.answer(0, {});
        QVERIFY(awaitFuture(pass));
        const VoiceDecisions d = voice().voiceDecisions();
        QVERIFY(!d.pendingFinding);
        QCOMPARE(d.activeGap, std::optional(other));
    }

    void blindRoundsAskForTheRightLengthAndCount_data()
    {
        QTest::addColumn<int>("sentences");
        QTest::addColumn<qint64>("length");
        // Three sentences of ten words make 30, which is raised to 40; six make 60 and are asked
        // for as they are.
        QTest::newRow("30 words ask for 40") << 3 << qint64(40);
        QTest::newRow("60 words ask for 60") << 6 << qint64(60);
    }

    void blindRoundsAskForTheRightLengthAndCount()
    {
        QFETCH(int, sentences);
        QFETCH(qint64, length);
        auto imitator = std::make_shared<HeldImitator>();
        const VoiceSittingContent::ParagraphSource source = VoiceSittingContent::paragraphSources().front();
        voice().storeSittingRewrite(source.id, prose(sentences));
        VoicePortraitReading reading;
        reading.brief.summary = QStringLiteral("Plain.");
        voice().fetchVoiceProfile()->setReading(reading);
        // The rewrite and the reading are already in place, so the imitator is the one thing still
        // lacking. Setting it turns the answer to true.
        QVERIFY(!voice().canPlayBlindRound());
        m_fixture->workspace().setVoiceImitator(imitator);
        QVERIFY(voice().canPlayBlindRound());

        QFuture<void> round = voice().playBlindRound(true);
        QCOMPARE(imitator->lengths, std::vector<qint64>{length});
        // The imitation has not come back yet, so there is nothing to choose between and the pick
        // is ignored: the tally stays at 0 and 0.
        voice().pickInBlindRound(true);
        QCOMPARE(voice().blindTestTally(), std::make_pair(qint64(0), qint64(0)));
        imitator->calls.answer(0, QStringLiteral("The mentor's page."));
        QVERIFY(awaitFuture(round));
        QCOMPARE(voice().voiceBlindRound()->scrivet, std::optional(QStringLiteral("The mentor's page.")));
        // The first pick settles the round and the second is ignored, so the total is 1 and not 2.
        // The second number of the tally counts the rounds picked.
        voice().pickInBlindRound(true);
        voice().pickInBlindRound(false);
        QCOMPARE(voice().blindTestTally(), std::make_pair(qint64(0), qint64(1)));

        // The second round is picked a minute later.
        m_fixture->clock().set(m_fixture->clock().now().addSecs(60));
        round = voice().playBlindRound(false);
        imitator->calls.answer(1, QStringLiteral("Another."));
        QVERIFY(awaitFuture(round));
        voice().pickInBlindRound(false);
        QCOMPARE(voice().blindTestTally(), std::make_pair(qint64(1), qint64(2)));
        // The giveaway goes to the round it is told for, once.
        const std::vector<VoiceDecisions::BlindTest> tests = voice().voiceDecisions().blindTests;
        // A round is found by its source ID and its date, which is why the clock was moved between
        // the two picks. Blank text is refused here, and the blanks around real text are trimmed
        // before it is stored.
        QVERIFY(!voice().recordBlindTestTells(tests.front().sourceID, tests.front().date, QStringLiteral(" \n ")));
        QVERIFY(
            voice().recordBlindTestTells(tests.front().sourceID, tests.front().date, QStringLiteral("  Too tidy. ")));
        // The first round already has its note, so "Again." is refused and "Too tidy." stands. The
        // next call pairs a real date with an unknown source, which shows that the date alone is
        // not enough.
        QVERIFY(!voice().recordBlindTestTells(tests.front().sourceID, tests.front().date, QStringLiteral("Again.")));
        QVERIFY(!voice().recordBlindTestTells(QStringLiteral("no-such-paragraph"), tests.back().date,
                                              QStringLiteral("Nowhere.")));
        QVERIFY(voice().recordBlindTestTells(tests.back().sourceID, tests.back().date, QStringLiteral("Second note.")));
        QCOMPARE(voice().voiceDecisions().blindTests.front().gaveAway, std::optional(QStringLiteral("Too tidy.")));
        QCOMPARE(voice().voiceDecisions().blindTests.back().gaveAway, std::optional(QStringLiteral("Second note.")));
    }

    // Two rounds alike in every value are still two rounds: the first
    // round's late answer never lands in the second.
    void aLateImitationLandsOnlyInItsOwnRound()
    {
        auto imitator = std::make_shared<HeldImitator>();
        m_fixture->workspace().setVoiceImitator(imitator);
        const VoiceSittingContent::ParagraphSource source = VoiceSittingContent::paragraphSources().front();
        voice().storeSittingRewrite(source.id, prose(4));
        VoicePortraitReading reading;
        reading.brief.summary = QStringLiteral("Plain.");
        voice().fetchVoiceProfile()->setReading(reading);

        // Both rounds start with the same argument, paragraph and clock time, so comparing their
        // values could not tell them apart. Call 0 belongs to the first round and call 1 to the
        // second.
        QFuture<void> first = voice().playBlindRound(true);
        QFuture<void> second = voice().playBlindRound(true);
        imitator->calls.answer(0, QStringLiteral("Late."));
        QVERIFY(awaitFuture(first));
        QVERIFY(!voice().voiceBlindRound()->scrivet);
        // A failed call marks the current round as failed, and a pick in it records nothing. A
        // round without an imitation would otherwise enter the tally.
        imitator->calls.fail(1);
        QVERIFY(awaitFuture(second));
        QVERIFY(voice().voiceBlindRound()->failed);
        voice().pickInBlindRound(true);
        QVERIFY(voice().voiceDecisions().blindTests.empty());
    }

    void theRefreshRunReportsItsProgress()
    {
        auto writer = std::make_shared<HeldPortraitWriter>();
        m_fixture->workspace().setVoicePortraitWriter(writer);
        voice().addAdmiredPassage(prose(3), QString());
        // With its one source marked as read, the run has no piece left to read. The portrait is
        // its single step, which is why the progress goes from 0 of 1 to 1 of 1.
        voice().markVoiceSourceRead(QStringLiteral("admired-") + uuidText(voice().voiceDecisions().admired[0].id));
        std::vector<std::optional<WorkspaceVoice::Progress>> seen;
        connect(&voice(), &WorkspaceVoice::voiceRefreshProgressChanged, this,
                [&] { seen.push_back(voice().voiceRefreshProgress()); });
        QFuture<void> run = voice().refreshVoicePortrait();
        // A refresh asked for while one is running finishes without doing a run of its own. If it
        // started one, the list of progress values below would hold more than three entries.
        QVERIFY(awaitFuture(voice().refreshVoicePortrait()));
        QTRY_COMPARE(writer->calls.count(), 1);
        writer->write(0);
        QVERIFY(awaitFuture(run));
        using P = WorkspaceVoice::Progress;
        QCOMPARE(seen, (std::vector<std::optional<P>>{P{0, 1}, P{1, 1}, std::nullopt}));
        QVERIFY(!voice().isPortraitStale());
        // The portrait no longer matches its material as soon as a passage is added, before any
        // new write is asked for.
        voice().addAdmiredPassage(QStringLiteral("Another one."), QStringLiteral("Someone"));
        QVERIFY(voice().isPortraitStale());
    }

    void failureNotesAreWordForWord()
    {
        QCOMPARE(voice().voiceReadingFailureNote(), std::nullopt);
        voice().setVoicePortraitFailed(true);
        QCOMPARE(
            voice().voiceReadingFailureNote(),
            std::optional(QStringLiteral("I couldn't finish writing your portrait just now. The marks are current; "
                                         "the words above are from before.")));
        // The portrait's failure is still set from above, so this also shows the order: a note
        // about pieces takes precedence over the one about the portrait. One piece and several
        // have their own wording.
        voice().setVoicePiecesFailed({QStringLiteral("a")});
        QCOMPARE(voice().voiceReadingFailureNote(),
                 std::optional(QStringLiteral("One piece didn't come back from its reading. Its marks come from quick "
                                              "counts for now.")));
        voice().setVoicePiecesFailed({QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(voice().voiceReadingFailureNote(),
                 std::optional(QStringLiteral("2 pieces didn't come back from their readings. Their marks come from "
                                              "quick counts for now.")));
    }

    void portraitWritesRunOneAtATimeWithOneRerun()
    {
        auto writer = std::make_shared<HeldPortraitWriter>();
        m_fixture->workspace().setVoicePortraitWriter(writer);
        voice().addAdmiredPassage(prose(3), QStringLiteral("A"));
        QFuture<void> write = voice().writeVoicePortrait(true);
        QCOMPARE(writer->calls.count(), 1);
        // Three requests, one of them forced, arrive while the first write is out. They start
        // nothing and just leave the portrait marked dirty, which later leads to one further
        // write, not three.
        for (int i = 0; i < 3; ++i)
            voice().writeVoicePortrait(i == 1);
        QVERIFY(voice().voicePortraitDirty());
        voice().addAdmiredPassage(prose(2), QStringLiteral("B"));
        const qint64 revision = voice().voiceRevision();
        writer->write(0);
        QTRY_COMPARE(writer->calls.count(), 2);
        // Landing the first portrait raises the revision by one. The rerun it sets off has begun
        // by now and adds nothing to the count.
        QCOMPARE(voice().voiceRevision(), revision + 1);
        // The rerun gathers its material when it starts, so it includes passage B, which was added
        // after the requests were made.
        QCOMPARE(writer->materials[1].admired.size(), size_t(2));
        writer->calls.fail(1);
        QVERIFY(awaitFuture(write));
        QVERIFY(voice().voicePortraitFailed());
        QVERIFY(!voice().voicePortraitInFlight());
        QVERIFY(voice().isPortraitStale());

        // An unforced write of unchanged material after a success is skipped.
        QFuture<void> again = voice().writeVoicePortrait(false);
        // This write is not forced either, but the one before it failed, so it does go out, as
        // call 2. After it succeeds, the next unforced write finds the same material, and the
        // count stays at 3.
        writer->write(2);
        QVERIFY(awaitFuture(again));
        QVERIFY(!voice().voicePortraitFailed());
        QVERIFY(awaitFuture(voice().writeVoicePortrait(false)));
        QCOMPARE(writer->calls.count(), 3);
    }

    // A burst of changes leads to one write, 3 s after the last, once the
    // gate is clear.
    void scheduledRefreshesFoldIntoOneWrite()
    {
        auto writer = std::make_shared<HeldPortraitWriter>();
        m_fixture->workspace().setVoicePortraitWriter(writer);
        voice().addAdmiredPassage(prose(3), QStringLiteral("A"));
        // The requests fall at 0, 1 and 2 s, and the loop ends at 3 s. The delay counts from the
        // last request, so the write is due at 5 s.
        for (int i = 0; i < 3; ++i) {
            voice().schedulePortraitRefresh();
            m_fixture->waits().advance(std::chrono::seconds(1));
        }
        const BackgroundLLMGate::Hold hold = m_fixture->workspace().backgroundLLM().hold(QStringLiteral("critique"));
        // This brings the time to 5 s, when the write is due, but the gate is held. It has to wait
        // for the release, and is then sent once.
        m_fixture->waits().advance(std::chrono::seconds(2));
        drainEvents();
        QCOMPARE(writer->calls.count(), 0);
        m_fixture->workspace().backgroundLLM().release(hold);
        QTRY_COMPARE(writer->calls.count(), 1);
        writer->write(0);
        m_fixture->waits().advance(std::chrono::seconds(10));
        drainEvents();
        QCOMPARE(writer->calls.count(), 1);

        voice().schedulePortraitRefresh();
        QVERIFY(voice().hasPendingPortraitRefresh());
        m_fixture->workspace().setVoicePortraitWriter(nullptr);
        // A request made without a writer does not drop the refresh that is already pending.
        voice().schedulePortraitRefresh();
        QVERIFY(voice().hasPendingPortraitRefresh());
    }

    // Pieces whose drafts belong to prompts count too: the newest live draft
    // of the piece, whichever prompt it answers.
    void theMaterialTakesEachPiecesNewestDraftAcrossPrompts()
    {
        Project *project = m_fixture->project(QStringLiteral("Harbour"));
        Prompt *first = m_fixture->prompt(project, QStringLiteral("One"), 0);
        Prompt *second = m_fixture->prompt(project, QStringLiteral("Two"), 1);
        Draft *older = m_fixture->draft(project, first->id(), 1, 10);
        older->body.set(prose(4, QStringLiteral("older")));
        Draft *newer = m_fixture->draft(project, second->id(), 1, 20);
        newer->body.set(prose(4, QStringLiteral("newer")));
        // The older draft is the one listened to, yet the material below must offer the newer one.
        // Both have version 1, so the version number cannot settle which is newest.
        QVERIFY(awaitFuture(voice().listenToDraft(*project, *older, WorkspaceFixture::at(2))));

        // Asks for the material again at every call, so that each check sees the drafts as they
        // stand at that moment.
        const auto draftPiece = [&]() -> std::optional<VoicePortraitMaterial::Piece> {
            for (const auto &piece : voice().portraitMaterial().pieces) {
                if (piece.label == QStringLiteral("Their draft: Harbour"))
                    return piece;
            }
            return std::nullopt;
        };
        QVERIFY(draftPiece());
        QVERIFY(draftPiece()->text.contains(u"newer"));
        newer->body.set(prose(4, QStringLiteral("rewritten")));
        QVERIFY(draftPiece()->text.contains(u"rewritten"));
        // Marking the newest draft as not the writer's voice leaves the piece out altogether; the
        // older draft does not step in for it.
        newer->notInMyVoice.set(true);
        QVERIFY(!draftPiece());
    }

    // With the fake Messages API: a reading that places the piece on no
    // axis is a failed reading, and the quick counts stay.
    void aReadingWithoutAxesCountsAsFailed()
    {
        ApiClientHarness harness;
        m_fixture->workspace().setVoicePieceReader(std::make_shared<VoiceReadingService>(harness.client));
        // Queued before the sample is added, because adding it starts a reading by itself and that
        // request takes this answer.
        harness.server.enqueue(ScriptedReply::message(readingAnswer({})));
        VoiceSample *sample = added(prose(6));
        const QString sourceID = QStringLiteral("sample-") + uuidText(sample->id());
        // Taken right after adding, while the reading is still out, so these are the quick counts
        // that a failed reading has to leave as they are.
        const std::vector<VoiceEvidenceItem> quick = itemsOf(voice(), sourceID);
        QVERIFY(!quick.empty());
        QTRY_VERIFY(voice().voicePiecesFailed().contains(sourceID));
        QVERIFY(voice().voicePiecesInFlight().isEmpty());
        QCOMPARE(itemsOf(voice(), sourceID), quick);
        QVERIFY(!voice().voiceDecisions().modelReadSources.contains(sourceID));

        harness.server.enqueue(ScriptedReply::message(readingAnswer({axisEntry(QStringLiteral("plainOrnate"), 30)})));
        // Reading the piece again returns the notes from the answer and clears the failure. The
        // single item read from the model then takes the place of the quick counts, with a weight
        // of 1.5.
        QFuture<std::optional<QStringList>> again = voice().readVoicePiece(
            VoicePiece{VoicePiece::Sample{}, sample->text(), Mode::narrative}, sourceID, std::nullopt);
        QVERIFY(awaitFuture(again));
        QCOMPARE(again.result(), std::optional(QStringList{QStringLiteral("Short and plain.")}));
        QVERIFY(!voice().voicePiecesFailed().contains(sourceID));
        const std::vector<VoiceEvidenceItem> read = itemsOf(voice(), sourceID);
        QCOMPARE(read.size(), size_t(1));
        QCOMPARE(read[0].weight, 1.5);
        QVERIFY(voice().voiceDecisions().modelReadSources.contains(sourceID));
    }

    // A refresh run's reading that comes back after the writer moved on
    // stores nothing: its passage was removed, or the portrait started over.
    void aRefreshReadingAfterTheWriterMovedOnStoresNothing_data()
    {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QString>("change");
        QTest::newRow("an admired passage removed") << "admired"
                                                    << "remove";
        QTest::newRow("an admired passage, portrait started over") << "admired"
                                                                   << "reset";
        QTest::newRow("a sample, portrait started over") << "sample"
                                                         << "reset";
    }

    void aRefreshReadingAfterTheWriterMovedOnStoresNothing()
    {
        QFETCH(QString, piece);
        QFETCH(QString, change);
        QString sourceID;
        if (piece == u"admired") {
            voice().addAdmiredPassage(prose(4), QStringLiteral("Someone"));
            sourceID = QStringLiteral("admired-") + uuidText(voice().voiceDecisions().admired[0].id);
        } else {
            sourceID = QStringLiteral("sample-") + uuidText(added(prose(6))->id());
        }
        drainEvents(); // no reader yet: nothing read on adding
        // The reader is installed after the piece was added, so the one reading that goes out
        // belongs to the refresh run and not to the adding.
        auto reader = std::make_shared<HeldPieceReader>();
        m_fixture->workspace().setVoicePieceReader(reader);
        QFuture<void> run = voice().refreshVoicePortrait();
        QTRY_COMPARE(reader->calls.count(), 1);

        if (change == u"remove")
            voice().removeAdmiredPassage(voice().voiceDecisions().admired[0].id);
        else
            voice().resetPortrait();
        // Taken after the change and before the answer, so the comparison covers what the late
        // reading does and not what the removal or the reset did.
        const std::vector<VoiceEvidenceItem> before = itemsOf(voice(), sourceID);
        reader->read(0, 90);
        QVERIFY(awaitFuture(run));
        QCOMPARE(itemsOf(voice(), sourceID), before);
        QVERIFY(!voice().voiceDecisions().modelReadSources.contains(sourceID));
    }

    // A portrait asked for before the writer started over never lands.
    void aPortraitWrittenBeforeAStartOverIsDropped()
    {
        auto writer = std::make_shared<HeldPortraitWriter>();
        m_fixture->workspace().setVoicePortraitWriter(writer);
        voice().addAdmiredPassage(prose(3), QStringLiteral("A"));
        QFuture<void> write = voice().writeVoicePortrait(true);
        QCOMPARE(writer->calls.count(), 1);
        voice().resetPortrait();
        writer->write(0, QStringLiteral("The old brief."));
        QVERIFY(awaitFuture(write));
        // A dropped portrait leaves no reading behind. It does not count as a failure either, so
        // the writer sees no note about a portrait that is no longer wanted.
        QVERIFY(!voice().fetchVoiceProfile()->reading());
        QVERIFY(!voice().voicePortraitInFlight());
        QVERIFY(!voice().voicePortraitFailed());
    }

    // "Start over" while a refresh runs: the reading out comes back (or
    // fails) into nothing, the rest of the run never starts, no portrait is
    // written from it and the reading's progress is gone at once.
    void aStartOverEndsTheRunningRefresh_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("the reading out answers") << true;
        QTest::newRow("the reading out fails") << false;
    }

    void aStartOverEndsTheRunningRefresh()
    {
        QFETCH(bool, answered);
        const QString first = QStringLiteral("sample-") + uuidText(added(prose(6))->id());
        // A second sample gives the run another reading to do after the first. Without it, the
        // later check that the reader was called once would prove nothing about the rest of the
        // run.
        added(prose(6, QStringLiteral("market")));
        drainEvents();
        auto reader = std::make_shared<HeldPieceReader>();
        auto writer = std::make_shared<HeldPortraitWriter>();
        m_fixture->workspace().setVoicePieceReader(reader);
        m_fixture->workspace().setVoicePortraitWriter(writer);
        QFuture<void> run = voice().refreshVoicePortrait();
        QTRY_COMPARE(reader->calls.count(), 1);
        QVERIFY(voice().voiceRefreshProgress());

        voice().resetPortrait();
        // The progress must be gone while the first reading is still out, so the reset clears it
        // itself instead of leaving that to the end of the run.
        QVERIFY(!voice().voiceRefreshProgress());
        const std::vector<VoiceEvidenceItem> before = itemsOf(voice(), first);
        if (answered)
            reader->read(0, 90);
        else
            reader->calls.fail(0);
        QVERIFY(awaitFuture(run));
        drainEvents();
        QCOMPARE(reader->calls.count(), 1);
        QCOMPARE(writer->calls.count(), 0);
        QCOMPARE(itemsOf(voice(), first), before);
        // In the row where the reading fails, that failure belongs to a run the writer has ended,
        // so it must not turn into a note.
        QVERIFY(!voice().voiceReadingFailureNote());
        QVERIFY(!voice().voiceRefreshProgress());
        QVERIFY(voice().voicePiecesInFlight().isEmpty());
    }

    // The refresh that a new reading scheduled never starts after a start over.
    void aStartOverCancelsThePendingRefresh()
    {
        auto writer = std::make_shared<HeldPortraitWriter>();
        m_fixture->workspace().setVoicePortraitWriter(writer);
        voice().addAdmiredPassage(prose(3), QStringLiteral("A"));
        voice().schedulePortraitRefresh();
        QVERIFY(voice().hasPendingPortraitRefresh());
        voice().resetPortrait();
        QVERIFY(!voice().hasPendingPortraitRefresh());
        // Ten seconds are well past the 3 s delay, so a refresh still on its timer would have
        // reached the writer by now.
        m_fixture->waits().advance(std::chrono::seconds(10));
        drainEvents();
        QCOMPARE(writer->calls.count(), 0);
        QVERIFY(!voice().voicePortraitInFlight());
    }

    // Drafts of two prompts of one piece can share a version number: a late
    // reading of the first never overwrites the reading of the second, kept
    // after it.
    void aLateDraftReadingKeepsToItsOwnDraft()
    {
        Project *project = m_fixture->project(QStringLiteral("Harbour"));
        Prompt *first = m_fixture->prompt(project, QStringLiteral("One"), 0);
        Prompt *second = m_fixture->prompt(project, QStringLiteral("Two"), 1);
        Draft *older = m_fixture->draft(project, first->id(), 1, 10);
        older->body.set(prose(4, QStringLiteral("older")));
        Draft *newer = m_fixture->draft(project, second->id(), 1, 20);
        newer->body.set(prose(4, QStringLiteral("newer")));
        auto reader = std::make_shared<HeldPieceReader>();
        m_fixture->workspace().setVoicePieceReader(reader);
        // The source ID names the project and not the draft, so the readings of both drafts go to
        // the same place. Neither this ID nor the version, 1 for both, can tell a late answer from
        // a current one.
        const QString sourceID = QStringLiteral("project-") + uuidText(project->id());

        voice().listenToDraft(*project, *older, WorkspaceFixture::at(2));
        QTRY_COMPARE(reader->calls.count(), 1);
        // The second draft is listened to while the reading of the first is still out, which
        // leaves two calls open at once: 0 for the older draft and 1 for the newer.
        voice().listenToDraft(*project, *newer, WorkspaceFixture::at(3));
        QTRY_COMPARE(reader->calls.count(), 2);
        // Each answer is handled within one drain of the event queue.
        const auto storedPosition = [&]() -> std::optional<double> {
            // Gives nothing unless exactly one item is stored, so the checks also fail if quick
            // counts remained or both readings were kept.
            const std::vector<VoiceEvidenceItem> stored = itemsOf(voice(), sourceID);
            return stored.size() == 1 ? stored[0].position : std::nullopt;
        };
        reader->read(1, 20);
        drainEvents();
        QCOMPARE(storedPosition(), std::optional<double>(20));
        // The older draft's answer arrives last. The position must stay at 20; 80 would mean that
        // the last answer to arrive had won.
        reader->read(0, 80);
        drainEvents();
        QCOMPARE(storedPosition(), std::optional<double>(20));
    }

    // A sample removed while its reading waits at the gate is never sent.
    void aSampleRemovedAtTheGateIsNotSent()
    {
        ApiClientHarness harness;
        m_fixture->workspace().setVoicePieceReader(std::make_shared<VoiceReadingService>(harness.client));
        // Held before the sample is added, so that its reading stops at the gate. The drain after
        // adding lets the reading get that far before the sample is removed.
        const BackgroundLLMGate::Hold hold = m_fixture->workspace().backgroundLLM().hold(QStringLiteral("critique"));
        VoiceSample *sample = added(prose(6));
        drainEvents();
        voice().removeVoiceSample(sample->id());
        m_fixture->workspace().backgroundLLM().release(hold);
        drainEvents();
        // The real reading service runs against the fake server, so counting the requests shows
        // whether the removed text was sent at all, not merely whether its answer was ignored.
        QCOMPARE(harness.server.requests().size(), 0);
        QVERIFY(voice().voicePiecesInFlight().isEmpty());
    }
};

// Runs the tests under a QCoreApplication, which supplies the event loop for futures and signals
// without needing a display. The .moc include is required because the Q_OBJECT class is defined in
// a source file.
QTEST_GUILESS_MAIN(TestVoiceLab)
#include "tst_voice_lab.moc"
