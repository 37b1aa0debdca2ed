#pragma once

#include <QString>

namespace scrivet {

class Preferences;
class WorkspaceStore;

// The card that, once, after a generic reading, offers to set up the writer's
// voice. Shown while the piece's newest draft has a whole-paper reading, the
// voice is not populated and the card has not been answered; either answer
// hides it for good.
class GenericFeedbackNudgeModel {
public:
    static inline const QString shownKey = QStringLiteral("voiceLab.genericFeedbackNudgeShown");

    explicit GenericFeedbackNudgeModel(WorkspaceStore &workspace);

    bool isShown(bool hasLatestReading) const;
    // "Set up your writing voice": answered, then Voice Lab onboarding.
    void setUpVoice();
    // "Not now": answered; nothing else changes.
    void notNow();

private:
    WorkspaceStore &m_workspace;
};

} // namespace scrivet
