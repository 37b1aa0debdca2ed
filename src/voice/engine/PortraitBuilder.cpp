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

// An item kept in a fold, with its numbered source.
struct KeptEntry {
    WeightedItem weighted;
    int source = 0;

    bool isAdmired() const { return weighted.item->source == Source::admired; }
};

// Counts distinct sources by their numbers: several measurements of one piece
// count once.
class PortraitSourceTally {
public:
    explicit PortraitSourceTally(int sources) : m_lastCounted(static_cast<size_t>(sources), 0) { }

    qint64 count(const std::vector<KeptEntry> &entries, bool leaveOutAdmired)
    {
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

std::optional<Mark> fold(const Entries &entries, bool decay, const QDateTime &now, bool forReach,
                         PortraitSourceTally &tally)
{
    std::vector<KeptEntry> kept;
    kept.reserve(entries.size());
    for (const SortedEvidence::Entry &entry : entries) {
        if (std::optional<WeightedItem> weighted = weightedItem(*entry.item, decay, now))
            kept.push_back({*weighted, entry.source});
    }
    if (kept.empty())
        return std::nullopt;
    double totalWeight = 0;
    double weightedSum = 0;
    for (const KeptEntry &k : kept) {
        totalWeight += k.weighted.weight;
        weightedSum += k.weighted.position * k.weighted.weight;
    }
    if (!(totalWeight > 0))
        return std::nullopt;

    Mark mark;
    mark.position = weightedSum / totalWeight;
    std::vector<KeptEntry> agreeing;
    for (const KeptEntry &k : kept) {
        if (std::abs(k.weighted.position - mark.position) <= agreementDistance)
            agreeing.push_back(k);
    }
    // Admired passages show taste, not practice: they never ink a reach.
    mark.inked = tally.count(agreeing, forReach) >= 2;
    mark.sourceCount = tally.count(kept, false);
    mark.eligibleSourceCount = tally.count(kept, forReach);

    const auto [lowest, highest] =
        std::minmax_element(kept.begin(), kept.end(), [](const KeptEntry &a, const KeptEntry &b) {
            return a.weighted.position < b.weighted.position;
        });
    if (highest->weighted.position - lowest->weighted.position >= spreadWidth)
        mark.spread = Spread{lowest->weighted.position, highest->weighted.position};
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
        const int next = count();
        m_numbers.insert(sourceID, next);
        return next;
    }
    int count() const { return static_cast<int>(m_numbers.size()); }

private:
    QHash<QString, int> m_numbers;
};

std::optional<Mark> foldItems(const Items &items, bool decay, const QDateTime &now, bool forReach)
{
    PortraitSourceNumbers numbers;
    Entries entries;
    entries.reserve(items.size());
    for (const VoiceEvidenceItem &item : items)
        entries.push_back({&item, numbers.number(item.sourceID)});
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
    if (std::optional<Mark> mark = fold(evidence.reaches, false, now, true, tally))
        portrait.reach.emplace(axis, *mark);
}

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

std::optional<Gap> Portrait::largestGap() const
{
    std::optional<Gap> best;
    for (const Gap &gap : gaps) {
        if (gap.verdict != VoiceVerdict::work || scoring(gap.axis) != VoiceAxisScoring::detected)
            continue;
        if (gap.mode && !heardModes.contains(*gap.mode))
            continue;
        const auto reachMark = reach.find(gap.axis);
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
    double weight = item.weight;
    if (decay) {
        double ageDays = static_cast<double>(item.recordedAt.msecsTo(now)) / 1000.0 / secondsPerDay;
        if (!(ageDays > 0))
            ageDays = 0;
        weight *= std::pow(2.0, ageDays / -writeHalfLifeDays);
    }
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
        if (!sorted.asOf || item.recordedAt > *sorted.asOf)
            sorted.asOf = item.recordedAt;
        if (!item.position)
            continue;
        auto [found, added] = sorted.axes.try_emplace(item.axis);
        SortedEvidence::Axis &axis = found->second;
        if (added && isRegister(item.axis)) {
            for (Mode mode : registerModes())
                axis.writesByMode.emplace_back(mode, Entries{});
        }
        const SortedEvidence::Entry entry{&item, numbers.number(item.sourceID)};
        if (item.kind == VoiceEvidenceItem::Kind::write) {
            sortWrite(axis, item.axis, entry);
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
    PortraitSourceTally tally(evidence.sourceCount);
    for (const auto &[axis, sorted] : evidence.axes)
        foldAxis(portrait, axis, sorted, now, tally);
    return portrait;
}

void placeGaps(Portrait &portrait, const VoiceDecisions &decisions)
{
    portrait.gaps.clear();
    for (const auto &axis : allCases<VoiceAxis>())
        addGaps(portrait, axis.value, decisions);
}

Portrait build(const std::vector<VoiceEvidenceItem> &items, const VoiceDecisions &decisions, const QDateTime &now)
{
    Portrait portrait = marks(sortEvidence(items), now);
    placeGaps(portrait, decisions);
    return portrait;
}

} // namespace scrivet::PortraitBuilder
