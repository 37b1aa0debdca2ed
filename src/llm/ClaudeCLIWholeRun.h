#pragma once

#include "llm/ClaudeCLIProcessRun.h"

#include <QFuture>
#include <QFutureWatcher>
#include <QPromise>

namespace scrivet {

// A run of the tool whose whole standard output is the result. The result is
// delivered as soon as the output is one complete JSON object, and a tool
// that lingers after it is stopped quietly. A run stopped by its time limit
// fails as a time-out, one the caller cancelled with `cancelled`.
class ClaudeCLIWholeRun final : public ClaudeCLIProcessRun {
    Q_OBJECT

public:
    // Launches at once; cancelling the returned future stops the tool. The
    // run belongs to `parent` until it ends.
    static QFuture<QByteArray> start(std::unique_ptr<QProcess> process, const QByteArray &prompt,
                                     double timeLimitSeconds, double killGraceSeconds, QObject *parent);

private:
    ClaudeCLIWholeRun(std::unique_ptr<QProcess> process, double timeLimitSeconds, double killGraceSeconds,
                      QObject *parent);
    ~ClaudeCLIWholeRun() override;

    void outputArrived(const QByteArray &bytes) override;
    void ended(int exitCode, QProcess::ExitStatus exitStatus) override;
    void launchFailed(const LLMError &error) override;
    void deliver();
    void fail(const LLMError &error);

    QPromise<QByteArray> m_promise;
    QFutureWatcher<QByteArray> m_cancelWatcher;
    QByteArray m_output;
};

} // namespace scrivet
