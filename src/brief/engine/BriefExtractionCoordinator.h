#pragma once

#include "brief/engine/BriefExtracting.h"
#include "store/ChangeSet.h"

#include <QFuture>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QUuid>
#include <deque>
#include <functional>
#include <optional>

namespace scrivet {

class BriefDocument;
namespace store {
class Context;
}

// Runs the checklist extractions of brief documents for the whole
// application: at most one run per document, each run's outcome stored in
// its document, and a status per document the screens show. The application
// owns one. Lives on the main thread.
class BriefExtractionCoordinator final : public QObject {
    Q_OBJECT

public:
    class Status {
    public:
        enum class Kind { running, failed };
        static Status running() { return {Kind::running, {}}; }
        static Status failed(QString sentence) { return {Kind::failed, std::move(sentence)}; }
        Kind kind() const { return m_kind; }
        // The sentence of a failed run; empty while running.
        const QString &sentence() const { return m_sentence; }
        friend bool operator==(const Status &, const Status &) = default;

    private:
        Status(Kind kind, QString sentence) : m_kind(kind), m_sentence(std::move(sentence)) { }
        Kind m_kind;
        QString m_sentence;
    };

    // Runs beyond this many wait their turn (still shown as running), so
    // adding many documents at once does not run into the model's rate limit.
    static constexpr int maxConcurrentRuns = 3;

    // Follows a run's call to its end for the piece its document belongs to
    // (the workspace's piece work), so a quit lets it land and deleting the
    // piece for good cancels it; `landed` must run once the call has
    // finished, however it finished.
    using Follower =
        std::function<void(const QUuid &projectID, QFuture<BriefChecklist> call, std::function<void()> landed)>;

    explicit BriefExtractionCoordinator(BriefExtracting &extractor, QObject *parent = nullptr);
    ~BriefExtractionCoordinator() override;

    // Without one, the coordinator follows its runs itself.
    void setFollower(Follower follower) { m_follower = std::move(follower); }

    // Starts or restarts the extraction of a document that lives in a
    // context; returns at once.
    void extract(BriefDocument &document);
    // Stops a document's extraction and forgets its status.
    void cancel(const QUuid &documentID);
    // Starts every run still waiting its turn, whatever the limit: a quit
    // waits only so long for the running work, and a run left in the queue
    // would be cut without having been sent.
    void startEveryWaitingRun();
    // Stores a checklist in the document as its role now allows, fills the
    // project's word limit when it has none, and saves. False, with nothing
    // changed, when the document's stored checklist no longer decodes and no
    // copy of it could be kept.
    static bool apply(const BriefChecklist &checklist, BriefDocument &document);
    // The failure sentence of a run whose checklist could not be stored.
    static QString notStoredSentence();

    // Documents whose run is going or whose last run failed.
    const QHash<QUuid, Status> &statuses() const { return m_statuses; }
    std::optional<Status> status(const QUuid &documentID) const;
    // Whether a run (going or waiting its turn) exists for the document.
    bool hasTask(const QUuid &documentID) const { return m_runs.contains(documentID); }
    qsizetype taskCount() const { return m_runs.size(); }
    // Runs whose model call is under way.
    int activeRunCount() const { return m_active; }

signals:
    void statusesChanged();
    void tasksChanged();

private:
    struct Run {
        quint64 serial = 0;
        QPointer<store::Context> context;
        // The piece the document belongs to; null for none.
        QUuid projectID;
        BriefRole role = BriefRole::rubric;
        QString title;
        QString text;
        std::optional<QFuture<BriefChecklist>> future;
    };

    enum class WaitingRuns { withinTheLimit, all };
    void startWaitingRuns(WaitingRuns which = WaitingRuns::withinTheLimit);
    void start(const QUuid &documentID, Run &run);
    void finish(const QUuid &documentID, quint64 serial, QFuture<BriefChecklist> future);
    // Removes a run, cancelling its call; false when there was none.
    bool stop(const QUuid &documentID);
    void setStatus(const QUuid &documentID, std::optional<Status> status);
    void documentsChanged(const store::ChangeSet &changes);

    BriefExtracting &m_extractor;
    Follower m_follower;
    QHash<QUuid, Status> m_statuses;
    QHash<QUuid, Run> m_runs;
    std::deque<QUuid> m_waiting;
    int m_active = 0;
    quint64 m_nextSerial = 1;
};

} // namespace scrivet
