/*
 * Evidence is sorted by axis, kind and mode, each list is folded into a weighted mean, and write
 * means are then compared with reach means to find gaps. build() runs the three steps in that
 * order, since gaps read the marks; callers may also keep the sorted evidence and repeat only the
 * later steps. In a portrait, write evidence fades with age while reach evidence does not. Sources
 * are numbered from 0 as they are met, and the tally that counts distinct ones is sized by that
 * numbering, so both must come from the same pass.
 */
#include "voice/engine/PortraitBuilder.h"

#include <QHash>
#include <algorithm>
#include <cmath>

namespace scrivet::PortraitBuilder {

namespace {

using Items = std::vector<VoiceEvidenceItem>;
using Source = VoiceEvidenceItem::Source;
using Entries = SortedEvidence::Entries;

constexpr double secondsPerDay = 86400;

bool isRegister(VoiceAxis axis)
{
    return layer(axis) == VoiceAxisLayer::register_;
}

// An item kept in a fold, with its numbered source and the moment its age is
// counted to (its recording, or now when that is later or unknown).
struct KeptEntry {
    const VoiceEvidenceItem *item = nullptr;
    double position = 0;
    double weight = 0;
    int source = 0;
    qint64 agedFrom = 0;

    bool isAdmired() const { return item->source == Source::admired; }
};

// The item's weight once aged by `ageMsecs` (a negative age counts as none).
double agedWeight(double weight, qint64 ageMsecs)
{
    double ageDays = static_cast<double>(ageMsecs) / 1000.0 / secondsPerDay;
    if (!(ageDays > 0))
        ageDays = 0;
    // The weight halves every 180 days: 1 becomes 0.5 at 180 days and 0.25 at 360.
    return weight * std::pow(2.0, ageDays / -writeHalfLifeDays);
}

// Only the ratio of two weights moves a mean, so write evidence is weighed by
// its age relative to the newest item kept rather than to now: the mean is
// the same, and a clock moving on past all the evidence leaves every mark as
// it was, to the last bit.
void weighAgainstTheNewest(std::vector<KeptEntry> &kept)
{
    // The result of max_element is dereferenced at once, so kept must not be empty; fold returns
    // before this call when it is. Items of weight 1 that are 180 and 360 days old weigh 1 and 0.5
    // here, against 0.5 and 0.25 counted from now.
    const qint64 newest = std::max_element(kept.begin(), kept.end(), [](const KeptEntry &a, const KeptEntry &b) {
                              return a.agedFrom < b.agedFrom;
                          })->agedFrom;
    for (KeptEntry &k : kept)
        k.weight = agedWeight(k.item->weight, newest - k.agedFrom);
}

// Counts distinct sources by their numbers: several measurements of one piece
// count once.
class PortraitSourceTally {
public:
    explicit PortraitSourceTally(int sources) : m_lastCounted(static_cast<size_t>(sources), 0) { }

    qint64 count(const std::vector<KeptEntry> &entries, bool leaveOutAdmired)
    {
        // Each count takes a new round number, so stamps left by earlier counts no longer match
        // and the vector needs no clearing. Rounds start at 1, which keeps the initial zeros from
        // passing as counted.
        ++m_round;
        qint64 distinct = 0;
        for (const KeptEntry &entry : entries) {
            if (leaveOutAdmired && entry.isAdmired())
                continue;
            unsigned &last = m_lastCounted[static_cast<size_t>(entry.source)];
            if (last != m_round) {
                last = m_round;
                ++distinct;
            }
        }
        return distinct;
    }

private:
    std::vector<unsigned> m_lastCounted;
    unsigned m_round = 0;
};

// Folds one list into a mark, or nothing when no entry carries weight. For equal weights at 40, 50
// and 90 the mean is 60; only 50 lies within 15 of it, so the mark stays uninked, while the width
// of 50 reaches 30 and is reported as a spread.
std::optional<Mark> fold(const Entries &entries, bool decay, const QDateTime &now, bool forReach,
                         PortraitSourceTally &tally)
{
    // As QDateTime::msecsTo counts: no age when either moment is unknown.
    const bool nowKnown = now.isValid();
    const qint64 nowMsecs = nowKnown ? now.toMSecsSinceEpoch() : 0;
    std::vector<KeptEntry> kept;
    kept.reserve(entries.size());
    for (const SortedEvidence::Entry &entry : entries) {
        // With decay, weighing against now decides only which entries take part: those with no
        // weight left are dropped before the rest are weighed again.
        const std::optional<WeightedItem> weighted = weightedItem(*entry.item, decay, now);
        if (!weighted)
            continue;
        // Entries dated in the future or not at all count as recorded now; with now unknown all
        // get 0 and none ages.
        const qint64 agedFrom = nowKnown && entry.dated ? std::min(entry.recordedAt, nowMsecs) : nowMsecs;
        kept.push_back({entry.item, weighted->position, weighted->weight, entry.source, agedFrom});
    }
    if (kept.empty())
        return std::nullopt;
    if (decay)
        weighAgainstTheNewest(kept);
    double totalWeight = 0;
    double weightedSum = 0;
    for (const KeptEntry &k : kept) {
        totalWeight += k.weight;
        weightedSum += k.position * k.weight;
    }
    if (!(totalWeight > 0))
        return std::nullopt;

    Mark mark;
    mark.position = weightedSum / totalWeight;
    std::vector<KeptEntry> agreeing;
    for (const KeptEntry &k : kept) {
        if (std::abs(k.position - mark.position) <= agreementDistance)
            agreeing.push_back(k);
    }
    // Admired passages show taste, not practice: they never ink a reach.
    mark.inked = tally.count(agreeing, forReach) >= 2;
    // Admired passages still pull the mean and count here, even in a reach; only the eligible
    // count and the ink leave them out.
    mark.sourceCount = tally.count(kept, false);
    mark.eligibleSourceCount = tally.count(kept, forReach);

    const auto [lowest, highest] = std::minmax_element(
        kept.begin(), kept.end(), [](const KeptEntry &a, const KeptEntry &b) { return a.position < b.position; });
    if (highest->position - lowest->position >= spreadWidth)
        mark.spread = Spread{lowest->position, highest->position};
    return mark;
}

// Numbers the sources of items as they are first met.
class PortraitSourceNumbers {
public:
    int number(const QString &sourceID)
    {
        const auto found = m_numbers.constFind(sourceID);
        if (found != m_numbers.constEnd())
            return *found;
        // Taken before the insertion, so the numbers run from 0 to count() - 1 without holes and
        // can index the tally.
        const int next = count();
        m_numbers.insert(sourceID, next);
        return next;
    }
    int count() const { return static_cast<int>(m_numbers.size()); }

private:
    QHash<QString, int> m_numbers;
};

SortedEvidence::Entry sortedEntry(const VoiceEvidenceItem &item, PortraitSourceNumbers &numbers)
{
    const bool dated = item.recordedAt.isValid();
    return {&item, numbers.number(item.sourceID), dated ? item.recordedAt.toMSecsSinceEpoch() : 0, dated};
}

void noteAgeing(SortedEvidence &sorted, const SortedEvidence::Entry &entry)
{
    if (!entry.dated) {
        // One undated entry is enough, and no later entry sets this back.
        sorted.allDated = false;
        return;
    }
    sorted.oldest = std::min(sorted.oldest.value_or(entry.recordedAt), entry.recordedAt);
    sorted.newest = std::max(sorted.newest.value_or(entry.recordedAt), entry.recordedAt);
    const double weight = entry.item->weight;
    // Weights of 0 or less are left out because such items never enter a fold.
    if (weight > 0)
        sorted.lightest = std::min(sorted.lightest.value_or(weight), weight);
}

std::optional<Mark> foldItems(const Items &items, bool decay, const QDateTime &now, bool forReach)
{
    PortraitSourceNumbers numbers;
    Entries entries;
    entries.reserve(items.size());
    for (const VoiceEvidenceItem &item : items) {
        if (item.position)
            entries.push_back(sortedEntry(item, numbers));
    }
    PortraitSourceTally tally(numbers.count());
    return fold(entries, decay, now, forReach, tally);
}

void sortWrite(SortedEvidence::Axis &axis, VoiceAxis axisCase, const SortedEvidence::Entry &entry)
{
    const std::optional<Mode> &mode = entry.item->mode;
    if (!isRegister(axisCase) || !mode) {
        axis.writes.push_back(entry);
        return;
    }
    // Writing in the ambiguous mode feeds no register mark.
    for (auto &[registerMode, entries] : axis.writesByMode) {
        if (registerMode == *mode)
            entries.push_back(entry);
    }
}

// Write 30 and reach 45 make a gap, since a distance of exactly 15 is enough. The suggested
// verdict stands unless the decisions hold an override for this axis and mode.
std::optional<Gap> gapBetween(VoiceAxis axis, std::optional<Mode> mode, const Mark &write, const Mark &reach,
                              const VoiceDecisions &decisions)
{
    // A distance that is not a number fails the comparison and makes no gap.
    if (!(std::abs(write.position - reach.position) >= gapDistance))
        return std::nullopt;
    Gap gap{axis, mode, write.position, reach.position, suggestedVerdict(axis, mode), false, false};
    const auto override = decisions.verdictOverrides.find(VoiceDecisions::verdictKey(axis, mode));
    if (override != decisions.verdictOverrides.end()) {
        gap.verdict = override->second;
        gap.verdictIsWriters = true;
    }
    // Both axis and mode must match: a confirmation for one mode of a register axis says nothing
    // of the others.
    if (decisions.activeGap && decisions.activeGap->axis == axis && decisions.activeGap->mode == mode)
        gap.confirmed = decisions.activeGap->confirmed;
    return gap;
}

void foldAxis(Portrait &portrait, VoiceAxis axis, const SortedEvidence::Axis &evidence, const QDateTime &now,
              PortraitSourceTally &tally)
{
    if (isRegister(axis)) {
        std::map<Mode, Mark> byMode;
        for (const auto &[mode, entries] : evidence.writesByMode) {
            if (std::optional<Mark> mark = fold(entries, true, now, false, tally))
                byMode.emplace(mode, *mark);
        }
        if (!byMode.empty())
            portrait.registerWrite.emplace(axis, std::move(byMode));
        if (std::optional<Mark> mark = fold(evidence.writes, true, now, false, tally))
            portrait.unmodedWrite.emplace(axis, *mark);
    } else if (std::optional<Mark> mark = fold(evidence.writes, true, now, false, tally)) {
        portrait.coreWrite.emplace(axis, *mark);
    }
    // Reaches are folded without decay, so an old one counts as much as a new one of the same
    // weight.
    if (std::optional<Mark> mark = fold(evidence.reaches, false, now, true, tally))
        portrait.reach.emplace(axis, *mark);
}

// The axis's single reach is compared with each write mark. A register axis can thus give up to
// five gaps, and unmodedWrite takes no part.
void addGaps(Portrait &portrait, VoiceAxis axis, const VoiceDecisions &decisions)
{
    const auto reach = portrait.reach.find(axis);
    if (reach == portrait.reach.end())
        return;
    if (!isRegister(axis)) {
        const auto write = portrait.coreWrite.find(axis);
        if (write == portrait.coreWrite.end())
            return;
        if (std::optional<Gap> gap = gapBetween(axis, std::nullopt, write->second, reach->second, decisions))
            portrait.gaps.push_back(*gap);
        return;
    }
    const auto marks = portrait.registerWrite.find(axis);
    if (marks == portrait.registerWrite.end())
        return;
    for (Mode mode : registerModes()) {
        const auto write = marks->second.find(mode);
        if (write == marks->second.end())
            continue;
        if (std::optional<Gap> gap = gapBetween(axis, mode, write->second, reach->second, decisions))
            portrait.gaps.push_back(*gap);
    }
}

} // namespace

const std::vector<Mode> &registerModes()
{
    static const std::vector<Mode> modes{Mode::narrative, Mode::analytical, Mode::transactional, Mode::artistic,
                                         Mode::reflective};
    return modes;
}

std::optional<Mark> Portrait::writeMark(VoiceAxis axis, std::optional<Mode> mode) const
{
    if (!isRegister(axis)) {
        const auto found = coreWrite.find(axis);
        return found == coreWrite.end() ? std::nullopt : std::optional<Mark>(found->second);
    }
    if (!mode)
        return std::nullopt;
    const auto marks = registerWrite.find(axis);
    if (marks == registerWrite.end())
        return std::nullopt;
    const auto found = marks->second.find(*mode);
    return found == marks->second.end() ? std::nullopt : std::optional<Mark>(found->second);
}

// Reads the gaps as placeGaps left them, so the result is empty until that has run.
std::optional<Gap> Portrait::largestGap() const
{
    std::optional<Gap> best;
    for (const Gap &gap : gaps) {
        if (gap.verdict != VoiceVerdict::work || scoring(gap.axis) != VoiceAxisScoring::detected)
            continue;
        if (gap.mode && !heardModes.contains(*gap.mode))
            continue;
        const auto reachMark = reach.find(gap.axis);
        // The eligible sources need not agree here: a reach can pass this test without being
        // inked.
        if (reachMark == reach.end() || reachMark->second.eligibleSourceCount < 2)
            continue;
        if (!best || std::abs(gap.write - gap.reach) > std::abs(best->write - best->reach))
            best = gap;
    }
    return best;
}

std::optional<WeightedItem> weightedItem(const VoiceEvidenceItem &item, bool decay, const QDateTime &now)
{
    if (!item.position)
        return std::nullopt;
    // msecsTo gives 0 when either date is invalid, so an undated item keeps its full weight.
    const double weight = decay ? agedWeight(item.weight, item.recordedAt.msecsTo(now)) : item.weight;
    // Written as a negation so that a weight that is not a number is refused too.
    if (!(weight > 0))
        return std::nullopt;
    return WeightedItem{&item, *item.position, weight};
}

std::optional<Mark> markFromWrites(const std::vector<VoiceEvidenceItem> &items, bool decay, const QDateTime &now)
{
    return foldItems(items, decay, now, false);
}

std::optional<Mark> markFromReaches(const std::vector<VoiceEvidenceItem> &items, bool decay, const QDateTime &now)
{
    return foldItems(items, decay, now, true);
}

SortedEvidence sortEvidence(const std::vector<VoiceEvidenceItem> &items)
{
    SortedEvidence sorted;
    PortraitSourceNumbers numbers;
    for (const VoiceEvidenceItem &item : items) {
        // Taken before the position test, so an item that feeds no mark still counts towards the
        // newest date.
        if (!sorted.asOf || item.recordedAt > *sorted.asOf)
            sorted.asOf = item.recordedAt;
        if (!item.position)
            continue;
        auto [found, added] = sorted.axes.try_emplace(item.axis);
        SortedEvidence::Axis &axis = found->second;
        if (added && isRegister(item.axis)) {
            // All five lists are made at once, in register order, so sortWrite only has to find
            // the matching one.
            for (Mode mode : registerModes())
                axis.writesByMode.emplace_back(mode, Entries{});
        }
        const SortedEvidence::Entry entry = sortedEntry(item, numbers);
        noteAgeing(sorted, entry);
        if (item.kind == VoiceEvidenceItem::Kind::write) {
            sortWrite(axis, item.axis, entry);
            // Only positioned write evidence makes a mode heard, on whichever axis, and the
            // ambiguous mode counts as well.
            if (item.mode)
                sorted.heardModes.insert(*item.mode);
        } else {
            axis.reaches.push_back(entry);
        }
    }
    sorted.sourceCount = numbers.count();
    return sorted;
}

Portrait marks(const SortedEvidence &evidence, const QDateTime &now)
{
    Portrait portrait;
    portrait.asOf = evidence.asOf;
    portrait.heardModes = evidence.heardModes;
    // One tally serves all axes because sortEvidence numbers sources across the whole evidence.
    PortraitSourceTally tally(evidence.sourceCount);
    for (const auto &[axis, sorted] : evidence.axes)
        foldAxis(portrait, axis, sorted, now, tally);
    return portrait;
}

bool sameMarksAt(const SortedEvidence &evidence, const QDateTime &a, const QDateTime &b)
{
    // An unknown moment ages nothing, and an undated entry counts as recorded now, so the ratios
    // of weights could differ between the moments.
    if (!a.isValid() || !b.isValid() || !evidence.allDated)
        return false;
    if (!evidence.newest)
        return true;
    const qint64 aMsecs = a.toMSecsSinceEpoch();
    const qint64 bMsecs = b.toMSecsSinceEpoch();
    const qint64 earlier = std::min(aMsecs, bMsecs);
    const qint64 later = std::max(aMsecs, bMsecs);
    // An entry still ahead of a moment counts as recorded at that moment, so its distance from
    // older ones grows with the clock: entries of day 0 and day 100 are 50 days apart at day 50,
    // but 100 apart from day 100 on.
    if (earlier < *evidence.newest)
        return false;
    // Every item is in the past at both moments, so each is weighed against
    // the newest alike; only one ageing to nothing could change a mark, and
    // the lightest item at the oldest age goes first.
    return !evidence.lightest || agedWeight(*evidence.lightest, later - *evidence.oldest) > 0;
}

void placeGaps(Portrait &portrait, const VoiceDecisions &decisions)
{
    // Cleared first, so gaps can be placed again on the same marks after a decision changes.
    portrait.gaps.clear();
    for (const auto &axis : allCases<VoiceAxis>())
        addGaps(portrait, axis.value, decisions);
}

Portrait build(const std::vector<VoiceEvidenceItem> &items, const VoiceDecisions &decisions, const QDateTime &now)
{
    // The sorted evidence is a temporary pointing into items; the portrait copies values out of it
    // and may outlive both.
    Portrait portrait = marks(sortEvidence(items), now);
    placeGaps(portrait, decisions);
    return portrait;
}

} // namespace scrivet::PortraitBuilder
