#pragma once

#include "workspace/MentorPresenceMode.h"
#include "workspace/MentorRoom.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

class MentorContext;
class MentorPresenceController;

// What the mentor status sheet shows: the presence, and what the mentor holds
// on to for the active piece, taken at one moment.
struct MentorStatusDigest {
    MentorPresenceMode mode = MentorPresenceMode::quiet;
    MentorRoom room = MentorRoom::concept_;
    // All durable facts when there are fewer than five, else the first four.
    QStringList heldFacts;
    qint64 additionalFactCount = 0;
    // The newest mentor turn of the window, trimmed; none when it is blank.
    std::optional<QString> lastMentorTurn;
    // The display title of the beat in focus.
    std::optional<QString> currentFocus;

    friend bool operator==(const MentorStatusDigest &, const MentorStatusDigest &) = default;

    // From the presence and the active piece's mentor context (null without an
    // active piece or when it has no context yet). Undecodable stored forms
    // read as empty.
    static MentorStatusDigest make(const MentorPresenceController &presence, const MentorContext *context);
};

} // namespace scrivet
