#pragma once

#include "llm/ClaudeCLITransport.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

namespace scrivet {

// A fake `claude` tool for tests: a small shell script written into a
// temporary home folder (or a temporary system root) that records each run
// and plays a script built with the calls below, in order. Scripts may also
// be chosen by a phrase of the run's standard input or system prompt, so
// successive runs
// answer differently (see whenInputContains()). The transport's
// setup points at the same temporary folders, so no real tool is ever found.
class FakeClaude {
public:
    // How one run of the tool was started.
    struct Run {
        QStringList arguments;
        QMap<QString, QString> environment;
        QString workingFolder;
        QByteArray input;
        qint64 pid = 0;
        // The process id of the child the tool started, if it started one.
        qint64 childPid = 0;
        // The phrase whose script the run played; empty for the first script.
        QByteArray phrase;
    };

    // `times` for a phrase script that never runs out.
    static constexpr int always = -1;

    // Installs the tool at ".local/bin/claude" in the temporary home unless
    // `install` is false.
    explicit FakeClaude(bool install = true);

    // The setup of a transport that finds this tool. The environment is this
    // process's own.
    ClaudeCLITransport::Setup setup() const;
    QString homeFolder() const;
    QString systemRoot() const;
    // Writes the tool at `path` (made executable, folders created).
    void installAt(const QString &path) const;

    // The steps that follow make the script of the next `times` runs (every
    // one, with `always`) whose standard input or system prompt (the
    // --system-prompt argument) contains `phrase`. Phrase scripts are tried
    // in the order made; a used-up one gives way to the next that matches,
    // and a run none takes plays the first script (the steps made before any
    // phrase, or after otherwise()). A tool that leaves its input unread
    // matches by its system prompt alone.
    FakeClaude &whenInputContains(const QByteArray &phrase, int times = 1);
    // The steps that follow go back to the first script.
    FakeClaude &otherwise();

    // The script, one step per call.
    FakeClaude &print(const QByteArray &bytes);
    FakeClaude &printError(const QByteArray &bytes);
    FakeClaude &pause(double seconds);
    FakeClaude &exitWith(int status);
    // Ends the tool with `signal`, as another program might.
    FakeClaude &killItself(int signal);
    // Sleeps for a long time in place of the script, so that only a signal
    // ends it.
    FakeClaude &hang();
    // Starts a long-sleeping child of the tool, left running.
    FakeClaude &startChild();
    // Later steps run deaf to SIGTERM.
    FakeClaude &ignoreTerminate();
    // The tool never reads its standard input.
    FakeClaude &leaveInputUnread();

    QList<Run> runs() const;

private:
    void addStep(const QByteArray &line);
    QString chunkFile(const QByteArray &bytes);

    QTemporaryDir m_folder;
    int m_chunks = 0;
    int m_phrases = 0;
    // The script the steps go to.
    QString m_script;
};

} // namespace scrivet
