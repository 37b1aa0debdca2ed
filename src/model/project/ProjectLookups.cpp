// The lookups of a project over its drafts, paragraphs and prompts.
#include "core/Text.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "model/project/PromptScoped.h"

namespace scrivet {

namespace {

// Drafts match a prompt identifier exactly: both absent, or both equal.
bool matchesExactly(const Draft *draft, const std::optional<QUuid> &promptID)
{
    // Comparing the optionals makes two absent identifiers equal and an absent one unequal to any
    // id, so a draft without a prompt is not counted under each prompt as belongsToPrompt would
    // do.
    return draft->promptID() == promptID;
}

bool sameTrimmed(const QString &a, const QString &b)
{
    // Only white space at the two ends is ignored; a difference inside the text still counts.
    return text::trimmed(a) == text::trimmed(b);
}

} // namespace

QList<Draft *> Project::liveDrafts() const
{
    QList<Draft *> live;
    for (Draft *draft : drafts()) {
        // A draft with a deletion date stays in `drafts` but is left out here.
        if (!draft->deletedAt())
            live.append(draft);
    }
    return live;
}

Draft *Project::newestLiveDraft() const
{
    Draft *newest = nullptr;
    for (Draft *draft : liveDrafts()) {
        if (!newest || draft->createdAt() > newest->createdAt())
            newest = draft;
    }
    return newest;
}

CritiqueResult *Draft::latestWholePaperCritique() const
{
    CritiqueResult *latest = nullptr;
    for (CritiqueResult *reading : critiques()) {
        // A reading with a section scope covers only part of the draft.
        if (reading->sectionScopeJSON().has_value())
            continue;
        if (!latest || reading->createdAt() > latest->createdAt())
            latest = reading;
    }
    return latest;
}

Draft *Project::latestDraft(const std::optional<QUuid> &promptID) const
{
    Draft *latest = nullptr;
    for (Draft *draft : liveDrafts()) {
        // The strict comparison keeps the first in stored order when two drafts share a version.
        if (matchesExactly(draft, promptID) && (!latest || draft->version() > latest->version()))
            latest = draft;
    }
    return latest;
}

qint64 Project::nextDraftVersion(const std::optional<QUuid> &promptID) const
{
    const Prompt *prompt = promptWithID(promptID);
    // An identifier that names no prompt of this piece falls back on the piece's own mark. With a
    // mark of 5 and stored drafts up to 3 the result is 6; with neither it is 1.
    qint64 highest = (prompt ? prompt->draftVersionHighWater() : draftVersionHighWater()).value_or(0);
    // Goes over `drafts` rather than liveDrafts(), so a number held by a deleted draft is not
    // given twice.
    for (Draft *draft : drafts()) {
        if (matchesExactly(draft, promptID))
            highest = std::max(highest, draft->version());
    }
    return highest + 1;
}

void Project::noteDraftVersionGiven(const std::optional<QUuid> &promptID, qint64 version)
{
    Prompt *prompt = promptWithID(promptID);
    // A reference, so that the set below reaches the field of whichever record owns the mark.
    store::Field<std::optional<qint64>> &mark = prompt ? prompt->draftVersionHighWater : draftVersionHighWater;
    if (mark().value_or(0) < version)
        mark.set(version);
}

void Project::noteDraftWritten()
{
    if (importedSourceFilename() && !importedDraftCurrent())
        importedDraftEdited.set(true);
}

std::optional<QString> Project::compositionText(const std::optional<QUuid> &promptID) const
{
    QList<Paragraph *> kept = paragraphs();
    // Paragraphs that carry no prompt are kept as well, since they belong to every prompt.
    if (promptID)
        kept = recordsOfPrompt(kept, *promptID);
    // No paragraphs gives no value, which currentFinalDraft tells apart from a composition that is
    // empty text.
    if (kept.isEmpty())
        return std::nullopt;
    std::stable_sort(kept.begin(), kept.end(),
                     [](const Paragraph *a, const Paragraph *b) { return a->orderIndex() < b->orderIndex(); });
    QStringList contents;
    for (const Paragraph *paragraph : kept)
        contents.append(paragraph->content());
    return contents.join(QStringLiteral("\n\n"));
}

Draft *Project::currentFinalDraft(const std::optional<QUuid> &promptID) const
{
    Draft *draft = latestDraft(promptID);
    // Only the latest version counts: a newer draft that is not finalized hides an older final
    // one.
    if (!draft || !draft->finalizedAt())
        return nullptr;
    const auto text = compositionText(promptID);
    // Once paragraphs exist they must still match the body, so editing them after finalizing ends
    // the final state.
    if (!text || sameTrimmed(*text, draft->body()))
        return draft;
    return nullptr;
}

bool Project::isFinal() const
{
    std::vector<std::optional<QUuid>> identifiers;
    const QList<Prompt *> allPrompts = prompts();
    // With two or more prompts each one needs a final draft, even one with no drafts yet.
    // Otherwise the groups are the distinct prompt identifiers found on the live drafts, the
    // absent one included.
    if (allPrompts.size() >= 2) {
        for (const Prompt *prompt : allPrompts)
            identifiers.push_back(prompt->id());
    } else {
        for (const Draft *draft : liveDrafts()) {
            if (std::find(identifiers.begin(), identifiers.end(), draft->promptID()) == identifiers.end())
                identifiers.push_back(draft->promptID());
        }
    }
    // std::all_of is true for an empty range, so a piece without drafts would otherwise count as
    // final.
    if (identifiers.empty())
        return false;
    return std::all_of(identifiers.begin(), identifiers.end(),
                       [this](const std::optional<QUuid> &id) { return currentFinalDraft(id) != nullptr; });
}

std::optional<QDateTime> Project::finalDate() const
{
    if (!isFinal())
        return std::nullopt;
    std::optional<QDateTime> latest;
    // Takes the latest date over all live drafts, older versions included.
    for (const Draft *draft : liveDrafts()) {
        const auto &finalized = draft->finalizedAt();
        if (finalized && (!latest || *finalized > *latest))
            latest = finalized;
    }
    return latest;
}

Prompt *Project::promptWithID(const std::optional<QUuid> &promptID) const
{
    if (!promptID)
        return nullptr;
    for (Prompt *prompt : prompts()) {
        if (prompt->id() == *promptID)
            return prompt;
    }
    return nullptr;
}

QList<Prompt *> Project::orderedPrompts() const
{
    QList<Prompt *> ordered = prompts();
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const Prompt *a, const Prompt *b) { return a->orderIndex() < b->orderIndex(); });
    return ordered;
}

qint64 Project::nextPromptOrderIndex() const
{
    const QList<Prompt *> all = prompts();
    if (all.isEmpty())
        return 0;
    // Starts from a real index rather than 0, so indexes of -5 and -3 give -2.
    qint64 highest = all.first()->orderIndex();
    for (const Prompt *prompt : all)
        highest = std::max(highest, prompt->orderIndex());
    return highest + 1;
}

} // namespace scrivet
