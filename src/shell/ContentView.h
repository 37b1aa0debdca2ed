#pragma once

#include "model/project/Phase.h"
#include "shell/core/ContentScreen.h"
#include "shell/core/ScreenContext.h"

#include <QPointer>
#include <QUuid>
#include <QWidget>
#include <functional>
#include <memory>

namespace scrivet {

class EmptyDeskModel;
class ExportToast;
class FinalMomentSheet;
class PhaseSurface;
class Project;
class PromptSidebar;
class PromptSidebarModel;
class RailCeremonyController;
class ScreenRegistry;
class ScreenWidget;
class WorkspaceRail;
class WorkspaceRailModel;

// The main window's content once the store has opened: the rail beside one
// content area whose screen follows the workspace's location (the workshop's
// room of the active piece's phase with the prompt sidebar when the piece has
// several prompts, the desk, the nothing-underway screen, or the screen its
// folder entered in the registry), the two toasts over everything,
// and the finishing sheet while a piece has just been made final.
//
// Routing runs once per event-loop turn, after whatever moved the store has
// finished: a flow that sets the location and then what the next screen
// needs is seen whole. A screen going away is told (ScreenWidget::leaving)
// before it is hidden. The keyboard goes with the writer: to the screen
// shown, where it did not take it for a control of its own, never to the rail.
class ContentView final : public QWidget {
    Q_OBJECT

public:
    // What other parts of the application give the window.
    struct Hooks {
        // Starts the Word import over the desk; none hides the desk's link.
        std::function<void(QWidget *)> openWordFile;
    };

    // The context and the registry must outlive the view.
    ContentView(const ScreenContext &context, RailCeremonyController &ceremony, const ScreenRegistry &registry,
                Hooks hooks, QWidget *parent = nullptr);
    ~ContentView() override;

    static constexpr QSize minimumRowSize{1080, 720};
    // The screens the view builds itself when the registry holds none: the
    // workshop (from the registry's rooms), the desk, nothing underway.
    // Every other screen comes from the registry.
    static constexpr bool buildsItself(ContentScreen screen)
    {
        return screen == ContentScreen::workshop || screen == ContentScreen::nothingUnderway ||
            screen == ContentScreen::newDraftDesk;
    }
    // The length of a room's change of phase.
    static constexpr int roomTransitionMs = 180;

    ContentScreen screen() const { return m_screen; }
    WorkspaceRail &rail() const { return *m_rail; }
    WorkspaceRailModel &railModel() const { return *m_railModel; }
    QWidget *currentScreen() const;
    // The workshop's room while the workshop shows; null elsewhere.
    ScreenWidget *room() const;
    // The sidebar while the workshop shows one.
    PromptSidebar *promptSidebar() const { return m_sidebar; }
    ExportToast *exportToast() const { return m_exportToast; }
    ExportToast *draftVersionToast() const { return m_draftVersionToast; }
    // The finishing sheet while it is up.
    FinalMomentSheet *finalMomentSheet() const;

    // Tells the screen and room shown that they are leaving, for quitting:
    // each hears it once.
    void leaveScreens();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void scheduleRoute();
    void route();
    void refreshWorkshop();
    QWidget *makeScreen(ContentScreen screen);
    QWidget *makeWorkshop(Project &project);
    ScreenWidget *makeRoom(Phase phase);
    void showToast(ExportToast *toast, bool visible, const QString &message);
    void placeToasts();
    void presentFinalMoment();

    ScreenContext m_context;
    WorkspaceStore &m_workspace;
    const ScreenRegistry &m_registry;
    Hooks m_hooks;
    std::unique_ptr<WorkspaceRailModel> m_railModel;
    std::unique_ptr<EmptyDeskModel> m_deskModel;
    std::unique_ptr<PromptSidebarModel> m_sidebarModel;
    WorkspaceRail *m_rail;
    QWidget *m_content;
    QWidget *m_screenWidget = nullptr;
    PromptSidebar *m_sidebar = nullptr;
    PhaseSurface *m_surface = nullptr;
    ContentScreen m_screen = ContentScreen::nothingUnderway;
    bool m_hasScreen = false;
    bool m_routeQueued = false;
    // What the workshop was built for: the piece, whether it has a sidebar.
    QUuid m_workshopProject;
    bool m_workshopHasSidebar = false;
    ExportToast *m_exportToast;
    ExportToast *m_draftVersionToast;
    QPointer<FinalMomentSheet> m_finalSheet;
};

} // namespace scrivet
