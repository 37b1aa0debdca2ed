/*
 * Turns builder calls into files that a shell script plays: print, pause, exitWith and the other
 * steps append shell lines to the script named by m_script, and whenInputContains() and
 * otherwise() move that selection, so the order of calls decides which script a step joins.
 * installAt() fills the scenario folder's path into a template and writes it as the tool. runs()
 * goes the other way, reading back the files recorded for each launch. All of it lies in m_folder,
 * which is removed with the object.
 */
#include "FakeClaude.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace scrivet {

namespace {

// A file that can't be opened reads as empty, so runs() sees a record not yet written as 0 or an
// empty value.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// Parent folders are made first. A short write counts as a failure and ends the test program.
void writeFile(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(mode) || file.write(bytes) != bytes.size())
        qFatal("FakeClaude cannot write %s", qPrintable(path));
}

// A single quote closes the quoting, adds an escaped quote and opens it again: it's becomes
// 'it'\''s'.
QByteArray quotedForShell(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    bytes.replace('\'', "'\\''");
    return '\'' + bytes + '\'';
}

} // namespace

FakeClaude::FakeClaude(bool install)
{
    QDir(m_folder.path()).mkpath(QStringLiteral("scenario/runs"));
    QDir(m_folder.path()).mkpath(QStringLiteral("home"));
    QDir(m_folder.path()).mkpath(QStringLiteral("root"));
    m_script = m_folder.filePath(QStringLiteral("scenario/script"));
    writeFile(m_script, {});
    if (install)
        installAt(homeFolder() + QStringLiteral("/.local/bin/claude"));
}

ClaudeCLITransport::Setup FakeClaude::setup() const
{
    ClaudeCLITransport::Setup setup;
    setup.homeFolder = homeFolder();
    setup.systemRoot = systemRoot();
    setup.workingFolder = m_folder.filePath(QStringLiteral("private/scrivet-claude-cli"));
    setup.environment = QProcessEnvironment::systemEnvironment();
    return setup;
}

QString FakeClaude::homeFolder() const
{
    return m_folder.filePath(QStringLiteral("home"));
}

QString FakeClaude::systemRoot() const
{
    return m_folder.filePath(QStringLiteral("root"));
}

void FakeClaude::installAt(const QString &path) const
{
    QByteArray script = readFile(QStringLiteral(FAKE_CLAUDE_TEMPLATE));
    if (script.isEmpty())
        qFatal("FakeClaude cannot read its template");
    // The placeholder is replaced together with its quotes, because quotedForShell() brings its
    // own.
    script.replace("'@SCENARIO@'", quotedForShell(m_folder.filePath(QStringLiteral("scenario"))));
    writeFile(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

FakeClaude &FakeClaude::whenInputContains(const QByteArray &phrase, int times)
{
    Q_ASSERT(!phrase.isEmpty() && (times > 0 || times == always));
    // Folders are numbered from 1 in the order of the calls.
    const QString folder = m_folder.filePath(QStringLiteral("scenario/phrases/%1").arg(++m_phrases));
    writeFile(folder + QStringLiteral("/phrase"), phrase);
    // An endless phrase script is marked by having no times file.
    if (times != always)
        writeFile(folder + QStringLiteral("/times"), QByteArray::number(times));
    m_script = folder + QStringLiteral("/script");
    writeFile(m_script, {});
    return *this;
}

FakeClaude &FakeClaude::otherwise()
{
    m_script = m_folder.filePath(QStringLiteral("scenario/script"));
    return *this;
}

FakeClaude &FakeClaude::print(const QByteArray &bytes)
{
    // The bytes go through a file, so quotes, line feeds and zero bytes need no escaping in the
    // script.
    addStep("cat " + quotedForShell(chunkFile(bytes)));
    return *this;
}

FakeClaude &FakeClaude::printError(const QByteArray &bytes)
{
    addStep("cat " + quotedForShell(chunkFile(bytes)) + " >&2");
    return *this;
}

FakeClaude &FakeClaude::pause(double seconds)
{
    addStep("sleep " + QByteArray::number(seconds));
    return *this;
}

FakeClaude &FakeClaude::exitWith(int status)
{
    addStep("exit " + QByteArray::number(status));
    return *this;
}

FakeClaude &FakeClaude::killItself(int signal)
{
    addStep("kill -" + QByteArray::number(signal) + " $$");
    return *this;
}

FakeClaude &FakeClaude::hang()
{
    // exec keeps the shell's process id, so a signal sent to that id reaches the sleep. Steps
    // added after this one don't run.
    addStep("exec sleep 300");
    return *this;
}

FakeClaude &FakeClaude::startChild()
{
    // The child inherits the tool's standard output and keeps it open after the tool ends.
    addStep("sleep 300 & echo $! > \"$run/child\"");
    return *this;
}

FakeClaude &FakeClaude::ignoreTerminate()
{
    // An ignored signal stays ignored across exec, so a later hang() is deaf to SIGTERM too.
    addStep("trap '' TERM");
    return *this;
}

FakeClaude &FakeClaude::leaveInputUnread()
{
    writeFile(m_folder.filePath(QStringLiteral("scenario/leave-input")), {});
    return *this;
}

QList<FakeClaude::Run> FakeClaude::runs() const
{
    QList<Run> runs;
    // Counts up from 1 and stops at the first missing folder.
    for (int n = 1;; ++n) {
        const QDir folder(m_folder.filePath(QStringLiteral("scenario/runs/%1").arg(n)));
        if (!folder.exists())
            return runs;
        Run run;
        const int count = readFile(folder.filePath(QStringLiteral("argument-count"))).trimmed().toInt();
        for (int i = 0; i < count; ++i)
            run.arguments.append(QString::fromUtf8(readFile(folder.filePath(QStringLiteral("argument.%1").arg(i)))));
        for (const QByteArray &entry : readFile(folder.filePath(QStringLiteral("environment"))).split('\0')) {
            // Only the first equals sign divides, so A=b=c gives A the value b=c. The empty piece
            // after the last zero byte is dropped.
            const qsizetype equals = entry.indexOf('=');
            if (equals > 0)
                run.environment.insert(QString::fromUtf8(entry.left(equals)), QString::fromUtf8(entry.mid(equals + 1)));
        }
        run.workingFolder = QString::fromUtf8(readFile(folder.filePath(QStringLiteral("working-folder"))).trimmed());
        run.input = readFile(folder.filePath(QStringLiteral("input")));
        run.pid = readFile(folder.filePath(QStringLiteral("pid"))).trimmed().toLongLong();
        run.childPid = readFile(folder.filePath(QStringLiteral("child"))).trimmed().toLongLong();
        run.phrase = readFile(folder.filePath(QStringLiteral("phrase")));
        runs.append(run);
    }
}

void FakeClaude::addStep(const QByteArray &line)
{
    writeFile(m_script, line + '\n', QIODevice::Append);
}

QString FakeClaude::chunkFile(const QByteArray &bytes)
{
    const QString path = m_folder.filePath(QStringLiteral("scenario/chunk.%1").arg(++m_chunks));
    writeFile(path, bytes);
    return path;
}

} // namespace scrivet
