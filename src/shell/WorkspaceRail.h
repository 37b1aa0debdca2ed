#pragma once

#include "design/Popover.h"
#include "shell/MentorStatusSheet.h"

#include <QPointer>
#include <QWidget>

namespace scrivet {

class MentorPresenceButton;
class MentorPresenceController;
class RailDestination;
class VoiceLabPulse;
class WorkspaceRailModel;
class WorkspaceStore;

// The narrow bar at the window's left edge: the current draft, a new draft,
// the library and the Voice Lab, and at its foot the mentor's presence,
// whose button opens the mentor status card in a popover. Draws what its
// model decides and forwards presses.
class WorkspaceRail final : public QWidget {
    Q_OBJECT

public:
    WorkspaceRail(WorkspaceRailModel &model, WorkspaceStore &workspace, MentorPresenceController &presence,
                  QWidget *parent = nullptr);

    RailDestination *destination(int index) const { return m_destinations[index]; }
    MentorPresenceButton *presenceButton() const { return m_presenceButton; }
    VoiceLabPulse *voiceLabPulse() const { return m_pulse; }
    // The status card's popover while it is open.
    Popover *statusPopover() const { return m_statusPopover; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void refresh();
    void refreshStatusSheet();
    void placeBadges();

    WorkspaceRailModel &m_model;
    WorkspaceStore &m_workspace;
    MentorPresenceController &m_presence;
    RailDestination *m_destinations[4] = {};
    VoiceLabPulse *m_pulse;
    QWidget *m_findingDot;
    MentorPresenceButton *m_presenceButton;
    // Guarded, since the popover goes with the rail's children, after the
    // rail itself has stopped being a rail.
    QPointer<MentorStatusSheet> m_statusSheet;
    QPointer<Popover> m_statusPopover;
    bool m_sessionBegun = false;
};

} // namespace scrivet
