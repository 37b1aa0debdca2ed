/*
 * Moves text between the editor buffer and the stored paragraph records of one piece and prompt,
 * and holds on to text whose save was refused or failed. Loading joins the records with blank
 * lines into m_editorBuffer and notes their piece and prompt in m_bufferOwner; committing splits
 * the buffer again and matches the chunks to records by text. Edits wait in scheduleCommit for a
 * debounce, while a flush registered with the workspace covers leaving before it fires.
 * m_hasPendingCommit, m_saveOwed and m_refusalStanding record what is still owed, and
 * loadFromProject settles that before it takes in other text.
 */
#include "composition/core/CompositionViewModel.h"
#include "composition/core/CompositionViewModel_p.h"
#include "composition/core/ParagraphDiagnostics.h"

#include "core/Text.h"
#include "model/conversation/CompositionTurn.h"
#include "model/conversation/InterviewTurn.h"
#include "model/critique/ReviewNote.h"
#include "model/critique/ReviewResult.h"
#include "model/critique/ReviewSnippet.h"
#include "model/discovery/MentorContext.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/ParagraphOrder.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "voice/engine/SentenceSplit.h"
#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/WritingSampleImporter.h"
#include "workspace/WorkspaceStore.h"

#include <QLoggingCategory>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>

Q_LOGGING_CATEGORY(lcCompositionBuffer, "scrivet.composition.buffer")

namespace scrivet {

namespace {

// Shown when the context fails to save. The promise in it rests on commitInto leaving the changed
// records in memory, setting m_saveOwed and registering the flush again.
const QString failedSaveSentence =
    QStringLiteral("Your last edit couldn't be saved yet. It's kept here and saved with your next change.");

// Sorts by key in ascending order. Records with equal keys keep their relative order, so
// paragraphs sharing one position stay as the list gave them.
template <typename T, typename Key>
void stableSortBy(QList<T *> &records, Key key)
{
    std::stable_sort(records.begin(), records.end(), [&](const T *a, const T *b) { return key(a) < key(b); });
}

// The texts come back in list order, so a caller that joins them for the editor has to sort by
// orderIndex first.
QStringList contentsOf(const QList<Paragraph *> &paragraphs)
{
    QStringList contents;
    contents.reserve(paragraphs.size());
    for (const Paragraph *paragraph : paragraphs)
        contents.append(paragraph->content());
    return contents;
}

// Adapter that drops the rest of the split result, so that it can be handed to
// stripLedgerSentences as its sentence splitter.
QStringList splitSentences(const QString &text)
{
    return splitIntoSentences(text).sentences;
}

// How many paragraphs text::splitIntoParagraphs would find, without making them.
qsizetype paragraphCount(QStringView text)
{
    qsizetype count = 0;
    // Blank pieces don't count: "a\n\n\n\nb" yields a, an empty piece and b, hence 2. The pieces
    // are views into the caller's string, so no text is copied.
    for (const QStringView piece : text.tokenize(u"\n\n")) {
        if (!piece.trimmed().isEmpty())
            ++count;
    }
    return count;
}

// commitInto and sameRefusalStands both take their wording from here, so a refusal that still
// stands reads the same as when it was first made.
QString corruptionSentence(qsizetype chunkCount)
{
    return QStringLiteral("Draft looks corrupted (%1 paragraphs) \u2014 not saving. Go back to your last save, or "
                          "reload the project.")
        .arg(QString::number(chunkCount));
}

// A jump from `existing` to `chunks` paragraphs in one save is no normal edit.
bool refusesGrowth(qsizetype existing, qsizetype chunks)
{
    // Both limits must be met. From 3 paragraphs, 9 are refused (6 more, and three times as many)
    // but 8 pass; from 10, 16 pass because the second limit is 30. An empty draft has no limit
    // here, so a first paste is held back by maximumParagraphs alone.
    return existing >= 1 && chunks - existing >= 6 && chunks >= 3 * existing;
}

QString growthSentence(qsizetype existing, qsizetype chunks)
{
    return QStringLiteral("Draft would expand from %1 to %2 paragraphs in one save \u2014 that's not a normal edit, so "
                          "it wasn't saved. Keep it if you meant it, or go back to your last save.")
        .arg(QString::number(existing), QString::number(chunks));
}

// The stored record each paragraph of a draft keeps (none for a new one), and
// the records no paragraph keeps.
struct ParagraphRecordMatch {
    // Same length and order as the chunks; a null entry marks a chunk that needs a new record.
    QList<Paragraph *> kept;
    // Gathered from a hash, so in no particular order.
    QList<Paragraph *> leftover;
};

// Records (given in draft order) are kept by paragraphs of the same text, in
// their order. The unchanged paragraphs at the start and the end keep theirs
// by position, so only those between are looked up by their text.
ParagraphRecordMatch matchParagraphRecords(const QList<Paragraph *> &records, const QStringList &chunks)
{
    // Records [A, B, B, C] against chunks [A, B, C]: the head takes A and the first B, the tail
    // takes C, and the second B is left over. An edited paragraph matches nothing, so its old
    // record ends up in leftover and its new text gets a null entry.
    ParagraphRecordMatch match{QList<Paragraph *>(chunks.size(), nullptr), {}};
    const qsizetype shorter = std::min(records.size(), chunks.size());
    qsizetype head = 0;
    for (; head < shorter && records.at(head)->content() == chunks.at(head); ++head)
        match.kept[head] = records.at(head);
    qsizetype tail = 0;
    // Stopping at shorter - head keeps the tail from claiming a chunk or record the head already
    // took, as it otherwise would with records [A, A] against the single chunk [A].
    for (; tail < shorter - head &&
         records.at(records.size() - 1 - tail)->content() == chunks.at(chunks.size() - 1 - tail);
         ++tail)
        match.kept[chunks.size() - 1 - tail] = records.at(records.size() - 1 - tail);

    // Equal texts share a bucket in draft order, so taking from the front pairs the first repeat
    // with the first record.
    QHash<QString, QList<Paragraph *>> buckets;
    for (qsizetype r = head; r < records.size() - tail; ++r)
        buckets[records.at(r)->content()].append(records.at(r));
    for (qsizetype i = head; i < chunks.size() - tail; ++i) {
        const auto bucket = buckets.find(chunks.at(i));
        if (bucket == buckets.end())
            continue;
        match.kept[i] = bucket->takeFirst();
        // An emptied bucket has to go: the next chunk of this text would find it, and takeFirst
        // needs a list that isn't empty.
        if (bucket->isEmpty())
            buckets.erase(bucket);
    }
    for (const QList<Paragraph *> &left : std::as_const(buckets))
        match.leftover.append(left);
    return match;
}

} // namespace

// ---- Loading ------------------------------------------------------------

void CompositionViewModel::collapseDuplicateParagraphs(Project &project)
{
    const std::optional<QUuid> promptID = activePromptID();
    QList<Paragraph *> found = detail::ofPrompt(project.paragraphs(), promptID);
    if (found.size() < 2)
        return;

    // Only records left at one position are repaired: of each position the
    // one updated last stays. Repeated words are the writer's (a refrain, a
    // scene break written twice) and stay too.
    QHash<qint64, QList<Paragraph *>> byPosition;
    // Keeps the positions in the order they first occur, which the hash would lose.
    QList<qint64> positions;
    for (Paragraph *paragraph : found) {
        if (!byPosition.contains(paragraph->orderIndex()))
            positions.append(paragraph->orderIndex());
        byPosition[paragraph->orderIndex()].append(paragraph);
    }
    QList<Paragraph *> marked;
    for (qint64 position : positions) {
        QList<Paragraph *> group = byPosition.value(position);
        std::stable_sort(group.begin(), group.end(),
                         [](const Paragraph *a, const Paragraph *b) { return a->updatedAt() > b->updatedAt(); });
        // The group is sorted latest update first, so mid(1) is what has to go; a position with a
        // single record adds nothing. On equal times the record found earlier stays.
        marked.append(group.mid(1));
    }
    if (marked.isEmpty())
        return;

    // The text as it stood before the repair is kept as a version first, so
    // the repair can never lose a word.
    QList<Paragraph *> before = found;
    // This copy still contains the records about to go, so texts sharing a position stand one
    // after the other in the version.
    stableSortBy(before, [](const Paragraph *p) { return p->orderIndex(); });
    if (m_workspace) {
        const QString text = contentsOf(before).join(QStringLiteral("\n\n"));
        if (!text::isBlank(text))
            m_workspace->mintDraftVersion(project, text, promptID, std::nullopt, nullptr);
    }

    ParagraphDiagnostics::collapsedDuplicates(project.title(), marked.size(), found.size() - marked.size());
    for (Paragraph *paragraph : marked) {
        paragraph->project.set(nullptr);
        m_modelContext.remove(paragraph);
    }
    m_modelContext.save();
}

// Rebuilds the view model's lists from the records of the open prompt; working notes are the
// exception and come from the whole piece. The order matters: settle the old buffer, drop its
// timer and refusal, then set the new text and its owner.
void CompositionViewModel::loadFromProject(Project &project)
{
    // What is owed to the records is settled first, into the piece and
    // prompt the buffer was loaded for, whichever is open now.
    if (m_bufferOwner && (m_hasPendingCommit || m_saveOwed || m_refusalStanding)) {
        // The commit writes to m_bufferOwner, not to the project passed in, so it has to run
        // before buffer and owner are replaced below.
        commitEditorBuffer();
        if (m_refusalStanding)
            keepRefusedTextAsVersion();
    }
    // Drops the debounce and the flush so that neither runs against the text loaded next.
    cancelPendingCommit();
    if (m_refusalStanding) {
        m_refusalStanding = false;
        setCommitError(std::nullopt);
        setCanKeepRefusedEdit(false);
    }

    const std::optional<QUuid> promptID = activePromptID();
    QList<Paragraph *> paragraphs = detail::ofPrompt(project.paragraphs(), promptID);
    stableSortBy(paragraphs, [](const Paragraph *p) { return p->orderIndex(); });
    setParagraphs(paragraphs);
    const QStringList contents = contentsOf(paragraphs);
    setEditorBuffer(contents.join(QStringLiteral("\n\n")));
    setBaselineBuffer(m_editorBuffer);
    // From here on commits go to this piece and prompt, even if the workspace opens another before
    // the next load.
    m_bufferOwner = PieceScope{project.id(), promptID};
    m_lastCommittedBuffer = m_editorBuffer;
    // cancelPendingCommit removed the flush, yet records from a failed save may still wait in the
    // context. The flush is put back because a commit saves whenever the context has changes, even
    // if the new buffer brought none.
    if (m_saveOwed)
        registerFlush();
    ParagraphDiagnostics::loadFromProject(m_workspace ? &m_workspace->preferences() : nullptr, paragraphs.size(),
                                          contents);

    QList<InterviewTurn *> interview = detail::ofPrompt(project.interviewTurns(), promptID);
    stableSortBy(interview, [](const InterviewTurn *t) { return t->orderIndex(); });
    setDiscoveryTurns(interview);
    QList<CompositionTurn *> turns = detail::ofPrompt(project.compositionTurns(), promptID);
    stableSortBy(turns, [](const CompositionTurn *t) { return t->orderIndex(); });
    setConversationTurns(turns);
    QList<ReviewNote *> notes = detail::ofPrompt(project.reviewNotes(), promptID);
    stableSortBy(notes, [](const ReviewNote *n) { return n->createdAt(); });
    setPendingReviewNotes(notes);
    QList<ReviewResult *> results = detail::ofPrompt(project.reviewResults(), promptID);
    std::stable_sort(results.begin(), results.end(),
                     [](const ReviewResult *a, const ReviewResult *b) { return a->createdAt() > b->createdAt(); });
    // Results are sorted newest first, so this is the latest one, and the phase below follows from
    // whether there is one.
    setReviewResult(results.isEmpty() ? nullptr : results.first());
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
    std::stable_sort(pinned.begin(), pinned.end(), [](const WorkingNote *a, const WorkingNote *b) {
        // A note without a score ranks as -1, below one scored 0. Equal scores fall back to the
        // newest first.
        const double scoreA = a->surpriseScore().value_or(-1.0);
        const double scoreB = b->surpriseScore().value_or(-1.0);
        if (scoreA != scoreB)
            return scoreA > scoreB;
        return a->createdAt() > b->createdAt();
    });
    setPinnedNotes(pinned);
    QList<WorkingNote *> working = allNotes;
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

// Collects the writer's own texts here and from the other stored pieces, then measures them in the
// background. For this piece it takes the turns and paragraphs held in the view model, which
// loadFromProject limits to one prompt, whereas other pieces contribute from all their prompts.
void CompositionViewModel::refreshVoiceFingerprint(Project &project)
{
    QList<VoiceFingerprintBuilder::Source> sources;
    for (const InterviewTurn *turn : m_discoveryTurns) {
        // The flag in a source says whether its text comes from another piece.
        if (turn->speaker() == InterviewSpeaker::writer)
            sources.append({turn->text(), false});
    }
    sources.append(writerParagraphSamples(m_paragraphs, project.authorshipLedger(), false));
    // A failed fetch counts as no other pieces, and the measurement goes on with this one alone.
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
    if (project.mentorContexts().isEmpty())
        return;

    // The measurement reads only the copied texts, on a worker; the result
    // lands in the piece fetched again by id, if it is still there.
    const QUuid projectID = project.id();
    QPointer<CompositionViewModel> self(this);
    // The sources are captured by value, so the worker touches no records. Passing this to then()
    // brings the result back to the view model's thread, where the records are changed.
    QtConcurrent::run([sources] {
        return VoiceFingerprintBuilder::build(sources, 40, VoiceCeiling::sharedScorer());
    }).then(this, [self, projectID](const std::optional<VoiceFingerprint> &fingerprint) {
        // The build may yield no fingerprint, in which case the stored one stays as it is.
        if (!self || !fingerprint)
            return;
        Project *piece = self->m_modelContext.object<Project>(projectID);
        if (!piece || piece->mentorContexts().isEmpty())
            return;
        MentorContext *context = piece->mentorContexts().first();
        context->voiceFingerprintJSON.set(fingerprint->encoded());
        context->version.set(context->version() + 1);
        context->updatedAt.set(self->clock().now());
        self->m_modelContext.save();
    });
}

// Paragraphs not marked as the writer's own are skipped, and the ledger's sentences are taken out
// of the others. A paragraph with nothing left after that adds no sample.
QList<VoiceFingerprintBuilder::Source>
CompositionViewModel::writerParagraphSamples(const QList<Paragraph *> &paragraphs, const AuthorshipLedger &ledger,
                                             bool isCrossProject)
{
    QList<VoiceFingerprintBuilder::Source> sources;
    for (const Paragraph *paragraph : paragraphs) {
        if (!paragraph->isWritersOwn())
            continue;
        const QString text =
            ledger.stripLedgerSentences(WritingSampleImporter::cleanText(paragraph->content()), splitSentences);
        if (!text.isEmpty())
            sources.append({text, isCrossProject});
    }
    return sources;
}

// ---- Committing ---------------------------------------------------------------

std::optional<PieceScope::Records> CompositionViewModel::resolveOwner() const
{
    // The owner noted at load time wins over the open piece, so a late commit can't land in a
    // piece opened since. The open piece is the fallback for a buffer with no owner.
    if (m_bufferOwner)
        return m_bufferOwner->resolve(m_modelContext);
    Project *project = activeProject();
    if (!project)
        return std::nullopt;
    return PieceScope::Records{project, m_workspace->activePrompt()};
}

// A buffer without an owner counts as belonging to whichever piece is open; otherwise both piece
// and prompt must match.
bool CompositionViewModel::ownerIsOpen() const
{
    const Project *project = activeProject();
    return project &&
        (!m_bufferOwner || (m_bufferOwner->projectID == project->id() && m_bufferOwner->promptID == activePromptID()));
}

// Hands the workspace a callback for the text still owed. Naming this as the owner lets
// cancelPendingCommit take back its own flush without removing another's, and the QPointer turns a
// call after destruction into a no-op.
void CompositionViewModel::registerFlush()
{
    if (!m_workspace)
        return;
    QPointer<CompositionViewModel> self(this);
    m_workspace->setPendingEditFlush(WorkspaceStore::PendingEditFlush{this, [self] {
                                                                          if (self)
                                                                              self->flushOwedText();
                                                                      }});
}

void CompositionViewModel::flushOwedText()
{
    // One commit serves three cases: text waiting for the debounce, changes left by a failed save,
    // and a refused text that may pass by now.
    if (m_hasPendingCommit || m_saveOwed || m_refusalStanding)
        commitEditorBuffer();
    if (m_refusalStanding) {
        keepRefusedTextAsVersion();
        // Still refused: leaving again must find the text kept too.
        registerFlush();
    }
}

void CompositionViewModel::keepRefusedTextAsVersion()
{
    if (!m_workspace || text::isBlank(m_editorBuffer))
        return;
    // The flush can run repeatedly on one refused text; without this check each run would add
    // another identical version.
    if (m_keptRefusedText && *m_keptRefusedText == m_editorBuffer)
        return;
    const std::optional<PieceScope::Records> owner = resolveOwner();
    if (!owner || !owner->project)
        return;
    const std::optional<QUuid> promptID = m_bufferOwner
        ? m_bufferOwner->promptID
        : (owner->prompt ? std::optional(owner->prompt->id()) : std::optional<QUuid>());
    Draft &version = m_workspace->mintDraftVersion(*owner->project, m_editorBuffer, promptID, std::nullopt, nullptr);
    m_modelContext.save();
    m_keptRefusedText = m_editorBuffer;
    m_workspace->showDraftVersionToast(
        QStringLiteral("Unsaved text kept as v%1 in Versions").arg(QString::number(version.version())));
}

// Restarts the debounce with a new task. The older timer is not stopped: it still fires, but finds
// its task cancelled and returns, so a burst of edits ends in one commit.
void CompositionViewModel::scheduleCommit()
{
    if (m_pendingCommitTask)
        m_pendingCommitTask->cancel();
    m_hasPendingCommit = true;
    // Registered at once, so leaving before the timer fires still commits the text.
    registerFlush();
    const CompositionTask task = CompositionTask::start();
    m_pendingCommitTask = task;
    after(m_commitDebounce, [this, task] {
        if (task.isCancelled())
            return;
        m_pendingCommitTask.reset();
        if (m_hasPendingCommit)
            commitEditorBuffer();
    });
}

void CompositionViewModel::cancelPendingCommit()
{
    if (m_pendingCommitTask) {
        m_pendingCommitTask->cancel();
        m_pendingCommitTask.reset();
    }
    m_hasPendingCommit = false;
    // Another owner may have registered a flush since, and that one must stay.
    if (m_workspace && m_workspace->pendingEditFlush() && m_workspace->pendingEditFlush()->owner == this)
        m_workspace->setPendingEditFlush(std::nullopt);
}

// Takes the buffer to its owner now. The first step removes the debounce and the flush, so the
// paths that leave text unsaved, a refusal or a failed save, have to register the flush again.
void CompositionViewModel::commitEditorBuffer()
{
    cancelPendingCommit();
    if (!m_workspace)
        return;
    const std::optional<PieceScope::Records> owner = resolveOwner();
    if (!owner) {
        if (!m_bufferOwner)
            return; // no piece open and no owner: nothing to write into
        // The owner's piece or prompt was deleted: nowhere left to write.
        setAllowGrowthOnce(false);
        ParagraphDiagnostics::commitRefusedStaleOwner();
        return;
    }
    if (sameRefusalStands())
        return;
    const std::optional<QUuid> promptID = m_bufferOwner
        ? m_bufferOwner->promptID
        : (owner->prompt ? std::optional(owner->prompt->id()) : std::optional<QUuid>());
    commitInto(*owner->project, promptID, ownerIsOpen());
}

// True when the earlier refusal holds for the present text too; message and flush are then
// renewed. m_canKeepRefusedEdit tells which guard refused: false for the paragraph ceiling, true
// for growth. If the text has shrunk enough, or growth was allowed once, the answer is false and
// commitInto judges it afresh.
bool CompositionViewModel::sameRefusalStands()
{
    if (!m_refusalStanding)
        return false;
    // The paragraph count alone decides whether the guard that refused the
    // text still refuses it; the text is neither split nor matched again.
    const qsizetype count = paragraphCount(m_editorBuffer);
    const qsizetype existing = m_paragraphs.size();
    QString sentence;
    if (!m_canKeepRefusedEdit && count > maximumParagraphs)
        sentence = corruptionSentence(count);
    else if (m_canKeepRefusedEdit && !m_allowGrowthOnce && count <= maximumParagraphs && refusesGrowth(existing, count))
        sentence = growthSentence(existing, count);
    else
        return false;
    setAllowGrowthOnce(false);
    setCommitError(sentence);
    registerFlush();
    return true;
}

void CompositionViewModel::commitInto(Project &project, const std::optional<QUuid> &promptID, bool ownerOpen)
{
    Q_UNUSED(ownerOpen)
    ++m_commitCount;
    const QStringList chunks = text::splitIntoParagraphs(m_editorBuffer);
    // Read and cleared before the guards, so one permission covers one commit and can't let a
    // later jump through.
    const bool growthAllowed = m_allowGrowthOnce;
    setAllowGrowthOnce(false);
    // m_paragraphs still holds the list from before this commit. It is the measure for growth and
    // the earlier text for recordParagraphEdits.
    const QStringList existing = contentsOf(m_paragraphs);
    ParagraphDiagnostics::commitBufferEntry(&m_workspace->preferences(), chunks, existing);

    const qsizetype existingCount = existing.size();
    const qsizetype chunkCount = chunks.size();
    if (chunkCount > maximumParagraphs) {
        setCanKeepRefusedEdit(false);
        setCommitError(corruptionSentence(chunkCount));
        ParagraphDiagnostics::commitBufferExit(true, existingCount, 0, 0, 0);
        m_refusalStanding = true;
        registerFlush();
        // Nothing can let this text into the paragraphs: it is kept now, so
        // a crash before the room is left cannot lose it.
        keepRefusedTextAsVersion();
        return;
    }
    // Unlike the case above, this text isn't kept as a version at once: the writer can still let
    // it in through keepRefusedEdit, and the flush keeps it on leaving.
    if (!growthAllowed && refusesGrowth(existingCount, chunkCount)) {
        setCanKeepRefusedEdit(true);
        setCommitError(growthSentence(existingCount, chunkCount));
        ParagraphDiagnostics::commitBufferExit(true, existingCount, 0, 0, 0);
        m_refusalStanding = true;
        registerFlush();
        return;
    }
    m_refusalStanding = false;
    setCommitError(std::nullopt);
    setCanKeepRefusedEdit(false);

    const QDateTime now = clock().now();
    // Records in draft order, so a paragraph written twice keeps its records
    // in the order they stand.
    QList<Paragraph *> records = detail::ofPrompt(project.paragraphs(), promptID);
    stableSortBy(records, [](const Paragraph *p) { return p->orderIndex(); });
    // Matching goes by exact text. Changing B to D in [A, B, C] keeps the records of A and C,
    // removes B's and inserts one for D: 2 reused, 1 fresh, 1 deleted.
    ParagraphRecordMatch match = matchParagraphRecords(records, chunks);
    // A reference, so the records inserted below fill the gaps in match.kept.
    QList<Paragraph *> &final = match.kept;
    QList<std::optional<qint64>> order(chunkCount);
    for (qsizetype i = 0; i < chunkCount; ++i) {
        if (final.at(i))
            order[i] = final.at(i)->orderIndex();
    }
    // Only the paragraphs that are new or out of place take a value: the
    // others keep theirs, so their records are not written.
    const QList<qint64> orderIndexes = ParagraphOrder::assign(order);
    qint64 reused = 0;
    qint64 fresh = 0;
    for (qsizetype i = 0; i < chunkCount; ++i) {
        Paragraph *record = final.at(i);
        if (record) {
            if (record->orderIndex() != orderIndexes.at(i)) {
                record->orderIndex.set(orderIndexes.at(i));
                record->updatedAt.set(now);
            }
            ++reused;
            continue;
        }
        // The context owns the new record; the lists here hold plain pointers to it.
        record = m_modelContext.insert(std::make_unique<Paragraph>(chunks.at(i), orderIndexes.at(i), clock()));
        record->promptID.set(promptID);
        // Text that matched no record counts as the writer's, even when it differs from an old
        // paragraph by one letter.
        record->setOrigin(ParagraphOrigin::writerOriginal);
        record->project.set(&project);
        final[i] = record;
        ++fresh;
    }
    qint64 deleted = 0;
    for (Paragraph *record : std::as_const(match.leftover)) {
        record->project.set(nullptr);
        m_modelContext.remove(record);
        ++deleted;
    }
    // Paragraphs that changed are an edit of the piece: it is stamped once,
    // in the same save.
    if (final != m_paragraphs)
        project.updatedAt.set(now);
    // With nothing changed there is nothing to write, and that counts as saved.
    const bool saved = !m_modelContext.hasChanges() || m_modelContext.save();
    // Set even when the save failed: the records in memory already carry the new text, and the
    // growth guard of the next commit measures against them.
    setParagraphs(final);
    if (saved) {
        m_saveOwed = false;
        m_lastCommittedBuffer = m_editorBuffer;
    } else {
        // Nothing is lost: the records stay changed in memory, the commit
        // stays owed and the flush registered, so the next change, leaving
        // the room or quitting saves them.
        qCWarning(lcCompositionBuffer).noquote()
            << QStringLiteral("commit not saved: %1")
                   .arg(m_modelContext.lastSaveError() ? m_modelContext.lastSaveError()->detail() : QString());
        m_saveOwed = true;
        setCanKeepRefusedEdit(false);
        setCommitError(failedSaveSentence);
        registerFlush();
    }
    ParagraphDiagnostics::commitBufferExit(false, final.size(), reused, fresh, deleted);
    setLastTypingActivity(now);
    // The kept records' texts equal the chunks and share their storage with
    // the texts before, so a paragraph that stayed compares at once.
    recordParagraphEdits(contentsOf(final), existing);
}

void CompositionViewModel::keepRefusedEdit()
{
    // A refusal at the paragraph ceiling clears this flag, so it can't be overridden from here.
    if (!m_canKeepRefusedEdit)
        return;
    setAllowGrowthOnce(true);
    commitEditorBuffer();
}

// Goes back to m_paragraphs, which a refused commit leaves untouched. The commit at the end finds
// the same paragraphs again and serves to lift the refusal and drop a pending timer.
void CompositionViewModel::revertToLastSave()
{
    setCommitError(std::nullopt);
    setCanKeepRefusedEdit(false);
    QList<Paragraph *> ordered = m_paragraphs;
    stableSortBy(ordered, [](const Paragraph *p) { return p->orderIndex(); });
    setEditorBuffer(contentsOf(ordered).join(QStringLiteral("\n\n")));
    commitEditorBuffer();
}

void CompositionViewModel::dismissCommitError()
{
    // Clears the message alone. A refusal stays standing, so the next commit of a text still
    // refused shows it again.
    setCommitError(std::nullopt);
}

// Puts in a text as a whole: growth is allowed for this one commit, while maximumParagraphs still
// holds. The baseline follows the new text afterwards, as it does on loading.
void CompositionViewModel::replaceEditorBuffer(const QString &text)
{
    setAllowGrowthOnce(true);
    setEditorBuffer(text);
    commitEditorBuffer();
    setBaselineBuffer(m_editorBuffer);
}

} // namespace scrivet
