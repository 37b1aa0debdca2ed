/*
 * Runs the draft analyses in three stages: a wait on the main thread, a computation on a worker
 * from copied values, and a return to the main thread to store the result. Each stage checks the
 * task token again, because a newer refresh may have cancelled it in between. Results are stored
 * through the view model's setters, not the ones here, so that its readers hear of them.
 * refreshPaperCheck() skips the stages and computes in place.
 */
#include "composition/core/CompositionAnalyses.h"

#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/CompositionViewModel_p.h"

#include "core/Text.h"
#include "core/WhenFinished.h"
#include "core/WorkPool.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Project.h"
#include "papercheck/core/PaperCheck.h"
#include "papercheck/core/PaperOutline.h"
#include "workspace/WorkspaceStore.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace scrivet {

namespace detail {

// One set of counters shared by the whole process. They rise when work is handed to a worker, so a
// run dropped later still counts and refreshPaperCheck() does not.
CompositionAnalysisRuns &compositionAnalysisRuns()
{
    static CompositionAnalysisRuns runs;
    return runs;
}

} // namespace detail

namespace {

std::chrono::milliseconds delayOf(double seconds)
{
    // Fractions of a millisecond are cut off: 0.25 becomes 250 ms, while 0.0004 becomes 0 and
    // takes the no-wait path below.
    return std::chrono::milliseconds(qint64(seconds * 1000.0));
}

// The pure computations run on the application's work pool.
template <typename Work>
auto onWorker(Work work)
{
    return QtConcurrent::run(workPool(), std::move(work));
}

} // namespace

CompositionAnalyses::CompositionAnalyses(CompositionViewModel &model) : m_model(model)
{
}

bool CompositionAnalyses::setPaperCheck(const std::optional<PaperCheck::Result> &value)
{
    return detail::assignChanged(m_paperCheck, value);
}

bool CompositionAnalyses::setPlainOutlineRows(const std::vector<OutlineNavigator::Row> &value)
{
    return detail::assignChanged(m_plainOutlineRows, value);
}

bool CompositionAnalyses::setAiTells(const std::optional<AITells::Result> &value)
{
    return detail::assignChanged(m_aiTells, value);
}

std::optional<qint64> CompositionAnalyses::effectiveWordLimit() const
{
    const Project *project = m_model.activeProject();
    if (!project)
        return std::nullopt;
    // The piece's own limit wins without the brief being read. An empty result means no open
    // piece, no checklist, or a checklist without a limit.
    if (project->wordLimit())
        return project->wordLimit();
    const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project);
    return checklist ? checklist->wordLimit : std::nullopt;
}

void CompositionAnalyses::scheduleAnalysisRefresh(double delaySeconds)
{
    const std::chrono::milliseconds delay = delayOf(delaySeconds);
    // The callbacks can outlive the room, so they reach the model through this guarded pointer and
    // stop once it is null.
    QPointer<CompositionViewModel> self(&m_model);

    // Overused phrases, for every piece.
    if (m_aiTellsTask)
        m_aiTellsTask->cancel();
    const CompositionTask phrases = CompositionTask::start();
    m_aiTellsTask = phrases;
    const auto runPhrases = [self, phrases] {
        if (!self || phrases.isCancelled())
            return;
        const AITells::Lexicon *lexicon = AITells::lexicon();
        const Project *project = self->activeProject();
        // Tested when the wait ends, not when it starts, since the piece or its text may have
        // changed by then. Clearing the result here also removes the hits of text that is gone.
        if (!lexicon || !project || text::isBlank(self->editorBuffer())) {
            self->setAiTells(std::nullopt);
            return;
        }
        // The worker gets the text and ledger by value and never touches the project. The lexicon
        // goes as a bare pointer and must outlive the scan.
        const QString text = self->editorBuffer();
        const AuthorshipLedger ledger = project->authorshipLedger();
        ++detail::compositionAnalysisRuns().aiTells;
        // The paragraphs of the last scan go to the worker as a copy and come
        // back with this scan's: only changed paragraphs are scanned again.
        const auto scan = onWorker([text, lexicon, ledger, known = self->m_analyses.m_aiTellsParagraphs] {
            AITells::ParagraphHits kept;
            AITells::Result result = AITells::scan(text, *lexicon, ledger, known, kept);
            return std::make_pair(std::move(result), std::move(kept));
        });
        whenFinished(self.data(), scan,
                     [self, phrases, text](const std::pair<AITells::Result, AITells::ParagraphHits> &scanned) {
                         // The text comparison catches an edit made during the scan for which no
                         // new refresh has cancelled this one yet. A dropped scan leaves
                         // m_aiTellsParagraphs as it was, so the next one starts from the last
                         // accepted paragraphs.
                         if (!self || phrases.isCancelled() || self->editorBuffer() != text)
                             return;
                         self->m_analyses.m_aiTellsParagraphs = scanned.second;
                         self->setAiTells(scanned.first);
                     });
    };
    // Even without a delay the run waits for the event loop, so no result is set inside the
    // caller's own call. singleShot knows nothing of the token, which is why runPhrases tests it
    // first.
    if (delay.count() > 0)
        m_model.after(delay, phrases, runPhrases);
    else
        QTimer::singleShot(0, &m_model, runPhrases);

    // The paper check and the plain outline share this one token, so when a piece changes kind,
    // the new refresh cancels whichever of the two was under way.
    if (m_paperCheckTask)
        m_paperCheckTask->cancel();
    const CompositionTask check = CompositionTask::start();
    m_paperCheckTask = check;
    if (m_model.isAcademicPaper()) {
        m_model.after(delay, check, [self, check] {
            if (!self || check.isCancelled())
                return;
            const Project *project = self->activeProject();
            // The kind is asked again because it can change during the wait.
            if (!project || !self->isAcademicPaper() || text::isBlank(self->editorBuffer())) {
                self->setPaperCheck(std::nullopt);
                return;
            }
            const QString text = self->editorBuffer();
            // Checklist and limit are read from the project here, on the main thread, and travel
            // to the worker as plain values.
            const std::optional<BriefChecklist> checklist = BriefDocument::mergedChecklist(*project);
            const std::optional<qint64> limit = self->effectiveWordLimit();
            ++detail::compositionAnalysisRuns().paperCheck;
            const auto checking =
                onWorker([text, checklist, limit] { return PaperCheck::run(text, checklist, limit); });
            whenFinished(self.data(), checking, [self, check, text](const PaperCheck::Result &result) {
                if (!self || check.isCancelled() || self->editorBuffer() != text)
                    return;
                self->setPaperCheck(result);
            });
        });
        return;
    }
    // Cleared at once rather than after the delay, so a piece that is not an academic paper does
    // not keep showing an earlier check.
    m_model.setPaperCheck(std::nullopt);
    const auto runOutline = [self, check] {
        if (!self || check.isCancelled())
            return;
        // Blank text is outlined like any other, which replaces the rows of the text before it.
        const QString text = self->editorBuffer();
        ++detail::compositionAnalysisRuns().outline;
        const auto outlining = onWorker(
            [text] { return OutlineNavigator::buildRows(PaperCheck::outlineEntries(PaperOutline(text)), {}); });
        whenFinished(self.data(), outlining, [self, check, text](const std::vector<OutlineNavigator::Row> &rows) {
            if (!self || check.isCancelled() || self->editorBuffer() != text)
                return;
            self->setPlainOutlineRows(rows);
        });
    };
    if (delay.count() > 0)
        m_model.after(delay, check, runOutline);
    else
        QTimer::singleShot(0, &m_model, runOutline);
}

void CompositionAnalyses::refreshPaperCheck()
{
    const Project *project = m_model.activeProject();
    if (!project || !m_model.isAcademicPaper() || text::isBlank(m_model.editorBuffer())) {
        m_model.setPaperCheck(std::nullopt);
        return;
    }
    // Blocks until the check is done. A scheduled check is not cancelled and still sets its own
    // result later if the buffer has not changed by then.
    m_model.setPaperCheck(
        PaperCheck::run(m_model.editorBuffer(), BriefDocument::mergedChecklist(*project), effectiveWordLimit()));
}

} // namespace scrivet
