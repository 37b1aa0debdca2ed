/*
 * Supplies the wording and colours for the mentor's presence, and builds the digest they describe.
 * digestFor() gathers the controller's state and the piece's first mentor context; headerLine()
 * and isFreshRoom() then read the digest. The labels build on modeLabel(), so a mode reads the
 * same in the header, the tooltip and the accessible name.
 */
#include "shell/core/MentorStatusText.h"

#include "shell/core/LineClamp.h"

#include "design/core/Palette.h"
#include "model/discovery/MentorContext.h"
#include "model/project/Project.h"
#include "workspace/MentorPresenceController.h"

namespace scrivet::MentorStatusText {

QString modeLabel(MentorPresenceMode mode)
{
    switch (mode) {
    case MentorPresenceMode::listening: return QStringLiteral("Listening");
    case MentorPresenceMode::thinking: return QStringLiteral("Thinking");
    // Quiet leaves the switch for the return below, which also serves any value outside the
    // enumeration. roomLabel() and modeDotColor() treat their last case the same way.
    case MentorPresenceMode::quiet: break;
    }
    return QStringLiteral("Quiet");
}

QString roomLabel(MentorRoom room)
{
    switch (room) {
    case MentorRoom::concept_: return QStringLiteral("Discovery");
    case MentorRoom::composition: return QStringLiteral("Composition");
    case MentorRoom::assembly: return QStringLiteral("Assembly");
    case MentorRoom::critique: break;
    }
    return QStringLiteral("Critique");
}

QColor modeDotColor(MentorPresenceMode mode)
{
    switch (mode) {
    case MentorPresenceMode::listening: return Palette::ochre();
    case MentorPresenceMode::thinking: return Palette::accent();
    case MentorPresenceMode::quiet: break;
    }
    return Palette::inkMuted();
}

QString headerLine(const MentorStatusDigest &digest)
{
    return modeLabel(digest.mode) + QStringLiteral(" · ") + roomLabel(digest.room);
}

QString moreFactsLine(qint64 count)
{
    return QStringLiteral("+ %1 more").arg(count);
}

bool isFreshRoom(const MentorStatusDigest &digest)
{
    // Held facts, a last mentor turn or a current focus is each enough to make the room no longer
    // fresh.
    return digest.heldFacts.isEmpty() && !digest.lastMentorTurn && !digest.currentFocus;
}

QString presenceTooltip(MentorPresenceMode mode)
{
    return QStringLiteral("Scrivet — ") + modeLabel(mode);
}

QString pillAccessibleName(MentorPresenceMode mode)
{
    return QStringLiteral("Scrivet is ") + modeLabel(mode).toLower();
}

MentorStatusDigest digestFor(const MentorPresenceController &presence, const Project *activeProject)
{
    // Stays null both without an active piece and when the piece has no contexts; the digest is
    // then made from the presence alone.
    const MentorContext *context = nullptr;
    if (activeProject) {
        const QList<MentorContext *> contexts = activeProject->mentorContexts();
        if (!contexts.isEmpty())
            context = contexts.first();
    }
    return MentorStatusDigest::make(presence, context);
}

QString lastTurnShown(const QString &turn, const QFont &font, qreal width)
{
    // The quotes are added before measuring, so they count towards the width. A cut loses the
    // closing quote along with the end of the text, which is why the ending brings its own.
    return LineClamp::clamp(QStringLiteral("\u201C") + turn + QStringLiteral("\u201D"), font, width, 3,
                            QStringLiteral("\u2026\u201D"));
}

} // namespace scrivet::MentorStatusText
