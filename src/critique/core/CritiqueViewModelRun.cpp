// The reading's run.

#include "critique/core/CritiqueViewModel.h"

#include "core/Clock.h"
#include "critique/engine/CritiqueBriefContext.h"
#include "critique/engine/CritiquePersistError.h"
#include "critique/engine/CritiquePersistence.h"
#include "critique/engine/CritiqueReadingSummary.h"
#include "critique/engine/CritiqueSections.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "critique/engine/DiscussionTranscript.h"
#include "llm/PartialStream.h"
#include "model/brief/BriefDocument.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "workspace/WorkspaceStore.h"

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcCritique)

namespace scrivet {

// A reading is set up in a fixed order: refresh the text, refuse what cannot run, settle the
// section, stop the old run, prepare the new one, then build and open the request. Nothing reaches
// m_reading until every refusal has passed.
void CritiqueViewModel::startReading(bool secondRead, const std::optional<CritiqueSectionScope> &scope)
{
    if (m_phase.is(Phase::Kind::streaming))
        return;
    Project *project = activeProject();
    // The text is refreshed before the blank test: what the writer typed on
    // the surface as typed, else the active prompt's paragraphs, else that
    // prompt's newest draft.
    if (project && !m_draftTyped) {
        Prompt *prompt = m_workspace->activePrompt();
        const std::optional<QUuid> promptID = prompt ? std::optional<QUuid>(prompt->id()) : std::nullopt;
        // Without an active prompt the draft fallback is skipped, so when the project has no
        // composition text either, m_draftBody keeps what it held.
        if (const std::optional<QString> text = project->compositionText(promptID))
            setDraftBody(*text);
        else if (Draft *draft = promptID ? project->latestDraft(promptID) : nullptr)
            setDraftBody(draft->body());
    }
    // This gate comes before the project check, so the "No active project" message appears only
    // when a reading could otherwise start.
    if (!canStartReading())
        return;
    if (!project) {
        setPhase(Phase::failed(QStringLiteral("No active project. Create one to save results.")));
        return;
    }

    std::optional<CritiqueSectionScope> section;
    if (scope) {
        // The scope passed in may describe older text, so it is matched again against the sections
        // of the refreshed body. Title goes first: a scope "Methods" at paragraphs 4 to 6 that now
        // sits at 5 to 8 is read at 5 to 8. With repeated titles the first one wins.
        const QList<CritiqueSectionScope> current = CritiqueSections::sections(m_draftBody);
        for (const CritiqueSectionScope &candidate : current) {
            if (candidate.title == scope->title) {
                section = candidate;
                break;
            }
        }
        if (!section) {
            // A renamed section is still found if it covers exactly the same paragraphs; both ends
            // must match, so 4 to 6 does not match 4 to 7.
            for (const CritiqueSectionScope &candidate : current) {
                if (candidate.firstParagraph == scope->firstParagraph &&
                    candidate.lastParagraph == scope->lastParagraph) {
                    section = candidate;
                    break;
                }
            }
        }
        if (!section) {
            setPhase(Phase::failed(
                scope->title + QStringLiteral(" isn't in the draft any more. Pick a section again from Readings.")));
            return;
        }
    }

    // Placed after the last early return, so a refused start never stops m_reading.
    stopReading();

    Prompt *prompt = m_workspace->activePrompt();
    CritiqueReadingRun::Setup setup;
    setup.projectID = project->id();
    setup.promptID = prompt ? std::optional<QUuid>(prompt->id()) : std::nullopt;
    setup.body = m_draftBody;
    setup.recipient = effectiveRecipient();
    setup.includeMechanics = project->critiqueIncludesMechanics();
    setup.sectionScope = section;
    m_reading->prepare(setup);
    setMechanicsAtReading(std::nullopt);
    setSelectedReadingID(std::nullopt);
    setActiveSection(CritiqueSection::findings);
    setPhase(Phase::streaming());

    const bool academic = m_writingType == WritingType::academicPaper;
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project);
    CritiqueService::Request request;
    request.writingType = m_writingType;
    request.draftBody = m_draftBody;
    if (!m_objective.isEmpty())
        request.objective = m_objective;
    request.recipientContext = readerText();
    // A second read goes out without an anchor, which leaves it free to differ from the earlier
    // reading; other readings carry the prior one for the same section or whole draft.
    if (!secondRead)
        request.anchor = priorAnchor(section);
    const std::optional<PaperCheck::Result> check = section ? paperCheck() : std::nullopt;
    request.recentDiscussion = discussionTranscript(*project);
    if (academic) {
        QList<CritiqueBriefContext::Source> sources;
        for (const BriefDocument *document : project->briefDocuments())
            sources.append(CritiqueBriefContext::Source::fromDocument(*document));
        request.briefContext = CritiqueBriefContext::render(sources, checklist);
        // The project's own limit wins over the checklist's: 2000 on the project and 1500 in the
        // checklist gives 2000. With neither, the request has no limit.
        request.wordLimit = project->wordLimit() ? project->wordLimit()
            : checklist                          ? checklist->wordLimit
                                                 : std::nullopt;
        if (checklist) {
            request.rubricCriteria =
                QList<BriefChecklist::RubricCriterion>(checklist->rubric.begin(), checklist->rubric.end());
            request.rubricLevels = checklist->rubricLevels;
        }
        if (section)
            request.sectionBudgetLine = CritiqueSections::budgetLine(section->firstParagraph, check);
    }
    request.includeMechanics = project->critiqueIncludesMechanics();
    request.sectionScope = section;

    // The audit beside a whole-draft reading goes with it once both are in.
    auto attach = std::make_shared<CritiqueReadingRun::Attacher>();
    // The callback and this function share one slot through the shared pointer, because the audit
    // starts only after the reading is opened. Until the slot is filled, and for the whole of a
    // section reading, the callback leaves the result as it is.
    m_reading->open(request, [attach](CritiqueResult &reading, const QString &readBody) {
        if (*attach)
            (*attach)(reading, readBody);
    });
    if (!section) {
        startRequirementsAudit(*project);
        *attach = m_requirementsAudit->attacher();
    }
}

void CritiqueViewModel::stopReading()
{
    // Sampled before anything stops, since noteBusyChanged() needs the state from before the
    // change to see a busy-to-idle step.
    const bool wasBusy = isBusy();
    m_reading->stop();
    // Only a streaming phase falls back to idle; a completed or failed phase stays on show.
    if (m_phase.is(Phase::Kind::streaming))
        setPhase(Phase::idle());
    noteBusyChanged(wasBusy);
}

void CritiqueViewModel::noteBusyChanged(bool wasBusy)
{
    // Fires only on the step from busy to not busy, so stopping when nothing ran emits nothing.
    if (wasBusy && !isBusy())
        emit becameIdle();
}

void CritiqueViewModel::readingEnded(const CritiqueReadingRun::Ending &ending)
{
    using Kind = CritiqueReadingRun::Ending::Kind;
    switch (ending.kind) {
    case Kind::stored: finishStoredReading(ending.outcome); break;
    case Kind::failed: setPhase(Phase::failed(ending.message)); break;
    case Kind::storedElsewhere: {
        // The reading an earlier visit started landed in the store.
        CritiqueResult *shown = m_context.object<CritiqueResult>(ending.outcome.critiqueID);
        // If the stored result cannot be found by its id, the reading already displayed stands in,
        // and with neither the phase goes idle.
        if (!shown)
            shown = displayedReading();
        if (shown)
            m_setup->noteSeen(shown->id());
        setPhase(shown ? Phase::completed(shown->id()) : Phase::idle());
        break;
    }
    case Kind::gone: setPhase(Phase::idle()); break;
    }
}

void CritiqueViewModel::finishStoredReading(const CritiquePersistence::Outcome &outcome)
{
    // Only a section run selects its own reading; a whole-draft run leaves the selection alone.
    if (runSectionScope()) {
        setSelectedReadingID(outcome.critiqueID);
        setActiveSection(CritiqueSection::findings);
    }
    m_setup->noteSeen(outcome.critiqueID);
    // The letter just stored is the one the run holds, trimmed as the
    // parser gave it: shared, not copied.
    m_letterCache.insert(outcome.critiqueID, aggregate().fullCritique.trimmed());
    // The phase changes last, when the selection, the seen mark and the cached letter are already
    // in place for the completed reading.
    setPhase(Phase::completed(outcome.critiqueID));
}

void CritiqueViewModel::tryAgain()
{
    if (m_phase.is(Phase::Kind::streaming))
        return;
    // A finished reading that was never stored is only stored again, with no new request.
    // Otherwise a fresh anchored run starts with the last run's scope, which startReading()
    // matches anew against the current text.
    if (m_reading->holdsUnstoredReading()) {
        m_reading->storeAgain();
        return;
    }
    startReading(false, runSectionScope());
}

} // namespace scrivet
