/*
 * Runs the editor column: it shows one of three pages (waiting, failed, drafting) by the view
 * model's phase, and on the drafting page stacks the notice bands above the header and the editor.
 * Changes come in as signals and end in a few refresh methods that read the current state afresh,
 * so they can be called at any time and in any number. Selection, queue confirmation and restore
 * baseline are the pane's own state; the rest is read from the view model and the workspace. The
 * draft's caret and scroll position are kept and restored around its comings and goings.
 */
#include "composition/EditorPane.h"

#include "composition/CompositionLook_p.h"
#include "composition/EditorHeader.h"
#include "composition/EditorNotices.h"
#include "composition/SelectionActionsBand.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/EditorPaneLayout.h"
#include "composition/core/FeedbackCardText.h"
#include "composition/editor/CompositionEditorView.h"
#include "composition/editor/EditorController.h"
#include "design/BusyIndicator.h"
#include "design/SymbolPainter.h"
#include "design/Transitions.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// How long a band with a fade takes to come or go.
constexpr int bandFadeMs = 350;

// The editor column: at most 720 points wide with its padding, centred.
class EditorColumn final : public QWidget {
public:
    explicit EditorColumn(QWidget *parent) : QWidget(parent) { }
    QWidget *inner = nullptr;

protected:
    void resizeEvent(QResizeEvent *) override
    {
        // At a width of 1000 the inner widget is 720 wide and starts at 140; at 500 it takes the
        // full 500 from 0. The pointer is used unchecked, so inner must be set before the column
        // is first resized.
        const int width = std::min(this->width(), 720);
        inner->setGeometry((this->width() - width) / 2, 0, width, height());
    }
};

// A symbol as a fixed square, rounded up to whole points, for the bands built directly in this
// pane.
class Symbolic final : public QWidget {
public:
    Symbolic(Symbol symbol, double size, const QColor &color) : m_symbol(symbol), m_size(size), m_color(color)
    {
        setFixedSize(int(std::ceil(size)), int(std::ceil(size)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, m_symbol, QRectF(0, 0, m_size, m_size), m_color);
    }

private:
    Symbol m_symbol;
    double m_size;
    QColor m_color;
};

// A frameless text button in the link colour. It paints itself, so it also has to measure itself
// for the layout.
class LinkText final : public QAbstractButton {
public:
    LinkText(const QString &text, QWidget *parent = nullptr) : QAbstractButton(parent)
    {
        setText(text);
        setAccessibleName(text);
        setFont(roomLook::pontano(11.5));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        return QSize(int(std::ceil(metrics.horizontalAdvance(text()))) + 1, int(std::ceil(metrics.height())));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setFont(font());
        painter.setPen(roomLook::green());
        painter.drawText(rect(), Qt::AlignCenter, text());
    }
};

} // namespace

// Builds the three pages, then the connections, and reads the current state at the very end, when
// the widgets those reads touch exist. The controller is made first because the editor is
// constructed with a reference to it.
EditorPane::EditorPane(const ScreenContext &context, Project &project, CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_project(project)
    , m_viewModel(viewModel)
    , m_controller(std::make_unique<EditorController>())
{
    setObjectName(QStringLiteral("editorPane"));
    m_stack = new QStackedLayout(this);

    // Waiting.
    m_waiting = new QWidget(this);
    m_waiting->setObjectName(QStringLiteral("editorWaiting"));
    auto *waiting = new QVBoxLayout(m_waiting);
    waiting->setSpacing(14);
    waiting->addStretch(1);
    m_spinner = new BusyIndicator(m_waiting, 20, roomLook::mutedInk());
    m_spinner->setObjectName(QStringLiteral("editorSpinner"));
    waiting->addWidget(m_spinner, 0, Qt::AlignHCenter);
    m_waitingStatus = roomLook::label(QString(), roomLook::pontano(13), roomLook::mutedInk(), false, m_waiting);
    m_waitingStatus->setObjectName(QStringLiteral("waitingStatus"));
    waiting->addWidget(m_waitingStatus, 0, Qt::AlignHCenter);
    m_discoveryLabel = roomLook::label(QString(), roomLook::pontano(11.5), roomLook::ink(0.45), false, m_waiting);
    m_discoveryLabel->setObjectName(QStringLiteral("discoverySaved"));
    waiting->addWidget(m_discoveryLabel, 0, Qt::AlignHCenter);
    waiting->addStretch(1);
    // The first page added becomes the stack's current one, so the pane starts out waiting and a
    // phase that is already drafting counts as the draft appearing.
    m_stack->addWidget(m_waiting);

    // Failed.
    m_failure = new GenerationFailureView(viewModel, context.workspace, this);
    m_stack->addWidget(m_failure);

    // Drafting.
    m_drafting = new QWidget(this);
    m_drafting->setObjectName(QStringLiteral("editorDrafting"));
    // The bands and the editor column share this layout without gaps. A hidden band takes no room,
    // so showing one moves the text below it down; the order of the addWidget calls is the order
    // on screen.
    auto *column = new QVBoxLayout(m_drafting);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_restored = new RestoredVersionBanner(context.workspace);
    m_restoredBand = new EditorBand(m_restored, roomLook::green(0.08), roomLook::lightRule(), 10, 40, m_drafting);
    m_restoredBand->setObjectName(QStringLiteral("restoredBand"));
    // The banner has already cleared the workspace's notice; what is left is the text the pane
    // compares edits against.
    connect(m_restored, &RestoredVersionBanner::dismissed, this, [this] { m_restoreBaseline.reset(); });
    column->addWidget(m_restoredBand);

    auto *listening = new QWidget;
    auto *listeningRow = new QHBoxLayout(listening);
    listeningRow->setContentsMargins(0, 0, 0, 0);
    listeningRow->setSpacing(10);
    listeningRow->addWidget(new Symbolic(Symbol::infoCircle, 12, roomLook::green()));
    m_listeningText = roomLook::label(
        QString(), roomLook::italic(roomLook::pontano(12, QFont::Normal, FontDesign::serif)), roomLook::ink(0.7), true);
    listeningRow->addWidget(m_listeningText, 1);
    listeningRow->addSpacing(8);
    auto *about = new LinkText(QStringLiteral("About this"));
    about->setObjectName(QStringLiteral("listeningAbout"));
    connect(about, &QAbstractButton::clicked, this, [this] {
        // The destination is set before the location changes, so that the voice lab already knows
        // which part to open when it comes up.
        m_context.workspace.voice().setVoiceLabDestination(VoiceLabDestination::portrait);
        m_context.workspace.setLocation(WorkspaceLocation::voiceLab);
    });
    listeningRow->addWidget(about);
    // Two invalid colours: this band has neither a tint nor a line, and it sits closer to the edge
    // than the others, with 14 points at the sides where they have 40.
    m_listeningBand = new EditorBand(listening, QColor(), QColor(), 8, 14, m_drafting);
    m_listeningBand->setObjectName(QStringLiteral("listeningBand"));
    column->addWidget(m_listeningBand);

    // The band works on the pane's own m_selection, the same object that onSelection() updates and
    // refreshBands() reads, so both see one selected passage.
    m_selectionActions = new SelectionActionsBand(viewModel, m_selection);
    connect(m_selectionActions, &SelectionActionsBand::finished, this,
            [this](const std::optional<QString> &confirmation) {
                // The band goes: the writer's caret goes back to the draft
                // rather than to whatever takes the focus next.
                if (m_selectionActions->isAncestorOf(QApplication::focusWidget()))
                    m_editor->setFocus(Qt::OtherFocusReason);
                // Only something queued is confirmed.
                if (confirmation)
                    showQueueConfirmation(*confirmation);
                else
                    refreshBands();
            });
    m_selectionBand =
        new EditorBand(m_selectionActions, roomLook::ochre(0.06), roomLook::lightRule(), 12, 40, m_drafting);
    m_selectionBand->setObjectName(QStringLiteral("selectionBand"));
    column->addWidget(m_selectionBand);

    auto *confirmation = new QWidget;
    auto *confirmationRow = new QHBoxLayout(confirmation);
    confirmationRow->setContentsMargins(0, 0, 0, 0);
    confirmationRow->setSpacing(8);
    confirmationRow->addWidget(new Symbolic(Symbol::checkmarkCircleFill, 11, roomLook::green()));
    m_confirmationText = roomLook::label(QString(), roomLook::pontano(12, QFont::Medium), roomLook::ink(0.75));
    confirmationRow->addWidget(m_confirmationText, 1);
    m_confirmationBand = new EditorBand(confirmation, roomLook::green(0.07), roomLook::lightRule(), 10, 40, m_drafting);
    m_confirmationBand->setObjectName(QStringLiteral("confirmationBand"));
    column->addWidget(m_confirmationBand);

    m_commitBanner = new CommitFailureBanner(viewModel);
    m_commitBand = new EditorBand(m_commitBanner, roomLook::ochre(0.12), roomLook::ochre(0.3), 12, 40, m_drafting);
    m_commitBand->setObjectName(QStringLiteral("commitBand"));
    column->addWidget(m_commitBand);

    m_progress = new PassageProgressNotice;
    m_progressBand = new EditorBand(m_progress, roomLook::ochre(0.06), roomLook::lightRule(), 10, 40, m_drafting);
    m_progressBand->setObjectName(QStringLiteral("passageProgressBand"));
    column->addWidget(m_progressBand);

    m_error = new PassageErrorNotice(viewModel);
    m_errorBand = new EditorBand(m_error, roomLook::ochre(0.08), roomLook::lightRule(), 10, 40, m_drafting);
    m_errorBand->setObjectName(QStringLiteral("passageErrorBand"));
    column->addWidget(m_errorBand);

    auto *editorColumn = new EditorColumn(m_drafting);
    auto *inner = new QWidget(editorColumn);
    // Set at once, since EditorColumn's resizeEvent() relies on it.
    editorColumn->inner = inner;
    auto *innerColumn = new QVBoxLayout(inner);
    // Of the 720 points at most 640 are left for the text. The header is inset by another 22
    // below, while the editor uses the full 640.
    innerColumn->setContentsMargins(40, 28, 40, 0);
    innerColumn->setSpacing(0);
    m_header = new EditorHeader(context, project, viewModel, inner);
    auto *headerInset = new QHBoxLayout;
    headerInset->setContentsMargins(22, 0, 0, 0);
    headerInset->addWidget(m_header);
    innerColumn->addLayout(headerInset);
    connect(m_header, &EditorHeader::rubricExpandRequested, this, &EditorPane::setRubricExpanded);
    innerColumn->addSpacing(36);
    m_editor = new CompositionEditorView(viewModel, *m_controller, inner);
    m_editor->setObjectName(QStringLiteral("compositionEditor"));
    m_editor->setPaperColor(roomLook::paper());
    innerColumn->addWidget(m_editor, 1);
    column->addWidget(editorColumn, 1);
    m_stack->addWidget(m_drafting);

    // A deadline rather than a pause detector: onBufferChanged() does not restart it while it
    // runs, so steady typing cannot put off the commit without end.
    m_commitDeadline.setSingleShot(true);
    m_commitDeadline.setInterval(commitDeadline);
    connect(&m_commitDeadline, &QTimer::timeout, this, [this] {
        // An ordinary commit may have gone through since the timer was started; then there is
        // nothing left to do.
        if (m_viewModel.hasPendingCommit())
            m_viewModel.commitEditorBuffer();
    });
    m_controller->followHighlightRequests(viewModel);
    connect(m_editor, &CompositionEditorView::editorSelectionChanged, this, &EditorPane::onSelection);
    // Mouse events of a scroll area arrive at its viewport, not at the editor itself, so the
    // filter that looks for the end of a drag is installed there.
    m_editor->viewport()->installEventFilter(this);
    // A large paste is growth the writer asked for, so the allowance is set before the commit that
    // would otherwise weigh it.
    connect(m_editor, &CompositionEditorView::userPasted, this, [this] { m_viewModel.setAllowGrowthOnce(true); });
    // The two answers to the rescue offer differ in this flag alone: false for talking, true for
    // material.
    connect(m_editor, &CompositionEditorView::rescueTalkRequested, this,
            [this] { m_viewModel.respondToRescueOffer(false); });
    connect(m_editor, &CompositionEditorView::rescueMaterialRequested, this,
            [this] { m_viewModel.respondToRescueOffer(true); });

    connect(&viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        // Sorts the changes by what they touch: the page, the editor's inputs, the text or the
        // bands. A new field that affects the pane needs a case here, because the default drops it
        // silently.
        switch (field) {
        case Field::phase:
        case Field::draftingFromVoiceBrief:
        case Field::discoveryTurns:
            followPhase();
            refreshEditorInputs();
            break;
        case Field::reviewPhase:
        case Field::rescueOffer:
        case Field::flaggedParagraphs:
        case Field::critiqueFindings:
        case Field::pendingUndoableEdit: refreshEditorInputs(); break;
        case Field::editorBuffer: onBufferChanged(); break;
        case Field::commitError:
        case Field::canKeepRefusedEdit:
        case Field::passageFeedbackStreaming:
        case Field::streamingPassagePreview:
        case Field::lastPassageFeedbackError: refreshBands(); break;
        default: break;
        }
    });
    connect(&context.workspace, &WorkspaceStore::pendingRestoreNoticeChanged, this,
            &EditorPane::onRestoreNoticeChanged);
    // Whether the restored-version banner shows depends on the active prompt too, so a change of
    // prompt has to run the same check.
    connect(&context.workspace, &WorkspaceStore::activePromptChanged, this, &EditorPane::refreshBands);
    // The editor gets its lock, flags and notes before followPhase() may bring it on screen.
    refreshEditorInputs();
    followPhase();
}

EditorPane::~EditorPane()
{
    // The editor refers to the controller: it goes first. Its viewport is
    // deleted after the editor has stopped being a scroll area, so the
    // filter asking the editor for it goes before.
    m_editor->viewport()->removeEventFilter(this);
    // Left to Qt, the editor would be deleted as a child in the base class destructor, which runs
    // after the members, m_controller among them, are gone.
    delete m_editor;
    m_editor = nullptr;
}

// Hands the editor everything it shows besides the text. All of it is set on every call, so a
// value that has gone, such as a withdrawn rescue offer, is cleared rather than left standing.
void EditorPane::refreshEditorInputs()
{
    m_editor->setLocked(editorPane::isLocked(m_viewModel));
    m_editor->setRescueParagraphIndex(
        m_viewModel.rescueOffer() ? std::optional(m_viewModel.rescueOffer()->paragraphIndex) : std::nullopt);
    m_editor->setFlaggedParagraphs(m_viewModel.flaggedParagraphs());
    QList<EditorNoteFinding> findings;
    for (CritiqueFinding *finding : m_viewModel.noteAnchoredFindings())
        findings.append(EditorNoteFinding{finding->id(), int(finding->number()), int(finding->noteAnchor().value_or(0)),
                                          FeedbackCardText::summary(*finding),
                                          FeedbackCardText::recommendation(*finding)});
    m_editor->setNoteFindings(findings);
    m_editor->setPreservesSingleLineBreaks(m_viewModel.isPoem());
}

// Brings the page in line with the phase. It may run again within the same phase, for instance
// when the count of discovery turns changes, so whatever should happen once on arrival is guarded
// by appearing.
void EditorPane::followPhase()
{
    const CompositionViewModel::Phase &phase = m_viewModel.phase();
    switch (editorPane::state(phase)) {
    case editorPane::State::waiting:
        m_waitingStatus->setText(editorPane::waitingStatus(phase, m_viewModel.draftingFromVoiceBrief()));
        // Without a label the line is hidden instead of emptied, so it leaves no gap under the
        // status.
        if (const auto label = editorPane::discoveryLabel(phase, m_viewModel.discoveryWriterTurnCount())) {
            m_discoveryLabel->setText(*label);
            m_discoveryLabel->show();
        } else {
            m_discoveryLabel->hide();
        }
        m_stack->setCurrentWidget(m_waiting);
        break;
    case editorPane::State::failed:
        m_failure->setMessage(phase.message);
        m_stack->setCurrentWidget(m_failure);
        break;
    case editorPane::State::drafting: {
        // Must be read before the page is switched; afterwards it would always be false.
        const bool appearing = m_stack->currentWidget() != m_drafting;
        m_stack->setCurrentWidget(m_drafting);
        refreshBands();
        // Settles a focusDraft() call that came while the draft was not on screen. The flag is
        // cleared first, so the place is restored once and later phase changes leave the caret
        // alone.
        if (appearing && m_focusDraftOnArrival) {
            m_focusDraftOnArrival = false;
            restoreDraftPlace();
            // The keyboard is taken when nothing in the window holds it, or when the pane or a
            // widget around it does. If the writer has meanwhile moved to another field, the focus
            // stays there.
            QWidget *focus = window()->focusWidget();
            if (m_keyboardOnArrival && (!focus || focus == this || focus->isAncestorOf(this)))
                m_editor->setFocus(Qt::OtherFocusReason);
        }
        // The outline and the overused phrases are worked out at once when
        // the draft comes on screen.
        if (appearing && !m_viewModel.isAcademicPaper())
            m_viewModel.scheduleAnalysisRefresh(0);
        break;
    }
    }
}

// Puts the writer back at the kept place, now if the draft is on screen and otherwise when
// followPhase() shows it. With takeKeyboard false the caret and scroll position are still
// restored, but the focus stays where it is.
void EditorPane::focusDraft(bool takeKeyboard)
{
    // While the draft is prepared the keyboard waits in the pane.
    m_focusDraftOnArrival = m_stack->currentWidget() != m_drafting;
    m_keyboardOnArrival = takeKeyboard;
    if (!m_focusDraftOnArrival)
        restoreDraftPlace();
    if (takeKeyboard)
        (m_focusDraftOnArrival ? static_cast<QWidget *>(this) : m_editor)->setFocus(Qt::OtherFocusReason);
}

// Does nothing unless the draft is on screen: on the other pages the editor's caret and scroll
// position say nothing about where the writer was, and storing them would overwrite a good place.
void EditorPane::keepDraftPlace(bool inMessageField)
{
    if (m_stack->currentWidget() == m_drafting)
        m_viewModel.keepDraftPlace(
            {m_editor->textCursor().position(), m_editor->verticalScrollBar()->value(), inMessageField});
}

void EditorPane::restoreDraftPlace()
{
    // Copied by value into apply, so the second, delayed run uses the same place even if the
    // stored one changes in between.
    const std::optional<DraftPlaces::Place> place = m_viewModel.draftPlace();
    const auto apply = [this, place] {
        // Without a kept place the caret goes to the end of the text and the view to the bottom.
        // The scroll bar is set after the caret, so that the kept scroll position has the last
        // word over any scrolling the caret causes.
        m_editor->placeCaret(place ? place->caret : m_editor->text().size());
        QScrollBar *bar = m_editor->verticalScrollBar();
        bar->setValue(place ? place->scroll : bar->maximum());
    };
    // A scroll bar limits a value to its current range. With a kept scroll of 900 and a maximum of
    // 600 for now, this run lands at 600; once the layout has grown the range to 1000, the delayed
    // run reaches 900.
    apply();
    // The room may still take its size: the widths it passes through move
    // the text, so the place is taken again once it has settled.
    QTimer::singleShot(0, this, [this, apply, owner = m_viewModel.bufferOwner()] {
        // The buffer may have passed to another owner, or the page may have changed, before the
        // delayed run; the kept place would then be applied to the wrong text.
        if (m_viewModel.bufferOwner() == owner && m_stack->currentWidget() == m_drafting)
            apply();
    });
}

// Works in two steps: first the texts of the bands are filled in, then their visibility is decided
// together by editorPane::bands(). This way a band never appears with the words of an earlier
// occasion.
void EditorPane::refreshBands()
{
    const std::optional<RestoreNotice> &notice = m_context.workspace.pendingRestoreNotice();
    const Prompt *prompt = m_context.workspace.activePrompt();
    const bool restoreShows =
        editorPane::restoreBannerShows(notice, m_project.id(), prompt ? std::optional(prompt->id()) : std::nullopt);
    // Dereferencing the notice depends on restoreBannerShows() answering false when there is none.
    if (restoreShows)
        m_restored->show(*notice);
    const std::optional<VoiceDecisions::GapState> gap = m_context.workspace.voice().voiceDecisions().activeGap;
    const std::optional<QString> listening = editorPane::listeningChipText(gap, m_project.modeRaw());
    m_listeningText->setText(listening.value_or(QString()));
    // The confirmation keeps its words while it fades out.
    if (m_queueConfirmation)
        m_confirmationText->setText(*m_queueConfirmation);
    m_commitBanner->refresh();
    // With no preview the old words stay in place; the band's visibility is decided below.
    if (m_viewModel.streamingPassagePreview())
        m_progress->setPreview(*m_viewModel.streamingPassagePreview());
    m_error->setMessage(m_viewModel.lastPassageFeedbackError().value_or(QString()));

    // The eight inputs are matched by position, so their order must follow the fields of
    // BandInputs; the compiler would not notice two yes-or-no values that changed places.
    const editorPane::Bands bands = editorPane::bands(editorPane::BandInputs{
        restoreShows, listening.has_value(), m_selection.selectedPassage().has_value(), m_queueConfirmation.has_value(),
        m_viewModel.commitError().has_value(), m_viewModel.passageFeedbackStreaming(),
        m_viewModel.streamingPassagePreview().has_value(), m_viewModel.lastPassageFeedbackError().has_value()});
    // The restored-version banner and the queue confirmation fade in and out.
    transitions::fade(m_restoredBand, bands.restored, bandFadeMs);
    m_listeningBand->setVisible(bands.listening);
    // Refreshed before it is shown, so the band comes up with the right content and height.
    m_selectionActions->refresh();
    m_selectionBand->setVisible(bands.selectionActions);
    transitions::fade(m_confirmationBand, bands.queueConfirmation, bandFadeMs);
    m_commitBand->setVisible(bands.commitFailure);
    m_progressBand->setVisible(bands.passageProgress);
    m_errorBand->setVisible(bands.passageError);
}

// Takes the editor's selection into the model, then decides whether the bands need a refresh and
// which paragraph is active. A missing range means there is neither a selection nor an active
// paragraph.
void EditorPane::onSelection(std::optional<TextRange> range)
{
    const QString &buffer = m_viewModel.editorBuffer();
    // Read before selectionChanged() replaces it; the comparison below tells whether the passage
    // really changed.
    const std::optional<QString> before = m_selection.selectedPassage();
    // The selected text, when the range lies within the buffer; the model
    // keeps the passage rule (and the view model's selection passage).
    QString selected;
    // In a buffer of 100, location 95 with length 5 ends at 100 and is taken; with length 6 it
    // would end at 101, and the selection counts as empty. A range can be out of step with the
    // buffer for a moment, so it is checked before the text is cut out.
    if (range && range->length > 0 && range->end() <= buffer.size())
        selected = buffer.mid(range->location, range->length);
    m_selection.selectionChanged(m_viewModel, selected,
                                 selected.isEmpty() ? std::nullopt : std::optional<qsizetype>(range->location));
    // While the writer still drags, the band waits for the button's release:
    // showing it would move the text under the pointer.
    if (m_selection.selectedPassage() != before && !(QApplication::mouseButtons() & Qt::LeftButton))
        refreshBands();
    // The caret's paragraph from the editor's offset table, which answers
    // without walking the draft.
    if (!range || range->location > buffer.size())
        m_viewModel.updateActiveParagraphIndex(std::nullopt);
    else
        m_viewModel.updateActiveParagraphIndex(m_editor->paragraphTable().indexAt(range->location));
}

bool EditorPane::eventFilter(QObject *watched, QEvent *event)
{
    // A drag that selected a passage ends: its band shows now.
    if (watched == m_editor->viewport() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
        QTimer::singleShot(0, this, &EditorPane::refreshBands);
    // The event is passed on, not consumed; the editor still needs the release to end its drag.
    return QWidget::eventFilter(watched, event);
}

// The header merely asks, through rubricExpandRequested; the flag is kept here and handed back, so
// a request from the pill and a call from outside take the same path.
void EditorPane::setRubricExpanded(bool expanded)
{
    m_rubricExpanded = expanded;
    m_header->setRubricExpanded(expanded);
}

void EditorPane::setAnnotationNote(const QString &note)
{
    m_selection.setAnnotationNote(note);
    // The note changes the content of the band, not whether it shows, so a refresh of the band
    // alone is enough.
    m_selectionActions->refresh();
}

void EditorPane::onBufferChanged()
{
    // The view model hears of the change first, so the check below sees a commit that this very
    // change made pending.
    m_viewModel.editorBufferDidChange();
    // Started by the first change that waits and then left running: with changes at 0, 1 and 2
    // seconds the deadline still counts from 0.
    if (m_viewModel.hasPendingCommit() && !m_commitDeadline.isActive())
        m_commitDeadline.start();
    // Waits a little, unlike the immediate refresh when the draft appears, so the analysis need
    // not run at every keystroke.
    m_viewModel.scheduleAnalysisRefresh(1.0);
    // The controller clears the highlight at every change of the buffer.
    if (m_restoreBaseline && m_viewModel.editorBuffer() != *m_restoreBaseline &&
        m_context.workspace.pendingRestoreNotice()) {
        // The first real edit after a restore dismisses the banner. The text is compared with the
        // baseline, so a buffer signal that leaves the text as it was does not count as an edit.
        m_context.workspace.setPendingRestoreNotice(std::nullopt);
        m_restoreBaseline.reset();
    }
}

// Sets or drops the text that edits are measured against. Until the delayed call below has stored
// it there is no baseline, and onBufferChanged() leaves the notice alone, so the loading of the
// restored text does not dismiss its own banner.
void EditorPane::onRestoreNoticeChanged()
{
    const std::optional<RestoreNotice> &notice = m_context.workspace.pendingRestoreNotice();
    if (!notice) {
        m_restoreBaseline.reset();
    } else if (notice->projectID == m_project.id()) {
        // After the current update, so a reload the notice causes comes first.
        QTimer::singleShot(0, this, [this] { m_restoreBaseline = m_viewModel.editorBuffer(); });
    } else {
        // The notice belongs to another project, so edits made here must not dismiss it.
        m_restoreBaseline.reset();
    }
    refreshBands();
}

void EditorPane::showQueueConfirmation(const QString &text)
{
    m_queueConfirmation = text;
    refreshBands();
    // A newer message with other words is not cut short. If one comes up at 0 and another at 1.5
    // seconds, the first timer finds different text at 2 seconds and does nothing; the second
    // clears its own at 3.5.
    QTimer::singleShot(2000, this, [this, text] {
        if (m_queueConfirmation == text) {
            m_queueConfirmation.reset();
            refreshBands();
        }
    });
}

QString EditorPane::stateName() const
{
    if (m_stack->currentWidget() == m_waiting)
        return QStringLiteral("waiting");
    if (m_stack->currentWidget() == m_failure)
        return QStringLiteral("failed");
    // The stack holds three pages, so what is neither waiting nor failed is the draft.
    return QStringLiteral("drafting");
}

bool EditorPane::isSpinning() const
{
    // isVisibleTo(this) asks whether the spinner would be seen if the pane were, so the answer
    // does not depend on the window being on screen.
    return m_stack->currentWidget() == m_waiting && m_spinner->isVisibleTo(this);
}

// Lists the object names from top to bottom, in the order in which the constructor stacked the
// bands.
QStringList EditorPane::visibleBands() const
{
    QStringList names;
    for (EditorBand *band : {m_restoredBand, m_listeningBand, m_selectionBand, m_confirmationBand, m_commitBand,
                             m_progressBand, m_errorBand}) {
        // isHidden() looks at the band's own state. isVisible() would also be false whenever the
        // pane or its window is not shown, and the list would come out empty.
        if (!band->isHidden())
            names.append(band->objectName());
    }
    return names;
}

} // namespace scrivet
