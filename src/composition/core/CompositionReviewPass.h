#pragma once

#include "composition/core/CompositionTask.h"

#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class ReviewChange;
class ReviewNote;
class ReviewResult;
class ReviewSnippet;

// The Composition room's review pass: the writer's notes gathered for it, the
// pass's phase and its stream, the stored result with its changes, and the
// applying of the accepted changes as one undoable edit. Owned by the room's
// view model, which forwards here and tells its readers when a setter
// reports a change. Main thread only.
class CompositionReviewPass final {
public:
    // Where the pass stands.
    struct Phase {
        enum class Kind { building, generating, reviewing, failed };
        Kind kind = Kind::building;
        QString message;

        static Phase building() { return {}; }
        static Phase generating() { return {Kind::generating, {}}; }
        static Phase reviewing() { return {Kind::reviewing, {}}; }
        static Phase failed(QString message) { return {Kind::failed, std::move(message)}; }
        friend bool operator==(const Phase &, const Phase &) = default;
    };

    explicit CompositionReviewPass(CompositionViewModel &model);
    CompositionReviewPass(const CompositionReviewPass &) = delete;
    CompositionReviewPass &operator=(const CompositionReviewPass &) = delete;

    // ---- State: each setter returns whether the value changed ----------

    const QList<ReviewNote *> &pendingReviewNotes() const { return m_pendingReviewNotes; }
    bool setPendingReviewNotes(const QList<ReviewNote *> &value);
    const Phase &reviewPhase() const { return m_reviewPhase; }
    bool setReviewPhase(const Phase &value);
    ReviewResult *const &reviewResult() const { return m_reviewResult; }
    bool setReviewResult(ReviewResult *const &value);
    const QString &pendingDraftLevelNote() const { return m_pendingDraftLevelNote; }
    bool setPendingDraftLevelNote(const QString &value);
    const QList<ReviewSnippet *> &reviewSnippets() const { return m_reviewSnippets; }
    bool setReviewSnippets(const QList<ReviewSnippet *> &value);
    const std::optional<CompositionTask> &reviewTask() const { return m_reviewTask; }
    bool setReviewTask(const std::optional<CompositionTask> &value);

    // ---- Operations ------------------------------------------------------

    // Commits the buffer and asks for a pass over it with the pending notes
    // and `requestNote`; the pass belongs to the piece and prompt it started
    // from.
    void runReviewPass(const std::optional<QString> &requestNote);
    // Runs an incomplete pass again with the note it was asked with.
    void runReviewAgain();
    void discardReview(bool clearPendingNotes);
    void applyReviewChanges();
    void toggleReviewChange(ReviewChange &change);
    bool reviewChangeWillApply(const ReviewChange &change) const;

private:
    CompositionViewModel &m_model;
    QList<ReviewNote *> m_pendingReviewNotes;
    Phase m_reviewPhase;
    ReviewResult *m_reviewResult = nullptr;
    QString m_pendingDraftLevelNote;
    QList<ReviewSnippet *> m_reviewSnippets;
    std::optional<CompositionTask> m_reviewTask;
};

} // namespace scrivet
