/*
 * Turns a gap and one of its verdicts into the picker's result, help and spoken text. The result
 * and the help measure against the suggestion for the gap's axis and mode, the spoken label
 * against the verdict the gap now holds.
 */
#include "voicelab/core/VoiceVerdictPicking.h"

namespace scrivet::VoiceVerdictPicking {

std::optional<VoiceVerdict> choice(const PortraitBuilder::Gap &gap, VoiceVerdict pressed)
{
    // Compared with the suggestion, not with gap.verdict, so pressing the suggested segment clears
    // an override whichever verdict is in force.
    if (pressed == suggestedVerdict(gap.axis, gap.mode))
        return std::nullopt;
    return pressed;
}

QString helpText(const PortraitBuilder::Gap &gap, VoiceVerdict verdict)
{
    QString description = meaning(verdict);
    description = description.left(1).toUpper() + description.mid(1) + QStringLiteral(".");
    if (verdict == suggestedVerdict(gap.axis, gap.mode))
        return QStringLiteral("Scrivet suggests this. ") + description;
    return description;
}

QString spokenLabel(const PortraitBuilder::Gap &gap, VoiceVerdict verdict)
{
    QString spoken = label(verdict) + QStringLiteral(", ") + meaning(verdict);
    if (verdict == gap.verdict)
        spoken += gap.verdictIsWriters ? QStringLiteral(", your choice") : QStringLiteral(", suggested");
    return spoken;
}

} // namespace scrivet::VoiceVerdictPicking
