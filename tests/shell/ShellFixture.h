/*
 * Adds builders for stored records on top of the inherited fixture. Each writes through the
 * fixture's own context, workspace or mentor and returns a record for further changes, except
 * populateVoice(), which delivers its change at once, and mentorTurn(), which only makes a value
 * to pass to mentorMemory().
 */
#pragma once

// The screens' fixture with the records the main window reads: interview
// turns, final drafts, a populated voice and the mentor's memory.

#include "ScreenFixture.h"
#include "core/Json.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/MentorContext.h"
#include "model/voice/VoiceProfile.h"
#include "workspace/MentorTurn.h"
#include "workspace/WorkspaceVoice.h"

namespace scrivet::test {

class ShellFixture : public ScreenFixture {
public:
    InterviewTurn *interviewTurn(Project *piece, const Prompt *prompt)
    {
        auto *turn = context().insert(
            std::make_unique<InterviewTurn>(InterviewSpeaker::writer, QStringLiteral("An answer."), 0,
                                            prompt ? std::optional(prompt->id()) : std::nullopt, clock()));
        turn->project.set(piece);
        return turn;
    }

    // A draft of the prompt marked final; its text is the piece's text.
    Draft *finalDraft(Project *piece, const Prompt &prompt)
    {
        Draft *d = draft(piece, prompt.id(), 1, 5);
        d->finalizedAt.set(at(1, 6));
        return d;
    }

    // Pending changes are processed and events drained here, so a window built afterwards starts
    // from the populated voice instead of receiving it as a later update.
    void populateVoice()
    {
        VoiceProfile *profile = workspace().voice().fetchOrCreateVoiceProfile();
        profile->populatedAt.set(at(1));
        context().processPendingChanges();
        drainEvents();
    }

    // All three fields are written whole on each call: leaving out the turns or the focus clears
    // them. Nothing is flushed, so a test with live widgets must process the changes itself.
    MentorContext &mentorMemory(Project &piece, const QStringList &facts, const std::vector<MentorTurn> &turns = {},
                                const std::optional<QString> &focus = std::nullopt)
    {
        MentorContext &memory = mentor().fetchOrCreateContext(piece);
        Json::Array items;
        for (const QString &fact : facts)
            items.emplace_back(fact);
        memory.durableFactsJSON.set(writeJson(Json::array(items)));
        memory.recentTurnsJSON.set(*MentorTurn::encodeWindow(turns));
        memory.currentFocusRaw.set(focus);
        return memory;
    }

    static MentorTurn mentorTurn(const QString &text) { return MentorTurn{InterviewSpeaker::mentor, text, at(1)}; }
};

} // namespace scrivet::test
