/*
 * Runs the critique room: it creates the view model on the first appearance and shows whichever
 * content matches that model's state. Changes of phase or selected reading lead to showContent,
 * which swaps a single content widget between streaming progress, a finished reading, a failure
 * banner and the recipient surface. A notice line and an optional nudge band sit above that
 * content and are updated separately. The content widgets refer to the view model, so it has to
 * outlive them. Pending notes are flushed whenever content is replaced, the room is left or the
 * view is destroyed.
 */
#include "critique/CritiqueView.h"

#include "app/FileError.h"
#include "brief/engine/RequirementsAuditPartial.h"
#include "brief/engine/RequirementsAuditService.h"
#include "critique/CompletedCritiqueView.h"
#include "critique/CritiqueParts.h"
#include "critique/RecipientSurface.h"
#include "critique/StreamingProgress.h"
#include "critique/core/CritiqueViewModel.h"
#include "critique/core/RecipientArchetype.h"
#include "critique/engine/FixtureLoader.h"
#include "design/SymbolPainter.h"
#include "design/Transitions.h"
#include "design/core/Palette.h"
#include "llm/PartialStream.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Project.h"
#include "shell/core/GenericFeedbackNudgeModel.h"
#include "shell/core/ScreenContext.h"
#include "shell/parts/GenericFeedbackNudge.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/WorkspaceStore.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPainter>
#include <QVBoxLayout>

Q_DECLARE_LOGGING_CATEGORY(lcCritique)

namespace scrivet {

using namespace CritiqueParts;

namespace {

// The kinds of content showContent chooses between; it compares the choice with the one already on
// screen.
enum ShownKind { streaming, completed, failed, surface };

// The failure with nothing to show behind it: the sentence and "Try again".
QWidget *makeFailureBanner(CritiqueViewModel &viewModel, const QString &message)
{
    auto *banner = new QWidget;
    banner->setObjectName(QStringLiteral("critique-failure-banner"));
    auto *stack = new QVBoxLayout(banner);
    // The stretches at both ends of this column and of the message line keep the banner centred in
    // whatever space it gets.
    stack->setSpacing(14);
    stack->addStretch();
    auto *line = new QHBoxLayout;
    line->addStretch();
    auto *mark = new QLabel;
    QPixmap picture(14, 14);
    // A new pixmap's contents are undefined, so it is cleared before the symbol is painted.
    picture.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is handed to the label; a pixmap
        // should not be copied while it is being painted on.
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, Symbol::exclamationmarkTriangle, QRectF(0, 0, 14, 14), Palette::ochre());
    }
    mark->setPixmap(picture);
    line->addWidget(mark);
    QLabel *text = label(message, sans(13), Palette::ochre(), true);
    text->setObjectName(QStringLiteral("critique-failure-message"));
    // On one line when it fits in 640 pt, wrapped beyond: a wrapped label
    // between stretches would otherwise break a short sentence.
    text->setMaximumWidth(640);
    // A message 300 wide gets a minimum of 301, the extra pixel guarding against a wrap from
    // rounding. One 900 wide gets 640 and wraps.
    text->setMinimumWidth(std::min(640, text->fontMetrics().horizontalAdvance(message) + 1));
    line->addWidget(text);
    line->addStretch();
    stack->addLayout(line);
    auto *retry = new CritiqueButton(QStringLiteral("Try again"), sans(12, QFont::Medium), Palette::paper(),
                                     Palette::accent(), QMarginsF(16, 8, 16, 8));
    retry->setObjectName(QStringLiteral("critique-try-again"));
    // The banner is the connection's context, so the handler goes away with it. The view model is
    // held by reference and must live at least as long.
    QObject::connect(retry, &QAbstractButton::clicked, banner, [&viewModel] { viewModel.tryAgain(); });
    stack->addWidget(retry, 0, Qt::AlignHCenter);
    stack->addStretch();
    return banner;
}

} // namespace

CritiqueView::CritiqueView(const ScreenContext &context, QWidget *parent) : ScreenWidget(parent), m_context(context)
{
    setObjectName(QStringLiteral("critique-view"));
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_notice = label(QString(), sans(12), Palette::alert(), true);
    m_notice->setObjectName(QStringLiteral("critique-notice"));
    m_notice->setContentsMargins(28, 6, 28, 6);
    m_notice->hide();
    m_layout->addWidget(m_notice);
    m_content = new QWidget;
    m_layout->addWidget(m_content, 1);
}

CritiqueView::~CritiqueView()
{
    // The content refers to the view model, so it goes first, while the model is still alive. Left
    // to QWidget's destructor, it would be deleted only after the model member had gone.
    delete m_content;
    m_content = nullptr;
    if (m_viewModel) {
        // Disconnected before the flush, so that a signal sent while notes are saved can't reach
        // showContent after its content is gone.
        m_viewModel->disconnect(this);
        m_viewModel->flushNotes();
    }
}

void CritiqueView::appeared()
{
    m_context.presence.setCurrentRoom(MentorRoom::critique);
    m_context.presence.setMode(MentorPresenceMode::quiet);
    // Set up on the first appearance only; later visits keep the same view model and with it the
    // readings and state it holds.
    if (!m_viewModel)
        setUp();
    WorkspaceStore &workspace = m_context.workspace;
    workspace.backgroundLLM().release(workspace.critiqueHandoffHold());
    // Cleared after the release, so a later visit doesn't release the same hold again.
    workspace.setCritiqueHandoffHold(std::nullopt);
}

void CritiqueView::leaving()
{
    if (m_viewModel)
        m_viewModel->flushNotes();
}

void CritiqueView::setUp()
{
    WorkspaceStore &workspace = m_context.workspace;
    std::optional<QString> fallbackNotice;
    // Optional because construction may throw: the store is first tried in its usual place and, if
    // that fails, built again on a temporary folder.
    std::optional<CritiqueResultStore> store;
    try {
        store.emplace();
    } catch (const FileError &error) {
        const QString folder = QDir(QDir::tempPath()).filePath(QStringLiteral("ScrivetCritiques"));
        QDir().mkpath(folder);
        qCWarning(lcCritique) << "critiques folder unusable, readings go to" << folder << ":" << error.detail();
        store.emplace(folder);
        fallbackNotice = QStringLiteral("Couldn't use the critiques folder, so this visit's readings are kept in "
                                        "a temporary folder: ") +
            folder;
    }
    LLMClient &client = m_context.llmClient;
    const Clock &clock = m_context.clock;
    // The audit callback keeps references to the client and the clock, so both must outlive the
    // view model.
    m_viewModel = std::make_unique<CritiqueViewModel>(
        CritiqueService(client), *store, workspace.modelContext(), &workspace,
        [&client, &clock](const RequirementsAuditService::Request &request) {
            return RequirementsAuditService(client).stream(request, clock.now());
        },
        clock);
    m_viewModel->loadSamples(FixtureLoader());
    m_viewModel->setRecipientArchetypes(loadRecipientArchetypes());
    m_viewModel->seedDraft();
    m_viewModel->seedRecipient();
    m_viewModel->refreshQueuedIDs();
    m_viewModel->chooseInitialSection();
    // Set after the preparing steps, so it is the notice left standing when the label is first
    // filled below.
    if (fallbackNotice)
        m_viewModel->setNotice(*fallbackNotice);
    m_nudgeModel = std::make_unique<GenericFeedbackNudgeModel>(workspace);

    CritiqueViewModel *vm = m_viewModel.get();
    // Connected only once the model is prepared, so the steps above don't build content too early.
    // The price is that the first notice and the first content have to be fetched by hand below.
    connect(vm, &CritiqueViewModel::phaseChanged, this, &CritiqueView::showContent);
    connect(vm, &CritiqueViewModel::selectedReadingChanged, this, &CritiqueView::showContent);
    connect(vm, &CritiqueViewModel::noticeChanged, this, [this] {
        m_notice->setText(m_viewModel->notice());
        m_notice->setVisible(!m_viewModel->notice().isEmpty());
    });
    m_notice->setText(vm->notice());
    m_notice->setVisible(!vm->notice().isEmpty());
    // Another room asked for one kept reading: the room opens on it and
    // leaves the newest draft unread.
    const Project *piece = workspace.activeProject();
    // Without an active project there can be no request, and the room opens in the ordinary way.
    const std::optional<QUuid> asked = piece ? workspace.takePendingCritiqueReading(*piece) : std::nullopt;
    if (asked)
        vm->selectReading(*asked);
    // Called directly because no signal is certain to come. If selectReading has already caused a
    // call, this one finds the same kind and reading and leaves the content alone.
    showContent();
    // Comes after the first content is in place; the phase change it brings then swaps that
    // content through the connection above.
    if (!asked && vm->shouldReadOnOpen())
        vm->startReading(false, std::nullopt);
}

void CritiqueView::showContent()
{
    CritiqueViewModel &vm = *m_viewModel;
    int kind = surface;
    CritiqueResult *reading = nullptr;
    // The order sets the priority: a running stream hides any reading, and a reading that can be
    // displayed hides a failure. The banner therefore appears only when there is no reading, and
    // the recipient surface when none of the three applies.
    if (vm.phase().is(CritiqueViewModel::Phase::Kind::streaming)) {
        kind = streaming;
    } else if ((reading = vm.displayedReading())) {
        kind = completed;
    } else if (vm.phase().is(CritiqueViewModel::Phase::Kind::failed)) {
        kind = failed;
    }
    const std::optional<QUuid> readingID = reading ? std::optional<QUuid>(reading->id()) : std::nullopt;
    // Rebuilding the same content would throw away its scroll position and other widget state. A
    // failure is rebuilt each time, since a second one may carry a different message.
    if (kind == m_shownKind && readingID == m_shownReading && kind != failed) {
        // The content can stay while the answer to whether the nudge is due has changed.
        refreshNudge();
        return;
    }
    m_shownKind = kind;
    m_shownReading = readingID;
    vm.flushNotes();
    QWidget *next = nullptr;
    switch (kind) {
    case streaming: next = new StreamingProgress(vm); break;
    case completed: {
        // The letter the reading streamed is the one it stored: it is built once.
        auto *streamed = qobject_cast<StreamingProgress *>(m_content);
        // The letter has to be taken while the streaming widget still exists, before it is
        // scheduled for deletion below. When the old content is something else, the cast gives
        // null and the view receives no ready-made letter.
        next = new CompletedCritiqueView(vm, *reading, &m_context, streamed ? streamed->takeLetter() : nullptr);
        break;
    }
    case failed: next = makeFailureBanner(vm, vm.phase().message); break;
    default: next = new RecipientSurface(vm); break;
    }
    // The layout hands back the item that held the old content.
    delete m_layout->replaceWidget(m_content, next);
    // Deletion is put off because this may run from a signal set off by the old content itself,
    // such as a click on its retry button.
    m_content->hide();
    m_content->deleteLater();
    m_content = next;
    refreshNudge();
}

void CritiqueView::refreshNudge()
{
    // An answer given in this view is final for its lifetime. Otherwise the model decides, told
    // whether there is a latest reading at all.
    const bool shown =
        !m_nudgeAnswered && m_nudgeModel && m_nudgeModel->isShown(m_viewModel->latestReading() != nullptr);
    if (shown && !m_nudge) {
        // The card takes a band of its own above the content, so it covers
        // neither the reading's title nor the header's controls.
        m_nudgeBand = new QWidget;
        auto *band = new QHBoxLayout(m_nudgeBand);
        band->setContentsMargins(20, 14, 20, 0);
        m_nudge = new GenericFeedbackNudge(*m_nudgeModel, m_nudgeBand);
        m_nudge->setObjectName(QStringLiteral("critique-voice-nudge"));
        m_nudge->setMaximumWidth(540);
        m_nudge->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The nudge takes nearly all the width until it reaches its maximum, and then the
        // stretches share the rest. In 1000 pixels it is 540 wide with 230 on either side; in 300
        // it takes about 294.
        band->addStretch(1);
        band->addWidget(m_nudge, 100);
        band->addStretch(1);
        // Placed by the notice's position, which keeps the order of notice, nudge and content even
        // after the content has been replaced.
        m_layout->insertWidget(m_layout->indexOf(m_notice) + 1, m_nudgeBand);
        connect(m_nudge, &GenericFeedbackNudge::answered, this, [this] {
            // Set before the removal, so no later refresh brings the nudge back.
            m_nudgeAnswered = true;
            removeNudge();
        });
        m_nudge->hide();
        // The nudge fades in with a 0.22 s ease-in-out.
        transitions::fade(m_nudge, true, 220);
    } else if (!shown && m_nudge) {
        removeNudge();
    }
}

void CritiqueView::removeNudge()
{
    m_nudgeBand->hide();
    // Called from the nudge's own answered signal, so the widgets must survive until that call
    // returns. Deleting the band takes the nudge with it, as its child.
    m_nudgeBand->deleteLater();
    m_nudgeBand = nullptr;
    // Both pointers are cleared at once, since refreshNudge reads a null m_nudge as none on screen
    // and may build a new one.
    m_nudge = nullptr;
}

void CritiqueView::paintEvent(QPaintEvent *)
{
    // Fills the whole view with the paper colour, which shows wherever the notice, the nudge band
    // and the content paint no background.
    QPainter(this).fillRect(rect(), Palette::paper());
}

} // namespace scrivet
