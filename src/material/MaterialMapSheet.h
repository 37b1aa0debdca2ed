#pragma once

#include "design/Sheet.h"

#include <QUuid>
#include <memory>

namespace scrivet {

class LLMClient;
class MaterialMapView;
class MaterialMapViewModel;
class Project;
class WorkspaceStore;

// The material map as a sheet over the main window, for one piece. Its view
// model is made the first time it is shown, with a scoring service over the
// shared client; opening it scores nothing. A run still going when the sheet
// closes finishes and stores its results.
//
//   auto *sheet = new MaterialMapSheet(*project, llmClient, workspace, window);
//   sheet->setAttribute(Qt::WA_DeleteOnClose);
//   sheet->open();
class MaterialMapSheet final : public Sheet {
    Q_OBJECT

public:
    MaterialMapSheet(Project &project, LLMClient &llmClient, WorkspaceStore &workspace, QWidget *window);
    ~MaterialMapSheet() override;

    // None until the sheet was first shown.
    MaterialMapView *view() const { return m_view; }

signals:
    // The map's banner asked for the Settings window.
    void settingsRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void ensureViewModel();

    QUuid m_projectID;
    LLMClient &m_llmClient;
    WorkspaceStore &m_workspace;
    QWidget *m_waiting;
    MaterialMapView *m_view = nullptr;
};

} // namespace scrivet
