#include "critique/core/CritiqueKeeper.h"

#include "critique/core/CritiqueViewModel.h"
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

void CritiqueKeeper::keep(std::unique_ptr<CritiqueViewModel> viewModel)
{
    if (!viewModel || !(viewModel->isBusy() || viewModel->holdsUnstoredReading()) || !viewModel->projectID())
        return;
    const QUuid projectID = *viewModel->projectID();
    delete m_kept.take(projectID);
    CritiqueViewModel *kept = viewModel.release();
    kept->setParent(this);
    m_kept.insert(projectID, kept);
}

std::unique_ptr<CritiqueViewModel> CritiqueKeeper::take(const QUuid &projectID)
{
    CritiqueViewModel *kept = m_kept.take(projectID);
    if (kept)
        kept->setParent(nullptr);
    return std::unique_ptr<CritiqueViewModel>(kept);
}

} // namespace scrivet
