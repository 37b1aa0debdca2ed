/*
 * Builds a summary of the mentor from the presence controller, which gives the mode and room, and
 * from the piece's context, which gives facts, focus and last turn. Without a context, those last
 * parts keep their defaults.
 */
#include "workspace/MentorStatusDigest.h"

#include "core/JsonRead.h"
#include "core/Text.h"
#include "model/JsonForms.h"
#include "model/discovery/MentorContext.h"
#include "workspace/MentorPresenceController.h"
#include "workspace/MentorTurn.h"

namespace scrivet {

namespace {

constexpr qsizetype shownFactLimit = 4;

QStringList durableFacts(const MentorContext &context)
{
    return json::tryDecode<QStringList>(context.durableFactsJSON(), json::asStringArray).value_or(QStringList());
}

std::optional<QString> newestMentorTurn(const MentorContext &context)
{
    // A window that does not decode counts as having no turns.
    const std::vector<MentorTurn> turns =
        MentorTurn::decodeWindow(context.recentTurnsJSON()).value_or(std::vector<MentorTurn>());
    for (auto turn = turns.rbegin(); turn != turns.rend(); ++turn) {
        if (turn->speaker != InterviewSpeaker::mentor)
            continue;
        // The search ends at the newest mentor turn even when it is blank: the result is then
        // none, not an older turn.
        const QString text = text::trimmed(turn->text);
        return text.isEmpty() ? std::nullopt : std::optional(text);
    }
    return std::nullopt;
}

} // namespace

MentorStatusDigest MentorStatusDigest::make(const MentorPresenceController &presence, const MentorContext *context)
{
    MentorStatusDigest digest;
    digest.mode = presence.mode();
    digest.room = presence.currentRoom();
    if (!context)
        return digest;
    const QStringList facts = durableFacts(*context);
    // Six facts give four held and two additional; four or fewer are all held, with none
    // additional.
    digest.heldFacts = facts.size() < shownFactLimit + 1 ? facts : facts.first(shownFactLimit);
    digest.additionalFactCount = facts.size() - digest.heldFacts.size();
    digest.lastMentorTurn = newestMentorTurn(*context);
    if (const std::optional<BeatID> focus = context->currentFocus())
        digest.currentFocus = displayTitle(*focus);
    return digest;
}

} // namespace scrivet
