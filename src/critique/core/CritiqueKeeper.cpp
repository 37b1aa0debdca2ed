/*
 * Holds, in three hashes on a child object of the workspace, what readings leave for a later
 * visit. Finished leftovers are handed over once, since taking one removes it, while a live
 * reading is shared and stays until it is forgotten.
 */
#include "critique/core/CritiqueKeeper.h"

#include "critique/core/CritiqueLiveReading.h"
#include "workspace/WorkspaceStore.h"

namespace scrivet {

CritiqueKeeper::CritiqueKeeper(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("scrivet-critique-keeper"));
}

CritiqueKeeper &CritiqueKeeper::of(WorkspaceStore &workspace)
{
    // Looked up by object name, so this string must equal the one the constructor sets, or each
    // call would make another keeper.
    if (auto *found = workspace.findChild<CritiqueKeeper *>(QStringLiteral("scrivet-critique-keeper"),
                                                            Qt::FindDirectChildrenOnly))
        return *found;
    return *new CritiqueKeeper(&workspace);
}

void CritiqueKeeper::keep(const UnstoredCritique &reading)
{
    m_kept.insert(reading.projectID, reading);
}

std::optional<UnstoredCritique> CritiqueKeeper::take(const QUuid &projectID)
{
    const auto found = m_kept.find(projectID);
    if (found == m_kept.end())
        return std::nullopt;
    // Copied out first, because erasing the entry ends the iterator's use.
    UnstoredCritique reading = *found;
    m_kept.erase(found);
    return reading;
}

void CritiqueKeeper::keepLanded(const QUuid &projectID, const QUuid &readingID)
{
    m_landed.insert(projectID, readingID);
}

std::optional<QUuid> CritiqueKeeper::takeLanded(const QUuid &projectID)
{
    const auto found = m_landed.find(projectID);
    if (found == m_landed.end())
        return std::nullopt;
    const QUuid readingID = *found;
    m_landed.erase(found);
    return readingID;
}

void CritiqueKeeper::keepLive(const QUuid &projectID, const QString &kind, std::shared_ptr<CritiqueLiveReading> reading)
{
    m_live.insert({projectID, kind}, std::move(reading));
}

std::shared_ptr<CritiqueLiveReading> CritiqueKeeper::live(const QUuid &projectID, const QString &kind) const
{
    return m_live.value({projectID, kind});
}

void CritiqueKeeper::forgetLive(const QUuid &projectID, const QString &kind, const CritiqueLiveReading *reading)
{
    const auto found = m_live.find({projectID, kind});
    // The pointer is compared so that an older reading ending late cannot drop a newer one kept
    // under the same key.
    if (found != m_live.end() && found->get() == reading)
        m_live.erase(found);
}

} // namespace scrivet
