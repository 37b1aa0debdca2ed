/*
 * Keeps the rail beside one content area and swaps the screen in that area as the workspace
 * changes. Store signals only queue route(), which compares the wanted screen, piece and sidebar
 * with what was built last, then either rebuilds through makeScreen() or lets the workshop's
 * surface change its room. Screens and rooms are asked of the registry first, and a blank one
 * stands in at the end, so the callers need no null checks. The toasts and the finishing sheet
 * follow their own signals, outside routing. A screen that goes is told first, gives up the
 * keyboard, is hidden and is deleted later.
 */
#include "shell/ContentView.h"

#include "design/Announce.h"
#include "design/core/Motion.h"
#include "design/core/Palette.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/EmptyDeskView.h"
#include "shell/ExportToast.h"
#include "shell/NothingUnderwayView.h"
#include "shell/PromptSidebar.h"
#include "shell/SaveFailureLine.h"
#include "shell/WorkspaceRail.h"
#include "shell/core/EmptyDeskModel.h"
#include "shell/core/PromptSidebarModel.h"
#include "shell/core/WorkspaceRailModel.h"
#include "shell/parts/ScreenRegistry.h"
#include "shell/parts/ScreenWidget.h"
#include "store/Context.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/sheets/FinalMomentSheet.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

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

// What stands in for a screen or room without an entry in the registry.
ScreenWidget *blankScreen()
{
    // Made without a parent: the content layout or the phase surface adopts it when it is put in
    // place.
    auto *blank = new ScreenWidget;
    blank->setObjectName(QStringLiteral("unregisteredScreen"));
    return blank;
}

// Takes the keyboard off a screen about to be hidden, onto its window. Left
// there, Qt would hand it on as if by Tab to the next control along, often a
// rail destination, which then shows its focus and a stray space presses.
void releaseKeyboardFrom(QWidget *going)
{
    // A window remembers its focus widget even while it is inactive, so this also works when the
    // application is in the background.
    QWidget *focus = going->window()->focusWidget();
    if (focus && going->isAncestorOf(focus))
        going->window()->setFocus(Qt::OtherFocusReason);
}

// Gives the keyboard to a screen just shown that did not take it itself, so
// typing and Tab start in the screen rather than on the rail.
void settleKeyboardIn(QWidget *shown)
{
    QWidget *focus = shown->window()->focusWidget();
    if (!focus || !shown->isAncestorOf(focus))
        shown->setFocus(Qt::OtherFocusReason);
}

// A hairline between the sidebar and the room. Only the width is fixed; the row's layout gives it
// the full height.
class VerticalDivider final : public QWidget {
public:
    VerticalDivider() { setFixedWidth(1); }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), Palette::shade()); }
};

} // namespace

// The workshop's one room, for the phase worked on. A change of phase swaps
// the room: the old one hears leaving() first, then both move with the new
// phase's transition (discovery from and to the leading edge, assembly a
// plain fade, composition from and to the trailing edge), or swap at once
// under reduce motion. A change within the phase keeps the room.
class PhaseSurface final : public QWidget {
public:
    // The callback must not return null, because showPhase() parents and sizes the result
    // unchecked. ContentView::makeRoom() keeps to this by falling back to a blank screen.
    explicit PhaseSurface(std::function<ScreenWidget *(Phase)> makeRoom) : m_makeRoom(std::move(makeRoom))
    {
        setObjectName(QStringLiteral("phaseSurface"));
    }

    ScreenWidget *room() const { return m_room; }
    Phase phase() const { return m_phase; }

    // Shows the phase's room; false when the room shown is already the phase's.
    bool showPhase(Phase phase)
    {
        // The test for a room matters at the start: m_phase already reads discovery before any
        // room exists, so comparing phases alone would refuse to build a first discovery room.
        if (m_room && phase == m_phase)
            return false;
        QPointer<ScreenWidget> old = m_room;
        // Taken before m_phase is overwritten below, since the edge the old room leaves by depends
        // on the phase it belonged to.
        const std::optional<Phase> oldPhase = m_room ? std::optional(m_phase) : std::nullopt;
        if (old)
            old->leave();
        m_phase = phase;
        m_room = m_makeRoom(phase);
        // No layout manages the rooms, because two of them overlap during a transition. Each is
        // therefore given the surface's rectangle by hand.
        m_room->setParent(this);
        m_room->setGeometry(rect());
        // The first room has nothing to move against, so it appears in place without a transition.
        if (!old) {
            m_room->show();
            return true;
        }
        // A hidden surface swaps at once too, since nobody would see the movement.
        if (reduceMotion() || !isVisible()) {
            releaseKeyboardFrom(old);
            old->hide();
            old->deleteLater();
            m_room->show();
            return true;
        }
        animate(old, *oldPhase, m_room, phase);
        return true;
    }

    void leave()
    {
        if (m_room)
            m_room->leave();
    }

protected:
    void resizeEvent(QResizeEvent *event) override
    {
        // While rooms move, their positions belong to the animations, and setting the geometry
        // here would pull the new room to its end place. The finished handler fits it to the
        // latest size instead.
        if (m_room && !m_moving)
            m_room->setGeometry(rect());
        QWidget::resizeEvent(event);
    }

private:
    // Where a room of the phase comes from and goes to: -1 the leading
    // edge, 1 the trailing edge, 0 nowhere (a fade in place).
    int edgeOf(Phase phase) const
    {
        // In a left-to-right layout discovery gives -1 and composition 1; in a right-to-left
        // layout the two are exchanged, so the rooms keep their reading order.
        const int leading = layoutDirection() == Qt::LeftToRight ? -1 : 1;
        switch (phase) {
        case Phase::discovery: return leading;
        case Phase::assembly: return 0;
        case Phase::composition: break;
        }
        return -leading;
    }

    void animate(QPointer<ScreenWidget> old, Phase oldPhase, ScreenWidget *room, Phase phase)
    {
        // Stops resizeEvent() from placing the room until the finished handler clears it.
        m_moving = true;
        auto *group = new QParallelAnimationGroup(this);
        // Adds one room's part to the group: a fade in every case, and a move as well when the
        // room has an edge. One duration and one curve keep the parts in step.
        const auto slide = [this, group](QWidget *widget, int edge, bool entering) {
            auto *fade = new QGraphicsOpacityEffect(widget);
            widget->setGraphicsEffect(fade);
            auto *opacity = new QPropertyAnimation(fade, "opacity");
            opacity->setDuration(ContentView::roomTransitionMs);
            opacity->setEasingCurve(QEasingCurve::InOutQuad);
            opacity->setStartValue(entering ? 0.0 : 1.0);
            opacity->setEndValue(entering ? 1.0 : 0.0);
            group->addAnimation(opacity);
            if (edge == 0)
                return;
            // The same point serves as the start for an entering room and the end for a leaving
            // one. With a width of 800, left to right, going from discovery to composition sends
            // the old room from 0 to -800 while the new one comes from 800 to 0, so both travel
            // left.
            const QPoint away(edge * width(), 0);
            auto *move = new QPropertyAnimation(widget, "pos");
            move->setDuration(ContentView::roomTransitionMs);
            move->setEasingCurve(QEasingCurve::InOutQuad);
            move->setStartValue(entering ? away : QPoint());
            move->setEndValue(entering ? QPoint() : away);
            group->addAnimation(move);
        };
        slide(old, edgeOf(oldPhase), false);
        slide(room, edgeOf(phase), true);
        room->show();
        room->raise();
        // Both rooms are held by QPointer because either may be destroyed before the animation
        // ends. The old room stays visible until then, so its keyboard focus is released only
        // here, just before it is hidden.
        connect(group, &QAbstractAnimation::finished, this, [this, old, room = QPointer<ScreenWidget>(room)] {
            m_moving = false;
            if (old) {
                releaseKeyboardFrom(old);
                old->hide();
                old->deleteLater();
            }
            if (room) {
                // Removing the effect destroys it, and the room paints directly again instead of
                // through an opacity layer.
                room->setGraphicsEffect(nullptr);
                // Another change of phase may have replaced this room in the meantime; only the
                // current one is fitted to the surface.
                if (room == m_room)
                    room->setGeometry(rect());
            }
        });
        group->start(QAbstractAnimation::DeleteWhenStopped);
    }

    std::function<ScreenWidget *(Phase)> m_makeRoom;
    // Owned through its Qt parent, this surface; replaced by showPhase() on each change of phase.
    ScreenWidget *m_room = nullptr;
    // Means something only once m_room is set.
    Phase m_phase = Phase::discovery;
    bool m_moving = false;
};

// Members are initialised in the header's order, which puts m_railModel before m_rail, as the rail
// is built on a reference to it. The last step calls route() directly instead of queuing it, so a
// screen is in place when the constructor returns.
ContentView::ContentView(const ScreenContext &context, RailCeremonyController &ceremony, const ScreenRegistry &registry,
                         Hooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_workspace(context.workspace)
    , m_registry(registry)
    , m_hooks(std::move(hooks))
    , m_railModel(std::make_unique<WorkspaceRailModel>(context.workspace, ceremony, context.presence))
    , m_deskModel(std::make_unique<EmptyDeskModel>(context.workspace))
    , m_rail(new WorkspaceRail(*m_railModel, context.workspace, context.presence))
    , m_content(new QWidget)
    , m_exportToast(new ExportToast(this))
    , m_draftVersionToast(new ExportToast(this))
{
    WorkspaceStore &workspace = m_workspace;
    setObjectName(QStringLiteral("contentView"));
    setMinimumSize(minimumRowSize);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    // The stretch gives the content area all the width the rail leaves.
    row->addWidget(m_content, 1);
    auto *contentLayout = new QHBoxLayout(m_content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);
    m_exportToast->setObjectName(QStringLiteral("exportToast"));
    m_draftVersionToast->setObjectName(QStringLiteral("draftVersionToast"));
    m_exportToast->hide();
    m_draftVersionToast->hide();
    new SaveFailureLine(workspace, m_content);

    // One action can raise several of these signals, and scheduleRoute() folds them into a single
    // pass. Changes to model objects count as well, because whether the sidebar shows is worked
    // out from the project itself and can change while the location stays the same.
    connect(&workspace, &WorkspaceStore::locationChanged, this, &ContentView::scheduleRoute);
    connect(&workspace, &WorkspaceStore::activeProjectChanged, this, &ContentView::scheduleRoute);
    connect(&workspace, &WorkspaceStore::activePromptChanged, this, &ContentView::scheduleRoute);
    connect(&workspace.phaseCoordinator(), &PhaseCoordinator::currentChanged, this, &ContentView::scheduleRoute);
    connect(&workspace.modelContext(), &store::Context::objectsChanged, this, &ContentView::scheduleRoute);
    connect(&workspace, &WorkspaceStore::exportToastVisibleChanged, this,
            [this] { showToast(m_exportToast, m_workspace.exportToastVisible(), m_workspace.exportToastMessage()); });
    connect(&workspace, &WorkspaceStore::draftVersionToastVisibleChanged, this, [this] {
        showToast(m_draftVersionToast, m_workspace.draftVersionToastVisible(), m_workspace.draftVersionToastMessage());
    });
    connect(&context.finishing, &WorkspaceFinishing::finalMomentChanged, this, &ContentView::presentFinalMoment);
    route();
}

ContentView::~ContentView()
{
    // The sheet is given the window as its parent, not this view, so it would not go with the view
    // by itself. If it has already closed, the QPointer is null and the delete does nothing.
    delete m_finalSheet;
    leaveScreens();
    // The screens and the rail refer to the models: they go first.
    delete m_screenWidget;
    m_screenWidget = nullptr;
    // The surface lived inside the screen just deleted.
    m_surface = nullptr;
    delete m_rail;
}

QWidget *ContentView::currentScreen() const
{
    return m_screenWidget;
}

FinalMomentSheet *ContentView::finalMomentSheet() const
{
    return m_finalSheet;
}

ScreenWidget *ContentView::room() const
{
    return m_surface ? m_surface->room() : nullptr;
}

void ContentView::leaveScreens()
{
    // The workshop is a plain widget that the cast below does not match, so its room is told
    // through the surface. Screens that are ScreenWidgets themselves are told by the cast, which
    // also gives null when there is no screen yet.
    if (m_surface)
        m_surface->leave();
    if (auto *screen = qobject_cast<ScreenWidget *>(m_screenWidget))
        screen->leave();
}

void ContentView::scheduleRoute()
{
    // Setting the location, the project and the prompt in one go calls this three times but queues
    // one route().
    if (m_routeQueued)
        return;
    m_routeQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before routing, so that a change raised while route() runs queues another
            // pass instead of being lost.
            m_routeQueued = false;
            route();
        },
        Qt::QueuedConnection);
}

void ContentView::route()
{
    const ContentScreen screen = contentScreenFor(m_workspace.location(), m_workspace.activeProject() != nullptr);
    const QUuid project = m_workspace.activeProject() ? m_workspace.activeProject()->id() : QUuid();
    const bool sidebar = m_workspace.activeProject() && showsPromptSidebar(*m_workspace.activeProject());
    // Without m_hasScreen the very first pass could be skipped, because m_screen already starts as
    // nothingUnderway. For the workshop the same screen is not enough: moving from one piece to
    // another, or gaining or losing the sidebar, rebuilds it, while a mere change of phase goes to
    // refreshWorkshop(). Other screens stay as they are when the piece changes.
    if (m_hasScreen && screen == m_screen &&
        (screen != ContentScreen::workshop || (project == m_workshopProject && sidebar == m_workshopHasSidebar))) {
        refreshWorkshop();
        return;
    }
    m_hasScreen = true;
    m_screen = screen;
    if (m_screenWidget) {
        // What the writer typed is committed before the screen goes.
        leaveScreens();
        releaseKeyboardFrom(m_screenWidget);
        m_screenWidget->hide();
        m_screenWidget->deleteLater();
    }
    // Cleared before makeScreen(), which sets these again when it builds a workshop. For any other
    // screen they stay null, so room() and promptSidebar() report none.
    m_surface = nullptr;
    m_sidebar = nullptr;
    m_sidebarModel.reset();
    m_screenWidget = makeScreen(screen);
    m_content->layout()->addWidget(m_screenWidget);
    m_screenWidget->show();
    settleKeyboardIn(m_screenWidget);
    // The content area became a child of this view after the toasts were made, so it stacks above
    // them until they are raised.
    m_exportToast->raise();
    m_draftVersionToast->raise();
}

void ContentView::refreshWorkshop()
{
    // Reached on each pass that keeps its screen, so screens without a surface are turned away
    // here. For an unchanged phase showPhase() does nothing.
    if (m_screen != ContentScreen::workshop || !m_surface)
        return;
    m_surface->showPhase(m_workspace.currentPhase());
}

QWidget *ContentView::makeScreen(ContentScreen screen)
{
    // The registry has the first say, even for the screens built below.
    if (ScreenWidget *registered = m_registry.makeScreen(screen, m_context))
        return registered;
    switch (screen) {
    // Needs an active project. route() passes contentScreenFor() whether there is one, and this
    // line relies on that answer.
    case ContentScreen::workshop: return makeWorkshop(*m_workspace.activeProject());
    case ContentScreen::nothingUnderway: return new NothingUnderwayView(m_workspace);
    case ContentScreen::newDraftDesk:
        // The desk's model outlives its views, so old text is cleared before the new view copies
        // it into its field.
        m_deskModel->setTypedInput(QString());
        return new EmptyDeskView(*m_deskModel, m_hooks.openWordFile);
    default: break;
    }
    // Every other place is registered by its folder (the registry's test
    // checks it); an empty screen keeps a partial registry from crashing.
    return blankScreen();
}

ScreenWidget *ContentView::makeRoom(Phase phase)
{
    // Reads the project active now. A different piece makes route() rebuild the whole workshop
    // first, so an existing surface is not asked for a room of another piece.
    if (Project *project = m_workspace.activeProject()) {
        if (ScreenWidget *room = m_registry.makeRoom(phase, m_context, *project))
            return room;
    }
    return blankScreen();
}

QWidget *ContentView::makeWorkshop(Project &project)
{
    // Recorded for route(), which compares both values on later passes to decide whether this
    // workshop can stay.
    m_workshopProject = project.id();
    m_workshopHasSidebar = showsPromptSidebar(project);
    auto *columns = new QWidget;
    columns->setObjectName(QStringLiteral("workshopColumns"));
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    if (m_workshopHasSidebar) {
        m_sidebarModel = std::make_unique<PromptSidebarModel>(m_workspace, project);
        m_sidebar = new PromptSidebar(*m_sidebarModel, m_workspace, m_context.openMaterialMap);
        row->addWidget(m_sidebar);
        row->addWidget(new VerticalDivider);
    }
    m_surface = new PhaseSurface([this](Phase phase) { return makeRoom(phase); });
    row->addWidget(m_surface, 1);
    // The surface has no room yet, so this first one is placed without a transition.
    m_surface->showPhase(m_workspace.currentPhase());
    return columns;
}

void ContentView::presentFinalMoment()
{
    const std::optional<FinalMoment> &moment = m_context.finishing.finalMoment();
    // A sheet for the same moment stays up. One whose moment was cleared is closed, and one whose
    // moment was replaced is closed and followed by a new sheet below.
    if (m_finalSheet && (!moment || m_finalSheet->moment() != *moment)) {
        // Cleared or replaced elsewhere: this sheet's moment is over.
        FinalMomentSheet *sheet = m_finalSheet;
        // Deletion comes only later, so the pointer is cleared at once; the check below must find
        // no sheet before it opens the replacement.
        m_finalSheet = nullptr;
        sheet->hide();
        sheet->deleteLater();
    }
    if (!moment || m_finalSheet)
        return;
    m_finalSheet = new FinalMomentSheet(*moment, m_context.finishing, m_context.wordExport, m_workspace, window());
    m_finalSheet->setObjectName(QStringLiteral("finalMomentSheet"));
    // Closing the sheet deletes it, which empties the QPointer and leaves room for the next
    // moment's sheet.
    m_finalSheet->setAttribute(Qt::WA_DeleteOnClose);
    m_finalSheet->open();
}

void ContentView::showToast(ExportToast *toast, bool visible, const QString &message)
{
    if (visible) {
        toast->setMessage(message);
        // Must come before the positions below are read: they take the toast's x and height, which
        // depend on the new message.
        placeToasts();
        toast->raise();
        // Keeps the draft version toast on top when both are up, the same order route() leaves.
        if (toast == m_exportToast)
            m_draftVersionToast->raise();
        toast->show();
        // Spoken once as it appears.
        announce(this, message);
    }
    if (reduceMotion()) {
        toast->setVisible(visible);
        toast->setGraphicsEffect(nullptr);
        return;
    }
    // In from the top edge with a fade, out the same way.
    auto *fade = new QGraphicsOpacityEffect(toast);
    toast->setGraphicsEffect(fade);
    // With a toast 60 high, it travels between y = -60, just out of sight, and y = 4, where
    // placeToasts() rests it.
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
    // A toast on its way out stays visible until the fade has ended, and is hidden only here.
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
        // Resized first, because centring uses the new width. In a view 1080 wide, a toast 300
        // wide goes to x = 390 and y = 4.
        toast->resize(toast->sizeHint());
        toast->move((width() - toast->width()) / 2, toastTop - 10);
    }
}

void ContentView::resizeEvent(QResizeEvent *event)
{
    // The toasts float outside the row layout, so they have to be centred again by hand.
    placeToasts();
    QWidget::resizeEvent(event);
}

void ContentView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), Palette::paper());
}

} // namespace scrivet
