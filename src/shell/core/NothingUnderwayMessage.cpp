/*
 * Chooses the workshop's words and button when no piece is active, from two flags checked in a
 * fixed order.
 */
#include "shell/core/NothingUnderwayMessage.h"

namespace scrivet {

NothingUnderwayMessage NothingUnderwayMessage::make(bool voicePopulated, bool hasLiveProject)
{
    // Checked first, so an unknown voice leads to the Voice Lab whether or not live pieces exist;
    // hasLiveProject matters only after this.
    if (!voicePopulated)
        return {QStringLiteral("Share your voice"),
                QStringLiteral("Show Scrivet a little of how you write, and its feedback will fit your voice."),
                QStringLiteral("Set up your writing voice"), Action::openVoiceLab};
    if (hasLiveProject)
        return {QStringLiteral("Nothing underway"), QStringLiteral("Your pieces are finished or set aside."),
                QStringLiteral("Start a new draft"), Action::openNewDraftDesk};
    return {QStringLiteral("Nothing underway"), QStringLiteral("Your desk is clear."),
            QStringLiteral("Start your first draft"), Action::openNewDraftDesk};
}

} // namespace scrivet
