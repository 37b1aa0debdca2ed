/*
 * Gathers what the other prompts of a project have already used and writes it as one text block
 * telling the model not to repeat it. collect() takes, for each sibling, the newest harvest's
 * summary, a cut of its latest draft and cuts of notes reserved for it, leaving out siblings with
 * none of these. promptBlock() numbers what is left and joins it under the instructions. excerpt()
 * shortens both drafts and notes.
 */
#include "material/core/SiblingPromptMaterial.h"

#include "core/Text.h"
#include "model/discovery/DiscoveryHarvestRecord.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <algorithm>

namespace scrivet {

namespace {

// The summary of the prompt's newest harvest; none when that one holds no
// harvest or does not decode (older ones are not tried).
std::optional<QString> newestHarvestSummary(const Project &project, const QUuid &promptID)
{
    const DiscoveryHarvestRecord *newest = nullptr;
    for (const DiscoveryHarvestRecord *record : project.discoveryHarvests()) {
        // Strictly later, so of two harvests made at the same moment the first listed stays.
        if (record->promptID() == promptID && (!newest || record->createdAt() > newest->createdAt()))
            newest = record;
    }
    if (!newest)
        return std::nullopt;
    const std::optional<DiscoveryHarvest> harvest = newest->harvest();
    if (!harvest)
        return std::nullopt;
    // Compiles only while every kind of harvest has a narrativeSummary of the same type.
    return std::visit([](const auto &kind) { return kind.narrativeSummary; }, harvest->kind);
}

QStringList reservedNotes(const Project &project, const QUuid &promptID)
{
    QList<WorkingNote *> notes;
    for (WorkingNote *note : project.workingNotes()) {
        if (note->assignedPromptID() == promptID)
            notes.append(note);
    }
    // Oldest first, and sorted before the cut, so the oldest maxNotes remain when more are
    // reserved.
    std::stable_sort(notes.begin(), notes.end(),
                     [](const WorkingNote *a, const WorkingNote *b) { return a->createdAt() < b->createdAt(); });
    QStringList excerpts;
    // first() must not be asked for more than the list holds, hence the minimum.
    for (const WorkingNote *note : notes.first(std::min(notes.size(), SiblingPromptMaterial::maxNotes)))
        excerpts.append(SiblingPromptMaterial::excerpt(note->text(), SiblingPromptMaterial::noteLimit));
    return excerpts;
}

} // namespace

std::vector<SiblingPromptMaterial> SiblingPromptMaterial::collect(const Project &project,
                                                                  const std::optional<QUuid> &promptID)
{
    // Without a current prompt there is nothing to be a sibling of.
    if (!promptID)
        return {};
    std::vector<SiblingPromptMaterial> siblings;
    for (const Prompt *sibling : project.orderedPrompts()) {
        if (sibling->id() == *promptID)
            continue;
        const std::optional<QString> summary = newestHarvestSummary(project, sibling->id());
        const Draft *draft = project.latestDraft(sibling->id());
        const QStringList notes = reservedNotes(project, sibling->id());
        if (!summary && !draft && notes.isEmpty())
            continue;
        // Filled by position, so the order must follow the struct's fields.
        siblings.push_back({
            sibling->text(),
            summary,
            draft ? std::optional(excerpt(draft->body(), draftLimit)) : std::nullopt,
            notes,
        });
    }
    return siblings;
}

std::optional<QString> SiblingPromptMaterial::promptBlock(const std::vector<SiblingPromptMaterial> &siblings)
{
    if (siblings.empty())
        return std::nullopt;
    QString first = QStringLiteral(
        "SIBLING DRAFTS IN THIS PROJECT \u2014 the writer is drafting several related prompts together, sharing one "
        "profile and voice. Lead with THIS prompt's material above. Do NOT reuse a story, anecdote, or central "
        "example a sibling below has already used; where the strongest material overlaps, take a different angle or "
        "draw on different material. A reader seeing every draft should not meet the same story twice.");
    const bool anyReserved = std::any_of(siblings.begin(), siblings.end(),
                                         [](const SiblingPromptMaterial &s) { return !s.assignedNotes.isEmpty(); });
    // Added only when reserved lines follow below; otherwise the text would speak of material that
    // is not there.
    if (anyReserved)
        first += QStringLiteral(
            " Some siblings list material the writer RESERVED for that prompt \u2014 a story reserved for a sibling "
            "must not anchor this draft; a brief, glancing mention is acceptable, building the Opening or a central "
            "section around it is not.");
    QStringList lines{first};
    for (size_t i = 0; i < siblings.size(); ++i) {
        const SiblingPromptMaterial &sibling = siblings[i];
        // Counts the siblings kept, not the project's prompts: while prompt 3 is being drafted and
        // prompt 1 has no material, prompt 2 is called 1 here.
        lines.append(QStringLiteral("\u2014 Sibling prompt ") + QString::number(i + 1) + QStringLiteral(": ") +
                     sibling.promptText);
        if (sibling.harvestSummary)
            lines.append(QStringLiteral("  Material it drew on: ") + *sibling.harvestSummary);
        if (sibling.draftExcerpt)
            lines.append(QStringLiteral("  Its draft so far: ") + *sibling.draftExcerpt);
        for (const QString &note : sibling.assignedNotes)
            lines.append(QStringLiteral("  Material the writer reserved for this prompt: ") + note);
    }
    return lines.join(u'\n');
}

// The limit counts graphemes, so a character made of several code units is not split. With a limit
// of 9, "one two three" is cut to "one two t", then back to the last space, giving "one two […]";
// a prefix without a space is kept whole, even if it ends inside a word. The marker comes on top
// of the limit.
QString SiblingPromptMaterial::excerpt(QStringView text, qsizetype limit)
{
    const QString trimmed = text::trimmed(text);
    if (text::graphemeCount(trimmed) <= limit)
        return trimmed;
    QString prefix = text::graphemePrefix(trimmed, limit);
    const qsizetype space = prefix.lastIndexOf(u' ');
    if (space >= 0)
        prefix.truncate(space);
    return prefix + QStringLiteral(" [\u2026]");
}

} // namespace scrivet
