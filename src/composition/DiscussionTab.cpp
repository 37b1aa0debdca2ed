/*
 * Builds the tab where the writer talks with the mentor: a presence row, the queue tray, the
 * scrolling conversation, and a bottom area with the revision control and the composer. The view
 * model holds the state. Its changed signal names a field, onChanged picks the refresh methods for
 * it, and they read the current values again. Clicks go the other way, into the view model or its
 * helper functions, and mostly come back as changes. Turn views are found by turn id, so handlers
 * look a turn up again instead of holding on to it. The review sheet follows a single flag, raised
 * and lowered through setShowingReviewSheet.
 */
#include "composition/DiscussionTab.h"

#include "composition/CompositionLook_p.h"
#include "composition/CompositionTurnView.h"
#include "composition/ConversationComposer.h"
#include "composition/DiscussionQueueTray.h"
#include "composition/DiscussionTabParts_p.h"
#include "composition/DraftProposalCard.h"
#include "composition/EditorNotices.h"
#include "composition/MarginSidebarLook_p.h"
#include "composition/MarginSymbol_p.h"
#include "composition/ReviewChangesSheet.h"
#include "composition/RoomTextButton_p.h"
#include "composition/WriteWithMeControl.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/DiscussionTabText.h"
#include "design/AlertSheet.h"
#include "design/BusyIndicator.h"
#include "design/FocusRingOverlay.h"
#include "design/LongText.h"
#include "design/core/Motion.h"
#include "model/conversation/CompositionTurn.h"
#include "store/ChangeSet.h"
#include "store/Context.h"
#include "workspace/MentorPresenceController.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;
using Field = CompositionViewModel::Field;
using RevisionControl = DiscussionTabText::RevisionControl;

namespace {

const QColor dividerColor = QColor(0xEB, 0xE7, 0xDF);

// A tab built without a presence controller shows the quiet mode, and since no modeChanged is
// connected then, the row stays quiet.
MentorPresenceMode modeOf(const MentorPresenceController *presence)
{
    return presence ? presence->mode() : MentorPresenceMode::quiet;
}

} // namespace

// Works in a fixed order: build the widgets, connect them, record the state found at the start,
// then run each refresh once. The refreshes touch nearly all the widgets, so none may run before
// the layout is complete. The view model is kept by reference and used by handlers for as long as
// the tab lives, so it must outlive the tab. The presence controller may be null.
DiscussionTab::DiscussionTab(CompositionViewModel &viewModel, MentorPresenceController *presence, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_presence(presence)
{
    setObjectName(QStringLiteral("discussionTab"));
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    // 1–2: the presence row and its divider.
    m_presenceRow = new DiscussionTabPresenceRow(modeOf(presence));
    m_presenceRow->setToolTip(DiscussionTabText::presenceToolTip);
    root->addWidget(m_presenceRow);
    m_presenceDivider = new DiscussionTabDivider(dividerColor);
    root->addWidget(m_presenceDivider);

    // 3: the queue tray while items wait. It draws its own band and the
    // rules above and below it, and hides itself while the queue is empty.
    m_queueTray = new DiscussionQueueTray(viewModel);
    root->addWidget(m_queueTray);

    // 4: the conversation.
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("conversationArea"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The column takes the viewport's width, so long text wraps instead of running out sideways,
    // where no scroll bar would reach it.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->viewport()->setAutoFillBackground(false);
    new FocusRingOverlay(m_scroll, 0);
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("conversationColumn"));
    m_content->setAutoFillBackground(false);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(22, 22, 22, 22);
    m_column->setSpacing(16);

    // The turns sit in a column of their own with the same spacing of 16 as the outer one, so
    // syncTurns can add or replace them without touching the items that follow.
    m_turnColumn = new DiscussionTabTurnColumn(16);
    m_column->addWidget(m_turnColumn);

    m_emptyState = new QWidget;
    m_emptyState->setObjectName(QStringLiteral("discussionEmptyState"));
    auto *empty = new QVBoxLayout(m_emptyState);
    empty->setContentsMargins(0, 0, 0, 0);
    empty->setSpacing(10);
    auto *headingRow = new QHBoxLayout;
    headingRow->setSpacing(9);
    headingRow->addWidget(new DiscussionTabDot(7, roomLook::ochre()), 0, Qt::AlignVCenter);
    headingRow->addWidget(roomLook::label(DiscussionTabText::emptyHeading, roomLook::pontano(12), roomLook::ink(0.7)),
                          0, Qt::AlignVCenter);
    headingRow->addStretch(1);
    empty->addLayout(headingRow);
    auto *invitation = new LongText(roomLook::italic(roomLook::pontano(13, QFont::Normal, FontDesign::serif)),
                                    roomLook::ink(0.55), 3, false);
    invitation->setText(DiscussionTabText::emptyBody);
    empty->addWidget(invitation);
    m_column->addWidget(m_emptyState);

    // The tab shows, hides and scrolls to this slot, and leaves the visibility of the card inside
    // it alone.
    m_proposalSlot = new QWidget;
    m_proposalSlot->setObjectName(QStringLiteral("draftProposalSlot"));
    auto *proposalColumn = new QVBoxLayout(m_proposalSlot);
    proposalColumn->setContentsMargins(0, 0, 0, 0);
    m_proposalCard = new DraftProposalCard(viewModel);
    proposalColumn->addWidget(m_proposalCard);
    m_column->addWidget(m_proposalSlot);

    m_replying = new QWidget;
    m_replying->setObjectName(QStringLiteral("replyingRow"));
    auto *replying = new QHBoxLayout(m_replying);
    replying->setContentsMargins(0, 0, 0, 0);
    replying->setSpacing(6);
    replying->addWidget(new BusyIndicator(nullptr, 11, roomLook::ink(0.5)), 0, Qt::AlignVCenter);
    replying->addWidget(roomLook::label(DiscussionTabText::replying, roomLook::pontano(11), roomLook::ink(0.5)), 0,
                        Qt::AlignVCenter);
    // A reply that keeps the writer waiting can be stopped; the field is
    // free again at once.
    replying->addSpacing(4);
    auto *stop =
        new RoomTextButton(QStringLiteral("Stop"), roomLook::pontano(11, QFont::Medium), roomLook::ochre(), nullptr);
    stop->setObjectName(QStringLiteral("stopReplyButton"));
    stop->setAccessibleName(QStringLiteral("Stop the reply"));
    stop->setToolTip(QStringLiteral("Stop waiting for this reply"));
    connect(stop, &QAbstractButton::clicked, this, [this] { m_viewModel.stopReply(); });
    replying->addWidget(stop, 0, Qt::AlignVCenter);
    replying->addStretch(1);
    m_column->addWidget(m_replying);

    m_error = new LongText(roomLook::pontano(11), roomLook::ochre(), 0, true);
    m_error->setObjectName(QStringLiteral("conversationError"));
    m_column->addWidget(m_error);
    // A failed reply can be asked for again without sending the turn twice.
    m_retry = new RoomTextButton(QStringLiteral("Try again"), roomLook::pontano(11, QFont::Medium), roomLook::green(),
                                 nullptr);
    m_retry->setObjectName(QStringLiteral("conversationTryAgain"));
    m_retry->setAccessibleName(m_retry->text());
    connect(m_retry, &QAbstractButton::clicked, this, [this] { CompositionMargin::retryReply(m_viewModel); });
    m_column->addWidget(m_retry, 0, Qt::AlignLeft);
    // Takes up the spare height, so a conversation shorter than the viewport stays at the top
    // instead of spreading out.
    m_column->addStretch(1);
    m_scroll->setWidget(m_content);
    // The scroll area fills what it holds; the margin's colour shows through here.
    m_content->setAutoFillBackground(false);
    root->addWidget(m_scroll, 1);
    // Reaches the long texts that are in the column by now, such as the invitation and the error,
    // so it must come after they are added. Turn views do not exist yet; makeTurnView watches each
    // one as it is made, which keeps any block from being connected twice.
    watchSelections(m_content);

    // 5–6: the divider and the bottom area.
    root->addWidget(new DiscussionTabDivider(dividerColor));
    auto *bottom = new QWidget;
    bottom->setObjectName(QStringLiteral("discussionBottomArea"));
    auto *bottomColumn = new QVBoxLayout(bottom);
    bottomColumn->setContentsMargins(18, 14, 18, 14);
    bottomColumn->setSpacing(8);
    auto *controlRow = new QHBoxLayout;
    controlRow->setSpacing(10);
    // The control's place: one of the four below, the flexible space after
    // it (the failure row takes the width itself).
    m_controlPlace = new QHBoxLayout;
    m_controlPlace->setContentsMargins(0, 0, 0, 0);
    m_controlPlace->setSpacing(0);
    controlRow->addLayout(m_controlPlace, 1);

    // The two buttons, the generating row and the failure row are all built here and share one
    // place; refreshRevisionControl shows at most one of them at a time.
    m_draftButton =
        new DiscussionTabActionButton(Symbol::pencil, QStringLiteral("Draft a revision"), roomLook::ochre());
    m_draftButton->setObjectName(QStringLiteral("draftRevisionButton"));
    m_controlPlace->addWidget(m_draftButton, 0, Qt::AlignVCenter);
    m_reviewButton =
        new DiscussionTabActionButton(Symbol::checklist, QStringLiteral("Review revision"), roomLook::green());
    m_reviewButton->setObjectName(QStringLiteral("reviewRevisionButton"));
    m_controlPlace->addWidget(m_reviewButton, 0, Qt::AlignVCenter);

    m_generatingRow = new QWidget;
    m_generatingRow->setObjectName(QStringLiteral("reviewGeneratingRow"));
    auto *generating = new QHBoxLayout(m_generatingRow);
    generating->setContentsMargins(0, 0, 0, 0);
    generating->setSpacing(7);
    generating->addWidget(new BusyIndicator(nullptr, 11, roomLook::ink(0.6)), 0, Qt::AlignVCenter);
    generating->addWidget(roomLook::label(QStringLiteral("Scrivet is revising the draft\u2026"), roomLook::pontano(11),
                                          roomLook::ink(0.6)),
                          0, Qt::AlignVCenter);
    m_controlPlace->addWidget(m_generatingRow, 0, Qt::AlignVCenter);

    m_failureRow = new QWidget;
    m_failureRow->setObjectName(QStringLiteral("reviewFailureRow"));
    auto *failure = new QHBoxLayout(m_failureRow);
    failure->setContentsMargins(0, 0, 0, 0);
    failure->setSpacing(7);
    failure->addWidget(new MarginSymbol(Symbol::exclamationmarkTriangleFill, 10, roomLook::ochre()), 0,
                       Qt::AlignVCenter);
    m_failureMessage = roomLook::label(QString(), roomLook::pontano(11), roomLook::ink(0.65), true);
    m_failureMessage->setObjectName(QStringLiteral("reviewFailureMessage"));
    // Room for two lines and 2 pixels more: with a line spacing of 14 that is 30. A longer message
    // is cut off here, which is why refreshRevisionControl also puts the whole text in the tool
    // tip.
    m_failureMessage->setMaximumHeight(2 * m_failureMessage->fontMetrics().lineSpacing() + 2);
    m_failureMessage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    failure->addWidget(m_failureMessage, 1, Qt::AlignVCenter);
    failure->addSpacing(4);
    auto *close = new CloseGlyphButton(9, 0.45, QStringLiteral("Close"));
    close->setObjectName(QStringLiteral("reviewFailureClose"));
    failure->addWidget(close, 0, Qt::AlignVCenter);
    m_controlPlace->addWidget(m_failureRow, 1);
    // This space must stay the last item in the layout, because refreshRevisionControl finds it at
    // count() - 1 to change its stretch.
    m_controlPlace->addStretch(1);

    m_writeWithMeSlot = new QWidget;
    m_writeWithMeSlot->setObjectName(QStringLiteral("writeWithMeSlot"));
    auto *writeWithMe = new QHBoxLayout(m_writeWithMeSlot);
    writeWithMe->setContentsMargins(0, 0, 0, 0);
    m_writeWithMe = new WriteWithMeControl(viewModel);
    writeWithMe->addWidget(m_writeWithMe);
    controlRow->addWidget(m_writeWithMeSlot, 0, Qt::AlignVCenter);
    bottomColumn->addLayout(controlRow);

    m_composer = new ConversationComposer(viewModel);
    bottomColumn->addWidget(m_composer);
    root->addWidget(bottom);

    connect(m_presenceRow, &QAbstractButton::clicked, this, &DiscussionTab::askTheMentor);
    if (presence) {
        connect(presence, &MentorPresenceController::modeChanged, this,
                [this] { m_presenceRow->setMode(modeOf(m_presence)); });
    }
    connect(m_proposalCard, &DraftProposalCard::addNoteRequested, this, [this] {
        // The next message sent becomes the proposal's note.
        if (std::optional<CompositionViewModel::DraftProposal> proposal = m_viewModel.draftProposal()) {
            // The proposal here is a copy, so the mark reaches the view model only through
            // setDraftProposal. Its id does not change, so refreshProposal will not scroll to the
            // card again.
            proposal->awaitingNote = true;
            m_viewModel.setDraftProposal(proposal);
        }
        focusMessageField();
    });
    connect(m_draftButton, &QAbstractButton::clicked, this, [this] { m_viewModel.startDraftProposal(); });
    connect(m_reviewButton, &QAbstractButton::clicked, this, [this] { setShowingReviewSheet(true); });
    connect(close, &CloseGlyphButton::clicked, this, [this] { DiscussionTabText::dismissReviewFailure(m_viewModel); });
    connect(&viewModel, &CompositionViewModel::changed, this, [this](Field field) { onChanged(int(field)); });
    // Records can change without the list of turns changing, so the store is watched as well.
    // Deleted turns are passed over: their views go when syncTurns sees the new list. Ids with no
    // view here are ignored by refreshTurnRecords.
    connect(&viewModel.modelContext(), &store::Context::objectsChanged, this, [this](const store::ChangeSet &changes) {
        if (m_turnViewsByID.isEmpty() || !changes.contains<CompositionTurn>())
            return;
        QList<QUuid> changed;
        for (const store::Change &change : changes.changes()) {
            if (change.entity == &CompositionTurn::staticEntity() && change.kind != store::ChangeKind::deleted)
                changed.append(change.id);
        }
        refreshTurnRecords(changed);
    });

    // Start from the state as it stands, so that the first review change is compared with what was
    // true when the tab was built.
    m_wasReviewing =
        viewModel.reviewPhase().kind == CompositionViewModel::ReviewPhase::Kind::reviewing && viewModel.reviewResult();
    // Set before refreshProposal runs, so a proposal that is already there is shown without
    // scrolling to it. Only a proposal with another id scrolls.
    m_proposalID = viewModel.draftProposal() ? std::optional(viewModel.draftProposal()->id) : std::nullopt;
    // The changed signal tells of later changes only, so each part is brought up to date once by
    // hand. syncTurns comes before refreshTurnFailures, which walks the views it makes.
    syncTurns();
    refreshEmptyState();
    refreshProposal();
    refreshReplying();
    refreshError();
    refreshTurnFailures();
    refreshQueue();
    refreshRevisionControl();
}

DiscussionTab::~DiscussionTab() = default;

// Turns a changed field into the refreshes that depend on it. The value is a Field passed as an
// int. The refreshes read the view model afresh, so running one more often than needed does no
// more than repeat its work. A new part of the tab needs its fields listed here, or it will keep
// its old look.
void DiscussionTab::onChanged(int value)
{
    switch (Field(value)) {
    case Field::conversationTurns:
        // Must run first: refreshTurnFailures goes through m_turnViews, and views made just now
        // have not been given their reply failure yet.
        syncTurns();
        refreshEmptyState();
        refreshError();
        refreshTurnFailures();
        break;
    case Field::conversationStreaming:
        refreshReplying();
        refreshRevisionControl();
        // The retry buttons depend on canRetryReply, which these two ask again, so a different
        // answer when a reply starts or ends is picked up.
        refreshError();
        refreshTurnFailures();
        break;
    case Field::replyFailures: refreshTurnFailures(); break;
    case Field::conversationError: refreshError(); break;
    case Field::draftProposal:
        refreshProposal();
        refreshRevisionControl();
        break;
    case Field::discussionQueue: refreshQueue(); break;
    case Field::reviewPhase:
    case Field::reviewResult: {
        if (Field(value) == Field::reviewPhase)
            refreshRevisionControl();
        // A pass is ready once it is reviewing with a result, whichever of
        // the two the view model sets first.
        const bool opens = DiscussionTabText::opensReviewSheet(m_wasReviewing, m_viewModel);
        // Updated only after opensReviewSheet has seen the old value; the other way round, the
        // step from not ready to ready would be lost. It is updated even while the tab is hidden.
        m_wasReviewing = m_viewModel.reviewPhase().kind == CompositionViewModel::ReviewPhase::Kind::reviewing &&
            m_viewModel.reviewResult();
        // A hidden tab does not raise the flag, so showEvent will not bring up a sheet for this
        // pass later. The review button can still open it.
        if (opens && isVisible())
            setShowingReviewSheet(true);
        break;
    }
    // These fields reach the bottom row alone. The same refresh also decides whether the
    // write-with-me control shows.
    case Field::editorBuffer:
    case Field::phase:
    case Field::workspace: refreshRevisionControl(); break;
    default: break;
    }
}

// ---- Turns ---------------------------------------------------------------------

CompositionTurnView *DiscussionTab::makeTurnView(CompositionTurn &turn)
{
    // The handlers below keep the turn's id and not its address, so a click looks the turn up in
    // the current list. The view is also entered in m_turnViewsByID here, which both paths of
    // syncTurns rely on.
    auto *view = new CompositionTurnView(turn, m_turnColumn->nextParent());
    const QUuid id = turn.id();
    connect(view, &CompositionTurnView::applyRevisionRequested, this, [this, id] { applyRevision(id); });
    connect(view, &CompositionTurnView::discardRevisionRequested, this, [this, id] { discardRevision(id); });
    connect(view, &CompositionTurnView::retryReplyRequested, this,
            [this, id] { CompositionMargin::retryReply(m_viewModel, id); });
    m_turnViewsByID.insert(id, view);
    watchSelections(view);
    return view;
}

// Brings the views in line with the view model's turns and keeps as many as it can. Afterwards
// m_turnViews has one view per turn in the same order, and m_turnViewsByID holds the same views by
// id.
void DiscussionTab::syncTurns()
{
    const QList<CompositionTurn *> &turns = m_viewModel.conversationTurns();
    const qsizetype before = m_turnViews.size();
    // Holds when the views so far match the start of the list, object for object. With views for
    // A, B, C and the list A, B, C, D, only D gets a new view. With the list A, C there are fewer
    // turns than views, so the other branch keeps A and C and drops B.
    bool appended = turns.size() >= before;
    for (qsizetype i = 0; appended && i < before; ++i)
        appended = &m_turnViews.at(i)->turn() == turns.at(i);

    if (appended) {
        // The usual change: turns added at the end. Earlier views stay as they are.
        for (qsizetype i = before; i < turns.size(); ++i) {
            CompositionTurnView *view = makeTurnView(*turns.at(i));
            m_turnColumn->append(view);
            m_turnViews.append(view);
        }
    } else {
        // Another list (another prompt, turns gone): keep the views of the
        // turns still listed, make the missing ones, drop the rest.
        QHash<QUuid, CompositionTurnView *> kept;
        for (CompositionTurnView *view : std::as_const(m_turnViews))
            kept.insert(view->turnID(), view);
        QList<CompositionTurnView *> next;
        QList<QWidget *> placed;
        next.reserve(turns.size());
        m_turnViewsByID.clear();
        for (CompositionTurn *turn : turns) {
            CompositionTurnView *view = kept.value(turn->id());
            // The same id is not enough: a view stays tied to the turn object it was made for.
            // When another object carries the id, a new view is made and the old one stays in
            // kept, to be dropped below.
            if (view && &view->turn() == turn) {
                kept.remove(turn->id());
                m_turnViewsByID.insert(turn->id(), view);
            } else {
                view = makeTurnView(*turn);
            }
            next.append(view);
            placed.append(view);
        }
        // What is left in kept has no place in the new list. It is hidden at once but deleted
        // later from the event loop, so a view whose own signal led here is not destroyed while it
        // is still running.
        for (CompositionTurnView *gone : std::as_const(kept)) {
            gone->hide();
            gone->deleteLater();
        }
        m_turnColumn->setViews(placed);
        m_turnViews = next;
    }
    // Hidden when empty, because a visible column without turns would still cost the outer layout
    // its spacing above the invitation.
    m_turnColumn->setVisible(!m_turnViews.isEmpty());
    // Follows the end only when the number of turns has changed. Going from A, B to A, C rebuilds
    // a view but leaves the scroll position alone.
    if (m_turnViews.size() != before && !m_turnViews.isEmpty()) {
        CompositionTurnView *last = m_turnViews.last();
        scrollToBottomOf(last);
        // A long turn takes its height once it has been measured off the main
        // thread: its bottom is followed again then.
        for (LongText *block : last->findChildren<LongText *>()) {
            // The connection stays after newer turns arrive, so the check lets a late measurement
            // scroll only while its view is still the last one. The guarded pointer covers a view
            // that has been deleted meanwhile.
            connect(block, &LongText::measured, this, [this, view = QPointer<CompositionTurnView>(last)] {
                if (view && !m_turnViews.isEmpty() && m_turnViews.last() == view)
                    scrollToBottomOf(view);
            });
        }
    }
}

void DiscussionTab::refreshTurnRecords(const QList<QUuid> &changedTurnIDs)
{
    for (const QUuid &id : changedTurnIDs) {
        if (CompositionTurnView *view = m_turnViewsByID.value(id))
            view->refresh();
    }
}

// Searches the current list and gives null once the turn has left it, so callers must check the
// result before use.
CompositionTurn *DiscussionTab::turnWithID(const QUuid &turnID) const
{
    for (CompositionTurn *turn : m_viewModel.conversationTurns()) {
        if (turn->id() == turnID)
            return turn;
    }
    return nullptr;
}

// Applies the turn's revision at once when revisionQuestion has nothing to ask, and otherwise
// leaves it to the alert's confirm button. Cancelling changes nothing.
void DiscussionTab::applyRevision(const QUuid &turnID)
{
    CompositionTurn *turn = turnWithID(turnID);
    if (!turn)
        return;
    const std::optional<CompositionMargin::RevisionQuestion> question =
        CompositionMargin::revisionQuestion(m_viewModel, *turn);
    if (!question) {
        m_viewModel.applyRevision(*turn);
        followAppliedRevision(turnID);
        return;
    }
    // Paragraph numbers name the draft the mentor saw: on a changed draft the
    // writer decides whether they still mean the same paragraphs.
    auto *alert = new AlertSheet(question->text, QString(), window());
    alert->setObjectName(QStringLiteral("replaceRevisionAlert"));
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->addButton(question->cancelLabel, AlertSheet::Role::cancel);
    QAbstractButton *replace = alert->addButton(question->confirmLabel, AlertSheet::Role::defaultAction);
    replace->setObjectName(QStringLiteral("replaceAnywayButton"));
    // The alert is opened without waiting, so the conversation may change before the answer. The
    // turn is therefore looked up again, and if it is gone nothing is applied.
    connect(replace, &QAbstractButton::clicked, this, [this, turnID] {
        if (CompositionTurn *current = turnWithID(turnID)) {
            CompositionMargin::applyRevision(m_viewModel, *current, true);
            followAppliedRevision(turnID);
        }
    });
    alert->open();
}

// Redraws the turn first, then reports success by the turn's own record: if the revision was not
// marked as applied, no signal goes out.
void DiscussionTab::followAppliedRevision(const QUuid &turnID)
{
    refreshTurnRecords({turnID});
    if (const CompositionTurn *turn = turnWithID(turnID); turn && turn->revisionApplied())
        emit revisionApplied();
}

void DiscussionTab::discardRevision(const QUuid &turnID)
{
    if (CompositionTurn *turn = turnWithID(turnID)) {
        DiscussionTabText::discardRevision(m_viewModel, *turn);
        refreshTurnRecords({turnID});
    }
}

// ---- The conversation's other items ----------------------------------------------

void DiscussionTab::refreshEmptyState()
{
    m_emptyState->setVisible(m_viewModel.conversationTurns().isEmpty());
}

void DiscussionTab::refreshProposal()
{
    const std::optional<CompositionViewModel::DraftProposal> &proposal = m_viewModel.draftProposal();
    m_proposalSlot->setVisible(proposal.has_value());
    // Compared by id, so changes within the same proposal update the slot's visibility but do not
    // pull the conversation away from where the writer is reading.
    const std::optional<QUuid> id = proposal ? std::optional(proposal->id) : std::nullopt;
    if (id == m_proposalID)
        return;
    m_proposalID = id;
    if (id)
        scrollToBottomOf(m_proposalSlot);
}

void DiscussionTab::refreshReplying()
{
    m_replying->setVisible(m_viewModel.conversationStreaming());
}

void DiscussionTab::refreshError()
{
    const std::optional<QString> &error = m_viewModel.conversationError();
    if (error)
        m_error->setText(*error);
    m_error->setVisible(error.has_value() && !error->isEmpty());
    // Decided apart from the message: the button follows canRetryReply even when there is no error
    // text to show.
    m_retry->setVisible(CompositionMargin::canRetryReply(m_viewModel));
}

void DiscussionTab::refreshTurnFailures()
{
    // Failed replies the writer has written past; the newest shows under
    // the conversation.
    const QList<CompositionViewModel::ReplyFailure> &failures = m_viewModel.replyFailures();
    // Goes through all the views, not just the failed ones, so a failure that has left the list is
    // cleared from its view by the nullopt. If several failures name the same turn, the first in
    // the list counts.
    for (CompositionTurnView *view : std::as_const(m_turnViews)) {
        const QUuid id = view->turnID();
        const auto failure = std::find_if(failures.cbegin(), failures.cend(),
                                          [&](const auto &listed) { return listed.ask.writerTurnID == id; });
        view->setReplyFailure(failure == failures.cend() ? std::nullopt : std::optional(failure->sentence),
                              CompositionMargin::canRetryReply(m_viewModel, id));
    }
}

void DiscussionTab::refreshQueue()
{
    // The tray's own top rule stands in for the divider while it shows.
    m_presenceDivider->setVisible(m_viewModel.discussionQueue().isEmpty());
}

void DiscussionTab::refreshRevisionControl()
{
    const RevisionControl control = DiscussionTabText::revisionControl(m_viewModel);
    m_draftButton->setVisible(control.kind == RevisionControl::Kind::draftRevision);
    if (control.kind == RevisionControl::Kind::draftRevision) {
        m_draftButton->setEnabled(control.enabled);
        m_draftButton->setToolTip(control.toolTip);
    }
    m_reviewButton->setVisible(control.kind == RevisionControl::Kind::reviewRevision);
    if (control.kind == RevisionControl::Kind::reviewRevision)
        m_reviewButton->setToolTip(control.toolTip);
    m_generatingRow->setVisible(control.kind == RevisionControl::Kind::generating);
    m_failureRow->setVisible(control.kind == RevisionControl::Kind::failed);
    // The failure row's own flexible space replaces the one after the control.
    m_controlPlace->setStretch(m_controlPlace->count() - 1, control.kind == RevisionControl::Kind::failed ? 0 : 1);
    if (control.kind == RevisionControl::Kind::failed) {
        m_failureMessage->setText(control.text);
        m_failureMessage->setToolTip(control.text);
    }
    // isVisibleTo asks whether the slot would show if the tab did. With isVisible, a tab in the
    // background would count the slot as hidden and refresh the control each time.
    if (const bool shows = DiscussionTabText::showsWriteWithMe(m_viewModel);
        shows != m_writeWithMeSlot->isVisibleTo(this)) {
        m_writeWithMeSlot->setVisible(shows);
        m_writeWithMe->refresh();
    }
}

// ---- Scrolling -------------------------------------------------------------------

void DiscussionTab::scrollToBottomOf(QWidget *item)
{
    // Once the column has laid the item out: its bottom edge on the bottom
    // of the visible area.
    QPointer<QWidget> target(item);
    // Waits for the event loop, since a view just added has no geometry yet. The item may be
    // deleted before then, hence the guarded pointer.
    QTimer::singleShot(0, this, [this, target] {
        if (!target)
            return;
        // Layout requests travel up one widget per pass: column, content, scroll area.
        for (int pass = 0; pass < 3; ++pass)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QScrollBar *bar = m_scroll->verticalScrollBar();
        const int bottom = target->mapTo(m_content, QPoint(0, target->height())).y();
        // With a viewport 400 high, an item ending at 1000 gives 600, which puts its bottom edge
        // on the viewport's. An item ending at 300 gives -100 and is held at the bar's minimum, so
        // short conversations stay at the top.
        const int value = std::clamp(bottom - m_scroll->viewport()->height(), bar->minimum(), bar->maximum());
        // Jumps when motion is reduced, and also while the tab is hidden, where nobody would see
        // the movement.
        if (reduceMotion() || !isVisible()) {
            bar->setValue(value);
            return;
        }
        auto *animation = new QPropertyAnimation(bar, "value", bar);
        animation->setDuration(250);
        animation->setEasingCurve(QEasingCurve::InOutQuad);
        animation->setStartValue(bar->value());
        animation->setEndValue(value);
        animation->start(QAbstractAnimation::DeleteWhenStopped);
    });
}

// Connects the long texts found below the holder at this moment; blocks added later need a call of
// their own. Calling it twice for one holder would connect its blocks twice.
void DiscussionTab::watchSelections(QWidget *holder)
{
    for (LongText *block : holder->findChildren<LongText *>()) {
        connect(block, &LongText::selectionTaken, this, [this, block] { clearSelectionsBeside(block); });
        connect(block, &LongText::caretMoved, this,
                [this, block](const QRect &caret) { keepCaretInView(block, caret); });
    }
}

// Leaves one selection in the whole conversation. The blocks are searched for anew each time, so
// turns added since are covered too.
void DiscussionTab::clearSelectionsBeside(const LongText *block)
{
    for (LongText *other : m_content->findChildren<LongText *>()) {
        if (other != block)
            other->clearSelection();
    }
}

void DiscussionTab::keepCaretInView(const LongText *block, const QRect &caret)
{
    // A line of room around the caret, as text boxes keep.
    const QPoint centre = block->mapTo(m_content, caret.center());
    // The caret comes in the block's coordinates and is mapped to the content first. The margin
    // counts from the caret's centre: a caret 16 high centred at 500 keeps about 484 to 516 in
    // view.
    m_scroll->ensureVisible(centre.x(), centre.y(), 0, caret.height());
}

// ---- Presence, focus and the review sheet ---------------------------------------

void DiscussionTab::askTheMentor()
{
    // When someone listens, the request is theirs to carry out and the tab does nothing more, so
    // the invocation is not done twice.
    if (isSignalConnected(QMetaMethod::fromSignal(&DiscussionTab::askTheMentorRequested))) {
        emit askTheMentorRequested();
        return;
    }
    // Standing alone (no margin around it): do what the invocation does.
    m_viewModel.selectMarginTab(CompositionViewModel::MarginTab::discussion);
    // Focus is taken on the next turn of the event loop, once the direct handlers of the tab
    // change have run.
    QTimer::singleShot(0, this, [this] { focusMessageField(); });
}

void DiscussionTab::focusMessageField()
{
    m_composer->focusMessageField();
}

// The one way to open or close the sheet. The early return ends the loop that closing makes:
// closing the sheet emits finished, whose handler calls this again with false, and by then the
// flag is already down.
void DiscussionTab::setShowingReviewSheet(bool showing)
{
    if (m_showingReviewSheet == showing)
        return;
    m_showingReviewSheet = showing;
    emit showingReviewSheetChanged(showing);
    if (showing)
        presentReviewSheetIfAsked();
    else if (m_reviewSheet)
        m_reviewSheet->close();
}

void DiscussionTab::showEvent(QShowEvent *event)
{
    // Catches up on a sheet that was asked for while the tab was hidden. It is opened from the
    // event loop, after the show event has been handled.
    QWidget::showEvent(event);
    if (m_showingReviewSheet)
        QTimer::singleShot(0, this, [this] { presentReviewSheetIfAsked(); });
}

// Can be called at any time: it opens a sheet only when one is asked for, none is open, the tab is
// visible and there is a result to show.
void DiscussionTab::presentReviewSheetIfAsked()
{
    if (!m_showingReviewSheet || m_reviewSheet || !isVisible())
        return;
    if (!m_viewModel.reviewResult())
        return;
    auto *sheet = new ReviewChangesSheet(m_viewModel, roomLook::green(), window());
    sheet->setObjectName(QStringLiteral("reviewChangesSheet"));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_reviewSheet = sheet;
    // Its actions and its close mark all end here: the flag goes down.
    connect(sheet, &QDialog::finished, this, [this] {
        // Cleared before the flag goes down, because setShowingReviewSheet(false) would otherwise
        // call close on the sheet that is just finishing. The sheet deletes itself on close, and
        // clearing this also lets the next one open.
        m_reviewSheet = nullptr;
        setShowingReviewSheet(false);
    });
    sheet->open();
}

} // namespace scrivet
