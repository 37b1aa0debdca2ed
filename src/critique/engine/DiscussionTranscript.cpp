/*
 * Turns a project's composition turns into labelled lines of text. The turns are sorted, cut to
 * those with the highest positions and then written out in ascending order, so the sort has to
 * come before the cut.
 */
#include "critique/engine/DiscussionTranscript.h"

#include "core/Text.h"
#include "model/conversation/CompositionTurn.h"
#include "model/project/Project.h"

#include <algorithm>

namespace scrivet {

bool compositionTurnOrder(const CompositionTurn &a, const CompositionTurn &b)
{
    return a.orderIndex() < b.orderIndex();
}

std::optional<QString> discussionTranscript(const Project &project)
{
    QList<CompositionTurn *> turns = project.compositionTurns();
    // Turns with an equal `orderIndex` keep the order the project gave them.
    std::stable_sort(turns.begin(), turns.end(),
                     [](const CompositionTurn *a, const CompositionTurn *b) { return compositionTurnOrder(*a, *b); });
    // With 20 turns and a limit of 16, `mid(4)` keeps positions 4 to 19.
    if (turns.size() > discussionTranscriptTurnLimit)
        turns = turns.mid(turns.size() - discussionTranscriptTurnLimit);
    if (turns.isEmpty())
        return std::nullopt;

    QStringList lines;
    lines.reserve(turns.size() * 2);
    for (const CompositionTurn *turn : std::as_const(turns)) {
        const QString label =
            turn->speakerRaw() == QLatin1String("writer") ? QStringLiteral("WRITER") : QStringLiteral("MENTOR");
        const std::optional<QString> &excerpt = turn->quotedExcerpt();
        if (excerpt && !excerpt->isEmpty()) {
            // One `arg` call fills both places at once, so a "%2" inside the excerpt is not taken
            // for a placeholder.
            lines.append(QStringLiteral("[%1 \u00B7 flagged passage] \"%2\"").arg(label, *excerpt));
            const QString said = text::trimmed(turn->text());
            if (!said.isEmpty())
                lines.append(QStringLiteral("  ") + said);
        } else {
            // An empty excerpt counts as none. The text goes in untrimmed here, and a turn without
            // text still gets its line.
            lines.append(QStringLiteral("[%1] %2").arg(label, turn->text()));
        }
    }
    return lines.join(QLatin1Char('\n'));
}

} // namespace scrivet
