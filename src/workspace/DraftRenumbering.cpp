#include "workspace/DraftRenumbering.h"

#include "model/project/Draft.h"
#include "model/project/Project.h"

#include <QHash>
#include <algorithm>
#include <map>

namespace scrivet::DraftRenumbering {

namespace {

// Drafts grouped by prompt, each group in the relation's order.
std::map<std::optional<QUuid>, QList<Draft *>> groupsOf(const Project &project)
{
    std::map<std::optional<QUuid>, QList<Draft *>> groups;
    for (Draft *draft : project.drafts())
        groups[draft->promptID()].append(draft);
    return groups;
}

bool hasRepeatedNumber(const QList<Draft *> &ordered)
{
    for (qsizetype k = 1; k < ordered.size(); ++k) {
        if (ordered[k]->version() == ordered[k - 1]->version())
            return true;
    }
    return false;
}

// The new number of the version `draft` was made from: the latest earlier
// draft that carried that old number; otherwise the draft just before it.
std::optional<qint64> newParent(const QList<Draft *> &ordered, const QList<qint64> &oldVersions, qsizetype k)
{
    if (k == 0)
        return std::nullopt;
    if (const std::optional<qint64> parent = ordered[k]->parentVersion()) {
        for (qsizetype j = k - 1; j >= 0; --j) {
            if (oldVersions[j] == *parent)
                return j + 1;
        }
    }
    return k;
}

bool renumberGroup(QList<Draft *> ordered)
{
    // Numbers first: creation times follow the system clock, which can be set
    // back, while unique numbers already say which version came first.
    std::stable_sort(ordered.begin(), ordered.end(), [](const Draft *a, const Draft *b) {
        if (a->version() != b->version())
            return a->version() < b->version();
        return a->createdAt() < b->createdAt();
    });
    if (!hasRepeatedNumber(ordered))
        return false;
    QList<qint64> oldVersions;
    for (const Draft *draft : ordered)
        oldVersions.append(draft->version());
    QList<std::optional<qint64>> parents;
    for (qsizetype k = 0; k < ordered.size(); ++k)
        parents.append(newParent(ordered, oldVersions, k));

    bool changed = false;
    for (qsizetype k = 0; k < ordered.size(); ++k) {
        Draft *draft = ordered[k];
        if (draft->version() != k + 1) {
            draft->version.set(k + 1);
            changed = true;
        }
        if (draft->parentVersion() != parents[k]) {
            draft->parentVersion.set(parents[k]);
            changed = true;
        }
    }
    return changed;
}

} // namespace

bool renumber(Project &project)
{
    bool changed = false;
    for (const auto &[promptID, drafts] : groupsOf(project)) {
        if (drafts.size() >= 2 && renumberGroup(drafts))
            changed = true;
    }
    return changed;
}

} // namespace scrivet::DraftRenumbering
