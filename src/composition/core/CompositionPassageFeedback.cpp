#include "composition/core/CompositionPassageFeedback.h"

#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"

#include "composition/core/ServiceCall_p.h"
#include "composition/services/PassageFeedbackGenerating.h"
#include "composition/text/ParagraphText.h"
#include "core/Text.h"
#include "llm/LLMError.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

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
    qint64 base = project.passageFindings().size();
    if (const Draft *draft = project.newestLiveDraft()) {
        if (const CritiqueResult *critique = draft->latestWholePaperCritique())
            base += critique->findings().size();
    }
    return base;
}

// Stores what the read of `passage` found in its piece, fetched again by id
// (nothing when the piece is gone); returns the sentence of the failure the
// read ended with instead.
std::optional<QString> storeFindings(const std::variant<QList<ParsedFinding>, std::exception_ptr> &outcome,
                                     WorkspaceStore &workspace, const QUuid &projectID, const QString &passage,
                                     std::optional<int> anchor)
{
    if (const auto *failure = std::get_if<std::exception_ptr>(&outcome)) {
        QString description;
        try {
            std::rethrow_exception(*failure);
        } catch (const LLMError &error) {
            description = error.description();
        } catch (...) {
            description = detail::compositionFailureSentence(*failure);
        }
        return QStringLiteral("Couldn't reach Scrivet: ") + description;
    }
    const QList<ParsedFinding> &findings = std::get<0>(outcome);
    store::Context &context = workspace.modelContext();
    Project *piece = context.object<Project>(projectID);
    if (!piece)
        return std::nullopt;
    // A read that gave nothing usable says so instead of passing in silence.
    if (findings.isEmpty())
        return noFindingSentence;
    const QUuid session = QUuid::createUuid();
    const qint64 base = baseNumber(*piece);
    const QDateTime now = workspace.clock().now();
    for (qsizetype i = 0; i < findings.size(); ++i) {
        const ParsedFinding &finding = findings.at(i);
        CritiqueFinding::Observation observation;
        observation.number = base + i + 1;
        observation.category = finding.category;
        observation.paragraphAnchor = anchor ? std::optional<qint64>(*anchor) : std::nullopt;
        observation.quotedSubstring = finding.quotedSubstring.value_or(passage);
        observation.summary = finding.summary;
        observation.readerImpact = finding.readerImpact;
        observation.recommendation = finding.recommendation;
        observation.confidenceScore = finding.confidence;
        auto *record = context.insert(std::make_unique<CritiqueFinding>(QUuid::createUuid(), observation, now));
        record->project.set(piece);
        record->passageSessionID.set(session);
    }
    if (!context.save())
        qCWarning(lcCompositionPassage).noquote()
            << QStringLiteral("passage findings not saved: %1")
                   .arg(context.lastSaveError() ? context.lastSaveError()->detail() : QString());
    return std::nullopt;
}

} // namespace

CompositionPassageFeedback::CompositionPassageFeedback(CompositionViewModel &model) : m_model(model)
{
}

bool CompositionPassageFeedback::setEditorSelectionPassage(const std::optional<QString> &value)
{
    return detail::assignChanged(m_editorSelectionPassage, value);
}

bool CompositionPassageFeedback::setPassageFeedbackStreaming(const bool &value)
{
    return detail::assignChanged(m_passageFeedbackStreaming, value);
}

bool CompositionPassageFeedback::setLastPassageFeedbackError(const std::optional<QString> &value)
{
    return detail::assignChanged(m_lastPassageFeedbackError, value);
}

bool CompositionPassageFeedback::setStreamingPassagePreview(const std::optional<QString> &value)
{
    return detail::assignChanged(m_streamingPassagePreview, value);
}

bool CompositionPassageFeedback::setPassageFeedbackTask(const std::optional<CompositionTask> &value)
{
    return detail::assignChanged(m_passageFeedbackTask, value);
}

void CompositionPassageFeedback::requestPassageFeedback(const QString &passage, const QString &note,
                                                        std::optional<qsizetype> selectionStart)
{
    const QString trimmed = text::trimmed(passage);
    if (trimmed.isEmpty())
        return;
    Project *project = m_model.activeProject();
    if (!project || !m_model.services().passageFeedbackService || m_passageFeedbackStreaming)
        return;
    const QString trimmedNote = text::trimmed(note);

    m_model.setLastPassageFeedbackError(std::nullopt);
    m_model.setStreamingPassagePreview(text::truncated(trimmed, previewLength));
    m_model.setPassageFeedbackStreaming(true);

    // The paragraph the passage starts in, by the same walk that numbers the
    // buffer's paragraphs (blank chunks never count): at the writer's
    // selection when the editor gave it, else at the first occurrence.
    std::optional<qsizetype> start = selectionStart;
    if (!start || *start < 0 || *start > m_model.editorBuffer().size()) {
        const qsizetype found = m_model.editorBuffer().indexOf(trimmed);
        start = found >= 0 ? std::optional(found) : std::nullopt;
    } else {
        // Skip the white space a selection may begin with.
        while (*start < m_model.editorBuffer().size() && m_model.editorBuffer().at(*start).isSpace())
            ++*start;
    }
    const std::optional<int> anchor =
        start ? text::paragraphIndexAtUtf16Offset(*start, m_model.editorBuffer()) : std::nullopt;

    m_model.cancelTask(m_passageFeedbackTask, CompositionViewModel::Field::passageFeedbackTask);
    QFuture<QList<ParsedFinding>> read = m_model.services().passageFeedbackService->generatePassageFeedback(
        project->writingType(), trimmed, trimmedNote.isEmpty() ? std::nullopt : std::optional(trimmedNote));
    // The findings belong to the piece the passage was read for: they are
    // stored there whatever the window shows when they come.
    const QUuid projectID = project->id();
    const CompositionTask task = CompositionTask::of(read);
    m_model.setPassageFeedbackTask(task);
    QPointer<CompositionViewModel> self(&m_model);
    WorkspaceStore *workspace = m_model.workspace();
    const QString kind = pieceWorkKind(detail::passageFeedbackWork, m_model.activePromptID());
    workspace->pieceWork().follow<QList<ParsedFinding>>(
        projectID, kind, read, [self, task, workspace, kind, projectID, trimmed, anchor](auto finished) {
            const bool own = self && self->passageFeedbackTask() == task;
            if (own)
                self->setPassageFeedbackTask(std::nullopt);
            if (task.isCancelled())
                return;
            const std::optional<QString> failure =
                storeFindings(detail::outcomeOf(finished), *workspace, projectID, trimmed, anchor);
            if (failure)
                workspace->pieceWork().leaveNotice(projectID, kind, *failure);
            else if (own)
                self->setMarginTab(CompositionViewModel::MarginTab::critique);
        });
}

void CompositionPassageFeedback::clearPassageFeedbackError()
{
    m_model.setLastPassageFeedbackError(std::nullopt);
}

} // namespace scrivet
