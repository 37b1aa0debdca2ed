/*
 * Notices when the writer is stuck on a paragraph and responds with a mentor's remark and an offer
 * of help. A repeating poll commits pending typing, then weighs the active paragraph's edit
 * history, fed by recordParagraphEdits, and the time spent there without typing. A signal goes to
 * the remark and then to the offer, each behind its own gates, so one can pass while the other is
 * held back. Accepting the offer either opens a mentor turn about the paragraph or ranks the
 * working notes against its text. Paragraphs are known by their position in the draft, so
 * resetRescueState has to drop the positions and histories together.
 */
#include "composition/core/CompositionRescue.h"

#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionObserved_p.h"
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

constexpr int rewriteCycleTrigger = 3;
// Must be reached both by the time since the paragraph became active and by the time since the
// last typing.
constexpr double parkedSeconds = 90.0;
// The least time between two offers, whichever paragraphs they concern.
constexpr double offerSpacingSeconds = 300.0;

// Negative when `to` lies before `from`, so a clock set back reads as "not long enough" in the
// checks below rather than triggering them.
double secondsBetween(const QDateTime &from, const QDateTime &to)
{
    return double(from.msecsTo(to)) / 1000.0;
}

} // namespace

CompositionRescue::CompositionRescue(CompositionViewModel &model) : m_model(model)
{
}

// Like the setters below, this only stores the value and returns whether it differed. The
// operations further down go through m_model's setters instead, so that readers hear of the
// change.
bool CompositionRescue::setRescuePollTask(const std::optional<CompositionTask> &value)
{
    return detail::assignChanged(m_rescuePollTask, value);
}

bool CompositionRescue::setRescueOffer(const std::optional<StuckSignal> &value)
{
    return detail::assignChanged(m_rescueOffer, value);
}

bool CompositionRescue::setActiveParagraphIndex(const std::optional<int> &value)
{
    return detail::assignChanged(m_activeParagraphIndex, value);
}

bool CompositionRescue::setActiveParagraphSince(const std::optional<QDateTime> &value)
{
    return detail::assignChanged(m_activeParagraphSince, value);
}

// Compares the whole table of histories, which is why recordParagraphEdits changes the member in
// place and emits the change itself.
bool CompositionRescue::setParagraphEditHistories(const QHash<int, ParagraphEditHistory> &value)
{
    return detail::assignChanged(m_paragraphEditHistories, value);
}

bool CompositionRescue::setRescuedParagraphIndices(const QSet<int> &value)
{
    return detail::assignChanged(m_rescuedParagraphIndices, value);
}

bool CompositionRescue::setLastRescueOfferAt(const std::optional<QDateTime> &value)
{
    return detail::assignChanged(m_lastRescueOfferAt, value);
}

bool CompositionRescue::setRescueRevisionTarget(const std::optional<QString> &value)
{
    return detail::assignChanged(m_rescueRevisionTarget, value);
}

bool CompositionRescue::setMaterialRankAnchor(const std::optional<QString> &value)
{
    return detail::assignChanged(m_materialRankAnchor, value);
}

bool CompositionRescue::setAmbientChannelOpen(const bool &value)
{
    return detail::assignChanged(m_ambientChannelOpen, value);
}

bool CompositionRescue::setAmbientFeedbackTask(const std::optional<CompositionTask> &value)
{
    return detail::assignChanged(m_ambientFeedbackTask, value);
}

bool CompositionRescue::setUnreadAmbientCount(const int &value)
{
    return detail::assignChanged(m_unreadAmbientCount, value);
}

// A round already waiting holds its own copy of the task and tests it for cancellation, so it ends
// without arming another.
void CompositionRescue::stopRescuePoll()
{
    m_model.cancelTask(m_rescuePollTask, CompositionViewModel::Field::rescuePollTask);
}

// ---- Edit histories ----------------------------------------------------------

qint64 CompositionRescue::countedAt(qsizetype position, const QString &text) const
{
    // The texts kept in m_countedTexts cannot change in place, so a string
    // with the same storage and length has the same characters.
    if (position < 0 || position >= m_countedTexts.size())
        return -1;
    // Compares the address and length, not the characters, so a lookup costs the same for a long
    // paragraph as for a short one. An equal text in different storage counts as unknown (-1),
    // which costs a recount but never gives a wrong number.
    const QString &counted = m_countedTexts.at(position);
    return counted.constData() == text.constData() && counted.size() == text.size() ? m_countedCharacters.at(position)
                                                                                    : -1;
}

// Looks for an earlier count before walking the text. With 5 counted paragraphs and one inserted
// at position 2, `shift` is 1, and the text now at 3 is found at its old position 2. The unshifted
// position is tried next, for paragraphs ahead of the insertion.
qint64 CompositionRescue::charactersOf(const QString &text, qsizetype position, qsizetype shift) const
{
    for (const qsizetype old : {position - shift, position}) {
        if (const qint64 characters = countedAt(old, text); characters >= 0)
            return characters;
    }
    return text::graphemeCount(text);
}

// Compares the draft with its previous state position by position and adds an edit event wherever
// the text differs. An inserted paragraph therefore also records events for the ones it pushes
// down.
void CompositionRescue::recordParagraphEdits(const QStringList &newTexts, const QStringList &previousTexts)
{
    const QDateTime now = m_model.clock().now();
    bool differ = newTexts.size() != previousTexts.size();
    // The histories change in place, each only where its paragraph did, and
    // are told once for the whole commit.
    bool recorded = false;
    // Measured against the texts counted last time, which must stay in place until the loop has
    // finished looking them up.
    const qsizetype shift = newTexts.size() - m_countedTexts.size();
    QList<qint64> counted(newTexts.size(), -1);
    for (qsizetype i = 0; i < newTexts.size(); ++i) {
        const QString &text = newTexts.at(i);
        if (i < previousTexts.size() && text == previousTexts.at(i)) {
            // May stay -1 when the storage is not the one counted before; the text is then counted
            // only if a later commit needs it.
            counted[i] = countedAt(i, text);
            continue;
        }
        differ = true;
        recorded = true;
        counted[i] = charactersOf(text, i, shift);
        // The first edit at a position creates its history here.
        QList<ParagraphEditEvent> &events = m_paragraphEditHistories[int(i)].events;
        // Beyond maximumEvents the oldest events are dropped, so the rewrite cycles are judged on
        // recent edits only.
        events.append({now, counted.at(i)});
        if (events.size() > ParagraphEditHistory::maximumEvents)
            events.remove(0, events.size() - ParagraphEditHistory::maximumEvents);
    }
    // The two lists run in parallel, one count per text, and must be replaced together. Keeping
    // the texts also keeps their storage alive, which the address comparison in countedAt relies
    // on.
    m_countedTexts = newTexts;
    m_countedCharacters = std::move(counted);
    if (recorded)
        emit m_model.changed(CompositionViewModel::Field::paragraphEditHistories);
    // An offer lapses as soon as the draft changes at all, even in another paragraph or by the
    // loss of the last one, which records no event.
    if (differ && m_rescueOffer) {
        const int paragraph = m_rescueOffer->paragraphIndex;
        m_model.setRescueOffer(std::nullopt);
        logRescueDismissed(paragraph, false);
    }
}

// ---- The poll ----------------------------------------------------------------

void CompositionRescue::startRescuePoll()
{
    // A second start must not run a second chain of rounds beside the first.
    if (m_rescuePollTask)
        return;
    const CompositionTask task = CompositionTask::start();
    m_model.setRescuePollTask(task);
    runRescuePollRound(task);
}

// Each round waits one interval, checks, and then arms the next, so rounds never overlap.
void CompositionRescue::runRescuePollRound(CompositionTask task)
{
    m_model.after(CompositionViewModel::rescuePollInterval, task, [this, task] {
        if (task.isCancelled())
            return;
        checkForStuckParagraph();
        // Tested again because the check can commit the buffer and set off work that may stop the
        // poll.
        if (task.isCancelled())
            return;
        runRescuePollRound(task);
    });
}

// Gives 0 when no paragraph is active or the index has fallen outside the draft, which
// checkForStuckParagraph treats like an empty paragraph.
int CompositionRescue::activeParagraphLength() const
{
    if (!m_activeParagraphIndex || *m_activeParagraphIndex < 0 ||
        *m_activeParagraphIndex >= m_model.paragraphs().size())
        return 0;
    return int(text::graphemeCount(m_model.paragraphs().at(*m_activeParagraphIndex)->content()));
}

void CompositionRescue::checkForStuckParagraph()
{
    // Typing still waiting to be committed would otherwise be missing from the paragraphs judged
    // below.
    if (m_model.hasPendingCommit())
        m_model.commitEditorBuffer();
    const QDateTime now = m_model.clock().now();
    if (m_model.phase().kind == CompositionViewModel::Phase::Kind::generating || !m_activeParagraphIndex)
        return;
    const int active = *m_activeParagraphIndex;

    // Repeated rewriting is looked at first and needs no pause in typing; parking is considered
    // only when it gave no signal.
    std::optional<StuckSignal> signal;
    const auto history = m_paragraphEditHistories.constFind(active);
    if (history != m_paragraphEditHistories.cend()) {
        const int cycles = history->deleteRewriteCycles();
        if (cycles >= rewriteCycleTrigger)
            signal = StuckSignal{active, StuckSignal::DeleteRewriteRepetition{cycles}, now};
    }
    if (!signal) {
        // An empty paragraph never counts as parked on.
        if (activeParagraphLength() < 1 || !m_activeParagraphSince)
            return;
        const double onParagraph = secondsBetween(*m_activeParagraphSince, now);
        const double idle = secondsBetween(m_model.lastTypingActivity(), now);
        // Both times must reach 90 seconds. Arriving 200 seconds ago but typing 30 seconds ago
        // gives no signal; arriving 100 and typing 95 seconds ago gives one that carries 100.
        if (onParagraph < parkedSeconds || idle < parkedSeconds)
            return;
        signal = StuckSignal{active, StuckSignal::IdleOnParagraph{onParagraph}, now};
    }
    // Nothing here remembers an earlier detection, so a writer who stays stuck is detected again
    // at each round; repeats are held back in the two calls that follow.
    logRescueDetected(*signal);
    speakUpAboutStuckParagraph(*signal);
    recordRescueOffer(*signal, now);
}

QString CompositionRescue::ambientReasonText(const StuckSignal::Reason &reason)
{
    if (const auto *repetition = std::get_if<StuckSignal::DeleteRewriteRepetition>(&reason)) {
        return QStringLiteral("The writer has rewritten this paragraph from scratch %1 times \u2014 they're cycling.")
            .arg(QString::number(repetition->cycles));
    }
    const double seconds = std::get<StuckSignal::IdleOnParagraph>(reason).seconds;
    // Fractions are cut off, not rounded: 134.9 seconds reads as 134.
    return QStringLiteral("The writer has been parked on this paragraph for about %1 seconds without moving on.")
        .arg(QString::number(qint64(std::trunc(seconds))));
}

// Asks the service for one remark on the stuck paragraph and stores the answer as a mentor turn. A
// remark needs an open ambient channel, no remark under way and no final draft.
void CompositionRescue::speakUpAboutStuckParagraph(const StuckSignal &signal)
{
    if (m_model.hasFinalDraft() || !m_model.ambientChannelOpen() || m_model.ambientFeedbackTask() ||
        !m_model.services().ambientFeedbackService)
        return;
    Project *project = m_model.activeProject();
    // One remark at a time for the piece, also across a return to the room.
    if (!project ||
        m_model.workspace()->pieceWork().isRunning(project->id(),
                                                   pieceWorkKind(detail::ambientRemarkWork, m_model.activePromptID())))
        return;
    // Closed before the request goes out, so the next poll round cannot ask again for the same
    // stall, even if this call fails.
    m_model.setAmbientChannelOpen(false);

    AmbientFeedbackGenerating::Request request;
    request.writingType = project->writingType();
    request.draft = m_model.editorBuffer();
    request.paragraphIndex = signal.paragraphIndex;
    // The index comes from the signal and is checked again; outside the draft the request goes out
    // without a paragraph text.
    if (signal.paragraphIndex >= 0 && signal.paragraphIndex < m_model.paragraphs().size())
        request.paragraphText = m_model.paragraphs().at(signal.paragraphIndex)->content();
    request.reason = ambientReasonText(signal.reason);

    // The note belongs to the piece and prompt it was asked for: it is stored
    // there as a mentor turn whatever the window shows when it comes.
    const PieceScope scope{project->id(),
                           m_model.bufferOwner() && m_model.bufferOwner()->projectID == project->id()
                               ? m_model.bufferOwner()->promptID
                               : m_model.activePromptID()};
    QFuture<QString> note = m_model.services().ambientFeedbackService->generateAmbientNote(request);
    const CompositionTask task = CompositionTask::of(note);
    m_model.setAmbientFeedbackTask(task);
    // The answer can come after the room is gone, so the view model is held weakly and the records
    // are reached through the workspace.
    QPointer<CompositionViewModel> self(&m_model);
    WorkspaceStore *workspace = m_model.workspace();
    workspace->pieceWork().follow<QString>(
        scope.projectID, pieceWorkKind(detail::ambientRemarkWork, scope.promptID), note,
        [self, scope, task, workspace](QFuture<QString> finished) {
            // A call ended without an answer must not keep the mentor quiet.
            if (self && self->ambientFeedbackTask() == task)
                self->setAmbientFeedbackTask(std::nullopt);
            // Has to come before result(), which needs a result to return.
            if (task.isCancelled() || finished.isCanceled() || finished.resultCount() == 0)
                return;
            const QString trimmed = text::trimmed(finished.result());
            // Looked up only now, since the piece or prompt may have been removed while the
            // service was working; the remark is then dropped.
            const std::optional<PieceScope::Records> records = scope.resolve(workspace->modelContext());
            if (trimmed.isEmpty() || !records)
                return;
            store::Context &context = workspace->modelContext();
            auto *turn = context.insert(std::make_unique<CompositionTurn>(
                QStringLiteral("mentor"), trimmed, CompositionTurn::nextOrderIndex(*records->project), scope.promptID,
                std::nullopt, false, workspace->clock()));
            turn->project.set(records->project);
            detail::saveOrLog(context, "the ambient remark");
        });
}

// Makes at most one offer per paragraph position until the state is reset, and spaces offers 300
// seconds apart. After an offer at 10:00, a signal for another paragraph at 10:04 is dropped
// without being marked as rescued, so a later round can still offer it.
void CompositionRescue::recordRescueOffer(const StuckSignal &signal, const QDateTime &now)
{
    if (m_model.hasFinalDraft() || m_rescuedParagraphIndices.contains(signal.paragraphIndex))
        return;
    if (m_lastRescueOfferAt && secondsBetween(*m_lastRescueOfferAt, now) < offerSpacingSeconds)
        return;
    // A copy is extended because the setter reports a change only when the new value differs from
    // the member.
    QSet<int> rescued = m_rescuedParagraphIndices;
    rescued.insert(signal.paragraphIndex);
    m_model.setRescuedParagraphIndices(rescued);
    m_model.setLastRescueOfferAt(now);
    m_model.setRescueOffer(signal);
}

// Returns the stuck detection to its starting state. The poll, the ambient channel, a remark under
// way and the unread count are left as they are.
void CompositionRescue::resetRescueState()
{
    m_model.setRescueOffer(std::nullopt);
    m_model.setActiveParagraphIndex(std::nullopt);
    m_model.setActiveParagraphSince(std::nullopt);
    m_model.setLastRescueOfferAt(std::nullopt);
    m_model.setRescueRevisionTarget(std::nullopt);
    m_model.setMaterialRankAnchor(std::nullopt);
    // Replaced with notice at every load, even when already empty.
    m_paragraphEditHistories.clear();
    // Cleared with the histories, and both at once, to keep texts and counts parallel.
    m_countedTexts.clear();
    m_countedCharacters.clear();
    emit m_model.changed(CompositionViewModel::Field::paragraphEditHistories);
    m_rescuedParagraphIndices.clear();
    emit m_model.changed(CompositionViewModel::Field::rescuedParagraphIndices);
}

// ---- Active paragraph and the writer's answer -----------------------------------

void CompositionRescue::updateActiveParagraph(std::optional<qsizetype> offset)
{
    // No offset, as when there is no cursor to follow, means no active paragraph.
    updateActiveParagraphIndex(offset ? text::paragraphIndexAtOffset(*offset, m_model.editorBuffer()) : std::nullopt);
}

void CompositionRescue::updateActiveParagraphIndex(std::optional<int> index)
{
    // Moving within the same paragraph must not restart its clock, or a writer who only moves the
    // cursor would never count as parked.
    if (index == m_activeParagraphIndex)
        return;
    m_model.setActiveParagraphIndex(index);
    m_model.setActiveParagraphSince(index ? std::optional(m_model.clock().now()) : std::nullopt);
    if (m_rescueOffer) {
        const int paragraph = m_rescueOffer->paragraphIndex;
        m_model.setRescueOffer(std::nullopt);
        // `true` marks an offer dropped because the writer left the paragraph;
        // recordParagraphEdits passes `false` for one dropped by an edit.
        logRescueDismissed(paragraph, true);
    }
}

void CompositionRescue::respondToRescueOffer(bool seeRelatedMaterial)
{
    if (!m_rescueOffer)
        return;
    if (m_model.hasPendingCommit())
        m_model.commitEditorBuffer();
    // Committing can run recordParagraphEdits, which withdraws the offer when the text changed;
    // there is then nothing left to answer.
    if (!m_rescueOffer)
        return;
    // Copied before the offer is cleared, as the log and the chosen help both need it.
    const int paragraph = m_rescueOffer->paragraphIndex;
    m_model.setRescueOffer(std::nullopt);
    logRescueAccepted(paragraph, seeRelatedMaterial);
    if (seeRelatedMaterial)
        this->seeRelatedMaterial(paragraph);
    else
        talkItThrough(paragraph);
}

// Posts a fixed opening question from the mentor without calling a service. Nothing happens when
// the paragraph no longer exists.
void CompositionRescue::talkItThrough(int paragraphIndex)
{
    Project *project = m_model.activeProject();
    if (!project || paragraphIndex < 0 || paragraphIndex >= m_model.paragraphs().size())
        return;
    const QString text = m_model.paragraphs().at(paragraphIndex)->content();
    m_model.setMarginTab(CompositionViewModel::MarginTab::discussion);
    auto *turn = m_model.modelContext().insert(std::make_unique<CompositionTurn>(
        QStringLiteral("mentor"),
        QStringLiteral("Say this paragraph to me plainly \u2014 the way you'd say it to someone across the table. "
                       "What are you actually trying to get across here?"),
        CompositionTurn::nextOrderIndex(*project), m_model.activePromptID(), text, false, m_model.clock()));
    turn->project.set(project);
    m_model.modelContext().save();
    m_model.setConversationTurns(m_model.conversationTurns() + QList<CompositionTurn *>{turn});
    // Remembered by its text, not its position: currentRevisionTarget falls back on it only while
    // the buffer still holds that passage.
    m_model.setRescueRevisionTarget(text);
}

// Opens the material tab in any case; with an index outside the draft the earlier ranking anchor
// stays.
void CompositionRescue::seeRelatedMaterial(int paragraphIndex)
{
    m_model.setMarginTab(CompositionViewModel::MarginTab::material);
    if (paragraphIndex >= 0 && paragraphIndex < m_model.paragraphs().size())
        m_model.setMaterialRankAnchor(m_model.paragraphs().at(paragraphIndex)->content());
}

void CompositionRescue::postAmbientMentorTurn(const QString &text, Project &project)
{
    // Filed under the prompt the buffer belongs to when that is this piece's, since the active
    // prompt may already be another one.
    auto *turn = m_model.modelContext().insert(std::make_unique<CompositionTurn>(
        QStringLiteral("mentor"), text, CompositionTurn::nextOrderIndex(project),
        m_model.bufferOwner() && m_model.bufferOwner()->projectID == project.id() ? m_model.bufferOwner()->promptID
                                                                                  : m_model.activePromptID(),
        std::nullopt, false, m_model.clock()));
    turn->project.set(&project);
    m_model.modelContext().save();
    // Shown only when it belongs to what the room shows.
    if (m_model.bufferOwner() && m_model.bufferOwner()->projectID == project.id())
        m_model.setConversationTurns(m_model.conversationTurns() + QList<CompositionTurn *>{turn});
    // Counted as unread only while the discussion is not the tab in view.
    if (m_model.marginTab() != CompositionViewModel::MarginTab::discussion)
        m_model.setUnreadAmbientCount(m_model.unreadAmbientCount() + 1);
}

// ---- Working notes ranked -------------------------------------------------------

QList<WorkingNote *> CompositionRescue::rankedWorkingNotes() const
{
    // Without an anchor the notes keep the view model's own order.
    if (!m_materialRankAnchor)
        return m_model.workingNotes();
    QList<std::pair<double, WorkingNote *>> scored;
    scored.reserve(m_model.workingNotes().size());
    for (WorkingNote *note : m_model.workingNotes())
        scored.append({text::wordOverlapScore(note->text(), *m_materialRankAnchor), note});
    // Best match first, with ties left in their existing order: notes A, B and C scoring 0.2, 0.5
    // and 0.2 come out as B, A, C. The scores are worked out once beforehand, not at each
    // comparison.
    std::stable_sort(scored.begin(), scored.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<WorkingNote *> ranked;
    ranked.reserve(scored.size());
    for (const auto &entry : scored)
        ranked.append(entry.second);
    return ranked;
}

} // namespace scrivet
