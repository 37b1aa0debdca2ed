/*
 * Pins down the texts and small decisions that the voice lab shows: the next step, position
 * phrases, evidence lines, explanations of marks and gaps, the sitting summary, the blind test and
 * the date and progress lines. The functions under test take plain values and return text, an
 * optional or a small struct, so the tests need no workspace, and dates and time zones are passed
 * in. Small builders at the top make evidence, marks and dates with defaults that suit most
 * checks, and a test overrides just what it is about. Expected texts are spelled out in full, so a
 * change of wording has to be made here too.
 */
#include "voicelab/core/VoiceLabPresentation.h"

#include <QTest>

using namespace scrivet;
namespace P = scrivet::VoiceLabPresentation;
using Stage = P::NextStep::Stage;
using Action = P::NextStep::Action;
using GapStage = VoiceDecisions::GapState::Stage;
using Source = VoiceEvidenceItem::Source;
using Mark = PortraitBuilder::Mark;

namespace {

// The defaults describe a pair choice that counts as reach, has no mode and quotes no sentence.
// The tests on reach wording depend on that default source, because a pair choice is worded
// differently from an own sentence or an admired paragraph.
VoiceEvidenceItem item(VoiceAxis axis, std::optional<double> position, Source source = Source::pair,
                       VoiceEvidenceItem::Kind kind = VoiceEvidenceItem::Kind::reach, QStringList sentences = {})
{
    VoiceEvidenceItem evidence;
    evidence.axis = axis;
    evidence.position = position;
    evidence.source = source;
    evidence.kind = kind;
    evidence.sentences = std::move(sentences);
    return evidence;
}

// A written item carries a sentence by default because writeExtremes passes over items that have
// none. Pass an empty list to test that rule.
VoiceEvidenceItem writeItem(double position, QStringList sentences = {QStringLiteral("A line.")})
{
    return item(VoiceAxis::plainOrnate, position, Source::upload, VoiceEvidenceItem::Kind::write, std::move(sentences));
}

// The defaults give a confirmed mark resting on two sources. With inked false the same position is
// worded as "in pencil" in a row label, or with a reason for the doubt in a gap explanation.
Mark mark(double position, bool inked = true, qint64 sources = 2, std::optional<PortraitBuilder::Spread> spread = {})
{
    Mark m;
    m.position = position;
    m.inked = inked;
    m.sourceCount = sources;
    m.spread = spread;
    return m;
}

// Noon is the default hour, so a test that cares only about the day stays well away from midnight.
// Tests that care about day limits pass the hour.
QDateTime utc(int year, int month, int day, int hour = 12)
{
    return QDateTime(QDate(year, month, day), QTime(hour, 0), QTimeZone::utc());
}

} // namespace

class TestVoiceLabPresentation : public QObject {
    Q_OBJECT

private slots:
    void nextStepOrder_data();
    void nextStepOrder();
    void nextStepTexts();
    void kindNoun();
    void positionAndBand_data();
    void positionAndBand();
    void rowLabels();
    void evidenceWording();
    void writeExtremes();
    void labels();
    void reachExplanation();
    void gapExplanation();
    void sittingSummary_data();
    void sittingSummary();
    void heardKinds();
    void blindTest();
    void draftLabel_data();
    void draftLabel();
    void readingProgress();
};

void TestVoiceLabPresentation::nextStepOrder_data()
{
    QTest::addColumn<bool>("finding");
    QTest::addColumn<int>("gapStage"); // -1 for no gap
    QTest::addColumn<bool>("reading");
    QTest::addColumn<bool>("finished");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<Stage>("stage");

    // Everything is set at once here, so the row shows that a waiting finding outranks a gap, a
    // reading in progress, and a finished or partly answered sitting.
    QTest::newRow("finding wins over all") << true << 0 << true << true << true << Stage::findingWaiting;
    QTest::newRow("listening gap") << false << int(GapStage::listening) << true << true << true << Stage::listening;
    // A mirror gap has no stage of its own in the next step and is shown as listening. In the same
    // way a paused gap below is shown as a thread.
    QTest::newRow("mirror gap listens") << false << int(GapStage::mirror) << false << false << false
                                        << Stage::listening;
    QTest::newRow("thread gap") << false << int(GapStage::thread) << true << false << false << Stage::thread;
    QTest::newRow("paused gap is a thread")
        << false << int(GapStage::paused) << false << false << false << Stage::thread;
    // The two reading rows differ in whether the sitting was finished and answered, and both
    // expect the same stage: a running reading comes before the state of the sitting.
    QTest::newRow("reading, never started") << false << -1 << true << false << false << Stage::readingPortrait;
    QTest::newRow("reading, finished") << false << -1 << true << true << true << Stage::readingPortrait;
    // No answers are recorded, yet the stage is quiet and not notStarted, because the finishing
    // date is looked at before the answers.
    QTest::newRow("finished is quiet whatever the answers") << false << -1 << false << true << false << Stage::quiet;
    QTest::newRow("one answer, unfinished") << false << -1 << false << false << true << Stage::sittingInProgress;
    QTest::newRow("nothing") << false << -1 << false << false << false << Stage::notStarted;
}

void TestVoiceLabPresentation::nextStepOrder()
{
    QFETCH(bool, finding);
    QFETCH(int, gapStage);
    QFETCH(bool, reading);
    QFETCH(bool, finished);
    QFETCH(bool, answered);
    QFETCH(Stage, stage);
    VoiceDecisions decisions;
    // An empty finding is enough, since the stage depends on its presence and not on its content.
    if (finding)
        decisions.pendingFinding = VoiceDecisions::MirrorFinding{};
    // Stage numbers start at 0, so the table can use -1 for no gap and any other value is cast
    // back to the enum.
    if (gapStage >= 0)
        decisions.activeGap =
            VoiceDecisions::GapState{VoiceAxis::hedgedCommitted, Mode::narrative, GapStage(gapStage), false, {}};
    if (finished)
        decisions.sitting.finishedAt = utc(2026, 12, 1);
    // The answer itself is left at its default; having an entry under a pair's key is what counts
    // as started.
    if (answered)
        decisions.sitting.pairAnswers[QStringLiteral("p1")] = {};
    // Progress elsewhere in the sitting does not start it.
    decisions.sitting.paragraphs[QStringLiteral("para")] = QStringLiteral("A rewrite.");
    // Only the stage is compared in this table. The headline, detail and actions are covered by
    // the next test.
    QCOMPARE(P::nextStep(decisions, reading).stage, stage);
}

void TestVoiceLabPresentation::nextStepTexts()
{
    VoiceDecisions decisions;
    // The mode decides the noun in both texts: an analytical gap is named as an argument or
    // analysis in the headline and again in the detail.
    decisions.activeGap =
        VoiceDecisions::GapState{VoiceAxis::hedgedCommitted, Mode::analytical, GapStage::listening, false, {}};
    P::NextStep step = P::nextStep(decisions, false);
    QCOMPARE(step.headline,
             QStringLiteral("I'm listening for how sure your claims sound in your next argument or "
                            "analysis."));
    QCOMPARE(step.detail,
             QStringLiteral("Write one here, or bring an argument or analysis you've already written — either "
                            "counts. When you're ready, send it to Critique or save a version — that's when I read "
                            "it. Any other writing still teaches your portrait."));
    QCOMPARE(step.actions, (QList<Action>{Action::startDraft, Action::bringPage}));

    // A gap without a mode is worded for writing in general. Once the mode is set to narrative
    // below, the same sentence ends in "your story writing".
    decisions.activeGap =
        VoiceDecisions::GapState{VoiceAxis::concreteAbstract, std::nullopt, GapStage::thread, false, {}};
    step = P::nextStep(decisions, false);
    QCOMPARE(step.headline,
             QStringLiteral("You're working on whether you name the thing or the pattern in your writing."));
    // The second action depends on the stage: a thread offers the portrait, where a listening gap
    // offers to bring a page.
    QCOMPARE(step.actions, (QList<Action>{Action::startDraft, Action::openPortrait}));
    decisions.activeGap->mode = Mode::narrative;
    QCOMPARE(P::nextStep(decisions, false).headline,
             QStringLiteral("You're working on whether you name the thing or the pattern in your story writing."));

    step = P::nextStep(VoiceDecisions(), false);
    // The whole step is compared, so an additional action or a changed stage fails here as well as
    // a changed text.
    QCOMPARE(step,
             (P::NextStep{Stage::notStarted,
                          QStringLiteral("Let me hear you first."),
                          QStringLiteral("About ten minutes of choosing and rewriting, and I'll know how you "
                                         "sound."),
                          {Action::continueSitting}}));
    // The same action has two captions: it begins a sitting that was not started and continues one
    // that was. This is why actionText needs the stage besides the action.
    QCOMPARE(P::actionText(Action::continueSitting, Stage::notStarted), QStringLiteral("Begin the sitting"));
    QCOMPARE(P::actionText(Action::continueSitting, Stage::sittingInProgress), QStringLiteral("Continue the sitting"));
    QCOMPARE(P::actionText(Action::bringPage, Stage::listening), QStringLiteral("Bring one I've written"));
    decisions = VoiceDecisions();
    // A finishing date alone is enough to reach the quiet stage, whose detail text is checked
    // next.
    decisions.sitting.finishedAt = utc(2026, 12, 1);
    QCOMPARE(P::nextStep(decisions, false).detail,
             QStringLiteral("Keep writing. Your portrait learns from every draft. When you're ready, send it to "
                            "Critique or save a version — that's when I read it."));
}

void TestVoiceLabPresentation::kindNoun()
{
    QCOMPARE(P::kindNoun(Mode::analytical), QStringLiteral("an argument or analysis"));
    QCOMPARE(P::kindNoun(Mode::narrative), QStringLiteral("a story"));
    QCOMPARE(P::kindNoun(Mode::transactional), QStringLiteral("a letter or request"));
    QCOMPARE(P::kindNoun(Mode::artistic), QStringLiteral("a description"));
    QCOMPARE(P::kindNoun(Mode::reflective), QStringLiteral("a reflection"));
    // An ambiguous mode and a missing mode share the general noun, so a caller need not tell them
    // apart before asking.
    QCOMPARE(P::kindNoun(Mode::ambiguous), QStringLiteral("a piece of writing"));
    QCOMPARE(P::kindNoun(std::nullopt), QStringLiteral("a piece of writing"));
}

void TestVoiceLabPresentation::positionAndBand_data()
{
    QTest::addColumn<double>("position");
    QTest::addColumn<QString>("phrase");
    QTest::addColumn<QString>("band");
    // The rows sit on the limits of five bands. Below 20 is near the first pole, from 20 up to but
    // not including 40 leans to it, 40 to 60 is the middle with both ends included, above 60 up to
    // 80 leans to the second pole, and above 80 is near it. So 20 and 80 both belong to the milder
    // band, and 19.99 and 80.5 do not.
    QTest::newRow("19.99") << 19.99 << "near plain"
                           << "very plain";
    QTest::newRow("20") << 20.0 << "a little toward plain"
                        << "fairly plain";
    QTest::newRow("40") << 40.0 << "in the middle"
                        << "between plain and ornate";
    QTest::newRow("60") << 60.0 << "in the middle"
                        << "between plain and ornate";
    QTest::newRow("60.01") << 60.01 << "a little toward ornate"
                           << "fairly ornate";
    QTest::newRow("80") << 80.0 << "a little toward ornate"
                        << "fairly ornate";
    QTest::newRow("80.5") << 80.5 << "near ornate"
                          << "very ornate";
}

void TestVoiceLabPresentation::positionAndBand()
{
    QFETCH(double, position);
    QFETCH(QString, phrase);
    QFETCH(QString, band);
    // Both phrases are checked from one position because they must change at the same limits: 60
    // is still the middle in each, and 60.01 leans to ornate in each.
    QCOMPARE(P::positionPhrase(VoiceAxis::plainOrnate, position), phrase);
    QCOMPARE(P::bandPhrase(VoiceAxis::plainOrnate, position), band);
}

void TestVoiceLabPresentation::rowLabels()
{
    QCOMPARE(P::bandPhrase(VoiceAxis::coolWarm, 50), QStringLiteral("between cool and warm"));
    // The first optional is the write mark and the second the reach mark. Without a write mark the
    // row says "Not heard yet", and a reach mark is still added after it.
    QCOMPARE(P::axisRowLabel(VoiceAxis::plainOrnate, std::nullopt, std::nullopt),
             QStringLiteral("Plain to Ornate. Not heard yet."));
    QCOMPARE(P::axisRowLabel(VoiceAxis::plainOrnate, std::nullopt, mark(90, false)),
             QStringLiteral("Plain to Ornate. Not heard yet. You reach near ornate, in pencil."));
    // Each mark states its own certainty: the inked write mark reads "confirmed" and the uninked
    // reach mark "in pencil".
    QCOMPARE(P::axisRowLabel(VoiceAxis::hedgedCommitted, mark(30), mark(70, false)),
             QStringLiteral("Hedged to Committed. You write a little toward hedged, confirmed. You reach a little "
                            "toward committed, in pencil."));
}

void TestVoiceLabPresentation::evidenceWording()
{
    VoiceEvidenceItem own = item(VoiceAxis::plainOrnate, 62.5, Source::ownSentence, VoiceEvidenceItem::Kind::reach,
                                 {QStringLiteral("First."), QStringLiteral("Second.")});
    own.mode = Mode::reflective;
    // Two sentences go in and only the first is quoted. The position 62.5 is shown as 63, so a
    // half is rounded up; rounding halves to the even number would give 62.
    QCOMPARE(P::evidenceLine(own), QStringLiteral("Your own sentence · Reflective · 63\n    \u201CFirst.\u201D"));
    QCOMPARE(P::evidenceLine(item(VoiceAxis::plainOrnate, 37.5, Source::draft)), QStringLiteral("Draft · 38"));
    // An item without a position has no line at all, so the lists below leave it out and keep the
    // heading, with no blank line in its place.
    QCOMPARE(P::evidenceLine(item(VoiceAxis::plainOrnate, std::nullopt)), std::nullopt);
    QCOMPARE(P::evidenceList(QStringLiteral("Where you reach"), {item(VoiceAxis::plainOrnate, std::nullopt)}),
             QStringLiteral("Where you reach"));
    QCOMPARE(P::evidenceList(QStringLiteral("Where you reach"),
                             {item(VoiceAxis::plainOrnate, std::nullopt), item(VoiceAxis::plainOrnate, 10)}),
             QStringLiteral("Where you reach\nPair choice · 10"));
}

void TestVoiceLabPresentation::writeExtremes()
{
    // The items are passed with the higher one first, and the pair still comes back ordered from
    // low to high. A distance of 40 - 30 = 10 is just enough for a pair.
    auto pair = P::writeExtremes(VoiceAxis::plainOrnate, {writeItem(40), writeItem(30)});
    QVERIFY(pair);
    QCOMPARE(*pair->first.position, 30.0);
    QCOMPARE(*pair->second.position, 40.0);
    // Here the distance is 9.9, just under the 10 that a pair needs.
    QVERIFY(!P::writeExtremes(VoiceAxis::plainOrnate, {writeItem(30), writeItem(39.9)}));
    // Items without sentences, without a position, of reach or on another axis take no part.
    VoiceEvidenceItem otherAxis = writeItem(90);
    // The item is otherwise a valid write at 90, so its axis is the one thing that can keep it
    // out.
    otherAxis.axis = VoiceAxis::coolWarm;
    // Only the item at 30 qualifies. The others at 80 and 90 would lie 50 or 60 away from it, so
    // letting in any one of them would produce a pair and fail the check.
    QVERIFY(!P::writeExtremes(VoiceAxis::plainOrnate,
                              {writeItem(30), writeItem(80, {}), item(VoiceAxis::plainOrnate, 90), otherAxis,
                               item(VoiceAxis::plainOrnate, std::nullopt, Source::upload,
                                    VoiceEvidenceItem::Kind::write, {QStringLiteral("x")})}));
}

void TestVoiceLabPresentation::labels()
{
    QCOMPARE(P::modeLabel(std::nullopt), QStringLiteral("Not sure"));
    QCOMPARE(P::modeLabel(Mode::transactional), QStringLiteral("Transactional"));
    // The time zone is passed in, so the day shown does not depend on the machine that runs the
    // test.
    QCOMPARE(P::modeDateLine(Mode::narrative, utc(2026, 12, 15), QTimeZone::utc()),
             QStringLiteral("Narrative · Dec 15, 2026"));
    // One sentence takes the singular, and the count is compared with the target without being
    // judged.
    QCOMPARE(P::sentenceShapeLabel(1, 6), QStringLiteral("1 sentence of about 6"));
    QCOMPARE(P::sentenceShapeLabel(4, 6), QStringLiteral("4 sentences of about 6"));
    // The cast is needed because QCOMPARE wants both sides to have the same type.
    QCOMPARE(P::coreAxes().size(), size_t(5));
    // The first register axis is fixed here because the order of the list is visible to its
    // callers.
    QCOMPARE(P::registerAxes().front(), VoiceAxis::hedgedCommitted);
}

void TestVoiceLabPresentation::reachExplanation()
{
    const VoiceAxis axis = VoiceAxis::hedgedCommitted;
    // Evidence on another axis is ignored, which leaves nothing to explain and so an empty text.
    QCOMPARE(P::reachExplanation(axis, {item(VoiceAxis::coolWarm, 80)}, std::nullopt), QString());
    // With no reach evidence the sentence about reach is dropped from the longer text too.
    QVERIFY(!P::byKindExplanation(axis, {}, std::nullopt, {}).contains(QStringLiteral("Your reach comes from")));
    // A pick at exactly 50 counts toward the first pole, so the midpoint belongs to hedged here.
    QCOMPARE(P::reachExplanation(axis, {item(axis, 50)}, std::nullopt),
             QStringLiteral("Your reach comes from your choices: you picked the hedged-leaning sentence of a pair."));
    // Picks on one side are merged into a count, here 70 and 90 as two toward committed.
    QCOMPARE(P::reachExplanation(axis, {item(axis, 70), item(axis, 90)}, std::nullopt),
             QStringLiteral("Your reach comes from your choices: you picked the committed-leaning sentence 2 times."));
    // Mixed picks count each side.
    QCOMPARE(P::reachExplanation(axis, {item(axis, 70), item(axis, 20), item(axis, 90)}, std::nullopt),
             QStringLiteral("Your reach comes from your choices: you picked once toward hedged and twice toward "
                            "committed."));
    QCOMPARE(P::reachExplanation(axis, {item(axis, 70), item(axis, 20)}, std::nullopt),
             QStringLiteral("Your reach comes from your choices: you picked once toward hedged and once toward "
                            "committed."));
    // Each source has its own part of the sentence. Of the pair choices, 10, 20 and 30 make three
    // toward hedged and 90 makes one toward committed. The own sentence at 75 and the admired
    // paragraph at 50 are described by their bands. The upload at 99 is not mentioned. The mark
    // adds the closing sentence, with 61.5 shown as 62.
    QCOMPARE(P::reachExplanation(axis,
                                 {item(axis, 10), item(axis, 20), item(axis, 30), item(axis, 90),
                                  item(axis, 75, Source::ownSentence), item(axis, 50, Source::admired),
                                  item(axis, 99, Source::upload)},
                                 mark(61.5, true, 3, PortraitBuilder::Spread{50, 75})),
             QStringLiteral("Your reach comes from your choices: you picked 3 times toward hedged and once toward "
                            "committed, and you wrote your own sentence, which reads fairly committed, and a "
                            "paragraph you admire reads between hedged and committed. The ring sits between them, "
                            "at 62."));
    // The marks are described by band for each kind, 10 as very hedged and 70 as fairly committed.
    // The closing hint asks the writer to pick a kind, since a gap is judged within one.
    QCOMPARE(P::byKindExplanation(axis, {{Mode::narrative, mark(10)}, {Mode::analytical, mark(70)}}, std::nullopt, {}),
             QStringLiteral("By kind: narrative writing very hedged; analytical writing fairly committed. *Pick a "
                            "kind of writing above to see whether that's a gap.*"));
    // Without any mark by kind the text says so first and then still explains the reach.
    QCOMPARE(P::byKindExplanation(axis, {}, std::nullopt, {item(axis, 80)}),
             QStringLiteral("I haven't read writing of a known kind for this yet. Your reach comes from your "
                            "choices: you picked the committed-leaning sentence of a pair."));
}

void TestVoiceLabPresentation::gapExplanation()
{
    const VoiceAxis axis = VoiceAxis::plainOrnate;
    // The distance is rounded after subtracting: 72.5 - 30 = 42.5 is shown as 43. No gap is
    // passed, so the text says that it is close enough to leave.
    QCOMPARE(P::gapExplanation(axis, std::nullopt, mark(30), mark(72.5), std::nullopt, {}),
             QStringLiteral("You write fairly plain. **43 apart**, close enough that I won't coach it."));
    // An uninked mark comes with a reason. Two sources that left it uninked are said to disagree,
    // while a single source in the next check is named as the only one so far.
    QCOMPARE(P::gapExplanation(axis, std::nullopt, mark(30, false, 2), std::nullopt, std::nullopt, {}),
             QStringLiteral("You write fairly plain (your sources don't agree yet)."));
    QCOMPARE(P::gapExplanation(axis, std::nullopt, mark(30, false, 1), std::nullopt, std::nullopt, {}),
             QStringLiteral("You write fairly plain (one source so far)."));
    // A known spread replaces the general reason with the range, its ends rounded from 10.4 to 10
    // and from 49.5 to 50.
    QCOMPARE(P::gapExplanation(axis, std::nullopt, mark(30, false, 3, PortraitBuilder::Spread{10.4, 49.5}),
                               std::nullopt, std::nullopt, {}),
             QStringLiteral("You write fairly plain, though your pages range from 10 to 50."));
    PortraitBuilder::Gap gap;
    gap.verdict = VoiceVerdict::leave;
    gap.verdictIsWriters = true;
    // All parts appear in order here: the writing, the reach with its evidence, the distance 90 -
    // 10 = 80, and the verdict. As the verdict is the writer's, it reads "You marked it".
    QCOMPARE(P::gapExplanation(axis, std::nullopt, mark(10), mark(90), gap, {item(axis, 90)}),
             QStringLiteral("You write very plain. Your reach comes from your choices: you picked the "
                            "ornate-leaning sentence of a pair. **80 apart.** You marked it Leave: right for this "
                            "kind of writing."));
    // With the flag cleared the verdict is worded as Scrivet's own suggestion. Only the ending is
    // checked, since the rest was compared above.
    gap.verdict = VoiceVerdict::try_;
    gap.verdictIsWriters = false;
    QVERIFY(P::gapExplanation(axis, std::nullopt, mark(10), mark(90), gap, {})
                .endsWith(QStringLiteral("I suggest Try: worth one experiment.")));
    // Without a write mark the reach at 90 is not mentioned. The text names the kind if one was
    // picked and otherwise speaks of not having read enough.
    QCOMPARE(P::gapExplanation(VoiceAxis::coolWarm, Mode::narrative, std::nullopt, mark(90), std::nullopt, {}),
             QStringLiteral("I haven't read any narrative writing for this yet."));
    QCOMPARE(P::gapExplanation(axis, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}),
             QStringLiteral("I haven't read enough of your writing for this yet."));
}

void TestVoiceLabPresentation::sittingSummary_data()
{
    QTest::addColumn<qint64>("choices");
    QTest::addColumn<std::optional<Mode>>("mode");
    QTest::addColumn<QString>("expected");
    // The rows share this part, so each spells out only what its count and mode change.
    const QString tail = QStringLiteral("One short piece isn't enough to say that with confidence, so I'll listen for "
                                        "it in ");
    // The count decides the ending after "the committed one": nothing for one choice, "both times"
    // for two, and "all 3 times" for three. The mode decides how the writing is described and
    // which draft is awaited; without a mode both fall back to general words.
    QTest::newRow("one choice") << qint64(1) << std::optional<Mode>(Mode::narrative)
                                << QStringLiteral("When you chose between sentences, you chose the committed one. "
                                                  "When you told a story, you wrote it hedged. ") +
            tail + QStringLiteral("your first real narrative draft and tell you what I find.");
    QTest::newRow("two choices") << qint64(2) << std::optional<Mode>()
                                 << QStringLiteral("When you chose between sentences, you chose the committed one "
                                                   "both times. When you wrote your own pages, you wrote it hedged. ") +
            tail + QStringLiteral("your first real draft and tell you what I find.");
    QTest::newRow("three choices") << qint64(3) << std::optional<Mode>(Mode::analytical)
                                   << QStringLiteral("When you chose between sentences, you chose the committed one "
                                                     "all 3 times. When you made an argument, you wrote it hedged. ") +
            tail + QStringLiteral("your first real analytical draft and tell you what I find.");
}

void TestVoiceLabPresentation::sittingSummary()
{
    QFETCH(qint64, choices);
    QFETCH(std::optional<Mode>, mode);
    QFETCH(QString, expected);
    // The positions 20 and 80 are what was written and what was chosen, in that order: 20 gives
    // "wrote it hedged" and 80 gives "chose the committed one".
    QCOMPARE(P::sittingSummary(VoiceAxis::hedgedCommitted, mode, choices, 20, 80), expected);
}

void TestVoiceLabPresentation::heardKinds()
{
    // The kinds are passed with reflective first but listed in a fixed order, so the text does not
    // depend on the order of the input.
    QCOMPARE(P::heardKindsNote({Mode::reflective, Mode::narrative}, true),
             QStringLiteral("Heard in narrative and reflective writing. Nothing yet in analytical, transactional, and "
                            "artistic, so those shifts stay blank rather than guessed."));
    // Ambiguous is not listed, either as heard or as lacking. With the five named kinds all heard,
    // the sentence about blanks goes away.
    QCOMPARE(P::heardKindsNote({Mode::narrative, Mode::analytical, Mode::transactional, Mode::artistic,
                                Mode::reflective, Mode::ambiguous},
                               true),
             QStringLiteral("Heard in narrative, analytical, transactional, artistic, and reflective writing."));
    // The flag tells two empty results apart: there is writing but none of a named kind, or there
    // is no writing at all.
    QVERIFY(P::heardKindsNote({Mode::ambiguous}, true).startsWith(QStringLiteral("Nothing I've read says")));
    QCOMPARE(P::heardKindsNote({}, false),
             QStringLiteral("No writing yet, so every shift with purpose stays blank rather than guessed."));
}

void TestVoiceLabPresentation::blindTest()
{
    VoiceSittingContent::ParagraphSource source;
    source.kind = QStringLiteral("Story");
    source.title = QStringLiteral("The Late Bus");
    // Kind and title are lowered to fit inside the sentence, so "The Late Bus" becomes "the late
    // bus".
    QCOMPARE(P::blindTestFraming(source),
             QStringLiteral("Both are rewrites of the plain story — the late bus — from your sitting. One is yours. "
                            "The other is Scrivet, writing from your voice brief; it never saw your version. Pick the "
                            "one you wrote."));
    // The ticked giveaways come out in a fixed order, not the order passed, and one that is not on
    // the known list is dropped. The free text is trimmed of spaces and line breaks and put last.
    QCOMPARE(P::giveawaySummary(
                 {QStringLiteral("Too tidy"), QStringLiteral("Words I wouldn't use"), QStringLiteral("Not a tell")},
                 QStringLiteral("  \nthe ending\n ")),
             QStringLiteral("Words I wouldn't use; Too tidy; the ending"));
    QCOMPARE(P::giveawaySummary({}, QStringLiteral("  ")), QString());
    // The arguments are the rounds Scrivet passed and the rounds played. With no rounds played the
    // first number is ignored, as the next check shows with 3.
    QCOMPARE(P::tallyLine(0, 0), QStringLiteral("No rounds yet."));
    QCOMPARE(P::tallyLine(3, 0), QStringLiteral("No rounds yet."));
    QCOMPARE(P::tallyLine(0, 1), QStringLiteral("One round. You spotted Scrivet."));
    QCOMPARE(P::tallyLine(1, 1), QStringLiteral("One round. Scrivet passed for you."));
    // One round has its own wording, and from two on the count is given. "1 time" stays singular
    // while the rounds are plural.
    QCOMPARE(P::tallyLine(1, 4), QStringLiteral("Scrivet has passed for you 1 time in 4 rounds."));
    QCOMPARE(P::tallyLine(2, 4), QStringLiteral("Scrivet has passed for you 2 times in 4 rounds."));
    // No passes over several rounds is worded as the writer's success and not as "0 times".
    QCOMPARE(P::tallyLine(0, 3), QStringLiteral("3 rounds. You've spotted Scrivet every time — so far."));
}

void TestVoiceLabPresentation::draftLabel_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("label");
    // Now is Wednesday, December 16, 2026, 09:00 UTC.
    QTest::newRow("earlier today") << utc(2026, 12, 16, 1) << "Today's draft";
    // Calendar days decide, not hours: 23:00 the evening before is only 10 hours back but already
    // has its weekday name.
    QTest::newRow("yesterday") << utc(2026, 12, 15, 23) << "Tuesday's draft";
    QTest::newRow("six days ago") << utc(2026, 12, 10) << "Thursday's draft";
    // Seven days back would have today's weekday name, Wednesday, which could be taken for today,
    // so the date is used from here on.
    QTest::newRow("seven days ago") << utc(2026, 12, 9) << "The draft from Dec 9";
    // A date after today still gets a label, its weekday name, instead of "Today's draft".
    QTest::newRow("tomorrow") << utc(2026, 12, 17) << "Thursday's draft";
}

void TestVoiceLabPresentation::draftLabel()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, label);
    QCOMPARE(P::draftLabel(date, utc(2026, 12, 16, 9), QTimeZone::utc()), label);
}

void TestVoiceLabPresentation::readingProgress()
{
    using Pair = std::optional<std::pair<qint64, qint64>>;
    QCOMPARE(P::readingProgressLine(std::nullopt), QStringLiteral("Rereading what you've given me…"));
    // The total counts the writing of the portrait as the last step, so a total of 1 means there
    // is nothing to read. The general line is used then, although 0 done already equals all there
    // is to read.
    QCOMPARE(P::readingProgressLine(Pair({0, 1})), QStringLiteral("Rereading what you've given me…"));
    // With a total of 4 there are 3 things to read, so 3 done means that only the writing remains.
    // One done reads "1 of 3" for the same reason.
    QCOMPARE(P::readingProgressLine(Pair({3, 4})), QStringLiteral("Read everything. Writing your portrait now…"));
    QCOMPARE(P::readingProgressLine(Pair({1, 4})), QStringLiteral("Read 1 of 3. Rereading what you've given me…"));
}

QTEST_GUILESS_MAIN(TestVoiceLabPresentation)
#include "tst_voicelab_presentation.moc"
