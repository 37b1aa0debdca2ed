/*
 * Hosts the Concept room and delays its building until it is needed. The constructor puts up a
 * busy indicator; appeared() then makes the view model through a factory, builds the conversation
 * and notes panes on it and switches the stack to them. That happens once, so later appearances
 * keep the same view model and its state. A change of the active prompt reloads that view model
 * from the workspace's active project.
 */
#include "concept/ConceptView.h"

#include "concept/ConceptConversationPane.h"
#include "concept/ConceptNotesPane.h"
#include "concept/DiscoveryCrumb.h"
#include "concept/core/ConceptViewModel.h"
#include "design/BusyIndicator.h"
#include "discovery/BeatSummaryExtractor.h"
#include "discovery/DiscoveryConversationService.h"
#include "discovery/DiscoveryPreludeService.h"
#include "discovery/OpenerService.h"
#include "discovery/PerTurnQualityService.h"
#include "discovery/WorkingNotesService.h"
#include "shell/parts/RoomColors.h"
#include "shell/parts/RoomWorkbench.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/WorkspaceStore.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// The six services share the context's one client.
std::unique_ptr<ConceptViewModel> makeStandardViewModel(const ScreenContext &context)
{
    LLMClient &client = context.llmClient;
    ConceptServices services{std::make_shared<DiscoveryConversationService>(client),
                             std::make_shared<WorkingNotesService>(client),
                             std::make_shared<OpenerService>(client),
                             std::make_shared<PerTurnQualityService>(client),
                             std::make_shared<BeatSummaryExtractor>(client),
                             std::make_shared<DiscoveryPreludeService>(client)};
    return std::make_unique<ConceptViewModel>(std::move(services), ConceptTranscripts::standard(),
                                              context.workspace.modelContext(), context.clock,
                                              context.workspace.continuousClock());
}

} // namespace

// Uses the standard services; the other constructor takes a factory, so a caller can supply a view
// model of its own.
ConceptView::ConceptView(const ScreenContext &context, Project &project, QWidget *parent)
    : ConceptView(context, project, makeStandardViewModel, parent)
{
}

ConceptView::ConceptView(const ScreenContext &context, Project &project, ViewModelFactory makeViewModel,
                         QWidget *parent)
    : ScreenWidget(parent)
    , m_context(context)
    , m_project(project)
    , m_makeViewModel(std::move(makeViewModel))
{
    setObjectName(QStringLiteral("conceptView"));
    m_stack = new QStackedLayout(this);
    auto *waiting = new QWidget(this);
    auto *centre = new QVBoxLayout(waiting);
    centre->addWidget(new BusyIndicator(waiting, 16, RoomColors::ink(0.45)), 0, Qt::AlignCenter);
    // The first widget added becomes the current one, so the indicator shows until
    // prepareViewModel switches.
    m_stack->addWidget(waiting);
    connect(&m_context.workspace, &WorkspaceStore::activePromptChanged, this, &ConceptView::reloadForActivePrompt);
}

ConceptView::~ConceptView() = default;

bool ConceptView::event(QEvent *event)
{
    // Every appearance puts the mentor in this room.
    if (event->type() == QEvent::Show)
        m_context.presence.setCurrentRoom(MentorRoom::concept_);
    return ScreenWidget::event(event);
}

void ConceptView::appeared()
{
    prepareViewModel();
}

void ConceptView::prepareViewModel()
{
    // Stands before the early return, so it runs on later appearances too.
    m_context.presence.setCurrentRoom(MentorRoom::concept_);
    if (m_viewModel)
        return;
    m_viewModel = m_makeViewModel(m_context);
    // The workspace, mentor store and presence go in before the panes are made, because the notes
    // pane reads the view model while it is being built.
    m_viewModel->setWorkspace(&m_context.workspace);
    m_viewModel->setMentorStore(&m_context.mentorContext);
    m_viewModel->setPresenceController(&m_context.presence);

    m_conversation = new ConceptConversationPane(*m_viewModel, m_project, &m_context.presence, m_context.clock,
                                                 m_context.openMaterialMap);
    m_notes = new ConceptNotesPane(*m_viewModel);
    QWidget *workbench =
        makeRoomWorkbench(new DiscoveryCrumb(*m_viewModel, m_context.workspace), m_conversation, m_notes, 360, this);
    m_stack->addWidget(workbench);
    m_stack->setCurrentWidget(workbench);
    // Lays the stack out now instead of at the next layout event, before onAppear runs.
    m_stack->activate();

    // Comes last so that the panes are connected and hear the signals it raises.
    m_viewModel->onAppear();
}

void ConceptView::reloadForActivePrompt()
{
    // The connection exists from construction, so the prompt can change before there is a view
    // model to load into.
    if (!m_viewModel)
        return;
    // With no active project the view model keeps what it has.
    if (Project *project = m_context.workspace.activeProject())
        m_viewModel->loadFromProject(*project);
}

void ConceptView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), RoomColors::paper());
}

} // namespace scrivet
