#include "llm/ClaudeCLIProcessRun.h"

#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <mutex>

namespace scrivet {

namespace {

constexpr qsizetype standardErrorLimit = 400;

int milliseconds(double seconds)
{
    return static_cast<int>(std::llround(std::clamp(seconds, 0.0, 2.0e6) * 1000.0));
}

// A tool that exits before reading all of its standard input must not end
// the application with SIGPIPE while the prompt is written.
void ignoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action {};
        action.sa_handler = SIG_IGN;
        sigemptyset(&action.sa_mask);
        sigaction(SIGPIPE, &action, nullptr);
    });
}

} // namespace

ClaudeCLIProcessRun::ClaudeCLIProcessRun(std::unique_ptr<QProcess> process, double timeLimitSeconds,
                                         bool restartOnOutput, double killGraceSeconds, QObject *parent)
    : QObject(parent)
    , m_process(std::move(process))
    , m_timeLimitSeconds(timeLimitSeconds)
    , m_restartOnOutput(restartOnOutput)
{
    m_limitTimer.setSingleShot(true);
    m_limitTimer.setInterval(milliseconds(timeLimitSeconds));
    connect(&m_limitTimer, &QTimer::timeout, this, [this] { stop(StopReason::timeLimit); });
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(milliseconds(killGraceSeconds));
    connect(&m_killTimer, &QTimer::timeout, m_process.get(), &QProcess::kill);
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &ClaudeCLIProcessRun::readOutput);
    connect(m_process.get(), &QProcess::errorOccurred, this, &ClaudeCLIProcessRun::processErrored);
    connect(m_process.get(), &QProcess::finished, this, &ClaudeCLIProcessRun::processFinished);
}

ClaudeCLIProcessRun::~ClaudeCLIProcessRun()
{
    // The process's last signals must not reach this half-destroyed run.
    m_process->disconnect(this);
    if (m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        m_process->waitForFinished();
    }
}

void ClaudeCLIProcessRun::launch(const QByteArray &prompt)
{
    ignoreBrokenPipes();
    m_process->start(QIODevice::ReadWrite);
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->write(prompt);
    m_process->closeWriteChannel();
    m_limitTimer.start();
}

void ClaudeCLIProcessRun::stop(StopReason reason)
{
    if (m_stopReason != StopReason::none || m_process->state() == QProcess::NotRunning)
        return;
    m_stopReason = reason;
    m_limitTimer.stop();
    m_process->terminate();
    m_killTimer.start();
}

LLMError ClaudeCLIProcessRun::toolFailure(int exitCode, QProcess::ExitStatus exitStatus)
{
    const QByteArray bytes = m_process->readAllStandardError();
    QString text = bytes.isValidUtf8() ? text::trimmed(QString::fromUtf8(bytes)) : QString();
    if (text.isEmpty()) {
        text = exitStatus == QProcess::CrashExit
                   ? QStringLiteral("the tool stopped unexpectedly (signal %1).").arg(exitCode)
                   : QStringLiteral("the tool exited with status %1.").arg(exitCode);
    }
    return LLMError::server(exitCode, QStringLiteral("Claude CLI: ") + text::graphemePrefix(text, standardErrorLimit));
}

LLMError ClaudeCLIProcessRun::timeLimitFailure() const
{
    const QString seconds = QString::number(m_timeLimitSeconds);
    return LLMError::network(m_restartOnOutput
                                 ? QStringLiteral("The Claude CLI sent nothing for %1 seconds and was stopped.").arg(seconds)
                                 : QStringLiteral("The Claude CLI didn't finish within %1 seconds and was stopped.").arg(seconds));
}

void ClaudeCLIProcessRun::readOutput()
{
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    if (m_restartOnOutput && m_limitTimer.isActive())
        m_limitTimer.start();
    outputArrived(bytes);
}

void ClaudeCLIProcessRun::processErrored(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart)
        return;
    m_limitTimer.stop();
    launchFailed(LLMError::network(QStringLiteral("Couldn't launch the Claude CLI: ") + m_process->errorString()));
    deleteLater();
}

void ClaudeCLIProcessRun::processFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    m_limitTimer.stop();
    m_killTimer.stop();
    if (const QByteArray rest = m_process->readAllStandardOutput(); !rest.isEmpty())
        outputArrived(rest);
    ended(exitCode, exitStatus);
    deleteLater();
}

} // namespace scrivet
