/*
 * Collects the output of one run and settles a promise with it, or with an LLMError. The result is
 * delivered as soon as the output forms a complete JSON object, and otherwise when the process
 * ends. A watcher on the promise's own future turns the caller's cancellation into a stop; it is
 * disconnected before the promise is settled, so that settling is not mistaken for a cancellation.
 */
#include "llm/ClaudeCLIWholeRun.h"

#include <QJsonDocument>

namespace scrivet {

QFuture<QByteArray> ClaudeCLIWholeRun::start(std::unique_ptr<QProcess> process, const QByteArray &prompt,
                                             double timeLimitSeconds, double killGraceSeconds, QObject *parent)
{
    auto *run = new ClaudeCLIWholeRun(std::move(process), timeLimitSeconds, killGraceSeconds, parent);
    // Taken before the launch, so that the run, which deletes itself, is not touched afterwards.
    QFuture<QByteArray> future = run->m_promise.future();
    run->launch(prompt);
    return future;
}

ClaudeCLIWholeRun::ClaudeCLIWholeRun(std::unique_ptr<QProcess> process, double timeLimitSeconds,
                                     double killGraceSeconds, QObject *parent)
    : ClaudeCLIProcessRun(std::move(process), timeLimitSeconds, false, killGraceSeconds, parent)
{
    m_promise.start();
    // Connected before the future is set, so that a cancellation cannot slip through between the
    // two.
    connect(&m_cancelWatcher, &QFutureWatcherBase::canceled, this, [this] { stop(StopReason::cancelled); });
    m_cancelWatcher.setFuture(m_promise.future());
}

ClaudeCLIWholeRun::~ClaudeCLIWholeRun()
{
    m_cancelWatcher.disconnect(this);
    if (!m_promise.future().isFinished())
        fail(LLMError::cancelled());
}

namespace {

// The tool's whole output is one JSON object; once that object is complete
// nothing more is needed from the tool.
bool isCompleteResult(const QByteArray &output)
{
    // The cheap look at the last character spares parsing the growing output for most pieces. An
    // inner brace can pass it, as in {"a":{"b":1}, and then the parse fails and the run waits for
    // more.
    return output.trimmed().endsWith('}') && QJsonDocument::fromJson(output).isObject();
}

} // namespace

void ClaudeCLIWholeRun::outputArrived(const QByteArray &bytes)
{
    m_output += bytes;
    if (stopReason() != StopReason::none || !isCompleteResult(m_output))
        return;
    // Delivered before the stop, so the caller does not wait out the grace period of a lingering
    // tool.
    deliver();
    stop(StopReason::delivered);
}

void ClaudeCLIWholeRun::ended(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (stopReason() == StopReason::delivered)
        return;
    if (stopReason() == StopReason::cancelled)
        return fail(LLMError::cancelled());
    if (stopReason() == StopReason::timeLimit)
        return fail(timeLimitFailure());
    // A crashed tool's output is cut short; a failing one may still have
    // reported its error as JSON.
    if (exitStatus == QProcess::CrashExit || (exitCode != 0 && m_output.isEmpty()))
        return fail(toolFailure(exitCode, exitStatus));
    deliver();
}

void ClaudeCLIWholeRun::deliver()
{
    m_cancelWatcher.disconnect(this);
    m_promise.addResult(m_output);
    m_promise.finish();
}

void ClaudeCLIWholeRun::launchFailed(const LLMError &error)
{
    fail(error);
}

void ClaudeCLIWholeRun::fail(const LLMError &error)
{
    // Storing an exception also marks the future as cancelled, which the watcher would otherwise
    // report as a request to stop.
    m_cancelWatcher.disconnect(this);
    m_promise.setException(std::make_exception_ptr(error));
    m_promise.finish();
}

} // namespace scrivet
