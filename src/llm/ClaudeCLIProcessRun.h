#pragma once

#include "llm/LLMError.h"

#include <QByteArray>
#include <QObject>
#include <QProcess>
#include <QTimer>
#include <memory>

namespace scrivet {

// One run of the command-line tool: launches it with the prompt on standard
// input in a process group of its own, watches its time limit, stops it on
// request (killing the group when the tool does not end within a grace
// period), and hands its output and its end to the subclass. Standard error
// is kept by the process and read only at the end. The run deletes itself
// once the tool has ended or failed to launch; destroying it earlier kills
// the group and waits at most the grace period.
class ClaudeCLIProcessRun : public QObject {
    Q_OBJECT

public:
    // `delivered`: the complete result is already in the caller's hands and
    // the tool is only lingering.
    enum class StopReason { none, cancelled, timeLimit, delivered };

protected:
    // `restartOnOutput`: the limit counts the silence since the last output
    // rather than the whole run.
    ClaudeCLIProcessRun(std::unique_ptr<QProcess> process, double timeLimitSeconds, bool restartOnOutput,
                        double killGraceSeconds, QObject *parent);
    ~ClaudeCLIProcessRun() override;

    // Starts the tool, writes the prompt and closes its standard input.
    void launch(const QByteArray &prompt);
    void stop(StopReason reason);
    StopReason stopReason() const { return m_stopReason; }
    // The failure of a tool that exited with a non-zero status or crashed,
    // told with its standard error.
    LLMError toolFailure(int exitCode, QProcess::ExitStatus exitStatus);
    // The failure of a run stopped by its time limit.
    LLMError timeLimitFailure() const;

    virtual void outputArrived(const QByteArray &bytes) = 0;
    virtual void ended(int exitCode, QProcess::ExitStatus exitStatus) = 0;
    virtual void launchFailed(const LLMError &error) = 0;

private:
    void readOutput();
    void processErrored(QProcess::ProcessError error);
    void processFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void signalGroup(int signal);

    std::unique_ptr<QProcess> m_process;
    QTimer m_limitTimer;
    QTimer m_killTimer;
    double m_timeLimitSeconds;
    int m_killGraceMilliseconds;
    bool m_restartOnOutput;
    StopReason m_stopReason = StopReason::none;
};

} // namespace scrivet
