#pragma once

#include <QString>

namespace scrivet {

// What the workshop says when no piece is active, and its one way on.
struct NothingUnderwayMessage {
    enum class Action { openNewDraftDesk, openVoiceLab };

    QString title;
    QString body;
    QString buttonTitle;
    Action action = Action::openNewDraftDesk;

    friend bool operator==(const NothingUnderwayMessage &, const NothingUnderwayMessage &) = default;

    // Towards the Voice Lab until the voice is known; then to the desk, worded
    // by whether a piece that is not in the Trash exists.
    static NothingUnderwayMessage make(bool voicePopulated, bool hasLiveProject);
};

} // namespace scrivet
