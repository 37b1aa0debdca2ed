/*
 * Turns the gap the mentor is listening for into the words of the hunch screen. The active gap is
 * looked up in a portrait built at that moment, and the match, with its source count, fills a
 * plain value. The texts then depend on whether a match was found, so an unmatched gap reads the
 * same as no gap.
 */
#include "voicelab/models/VoiceLabHunchModel.h"

#include "voicelab/core/VoiceLabPresentation.h"
#include "workspace/WorkspaceStore.h"
#include "workspace/WorkspaceVoice.h"

namespace scrivet {

VoiceLabHunchModel VoiceLabHunchModel::read(const WorkspaceStore &workspace)
{
    const WorkspaceVoice &voice = workspace.voice();
    // One copy of the decisions serves both the portrait and the active gap, so the two describe
    // the same state.
    const VoiceDecisions decisions = voice.voiceDecisions();
    return of(PortraitBuilder::build(voice.voiceEvidenceItems(), decisions, workspace.clock().now()),
              decisions.activeGap);
}

VoiceLabHunchModel VoiceLabHunchModel::of(const PortraitBuilder::Portrait &portrait,
                                          const std::optional<VoiceDecisions::GapState> &activeGap)
{
    VoiceLabHunchModel model;
    if (!activeGap)
        return model;
    for (const PortraitBuilder::Gap &gap : portrait.gaps) {
        // Axis and mode must both agree: a gap on the same axis for another mode is a different
        // hunch.
        if (gap.axis == activeGap->axis && gap.mode == activeGap->mode) {
            model.hunch = gap;
            break;
        }
    }
    if (model.hunch) {
        // An axis with no reach entry leaves the count at its default of 1.
        if (const auto reach = portrait.reach.find(model.hunch->axis); reach != portrait.reach.end())
            model.choices = reach->second.eligibleSourceCount;
    }
    return model;
}

QString VoiceLabHunchModel::heading() const
{
    return hunch ? QStringLiteral("I think I heard something.") : QStringLiteral("Nothing to chase yet.");
}

QString VoiceLabHunchModel::body() const
{
    if (!hunch)
        return QStringLiteral(
            "I didn't hear a distance worth listening for yet. Your choices and your pages mostly agree.");
    return VoiceLabPresentation::sittingSummary(hunch->axis, hunch->mode, choices, hunch->write, hunch->reach);
}

QString VoiceLabHunchModel::marginEyebrow() const
{
    return hunch ? QStringLiteral("What I'll listen for") : QStringLiteral("What happens next");
}

QString VoiceLabHunchModel::marginNote() const
{
    // Without a hunch the noun is asked for with no mode. Its first letter is raised because it
    // opens a sentence below.
    QString noun = VoiceLabPresentation::kindNoun(hunch ? hunch->mode : std::nullopt);
    noun = noun.left(1).toUpper() + noun.mid(1);
    return QStringLiteral("I won't interrupt you while you write. When you're ready, send it to Critique or save a "
                          "version — that's when I read it. ") +
        noun + QStringLiteral(" you've already written counts too — bring it and mark it as that kind.");
}

QString VoiceLabHunchModel::nothingMarginNote()
{
    return QStringLiteral("Your portrait keeps learning from what you write here. If a distance opens up, I'll tell "
                          "you when you step back from a draft.");
}

QString VoiceLabHunchModel::inPencil()
{
    return QStringLiteral("In pencil. A hunch, not a finding.");
}

QString VoiceLabHunchModel::oneThingAtATime()
{
    return QStringLiteral("Nothing else, for now. One thing at a time is how anything actually changes.");
}

} // namespace scrivet
