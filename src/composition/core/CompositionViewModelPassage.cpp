/*
 * Asks the feedback service about one highlighted passage and stores each finding it returns as a
 * record on the project. A request shows a preview and a running flag at once, works out which
 * paragraph the passage starts in, and then waits on the service's future. The completion handler
 * first clears the running state, then either reports an error or inserts the findings under one
 * session id, saves them and reloads the critique margin. The task kept on the view model decides
 * whether an arriving outcome is still wanted.
 */
#include "composition/core/CompositionViewModel.h"

#include "composition/core/ServiceCall_p.h"
#include "composition/services/PassageFeedbackGenerating.h"
#include "composition/text/ParagraphText.h"
#include "core/Text.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "workspace/PieceModelWork.h"

#include <QLoggingCategory>

// Passage feedback: the mentor's focused read of one highlighted passage,
// stored as the project's passage findings.
namespace scrivet {

namespace {

Q_LOGGING_CATEGORY(lcCompositionPassage, "scrivet.composition.passage")

constexpr qsizetype previewLength = 120;

const QString noFindingSentence = QStringLiteral("Scrivet didn't return any feedback on that passage. Try again.");

// The findings numbered after those already on show: the project's passage
// findings and the newest whole-paper reading of its newest live draft.
qint64 baseNumber(const Project &project)
{
    // With 2 passage findings and a whole-paper critique of 3, the base is 5 and the next finding
    // is numbered 6. Without a live draft or critique, the passage findings alone count.
    qint64 base = project.passageFindings().size();
    if (const Draft *draft = project.newestLiveDraft()) {
        if (const CritiqueResult *critique = draft->latestWholePaperCritique())
            base += critique->findings().size();
    }
    return base;
}

} // namespace

void CompositionViewModel::requestPassageFeedback(const QString &passage, const QString &note,
                                                  std::optional<qsizetype> selectionStart)
{
    const QString trimmed = text::trimmed(passage);
    if (trimmed.isEmpty())
        return;
    Project *project = activeProject();
    // One request runs at a time: a second one is dropped while the flag is set, with the first
    // left undisturbed.
    if (!project || !m_services.passageFeedbackService || m_passageFeedbackStreaming)
        return;
    const QString trimmedNote = text::trimmed(note);

    // The last error is cleared and the running state shown before the call, so the margin reacts
    // without waiting for the service.
    setLastPassageFeedbackError(std::nullopt);
    setStreamingPassagePreview(text::truncated(trimmed, previewLength));
    setPassageFeedbackStreaming(true);

    // The paragraph the passage starts in, by the same walk that numbers the
    // buffer's paragraphs (blank chunks never count): at the writer's
    // selection when the editor gave it, else at the first occurrence.
    std::optional<qsizetype> start = selectionStart;
    // An offset equal to the buffer size passes this test. A missing or out-of-range one falls
    // back to the text search, and if the passage isn't found there, the findings carry no
    // paragraph anchor.
    if (!start || *start < 0 || *start > m_editorBuffer.size()) {
        const qsizetype found = m_editorBuffer.indexOf(trimmed);
        start = found >= 0 ? std::optional(found) : std::nullopt;
    } else {
        // Skip the white space a selection may begin with.
        while (*start < m_editorBuffer.size() && m_editorBuffer.at(*start).isSpace())
            ++*start;
    }
    // Worked out now, against the buffer the writer selected in; by the time the answer comes the
    // text may have changed.
    const std::optional<int> anchor = start ? text::paragraphIndexAtUtf16Offset(*start, m_editorBuffer) : std::nullopt;

    cancelTask(m_passageFeedbackTask, Field::passageFeedbackTask);
    QFuture<QList<ParsedFinding>> read = m_services.passageFeedbackService->generatePassageFeedback(
        project->writingType(), trimmed, trimmedNote.isEmpty() ? std::nullopt : std::optional(trimmedNote));
    const QUuid projectID = project->id();
    // Registers the call with the piece's work, so it is followed there as well as by this view
    // model.
    if (m_workspace)
        m_workspace->pieceWork().track(projectID, read);
    const CompositionTask task = CompositionTask::of(read);
    setPassageFeedbackTask(task);
    QPointer<CompositionViewModel> self(this);
    detail::whenFinished(this, read, [self, task, projectID, trimmed, anchor](auto outcome) {
        // An outcome whose task has been replaced or cleared is ignored, so it can't reset the
        // state of a newer request.
        if (!self || self->m_passageFeedbackTask != task)
            return;
        self->setPassageFeedbackTask(std::nullopt);
        self->setPassageFeedbackStreaming(false);
        self->setStreamingPassagePreview(std::nullopt);
        if (const auto *failure = std::get_if<std::exception_ptr>(&outcome)) {
            QString description;
            try {
                // Rethrown just to learn its type: an LLMError brings its own description,
                // anything else gets the general failure sentence.
                std::rethrow_exception(*failure);
            } catch (const LLMError &error) {
                description = error.description();
            } catch (...) {
                description = detail::compositionFailureSentence(*failure);
            }
            self->setLastPassageFeedbackError(QStringLiteral("Couldn't reach Scrivet: ") + description);
            return;
        }
        const QList<ParsedFinding> &findings = std::get<0>(outcome);
        // Fetched again by id, because the project pointer from the request may no longer be
        // valid.
        Project *piece = self->m_modelContext.object<Project>(projectID);
        if (!piece)
            return;
        // A read that gave nothing usable says so instead of passing in
        // silence.
        if (findings.isEmpty()) {
            self->setLastPassageFeedbackError(noFindingSentence);
            return;
        }
        // Shared by all findings of this one answer, which ties them together as a session.
        const QUuid session = QUuid::createUuid();
        // Taken before the loop links new records to the piece, so it counts just the earlier
        // findings. With a base of 5, the first finding here becomes 5 + 0 + 1 = 6.
        const qint64 base = baseNumber(*piece);
        const QDateTime now = self->clock().now();
        for (qsizetype i = 0; i < findings.size(); ++i) {
            const ParsedFinding &finding = findings.at(i);
            CritiqueFinding::Observation observation;
            observation.number = base + i + 1;
            observation.category = finding.category;
            observation.paragraphAnchor = anchor ? std::optional<qint64>(*anchor) : std::nullopt;
            // A finding that quotes nothing is attached to the whole trimmed passage.
            observation.quotedSubstring = finding.quotedSubstring.value_or(trimmed);
            observation.summary = finding.summary;
            observation.readerImpact = finding.readerImpact;
            observation.recommendation = finding.recommendation;
            observation.confidenceScore = finding.confidence;
            auto *record =
                self->m_modelContext.insert(std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, now));
            record->project.set(piece);
            record->passageSessionID.set(session);
        }
        // A failed save is logged and not shown to the writer; the reload below still runs on the
        // records in the context.
        if (!self->m_modelContext.save())
            qCWarning(lcCompositionPassage).noquote()
                << QStringLiteral("passage findings not saved: %1")
                       .arg(self->m_modelContext.lastSaveError() ? self->m_modelContext.lastSaveError()->detail()
                                                                 : QString());
        // Runs after the loop has linked the records to the piece, since the reload reads them
        // from there.
        self->reloadCritiqueFeedback(*piece);
        self->refreshFlaggedParagraphs(*piece);
        self->setMarginTab(MarginTab::critique);
    });
}

void CompositionViewModel::clearPassageFeedbackError()
{
    setLastPassageFeedbackError(std::nullopt);
}

} // namespace scrivet
