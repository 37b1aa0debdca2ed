/*
 * Runs one command-line tool from launch to end, feeding it a prompt and passing its output on as
 * it arrives. launch() starts the process and the limit timer; from then on QProcess signals and
 * two timers drive the run. stop() asks the tool's process group to end and arms the kill timer,
 * which forces it after the grace period. A run closes through launchFailed() or ended() and then
 * deletes itself with deleteLater(), so it must live on the heap and not be used afterwards.
 */
#include "llm/ClaudeCLIProcessRun.h"

#include "core/Text.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <mutex>

#include <unistd.h>

namespace scrivet {

namespace {

constexpr qsizetype standardErrorLimit = 400;

int milliseconds(double seconds)
{
    // The clamp keeps the product within an int: 2.0e6 seconds make 2,000,000,000 ms, below the
    // limit of 2,147,483,647. A negative time becomes 0, and 0.25 becomes 250.
    return static_cast<int>(std::llround(std::clamp(seconds, 0.0, 2.0e6) * 1000.0));
}

// A tool that exits before reading all of its standard input must not end
// the application with SIGPIPE while the prompt is written.
void ignoreBrokenPipes()
{
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction action { };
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
    , m_killGraceMilliseconds(milliseconds(killGraceSeconds))
    , m_restartOnOutput(restartOnOutput)
{
    // The tool's own children share its group, so stopping the group leaves
    // none of them behind.
    m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
    m_limitTimer.setSingleShot(true);
    m_limitTimer.setInterval(milliseconds(timeLimitSeconds));
    connect(&m_limitTimer, &QTimer::timeout, this, [this] { stop(StopReason::timeLimit); });
    m_killTimer.setSingleShot(true);
    m_killTimer.setInterval(m_killGraceMilliseconds);
    connect(&m_killTimer, &QTimer::timeout, this, [this] { signalGroup(SIGKILL); });
    connect(m_process.get(), &QProcess::readyReadStandardOutput, this, &ClaudeCLIProcessRun::readOutput);
    connect(m_process.get(), &QProcess::errorOccurred, this, &ClaudeCLIProcessRun::processErrored);
    connect(m_process.get(), &QProcess::finished, this, &ClaudeCLIProcessRun::processFinished);
}

ClaudeCLIProcessRun::~ClaudeCLIProcessRun()
{
    // The process's last signals must not reach this half-destroyed run.
    m_process->disconnect(this);
    if (m_process->state() == QProcess::NotRunning)
        return;
    signalGroup(SIGKILL);
    if (m_process->waitForFinished(m_killGraceMilliseconds))
        return;
    // Never hold the caller up longer than the grace period: the killed tool
    // is reaped whenever it finally ends.
    QProcess *process = m_process.release();
    // QProcess's own destructor would wait for the child, so the released object stays alive and
    // deletes itself on finished().
    connect(process, &QProcess::finished, process, &QObject::deleteLater);
}

void ClaudeCLIProcessRun::launch(const QByteArray &prompt)
{
    ignoreBrokenPipes();
    m_process->start(QIODevice::ReadWrite);
    if (m_process->state() == QProcess::NotRunning)
        return;
    m_process->write(prompt);
    // The channel closes once the buffered prompt is written, which gives the tool its end of
    // input.
    m_process->closeWriteChannel();
    m_limitTimer.start();
}

void ClaudeCLIProcessRun::stop(StopReason reason)
{
    // The first reason stands; a later call changes nothing and sends no second signal.
    if (m_stopReason != StopReason::none)
        return;
    m_stopReason = reason;
    m_limitTimer.stop();
    if (m_process->state() == QProcess::NotRunning)
        return;
    signalGroup(SIGTERM);
    m_killTimer.start();
}

void ClaudeCLIProcessRun::signalGroup(int signal)
{
    // processId() is 0 when nothing runs, and kill() with 0 would signal the application's own
    // group.
    const qint64 pid = m_process->processId();
    if (pid <= 0)
        return;
    // The group is the tool's own only once the tool has set it up; until
    // then the signal goes to the tool alone.
    if (::getpgid(static_cast<pid_t>(pid)) == static_cast<pid_t>(pid))
        ::kill(-static_cast<pid_t>(pid), signal);
    else
        ::kill(static_cast<pid_t>(pid), signal);
}

LLMError ClaudeCLIProcessRun::toolFailure(int exitCode, QProcess::ExitStatus exitStatus)
{
    const QByteArray bytes = m_process->readAllStandardError();
    // Output that isn't valid UTF-8 counts as none, so the message falls back to the exit status
    // or, after a crash, the signal number.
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
    return LLMError::network(
        m_restartOnOutput
            ? QStringLiteral("The Claude CLI sent nothing for %1 seconds and was stopped.").arg(seconds)
            : QStringLiteral("The Claude CLI didn't finish within %1 seconds and was stopped.").arg(seconds));
}

void ClaudeCLIProcessRun::readOutput()
{
    const QByteArray bytes = m_process->readAllStandardOutput();
    if (bytes.isEmpty())
        return;
    // After stop() the limit timer is inactive, and late output must not start it again.
    if (m_restartOnOutput && m_limitTimer.isActive())
        m_limitTimer.start();
    outputArrived(bytes);
}

void ClaudeCLIProcessRun::processErrored(QProcess::ProcessError error)
{
    // A failed start is never followed by finished(); after a crash that signal does come, and
    // processFinished() closes the run.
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
    // Output still buffered goes out before ended(), so the receiver has all of it by then.
    if (const QByteArray rest = m_process->readAllStandardOutput(); !rest.isEmpty())
        outputArrived(rest);
    ended(exitCode, exitStatus);
    deleteLater();
}

} // namespace scrivet
