#pragma once

#include "shell/core/ContentScreen.h"

#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>

class QStackedWidget;

namespace scrivet {

class EmptyDeskModel;
class ExportToast;
class MentorPresenceController;
class Project;
class PromptSidebar;
class PromptSidebarModel;
class RailCeremonyController;
class WorkspaceRail;
class WorkspaceRailModel;
class WorkspaceStore;

// The main window's content once the store has opened: the rail beside one
// content area whose screen follows the workspace's location (the workshop's
// room with the prompt sidebar when the piece has several prompts, the desk,
// the nothing-underway screen, or a plain page for places still to come),
// and the two toasts over everything.
class ContentView final : public QWidget {
    Q_OBJECT

public:
    // What other parts of the application give the window.
    struct Hooks {
        // Starts the Word import over the desk; none hides the desk's link.
        std::function<void(QWidget *)> openWordFile;
        // Shows a piece's material map; none hides the sidebar's button.
        std::function<void(Project &, QWidget *)> openMaterialMap;
    };

    ContentView(WorkspaceStore &workspace, MentorPresenceController &presence, RailCeremonyController &ceremony,
                Hooks hooks, QWidget *parent = nullptr);
    ~ContentView() override;

    static constexpr QSize minimumRowSize{1080, 720};

    ContentScreen screen() const { return m_screen; }
    WorkspaceRail &rail() const { return *m_rail; }
    WorkspaceRailModel &railModel() const { return *m_railModel; }
    QWidget *currentScreen() const;
    // The sidebar while the workshop shows one.
    PromptSidebar *promptSidebar() const { return m_sidebar; }
    ExportToast *exportToast() const { return m_exportToast; }
    ExportToast *draftVersionToast() const { return m_draftVersionToast; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void route();
    void refreshWorkshop();
    QWidget *makeScreen(ContentScreen screen);
    QWidget *makeWorkshop(Project &project);
    void showToast(ExportToast *toast, bool visible, const QString &message);
    void placeToasts();

    WorkspaceStore &m_workspace;
    MentorPresenceController &m_presence;
    Hooks m_hooks;
    std::unique_ptr<WorkspaceRailModel> m_railModel;
    std::unique_ptr<EmptyDeskModel> m_deskModel;
    std::unique_ptr<PromptSidebarModel> m_sidebarModel;
    WorkspaceRail *m_rail;
    QWidget *m_content;
    QWidget *m_screenWidget = nullptr;
    PromptSidebar *m_sidebar = nullptr;
    ContentScreen m_screen = ContentScreen::nothingUnderway;
    bool m_hasScreen = false;
    // What the workshop was built for: the piece, whether it has a sidebar.
    QUuid m_workshopProject;
    bool m_workshopHasSidebar = false;
    ExportToast *m_exportToast;
    ExportToast *m_draftVersionToast;
};

} // namespace scrivet
