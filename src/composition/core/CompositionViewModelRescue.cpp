/*
 * Watches for a paragraph the writer seems stuck on and offers help with it. Commits feed a
 * per-paragraph edit history, and a repeating poll reads that history together with the time spent
 * on the active paragraph and the time since the last typing. A detected signal goes two ways: to
 * a remark generated by the ambient service and stored on the piece, and to an offer the writer
 * can accept, by talking the paragraph through or by seeing related notes. Editing or moving to
 * another paragraph withdraws the offer, and loading a project resets this state.
 */
#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionViewModel.h"

#include "composition/services/AmbientFeedbackGenerating.h"
#include "composition/text/ParagraphText.h"
#include "core/Text.h"
#include "model/conversation/CompositionTurn.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "workspace/PieceModelWork.h"
#include "workspace/WorkspaceStore.h"

#include <algorithm>
#include <cmath>

namespace scrivet {

namespace {

// Reaching this many delete-and-rewrite cycles is enough for a signal, whatever the time on the
// paragraph.
constexpr int rewriteCycleTrigger = 3;
// Applied to two clocks at once: time on the paragraph and time since the last typing must both
// reach it.
constexpr double parkedSeconds = 90.0;
// The least time between two offers, also when they concern different paragraphs.
constexpr double offerSpacingSeconds = 300.0;

// Keeps fractions, so 90500 ms gives 90.5. The result is negative when the second time is earlier,
// and msecsTo gives 0 if either time is invalid, which the callers then read as no time passed.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

// ---- Edit histories ----------------------------------------------------------

void CompositionViewModel::recordParagraphEdits(const QStringList &newTexts, const QStringList &previousTexts)
{
    // Paragraphs are compared by position, not matched by content. Going from A, B to X, A, B
    // records an edit at indices 0, 1 and 2, since each position now holds another text or is new.
    const QDateTime now = clock().now();
    // Catches a removal at the end: A, B becoming A records no event, yet still counts as a
    // difference and withdraws the offer.
    bool differ = newTexts.size() != previousTexts.size();
    // One copy of the histories for the whole commit, told once.
    std::optional<QHash<int, ParagraphEditHistory>> histories;
    for (qsizetype i = 0; i < newTexts.size(); ++i) {
        if (i < previousTexts.size() && newTexts.at(i) == previousTexts.at(i))
            continue;
        differ = true;
        if (!histories)
            histories = m_paragraphEditHistories;
        // Creates an empty history for an index seen for the first time.
        QList<ParagraphEditEvent> &events = (*histories)[int(i)].events;
        events.append({now, text::graphemeCount(newTexts.at(i))});
        // Drops the oldest events, so the newest ones up to the maximum remain.
        if (events.size() > ParagraphEditHistory::maximumEvents)
            events.remove(0, events.size() - ParagraphEditHistory::maximumEvents);
    }
    if (histories)
        setParagraphEditHistories(*histories);
    if (differ && m_rescueOffer) {
        // Copied first, because clearing the offer destroys the value the log needs.
        const int paragraph = m_rescueOffer->paragraphIndex;
        setRescueOffer(std::nullopt);
        // The false marks a dismissal through an edit; updateActiveParagraphIndex passes true when
        // the writer moves away.
        logRescueDismissed(paragraph, false);
    }
}

// ---- The poll ----------------------------------------------------------------

void CompositionViewModel::startRescuePoll()
{
    // Calling this again while a poll task is set does nothing, so two polls can't run side by
    // side.
    if (m_rescuePollTask)
        return;
    const CompositionTask task = CompositionTask::start();
    setRescuePollTask(task);
    runRescuePollRound(task);
}

void CompositionViewModel::runRescuePollRound(CompositionTask task)
{
    // Each round schedules the next one after its own check is done, so the checks don't overlap.
    after(rescuePollInterval, [this, task] {
        if (task.isCancelled())
            return;
        checkForStuckParagraph();
        // Asked again because the check can commit text and notify listeners, and the task may be
        // cancelled during it.
        if (task.isCancelled())
            return;
        runRescuePollRound(task);
    });
}

int CompositionViewModel::activeParagraphLength() const
{
    // The index can outlive the paragraph it pointed to; a missing or out-of-range one counts as
    // length 0, which checkForStuckParagraph takes as nothing to be stuck on.
    if (!m_activeParagraphIndex || *m_activeParagraphIndex < 0 || *m_activeParagraphIndex >= m_paragraphs.size())
        return 0;
    return int(text::graphemeCount(m_paragraphs.at(*m_activeParagraphIndex)->content()));
}

void CompositionViewModel::checkForStuckParagraph()
{
    // Commits first, so the histories and paragraphs judged below include the latest typing.
    if (m_hasPendingCommit)
        commitEditorBuffer();
    const QDateTime now = clock().now();
    if (m_phase.kind == Phase::Kind::generating || !m_activeParagraphIndex)
        return;
    const int active = *m_activeParagraphIndex;

    std::optional<StuckSignal> signal;
    // A plain lookup that adds no entry; a paragraph without a history goes on to the idle test.
    const auto history = m_paragraphEditHistories.constFind(active);
    if (history != m_paragraphEditHistories.cend()) {
        const int cycles = history->deleteRewriteCycles();
        if (cycles >= rewriteCycleTrigger)
            signal = StuckSignal{active, StuckSignal::DeleteRewriteRepetition{cycles}, now};
    }
    // Rewriting wins over idling: the clocks are consulted only when the cycles gave no signal. An
    // empty paragraph never counts as parked.
    if (!signal) {
        if (activeParagraphLength() < 1 || !m_activeParagraphSince)
            return;
        const double onParagraph = secondsBetween(*m_activeParagraphSince, now);
        const double idle = secondsBetween(m_lastTypingActivity, now);
        // With 200 seconds on the paragraph and typing 30 seconds ago there is no signal; with
        // typing 95 seconds ago there is one, and it carries the 200.
        if (onParagraph < parkedSeconds || idle < parkedSeconds)
            return;
        signal = StuckSignal{active, StuckSignal::IdleOnParagraph{onParagraph}, now};
    }
    // A lasting condition is detected and logged again on later rounds. The remark and the offer
    // each apply their own limits, so one may happen without the other.
    logRescueDetected(*signal);
    speakUpAboutStuckParagraph(*signal);
    recordRescueOffer(*signal, now);
}

QString CompositionViewModel::ambientReasonText(const StuckSignal::Reason &reason)
{
    if (const auto *repetition = std::get_if<StuckSignal::DeleteRewriteRepetition>(&reason)) {
        return QStringLiteral("The writer has rewritten this paragraph from scratch %1 times \u2014 they're cycling.")
            .arg(QString::number(repetition->cycles));
    }
    // Reasons other than repetition are read as idling, and std::get throws if the variant holds
    // something else. The seconds are cut, not rounded: 95.7 reads as 95.
    const double seconds = std::get<StuckSignal::IdleOnParagraph>(reason).seconds;
    return QStringLiteral("The writer has been parked on this paragraph for about %1 seconds without moving on.")
        .arg(QString::number(qint64(std::trunc(seconds))));
}

void CompositionViewModel::speakUpAboutStuckParagraph(const StuckSignal &signal)
{
    // No remark once there is a final draft, while the channel is closed, while another remark is
    // pending, or without a service.
    if (hasFinalDraft() || !m_ambientChannelOpen || m_ambientFeedbackTask || !m_services.ambientFeedbackService)
        return;
    Project *project = activeProject();
    // One remark at a time for the piece, also across a return to the room.
    if (!project ||
        m_workspace->pieceWork().isRunning(project->id(),
                                           detail::pieceWorkKind(detail::ambientRemarkWork, activePromptID())))
        return;
    // Closed before the call, so later poll rounds stop at the check above and one opening of the
    // channel yields at most one request.
    setAmbientChannelOpen(false);

    AmbientFeedbackGenerating::Request request;
    request.writingType = project->writingType();
    request.draft = m_editorBuffer;
    request.paragraphIndex = signal.paragraphIndex;
    // For an index outside the list the paragraph text keeps its default, while the request still
    // carries the whole draft.
    if (signal.paragraphIndex >= 0 && signal.paragraphIndex < m_paragraphs.size())
        request.paragraphText = m_paragraphs.at(signal.paragraphIndex)->content();
    request.reason = ambientReasonText(signal.reason);

    // The note belongs to the piece and prompt it was asked for: it is stored
    // there as a mentor turn whatever the window shows when it comes.
    const PieceScope scope{project->id(),
                           m_bufferOwner && m_bufferOwner->projectID == project->id() ? m_bufferOwner->promptID
                                                                                      : activePromptID()};
    QFuture<QString> note = m_services.ambientFeedbackService->generateAmbientNote(request);
    const CompositionTask task = CompositionTask::of(note);
    setAmbientFeedbackTask(task);
    QPointer<CompositionViewModel> self(this);
    WorkspaceStore *workspace = m_workspace;
    // The workspace follows the call, so the remark can be stored even if this view model is gone.
    // That is why the callback uses the captured workspace for storage and touches self only
    // behind a check.
    workspace->pieceWork().follow<QString>(
        scope.projectID, detail::pieceWorkKind(detail::ambientRemarkWork, scope.promptID), note,
        [self, scope, task, workspace](QFuture<QString> finished) {
            // A call ended without an answer must not keep the mentor quiet.
            if (self && self->m_ambientFeedbackTask == task)
                self->setAmbientFeedbackTask(std::nullopt);
            // Must come before reading the result, which exists only when the call finished with
            // an answer.
            if (task.isCancelled() || finished.isCanceled() || finished.resultCount() == 0)
                return;
            const QString trimmed = text::trimmed(finished.result());
            // Looks the piece and prompt up again; if they can't be resolved, or the note is
            // blank, nothing is stored.
            const std::optional<PieceScope::Records> records = scope.resolve(workspace->modelContext());
            if (trimmed.isEmpty() || !records)
                return;
            store::Context &context = workspace->modelContext();
            auto *turn = context.insert(std::make_unique<CompositionTurn>(
                QStringLiteral("mentor"), trimmed, CompositionTurn::nextOrderIndex(*records->project), scope.promptID,
                std::nullopt, false, workspace->clock()));
            // The turn is stored but not added to the list on show here; pieceWorkEnded rebuilds
            // that list and raises the unread count.
            turn->project.set(records->project);
            detail::saveOrLog(context, "the ambient remark");
        });
}

void CompositionViewModel::recordRescueOffer(const StuckSignal &signal, const QDateTime &now)
{
    // Each paragraph index gets one offer until resetRescueState empties the set.
    if (hasFinalDraft() || m_rescuedParagraphIndices.contains(signal.paragraphIndex))
        return;
    // After an offer at 12:00:00, one at 12:04:59 is refused and one at 12:05:00 goes through. A
    // refusal doesn't mark the paragraph, so a later round can still offer help.
    if (m_lastRescueOfferAt && secondsBetween(*m_lastRescueOfferAt, now) < offerSpacingSeconds)
        return;
    QSet<int> rescued = m_rescuedParagraphIndices;
    rescued.insert(signal.paragraphIndex);
    setRescuedParagraphIndices(rescued);
    setLastRescueOfferAt(now);
    setRescueOffer(signal);
}

void CompositionViewModel::resetRescueState()
{
    // Uses the setters directly and not updateActiveParagraphIndex, so an offer dropped by a load
    // isn't logged as dismissed.
    setRescueOffer(std::nullopt);
    setActiveParagraphIndex(std::nullopt);
    setActiveParagraphSince(std::nullopt);
    setLastRescueOfferAt(std::nullopt);
    setRescueRevisionTarget(std::nullopt);
    setMaterialRankAnchor(std::nullopt);
    // Replaced with notice at every load, even when already empty.
    m_paragraphEditHistories.clear();
    // The map is cleared in place, without its setter, so the change has to be announced by hand;
    // the same goes for the set below.
    emit changed(Field::paragraphEditHistories);
    m_rescuedParagraphIndices.clear();
    emit changed(Field::rescuedParagraphIndices);
}

// ---- Active paragraph and the writer's answer -----------------------------------

void CompositionViewModel::updateActiveParagraph(std::optional<qsizetype> offset)
{
    // No offset means no active paragraph, which also stops the stuck check.
    updateActiveParagraphIndex(offset ? text::paragraphIndexAtOffset(*offset, m_editorBuffer) : std::nullopt);
}

void CompositionViewModel::updateActiveParagraphIndex(std::optional<int> index)
{
    // Moving within the same paragraph keeps the start time; resetting it here would restart the
    // parked clock on every cursor move.
    if (index == m_activeParagraphIndex)
        return;
    setActiveParagraphIndex(index);
    setActiveParagraphSince(index ? std::optional(clock().now()) : std::nullopt);
    // The offer was about the paragraph just left, so it is withdrawn and logged with true.
    if (m_rescueOffer) {
        const int paragraph = m_rescueOffer->paragraphIndex;
        setRescueOffer(std::nullopt);
        logRescueDismissed(paragraph, true);
    }
}

void CompositionViewModel::respondToRescueOffer(bool seeRelatedMaterial)
{
    if (!m_rescueOffer)
        return;
    if (m_hasPendingCommit)
        commitEditorBuffer();
    // The commit can withdraw the offer when it finds changed text, so it is tested again before
    // it is read.
    if (!m_rescueOffer)
        return;
    const int paragraph = m_rescueOffer->paragraphIndex;
    // Cleared before acting, so the offer is answered once.
    setRescueOffer(std::nullopt);
    logRescueAccepted(paragraph, seeRelatedMaterial);
    if (seeRelatedMaterial)
        this->seeRelatedMaterial(paragraph);
    else
        talkItThrough(paragraph);
}

void CompositionViewModel::talkItThrough(int paragraphIndex)
{
    Project *project = activeProject();
    if (!project || paragraphIndex < 0 || paragraphIndex >= m_paragraphs.size())
        return;
    // Copied, because this exact wording is stored with the mentor's turn and kept as the revision
    // target, even if the paragraph changes later.
    const QString text = m_paragraphs.at(paragraphIndex)->content();
    setMarginTab(MarginTab::discussion);
    auto *turn = m_modelContext.insert(std::make_unique<CompositionTurn>(
        QStringLiteral("mentor"),
        QStringLiteral("Say this paragraph to me plainly \u2014 the way you'd say it to someone across the table. "
                       "What are you actually trying to get across here?"),
        CompositionTurn::nextOrderIndex(*project), activePromptID(), text, false, clock()));
    turn->project.set(project);
    m_modelContext.save();
    // Appended by hand, as the list on show isn't reread from the project here.
    setConversationTurns(conversationTurns() + QList<CompositionTurn *>{turn});
    setRescueRevisionTarget(text);
}

void CompositionViewModel::seeRelatedMaterial(int paragraphIndex)
{
    // The tab opens even for an index out of range; the notes then keep whatever ranking anchor
    // they had.
    setMarginTab(MarginTab::material);
    if (paragraphIndex >= 0 && paragraphIndex < m_paragraphs.size())
        setMaterialRankAnchor(m_paragraphs.at(paragraphIndex)->content());
}

void CompositionViewModel::postAmbientMentorTurn(const QString &text, Project &project)
{
    // Takes the prompt the buffer was loaded for when the buffer belongs to this project, else the
    // active prompt.
    auto *turn = m_modelContext.insert(std::make_unique<CompositionTurn>(
        QStringLiteral("mentor"), text, CompositionTurn::nextOrderIndex(project),
        m_bufferOwner && m_bufferOwner->projectID == project.id() ? m_bufferOwner->promptID : activePromptID(),
        std::nullopt, false, clock()));
    turn->project.set(&project);
    m_modelContext.save();
    // Shown only when it belongs to what the room shows.
    if (m_bufferOwner && m_bufferOwner->projectID == project.id())
        setConversationTurns(conversationTurns() + QList<CompositionTurn *>{turn});
    if (m_marginTab != MarginTab::discussion)
        setUnreadAmbientCount(m_unreadAmbientCount + 1);
}

// ---- Working notes ranked -------------------------------------------------------

QList<WorkingNote *> CompositionViewModel::rankedWorkingNotes() const
{
    // Without an anchor the notes stay in their loaded order.
    if (!m_materialRankAnchor)
        return m_workingNotes;
    QList<std::pair<double, WorkingNote *>> scored;
    scored.reserve(m_workingNotes.size());
    for (WorkingNote *note : m_workingNotes)
        scored.append({text::wordOverlapScore(note->text(), *m_materialRankAnchor), note});
    // Best overlap first, and the stable sort keeps the loaded order among equals: scores 0.2,
    // 0.5, 0.2 give the second note, then the first, then the third.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<WorkingNote *> ranked;
    ranked.reserve(scored.size());
    for (const auto &entry : scored)
        ranked.append(entry.second);
    return ranked;
}

} // namespace scrivet
