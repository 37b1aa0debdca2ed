#include "composition/core/CompositionBuffer.h"

#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"
#include "composition/core/CompositionViewModel_p.h"
#include "composition/core/ParagraphDiagnostics.h"

#include "core/Text.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/ParagraphOrder.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "workspace/WorkspaceStore.h"

#include <QLoggingCategory>
#include <algorithm>

Q_LOGGING_CATEGORY(lcCompositionBuffer, "scrivet.composition.buffer")

namespace scrivet {

namespace {

const QString failedSaveSentence =
    QStringLiteral("Your last edit couldn't be saved yet. It's kept here and saved with your next change.");

// How many paragraphs text::splitIntoParagraphs would find, without making them.
qsizetype paragraphCount(QStringView text)
{
    qsizetype count = 0;
    for (const QStringView piece : text.tokenize(u"\n\n")) {
        if (!piece.trimmed().isEmpty())
            ++count;
    }
    return count;
}

QString corruptionSentence(qsizetype chunkCount)
{
    return QStringLiteral("Draft looks corrupted (%1 paragraphs) \u2014 not saving. Go back to your last save, or "
                          "reload the project.")
        .arg(QString::number(chunkCount));
}

// A jump from `existing` to `chunks` paragraphs in one save is no normal edit.
bool refusesGrowth(qsizetype existing, qsizetype chunks)
{
    return existing >= 1 && chunks - existing >= 6 && chunks >= 3 * existing;
}

QString growthSentence(qsizetype existing, qsizetype chunks)
{
    return QStringLiteral("Draft would expand from %1 to %2 paragraphs in one save \u2014 that's not a normal edit, so "
                          "it wasn't saved. Keep it if you meant it, or go back to your last save.")
        .arg(QString::number(existing), QString::number(chunks));
}

} // namespace

CompositionBuffer::CompositionBuffer(CompositionViewModel &model) : m_model(model)
{
}

bool CompositionBuffer::setCommitError(const std::optional<QString> &value)
{
    return detail::assignChanged(m_commitError, value);
}

bool CompositionBuffer::setCanKeepRefusedEdit(const bool &value)
{
    return detail::assignChanged(m_canKeepRefusedEdit, value);
}

bool CompositionBuffer::setAllowGrowthOnce(const bool &value)
{
    return detail::assignChanged(m_allowGrowthOnce, value);
}

CompositionBuffer::RecordMatch CompositionBuffer::matchParagraphRecords(const QList<Paragraph *> &records,
                                                                        const QStringList &chunks)
{
    // The unchanged paragraphs at the start and the end keep their records by
    // position, so only those between are looked up by their text.
    RecordMatch match{QList<Paragraph *>(chunks.size(), nullptr), {}};
    const qsizetype shorter = std::min(records.size(), chunks.size());
    qsizetype head = 0;
    for (; head < shorter && records.at(head)->content() == chunks.at(head); ++head)
        match.kept[head] = records.at(head);
    qsizetype tail = 0;
    for (; tail < shorter - head &&
         records.at(records.size() - 1 - tail)->content() == chunks.at(chunks.size() - 1 - tail);
         ++tail)
        match.kept[chunks.size() - 1 - tail] = records.at(records.size() - 1 - tail);

    QHash<QString, QList<Paragraph *>> buckets;
    for (qsizetype r = head; r < records.size() - tail; ++r)
        buckets[records.at(r)->content()].append(records.at(r));
    for (qsizetype i = head; i < chunks.size() - tail; ++i) {
        const auto bucket = buckets.find(chunks.at(i));
        if (bucket == buckets.end())
            continue;
        match.kept[i] = bucket->takeFirst();
        if (bucket->isEmpty())
            buckets.erase(bucket);
    }
    for (const QList<Paragraph *> &left : std::as_const(buckets))
        match.leftover.append(left);
    return match;
}

std::optional<QString> CompositionBuffer::lastCommittedBuffer() const
{
    return m_lastCommittedRevision ? m_model.editorBufferAt(*m_lastCommittedRevision) : std::nullopt;
}

bool CompositionBuffer::bufferIsLastCommitted() const
{
    return m_lastCommittedRevision && m_model.editorBufferSameAsAt(*m_lastCommittedRevision).value_or(false);
}

// ---- Loading ------------------------------------------------------------

void CompositionBuffer::collapseDuplicateParagraphs(Project &project)
{
    const std::optional<QUuid> promptID = m_model.activePromptID();
    QList<Paragraph *> found = detail::ofPrompt(project.paragraphs(), promptID);
    if (found.size() < 2)
        return;

    // Only records left at one position are repaired: of each position the
    // one updated last stays. Repeated words are the writer's (a refrain, a
    // scene break written twice) and stay too.
    QHash<qint64, QList<Paragraph *>> byPosition;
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
        marked.append(group.mid(1));
    }
    if (marked.isEmpty())
        return;

    // The text as it stood before the repair is kept as a version first, so
    // the repair can never lose a word.
    QList<Paragraph *> before = found;
    detail::stableSortBy(before, [](const Paragraph *p) { return p->orderIndex(); });
    if (m_model.m_workspace) {
        const QString text = detail::contentsOf(before).join(QStringLiteral("\n\n"));
        if (!text::isBlank(text))
            m_model.m_workspace->mintDraftVersion(project, text, promptID, std::nullopt, nullptr);
    }

    ParagraphDiagnostics::collapsedDuplicates(project.title(), marked.size(), found.size() - marked.size());
    for (Paragraph *paragraph : marked) {
        paragraph->project.set(nullptr);
        m_model.m_modelContext.remove(paragraph);
    }
    m_model.m_modelContext.save();
}

void CompositionBuffer::loadFromProject(Project &project, const std::optional<QUuid> &promptID)
{
    // What is owed to the records is settled first, into the piece and
    // prompt the buffer was loaded for, whichever is open now.
    if (m_bufferOwner && owesText()) {
        commitEditorBuffer();
        if (m_refusalStanding)
            keepRefusedTextAsVersion();
    }
    cancelPendingCommit();
    if (m_refusalStanding) {
        m_refusalStanding = false;
        m_keptRefusedVersion.reset();
        m_model.setCommitError(std::nullopt);
        m_model.setCanKeepRefusedEdit(false);
    }

    QList<Paragraph *> paragraphs = detail::ofPrompt(project.paragraphs(), promptID);
    detail::stableSortBy(paragraphs, [](const Paragraph *p) { return p->orderIndex(); });
    m_model.setParagraphs(paragraphs);
    const QStringList contents = detail::contentsOf(paragraphs);
    m_model.setEditorBuffer(contents.join(QStringLiteral("\n\n")));
    m_model.setBaselineBuffer(m_model.editorBuffer());
    m_bufferOwner = PieceScope{project.id(), promptID};
    m_lastCommittedRevision = m_model.editorBufferRevision();
    if (m_saveOwed)
        registerFlush();
    ParagraphDiagnostics::loadFromProject(m_model.m_workspace ? &m_model.m_workspace->preferences() : nullptr,
                                          paragraphs.size(), contents);
}

// ---- Committing ---------------------------------------------------------------

std::optional<PieceScope::Records> CompositionBuffer::resolveOwner() const
{
    if (m_bufferOwner)
        return m_bufferOwner->resolve(m_model.m_modelContext);
    Project *project = m_model.activeProject();
    if (!project)
        return std::nullopt;
    return PieceScope::Records{project, m_model.m_workspace->activePrompt()};
}

void CompositionBuffer::registerFlush()
{
    if (!m_model.m_workspace)
        return;
    QPointer<CompositionViewModel> self(&m_model);
    m_model.m_workspace->setPendingEditFlush(WorkspaceStore::PendingEditFlush{&m_model, [self] {
                                                                                  if (self)
                                                                                      self->m_buffer.flushOwedText();
                                                                              }});
}

void CompositionBuffer::flushOwedText()
{
    if (owesText())
        commitEditorBuffer();
    if (m_refusalStanding) {
        keepRefusedTextAsVersion();
        // Still refused: leaving again must find the text kept too.
        registerFlush();
    }
}

void CompositionBuffer::keepRefusedTextAsVersion()
{
    if (!m_model.m_workspace || text::isBlank(m_model.editorBuffer()))
        return;
    if (m_keptRefusedText && *m_keptRefusedText == m_model.editorBuffer())
        return;
    const std::optional<PieceScope::Records> owner = resolveOwner();
    if (!owner || !owner->project)
        return;
    // The refusal already has its version: it takes the newest text, so what
    // is typed under the refusal is kept as the refused text was.
    if (Draft *kept = m_keptRefusedVersion ? m_model.m_modelContext.object<Draft>(*m_keptRefusedVersion) : nullptr;
        kept && kept->project() == owner->project && !kept->deletedAt()) {
        kept->body.set(m_model.editorBuffer());
        kept->updatedAt.set(m_model.clock().now());
        m_model.m_modelContext.save();
        m_keptRefusedText = m_model.editorBuffer();
        return;
    }
    const std::optional<QUuid> promptID = m_bufferOwner
        ? m_bufferOwner->promptID
        : (owner->prompt ? std::optional(owner->prompt->id()) : std::optional<QUuid>());
    Draft &version =
        m_model.m_workspace->mintDraftVersion(*owner->project, m_model.editorBuffer(), promptID, std::nullopt, nullptr);
    m_model.m_modelContext.save();
    m_keptRefusedText = m_model.editorBuffer();
    m_keptRefusedVersion = version.id();
    m_model.m_workspace->showDraftVersionToast(
        QStringLiteral("Unsaved text kept as v%1 in Versions").arg(QString::number(version.version())));
}

void CompositionBuffer::scheduleCommit()
{
    if (m_pendingCommitTask)
        m_pendingCommitTask->cancel();
    m_hasPendingCommit = true;
    registerFlush();
    const CompositionTask task = CompositionTask::start();
    m_pendingCommitTask = task;
    m_model.after(m_commitDebounce, task, [this, task] {
        if (task.isCancelled())
            return;
        m_pendingCommitTask.reset();
        if (m_hasPendingCommit)
            commitEditorBuffer();
    });
}

void CompositionBuffer::cancelPendingCommit()
{
    if (m_pendingCommitTask) {
        m_pendingCommitTask->cancel();
        m_pendingCommitTask.reset();
    }
    m_hasPendingCommit = false;
    if (m_model.m_workspace && m_model.m_workspace->pendingEditFlush() &&
        m_model.m_workspace->pendingEditFlush()->owner == &m_model)
        m_model.m_workspace->setPendingEditFlush(std::nullopt);
}

void CompositionBuffer::commitEditorBuffer()
{
    cancelPendingCommit();
    if (!m_model.m_workspace)
        return;
    const std::optional<PieceScope::Records> owner = resolveOwner();
    if (!owner) {
        if (!m_bufferOwner)
            return; // no piece open and no owner: nothing to write into
        // The owner's piece or prompt was deleted: nowhere left to write.
        m_model.setAllowGrowthOnce(false);
        ParagraphDiagnostics::commitRefusedStaleOwner();
        return;
    }
    if (sameRefusalStands())
        return;
    const std::optional<QUuid> promptID = m_bufferOwner
        ? m_bufferOwner->promptID
        : (owner->prompt ? std::optional(owner->prompt->id()) : std::optional<QUuid>());
    commitInto(*owner->project, promptID);
}

bool CompositionBuffer::sameRefusalStands()
{
    if (!m_refusalStanding)
        return false;
    // The paragraph count alone decides whether the guard that refused the
    // text still refuses it; the text is neither split nor matched again.
    const qsizetype count = paragraphCount(m_model.editorBuffer());
    const qsizetype existing = m_model.m_paragraphs.size();
    QString sentence;
    if (!m_canKeepRefusedEdit && count > maximumParagraphs)
        sentence = corruptionSentence(count);
    else if (m_canKeepRefusedEdit && !m_allowGrowthOnce && count <= maximumParagraphs && refusesGrowth(existing, count))
        sentence = growthSentence(existing, count);
    else
        return false;
    m_model.setAllowGrowthOnce(false);
    m_model.setCommitError(sentence);
    registerFlush();
    if (m_keptRefusedVersion)
        keepRefusedTextAsVersion();
    return true;
}

void CompositionBuffer::commitInto(Project &project, const std::optional<QUuid> &promptID)
{
    ++m_commitCount;
    m_split.follow(m_model.editorBuffer(),
                   m_splitRevision ? m_model.editorBufferChangedSince(*m_splitRevision) : std::nullopt);
    m_splitRevision = m_model.editorBufferRevision();
    const QStringList chunks = m_split.paragraphs();
    const bool growthAllowed = m_allowGrowthOnce;
    m_model.setAllowGrowthOnce(false);
    const QStringList existing = detail::contentsOf(m_model.m_paragraphs);
    ParagraphDiagnostics::commitBufferEntry(&m_model.m_workspace->preferences(), chunks, existing);

    const qsizetype existingCount = existing.size();
    const qsizetype chunkCount = chunks.size();
    if (chunkCount > maximumParagraphs) {
        m_model.setCanKeepRefusedEdit(false);
        m_model.setCommitError(corruptionSentence(chunkCount));
        ParagraphDiagnostics::commitBufferExit(true, existingCount, 0, 0, 0);
        m_refusalStanding = true;
        registerFlush();
        // Nothing can let this text into the paragraphs: it is kept now, so
        // a crash before the room is left cannot lose it.
        keepRefusedTextAsVersion();
        return;
    }
    if (!growthAllowed && refusesGrowth(existingCount, chunkCount)) {
        m_model.setCanKeepRefusedEdit(true);
        m_model.setCommitError(growthSentence(existingCount, chunkCount));
        ParagraphDiagnostics::commitBufferExit(true, existingCount, 0, 0, 0);
        m_refusalStanding = true;
        registerFlush();
        return;
    }
    m_refusalStanding = false;
    m_keptRefusedVersion.reset();
    m_model.setCommitError(std::nullopt);
    m_model.setCanKeepRefusedEdit(false);

    const QDateTime now = m_model.clock().now();
    // Records in draft order, so a paragraph written twice keeps its records
    // in the order they stand.
    QList<Paragraph *> records = detail::ofPrompt(project.paragraphs(), promptID);
    detail::stableSortBy(records, [](const Paragraph *p) { return p->orderIndex(); });
    RecordMatch match = matchParagraphRecords(records, chunks);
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
        record = m_model.m_modelContext.insert(
            std::make_unique<Paragraph>(chunks.at(i), orderIndexes.at(i), m_model.clock()));
        record->promptID.set(promptID);
        record->setOrigin(ParagraphOrigin::writerOriginal);
        record->project.set(&project);
        final[i] = record;
        ++fresh;
    }
    qint64 deleted = 0;
    for (Paragraph *record : std::as_const(match.leftover)) {
        record->project.set(nullptr);
        m_model.m_modelContext.remove(record);
        ++deleted;
    }
    // Paragraphs that changed are an edit of the piece: it is stamped once,
    // in the same save.
    if (final != m_model.m_paragraphs)
        project.updatedAt.set(now);
    // What is typed now is kept in the current form, which a draft from Word
    // waiting for the launch records.
    if (fresh > 0)
        project.noteDraftWritten();
    const bool saved = !m_model.m_modelContext.hasChanges() || m_model.m_modelContext.save();
    m_model.setParagraphs(final);
    if (saved) {
        m_saveOwed = false;
        m_lastCommittedRevision = m_model.editorBufferRevision();
    } else {
        // Nothing is lost: the records stay changed in memory, the commit
        // stays owed and the flush registered, so the next change, leaving
        // the room or quitting saves them.
        qCWarning(lcCompositionBuffer).noquote()
            << QStringLiteral("commit not saved: %1")
                   .arg(m_model.m_modelContext.lastSaveError() ? m_model.m_modelContext.lastSaveError()->detail()
                                                               : QString());
        m_saveOwed = true;
        m_model.setCanKeepRefusedEdit(false);
        m_model.setCommitError(failedSaveSentence);
        registerFlush();
    }
    ParagraphDiagnostics::commitBufferExit(false, final.size(), reused, fresh, deleted);
    m_model.setLastTypingActivity(now);
    // The kept records' texts equal the chunks and share their storage with
    // the texts before, so a paragraph that stayed compares at once; the next
    // commit's split hands out the same strings.
    const QStringList finalTexts = detail::contentsOf(final);
    m_split.adopt(finalTexts);
    m_model.recordParagraphEdits(finalTexts, existing);
}

void CompositionBuffer::keepRefusedEdit()
{
    if (!m_canKeepRefusedEdit)
        return;
    m_model.setAllowGrowthOnce(true);
    commitEditorBuffer();
}

void CompositionBuffer::revertToLastSave()
{
    m_model.setCommitError(std::nullopt);
    m_model.setCanKeepRefusedEdit(false);
    QList<Paragraph *> ordered = m_model.m_paragraphs;
    detail::stableSortBy(ordered, [](const Paragraph *p) { return p->orderIndex(); });
    m_model.setEditorBuffer(detail::contentsOf(ordered).join(QStringLiteral("\n\n")));
    commitEditorBuffer();
}

void CompositionBuffer::replaceEditorBuffer(const QString &text)
{
    m_model.setAllowGrowthOnce(true);
    m_model.setEditorBuffer(text);
    commitEditorBuffer();
    m_model.setBaselineBuffer(m_model.editorBuffer());
}

} // namespace scrivet
