/*
 * Connects one streamed run of the tool to the feed its caller reads. Output passes through the
 * parser and its events go to the feed at once; the result line settles the feed and stops the
 * tool. When no result line came in time, the end of the process settles it instead, by the stop
 * reason, the parser's state and the exit status, in that order. The stop reason shared with the
 * base class tells both paths whether the caller has already been answered.
 */
#include "llm/ClaudeCLIStreamRun.h"

#include <QPointer>

namespace scrivet {

void ClaudeCLIStreamRun::start(std::unique_ptr<QProcess> process, const QByteArray &prompt, double silenceLimitSeconds,
                               double killGraceSeconds, LLMStreamFeed feed, QObject *parent)
{
    auto *run = new ClaudeCLIStreamRun(std::move(process), silenceLimitSeconds, killGraceSeconds, feed, parent);
    run->launch(prompt);
}

ClaudeCLIStreamRun::ClaudeCLIStreamRun(std::unique_ptr<QProcess> process, double silenceLimitSeconds,
                                       double killGraceSeconds, LLMStreamFeed feed, QObject *parent)
    : ClaudeCLIProcessRun(std::move(process), silenceLimitSeconds, true, killGraceSeconds, parent)
    , m_feed(feed)
{
    // The feed can outlive the run, which deletes itself; the guarded pointer turns a late
    // termination into a no-op.
    m_feed.onTermination([run = QPointer<ClaudeCLIStreamRun>(this)] {
        if (run)
            run->stop(StopReason::cancelled);
    });
}

ClaudeCLIStreamRun::~ClaudeCLIStreamRun()
{
    // Covers a run destroyed before its end, so that the reader is not left waiting.
    m_feed.fail(LLMError::cancelled());
}

void ClaudeCLIStreamRun::outputArrived(const QByteArray &bytes)
{
    if (stopReason() == StopReason::delivered)
        return;
    m_feed.noteActivity();
    deliver(m_parser.consume(bytes));
    // A run already cancelled or out of time leaves its ending to ended(), even if the result line
    // has just been read.
    if (stopReason() != StopReason::none || !m_parser.sawStop())
        return;
    // The result line ends the answer; a tool that lingers after it is
    // stopped without a word to the caller.
    if (m_parser.resultError())
        m_feed.fail(*m_parser.resultError());
    else
        m_feed.finish();
    stop(StopReason::delivered);
}

void ClaudeCLIStreamRun::ended(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (stopReason() == StopReason::delivered)
        return;
    // A result line without a line feed is read here, before the parser is asked about it below.
    deliver(m_parser.finish());
    if (stopReason() == StopReason::cancelled)
        return m_feed.fail(LLMError::cancelled());
    if (stopReason() == StopReason::timeLimit)
        return m_feed.fail(timeLimitFailure());
    // Reported by the tool itself, so it is preferred to the bare exit status: a tool that exits
    // with 1 after such a line fails with the line's reason.
    if (m_parser.resultError())
        return m_feed.fail(*m_parser.resultError());
    if (m_parser.sawStop())
        return m_feed.finish();
    if (exitStatus == QProcess::NormalExit && exitCode == 0) {
        if (!m_delivered)
            return m_feed.fail(LLMError::decodingFailed(QStringLiteral("The tool's output held no stream event.")));
        // Cut short before its result line: the stream ends without its stop
        // event, which tells the reader the reply was cut.
        return m_feed.finish();
    }
    m_feed.fail(toolFailure(exitCode, exitStatus));
}

void ClaudeCLIStreamRun::launchFailed(const LLMError &error)
{
    m_feed.fail(error);
}

void ClaudeCLIStreamRun::deliver(const std::vector<AnthropicStreamEvent> &events)
{
    for (const AnthropicStreamEvent &event : events) {
        m_delivered = true;
        m_feed.yield(event);
    }
}

} // namespace scrivet
