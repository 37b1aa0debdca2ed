#pragma once

#include <QAnyStringView>
#include <QFuture>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUuid>
#include <chrono>
#include <functional>
#include <optional>

namespace scrivet {

// The name piece work of `kind` runs under for one prompt of the piece
// ("kind/prompt id"; "kind/" for a piece without prompts): screens ask by it
// whether the work still runs and hear by it when it has landed.
QString pieceWorkKind(QAnyStringView kind, const std::optional<QUuid> &promptID);

// The model work running for each piece (readings, brief extraction, change
// summaries, the margin's runs), kept by its future so that deleting the
// piece for good cancels it, and the owner of that work's continuations.
//
// Work started for a piece belongs to the piece, never to a screen: a screen
// starts it here, its continuation runs here to its end and writes into the
// piece's records (fetched again by id) whatever screen is shown by then, and
// a screen that comes back shows what landed, asks whether the work still
// runs (`isRunning`) and takes the sentence of a failure it did not see
// (`takeNotice`). Cancelling a future made with mappedFuture cancels the model
// call behind it; a result that still arrives is dropped, since a cancelled
// future takes no result. Main thread only.
class PieceModelWork final : public QObject {
    Q_OBJECT

public:
    explicit PieceModelWork(QObject *parent = nullptr);
    ~PieceModelWork() override;

    // Tracks `work` for the piece; `kind` names it for screens that ask
    // whether it still runs, and for `workEnded`.
    template <typename T>
    void track(const QUuid &projectID, const QFuture<T> &work, const QString &kind = {})
    {
        add(projectID, kind, QFuture<void>(work), {});
    }

    // Tracks `work` and runs `done` with it once it has finished, however it
    // finished (cancelled included), for as long as the workspace lives; then
    // emits `workEnded`. `done` must fetch its records again by id.
    template <typename T>
    void follow(const QUuid &projectID, const QString &kind, const QFuture<T> &work,
                std::function<void(QFuture<T>)> done)
    {
        add(projectID, kind, QFuture<void>(work), [work, done = std::move(done)] { done(work); });
    }

    // Cancels every piece of work still running for the piece and forgets it.
    void cancelFor(const QUuid &projectID);
    // Cancels the piece's running work of `kind` (a screen's Stop); its
    // continuation still runs, with the cancelled work.
    void cancel(const QUuid &projectID, const QString &kind);

    // For the quit, once the windows have gone: announces it
    // (`landingBeforeQuit`), handles events (never the writer's input) until
    // every piece's work has landed or `limit` has passed, then cancels what
    // still runs, so the last save keeps what landed and nothing is left to
    // land into a closed store.
    void letRunningWorkLand(std::chrono::milliseconds limit);

    // The work still running for the piece; work runs until its
    // continuation has landed.
    qsizetype runningCount(const QUuid &projectID) const;
    // Whether work of `kind` still runs for the piece; tracked work no
    // longer does once its future has finished.
    bool isRunning(const QUuid &projectID, const QString &kind) const;

    // The sentence a piece of work ended with that no screen may have shown
    // (a failure after its screen was left), kept until a screen takes it; a
    // later notice of the same kind replaces it.
    void leaveNotice(const QUuid &projectID, const QString &kind, const QString &sentence);
    std::optional<QString> takeNotice(const QUuid &projectID, const QString &kind);

signals:
    // A quit is about to wait for the running work: work still waiting its
    // turn to start starts now, so that the one wait covers it.
    void landingBeforeQuit();
    // Work of `kind` for the piece ended and its continuation has run: a
    // screen showing the piece shows what the store holds now.
    void workEnded(const QUuid &projectID, const QString &kind);

private:
    struct Running {
        quint64 serial = 0;
        QString kind;
        QFuture<void> work;
        // Tracked, not followed: the work lands before its future finishes.
        bool endsWithWork = false;
    };

    void add(const QUuid &projectID, const QString &kind, QFuture<void> work, std::function<void()> done);
    void ended(const QUuid &projectID, quint64 serial);

    QHash<QUuid, QList<Running>> m_running;
    QHash<QUuid, QHash<QString, QString>> m_notices;
    quint64 m_nextSerial = 0;
};

} // namespace scrivet
