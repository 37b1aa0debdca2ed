/*
 * Draws the bar above the draft: the step back to discovery, the current step with its writing
 * type, and the actions at the right. The buttons with text paint themselves at fixed offsets, and
 * their size hints add up the same numbers. Changes in the view model pass through
 * scheduleRefresh, which gathers them into one refresh of the title and the send button. The draft
 * actions need no refresh, as buildMenu makes a new menu from the current facts at each click.
 */
#include "composition/CompositionHeader.h"

#include "composition/CompositionLook_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/DraftActionsMenu.h"
#include "composition/core/EditorHeaderText.h"
#include "design/FocusRing.h"
#include "design/MenuPlacement.h"
#include "design/SymbolPainter.h"
#include "model/project/Project.h"
#include "model/project/WritingType.h"
#include "shell/parts/CrumbAddPromptButton.h"
#include "shell/parts/ScaffoldingToggle.h"
#include "workspace/WorkspaceStore.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QWidgetAction>

namespace scrivet {

using namespace detail;

namespace {

// A filled circle with the step's number.
void paintNumberChip(QPainter &painter, const QRectF &box, int number, bool active)
{
    // Leaves the painter with the chip's font and the paper colour as pen, so a caller that draws
    // text afterwards sets both again, as PhaseStep does.
    painter.setPen(Qt::NoPen);
    painter.setBrush(active ? roomLook::ink() : roomLook::mutedInk());
    painter.drawEllipse(box);
    painter.setPen(roomLook::paper());
    painter.setFont(roomLook::pontano(11, QFont::DemiBold));
    painter.drawText(box, Qt::AlignCenter, QString::number(number));
}

// Step 1: a number chip, a chevron back and "DISCOVERY".
class PhaseStep final : public QAbstractButton {
public:
    PhaseStep(int number, const QString &label, QWidget *parent) : QAbstractButton(parent), m_number(number)
    {
        setText(label);
        setAccessibleName(label);
        setFont(roomLook::pontano(11, QFont::Medium, FontDesign::standard, 1.2));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("Return to Discovery — your draft stays put"));
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Chip 22, gap 8, chevron 9 and gap 8 put the text at 47, the offset where paintEvent
        // draws it; the chevron's 30 is the first two. Text 80.3 wide asks for 128, rounded up so
        // that its end has room.
        return QSize(int(std::ceil(22 + 8 + 9 + 8 + metrics.horizontalAdvance(text()))), 22);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintNumberChip(painter, QRectF(0, (height() - 22) / 2.0, 22, 22), m_number, false);
        paintSymbol(painter, Symbol::chevronLeft, QRectF(30, (height() - 9) / 2.0, 9, 9), roomLook::mutedInk());
        painter.setFont(font());
        painter.setPen(roomLook::mutedInk());
        painter.drawText(QRectF(47, 0, width() - 47, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
        paintFocusRing(painter, *this, QRectF(rect()), 4);
    }

private:
    int m_number;
};

// The step the writer is on, painted active and with nothing to click. Its fixed 22 makes the
// circle as large as the one in PhaseStep.
class NumberChip final : public QWidget {
public:
    explicit NumberChip(int number, QWidget *parent) : QWidget(parent), m_number(number) { setFixedSize(22, 22); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        paintNumberChip(painter, QRectF(rect()), m_number, true);
    }

private:
    int m_number;
};

// The "ellipsis" square that opens the draft actions.
class EllipsisButton final : public QAbstractButton {
public:
    explicit EllipsisButton(QWidget *parent) : QAbstractButton(parent)
    {
        setFixedSize(26, 26);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("More draft actions"));
        setAccessibleName(QStringLiteral("More draft actions"));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (underMouse()) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(roomLook::ink(0.05));
            painter.drawRoundedRect(QRectF(rect()), 5, 5);
        }
        // A symbol 13 wide centred in the 26 square leaves 6.5 on each side, so this offset
        // depends on the fixed size.
        paintSymbol(painter, Symbol::ellipsis, QRectF(6.5, 6.5, 13, 13), roomLook::mutedInk());
        paintFocusRing(painter, *this, QRectF(rect()), 5);
    }
};

// "Send to critique →" on green.
class SendButton final : public QAbstractButton {
public:
    explicit SendButton(QWidget *parent) : QAbstractButton(parent)
    {
        setText(QStringLiteral("Send to critique"));
        setAccessibleName(text());
        setFont(roomLook::pontano(12, QFont::Medium));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        const QFontMetricsF metrics(font());
        // Two margins of 14, a gap of 7 and an arrow of 11 add 46 to the text: 95.2 wide asks for
        // 142. paintEvent places the arrow by the same sums, so a change here needs one there.
        return QSize(int(std::ceil(14 + metrics.horizontalAdvance(text()) + 7 + 11 + 14)),
                     int(std::ceil(metrics.height() + 14)));
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Set before anything is drawn, so fill, text, arrow and focus ring all fade together when
        // sending is off.
        painter.setOpacity(isEnabled() ? 1.0 : 0.45);
        painter.setPen(Qt::NoPen);
        painter.setBrush(roomLook::green());
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
        painter.setFont(font());
        painter.setPen(roomLook::paper());
        const QFontMetricsF metrics(font());
        painter.drawText(QRectF(14, 0, metrics.horizontalAdvance(text()) + 1, height()), Qt::AlignVCenter, text());
        paintSymbol(painter, Symbol::arrowRight,
                    QRectF(14 + metrics.horizontalAdvance(text()) + 7, (height() - 11) / 2.0, 11, 11),
                    roomLook::paper());
        paintFocusRing(painter, *this, QRectF(rect()), 4);
    }
};

} // namespace

CompositionHeader::CompositionHeader(const ScreenContext &context, Project &project, CompositionViewModel &viewModel,
                                     QWidget *parent)
    : QWidget(parent)
    , m_context(context)
    , m_project(project)
    , m_viewModel(viewModel)
{
    setObjectName(QStringLiteral("compositionHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(40, 12, 40, 12);
    row->setSpacing(0);

    auto *discovery = new PhaseStep(1, QStringLiteral("DISCOVERY"), this);
    discovery->setObjectName(QStringLiteral("discoveryStep"));
    connect(discovery, &QAbstractButton::clicked, this,
            [this] { m_context.workspace.setActivePhase(Phase::discovery); });
    row->addWidget(discovery);
    row->addSpacing(24);
    auto *stepTwo = new QHBoxLayout;
    stepTwo->setSpacing(10);
    stepTwo->addWidget(new NumberChip(2, this));
    auto *crumbs = new QHBoxLayout;
    crumbs->setSpacing(0);
    m_stepTwo = roomLook::label(QString(), roomLook::pontano(10, QFont::DemiBold, FontDesign::standard, 1.2),
                                roomLook::faintInk(), false, this);
    m_stepTwo->setObjectName(QStringLiteral("stepTwo"));
    crumbs->addWidget(m_stepTwo);
    crumbs->addWidget(new CrumbAddPromptButton(context.workspace, this));
    stepTwo->addLayout(crumbs);
    row->addLayout(stepTwo);
    row->addStretch(1);

    // Decided once, from the type the project has at construction; refresh does not add or remove
    // the toggle later.
    if (editorHeader::isStudentWork(project.writingTypeRaw())) {
        m_scaffolding = new ScaffoldingToggle(
            false, [this] { m_viewModel.returnToAssembly(); },
            QStringLiteral("Toggle on to return to the scaffolded Assembly view"), this);
        m_scaffolding->setObjectName(QStringLiteral("scaffoldingToggle"));
        row->addWidget(m_scaffolding);
        row->addSpacing(22);
    }
    m_menuButton = new EllipsisButton(this);
    m_menuButton->setObjectName(QStringLiteral("draftActionsMenu"));
    connect(m_menuButton, &QAbstractButton::clicked, this, [this] {
        // A new menu for each click shows the state of that moment. Deleting it on close keeps old
        // menus from piling up under the header, which is their parent.
        QMenu *menu = buildMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        popUpMenu(menu, m_menuButton);
    });
    row->addWidget(m_menuButton);
    row->addSpacing(22);
    m_send = new SendButton(this);
    m_send->setObjectName(QStringLiteral("sendToCritique"));
    connect(m_send, &QAbstractButton::clicked, &m_viewModel, &CompositionViewModel::handToCritique);
    row->addWidget(m_send);

    connect(&m_viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        using Field = CompositionViewModel::Field;
        // Other fields cause no refresh. If refresh comes to depend on a further field, it has to
        // be added here, or the header stays stale until one of these changes.
        if (field == Field::phase || field == Field::reviewPhase || field == Field::editorBuffer ||
            field == Field::commitError || field == Field::canKeepRefusedEdit || field == Field::paragraphs)
            scheduleRefresh();
    });
    refresh();
}

void CompositionHeader::scheduleRefresh()
{
    // Once per turn of the event loop, after the view model has settled
    // (a refusal is recorded after its sentence is set).
    if (m_refreshQueued)
        return;
    // Three changes in one turn give one refresh: the first sets this flag and the other two
    // return above.
    m_refreshQueued = true;
    // With the header as context object, Qt drops the queued call if the header is destroyed
    // first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before refresh, so a change that arrives during it queues another round and
            // is not lost.
            m_refreshQueued = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void CompositionHeader::refresh()
{
    // The view model's answer on academic papers wins over the type stored in the project. A type
    // displayed as "Essay" gives the title "ESSAY · IN PROGRESS".
    const WritingType type = m_viewModel.isAcademicPaper()
        ? WritingType::academicPaper
        : writingTypeOrStudentApplication(m_project.writingTypeRaw());
    m_stepTwo->setText(displayName(type).toUpper() + QStringLiteral(" · IN PROGRESS"));
    const SendToCritiqueState send = sendToCritiqueState(DraftActionsFacts::forSending(m_viewModel));
    m_send->setEnabled(send.enabled);
    m_send->setToolTip(send.toolTip);
}

namespace {

// A line of plain text in the draft actions, dimmed like a disabled entry.
QWidgetAction *addMenuNote(QMenu *menu, const QString &text)
{
    auto *note = new QWidgetAction(menu);
    note->setText(text);
    auto *label = roomLook::label(text, menu->font(), roomLook::ink(0.5), true);
    label->setObjectName(QStringLiteral("draftActionsNote"));
    // In line with the entries' titles, after the column the style keeps
    // for check marks.
    label->setContentsMargins(28, 3, 12, 5);
    // The action takes ownership of the label, so both go with the menu.
    note->setDefaultWidget(label);
    note->setEnabled(false);
    menu->addAction(note);
    return note;
}

// The notes wrap at the width the entries give the menu, so a long note
// never widens it.
void fitMenuNotes(QMenu *menu, const QList<QWidgetAction *> &notes)
{
    if (notes.isEmpty())
        return;
    // Hidden first, so that the size hint below measures the other entries alone; a visible note
    // would feed its own width into the result.
    for (QWidgetAction *note : notes)
        note->setVisible(false);
    const int frame = menu->style()->pixelMetric(QStyle::PM_MenuPanelWidth, nullptr, menu) +
        menu->style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, menu);
    // Takes the frame off both sides: a hint of 260 with a frame of 5 leaves 250. Short entries
    // get the floor of 160, so the notes do not wrap into a thin column.
    const int width = std::max(menu->sizeHint().width() - 2 * frame, 160);
    for (QWidgetAction *note : notes) {
        QWidget *label = note->defaultWidget();
        // The label wraps, so its height follows from the width and has to be asked for after the
        // width is known.
        label->setFixedSize(width, label->heightForWidth(width));
        note->setVisible(true);
    }
}

} // namespace

// Turns the entries from draftActionsMenu into Qt actions in the same order. Which entries exist
// and which are enabled is settled there; this method ties each action to a call or a signal.
QMenu *CompositionHeader::buildMenu()
{
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("draftActions"));
    // Qt menus do not show the tooltips of their actions by default, and each action carries its
    // help text as one.
    menu->setToolTipsVisible(true);
    menu->setFont(roomLook::pontano(13));
    QPalette colors = menu->palette();
    colors.setColor(QPalette::Window, Palette::surface());
    colors.setColor(QPalette::WindowText, Palette::ink());
    colors.setColor(QPalette::Text, Palette::ink());
    colors.setColor(QPalette::Highlight, Palette::selection());
    colors.setColor(QPalette::HighlightedText, Palette::ink());
    menu->setPalette(colors);
    QList<QWidgetAction *> notes;
    for (const DraftActionsEntry &entry : draftActionsMenu(DraftActionsFacts::of(m_viewModel, &m_project))) {
        switch (entry.kind) {
        case DraftActionsEntry::Kind::divider: menu->addSeparator(); break;
        case DraftActionsEntry::Kind::note: notes.append(addMenuNote(menu, entry.title)); break;
        case DraftActionsEntry::Kind::action: {
            QAction *action = menu->addAction(entry.title);
            action->setEnabled(entry.enabled);
            action->setToolTip(entry.help);
            action->setStatusTip(entry.help);
            // Relies on an entry of kind action having its action set. The copy is needed because
            // the loop variable is gone by the time the entry is triggered.
            const DraftAction which = *entry.action;
            connect(action, &QAction::triggered, this, [this, which] {
                switch (which) {
                case DraftAction::openWordFile: m_viewModel.chooseWordFile(false); break;
                case DraftAction::updateFromWordFile: m_viewModel.chooseWordFile(true); break;
                // Export and brief leave as signals for whoever is connected to the header; the
                // other actions go to the view model.
                case DraftAction::exportToWord: emit exportRequested(); break;
                case DraftAction::openBrief: emit briefRequested(); break;
                case DraftAction::saveAsVersion: m_viewModel.saveAsVersion(); break;
                case DraftAction::startNewVersion: m_viewModel.startNewVersion(); break;
                case DraftAction::reDraftFromConcept:
                    // Asks for the project that is active at the moment of the click, and does
                    // nothing without a workspace or an active project.
                    if (WorkspaceStore *workspace = m_viewModel.workspace()) {
                        if (Project *project = workspace->activeProject())
                            m_viewModel.startReDraftFromConcept(*project);
                    }
                    break;
                }
            });
            break;
        }
        }
    }
    // Comes after the loop, since the width depends on all the entries.
    fitMenuNotes(menu, notes);
    return menu;
}

// Fills the background behind the child widgets; the temporary painter ends with the statement.
void CompositionHeader::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), roomLook::paper());
}

} // namespace scrivet
