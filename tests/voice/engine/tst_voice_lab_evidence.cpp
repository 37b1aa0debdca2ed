/*
 * Checks how answers and writing samples turn into evidence about a writer's voice, and what is
 * then read from it. Choices between paired sentences, the writer's own sentences and detector
 * measurements become evidence items with an axis, a position and a source id; a page that runs
 * past its limit adds a marker item. Other tests pick an example sentence, name the reserve pairs
 * to ask when choice and writing disagree, and work out how much of a text is new. Time is passed
 * in rather than read from the clock, so whole items can be compared.
 */
#include "voice/engine/VoiceLabEvidence.h"

#include "voice/engine/VoiceCeiling.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::PortraitBuilder;
using Kind = VoiceEvidenceItem::Kind;
using Source = VoiceEvidenceItem::Source;
using PairAnswer = VoiceDecisions::SittingProgress::PairAnswer;

namespace {

const QDateTime evidenceNow(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC);

const VoiceSittingContent::Pair &mainPair(VoiceAxis axis)
{
    // The result refers into the list that pairs() gives, so that list has to outlive this call.
    // The first pair on the axis wins, and qFatal ends the program when there is none, so no
    // return is needed after it.
    for (const VoiceSittingContent::Pair &pair : VoiceSittingContent::pairs()) {
        if (pair.axis == axis)
            return pair;
    }
    qFatal("no pair for the axis");
}

VoiceEvidenceItem ownSentence(VoiceAxis axis, QString sentence, QDateTime at)
{
    // The position stays at 50 whatever the sentence says, as the tests use these items only for
    // their axis, time and text.
    return VoiceEvidenceItem{Kind::reach,   Source::ownSentence,   axis,         std::nullopt,         50.0, 1.0,
                             std::move(at), QStringLiteral("own"), std::nullopt, {std::move(sentence)}};
}

VoiceDetectors::Measurement measurement(VoiceAxis axis, double position)
{
    return {axis, position, 0.5, {QStringLiteral("First driver."), QStringLiteral("Second driver.")}};
}

Mark markAt(double position)
{
    return Mark{position, true, 2, 2, std::nullopt};
}

// The sentences "Sentence one." ... up to `count`, optionally followed by an
// unfinished one.
QString page(int count, bool unfinished)
{
    // The day number makes the sentences differ. With unfinished set, the last one has no full
    // stop, which decides whether it counts against the limit.
    QStringList sentences;
    for (int i = 1; i <= count; ++i)
        sentences.append(QStringLiteral("I walked to the river on day %1 and watched the water go by.").arg(i));
    if (unfinished)
        sentences.append(QStringLiteral("Then I turned back toward the"));
    return sentences.join(u' ');
}

using Entries = std::vector<std::pair<QString, double>>;

} // namespace

class TestVoiceLabEvidence : public QObject {
    Q_OBJECT

private slots:
    void splittingAtTheMedian()
    {
        // Distances from 50 are 3, 1, 4, 2.
        const Entries entries{{"three", 53}, {"one", 49}, {"four", 46}, {"two", 52}};
        const auto split = splitAtMedian(entries, 50);
        QVERIFY(split);
        // Sorted by distance the order is one, two, three, four; of the two middle places an even
        // count takes the lower, so two is split off.
        QCOMPARE(split->first, QStringLiteral("two"));
        QCOMPARE(split->second, (QStringList{"one", "three", "four"}));

        // An odd count takes the middle; equal distances keep their order.
        const auto odd = splitAtMedian(Entries{{"a", 10}, {"b", 90}, {"c", 50}, {"d", 60}, {"e", 40}}, 50);
        QCOMPARE(odd->first, QStringLiteral("e"));
        // By distance the order is c, d, e, a, b, with e in the middle. The others are listed
        // outward from it by places, the lower side first: d and a one step away, then c and b two
        // steps away.
        QCOMPARE(odd->second, (QStringList{"d", "a", "c", "b"}));

        QCOMPARE(splitAtMedian(Entries{{"only", 5}}, 50)->first, QStringLiteral("only"));
        QCOMPARE(splitAtMedian({}, 50), std::nullopt);
    }

    void exampleSentence_data()
    {
        QTest::addColumn<double>("position");
        QTest::addColumn<bool>("right");

        QTest::newRow("50 takes the right sentence") << 50.0 << true;
        QTest::newRow("49.9 takes the left sentence") << 49.9 << false;
        // Comparisons with NaN are false, so it ends on the same side as values below 50.
        QTest::newRow("not a number takes the left sentence") << qQNaN() << false;
    }

    void exampleSentence()
    {
        QFETCH(double, position);
        QFETCH(bool, right);
        const VoiceSittingContent::Pair &pair = mainPair(VoiceAxis::clippedRolling);
        // An own sentence on another axis does not count.
        const std::vector<VoiceEvidenceItem> items{ownSentence(VoiceAxis::plainOrnate, "Not this axis.", evidenceNow)};
        // The namespace is spelled out because the test slot of the same name hides the function
        // inside this class. A false in second means that the sentence comes from the pair and not
        // from the writer.
        const auto example = PortraitBuilder::exampleSentence(VoiceAxis::clippedRolling, items, position);
        QVERIFY(example);
        QCOMPARE(example->first, right ? pair.right : pair.left);
        QVERIFY(!example->second);
    }

    void exampleSentencePrefersTheLatestOwnSentence()
    {
        const std::vector<VoiceEvidenceItem> items{
            ownSentence(VoiceAxis::clippedRolling, "Earlier in the list.", evidenceNow),
            ownSentence(VoiceAxis::clippedRolling, "Same moment, later in the list.", evidenceNow),
            ownSentence(VoiceAxis::clippedRolling, "Older.", evidenceNow.addDays(-1)),
        };
        const auto example = PortraitBuilder::exampleSentence(VoiceAxis::clippedRolling, items, 10);
        // Two items share the latest time and the one earlier in the list wins, so only a strictly
        // later time takes its place. The position 10 plays no part once an own sentence exists.
        QCOMPARE(example, (std::pair{QStringLiteral("Earlier in the list."), true}));

        std::vector<VoiceEvidenceItem> newer = items;
        newer.push_back(ownSentence(VoiceAxis::clippedRolling, "Newest.", evidenceNow.addSecs(1)));
        QCOMPARE(PortraitBuilder::exampleSentence(VoiceAxis::clippedRolling, newer, 10)->first,
                 QStringLiteral("Newest."));
    }

    void disagreementLines()
    {
        QCOMPARE(disagreementLine(VoiceAxis::hedgedCommitted),
                 QStringLiteral("They disagree about how sure to sound."));
        QCOMPARE(disagreementLine(VoiceAxis::compressedUnfolded),
                 QStringLiteral("They disagree about how much to pack in."));
        // Going through all the axes catches a new one for which no proper line is returned.
        for (const auto &axis : allCases<VoiceAxis>())
            QVERIFY(disagreementLine(axis.value).startsWith(QStringLiteral("They disagree about ")));
    }

    void choiceEvidence_data()
    {
        QTest::addColumn<VoiceAxis>("axis");
        QTest::addColumn<PairAnswer>("answer");
        QTest::addColumn<bool>("makesItem");
        QTest::addColumn<double>("position");

        // A choice is placed 20 from the middle, 30 for left and 70 for right, not at the ends of
        // the scale; neither and pass yield no item.
        QTest::newRow("left") << VoiceAxis::coolWarm << PairAnswer{PairAnswer::Case::left, {}} << true << 30.0;
        QTest::newRow("right") << VoiceAxis::clippedRolling << PairAnswer{PairAnswer::Case::right, {}} << true << 70.0;
        QTest::newRow("neither") << VoiceAxis::clippedRolling << PairAnswer{PairAnswer::Case::neither, {}} << false
                                 << 0.0;
        QTest::newRow("pass") << VoiceAxis::clippedRolling << PairAnswer{PairAnswer::Case::pass, {}} << false << 0.0;
        // No detector measures coolWarm, so an own sentence has no position to give there and
        // yields no item.
        QTest::newRow("own on a model-judgment axis")
            << VoiceAxis::coolWarm << PairAnswer::own(QStringLiteral("You'd have liked them, I think.")) << false
            << 0.0;
    }

    void choiceEvidence()
    {
        QFETCH(VoiceAxis, axis);
        QFETCH(PairAnswer, answer);
        QFETCH(bool, makesItem);
        QFETCH(double, position);
        const VoiceSittingContent::Pair &pair = mainPair(axis);
        const std::vector<VoiceEvidenceItem> items = PortraitBuilder::choiceEvidence(answer, pair, evidenceNow);
        QCOMPARE(items.size(), size_t(makesItem ? 1 : 0));
        if (!makesItem)
            return;
        const VoiceEvidenceItem expected{Kind::reach, Source::pair, axis,    std::nullopt, position,
                                         1.0,         evidenceNow,  pair.id, std::nullopt, {}};
        QCOMPARE(items.front(), expected);
    }

    void ownSentenceOnADetectedAxisIsMeasured()
    {
        const QString sentence = QStringLiteral("I think the route might perhaps save a little time.");
        const VoiceSittingContent::Pair &pair = mainPair(VoiceAxis::hedgedCommitted);
        const std::vector<VoiceEvidenceItem> items =
            PortraitBuilder::choiceEvidence(PairAnswer::own(sentence), pair, evidenceNow);
        QCOMPARE(items.size(), size_t(1));
        const VoiceEvidenceItem &item = items.front();
        QCOMPARE(item.kind, Kind::reach);
        QCOMPARE(item.source, Source::ownSentence);
        QCOMPARE(item.axis, VoiceAxis::hedgedCommitted);
        QCOMPARE(item.mode, std::nullopt);
        QCOMPARE(item.sourceID, pair.id + QStringLiteral("-own"));
        QCOMPARE(item.sentences, QStringList{sentence});
        const auto measured = VoiceDetectors::measure(sentence, VoiceCeiling::sharedScorer(), 1);
        QCOMPARE(item.position, measured.at(VoiceAxis::hedgedCommitted).position);
        // A hedged sentence sits toward the hedged pole.
        QVERIFY(*item.position < 50);
    }

    void evidenceFromMeasurements()
    {
        const QUuid id = QUuid::fromString(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}"));
        const VoiceDetectors::Measurement m = measurement(VoiceAxis::clippedRolling, 64);
        const VoiceSittingContent::ParagraphSource source = VoiceSittingContent::paragraphSources().front();

        const VoiceEvidenceItem paragraph = paragraphEvidence(m, source, evidenceNow);
        // The mode comes from the paragraph's source, while the page below has none and uses its
        // id without a prefix.
        QCOMPARE(paragraph,
                 (VoiceEvidenceItem{Kind::write, Source::paragraph, VoiceAxis::clippedRolling, source.mode, 64.0, 1.0,
                                    evidenceNow, "sitting-paragraph-" + source.id, std::nullopt, m.drivers}));
        const VoiceEvidenceItem pageItem = pageEvidence(m, evidenceNow, QStringLiteral("page-id"));
        QCOMPARE(pageItem,
                 (VoiceEvidenceItem{Kind::write, Source::page, VoiceAxis::clippedRolling, std::nullopt, 64.0, 1.0,
                                    evidenceNow, "page-id", std::nullopt, m.drivers}));
        const VoiceEvidenceItem sample = sampleEvidence(m, Mode::reflective, evidenceNow, id);
        // The id is written in upper case and without braces, though it was read in lower case
        // with them.
        QCOMPARE(sample.sourceID, QStringLiteral("sample-0F8FAD5B-D9CB-469F-A165-70867728950E"));
        QCOMPARE(sample.mode, Mode::reflective);
        QCOMPARE(sample.source, Source::upload);
        QCOMPARE(sample.sentences, m.drivers);
        const VoiceEvidenceItem admired = admiredEvidence(m, evidenceNow, id);
        // Admired text counts as reach, not write, and its driver sentences are left out, though
        // the measurement has two.
        QCOMPARE(admired,
                 (VoiceEvidenceItem{Kind::reach,
                                    Source::admired,
                                    VoiceAxis::clippedRolling,
                                    std::nullopt,
                                    64.0,
                                    1.0,
                                    evidenceNow,
                                    "admired-0F8FAD5B-D9CB-469F-A165-70867728950E",
                                    std::nullopt,
                                    {}}));
    }

    void smallPageOverrun_data()
    {
        QTest::addColumn<int>("finished");
        QTest::addColumn<bool>("unfinished");
        QTest::addColumn<bool>("overrun");

        // Only finished sentences count: the fifth one here lacks a full stop, so the page stays
        // within four.
        QTest::newRow("four finished and an unfinished fifth") << 4 << true << false;
        QTest::newRow("four finished") << 4 << false << false;
        QTest::newRow("five finished") << 5 << false << true;
    }

    void smallPageOverrun()
    {
        QFETCH(int, finished);
        QFETCH(bool, unfinished);
        QFETCH(bool, overrun);
        const std::vector<VoiceEvidenceItem> items = smallPageEvidence(page(finished, unfinished), evidenceNow);
        const auto marker = std::find_if(items.begin(), items.end(), [](const VoiceEvidenceItem &item) {
            return item.sourceID == QStringLiteral("sitting-small-page-overrun");
        });
        QCOMPARE(marker != items.end(), overrun);
        if (overrun) {
            QCOMPARE(*marker,
                     (VoiceEvidenceItem{Kind::write,
                                        Source::page,
                                        VoiceAxis::compressedUnfolded,
                                        std::nullopt,
                                        100.0,
                                        0.0,
                                        evidenceNow,
                                        "sitting-small-page-overrun",
                                        std::nullopt,
                                        {}}));
        }
        // Every other item is one measured axis of the page.
        std::set<VoiceAxis> axes;
        // The marker is skipped before the duplicate check, since it may share its axis with a
        // measured item and insert would then report a repeat. Without a marker the iterator
        // equals end() and nothing is skipped.
        for (auto item = items.begin(); item != items.end(); ++item) {
            if (item == marker)
                continue;
            QCOMPARE(item->sourceID, QStringLiteral("sitting-small-page"));
            QCOMPARE(item->source, Source::page);
            QVERIFY(axes.insert(item->axis).second);
        }
        // Shows that the page was long enough to be measured; with no items the loop above would
        // pass without checking anything.
        QVERIFY(axes.contains(VoiceAxis::clippedRolling));
    }

    void aShortSmallPageIsNotMeasured()
    {
        QVERIFY(smallPageEvidence(QStringLiteral("Too few words here."), evidenceNow).empty());
    }

    void reservePairs_data()
    {
        QTest::addColumn<double>("clippedWrite");
        QTest::addColumn<bool>("reserveAnswered");
        QTest::addColumn<QStringList>("ids");

        // The left answer stands at 30, so a write mark of 44 is 14 away and one of 45 is 15 away,
        // the smallest gap that asks.
        QTest::newRow("distance 14 asks for nothing") << 44.0 << false << QStringList{};
        QTest::newRow("distance 15 asks for the reserve") << 45.0 << false << QStringList{"reserve-clippedRolling"};
        QTest::newRow("an answered reserve is not asked again") << 45.0 << true << QStringList{};
    }

    void reservePairs()
    {
        QFETCH(double, clippedWrite);
        QFETCH(bool, reserveAnswered);
        VoiceDecisions::SittingProgress progress;
        progress.pairAnswers[mainPair(VoiceAxis::clippedRolling).id] = PairAnswer{PairAnswer::Case::left, {}};
        // The concrete/abstract reserve is never asked: a model-judgment axis.
        progress.pairAnswers[mainPair(VoiceAxis::concreteAbstract).id] = PairAnswer{PairAnswer::Case::left, {}};
        if (reserveAnswered)
            progress.pairAnswers[QStringLiteral("reserve-clippedRolling")] = PairAnswer{PairAnswer::Case::pass, {}};
        Portrait portrait;
        portrait.coreWrite[VoiceAxis::clippedRolling] = markAt(clippedWrite);
        // The gap is 95 - 30 = 65, far above the limit, so the kind of axis alone keeps this
        // reserve out.
        portrait.coreWrite[VoiceAxis::concreteAbstract] = markAt(95);
        QTEST(reservePairIDs(progress, portrait), "ids");
    }

    void reservePairsTakeTheThreeWidestDisagreements()
    {
        VoiceDecisions::SittingProgress progress;
        // A right answer stands at 70, and the gaps noted beside the marks below are measured from
        // there.
        for (VoiceAxis axis : {VoiceAxis::plainOrnate, VoiceAxis::hedgedCommitted, VoiceAxis::clippedRolling,
                               VoiceAxis::compressedUnfolded, VoiceAxis::absentPresent})
            progress.pairAnswers[mainPair(axis).id] = PairAnswer{PairAnswer::Case::right, {}};
        // All four gaps pass the limit of 15, but only the three widest are kept, widest first:
        // 60, 30 and 25. plainOrnate with 20 drops out.
        Portrait portrait;
        portrait.coreWrite[VoiceAxis::plainOrnate] = markAt(50); // 20
        portrait.coreWrite[VoiceAxis::clippedRolling] = markAt(40); // 30
        portrait.coreWrite[VoiceAxis::compressedUnfolded] = markAt(45); // 25
        // A register axis takes the widest of its modes: 70 - 10 = 60.
        portrait.registerWrite[VoiceAxis::hedgedCommitted] = {{Mode::analytical, markAt(60)},
                                                              {Mode::narrative, markAt(10)}};
        // Answered, but no write mark on the axis: skipped.
        QCOMPARE(reservePairIDs(progress, portrait),
                 (QStringList{"reserve-hedgedCommitted", "reserve-clippedRolling", "reserve-compressedUnfolded"}));
    }

    void newSentenceFraction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("earlier");
        QTest::addColumn<double>("fraction");

        const QString earlier = QStringLiteral("She said \u201Cwait.\u201D The train left. We stayed.");
        QTest::newRow("unchanged") << earlier << earlier << 0.0;
        // Without sentences the share would be 0 / 0; the result is 0 instead.
        QTest::newRow("no sentences") << QString("  ") << earlier << 0.0;
        QTest::newRow("only quotes and case changed")
            << QStringLiteral("she said \"WAIT.\" The train left. We stayed.") << earlier << 0.0;
        // The share is taken of the sentences in the new text: Nobody came is the one not found,
        // giving 1 / 2, and earlier sentences that were dropped do not count.
        QTest::newRow("one of two is new") << QStringLiteral("The train left. Nobody came.") << earlier << 0.5;
        QTest::newRow("all new against nothing") << QStringLiteral("One. Two.") << QString() << 1.0;
    }

    void newSentenceFraction()
    {
        QFETCH(QString, text);
        QFETCH(QString, earlier);
        QTEST(scrivet::newSentenceFraction(text, earlier), "fraction");
    }
};

QTEST_GUILESS_MAIN(TestVoiceLabEvidence)
#include "tst_voice_lab_evidence.moc"
