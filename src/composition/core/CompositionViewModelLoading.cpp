/*
 * Fills the view model from the stored project and measures the writer's voice from text the
 * writer produced. Loading takes the records of the active prompt, sorts them and hands them to
 * the setters, then rebuilds the critique, flag, discussion and rescue state that rests on them.
 * The voice measurement gathers samples from the open piece and from other projects, runs on a
 * worker pool, and writes its result into the piece's first mentor context when it returns.
 */
#include "composition/core/CompositionViewModel.h"
#include "composition/core/CompositionViewModel_p.h"

#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/ReviewNote.h"
#include "model/critique/ReviewResult.h"
#include "model/critique/ReviewSnippet.h"
#include "model/discovery/MentorContext.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "voice/engine/SentenceSplit.h"
#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/WritingSampleImporter.h"

#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

namespace scrivet {

namespace {

// Passed to the ledger as its sentence splitter, so ledger sentences are matched on the same
// boundaries that splitIntoSentences draws.
QStringList sentencesOfSample(const QString &text)
{
    return splitIntoSentences(text).sentences;
}

} // namespace

// ---- Loading ------------------------------------------------------------

void CompositionViewModel::loadFromProject(Project &project)
{
    // Read once, so the buffer, turns, review notes, results and snippets below all belong to the
    // same prompt. Working notes are the exception: they are taken for the whole project.
    const std::optional<QUuid> promptID = activePromptID();
    m_buffer.loadFromProject(project, promptID);

    QList<InterviewTurn *> interview = detail::ofPrompt(project.interviewTurns(), promptID);
    detail::stableSortBy(interview, [](const InterviewTurn *t) { return t->orderIndex(); });
    setDiscoveryTurns(interview);
    QList<CompositionTurn *> turns = detail::ofPrompt(project.compositionTurns(), promptID);
    detail::stableSortBy(turns, [](const CompositionTurn *t) { return t->orderIndex(); });
    setConversationTurns(turns);
    // Runs after the turns are set, since it works on the conversation just loaded.
    m_conversation.showUnansweredQuestion();
    m_conversation.restoreUnsentMessage(project);
    QList<ReviewNote *> notes = detail::ofPrompt(project.reviewNotes(), promptID);
    detail::stableSortBy(notes, [](const ReviewNote *n) { return n->createdAt(); });
    setPendingReviewNotes(notes);
    QList<ReviewResult *> results = detail::ofPrompt(project.reviewResults(), promptID);
    // Newest first, so the first entry is the result to show; an empty list clears the review.
    std::stable_sort(results.begin(), results.end(),
                     [](const ReviewResult *a, const ReviewResult *b) { return a->createdAt() > b->createdAt(); });
    setReviewResult(results.isEmpty() ? nullptr : results.first());
    // Depends on the review result set just above: a stored result opens the reviewing phase, none
    // means building.
    setReviewPhase(reviewResult() ? ReviewPhase::reviewing() : ReviewPhase::building());
    QList<ReviewSnippet *> snippets = detail::ofPrompt(project.reviewSnippets(), promptID);
    std::stable_sort(snippets.begin(), snippets.end(),
                     [](const ReviewSnippet *a, const ReviewSnippet *b) { return a->createdAt() > b->createdAt(); });
    setReviewSnippets(snippets);

    const QList<WorkingNote *> allNotes = project.workingNotes();
    QList<WorkingNote *> pinned;
    for (WorkingNote *note : allNotes) {
        if (note->pinned())
            pinned.append(note);
    }
    // Highest surprise score first, and newest first among equals. A missing score counts as -1,
    // so scores of 0.8, none and 0.3 come out as 0.8, 0.3, none.
    std::stable_sort(pinned.begin(), pinned.end(), [](const WorkingNote *a, const WorkingNote *b) {
        const double scoreA = a->surpriseScore().value_or(-1.0);
        const double scoreB = b->surpriseScore().value_or(-1.0);
        if (scoreA != scoreB)
            return scoreA > scoreB;
        return a->createdAt() > b->createdAt();
    });
    setPinnedNotes(pinned);
    QList<WorkingNote *> working = allNotes;
    // This list keeps the unpinned notes too: pinned ones lead, and each group runs newest first.
    // The rescue ranking falls back on this order when scores tie.
    std::stable_sort(working.begin(), working.end(), [](const WorkingNote *a, const WorkingNote *b) {
        if (a->pinned() != b->pinned())
            return a->pinned();
        return a->createdAt() > b->createdAt();
    });
    setWorkingNotes(working);

    reloadCritiqueFeedback(project);
    refreshFlaggedParagraphs(project);
    reloadDiscussionQueue(project);
    resetRescueState();
}

void CompositionViewModel::refreshVoiceFingerprint(Project &project)
{
    // Each source carries a flag that tells whether it comes from another project: false for this
    // piece, true for the rest.
    QList<VoiceFingerprintBuilder::Source> sources;
    for (const InterviewTurn *turn : m_discoveryTurns) {
        if (turn->speaker() == InterviewSpeaker::writer)
            sources.append({turn->text(), false});
    }
    sources.append(writerParagraphSamples(m_paragraphs, project.authorshipLedger(), false));
    // If the fetch fails, the measurement goes on with this piece's samples alone.
    const std::optional<QList<Project *>> others = m_modelContext.tryFetch<Project>();
    for (const Project *other : others.value_or(QList<Project *>())) {
        if (other->id() == project.id())
            continue;
        for (const InterviewTurn *turn : other->interviewTurns()) {
            if (turn->speaker() == InterviewSpeaker::writer)
                sources.append({turn->text(), true});
        }
        sources.append(writerParagraphSamples(other->paragraphs(), other->authorshipLedger(), true));
    }
    // The fingerprint is stored in a mentor context, so without one there is nowhere to put it and
    // no work is started.
    if (project.mentorContexts().isEmpty())
        return;

    // The measurement reads only the copied texts, on a worker; the result
    // lands in the piece fetched again by id, if it is still there.
    const QUuid projectID = project.id();
    QPointer<CompositionViewModel> self(this);
    const auto measuring = QtConcurrent::run(
        workPool(), [sources] { return VoiceFingerprintBuilder::build(sources, 40, VoiceCeiling::sharedScorer()); });
    whenFinished(this, measuring, [self, projectID](const std::optional<VoiceFingerprint> &fingerprint) {
        // An empty fingerprint leaves the stored one and its version untouched.
        if (!self || !fingerprint)
            return;
        Project *piece = self->m_modelContext.object<Project>(projectID);
        // Checked again because the piece or its contexts may have gone while the worker ran.
        if (!piece || piece->mentorContexts().isEmpty())
            return;
        MentorContext *context = piece->mentorContexts().first();
        context->voiceFingerprintJSON.set(fingerprint->encoded());
        context->version.set(context->version() + 1);
        context->updatedAt.set(self->clock().now());
        self->m_modelContext.save();
    });
}

QList<VoiceFingerprintBuilder::Source>
CompositionViewModel::writerParagraphSamples(const QList<Paragraph *> &paragraphs, const AuthorshipLedger &ledger,
                                             bool isCrossProject)
{
    QList<VoiceFingerprintBuilder::Source> sources;
    for (const Paragraph *paragraph : paragraphs) {
        if (!paragraph->isWritersOwn())
            continue;
        // The text is cleaned before the ledger's sentences are taken out, and a paragraph with
        // nothing left adds no sample.
        const QString text =
            ledger.stripLedgerSentences(WritingSampleImporter::cleanText(paragraph->content()), sentencesOfSample);
        if (!text.isEmpty())
            sources.append({text, isCrossProject});
    }
    return sources;
}

} // namespace scrivet
