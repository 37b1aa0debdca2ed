#include "startup/ChangesTheRoomHolds_p.h"

#include "core/RawEnum.h"
#include "model/conversation/InterviewSpeaker.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace scrivet::detail {

namespace {

// Whether the row keeps the mentor's words: a turn it spoke.
bool isTheMentors(const store::PendingRecords::Row &row)
{
    const QString mentor = rawValue(InterviewSpeaker::mentor);
    return std::ranges::any_of(row.columns, [&mentor](const std::pair<QString, QVariant> &column) {
        return column.first == QLatin1String("speakerRaw") && column.second.toString() == mentor;
    });
}

// One of the snapshot's other changes: its list and place there, the bytes
// it adds to a copy, and whether it keeps the mentor's words.
struct OneChange {
    enum class List { rows, deletions, links };
    List list;
    qsizetype at;
    qint64 bytes;
    bool mentors;
};

// The snapshot's other changes, each with what it adds alone to a copy of
// none: a copy of several is no larger than that copy with what each adds,
// as each counts its list's layout again.
std::vector<OneChange> measured(const UnsavedSnapshot &snapshot, const UnsavedChangesFile &file)
{
    const store::PendingRecords &changes = snapshot.changes;
    const qint64 none = file.sizeOfCopy({}, store::PendingRecords().toJson(), snapshot.keptAt);
    std::vector<OneChange> each;
    const auto add = [&](OneChange::List list, qsizetype at, const store::PendingRecords &alone, bool mentors) {
        each.push_back({list, at, file.sizeOfCopy({}, alone.toJson(), snapshot.keptAt) - none, mentors});
    };
    for (qsizetype i = 0; i < changes.rows.size(); ++i)
        add(OneChange::List::rows, i, store::PendingRecords{.rows = {changes.rows.at(i)}},
            isTheMentors(changes.rows.at(i)));
    for (qsizetype i = 0; i < changes.deletions.size(); ++i)
        add(OneChange::List::deletions, i, store::PendingRecords{.deletions = {changes.deletions.at(i)}}, false);
    for (qsizetype i = 0; i < changes.links.size(); ++i)
        add(OneChange::List::links, i, store::PendingRecords{.links = {changes.links.at(i)}}, false);
    return each;
}

} // namespace

qint64 countOf(const store::PendingRecords &changes)
{
    return changes.rows.size() + changes.deletions.size() + changes.links.size();
}

store::PendingRecords changesTheRoomHolds(const UnsavedSnapshot &snapshot,
                                          const QList<UnsavedChangesFile::Entry> &entries,
                                          const UnsavedChangesFile &file)
{
    std::vector<OneChange> each = measured(snapshot, file);
    std::ranges::stable_sort(each, {}, [](const OneChange &change) { return std::pair(change.mentors, change.bytes); });
    // What the texts take: their copy with empty lists of changes and all of
    // them counted as left out, the largest that frame of a copy can be.
    qint64 room = file.roomForACopy() -
        file.sizeOfCopy(entries, store::PendingRecords().toJson(), snapshot.keptAt, countOf(snapshot.changes));
    std::vector<OneChange> fit;
    for (const OneChange &change : each) {
        if (change.bytes <= room) {
            room -= change.bytes;
            fit.push_back(change);
        }
    }
    std::ranges::sort(fit, {}, [](const OneChange &change) { return std::pair(change.list, change.at); });
    const store::PendingRecords &changes = snapshot.changes;
    store::PendingRecords held;
    for (const OneChange &change : fit) {
        switch (change.list) {
        case OneChange::List::rows: held.rows.append(changes.rows.at(change.at)); break;
        case OneChange::List::deletions: held.deletions.append(changes.deletions.at(change.at)); break;
        case OneChange::List::links: held.links.append(changes.links.at(change.at)); break;
        }
    }
    return held;
}

} // namespace scrivet::detail
