/*
 * Turns what a writer does in a sitting into evidence items on the voice axes, and picks texts and
 * follow-up pairs from that evidence. Answers to pairs and admired passages become reach items,
 * while paragraphs, pages and samples become write items, with positions taken from fixed answer
 * values or from VoiceDetectors. reservePairIDs() then compares the two sides, looking for axes
 * where a pair answer lies far from the write marks in the portrait. The functions keep no state,
 * and callers pass in the time to record.
 */
#include "voice/engine/VoiceLabEvidence.h"

#include "core/Uuid.h"
#include "model/project/AuthorshipLedger.h"
#include "voice/engine/SentenceSplit.h"
#include "voice/engine/VoiceCeiling.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>

namespace scrivet {

namespace PortraitBuilder {

namespace {

using Kind = VoiceEvidenceItem::Kind;
using Source = VoiceEvidenceItem::Source;
using PairAnswer = VoiceDecisions::SittingProgress::PairAnswer;

// A choice between two sentences shows a direction, not an extreme, so both answers sit 20 away
// from the midpoint of 50.
constexpr double leftAnswerPosition = 30;
constexpr double rightAnswerPosition = 70;
constexpr qint64 ownSentenceMinimumWords = 1;
constexpr qint64 smallPageMinimumWords = 12;
constexpr qsizetype smallPageSentenceLimit = 4;
constexpr qsizetype reservePairLimit = 3;
const QString smallPageSourceID = QStringLiteral("sitting-small-page");
const QString smallPageOverrunID = QStringLiteral("sitting-small-page-overrun");

// The braces fill VoiceEvidenceItem by position, so the order here must follow its declaration.
// The sixth value is 1.0 for everything built here, unlike the 0.0 of the overrun item in
// smallPageEvidence().
VoiceEvidenceItem measuredItem(Kind kind, Source source, const VoiceDetectors::Measurement &measurement,
                               std::optional<Mode> mode, const QDateTime &now, QString sourceID, QStringList sentences)
{
    return VoiceEvidenceItem{kind, source, measurement.axis,    mode,         measurement.position,
                             1.0,  now,    std::move(sourceID), std::nullopt, std::move(sentences)};
}

VoiceEvidenceItem pairReach(const VoiceSittingContent::Pair &pair, double position, const QDateTime &now)
{
    return VoiceEvidenceItem{Kind::reach, Source::pair, pair.axis, std::nullopt, position,
                             1.0,         now,          pair.id,   std::nullopt, {}};
}

// Gives a position for a left or right choice alone; an own sentence, neither and pass have none,
// which makes reservePairIDs() skip the pair. The values must match those choiceEvidence()
// records.
std::optional<double> answerPosition(const PairAnswer &answer)
{
    switch (answer.answer) {
    case PairAnswer::Case::left: return leftAnswerPosition;
    case PairAnswer::Case::right: return rightAnswerPosition;
    default: return std::nullopt;
    }
}

// A core axis has at most one mark, while a register axis may have one for each mode. An empty
// result means nothing has been marked on the axis.
std::vector<double> writePositions(VoiceAxis axis, const Portrait &portrait)
{
    std::vector<double> positions;
    if (layer(axis) == VoiceAxisLayer::core) {
        if (const auto mark = portrait.coreWrite.find(axis); mark != portrait.coreWrite.end())
            positions.push_back(mark->second.position);
        return positions;
    }
    if (const auto marks = portrait.registerWrite.find(axis); marks != portrait.registerWrite.end()) {
        for (const auto &[mode, mark] : marks->second)
            positions.push_back(mark.position);
    }
    return positions;
}

// A distance that is not a number sorts after every other.
double sortableDistance(double value, double reference)
{
    const double distance = std::abs(value - reference);
    return std::isnan(distance) ? std::numeric_limits<double>::infinity() : distance;
}

} // namespace

// Prefers the most recent sentence the writer wrote for this axis and falls back on the matching
// side of a built-in pair, where 50 already counts as right. The flag is true for the writer's own
// sentence. position matters just for the fallback.
std::optional<std::pair<QString, bool>> exampleSentence(VoiceAxis axis, const std::vector<VoiceEvidenceItem> &items,
                                                        double position)
{
    const VoiceEvidenceItem *latest = nullptr;
    for (const VoiceEvidenceItem &item : items) {
        if (item.axis != axis || item.kind != Kind::reach || item.source != Source::ownSentence ||
            item.sentences.isEmpty())
            continue;
        // The strict comparison keeps the earlier item when two have the same time.
        if (!latest || item.recordedAt > latest->recordedAt)
            latest = &item;
    }
    if (latest)
        return std::pair{latest->sentences.first(), true};
    for (const VoiceSittingContent::Pair &pair : VoiceSittingContent::pairs()) {
        if (pair.axis == axis)
            return std::pair{position >= 50 ? pair.right : pair.left, false};
    }
    return std::nullopt;
}

// Picks the entry of median distance from the reference and lists the rest, nearest in rank first.
// With reference 50 and entries A 90, B 55, C 20, D 48, the distances order them D, B, C, A; the
// median index is (4 - 1) / 2 = 1, so B is chosen and the others are D, C, A.
std::optional<std::pair<QString, QStringList>> splitAtMedian(const std::vector<std::pair<QString, double>> &entries,
                                                             double reference)
{
    if (entries.empty())
        return std::nullopt;
    std::vector<std::pair<QString, double>> byDistance = entries;
    std::stable_sort(byDistance.begin(), byDistance.end(), [reference](const auto &a, const auto &b) {
        return sortableDistance(a.second, reference) < sortableDistance(b.second, reference);
    });
    // Signed on purpose: the rank differences below can be negative, which an unsigned size would
    // wrap.
    const qsizetype count = static_cast<qsizetype>(byDistance.size());
    const qsizetype median = (count - 1) / 2;
    std::vector<qsizetype> others;
    for (qsizetype index = 0; index < count; ++index) {
        if (index != median)
            others.push_back(index);
    }
    std::stable_sort(others.begin(), others.end(),
                     [median](qsizetype a, qsizetype b) { return std::abs(a - median) < std::abs(b - median); });
    QStringList otherTexts;
    for (qsizetype index : others)
        otherTexts.append(byDistance.at(index).first);
    return std::pair{byDistance.at(median).first, otherTexts};
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// newly added axis. The empty string after it answers for a value outside the enum.
QString disagreementLine(VoiceAxis axis)
{
    switch (axis) {
    case VoiceAxis::plainOrnate: return QStringLiteral("They disagree about how much ornament to carry.");
    case VoiceAxis::hedgedCommitted: return QStringLiteral("They disagree about how sure to sound.");
    case VoiceAxis::clippedRolling: return QStringLiteral("They disagree about how long a sentence should run.");
    case VoiceAxis::coolWarm: return QStringLiteral("They disagree about how close the reader stands.");
    case VoiceAxis::concreteAbstract: return QStringLiteral("They disagree about naming the thing or the pattern.");
    case VoiceAxis::absentPresent: return QStringLiteral("They disagree about whether you stand in the frame.");
    case VoiceAxis::earnestWry: return QStringLiteral("They disagree about how straight to say it.");
    case VoiceAxis::directOblique: return QStringLiteral("They disagree about how much to say outright.");
    case VoiceAxis::formalConversational: return QStringLiteral("They disagree about how formal to sound.");
    case VoiceAxis::compressedUnfolded: return QStringLiteral("They disagree about how much to pack in.");
    }
    return {};
}

std::vector<VoiceEvidenceItem> choiceEvidence(const PairAnswer &answer, const VoiceSittingContent::Pair &pair,
                                              const QDateTime &now)
{
    switch (answer.answer) {
    case PairAnswer::Case::left: return {pairReach(pair, leftAnswerPosition, now)};
    case PairAnswer::Case::right: return {pairReach(pair, rightAnswerPosition, now)};
    case PairAnswer::Case::own: {
        // Sentences on model-judgment axes are placed by the model instead.
        if (scoring(pair.axis) == VoiceAxisScoring::modelJudgment)
            return {};
        const VoiceDetectors::Measurements measured =
            VoiceDetectors::measure(answer.sentence, VoiceCeiling::sharedScorer(), ownSentenceMinimumWords);
        // The axis can be missing even for a written sentence: nothing is measured when the whole
        // sentence stands in quotation marks, and plainOrnate needs a scorer.
        const auto found = measured.find(pair.axis);
        if (found == measured.end())
            return {};
        // The suffix keeps this source ID apart from the plain pair ID that a left or right choice
        // on the same pair gets.
        return {VoiceEvidenceItem{Kind::reach,
                                  Source::ownSentence,
                                  pair.axis,
                                  std::nullopt,
                                  found->second.position,
                                  1.0,
                                  now,
                                  pair.id + QStringLiteral("-own"),
                                  std::nullopt,
                                  {answer.sentence}}};
    }
    case PairAnswer::Case::neither:
    case PairAnswer::Case::pass: return {};
    }
    return {};
}

// The ID depends on the paragraph alone, so items for different axes of one paragraph share it and
// are told apart by axis. The mode comes from the source paragraph.
VoiceEvidenceItem paragraphEvidence(const VoiceDetectors::Measurement &measurement,
                                    const VoiceSittingContent::ParagraphSource &source, const QDateTime &now)
{
    return measuredItem(Kind::write, Source::paragraph, measurement, source.mode, now,
                        QStringLiteral("sitting-paragraph-") + source.id, measurement.drivers);
}

VoiceEvidenceItem pageEvidence(const VoiceDetectors::Measurement &measurement, const QDateTime &now,
                               const QString &sourceID)
{
    return measuredItem(Kind::write, Source::page, measurement, std::nullopt, now, sourceID, measurement.drivers);
}

VoiceEvidenceItem sampleEvidence(const VoiceDetectors::Measurement &measurement, std::optional<Mode> mode,
                                 const QDateTime &now, const QUuid &sampleID)
{
    return measuredItem(Kind::write, Source::upload, measurement, mode, now,
                        QStringLiteral("sample-") + uuidText(sampleID), measurement.drivers);
}

// Recorded as reach, not write, and without the driver sentences, so no text of the passage is
// carried into the evidence.
VoiceEvidenceItem admiredEvidence(const VoiceDetectors::Measurement &measurement, const QDateTime &now,
                                  const QUuid &passageID)
{
    return measuredItem(Kind::reach, Source::admired, measurement, std::nullopt, now,
                        QStringLiteral("admired-") + uuidText(passageID), {});
}

std::vector<VoiceEvidenceItem> smallPageEvidence(const QString &text, const QDateTime &now)
{
    std::vector<VoiceEvidenceItem> items;
    for (const auto &[axis, measurement] :
         VoiceDetectors::measure(text, VoiceCeiling::sharedScorer(), smallPageMinimumWords))
        items.push_back(pageEvidence(measurement, now, smallPageSourceID));

    // This check works on the raw text and does not depend on the measurement above. Five finished
    // sentences of two words each are too short to be measured (10 words against 12) but still
    // exceed the limit of four.
    const SentenceSplit split = splitIntoSentences(text);
    // A last sentence that is still unfinished does not count toward the limit.
    const qsizetype finished = split.sentences.size() - (split.lastIsUnfinished ? 1 : 0);
    if (finished > smallPageSentenceLimit) {
        items.push_back(VoiceEvidenceItem{Kind::write,
                                          Source::page,
                                          VoiceAxis::compressedUnfolded,
                                          std::nullopt,
                                          100.0,
                                          0.0,
                                          now,
                                          smallPageOverrunID,
                                          std::nullopt,
                                          {}});
    }
    return items;
}

// Chooses up to three follow-up pairs, for detected axes where the writer's choice and their
// writing lie furthest apart. A pair qualifies when it was answered left or right, its reserve is
// still unanswered and the portrait has a write mark on the axis.
QStringList reservePairIDs(const VoiceDecisions::SittingProgress &progress, const Portrait &portrait)
{
    std::vector<std::pair<QString, double>> candidates;
    for (const VoiceSittingContent::Pair &pair : VoiceSittingContent::pairs()) {
        if (scoring(pair.axis) != VoiceAxisScoring::detected)
            continue;
        const std::optional<VoiceSittingContent::Pair> reserve = VoiceSittingContent::reservePair(pair.axis);
        if (!reserve || progress.pairAnswers.contains(reserve->id))
            continue;
        const auto answer = progress.pairAnswers.find(pair.id);
        if (answer == progress.pairAnswers.end())
            continue;
        const std::optional<double> answered = answerPosition(answer->second);
        if (!answered)
            continue;
        const std::vector<double> positions = writePositions(pair.axis, portrait);
        if (positions.empty())
            continue;
        // The furthest mark decides: an answer of 70 against marks at 20 and 65 gives 50, even
        // though one mode nearly agrees. A distance equal to gapDistance already qualifies.
        double disagreement = 0;
        for (double position : positions)
            disagreement = std::max(disagreement, std::abs(position - *answered));
        if (disagreement >= gapDistance)
            candidates.emplace_back(reserve->id, disagreement);
    }
    // Sorting has to come before the limit is applied, so that the widest gaps survive; ties keep
    // the order of the pairs.
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const auto &a, const auto &b) { return a.second > b.second; });
    QStringList ids;
    for (const auto &[id, disagreement] : candidates) {
        if (ids.size() == reservePairLimit)
            break;
        ids.append(id);
    }
    return ids;
}

} // namespace PortraitBuilder

// Share of the sentences in text that do not occur in earlier, both compared in normalised form.
// If one of four sentences was there before, the result is 0.75. A new sentence that appears twice
// counts twice.
double newSentenceFraction(const QString &text, const QString &earlier)
{
    QSet<QString> known;
    for (const QString &sentence : splitIntoSentences(earlier).sentences)
        known.insert(AuthorshipLedger::normalize(sentence));
    const QStringList sentences = splitIntoSentences(text).sentences;
    // Without sentences there is nothing new, and the division below would be 0 / 0.
    if (sentences.isEmpty())
        return 0;
    const auto fresh = std::count_if(sentences.begin(), sentences.end(), [&known](const QString &sentence) {
        return !known.contains(AuthorshipLedger::normalize(sentence));
    });
    return static_cast<double>(fresh) / static_cast<double>(sentences.size());
}

} // namespace scrivet
