/*
 * Hosts the composition room: a busy indicator at first, then the workbench once appeared() has
 * run. prepareViewModel() creates the services, the view model and the workbench in that order, a
 * single time, and later visits reuse them. Signals from the workspace store reload the view model
 * when the active prompt changes or a restore notice for this project arrives. The place in the
 * draft, and whether the message field had the keyboard, are recorded on leaving() and used again
 * in appeared().
 */
#include "composition/CompositionView.h"

#include "app/CritiqueResultStore.h"
#include "composition/CompositionLook_p.h"
#include "composition/CompositionWorkbench.h"
#include "composition/ConversationComposer.h"
#include "composition/DiscussionTab.h"
#include "composition/EditorPane.h"
#include "composition/MarginSidebar.h"
#include "composition/services/AmbientFeedbackService.h"
#include "composition/services/CompositionConversationService.h"
#include "composition/services/DraftGenerator.h"
#include "composition/services/DraftHandoffService.h"
#include "composition/services/DraftReviewService.h"
#include "composition/services/PassageFeedbackService.h"
#include "critique/engine/CritiqueService.h"
#include "design/BusyIndicator.h"
#include "discovery/OpenerService.h"
#include "model/project/Project.h"
#include "word/flows/OpenerImportStreaming.h"
#include "word/flows/WorkspaceFinishing.h"
#include "word/reader/WordImportClassifier.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QPainter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

Q_LOGGING_CATEGORY(roomLog, "scrivet.composition.room")

// The import classifier with the opener it streams from, kept alive together.
struct ImportClassifierChain {
    // Each member is built from the one declared before it. Members are initialised in declaration
    // order, so reordering them would hand a constructor an object that does not exist yet.
    explicit ImportClassifierChain(LLMClient &client) : opener(client), streaming(opener), classifier(streaming) { }
    OpenerService opener;
    OpenerImportStreaming streaming;
    WordImportClassifier classifier;
};

} // namespace

// The default factory for the services, which the shorter constructor passes on; the other
// constructor takes a different one in its place.
CompositionViewModel::Services CompositionView::standardServices(const ScreenContext &context)
{
    LLMClient &client = context.llmClient;
    CompositionViewModel::Services services;
    services.draftGenerator = std::make_shared<DraftGenerator>(client);
    services.conversationService = std::make_shared<CompositionConversationService>(client);
    services.draftHandoffService = std::make_shared<DraftHandoffService>(client);
    services.reviewService = std::make_shared<DraftReviewService>(client);
    services.passageFeedbackService = std::make_shared<PassageFeedbackService>(client);
    services.ambientFeedbackService = std::make_shared<AmbientFeedbackService>(client);
    services.critiqueService = std::make_shared<CritiqueService>(client);
    auto classification = std::make_shared<ImportClassifierChain>(client);
    // An aliasing pointer: it points at the classifier but shares ownership of the whole chain, so
    // the opener and the streaming part live as long as the classifier is in use.
    services.importClassifier = std::shared_ptr<WordImportClassifying>(classification, &classification->classifier);
    // Without a record store the margin's in-place critique is off; the
    // room still opens and drafting works.
    try {
        services.critiqueStore = std::make_shared<CritiqueResultStore>();
    } catch (const std::exception &error) {
        qCWarning(roomLog) << "no critique record store:" << error.what();
    }
    // A plain pointer into the context, with no ownership: the file chooser has to outlive these
    // services.
    services.fileChooser = &context.fileChooser;
    return services;
}

CompositionView::CompositionView(const ScreenContext &context, Project &project,
                                 RememberedMarginTabs &rememberedMarginTabs, QWidget *parent)
    : CompositionView(context, project, rememberedMarginTabs, &CompositionView::standardServices, parent)
{
}

// Creates no services or view model yet, just the waiting page. The workspace signals are
// connected already, so their handlers must cope with a missing view model.
CompositionView::CompositionView(const ScreenContext &context, Project &project,
                                 RememberedMarginTabs &rememberedMarginTabs, ServicesFactory makeServices,
                                 QWidget *parent)
    : ScreenWidget(parent)
    , m_context(context)
    , m_project(project)
    , m_rememberedMarginTabs(rememberedMarginTabs)
    , m_makeServices(std::move(makeServices))
{
    setObjectName(QStringLiteral("compositionView"));
    m_stack = new QStackedLayout(this);
    auto *waiting = new QWidget(this);
    auto *centre = new QVBoxLayout(waiting);
    centre->addWidget(new BusyIndicator(waiting, 16, roomLook::ink(0.45)), 0, Qt::AlignCenter);
    m_stack->addWidget(waiting);
    connect(&m_context.workspace, &WorkspaceStore::activePromptChanged, this, &CompositionView::reloadForActivePrompt);
    connect(&m_context.workspace, &WorkspaceStore::pendingRestoreNoticeChanged, this,
            &CompositionView::reloadForRestoreNotice);
}

// Left to Qt's parent and child clean-up, the workbench would go in the base destructor, after the
// m_viewModel member is already destroyed. If the room never appeared, the pointer is null and the
// delete does nothing.
CompositionView::~CompositionView()
{
    // The workbench's widgets watch the view model: they go first.
    delete m_workbench;
    m_workbench = nullptr;
}

bool CompositionView::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        m_context.presence.setCurrentRoom(MentorRoom::composition);
    return ScreenWidget::event(event);
}

void CompositionView::appeared()
{
    // After this call m_viewModel and m_workbench both exist, which the lines below rely on.
    prepareViewModel();
    // The writer comes in to write: the caret goes to the draft, and the
    // keyboard with it unless the writer left from the discussion field,
    // which then has it again.
    ConversationComposer *composer = m_workbench->margin()->discussionTab()->composer();
    const std::optional<DraftPlaces::Place> place = m_viewModel->draftPlace();
    // The field gets the keyboard back just when it can take it: if it is disabled or hidden now,
    // the draft gets it instead.
    const bool toField = place && place->inMessageField && composer->messageField()->isEnabled() &&
        composer->messageField()->isVisibleTo(this);
    m_workbench->editorPane()->focusDraft(!toField);
    if (toField)
        composer->focusMessageField();
}

void CompositionView::followKeyboard(QWidget *now)
{
    // Ignores focus leaving the application, going outside this view or landing on a button.
    // Someone typing in the message field who then clicks a button thus still counts as typing
    // there.
    if (!m_workbench || !now || !isAncestorOf(now) || qobject_cast<QAbstractButton *>(now))
        return;
    m_typingInMessageField = now == m_workbench->margin()->discussionTab()->composer()->messageField();
}

// Both guards are needed because the workbench and the view model are null until the first
// appeared().
void CompositionView::leaving()
{
    if (m_workbench)
        m_workbench->editorPane()->keepDraftPlace(messageFieldHasKeyboard());
    if (m_viewModel)
        m_viewModel->flushOnDisappear();
    // If the store signals this change, reloadForRestoreNotice() finds no notice and returns.
    m_context.workspace.setPendingRestoreNotice(std::nullopt);
}

// The presence is set on every call, ahead of the early return, while the rest runs once. That
// also keeps the focus connection below from being made twice.
void CompositionView::prepareViewModel()
{
    m_context.presence.setCurrentRoom(MentorRoom::composition);
    if (m_viewModel)
        return;
    m_viewModel = std::make_unique<CompositionViewModel>(m_context.workspace.modelContext(), m_makeServices(m_context),
                                                         m_rememberedMarginTabs, m_context.clock);
    m_viewModel->setWorkspace(&m_context.workspace);
    m_viewModel->setPresenceController(&m_context.presence);
    m_viewModel->setFinishing(&m_context.finishing);
    m_viewModel->setArrivalBannerDefaults(&m_context.preferences);

    // Takes the view model by reference, so it comes after the view model and its collaborators
    // are set.
    m_workbench = new CompositionWorkbench(m_context, m_project, *m_viewModel, this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) { followKeyboard(now); });
    m_stack->addWidget(m_workbench);
    // Adding a page does not bring it to the front; without this line the busy indicator would
    // stay.
    m_stack->setCurrentWidget(m_workbench);
    m_viewModel->onAppear();
}

void CompositionView::reloadForActivePrompt()
{
    if (!m_viewModel)
        return;
    // The active project may be none or another one, and this view reloads for its own project
    // alone.
    if (Project *project = m_context.workspace.activeProject(); project && project->id() == m_project.id()) {
        // Each prompt's draft keeps its own place.
        m_workbench->editorPane()->keepDraftPlace(messageFieldHasKeyboard());
        // The order matters: the place is kept while the old prompt's draft is still loaded, and
        // restored after the new one has replaced it.
        m_viewModel->loadFromProject(*project);
        m_workbench->editorPane()->restoreDraftPlace();
    }
}

void CompositionView::reloadForRestoreNotice()
{
    const std::optional<RestoreNotice> &notice = m_context.workspace.pendingRestoreNotice();
    // A cleared notice, or one for another project, ends here, as does one that arrives before the
    // room has first appeared; prepareViewModel() does the loading then.
    if (!m_viewModel || !notice || notice->projectID != m_project.id())
        return;
    if (Project *project = m_context.workspace.activeProject())
        m_viewModel->loadFromProject(*project);
}

void CompositionView::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), roomLook::paper());
}

} // namespace scrivet
