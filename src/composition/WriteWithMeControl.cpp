/*
 * Puts a switch and an info button in front of one setting that is read and written through the
 * view model. A click on the switch writes the setting, and refresh then reads it back, along with
 * whether the control shows at all. The same refresh answers view model and store changes, so the
 * switch follows edits made elsewhere. The info button opens and closes a popover that lives only
 * while it is open.
 */
#include "composition/WriteWithMeControl.h"

#include "composition/CompositionLook_p.h"
#include "composition/QueueTrayParts_p.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/DiscussionTabText.h"
#include "design/FocusRing.h"
#include "design/Popover.h"
#include "design/Switch.h"
#include "design/SymbolPainter.h"
#include "model/project/Project.h"
#include "store/ChangeSet.h"
#include "store/Context.h"

#include <QAbstractButton>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace scrivet {

using namespace detail;

namespace {

constexpr double infoSize = 11;

// The borderless "info.circle" button.
class InfoButton final : public QAbstractButton {
public:
    explicit InfoButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("writeWithMeInfoButton"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(DiscussionTabText::writeWithMeInfoToolTip);
        setAccessibleName(DiscussionTabText::writeWithMeInfoToolTip);
        setFocusPolicy(Qt::TabFocus);
        setFixedSize(sizeHint());
    }
    // The square is 11 + 8 = 19 pixels wide, which leaves the 4 pixels on each side that
    // paintEvent uses to place the symbol.
    QSize sizeHint() const override { return {int(infoSize) + 8, int(infoSize) + 8}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QColor color = isDown() ? roomLook::ink(0.8) : roomLook::mutedInk();
        paintSymbol(painter, Symbol::infoCircle, QRectF(4, 4, infoSize, infoSize), color);
        // Half the height as the radius turns the square ring into a circle.
        paintFocusRing(painter, *this, QRectF(rect()), height() / 2.0);
    }
};

} // namespace

WriteWithMeInfo::WriteWithMeInfo(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("writeWithMeInfo"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(10);
    column->addWidget(roomLook::label(DiscussionTabText::writeWithMeLabel, roomLook::pontano(12.5, QFont::DemiBold),
                                      roomLook::ink()));
    column->addWidget(
        roomLook::label(DiscussionTabText::writeWithMeOn, roomLook::pontano(12), roomLook::ink(0.8), true));
    column->addWidget(
        roomLook::label(DiscussionTabText::writeWithMeOff, roomLook::pontano(12), roomLook::ink(0.8), true));
    setFixedWidth(280);
    // The height is asked for at the same 280 the width is fixed to, since wrapped text needs a
    // different height at another width. It is computed once, so it has to come after all the
    // labels are in the column.
    setFixedHeight(column->heightForWidth(280));
}

void WriteWithMeInfo::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), roomLook::lightPaper());
}

// The view model is kept by reference and must outlive the control.
WriteWithMeControl::WriteWithMeControl(CompositionViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_switch(new Switch(DiscussionTabText::writeWithMeLabel, this))
    , m_info(new InfoButton(this))
{
    setObjectName(QStringLiteral("writeWithMeControl"));
    m_switch->setObjectName(QStringLiteral("writeWithMeSwitch"));
    m_switch->setMini(true);
    m_switch->setTint(roomLook::green());
    m_switch->setFont(roomLook::pontano(11.5));
    m_switch->setTextColor(roomLook::ink(0.65));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(m_switch, 0, Qt::AlignVCenter);
    row->addWidget(m_info, 0, Qt::AlignVCenter);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Reading the setting back after the write makes the switch show what the view model now
    // reports, not just what the click asked for.
    connect(m_switch, &QAbstractButton::clicked, this, [this](bool on) {
        CompositionMargin::setWriteWithMe(m_viewModel, on);
        refresh();
    });
    connect(m_info, &QAbstractButton::clicked, this, [this] { setShowingInfo(!showingInfo()); });
    connect(&m_viewModel, &CompositionViewModel::changed, this, [this](CompositionViewModel::Field field) {
        // The piece's kind and flag are read again whenever the room loads.
        if (field == CompositionViewModel::Field::phase || field == CompositionViewModel::Field::paragraphs ||
            field == CompositionViewModel::Field::workspace)
            refresh();
    });
    // The piece's kind or flag changed elsewhere (the brief, another window).
    connect(&m_viewModel.modelContext(), &store::Context::objectsChanged, this,
            [this](const store::ChangeSet &changes) {
                if (changes.contains<Project>())
                    refresh();
            });
    refresh();
}

void WriteWithMeControl::refresh()
{
    const bool shows = DiscussionTabText::showsWriteWithMe(m_viewModel);
    // The popover is closed before its control is hidden, so it is not left open beside a button
    // that is gone.
    if (!shows)
        setShowingInfo(false);
    // The result is remembered so that event() can apply it again without asking the view model.
    m_shown = shows;
    showAsPart(this, shows);
    m_switch->setChecked(CompositionMargin::writeWithMeEnabled(m_viewModel));
    m_switch->setToolTip(DiscussionTabText::writeWithMeToolTip(m_viewModel));
}

// Only the switch and its tool tip are read again here. A full refresh would also set the
// visibility from inside the show event.
void WriteWithMeControl::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_switch->setChecked(CompositionMargin::writeWithMeEnabled(m_viewModel));
    m_switch->setToolTip(DiscussionTabText::writeWithMeToolTip(m_viewModel));
}

bool WriteWithMeControl::event(QEvent *event)
{
    const bool handled = QWidget::event(event);
    // Qt hides a widget when it gets a new parent, so the remembered visibility is applied again
    // once the base class has handled the change.
    if (event->type() == QEvent::ParentChange)
        showAsPart(this, m_shown);
    return handled;
}

bool WriteWithMeControl::showingInfo() const
{
    // The answer comes from the popover itself, with no separate flag to keep in step. With no
    // popover it is false.
    return m_popover && m_popover->isVisible();
}

void WriteWithMeControl::setShowingInfo(bool showing)
{
    // Past this check a request to close means that a popover exists and is visible, so the
    // pointer below needs no test of its own.
    if (showing == showingInfo())
        return;
    if (!showing) {
        m_popover->close();
        return;
    }
    m_popover = new Popover(new WriteWithMeInfo, this);
    m_popover->setObjectName(QStringLiteral("writeWithMePopover"));
    // Closing deletes the popover, so each opening builds a new one.
    m_popover->setAttribute(Qt::WA_DeleteOnClose);
    // A click on the info button that closes the popover only closes it.
    m_popover->setAttribute(Qt::WA_NoMouseReplay);
    // The false signal comes from the popover's own closing, which is why the closing branch above
    // emits nothing itself.
    connect(m_popover, &Popover::closed, this, [this] { emit showingInfoChanged(false); });
    m_popover->popUp(m_info);
    emit showingInfoChanged(true);
}

} // namespace scrivet
