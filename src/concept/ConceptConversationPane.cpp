/*
 * Builds the conversation side of the concept room: a header, a band with the prompt and
 * objective, and a body that shows either a failure or the transcript with its composer. The fixed
 * widgets are made once in the constructor, and refresh then sets their texts, looks and
 * visibility from the view model when its signals fire. Turns and opener text have paths of their
 * own, which can add to what is shown without rebuilding it. The writer's actions go the other
 * way, as calls on the view model. Scroll following, the focus to give back and the row of the
 * head-to button are remembered between calls.
 */
#include "concept/ConceptConversationPane.h"

#include "concept/ConceptComposer.h"
#include "concept/ConversationTurnView.h"
#include "concept/DiscoveryDepthIndicator.h"
#include "concept/OpenerStreamingMessage.h"
#include "concept/TransitionCard.h"
#include "concept/core/ConceptViewModel.h"
#include "core/Clock.h"
#include "design/BusyIndicator.h"
#include "design/FramedBox.h"
#include "design/MenuPlacement.h"
#include "design/PlainScrollArea.h"
#include "design/RuleLine.h"
#include "design/ShowRestoredText.h"
#include "design/StyledLabel.h"
#include "design/SymbolPainter.h"
#include "design/Transitions.h"
#include "design/core/TextStyles.h"
#include "discovery/PastedDraft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "shell/parts/ModePill.h"
#include "shell/parts/RoomButton.h"
#include "shell/parts/RoomColors.h"
#include "workspace/MentorPresenceController.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace scrivet {

using namespace detail;

namespace {

// A plain area in one colour.
class Fill final : public QWidget {
public:
    explicit Fill(QColor color, QWidget *parent = nullptr) : QWidget(parent), m_color(std::move(color)) { }

protected:
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), m_color); }

private:
    QColor m_color;
};

// The exclamation triangle before the failure's sentence.
class WarningMark final : public QWidget {
public:
    explicit WarningMark(QWidget *parent = nullptr) : QWidget(parent) { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, Symbol::exclamationmarkTriangle, rect(), RoomColors::amber());
    }
};

// The common base of the small outlined buttons. Go deeper and Recenter use it as it is, while Try
// again and the redraft button copy it and override some fields, so a change here can reach all
// four.
RoomButton::Look chipLook(Symbol symbol)
{
    RoomButton::Look look;
    look.style = TextStyles::sans(11, QFont::Medium);
    look.text = RoomColors::ink(0.55);
    look.stroke = RoomColors::ink(0.2);
    look.radius = 2;
    look.padding = {10, 6, 10, 6};
    look.symbol = symbol;
    look.spacing = 5;
    return look;
}

// The look for both states of the send button. refresh passes the same flag here and to
// setEnabled, so the faint ink and stroke go together with a button that cannot be pressed.
RoomButton::Look sendLook(bool live)
{
    RoomButton::Look look;
    look.style = TextStyles::sans(13, QFont::Medium);
    look.text = RoomColors::ink(live ? 0.7 : 0.3);
    look.disabledText = RoomColors::ink(0.3);
    look.stroke = RoomColors::ink(live ? 0.3 : 0.15);
    look.radius = -1;
    look.symbol = Symbol::arrowRight;
    look.symbolSize = 13;
    look.padding = {9.5, 9.5, 9.5, 9.5};
    return look;
}

} // namespace

// The view model is kept by reference and called from the connections made here, so it must
// outlive the pane. presence may be null.
ConceptConversationPane::ConceptConversationPane(ConceptViewModel &viewModel, Project &project,
                                                 MentorPresenceController *presence, const Clock &clock,
                                                 std::function<void(Project &, QWidget *)> openMaterialMap,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_project(project)
    , m_presence(presence)
    , m_clock(clock)
    , m_openMaterialMap(std::move(openMaterialMap))
{
    setObjectName(QStringLiteral("conceptConversationPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Header.
    auto *header = new QHBoxLayout;
    header->setContentsMargins(48, 24, 48, 8);
    header->addWidget(styledLabel(QStringLiteral("Conversation"), TextStyles::tracked(11, QFont::DemiBold, 1.0),
                                  RoomColors::ink(0.5), false, this));
    header->addStretch(1);
    m_depth = new DiscoveryDepthIndicator(this);
    header->addWidget(m_depth);
    header->addSpacing(12);
    // Without a presence controller the pill shows listening and stays there, since modeChanged is
    // connected only when there is one.
    m_modePill = new ModePill(presence ? presence->mode() : MentorPresenceMode::listening, this);
    header->addWidget(m_modePill);
    column->addLayout(header);

    // Working toward.
    m_band = new QWidget(this);
    // The fill and the rule below it share m_band as their parent, so refresh hides both by hiding
    // one widget.
    auto *bandOuter = new QVBoxLayout(m_band);
    bandOuter->setContentsMargins(0, 0, 0, 0);
    bandOuter->setSpacing(0);
    auto *bandFill = new Fill(RoomColors::paper(0.6), m_band);
    auto *band = new QVBoxLayout(bandFill);
    band->setContentsMargins(40, 10, 40, 10);
    band->setSpacing(6);
    band->addWidget(styledLabel(QStringLiteral("WORKING TOWARD"), TextStyles::tracked(10, QFont::DemiBold, 1.2),
                                RoomColors::ink(0.45), false, bandFill));
    auto *promptRow = new QHBoxLayout;
    promptRow->setSpacing(6);
    m_bandPromptTitle = styledLabel(QStringLiteral("Prompt:"), TextStyles::sans(12, QFont::Medium), RoomColors::amber(),
                                    false, bandFill);
    promptRow->addWidget(m_bandPromptTitle, 0, Qt::AlignTop);
    m_bandPrompt = styledLabel(QString(), TextStyles::sans(13), RoomColors::ink(0.75), true, bandFill);
    // The italic is set on a copy of the label's own font, which keeps the family and size the
    // style gave it.
    QFont italic = m_bandPrompt->font();
    italic.setItalic(true);
    m_bandPrompt->setFont(italic);
    m_bandPrompt->setObjectName(QStringLiteral("workingTowardPrompt"));
    promptRow->addWidget(m_bandPrompt, 1);
    band->addLayout(promptRow);
    m_bandObjective = styledLabel(QString(), TextStyles::sans(13), RoomColors::ink(0.7), true, bandFill);
    m_bandObjective->setObjectName(QStringLiteral("workingTowardObjective"));
    band->addWidget(m_bandObjective);
    bandOuter->addWidget(bandFill);
    bandOuter->addWidget(new RuleLine(RoomColors::rule(0.4), m_band));
    column->addWidget(m_band);

    // The body: the failure, or the interview and the composer.
    m_body = new QStackedLayout;
    m_errorState = new QWidget(this);
    auto *errorColumn = new QVBoxLayout(m_errorState);
    errorColumn->addStretch(1);
    auto *errorRow = new QHBoxLayout;
    errorRow->addStretch(1);
    errorRow->addWidget(new WarningMark(m_errorState));
    m_errorMessage = styledLabel(QString(), TextStyles::sans(13), RoomColors::ink(0.75), true, m_errorState);
    m_errorMessage->setObjectName(QStringLiteral("conceptFailure"));
    // This width is also the cap refresh uses when it sets the label's minimum width, so the
    // number stands in one place.
    m_errorMessage->setMaximumWidth(520);
    errorRow->addWidget(m_errorMessage);
    errorRow->addStretch(1);
    errorColumn->addLayout(errorRow);
    errorColumn->addSpacing(10);
    RoomButton::Look tryLook = chipLook(Symbol::arrowClockwise);
    tryLook.style = TextStyles::sans(12, QFont::Medium);
    tryLook.text = RoomColors::paper();
    tryLook.fill = RoomColors::deepGreen();
    tryLook.stroke = Qt::transparent;
    tryLook.radius = 4;
    tryLook.padding = {14, 8, 14, 8};
    m_tryAgain = new RoomButton(QStringLiteral("Try again"), tryLook, m_errorState);
    m_tryAgain->setObjectName(QStringLiteral("conceptTryAgain"));
    connect(m_tryAgain, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::tryAgain);
    errorColumn->addWidget(m_tryAgain, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    m_body->addWidget(m_errorState);

    m_main = new QWidget(this);
    auto *mainColumn = new QVBoxLayout(m_main);
    mainColumn->setContentsMargins(0, 0, 0, 0);
    mainColumn->setSpacing(0);
    m_scroll = plainScrollArea(QStringLiteral("conceptTranscript"), m_main);
    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(48, 8, 48, 24);
    contentColumn->setSpacing(28);
    // The turns have a layout of their own inside the content column. rebuildTurns can empty it
    // completely without touching the opener and the card slot below.
    m_turns = new QVBoxLayout;
    m_turns->setContentsMargins(0, 0, 0, 0);
    m_turns->setSpacing(28);
    contentColumn->addLayout(m_turns);
    m_opener = new OpenerStreamingMessage(content);
    contentColumn->addWidget(m_opener);
    // The slot keeps the card's place after the opener. refreshTransitionCard deletes and makes
    // cards inside it, and hides it when there is no card.
    m_cardSlot = new QWidget(content);
    auto *cardColumn = new QVBoxLayout(m_cardSlot);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->addWidget(m_cardSlot);
    // Takes up the spare height, so a short transcript stands at the top instead of spreading over
    // the area.
    contentColumn->addStretch(1);
    // The scroll area owns content from here on. It also turns on autoFillBackground for the
    // widget it is given, so the value set above does not last past this call.
    m_scroll->setWidget(content);
    // The transcript keeps to its latest turn while the writer reads there:
    // it opens on it, and follows new turns and wrapping as they grow it.
    QScrollBar *bar = m_scroll->verticalScrollBar();
    // Within 4 units of the bottom counts as being there: with a maximum of 500, a value of 496
    // follows and 495 does not. When the content grows, the range changes but the value stays, so
    // the flag still tells where the reader was before the growth, which is what the rangeChanged
    // handler needs.
    connect(bar, &QScrollBar::valueChanged, this,
            [this, bar](int value) { m_followsEnd = value >= bar->maximum() - 4; });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_followsEnd)
            bar->setValue(maximum);
    });
    // The scroll area paints its widget by default; the pane's own colour shows through.
    content->setAutoFillBackground(false);
    mainColumn->addWidget(m_scroll, 1);
    mainColumn->addWidget(new RuleLine(RoomColors::rule(0.6), m_main));

    auto *composerArea = new Fill(RoomColors::paper(), m_main);
    auto *composerColumn = new QVBoxLayout(composerArea);
    composerColumn->setContentsMargins(48, 18, 48, 18);
    composerColumn->setSpacing(10);
    auto *frame = new FramedBox(4, RoomColors::palePaper(), RoomColors::ink(0.18), 0.5, composerArea);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    m_composer = new ConceptComposer(frame);
    frameLayout->addWidget(m_composer);
    composerColumn->addWidget(frame);
    // canSubmit is asked at the moment of sending, so the keyboard obeys the same condition that
    // enables the send button in refresh. A false return tells the composer that nothing was sent.
    m_composer->setSend([model = &m_viewModel] {
        if (!model->canSubmit())
            return false;
        model->submitWriterTurn();
        return true;
    });
    // Typed text goes to the view model first. Its pendingWriterResponseChanged then leads to
    // refresh, which hands the model's text back to the composer and updates the hint and the send
    // button. The view model's copy is the one the rest of the pane reads.
    connect(m_composer, &QPlainTextEdit::textChanged, this,
            [this] { m_viewModel.setPendingWriterResponse(m_composer->toPlainText()); });

    m_composerArea = composerArea;
    auto *actions = new QHBoxLayout;
    // Kept because placeHeadTo measures this row and moves the head-to button in and out of it.
    m_actions = actions;
    actions->setSpacing(0);
    m_hint = styledLabel(QStringLiteral("\u21e7\u21a9 for line break"), TextStyles::tracked(10, QFont::DemiBold, 0.6),
                         RoomColors::ink(0.35), false, composerArea);
    actions->addWidget(m_hint);
    m_reading = new QWidget(composerArea);
    auto *readingRow = new QHBoxLayout(m_reading);
    readingRow->setContentsMargins(0, 0, 0, 0);
    readingRow->setSpacing(6);
    readingRow->addWidget(new BusyIndicator(m_reading, 12, RoomColors::ink(0.45)));
    QLabel *reading = styledLabel(QStringLiteral("Scrivet is reading\u2026"), TextStyles::sans(11),
                                  RoomColors::ink(0.45), false, m_reading);
    reading->setObjectName(QStringLiteral("scrivetIsReading"));
    readingRow->addWidget(reading);
    actions->addWidget(m_reading);
    actions->addStretch(1);

    RoomButton::Look moveOnLook;
    moveOnLook.style = TextStyles::sans(11, QFont::Medium);
    moveOnLook.text = RoomColors::brown();
    moveOnLook.stroke = RoomColors::brown(0.35);
    moveOnLook.padding = {10, 6, 10, 6};
    moveOnLook.symbol = Symbol::chevronRight;
    moveOnLook.symbolSize = 9;
    moveOnLook.symbolTrailing = true;
    moveOnLook.spacing = 5;
    m_moveOn = new RoomButton(QStringLiteral("Take it to the page"), moveOnLook, composerArea);
    m_moveOn->setObjectName(QStringLiteral("takeItToThePage"));
    m_moveOn->setToolTip(
        QStringLiteral("Move to Composition whenever you're ready. The conversation and your notes stay here."));
    connect(m_moveOn, &QAbstractButton::clicked, this, [this] {
        // The menu is made anew at each click, so that the pasted draft and the route title in it
        // are current. It is a child of the pane, and without WA_DeleteOnClose used menus would
        // pile up until the pane is destroyed.
        QMenu *menu = makeMoveOnMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        popUpMenu(menu, m_moveOn);
    });
    actions->addWidget(m_moveOn);
    actions->addSpacing(4);

    m_goDeeper = new RoomButton(QStringLiteral("Go deeper"), chipLook(Symbol::arrowDown), composerArea);
    m_goDeeper->setObjectName(QStringLiteral("goDeeper"));
    connect(m_goDeeper, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::goDeeper);
    actions->addWidget(m_goDeeper);
    actions->addSpacing(4);
    m_recenter = new RoomButton(QStringLiteral("Recenter"), chipLook(Symbol::circle), composerArea);
    m_recenter->setObjectName(QStringLiteral("recenter"));
    m_recenter->setToolTip(QStringLiteral("Ask Scrivet to pause and synthesize what you've said so far"));
    connect(m_recenter, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::recenter);
    actions->addWidget(m_recenter);
    actions->addSpacing(4);

    // The button shows a symbol and no text, so the accessible name is what a screen reader has to
    // go by. It starts out not live; refresh at the end of the constructor sets its real state.
    m_send = new RoomButton(QString(), sendLook(false), composerArea);
    m_send->setObjectName(QStringLiteral("conceptSend"));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setToolTip(QStringLiteral("Send (Return)"));
    connect(m_send, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::submitWriterTurn);
    actions->addWidget(m_send);

    RoomButton::Look redraftLook = chipLook(Symbol::arrowClockwise);
    redraftLook.style = TextStyles::sans(12, QFont::Medium);
    redraftLook.text = RoomColors::ink(0.7);
    redraftLook.stroke = RoomColors::ink(0.25);
    redraftLook.radius = 4;
    redraftLook.padding = {14, 8, 14, 8};
    redraftLook.spacing = 6;
    // The label comes from the view model and is filled in by refresh, as is that of the head-to
    // button below.
    m_redraft = new RoomButton(QString(), redraftLook, composerArea);
    m_redraft->setObjectName(QStringLiteral("redraftFromConcept"));
    m_redraft->setToolTip(QStringLiteral("Generate a fresh draft from this conversation as it now stands. Your current "
                                         "draft is preserved in Versions."));
    connect(m_redraft, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::redraftFromConcept);
    actions->addSpacing(4);
    actions->addWidget(m_redraft);
    // Stands in for the redraft button: refresh shows one of the two when there is a draft, and
    // neither when there is none.
    m_redraftNotice = styledLabel(QStringLiteral("Re-draft from Concept is off for pieces over 2,000 words \u2014 it "
                                                 "would write a much shorter draft."),
                                  TextStyles::sans(11), RoomColors::ink(0.5), true, composerArea);
    m_redraftNotice->setObjectName(QStringLiteral("redraftNotice"));
    m_redraftNotice->setMaximumWidth(300);
    actions->addWidget(m_redraftNotice);

    RoomButton::Look headLook;
    headLook.style = TextStyles::sans(12, QFont::Medium);
    headLook.text = RoomColors::paper();
    headLook.fill = RoomColors::deepGreen();
    headLook.padding = {14, 8, 14, 8};
    headLook.symbol = Symbol::arrowRight;
    headLook.symbolTrailing = true;
    m_headTo = new RoomButton(QString(), headLook, composerArea);
    m_headTo->setObjectName(QStringLiteral("headToNextRoom"));
    m_headTo->setToolTip(QStringLiteral("Save your Discovery transcript and move on to drafting"));
    connect(m_headTo, &QAbstractButton::clicked, &m_viewModel, &ConceptViewModel::headToNextRoom);
    actions->addSpacing(4);
    actions->addWidget(m_headTo);
    composerColumn->addLayout(actions);
    // The second row for the head-to button, empty while the button fits beside the other actions.
    // The stretch in front pushes the button to the right edge when it moves here.
    m_headRow = new QHBoxLayout;
    m_headRow->setSpacing(0);
    m_headRow->addStretch(1);
    composerColumn->addLayout(m_headRow);
    // Whether the head-to button fits depends on the width of this area. Its resize events go to
    // the area and not to the pane, so the pane has to watch them.
    composerArea->installEventFilter(this);
    mainColumn->addWidget(composerArea);
    m_body->addWidget(m_main);
    column->addLayout(m_body, 1);

    // A reload replaces all turn views, while an appended turn or opener batch adds to what is
    // there. These have slots of their own because refresh does not touch the turns.
    connect(&m_viewModel, &ConceptViewModel::visibleTurnsReloaded, this, &ConceptConversationPane::rebuildTurns);
    connect(&m_viewModel, &ConceptViewModel::turnAppended, this, &ConceptConversationPane::appendTurn);
    connect(&m_viewModel, &ConceptViewModel::inflightOpenerAppended, this, &ConceptConversationPane::appendOpener);
    // These signals share one slot, which reads the state it needs from the view model and so does
    // not have to know which of them fired. The list compiles only while the signals have the same
    // signature.
    for (auto signal : {&ConceptViewModel::stateChanged, &ConceptViewModel::inflightChanged,
                        &ConceptViewModel::transitionChanged, &ConceptViewModel::notesChanged,
                        &ConceptViewModel::deepeningChanged, &ConceptViewModel::pendingWriterResponseChanged})
        connect(&m_viewModel, signal, this, &ConceptConversationPane::refresh);
    if (presence)
        connect(presence, &MentorPresenceController::modeChanged, this,
                [this] { m_modePill->setMode(m_presence->mode()); });
    // The connections report later changes only, so what the view model already holds is shown
    // here.
    rebuildTurns();
    refresh();
}

// Passes the event on to the base class after reacting, so the composer area still handles its own
// resize.
bool ConceptConversationPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_composerArea && event->type() == QEvent::Resize)
        placeHeadTo();
    return QWidget::eventFilter(watched, event);
}

// Puts the head-to button in the actions row when it fits there at full width, and otherwise in
// the row below. With 600 available and 480 taken by the others, a button of 140 needs 620 and
// moves down; once the area offers 620 it moves back up.
void ConceptConversationPane::placeHeadTo()
{
    const QMargins margins = m_composerArea->layout()->contentsMargins();
    const int available = m_composerArea->width() - margins.left() - margins.right();
    const bool inRow = m_actions->indexOf(m_headTo) >= 0;
    int others = m_actions->minimumSize().width();
    // The row's minimum includes the button while it is in the row and not hidden. Taking it out
    // gives the same figure for either position; otherwise the button's own place would sway the
    // answer and it could jump back and forth.
    if (inRow && !m_headTo->isHidden())
        others -= m_headTo->minimumSizeHint().width();
    // A hidden button counts as fitting, so it waits in the actions row. The others are taken at
    // their minimum but the button at its full size hint, which keeps its label from being
    // squeezed.
    const bool fits = m_headTo->isHidden() || others + m_headTo->sizeHint().width() <= available;
    // Moving the button changes the layouts and can resize the area, which leads back here through
    // the event filter. Doing nothing when the place is already right ends that round.
    if (fits == inRow)
        return;
    if (fits) {
        m_headRow->removeWidget(m_headTo);
        m_actions->addWidget(m_headTo);
    } else {
        m_actions->removeWidget(m_headTo);
        m_headRow->addWidget(m_headTo);
    }
}

// Builds the menu from the view model's present state and connects its entries straight to the
// view model. The pane is the parent, but the caller decides when the menu goes.
QMenu *ConceptConversationPane::makeMoveOnMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("moveOnMenu"));
    // The entry for the writer's own draft comes first and exists only when there is a pasted
    // draft; the separator is added with it, so the menu never opens with a bare line.
    if (const std::optional<QString> draft = m_viewModel.pastedDraft()) {
        QAction *bring = menu->addAction(QStringLiteral("Bring my draft \u2014 \u201c") +
                                         PastedDraft::pastedDraftLabel(*draft) + QStringLiteral("\u201d"));
        connect(bring, &QAction::triggered, &m_viewModel, &ConceptViewModel::bringMyDraft);
        menu->addSeparator();
    }
    connect(menu->addAction(m_viewModel.moveOnRouteTitle()), &QAction::triggered, &m_viewModel,
            &ConceptViewModel::headToNextRoom);
    connect(menu->addAction(QStringLiteral("Start on an empty page")), &QAction::triggered, &m_viewModel,
            &ConceptViewModel::startOnEmptyPage);
    return menu;
}

void ConceptConversationPane::rebuildTurns()
{
    // takeAt hands the layout item over to the caller, and deleting the item does not delete its
    // widget, so both are deleted.
    while (QLayoutItem *item = m_turns->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The callback captures the turn's id by value, so a pinned passage is tied to its turn
    // without holding the turn's pointer.
    for (InterviewTurn *turn : m_viewModel.visibleTurns())
        m_turns->addWidget(new ConversationTurnView(*turn, m_clock, [this, id = turn->id()](const QString &passage) {
            m_viewModel.pinPassage(passage, id, std::nullopt);
        }));
    // The pane opens on its latest turn; a reload that changes the number
    // of turns scrolls there as a new turn does.
    const int count = int(m_viewModel.visibleTurns().size());
    // The first build jumps to the end. After that, with 4 turns shown, a reload that again gives
    // 4 jumps too, while one that gives 6 eases there.
    const bool moves = m_built && count != m_shownTurnCount;
    m_shownTurnCount = count;
    m_built = true;
    scrollToEnd(moves);
}

// Adds one view and leaves the existing ones alone. The view is made as in rebuildTurns, so a
// change to how turns are shown or pinned belongs in both places.
void ConceptConversationPane::appendTurn(InterviewTurn *turn)
{
    m_turns->addWidget(new ConversationTurnView(*turn, m_clock, [this, id = turn->id()](const QString &passage) {
        m_viewModel.pinPassage(passage, id, std::nullopt);
    }));
    // Keeps the count in step, so that a later reload of the same turns is not taken for a new
    // turn and eased to.
    m_shownTurnCount = int(m_viewModel.visibleTurns().size());
    scrollToEnd(true);
}

void ConceptConversationPane::scrollToEnd(bool animated)
{
    // While the transcript eases to a new turn it does not jump with the
    // growth the turn's layout brings; the ease aims at the bottom as it is
    // at each step, and following resumes once it is there.
    m_followsEnd = !animated;
    // After the new turn has been laid out.
    QTimer::singleShot(0, this, [this, animated] {
        QScrollBar *bar = m_scroll->verticalScrollBar();
        // Read inside the deferred call, so the ease starts from where the bar stands after the
        // layout and not from where it was when the turn came.
        const int from = bar->value();
        // The platform's default animation: 0.35 s ease-in-out.
        transitions::ease(this, "transcriptScroll", 0.0, 1.0, animated ? 350 : 0, QEasingCurve::InOutQuad,
                          [this, bar, from](double at) {
                              // Set by hand because valueChanged is not emitted when the bar
                              // already stands at its maximum, and following would then stay off.
                              if (at >= 1.0)
                                  m_followsEnd = true;
                              // The maximum is read again at each step. From 100 with a maximum of
                              // 500, the halfway point is 300; if the content has grown to 700 by
                              // then it is 400, and the last step lands on 700.
                              bar->setValue(from + int(std::lround(at * (bar->maximum() - from))));
                          });
    });
}

// Brings the card in line with the view model: no card when none is to be shown, and otherwise the
// present one for as long as its key holds.
void ConceptConversationPane::refreshTransitionCard()
{
    if (!m_viewModel.showsTransitionCard()) {
        delete m_card;
        m_card = nullptr;
        m_cardKey.clear();
        m_cardSlot->hide();
        return;
    }
    // refresh also runs when the pending answer changes, so the card is rebuilt only when its
    // explanation or the number of prompts differs. An explanation "Ready" with 3 prompts gives
    // "Ready3"; a fourth prompt gives "Ready4" and a new card.
    const QString key = m_viewModel.transitionExplanation() + QString::number(m_project.prompts().size());
    if (!m_card || key != m_cardKey) {
        delete m_card;
        m_card = new TransitionCard(m_viewModel, m_project, m_openMaterialMap, m_cardSlot);
        m_cardSlot->layout()->addWidget(m_card);
        m_cardKey = key;
    }
    m_cardSlot->show();
}

// Acts only when the state really changes. refresh calls this often, and without the early return
// each call would record the focus anew or try to take it.
void ConceptConversationPane::setComposerOpen(bool open)
{
    if (open == m_composer->isEnabled())
        return;
    if (!open) {
        // Disabled before the focus is read: Qt moves the focus away at this call, and what is
        // remembered must be where it landed, not the composer itself.
        m_composer->setEnabled(false);
        // Where focus stands while the mentor speaks (Qt moves it on from a
        // disabled composer).
        m_focusWhileClosed = QApplication::focusWidget();
        m_composerAwaitsFocus = true;
        return;
    }
    m_composer->setEnabled(true);
    // The writer has put focus elsewhere when it is in another window, or in
    // another field they can type in.
    QWidget *focus = QApplication::focusWidget();
    // The widget remembered at closing is exempt even if it takes text, because Qt put the focus
    // there and not the writer. With no focus widget at all, nothing counts as elsewhere.
    const bool elsewhere = focus && focus != m_focusWhileClosed.data() &&
        (focus->window() != window() || focus->testAttribute(Qt::WA_InputMethodEnabled));
    // A pane that is not visible does not take focus, which covers the first refresh from the
    // constructor.
    if (m_composerAwaitsFocus && !elsewhere && isVisible())
        m_composer->setFocus(Qt::OtherFocusReason);
    // Cleared even when the focus was left alone, so a later refresh cannot pull the writer back;
    // closing the composer sets it again.
    m_composerAwaitsFocus = false;
    m_focusWhileClosed = nullptr;
}

void ConceptConversationPane::appendOpener(const QString &added)
{
    // A message that followed every batch holds all the text but what was
    // just added; one that missed a batch takes the whole text again.
    if (m_opener->contentLength() + added.size() != m_viewModel.inflightOpenerBody().size()) {
        // With 40 characters shown and 5 added, a body of 45 is simply appended to. A message
        // holding 30 would reach 35, so it takes this way and gets the whole text.
        showOpener();
        return;
    }
    // The anchor is passed with each batch, since it can change while the text streams.
    m_opener->appendContent(added, m_viewModel.activePromptAnchor());
    m_opener->setVisible(openerShown());
}

// Text alone is not enough: outside the two opener phases, a body that is still there stays
// hidden.
bool ConceptConversationPane::openerShown() const
{
    using FirstTurnPhase = ConceptViewModel::FirstTurnPhase;
    const FirstTurnPhase first = m_viewModel.firstTurnPhase();
    return !m_viewModel.inflightOpenerBody().isEmpty() &&
        (first == FirstTurnPhase::openerStreaming || first == FirstTurnPhase::openerFirstSentenceComplete);
}

// Brings the message in line with the view model without a batch to go by. A message that is not
// to be shown is emptied, so the next batch finds its length wrong and sets the whole text.
void ConceptConversationPane::showOpener()
{
    const QString &body = m_viewModel.inflightOpenerBody();
    const bool shown = openerShown();
    // The text only grows while an opener streams, and is emptied between
    // openers: a message as long as the text holds the same text, and only
    // the anchor may have changed.
    if (m_opener->contentLength() != body.size())
        m_opener->setContent(shown ? body : QString(), m_viewModel.activePromptAnchor());
    else if (shown)
        m_opener->appendContent(QString(), m_viewModel.activePromptAnchor());
    m_opener->setVisible(shown);
}

// Sets the pane's state from the view model in one pass, apart from the turn views. It runs often,
// including on changes to the pending answer, so costly steps such as the card and the opener
// check first whether anything differs.
void ConceptConversationPane::refresh()
{
    using TurnState = ConceptViewModel::TurnState;
    using FirstTurnPhase = ConceptViewModel::FirstTurnPhase;
    const DiscoveryDepthSignal depth = m_viewModel.depthSignal();
    m_depth->setSignal(depth);
    // The indicator stays away until at least one of its two measures is above zero, so a new
    // conversation does not open with an empty gauge.
    m_depth->setVisible(depth.aggregateDistinctiveness > 0 || depth.distinctiveBeatCount > 0);

    // Trimmed first, so an anchor of nothing but spaces counts as none. The quotation marks are
    // still put around it below, but the label is then hidden.
    const QString anchor = m_viewModel.activePromptAnchor().value_or(QString()).trimmed();
    const std::optional<QString> objective = m_viewModel.activeObjective();
    m_band->setVisible(!anchor.isEmpty() || objective);
    m_bandPrompt->setText(QStringLiteral("\u201c") + anchor + QStringLiteral("\u201d"));
    m_bandPrompt->setVisible(!anchor.isEmpty());
    m_bandPromptTitle->setVisible(!anchor.isEmpty());
    m_bandObjective->setText(objective.value_or(QString()));
    m_bandObjective->setVisible(objective.has_value());

    const bool failed = m_viewModel.phase().kind == ConceptViewModel::PhaseKind::failed;
    // The composer lies on the page that gives way to the failure, so the writer cannot type or
    // send while the phase is failed.
    m_body->setCurrentWidget(failed ? m_errorState : m_main);
    // The label's width follows this message: one that measures 200 gets a minimum of 204, and one
    // of 900 is held to the maximum of 520 and wraps.
    m_errorMessage->setText(m_viewModel.phase().message);
    // A short sentence stays on one line; a long one wraps at the label's maximum.
    m_errorMessage->setMinimumWidth(
        std::min(m_errorMessage->maximumWidth(),
                 m_errorMessage->fontMetrics().horizontalAdvance(m_viewModel.phase().message) + 4));
    m_tryAgain->setVisible(m_viewModel.canTryAgain());

    const FirstTurnPhase first = m_viewModel.firstTurnPhase();
    showOpener();
    refreshTransitionCard();

    const TurnState state = m_viewModel.turnState();
    showRestoredText(*m_composer, m_viewModel.pendingWriterResponse());
    // The writer may start typing once the opener's first sentence stands.
    setComposerOpen(state == TurnState::awaitingWriter || first == FirstTurnPhase::openerFirstSentenceComplete);
    // The line-break hint fades with the actions row's 0.18 s ease-in-out.
    transitions::fade(m_hint, !m_viewModel.pendingWriterResponse().isEmpty(), 180, QEasingCurve::InOutQuad);
    // Depends on the turn state alone and not on whether the composer is open.
    m_reading->setVisible(state == TurnState::streamingMentor);
    m_moveOn->setVisible(m_viewModel.showsMoveOnMenu());
    m_goDeeper->setVisible(m_viewModel.canGoDeeper());
    m_goDeeper->setToolTip(m_viewModel.latestDeepeningPrompt().value_or(QString()));
    m_recenter->setVisible(m_viewModel.canRecenter());
    // Read once, so that the button's look and its enabled state cannot disagree.
    const bool live = m_viewModel.canSubmit();
    m_send->setLook(sendLook(live));
    m_send->setEnabled(live);
    const bool hasDraft = m_viewModel.latestDraftVersion().has_value();
    // With a draft that is not blocked the button shows; with one that is blocked the notice takes
    // its place.
    const bool blocked = m_viewModel.redraftBlockedByLength();
    m_redraft->setText(m_viewModel.redraftLabel());
    m_redraft->setAccessibleName(m_viewModel.redraftLabel());
    // The new label may need another width, so the row is told to ask for the size hint again.
    m_redraft->updateGeometry();
    m_redraft->setVisible(hasDraft && !blocked);
    m_redraftNotice->setVisible(hasDraft && blocked);
    m_headTo->setText(m_viewModel.headToTitle());
    m_headTo->setAccessibleName(m_viewModel.headToTitle());
    m_headTo->updateGeometry();
    m_headTo->setVisible(m_viewModel.showsHeadToButton());
    // Comes last because the labels and visibility set above change how much room the row needs.
    // Such a change need not resize the composer area, so the event filter alone could miss it.
    placeHeadTo();
}

} // namespace scrivet
