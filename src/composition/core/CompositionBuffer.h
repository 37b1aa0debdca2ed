#pragma once

#include "composition/core/CompositionTask.h"
#include "composition/text/ParagraphSplit.h"
#include "workspace/PieceScope.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <chrono>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class Paragraph;
class Project;

// The Composition room's buffer and its commit into the paragraph records:
// the debounced commit, the piece and prompt the buffer was loaded for, the
// guards that refuse a text no normal edit makes (with the sentence shown and
// the writer's way past them), a save owed after a failed one, and the flush
// that settles what is owed when the writer leaves. The text itself and the
// paragraphs stay observed fields of the view model that owns this, forwards
// here and tells its readers when a setter reports a change. Main thread
// only.
class CompositionBuffer final {
public:
    static constexpr std::chrono::milliseconds defaultCommitDebounce{300};
    static constexpr qsizetype maximumParagraphs = 1000;

    // The stored record each paragraph of a draft keeps (none for a new one),
    // and the records no paragraph keeps.
    struct RecordMatch {
        QList<Paragraph *> kept;
        QList<Paragraph *> leftover;
    };
    // Records (given in draft order) are kept by paragraphs of the same text,
    // in their order.
    static RecordMatch matchParagraphRecords(const QList<Paragraph *> &records, const QStringList &chunks);

    explicit CompositionBuffer(CompositionViewModel &model);
    CompositionBuffer(const CompositionBuffer &) = delete;
    CompositionBuffer &operator=(const CompositionBuffer &) = delete;

    // ---- State ------------------------------------------------------------

    std::chrono::milliseconds commitDebounce() const { return m_commitDebounce; }
    void setCommitDebounce(std::chrono::milliseconds debounce) { m_commitDebounce = debounce; }
    const std::optional<CompositionTask> &pendingCommitTask() const { return m_pendingCommitTask; }
    bool hasPendingCommit() const { return m_hasPendingCommit; }
    // The text of the last commit, while the buffer's edits since are known.
    std::optional<QString> lastCommittedBuffer() const;
    // The buffer is the text of the last commit (not when that is unknown).
    bool bufferIsLastCommitted() const;
    const std::optional<PieceScope> &bufferOwner() const { return m_bufferOwner; }
    int commitCount() const { return m_commitCount; }
    bool saveOwed() const { return m_saveOwed; }
    bool refusalStanding() const { return m_refusalStanding; }
    // A commit is scheduled, a save failed or a refusal stands.
    bool owesText() const { return m_hasPendingCommit || m_saveOwed || m_refusalStanding; }

    // Observed; each setter returns whether the value changed.
    // The sentence of the refused or failed commit; none hides it.
    const std::optional<QString> &commitError() const { return m_commitError; }
    bool setCommitError(const std::optional<QString> &value);
    // The refusal was of growth the writer may keep.
    const bool &canKeepRefusedEdit() const { return m_canKeepRefusedEdit; }
    bool setCanKeepRefusedEdit(const bool &value);
    // The next commit passes the growth guard once.
    const bool &allowGrowthOnce() const { return m_allowGrowthOnce; }
    bool setAllowGrowthOnce(const bool &value);

    // ---- Operations ---------------------------------------------------------

    void collapseDuplicateParagraphs(Project &project);
    // Settles what is owed into the buffer's piece, then loads the prompt's
    // paragraphs of `project` into the buffer.
    void loadFromProject(Project &project, const std::optional<QUuid> &promptID);
    void scheduleCommit();
    void cancelPendingCommit();
    void commitEditorBuffer();
    void keepRefusedEdit();
    void revertToLastSave();
    void replaceEditorBuffer(const QString &text);
    void flushOwedText();

private:
    // The owner's piece and prompt by id; none when the piece or prompt is gone.
    std::optional<PieceScope::Records> resolveOwner() const;
    void registerFlush();
    void keepRefusedTextAsVersion();
    void commitInto(Project &project, const std::optional<QUuid> &promptID);
    // The refusal that stands still holds for the buffer as it is now: the
    // sentence is brought up to date and no commit runs.
    bool sameRefusalStands();

    CompositionViewModel &m_model;
    std::chrono::milliseconds m_commitDebounce = defaultCommitDebounce;
    std::optional<CompositionTask> m_pendingCommitTask;
    bool m_hasPendingCommit = false;
    // The buffer's revision at the last commit; its text is not kept, so a
    // keystroke after a commit changes the buffer in place.
    std::optional<quint64> m_lastCommittedRevision;
    std::optional<PieceScope> m_bufferOwner;
    int m_commitCount = 0;
    // The commit is owed although nothing is scheduled: its save failed.
    bool m_saveOwed = false;
    // A guard refused the buffer and its text is still not in the records
    // (also after the sentence was dismissed).
    bool m_refusalStanding = false;
    // The refused text last kept as a version, so a text is kept once.
    std::optional<QString> m_keptRefusedText;
    // The version the standing refusal's text is kept in, brought up to date
    // with each commit the refusal stops.
    std::optional<QUuid> m_keptRefusedVersion;
    std::optional<QString> m_commitError;
    bool m_canKeepRefusedEdit = false;
    bool m_allowGrowthOnce = false;
    // The buffer's paragraphs as the last commit split them, handed out as
    // the records' own texts.
    ParagraphSplit m_split;
    std::optional<quint64> m_splitRevision;
};

} // namespace scrivet
