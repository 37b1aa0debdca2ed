/*
 * Shows the scaffold and keeps it in step with the view model. The constructor builds three
 * stacked pages once, for waiting, for failure and for the document, and then listens to the view
 * model's `changed` signal. A signal for the blocks, the phase or the save problem makes the pane
 * read the current state again and update its widgets. Edits and deletions go the other way, from
 * the callbacks given to the block widgets into the view model. The view model, the project and
 * the clock are held by reference and must outlive the pane.
 */
#include "assembly/ScaffoldPane.h"

#include "assembly/BlockHoverContainer.h"
#include "assembly/FragmentBlockView.h"
#include "assembly/PromptBlockView.h"
#include "assembly/WriteHereBlockView.h"
#include "assembly/core/AssemblyViewModel.h"
#include "core/Clock.h"
#include "design/BusyIndicator.h"
#include "design/PlainScrollArea.h"
#include "design/StyledLabel.h"
#include "design/SymbolPainter.h"
#include "design/core/DateWording.h"
#include "design/core/TextStyles.h"
#include "model/project/AssemblyBlock.h"
#include "model/project/Project.h"
#include "model/project/WritingType.h"
#include "shell/parts/RoomButton.h"
#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

class WarningSymbol final : public QWidget {
public:
    explicit WarningSymbol(QWidget *parent) : QWidget(parent) { setFixedSize(14, 14); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintSymbol(painter, Symbol::exclamationmarkTriangle, QRectF(rect()), RoomColors::amber());
    }
};

// Each caller passes its own object name because two of these buttons exist at the same time, one
// on the failure page and one in the banner. Both lead to the same `tryAgain`.
RoomButton *tryAgainButton(QWidget *parent, AssemblyViewModel &viewModel, const QString &name)
{
    RoomButton::Look look;
    look.style = TextStyles::sans(12, QFont::Medium);
    look.text = RoomColors::deepGreen();
    look.stroke = RoomColors::deepGreen(0.4);
    auto *tryAgain = new RoomButton(QStringLiteral("Try again"), look, parent);
    tryAgain->setObjectName(name);
    QObject::connect(tryAgain, &QAbstractButton::clicked, &viewModel, &AssemblyViewModel::tryAgain);
    return tryAgain;
}

// Starts out empty; `refreshPhase()` puts the phase's message in.
QLabel *failureLabel(QWidget *parent, const QString &name)
{
    QLabel *message = styledLabel(QString(), TextStyles::sans(13), RoomColors::amber(), true, parent);
    message->setObjectName(name);
    return message;
}

// A failed first build: the sentence behind its symbol over "Try again",
// centred.
QWidget *failureColumn(QWidget *parent, AssemblyViewModel &viewModel, QLabel *&message)
{
    auto *column = new QWidget(parent);
    auto *layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto *row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    row->addWidget(new WarningSymbol(column), 0, Qt::AlignVCenter);
    // The label goes back to the caller through the reference parameter, as the pane has to keep
    // it for `refreshPhase()`.
    message = failureLabel(column, QStringLiteral("tryAgainMessage"));
    row->addWidget(message);
    row->addStretch(1);
    layout->addLayout(row);
    layout->addWidget(tryAgainButton(column, viewModel, QStringLiteral("tryAgain")), 0, Qt::AlignHCenter);
    return column;
}

// A failed reshuffle, above the scaffold it kept: the sentence and "Try
// again" in one amber-tinted row.
class FailureBanner final : public QWidget {
public:
    FailureBanner(QWidget *parent, AssemblyViewModel &viewModel, QLabel *&message) : QWidget(parent)
    {
        setObjectName(QStringLiteral("failedOverScaffold"));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(16, 10, 12, 10);
        row->setSpacing(8);
        row->addWidget(new WarningSymbol(this), 0, Qt::AlignVCenter);
        message = failureLabel(this, QStringLiteral("tryAgainOverScaffoldMessage"));
        row->addWidget(message, 1);
        row->addWidget(tryAgainButton(this, viewModel, QStringLiteral("tryAgainOverScaffold")), 0, Qt::AlignVCenter);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(RoomColors::amber(0.35), 0.5));
        painter.setBrush(RoomColors::amber(0.07));
        // A pen is centred on its path, so the rectangle is drawn in by half the pen's width of
        // 0.5. Without the 0.25 the outer half of the stroke would be cut off at the widget's
        // edge.
        painter.drawRoundedRect(QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25), 4, 4);
    }
};

} // namespace

ScaffoldPane::ScaffoldPane(AssemblyViewModel &viewModel, Project &project, const Clock &clock, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_project(project)
    , m_clock(clock)
{
    // Only set up here. `showEvent()` starts the timer and `hideEvent()` stops it, so a hidden
    // pane does not keep rewriting its heading. While shown, the heading lags the clock by about
    // 15 seconds at most.
    m_clockTick = new QTimer(this);
    m_clockTick->setObjectName(QStringLiteral("assembledClockTick"));
    m_clockTick->setInterval(15'000);
    connect(m_clockTick, &QTimer::timeout, this, &ScaffoldPane::refreshHeading);
    setObjectName(QStringLiteral("scaffoldPane"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // The top bar.
    auto *bar = new QHBoxLayout;
    bar->setContentsMargins(40, 22, 40, 6);
    auto *mode = new QHBoxLayout;
    mode->setSpacing(8);
    mode->addWidget(styledLabel(QStringLiteral("Composition"), TextStyles::tracked(11, QFont::DemiBold, 1.0),
                                RoomColors::ink(0.5)));
    mode->addWidget(styledLabel(QStringLiteral("\u00b7"), TextStyles::sans(11), RoomColors::ink(0.3)));
    mode->addWidget(
        styledLabel(QStringLiteral("Scaffolded"), TextStyles::tracked(11, QFont::DemiBold, 0.8), RoomColors::ink(0.4)));
    bar->addLayout(mode);
    bar->addStretch(1);
    m_saveProblem = styledLabel(QString(), TextStyles::sans(11), RoomColors::amber(), false, this);
    m_saveProblem->setObjectName(QStringLiteral("saveProblem"));
    m_saveProblem->hide();
    bar->addWidget(m_saveProblem);
    bar->addSpacing(16);
    m_counts = styledLabel(QString(), TextStyles::tracked(10, QFont::DemiBold, 0.5), RoomColors::ink(0.4), false, this);
    m_counts->setObjectName(QStringLiteral("scaffoldCounts"));
    bar->addWidget(m_counts);
    column->addLayout(bar);

    m_pages = new QStackedLayout;
    column->addLayout(m_pages, 1);

    // Waiting.
    m_waiting = new QWidget(this);
    auto *waiting = new QVBoxLayout(m_waiting);
    waiting->setSpacing(14);
    waiting->addStretch(1);
    waiting->addWidget(new BusyIndicator(m_waiting, 20, RoomColors::ink(0.5)), 0, Qt::AlignHCenter);
    auto *laying = styledLabel(QStringLiteral("Scrivet is laying out your scaffold\u2026"), TextStyles::sans(13),
                               RoomColors::mutedInk(), false, m_waiting);
    laying->setObjectName(QStringLiteral("buildingMessage"));
    waiting->addWidget(laying, 0, Qt::AlignHCenter);
    waiting->addStretch(1);
    m_pages->addWidget(m_waiting);

    // A failed first build.
    m_failed = new QWidget(this);
    auto *failed = new QVBoxLayout(m_failed);
    failed->addStretch(1);
    failed->addWidget(failureColumn(m_failed, m_viewModel, m_failedMessage));
    failed->addStretch(1);
    m_pages->addWidget(m_failed);

    // The scaffold.
    m_scroll = plainScrollArea(QStringLiteral("scaffoldScroll"), this);
    // Has no parent yet; `setWidget()` below passes its ownership to the scroll area.
    auto *canvas = new QWidget;
    canvas->setAutoFillBackground(false);
    auto *centre = new QHBoxLayout(canvas);
    centre->setContentsMargins(0, 0, 0, 0);
    auto *document = new QWidget(canvas);
    // The document takes the full width up to this limit, and the two stretches share the rest. On
    // a canvas 1000 wide it stops at 760 and 120 is left on each side.
    document->setMaximumWidth(760);
    centre->addStretch(0);
    centre->addWidget(document, 1);
    centre->addStretch(0);
    auto *page = new QVBoxLayout(document);
    page->setContentsMargins(40, 18, 40, 48);
    page->setSpacing(0);

    // The gap of 18 under the banner is this wrapper's own margin, so hiding `m_banner` takes the
    // gap away together with the banner.
    m_banner = new QWidget(document);
    auto *banner = new QVBoxLayout(m_banner);
    banner->setContentsMargins(0, 0, 0, 18);
    banner->addWidget(new FailureBanner(m_banner, m_viewModel, m_bannerMessage));

    m_title = styledLabel(QString(), TextStyle{TextStyles::facultyGlyphic, 30, QFont::Normal, FontDesign::serif},
                          RoomColors::ink(), true, document);
    m_title->setObjectName(QStringLiteral("scaffoldTitle"));
    page->addWidget(m_title);
    page->addSpacing(4);
    m_meta =
        styledLabel(QString(), TextStyles::tracked(10, QFont::DemiBold, 0.8), RoomColors::ink(0.4), false, document);
    m_meta->setObjectName(QStringLiteral("scaffoldMeta"));
    page->addWidget(m_meta);
    page->addSpacing(4 + 28);
    // The banner sits right above the blocks it kept.
    page->addWidget(m_banner);
    m_blocks = new QVBoxLayout;
    m_blocks->setContentsMargins(0, 0, 0, 0);
    // Each container adds 6 points above its block for the delete button.
    m_blocks->setSpacing(12);
    page->addLayout(m_blocks);
    page->addStretch(1);
    m_scroll->setWidget(canvas);
    // `QScrollArea::setWidget()` switches the canvas's background fill on, so it has to be
    // switched off after that call. Otherwise the canvas would cover the tint that `paintEvent()`
    // gives the pane.
    canvas->setAutoFillBackground(false);
    m_pages->addWidget(m_scroll);

    connect(&m_viewModel, &AssemblyViewModel::changed, this, [this](AssemblyViewModel::Field field) {
        switch (field) {
        case AssemblyViewModel::Field::blocks:
            rebuildBlocks();
            // New blocks can come with a new date or title, and `refreshPhase()` renews the
            // heading along with the page.
            refreshPhase();
            break;
        case AssemblyViewModel::Field::phase: refreshPhase(); break;
        case AssemblyViewModel::Field::saveProblem:
            m_saveProblem->setText(m_viewModel.saveProblem().value_or(QString()));
            m_saveProblem->setVisible(m_viewModel.saveProblem().has_value());
            break;
        default: break;
        }
    });
    // The signal reports only what changes from now on, so the blocks and the phase that are
    // already there are read once by hand.
    rebuildBlocks();
    refreshPhase();
}

// Reads the layout and not the view model's list. `rebuildBlocks()` takes old containers out of
// the layout at once, so those still waiting for their deletion are not returned.
QList<BlockHoverContainer *> ScaffoldPane::blockContainers() const
{
    QList<BlockHoverContainer *> containers;
    for (int i = 0; i < m_blocks->count(); ++i) {
        if (auto *container = qobject_cast<BlockHoverContainer *>(m_blocks->itemAt(i)->widget()))
            containers.append(container);
    }
    return containers;
}

void ScaffoldPane::refreshPhase()
{
    using Kind = AssemblyViewModel::Phase::Kind;
    const AssemblyViewModel::Phase &phase = m_viewModel.phase();
    const bool failed = phase.kind == Kind::failed;
    // Both labels are filled whatever the phase is; the page and the banner chosen below decide
    // which one is seen. For the width, a message 300 wide gets a minimum of 302, while one 900
    // wide gets 560 and wraps.
    m_failedMessage->setText(phase.message);
    // Short sentences stay on one line; long ones wrap at a reading width.
    m_failedMessage->setMinimumWidth(
        std::min(m_failedMessage->fontMetrics().horizontalAdvance(phase.message) + 2, 560));
    m_bannerMessage->setText(phase.message);
    // This case has to come before the plain failure, which would match it too. It stays on the
    // document page, so the blocks that were kept remain in view under the banner.
    if (failed && m_viewModel.failedOverScaffold()) {
        m_banner->show();
        m_pages->setCurrentWidget(m_scroll);
    } else if (failed) {
        m_banner->hide();
        m_pages->setCurrentWidget(m_failed);
    } else if (phase.kind == Kind::ready) {
        m_banner->hide();
        m_pages->setCurrentWidget(m_scroll);
    } else {
        // Any kind other than failed and ready counts as waiting.
        m_banner->hide();
        m_pages->setCurrentWidget(m_waiting);
    }
    refreshHeading();
    refreshCounts();
}

// The pane listens to no signal of the project, so a new title, writing type or date shows up only
// when this runs: on a phase or block change, when the pane is shown, and on each tick. The age is
// counted from `updatedAt()`.
void ScaffoldPane::refreshHeading()
{
    const QString title = m_project.title();
    m_title->setText(title.isEmpty() ? QStringLiteral("Untitled") : title);
    m_meta->setText(
        QStringLiteral("%1 \u00b7 Assembled %2")
            .arg(displayName(m_project.writingType()), fullRelativeDate(m_project.updatedAt(), m_clock.now())));
}

void ScaffoldPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer stood still while the pane was hidden and its first tick is a whole interval away,
    // so the heading is brought up to date first.
    refreshHeading();
    m_clockTick->start();
}

void ScaffoldPane::hideEvent(QHideEvent *event)
{
    m_clockTick->stop();
    QWidget::hideEvent(event);
}

// Runs after a rebuild, after a phase change and after each edit in a place, since typing changes
// the word count without a rebuild here.
void ScaffoldPane::refreshCounts()
{
    const AssemblyViewModel::BlockCounts counts = m_viewModel.blockCounts();
    m_counts->setText(QStringLiteral("%1 prompts \u00b7 %2 fragments \u00b7 %3 words")
                          .arg(QString::number(counts.prompts), QString::number(counts.fragments),
                               QString::number(m_viewModel.writtenWordCount())));
}

// Replaces every block widget with a new one made from the view model's list, in its order. The
// editors are replaced as well, and with them the caret and the focus, which is why the edit
// callback below asks for `refreshCounts()` and not for this.
void ScaffoldPane::rebuildBlocks()
{
    while (QLayoutItem *item = m_blocks->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            // The rebuild may have been started from a callback of one of these very widgets, such
            // as its delete action, so they must not be destroyed on the spot. `deleteLater()`
            // waits for the event loop, and hiding them keeps the old blocks from showing beside
            // the new ones until then.
            widget->hide();
            widget->deleteLater();
        }
        // `takeAt()` leaves the layout item to the caller, and deleting the item does not delete
        // its widget.
        delete item;
    }
    // The document widget has no member of its own and is reached through the title, so the title
    // must stay its direct child.
    QWidget *document = m_title->parentWidget();
    for (AssemblyBlock *block : m_viewModel.blocks()) {
        QWidget *view = nullptr;
        switch (block->kind()) {
        case AssemblyBlockKind::fragment: view = new FragmentBlockView(*block, document); break;
        case AssemblyBlockKind::writeHere:
            view = new WriteHereBlockView(
                *block,
                [this, block](const QString &text) {
                    // An old editor can live on for a moment after a rebuild, when its block may
                    // already have left the list. The captured pointer is therefore only compared
                    // with the list until it is found there, and not followed before that.
                    if (!m_viewModel.blocks().contains(block))
                        return;
                    m_viewModel.writeIntoPlace(block, text);
                    refreshCounts();
                },
                document);
            break;
        case AssemblyBlockKind::prompt: view = new PromptBlockView(*block, document); break;
        }
        auto *container = new BlockHoverContainer(
            view,
            [this, block] {
                // The same check for deletion: a second request for a block that has already left
                // the list does nothing.
                if (m_viewModel.blocks().contains(block))
                    m_viewModel.deleteBlock(block);
            },
            document);
        m_blocks->addWidget(container);
    }
    refreshCounts();
}

void ScaffoldPane::paintEvent(QPaintEvent *)
{
    // Shows through behind the document because the canvas leaves its background unfilled.
    QPainter(this).fillRect(rect(), RoomColors::palePaper(0.4));
}

} // namespace scrivet
