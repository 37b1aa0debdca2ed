#include "voice/engine/PortraitBuilder.h"

#include <QSet>
#include <cmath>

namespace scrivet::PortraitBuilder {

namespace {

using Items = std::vector<VoiceEvidenceItem>;
using Source = VoiceEvidenceItem::Source;

constexpr double secondsPerDay = 86400;

bool isRegister(VoiceAxis axis)
{
    return layer(axis) == VoiceAxisLayer::register_;
}

bool isAdmired(const WeightedItem &kept)
{
    return kept.item->source == Source::admired;
}

// Several measurements of one piece count once.
qint64 distinctSources(const std::vector<WeightedItem> &items, bool leaveOutAdmired)
{
    QSet<QString> sources;
    for (const WeightedItem &kept : items) {
        if (!(leaveOutAdmired && isAdmired(kept)))
            sources.insert(kept.item->sourceID);
    }
    return sources.size();
}

std::optional<Mark> fold(const Items &items, bool decay, const QDateTime &now, bool forReach)
{
    std::vector<WeightedItem> kept;
    for (const VoiceEvidenceItem &item : items) {
        if (std::optional<WeightedItem> weighted = weightedItem(item, decay, now))
            kept.push_back(*weighted);
    }
    if (kept.empty())
        return std::nullopt;
    double totalWeight = 0;
    double weightedSum = 0;
    for (const WeightedItem &k : kept) {
        totalWeight += k.weight;
        weightedSum += k.position * k.weight;
    }
    if (!(totalWeight > 0))
        return std::nullopt;

    Mark mark;
    mark.position = weightedSum / totalWeight;
    std::vector<WeightedItem> agreeing;
    for (const WeightedItem &k : kept) {
        if (std::abs(k.position - mark.position) <= agreementDistance)
            agreeing.push_back(k);
    }
    // Admired passages show taste, not practice: they never ink a reach.
    mark.inked = distinctSources(agreeing, forReach) >= 2;
    mark.sourceCount = distinctSources(kept, false);
    mark.eligibleSourceCount = distinctSources(kept, forReach);

    const auto [lowest, highest] = std::minmax_element(
        kept.begin(), kept.end(), [](const WeightedItem &a, const WeightedItem &b) { return a.position < b.position; });
    if (highest->position - lowest->position >= spreadWidth)
        mark.spread = Spread{lowest->position, highest->position};
    return mark;
}

Items select(const Items &evidence, VoiceAxis axis, bool (*keep)(const VoiceEvidenceItem &, std::optional<Mode>),
             std::optional<Mode> mode)
{
    Items chosen;
    for (const VoiceEvidenceItem &item : evidence) {
        if (item.axis == axis && keep(item, mode))
            chosen.push_back(item);
    }
    return chosen;
}

bool anyMode(const VoiceEvidenceItem &, std::optional<Mode>)
{
    return true;
}

bool sameMode(const VoiceEvidenceItem &item, std::optional<Mode> mode)
{
    return item.mode == mode;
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

void foldAxis(Portrait &portrait, VoiceAxis axis, const Items &writes, const Items &reaches, const QDateTime &now)
{
    if (isRegister(axis)) {
        std::map<Mode, Mark> byMode;
        for (Mode mode : registerModes()) {
            if (std::optional<Mark> mark = markFromWrites(select(writes, axis, sameMode, mode), true, now))
                byMode.emplace(mode, *mark);
        }
        if (!byMode.empty())
            portrait.registerWrite.emplace(axis, std::move(byMode));
        if (std::optional<Mark> mark = markFromWrites(select(writes, axis, sameMode, std::nullopt), true, now))
            portrait.unmodedWrite.emplace(axis, *mark);
    } else if (std::optional<Mark> mark = markFromWrites(select(writes, axis, anyMode, std::nullopt), true, now)) {
        portrait.coreWrite.emplace(axis, *mark);
    }
    if (std::optional<Mark> mark = markFromReaches(select(reaches, axis, anyMode, std::nullopt), false, now))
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
    return fold(items, decay, now, false);
}

std::optional<Mark> markFromReaches(const std::vector<VoiceEvidenceItem> &items, bool decay, const QDateTime &now)
{
    return fold(items, decay, now, true);
}

Portrait build(const std::vector<VoiceEvidenceItem> &items, const VoiceDecisions &decisions, const QDateTime &now)
{
    Portrait portrait;
    Items writes;
    Items reaches;
    for (const VoiceEvidenceItem &item : items) {
        if (!portrait.asOf || item.recordedAt > *portrait.asOf)
            portrait.asOf = item.recordedAt;
        if (!item.position)
            continue;
        if (item.kind == VoiceEvidenceItem::Kind::write) {
            writes.push_back(item);
            if (item.mode)
                portrait.heardModes.insert(*item.mode);
        } else {
            reaches.push_back(item);
        }
    }
    for (const auto &axis : allCases<VoiceAxis>())
        foldAxis(portrait, axis.value, writes, reaches, now);
    for (const auto &axis : allCases<VoiceAxis>())
        addGaps(portrait, axis.value, decisions);
    return portrait;
}

} // namespace scrivet::PortraitBuilder
