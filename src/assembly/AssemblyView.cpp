/*
 * Runs the room from spinner to workbench and through its closing. The constructor shows only a
 * busy indicator; the first `appeared` makes the builder, the view model and the panes, swaps the
 * workbench in and then loads. Later appearances keep what was made. When the screen is destroyed
 * during a build or a reply, the view model and its builder move to an object owned by the
 * workspace.
 */
#include "assembly/AssemblyView.h"

#include "assembly/AssemblyChatPane.h"
#include "assembly/AssemblyHeader.h"
#include "assembly/ConceptBriefSheet.h"
#include "assembly/ScaffoldPane.h"
#include "assembly/core/AssemblyBuilder.h"
#include "assembly/core/AssemblyConversationService.h"
#include "assembly/core/AssemblyViewModel.h"
#include "design/BusyIndicator.h"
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

AssemblyView::AssemblyView(const ScreenContext &context, Project &project, QWidget *parent)
    : ScreenWidget(parent)
    , m_context(context)
    , m_project(project)
{
    setObjectName(QStringLiteral("assemblyView"));
    m_stack = new QStackedLayout(this);
    auto *waiting = new QWidget(this);
    auto *centre = new QVBoxLayout(waiting);
    centre->addWidget(new BusyIndicator(waiting, 16, RoomColors::ink(0.45)), 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);
    // Connected before there is a view model; `reloadForActivePrompt` ignores the signal until one
    // has been made.
    connect(&m_context.workspace, &WorkspaceStore::activePromptChanged, this, &AssemblyView::reloadForActivePrompt);
}

namespace {

// Keeps a view model whose build or reply is still under way alive after its
// room closed, so the result is stored on the prompt it was asked for; it
// goes when the work ends, or with the workspace.
class RunningWork final : public QObject {
public:
    RunningWork(std::unique_ptr<AssemblyBuilder> builder, std::unique_ptr<AssemblyViewModel> viewModel, QObject *owner)
        : QObject(owner)
        , m_builder(std::move(builder))
        , m_viewModel(std::move(viewModel))
    {
        // Each change checks both kinds of work, since a build and a reply may overlap. This runs
        // inside the view model's own signal, so `deleteLater` is needed: deleting here would
        // destroy the emitter in the middle of its emission.
        connect(m_viewModel.get(), &AssemblyViewModel::changed, this, [this] {
            if (!m_viewModel->isBuilding() && !m_viewModel->isConversationStreaming())
                deleteLater();
        });
    }

    ~RunningWork() override
    {
        // The view model goes before the builder it calls.
        m_viewModel.reset();
    }

private:
    std::unique_ptr<AssemblyBuilder> m_builder;
    std::unique_ptr<AssemblyViewModel> m_viewModel;
};

} // namespace

AssemblyView::~AssemblyView()
{
    // The brief is made over the window, not this view, and refers to the view model, so it is
    // deleted while that still exists.
    if (m_brief)
        delete m_brief;
    if (m_viewModel && (m_viewModel->isBuilding() || m_viewModel->isConversationStreaming())) {
        // The panes go with this screen; nothing of them may hear the view
        // model again.
        m_viewModel->disconnect(this);
        for (QWidget *pane : std::initializer_list<QWidget *>{m_header, m_scaffold, m_chat})
            m_viewModel->disconnect(pane);
        // The moves leave both members null, so destroying this view no longer touches the running
        // work. The workspace is the parent and therefore the latest point at which it ends.
        new RunningWork(std::move(m_builder), std::move(m_viewModel), &m_context.workspace);
    }
}

bool AssemblyView::event(QEvent *event)
{
    // Every appearance puts the mentor in this room.
    if (event->type() == QEvent::Show)
        m_context.presence.setCurrentRoom(MentorRoom::assembly);
    return ScreenWidget::event(event);
}

void AssemblyView::appeared()
{
    prepareViewModel();
}

// Can be called on every appearance: after the first it only reports the room. The order matters
// on the first call: services are set before the panes are made, and the panes are connected
// before `load`, so they hear the changes it announces.
void AssemblyView::prepareViewModel()
{
    m_context.presence.setCurrentRoom(MentorRoom::assembly);
    if (m_viewModel)
        return;
    // The view model is given a reference to the builder, so the builder comes first. It is also
    // declared first in the class, which makes it the later of the two to be destroyed.
    m_builder = std::make_unique<AssemblyBuilder>(m_context.llmClient);
    m_viewModel = std::make_unique<AssemblyViewModel>(*m_builder, m_context.workspace.modelContext());
    m_viewModel->setConversationService(std::make_shared<AssemblyConversationService>(m_context.llmClient));
    m_viewModel->setWorkspace(&m_context.workspace);
    m_viewModel->setMentorStore(&m_context.mentorContext);
    m_viewModel->setPresenceController(&m_context.presence);

    m_header = new AssemblyHeader(*m_viewModel, m_project, m_context.workspace);
    m_scaffold = new ScaffoldPane(*m_viewModel, m_project, m_context.clock);
    m_chat = new AssemblyChatPane(*m_viewModel);
    QWidget *workbench = makeRoomWorkbench(m_header, m_scaffold, m_chat, 380, this);
    m_stack->addWidget(workbench);
    m_stack->setCurrentWidget(workbench);
    // Lays the workbench out now instead of at the next event loop pass, so the panes have their
    // sizes before loading starts.
    m_stack->activate();

    connect(m_viewModel.get(), &AssemblyViewModel::changed, this, [this](AssemblyViewModel::Field field) {
        if (field == AssemblyViewModel::Field::showConceptBrief)
            showConceptBrief();
    });
    m_viewModel->load();
}

void AssemblyView::reloadForActivePrompt()
{
    if (!m_viewModel || !m_viewModel->workspace())
        return;
    // Reloads from whatever project the workspace has active at this moment; with none active, the
    // scaffold stays as it is.
    if (Project *project = m_viewModel->workspace()->activeProject())
        m_viewModel->loadFromProject(*project);
}

void AssemblyView::showConceptBrief()
{
    if (!m_viewModel->showConceptBrief()) {
        if (m_brief)
            m_brief->reject();
        return;
    }
    if (m_brief)
        return;
    m_brief = new ConceptBriefSheet(*m_viewModel, m_project, window());
    m_brief->setAttribute(Qt::WA_DeleteOnClose);
    // The view model is the context, so the connection ends with it and the captured pointer is
    // not used after its death. Every way of closing lowers the flag, which lets the brief be
    // asked for again.
    connect(m_brief, &QDialog::finished, m_viewModel.get(),
            [model = m_viewModel.get()] { model->setShowConceptBrief(false); });
    m_brief->open();
}

void AssemblyView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), RoomColors::paper());
}

} // namespace scrivet
