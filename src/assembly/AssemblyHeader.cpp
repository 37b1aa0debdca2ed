/*
 * Lays out the crumb trail and the controls once, then keeps them current from the view model's
 * `changed` and the workspace's `activeProjectChanged`. Reshuffle and Concept brief only put a
 * request to the view model; a sheet opens when the view model announces the matching field. The
 * rebuild itself starts once the confirmation has finished through its destructive button. The
 * confirmation follows a flag on the view model: lowering the flag closes the sheet, and closing
 * the sheet lowers the flag.
 */
#include "assembly/AssemblyHeader.h"

#include "assembly/core/AssemblyViewModel.h"
#include "design/AlertSheet.h"
#include "design/StyledLabel.h"
#include "design/core/TextStyles.h"
#include "model/project/Project.h"
#include "model/project/WritingType.h"
#include "shell/parts/CrumbAddPromptButton.h"
#include "shell/parts/RoomButton.h"
#include "shell/parts/RoomColors.h"
#include "shell/parts/ScaffoldingToggle.h"
#include "workspace/WorkspaceStore.h"

#include <QHBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

// Shared by Reshuffle and Concept brief, so the two match in everything but symbol and caption.
RoomButton::Look controlLook(Symbol symbol)
{
    RoomButton::Look look;
    look.style = TextStyles::sans(11, QFont::DemiBold);
    look.style.tracking = 0.6;
    look.text = RoomColors::ink(0.55);
    look.padding = {0, 4, 0, 4};
    look.symbol = symbol;
    look.symbolSize = 11;
    look.spacing = 7;
    return look;
}

} // namespace

AssemblyHeader::AssemblyHeader(AssemblyViewModel &viewModel, Project &project, WorkspaceStore &workspace,
                               QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_project(project)
{
    setObjectName(QStringLiteral("assemblyHeader"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(40, 16, 40, 16);
    row->setSpacing(9);
    const TextStyle trail = TextStyles::sans(12);
    // Both this label and the title start empty; the `refresh` at the end of the constructor gives
    // them their first text.
    m_type = styledLabel(QString(), trail, RoomColors::ink(0.55), false, this);
    m_type->setObjectName(QStringLiteral("headerWritingType"));
    row->addWidget(m_type);
    row->addWidget(styledLabel(QStringLiteral("\u00b7"), trail, RoomColors::ink(0.4), false, this));
    m_title = styledLabel(QString(), trail, RoomColors::ink(0.55), false, this);
    m_title->setObjectName(QStringLiteral("headerTitle"));
    row->addWidget(m_title);
    row->addWidget(styledLabel(QStringLiteral("\u00b7"), trail, RoomColors::ink(0.4), false, this));
    TextStyle room = TextStyles::sans(12, QFont::Medium);
    room.tracking = 0.4;
    row->addWidget(styledLabel(QStringLiteral("Assembly"), room, RoomColors::amber(), false, this));
    row->addWidget(new CrumbAddPromptButton(workspace, this));
    row->addStretch(1);

    auto *controls = new QHBoxLayout;
    controls->setSpacing(22);
    m_toggle = new ScaffoldingToggle(
        true,
        [this] {
            // Moves the piece on to Composition; nothing without a workspace.
            if (WorkspaceStore *store = m_viewModel.workspace())
                store->setActivePhase(Phase::composition);
        },
        QStringLiteral("Toggle off to collapse the scaffold into a composition draft"), this);
    m_toggle->setObjectName(QStringLiteral("scaffoldingToggle"));
    controls->addWidget(m_toggle);

    m_reshuffle = new RoomButton(QStringLiteral("Reshuffle"), controlLook(Symbol::arrowClockwise), this);
    m_reshuffle->setObjectName(QStringLiteral("reshuffle"));
    m_reshuffle->setToolTip(QStringLiteral(
        "Not sure about the current structure? Reshuffle asks Scrivet to rewrite the section prompts and pick "
        "different fragments \u2014 a fresh take on the same material. Anything you've drafted in 'Write here' "
        "blocks is kept. You'll get a confirmation before anything changes, so it's safe to try."));
    connect(m_reshuffle, &QAbstractButton::clicked, &m_viewModel, &AssemblyViewModel::requestReshuffle);
    controls->addWidget(m_reshuffle);

    m_conceptBrief = new RoomButton(QStringLiteral("Concept brief"), controlLook(Symbol::docText), this);
    m_conceptBrief->setObjectName(QStringLiteral("conceptBrief"));
    m_conceptBrief->setToolTip(QStringLiteral("Pinned notes + coverage map for this project"));
    // Only raises the flag. AssemblyView listens for that field and opens the sheet, so the header
    // needs no knowledge of the brief.
    connect(m_conceptBrief, &QAbstractButton::clicked, this, [this] { m_viewModel.setShowConceptBrief(true); });
    controls->addWidget(m_conceptBrief);
    row->addLayout(controls);

    // `changed` says which field moved, so each is handled on its own: the phase decides whether
    // Reshuffle is enabled, and the confirmation field arrives here both when the flag goes up and
    // when it goes down.
    connect(&m_viewModel, &AssemblyViewModel::changed, this, [this](AssemblyViewModel::Field field) {
        if (field == AssemblyViewModel::Field::phase)
            refresh();
        if (field == AssemblyViewModel::Field::showReshuffleConfirmation)
            showConfirmation();
    });
    // `m_project` is bound at construction, so this rereads the same piece's type and title; it
    // does not switch the header to another piece.
    connect(&workspace, &WorkspaceStore::activeProjectChanged, this, &AssemblyHeader::refresh);
    refresh();
}

void AssemblyHeader::refresh()
{
    m_type->setText(displayName(m_project.writingType()));
    const QString title = m_project.title();
    m_title->setText(title.isEmpty() ? QStringLiteral("Untitled") : title);
    // While a build is under way the button is off, so a second reshuffle cannot be asked for from
    // here until the phase changes again.
    m_reshuffle->setEnabled(m_viewModel.phase().kind != AssemblyViewModel::Phase::Kind::building);
}

void AssemblyHeader::showConfirmation()
{
    // The flag is down: close a sheet that is still open. The pointer is null when none was opened
    // or the last one has been deleted.
    if (!m_viewModel.showReshuffleConfirmation()) {
        if (m_confirmation)
            m_confirmation->reject();
        return;
    }
    // The flag may be announced again while the sheet is up; without this check a second sheet
    // would be stacked on the first.
    if (m_confirmation)
        return;
    m_confirmation = new AlertSheet(QStringLiteral("Reshuffle the scaffold?"),
                                    QStringLiteral("Scrivet will rewrite the prompts and fragment selections. Your "
                                                   "drafted text in 'Write here' blocks is preserved by position."),
                                    window());
    m_confirmation->setObjectName(QStringLiteral("reshuffleConfirmation"));
    // The sheet deletes itself after closing and the QPointer then turns null, which lets the next
    // request make a new one.
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    QAbstractButton *confirm = m_confirmation->addButton(QStringLiteral("Reshuffle"), AlertSheet::Role::destructive);
    confirm->setObjectName(QStringLiteral("confirmReshuffle"));
    QAbstractButton *cancel = m_confirmation->addButton(QStringLiteral("Cancel"), AlertSheet::Role::cancel);
    cancel->setObjectName(QStringLiteral("cancelReshuffle"));
    // The view model is the connection's context and the lambda holds its own QPointer to the
    // sheet, so nothing here depends on the header. `finished` comes for every answer: confirming
    // runs the reshuffle first and then lowers the flag, while Cancel only lowers the flag.
    // `confirm` is compared as an address and never dereferenced.
    connect(m_confirmation, &QDialog::finished, &m_viewModel, [model = &m_viewModel, sheet = m_confirmation, confirm] {
        if (sheet && sheet->clickedButton() == confirm)
            model->reshuffle();
        model->setShowReshuffleConfirmation(false);
    });
    m_confirmation->open();
    // Focus goes to Cancel once the sheet is open, so a stray press of Space does not land on the
    // destructive button.
    cancel->setFocus(Qt::OtherFocusReason);
}

} // namespace scrivet
