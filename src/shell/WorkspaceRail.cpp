/*
 * Keeps a column of four destinations, two badges and the presence button in step with
 * WorkspaceRailModel and MentorPresenceController. Presses go to the model, and its changed signal
 * brings back a full refresh, so the rail decides nothing about navigation itself. The status card
 * follows the controller's presented flag: refreshStatusSheet creates, updates or closes the
 * popover to match. Closing the popover by hand sets that flag back, so the controller stays the
 * one authority on whether the card is open.
 */
#include "shell/WorkspaceRail.h"

#include "design/Announce.h"
#include "design/Popover.h"
#include "design/core/Palette.h"
#include "shell/MentorPresenceButton.h"
#include "shell/MentorStatusSheet.h"
#include "shell/RailDestination.h"
#include "shell/VoiceLabPulse.h"
#include "shell/core/MentorStatusText.h"
#include "shell/core/WorkspaceRailModel.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/WorkspaceStore.h"

#include <QPainter>
#include <QVBoxLayout>
#include <utility>

namespace scrivet {

namespace {

using Destination = WorkspaceRailModel::Destination;

// Top to bottom. The names, the glyph kinds and m_destinations are matched to this by index, and
// refresh and placeBadges use 0 and 3 directly for the current draft and the Voice Lab, so a
// reordering must change them all.
constexpr Destination order[] = {Destination::currentDraft, Destination::newDraft, Destination::library,
                                 Destination::voiceLab};

// The still paper-coloured dot of a finding waiting in the Voice Lab.
class FindingDot final : public QWidget {
public:
    explicit FindingDot(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(7, 7);
        // Lets a click on the dot reach the Voice Lab destination beneath it.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Palette::paper());
        painter.drawEllipse(QRectF(rect()));
    }
};

// The Voice Lab leaves the switch for the final return, so the function returns a value on every
// path. With no default case, compilers can warn about an enumerator added later.
WorkspaceLocation locationOf(Destination destination)
{
    switch (destination) {
    case Destination::currentDraft: return WorkspaceLocation::workshop;
    case Destination::newDraft: return WorkspaceLocation::newDraft;
    case Destination::library: return WorkspaceLocation::library;
    case Destination::voiceLab: break;
    }
    return WorkspaceLocation::voiceLab;
}

} // namespace

// The model, the workspace and the presence controller are held by reference and must outlive the
// rail.
WorkspaceRail::WorkspaceRail(WorkspaceRailModel &model, WorkspaceStore &workspace, MentorPresenceController &presence,
                             QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_workspace(workspace)
    , m_presence(presence)
{
    setObjectName(QStringLiteral("workspaceRail"));
    setFixedWidth(56);
    auto *stack = new QVBoxLayout(this);
    stack->setContentsMargins(0, 14, 0, 16);
    stack->setSpacing(14);
    const QString names[] = {QStringLiteral("railCurrentDraft"), QStringLiteral("railNewDraft"),
                             QStringLiteral("railLibrary"), QStringLiteral("railVoiceLab")};
    const RailGlyph::Kind kinds[] = {RailGlyph::Kind::feather, RailGlyph::Kind::newDraft, RailGlyph::Kind::library,
                                     RailGlyph::Kind::voiceLab};
    for (int i = 0; i < 4; ++i) {
        auto *destination = new RailDestination(kinds[i]);
        destination->setObjectName(names[i]);
        // The index is captured by value, as the loop variable is gone by the time a press comes.
        connect(destination, &QAbstractButton::clicked, this, [this, i] { m_model.press(order[i]); });
        stack->addWidget(destination, 0, Qt::AlignHCenter);
        m_destinations[i] = destination;
    }
    // Children of the rail but not of its layout: the badges overlap a destination, so placeBadges
    // positions them by hand.
    m_pulse = new VoiceLabPulse(this);
    m_pulse->setObjectName(QStringLiteral("voiceLabPulse"));
    m_findingDot = new FindingDot(this);
    m_findingDot->setObjectName(QStringLiteral("voiceLabFindingDot"));
    stack->addStretch(1);
    m_presenceButton = new MentorPresenceButton;
    m_presenceButton->setObjectName(QStringLiteral("mentorPresence"));
    stack->addWidget(m_presenceButton, 0, Qt::AlignHCenter);

    connect(m_presenceButton, &QAbstractButton::clicked, &m_model, &WorkspaceRailModel::openStatusSheet);
    connect(&m_model, &WorkspaceRailModel::changed, this, &WorkspaceRail::refresh);
    connect(&m_model, &WorkspaceRailModel::announcement, this,
            [this](const QString &text, int) { announce(this, text); });
    connect(&m_presence, &MentorPresenceController::isStatusSheetPresentedChanged, this,
            &WorkspaceRail::refreshStatusSheet);
    // An open card shows the mode and the room, so a change to either must rebuild its digest.
    connect(&m_presence, &MentorPresenceController::modeChanged, this, &WorkspaceRail::refreshStatusSheet);
    connect(&m_presence, &MentorPresenceController::currentRoomChanged, this, &WorkspaceRail::refreshStatusSheet);
    refresh();
}

void WorkspaceRail::showEvent(QShowEvent *event)
{
    // The rail can be shown many times, but the model's session begins only with the first.
    if (!m_sessionBegun) {
        m_sessionBegun = true;
        m_model.beginSession();
    }
    QWidget::showEvent(event);
    // The constructor's refresh placed the badges before the layout had given the destinations
    // their positions, so they are placed again here.
    placeBadges();
}

void WorkspaceRail::refresh()
{
    for (int i = 0; i < 4; ++i) {
        RailDestination *destination = m_destinations[i];
        destination->setLabel(m_model.label(order[i]));
        destination->setActive(m_model.isActive(order[i]));
        // The current draft is left out: only the other three can be the target of an exit bloom.
        if (order[i] != Destination::currentDraft)
            destination->setBloom(m_model.exitBloomTarget() == locationOf(order[i]), m_model.exitBloomMs());
    }
    m_destinations[0]->setGlyphOpacity(m_model.featherOpacity());
    m_destinations[0]->setGlyphScale(m_model.featherScale(), m_model.returnSettleMs());
    m_destinations[3]->setGlyphScale(m_model.voiceLabScale(), m_model.voiceLabSettleMs());
    const WorkspaceRailModel::VoiceLabBadge badge = m_model.voiceLabBadge();
    // Both badges are decided by one value, so at most one of them is visible.
    m_pulse->setVisible(badge == WorkspaceRailModel::VoiceLabBadge::pulse);
    m_findingDot->setVisible(badge == WorkspaceRailModel::VoiceLabBadge::findingDot);
    m_presenceButton->setMode(m_presence.mode());
    placeBadges();
    refreshStatusSheet();
}

void WorkspaceRail::placeBadges()
{
    // At the Voice Lab destination's top trailing corner, moved in and down.
    // The destination's 40 pt square stands 4 pt in from its left edge.
    const QRectF widget = m_destinations[3]->geometry();
    const QRectF voiceLab(widget.left() + 4, widget.top(), 40, 40);
    // Centred on the halo's resting radius of 6.5. If the square starts at (8, 200), its right
    // edge is 48, the centre is (38.5, 211.5), and the 16 px widget moves to (30.5, 203.5),
    // rounded to (31, 204).
    const QPointF pulseCentre(voiceLab.right() + 1 - 4 - 6.5, voiceLab.top() + 5 + 6.5);
    m_pulse->move((pulseCentre - QPointF(m_pulse->width() / 2.0, m_pulse->height() / 2.0)).toPoint());
    m_findingDot->move(qRound(voiceLab.right() + 1 - 8 - m_findingDot->width()), qRound(voiceLab.top() + 9));
    // The presence button was created after the badges and would stand above them. The order also
    // matters to the pulse, which pictures only the siblings below it: the finding dot, raised
    // last, stays out of that picture.
    m_pulse->raise();
    m_findingDot->raise();
}

// Matches the popover to the controller and may be called at any time: not presented closes an
// open card, presented updates an open one in place or creates one.
void WorkspaceRail::refreshStatusSheet()
{
    m_presenceButton->setMode(m_presence.mode());
    if (!m_presence.isStatusSheetPresented()) {
        if (m_statusPopover) {
            // The members are cleared before close(), so a call that comes back here meanwhile
            // finds no open card and doesn't close it twice. Deletion waits for the event loop, as
            // the popover may still be running code of its own.
            Popover *closing = m_statusPopover;
            m_statusPopover = nullptr;
            m_statusSheet = nullptr;
            closing->close();
            closing->deleteLater();
        }
        return;
    }
    const MentorStatusDigest digest = MentorStatusText::digestFor(m_presence, m_workspace.activeProject());
    if (m_statusPopover) {
        m_statusSheet->setDigest(digest);
        // The new digest may need more or less room than the one before.
        m_statusPopover->adjustSize();
        return;
    }
    m_statusSheet = new MentorStatusSheet;
    m_statusSheet->setDigest(digest);
    m_statusPopover = new Popover(m_statusSheet, this);
    m_statusPopover->setObjectName(QStringLiteral("mentorStatusPopover"));
    // Closed by a click outside or Escape: the controller hears of it.
    connect(m_statusPopover, &Popover::closed, this, [this] {
        // Queued, so the popover has finished closing before the controller's change leads
        // refreshStatusSheet to dispose of it.
        QMetaObject::invokeMethod(
            this, [this] { m_presence.setStatusSheetPresented(false); }, Qt::QueuedConnection);
    });
    // On the rail's trailing side, level with the presence button, inside
    // the window.
    const QPoint buttonTop = m_presenceButton->mapTo(this, QPoint(0, 0));
    // The anchor has the button's height but the rail's whole width, so the card stands clear of
    // the rail and not just of the button.
    m_statusPopover->popUpBeside(
        QRect(mapToGlobal(QPoint(0, buttonTop.y())), QSize(width(), m_presenceButton->height())));
}

void WorkspaceRail::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), Palette::panel());
    // The last pixel column, x = 55 in a rail 56 wide, drawn over the panel colour as the border
    // to the content.
    painter.fillRect(QRect(width() - 1, 0, 1, height()), Palette::hairline());
}

} // namespace scrivet
