#include "critique/core/CritiqueKeeper.h"

#include "workspace/WorkspaceStore.h"

namespace scrivet {

CritiqueKeeper::CritiqueKeeper(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("scrivet-critique-keeper"));
}

CritiqueKeeper &CritiqueKeeper::of(WorkspaceStore &workspace)
{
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

} // namespace scrivet
