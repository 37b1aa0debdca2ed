/*
 * Hosts the map for one project in a dialog, showing a progress ring until the real view can be
 * built. The constructor keeps the project's id; the first showing looks the project up, creates
 * the view model and swaps the ring for the view. The client and the workspace are held by
 * reference, so both must outlive the sheet.
 */
#include "material/MaterialMapSheet.h"

#include "material/MaterialMapControls_p.h"
#include "material/MaterialMapView.h"
#include "material/core/MaterialFitService.h"
#include "material/core/MaterialMapViewModel.h"
#include "model/project/Project.h"
#include "workspace/WorkspaceStore.h"

#include <QVBoxLayout>

namespace scrivet {

MaterialMapSheet::MaterialMapSheet(Project &project, LLMClient &llmClient, WorkspaceStore &workspace, QWidget *window)
    : Sheet(window)
    , m_projectID(project.id())
    , m_llmClient(llmClient)
    , m_workspace(workspace)
    , m_waiting(new detail::ProgressRing(detail::MapColors::accent(), 16, this))
{
    setObjectName(QStringLiteral("materialMapSheet"));
    setWindowTitle(QStringLiteral("Material Map"));
    setMinimumSize(700, 540);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_waiting, 0, Qt::AlignCenter);
}

MaterialMapSheet::~MaterialMapSheet() = default;

void MaterialMapSheet::showEvent(QShowEvent *event)
{
    // Runs before the base handler, so the view is already in the layout when the sheet handles
    // its showing.
    ensureViewModel();
    Sheet::showEvent(event);
}

// Does nothing once the view exists, so hiding and showing the sheet again keeps the same view and
// model. If the project is no longer found, the ring stays and the next showing tries again.
void MaterialMapSheet::ensureViewModel()
{
    if (m_view)
        return;
    Project *project = m_workspace.modelContext().object<Project>(m_projectID);
    if (!project)
        return;
    auto model = MaterialMapViewModel::create(*project, m_workspace.modelContext(),
                                              std::make_shared<MaterialFitService>(m_llmClient), m_workspace.clock(),
                                              &m_workspace.pieceWork());
    m_view = new MaterialMapView(std::move(model), this);
    connect(m_view, &MaterialMapView::closeRequested, this, &QDialog::accept);
    connect(m_view, &MaterialMapView::settingsRequested, this, &MaterialMapSheet::settingsRequested);
    m_waiting->hide();
    layout()->removeWidget(m_waiting);
    layout()->addWidget(m_view);
}

} // namespace scrivet
