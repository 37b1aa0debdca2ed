#include "shell/ContentView.h"

#include "core/Text.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/EmptyDeskView.h"
#include "shell/ExportToast.h"
#include "shell/parts/ModePill.h"
#include "shell/NothingUnderwayView.h"
#include "shell/PlacePage.h"
#include "shell/PromptSidebar.h"
#include "shell/WorkspaceRail.h"
#include "shell/core/EmptyDeskModel.h"
#include "shell/core/PromptSidebarModel.h"
#include "shell/core/WorkspaceRailModel.h"
#include "store/Context.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QAccessible>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QVBoxLayout>

namespace scrivet {

namespace {

constexpr int toastTop = 14;
constexpr int toastMs = 180;

QString roomName(Phase phase)
{
    switch (phase) {
    case Phase::discovery: return QStringLiteral("Concept");
    case Phase::assembly: return QStringLiteral("Assembly");
    case Phase::composition: break;
    }
    return QStringLiteral("Composition");
}

// The room of the active piece's phase, as a plain page for now: the room's
// name, the piece and the prompt worked on, and the mentor's mode pill.
class RoomPage final : public QWidget {
public:
    RoomPage(WorkspaceStore &workspace, MentorPresenceController &presence)
        : m_workspace(workspace)
        , m_page(new PlacePage)
        , m_pill(new ModePill(presence.mode()))
    {
        setObjectName(QStringLiteral("roomPage"));
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(m_page);
        m_pill->setParent(this);
        connect(&presence, &MentorPresenceController::modeChanged, m_pill,
                [this, &presence] { m_pill->setMode(presence.mode()); });
        refresh();
    }

    void refresh()
    {
        const Project *project = m_workspace.activeProject();
        QString detail = project ? project->title() : QString();
        if (const Prompt *prompt = m_workspace.activePrompt()) {
            const QString text = text::trimmed(prompt->text());
            if (!text.isEmpty() && text != detail)
                detail += QStringLiteral("\n") + text;
        }
        m_page->setPlace(roomName(m_workspace.currentPhase()), detail);
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        m_pill->move(width() - 96 - m_pill->width(), 48);
        QWidget::resizeEvent(event);
    }

private:
    WorkspaceStore &m_workspace;
    PlacePage *m_page;
    ModePill *m_pill;
};

class VerticalDivider final : public QWidget {
public:
    VerticalDivider() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::shade()); }
};

} // namespace

ContentView::ContentView(WorkspaceStore &workspace, MentorPresenceController &presence,
                         RailCeremonyController &ceremony, Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_workspace(workspace)
    , m_presence(presence)
    , m_hooks(std::move(hooks))
    , m_railModel(std::make_unique<WorkspaceRailModel>(workspace, ceremony, presence))
    , m_deskModel(std::make_unique<EmptyDeskModel>(workspace))
    , m_rail(new WorkspaceRail(*m_railModel, workspace, presence))
    , m_content(new QWidget)
    , m_exportToast(new ExportToast(this))
    , m_draftVersionToast(new ExportToast(this))
{
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(minimumRowSize);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    row->addWidget(m_content, 1);
    auto *contentLayout = new QHBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_exportToast->setObjectName(QStringLiteral("exportToast"));
    m_draftVersionToast->setObjectName(QStringLiteral("draftVersionToast"));
    m_exportToast->hide();
    m_draftVersionToast->hide();

    connect(&workspace, &WorkspaceStore::locationChanged, this, &ContentView::route);
    connect(&workspace, &WorkspaceStore::activeProjectChanged, this, &ContentView::route);
    connect(&workspace, &WorkspaceStore::activePromptChanged, this, &ContentView::refreshWorkshop);
    connect(&workspace.phaseCoordinator(), &PhaseCoordinator::currentChanged, this, &ContentView::refreshWorkshop);
    connect(&workspace.modelContext(), &store::Context::objectsChanged, this, &ContentView::refreshWorkshop);
    connect(&workspace, &WorkspaceStore::exportToastVisibleChanged, this,
            [this] { showToast(m_exportToast, m_workspace.exportToastVisible(), m_workspace.exportToastMessage()); });
    connect(&workspace, &WorkspaceStore::draftVersionToastVisibleChanged, this, [this] {
        showToast(m_draftVersionToast, m_workspace.draftVersionToastVisible(), m_workspace.draftVersionToastMessage());
    });
    route();
}

ContentView::~ContentView()
{
    // The screens and the rail refer to the models: they go first.
    delete m_screenWidget;
    m_screenWidget = nullptr;
    delete m_rail;
}

QWidget *ContentView::currentScreen() const
{
    return m_screenWidget;
}

void ContentView::route()
{
    const ContentScreen screen = contentScreenFor(m_workspace.location(), m_workspace.activeProject() != nullptr);
    const QUuid project = m_workspace.activeProject() ? m_workspace.activeProject()->id() : QUuid();
    const bool sidebar = m_workspace.activeProject() && showsPromptSidebar(*m_workspace.activeProject());
    if (m_hasScreen && screen == m_screen &&
        (screen != ContentScreen::workshop || (project == m_workshopProject && sidebar == m_workshopHasSidebar))) {
        refreshWorkshop();
        return;
    }
    m_hasScreen = true;
    m_screen = screen;
    if (m_screenWidget) {
        m_screenWidget->hide();
        m_screenWidget->deleteLater();
    }
    m_sidebar = nullptr;
    m_sidebarModel.reset();
    m_screenWidget = makeScreen(screen);
    m_content->layout()->addWidget(m_screenWidget);
    m_screenWidget->show();
    m_exportToast->raise();
    m_draftVersionToast->raise();
}

void ContentView::refreshWorkshop()
{
    if (m_screen != ContentScreen::workshop || !m_screenWidget)
        return;
    const Project *project = m_workspace.activeProject();
    if (project && showsPromptSidebar(*project) != m_workshopHasSidebar) {
        m_hasScreen = false;
        route();
        return;
    }
    if (auto *room = m_screenWidget->findChild<QWidget *>(QStringLiteral("roomPage")))
        static_cast<RoomPage *>(room)->refresh();
}

QWidget *ContentView::makeScreen(ContentScreen screen)
{
    switch (screen) {
    case ContentScreen::workshop: return makeWorkshop(*m_workspace.activeProject());
    case ContentScreen::nothingUnderway: return new NothingUnderwayView(m_workspace);
    case ContentScreen::newDraftDesk:
        m_deskModel->setTypedInput(QString());
        return new EmptyDeskView(*m_deskModel, m_hooks.openWordFile);
    default: break;
    }
    auto *page = new PlacePage;
    page->setPlace(placeName(screen), QString());
    return page;
}

QWidget *ContentView::makeWorkshop(Project &project)
{
    m_workshopProject = project.id();
    m_workshopHasSidebar = showsPromptSidebar(project);
    auto *columns = new QWidget;
    columns->setObjectName(QStringLiteral("workshopColumns"));
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_workshopHasSidebar) {
        m_sidebarModel = std::make_unique<PromptSidebarModel>(m_workspace, project);
        m_sidebar = new PromptSidebar(*m_sidebarModel, m_workspace, m_hooks.openMaterialMap);
        row->addWidget(m_sidebar);
        row->addWidget(new VerticalDivider);
    }
    row->addWidget(new RoomPage(m_workspace, m_presence), 1);
    return columns;
}

void ContentView::showToast(ExportToast *toast, bool visible, const QString &message)
{
    if (visible) {
        toast->setMessage(message);
        placeToasts();
        toast->raise();
        if (toast == m_exportToast)
            m_draftVersionToast->raise();
        toast->show();
        // Spoken once as it appears.
        QWidget *target = window();
        target->setAccessibleDescription(message);
        QAccessibleEvent event(target, QAccessible::DescriptionChanged);
        QAccessible::updateAccessibility(&event);
    }
    if (reduceMotion()) {
        toast->setVisible(visible);
        toast->setGraphicsEffect(nullptr);
        return;
    }
    // In from the top edge with a fade, out the same way.
    auto *fade = new QGraphicsOpacityEffect(toast);
    toast->setGraphicsEffect(fade);
    const QPoint shown(toast->x(), toastTop - 10);
    const QPoint hidden(toast->x(), -toast->height());
    auto *group = new QParallelAnimationGroup(toast);
    auto *move = new QPropertyAnimation(toast, "pos");
    move->setDuration(toastMs);
    move->setEasingCurve(QEasingCurve::InOutQuad);
    move->setStartValue(visible ? hidden : shown);
    move->setEndValue(visible ? shown : hidden);
    auto *opacity = new QPropertyAnimation(fade, "opacity");
    opacity->setDuration(toastMs);
    opacity->setStartValue(visible ? 0.0 : 1.0);
    opacity->setEndValue(visible ? 1.0 : 0.0);
    group->addAnimation(move);
    group->addAnimation(opacity);
    connect(group, &QAbstractAnimation::finished, toast, [toast, visible] {
        toast->setGraphicsEffect(nullptr);
        toast->setVisible(visible);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

void ContentView::placeToasts()
{
    // Centred, 14 pt below the top edge (the widget carries its shadow's margin).
    for (ExportToast *toast : {m_exportToast, m_draftVersionToast}) {
        toast->resize(toast->sizeHint());
        toast->move((width() - toast->width()) / 2, toastTop - 10);
    }
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    placeToasts();
    QWidget::resizeEvent(event);
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

} // namespace scrivet
