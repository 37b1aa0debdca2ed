#pragma once

#include "model/project/Mode.h"
#include "model/voice/VoiceAxis.h"
#include "model/voice/VoiceDecisions.h"
#include "model/voice/VoiceEvidenceItem.h"

#include <QDateTime>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace scrivet {

// Folds the writer's stored voice evidence into marks (where they write,
// where they reach) and the gaps between them. Pure functions: the current
// date is always passed in.
namespace PortraitBuilder {

// Half-life of write evidence, in days.
inline constexpr double writeHalfLifeDays = 180;
// Distance within which a position agrees with a mark, and from which a
// write and a reach make a gap.
inline constexpr double agreementDistance = 15;
inline constexpr double gapDistance = 15;
// Width from which a mark reports its spread.
inline constexpr double spreadWidth = 30;

// The five modes that carry register marks, in order; `ambiguous` never does.
const std::vector<Mode> &registerModes();

// From the lowest to the highest contributing position.
struct Spread {
    double lowest = 0;
    double highest = 0;

    friend bool operator==(const Spread &, const Spread &) = default;
};

struct Mark {
    // Weighted mean of the contributing positions, 0 to 100.
    double position = 0;
    // At least two distinct sources lie within agreement distance of the mean.
    bool inked = false;
    qint64 sourceCount = 0;
    // Sources that may ink the mark: admired passages never ink a reach.
    qint64 eligibleSourceCount = 0;
    std::optional<Spread> spread;

    friend bool operator==(const Mark &, const Mark &) = default;
};

struct Gap {
    VoiceAxis axis = VoiceAxis::plainOrnate;
    // Set on register axes only.
    std::optional<Mode> mode;
    double write = 0;
    double reach = 0;
    VoiceVerdict verdict = VoiceVerdict::work;
    // The writer chose the verdict; otherwise it is the suggestion.
    bool verdictIsWriters = false;
    // Copied from the active gap when it is this one.
    bool confirmed = false;

    friend bool operator==(const Gap &, const Gap &) = default;
};

struct Portrait {
    // Core axes only.
    std::map<VoiceAxis, Mark> coreWrite;
    // Register axes only; an inner map is never empty.
    std::map<VoiceAxis, std::map<Mode, Mark>> registerWrite;
    std::map<VoiceAxis, Mark> reach;
    // Axes in case order; within a register axis, modes in register order.
    std::vector<Gap> gaps;
    // Register axes only, from write evidence that carries no mode.
    std::map<VoiceAxis, Mark> unmodedWrite;
    std::set<Mode> heardModes;
    // The newest recording date among all the evidence.
    std::optional<QDateTime> asOf;

    friend bool operator==(const Portrait &, const Portrait &) = default;

    // On a register axis the mark of the given mode (none without one); on a
    // core axis the one write mark, whatever the mode.
    std::optional<Mark> writeMark(VoiceAxis axis, std::optional<Mode> mode) const;
    // The gap worth listening for: a work verdict on a detected axis, in a
    // mode the writer has been heard in, with a reach at least two sources
    // may ink; the widest such gap, the earlier on a tie.
    std::optional<Gap> largestGap() const;
};

// One item as it counts in a fold.
struct WeightedItem {
    const VoiceEvidenceItem *item = nullptr;
    double position = 0;
    double weight = 0;
};

// The item with its effective weight, or none when it takes no part (no
// position, or a weight not above 0 once aged).
std::optional<WeightedItem> weightedItem(const VoiceEvidenceItem &item, bool decay, const QDateTime &now);

std::optional<Mark> markFromWrites(const std::vector<VoiceEvidenceItem> &items, bool decay, const QDateTime &now);
std::optional<Mark> markFromReaches(const std::vector<VoiceEvidenceItem> &items, bool decay, const QDateTime &now);

// The evidence sorted once into what each mark folds, so that the marks can
// be folded again at another moment without sorting it again. It points into
// the items it was sorted from, which must outlive it and stay unchanged.
struct SortedEvidence {
    // One item of a fold (it has a position), with its source numbered among
    // all the sources and its recording date in milliseconds since the epoch.
    struct Entry {
        const VoiceEvidenceItem *item = nullptr;
        int source = 0;
        qint64 recordedAt = 0;
        // False when the item's date is not valid.
        bool dated = false;
    };
    using Entries = std::vector<Entry>;

    // What the marks of one axis fold, each list in the items' order.
    struct Axis {
        // A core axis's write evidence, whatever its mode; on a register
        // axis, the write evidence that carries no mode.
        Entries writes;
        // Register axes only: the write evidence of each register mode, in
        // register order.
        std::vector<std::pair<Mode, Entries>> writesByMode;
        Entries reaches;
    };

    std::map<VoiceAxis, Axis> axes;
    // How many distinct sources the entries carry.
    int sourceCount = 0;
    std::set<Mode> heardModes;
    std::optional<QDateTime> asOf;
    // What ageing depends on: whether every entry is dated, the oldest and
    // newest dates (none without entries) and the smallest weight above 0.
    bool allDated = true;
    std::optional<qint64> oldest;
    std::optional<qint64> newest;
    std::optional<double> lightest;
};

SortedEvidence sortEvidence(const std::vector<VoiceEvidenceItem> &items);
// The portrait of the sorted evidence at `now`, without its gaps: the marks,
// the modes heard and the newest date.
Portrait marks(const SortedEvidence &evidence, const QDateTime &now);
// True when the marks folded at `a` and at `b` are the same to the last bit:
// both moments are known and come after every entry, which is dated, and no
// entry has aged away to nothing by the later one.
bool sameMarksAt(const SortedEvidence &evidence, const QDateTime &a, const QDateTime &b);
// Replaces the portrait's gaps with those between its marks, under the
// writer's verdicts and the gap being listened for.
void placeGaps(Portrait &portrait, const VoiceDecisions &decisions);

Portrait build(const std::vector<VoiceEvidenceItem> &items, const VoiceDecisions &decisions, const QDateTime &now);

} // namespace PortraitBuilder

} // namespace scrivet
