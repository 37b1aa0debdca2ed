/*
 * Decides whether the voice set-up card shows and records its answer in the preferences, where
 * both answers set the same flag.
 */
#include "shell/core/GenericFeedbackNudgeModel.h"

#include "workspace/WorkspaceStore.h"

namespace scrivet {

GenericFeedbackNudgeModel::GenericFeedbackNudgeModel(WorkspaceStore &workspace) : m_workspace(workspace)
{
}

bool GenericFeedbackNudgeModel::isShown(bool hasLatestReading) const
{
    // A flag that was never stored reads as false, meaning not yet answered.
    return hasLatestReading && !m_workspace.isVoicePopulated() && !m_workspace.preferences().boolValue(shownKey, false);
}

void GenericFeedbackNudgeModel::setUpVoice()
{
    m_workspace.preferences().setValue(shownKey, true);
    m_workspace.openVoiceLabOnboarding();
}

void GenericFeedbackNudgeModel::notNow()
{
    m_workspace.preferences().setValue(shownKey, true);
}

} // namespace scrivet
