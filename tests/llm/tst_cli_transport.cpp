/*
 * Runs the transport against real processes: a test writes the fake tool's script, hands its setup
 * to a transport, sends a request whole or as a stream, and then compares the outcome with what
 * the tool recorded about its launch. The script has to be complete before the request is sent.
 * The fake is declared before the transport, so the transport goes first and can stop its runs
 * while the temporary folders still exist. Whether a process has ended is polled, because the end
 * of a reply and the end of its process are separate events.
 */
#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "FakeClaude.h"
#include "llm/ClaudeCLITransport_p.h"
#include "llm/LLMTransport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

using namespace scrivet;

namespace {

const QString transportModel = QStringLiteral("claude-opus-4-7");

// The system text ends up as the tool's last argument and the user text as its standard input,
// which is how the tests below look them up.
AnthropicRequest transportRequest(const QString &system = QStringLiteral("Be brief."),
                                  const QString &text = QStringLiteral("Hello"))
{
    return AnthropicRequest(transportModel, 256, std::vector{AnthropicContentBlock::textBlock(system)},
                            {AnthropicMessage::userText(text)});
}

// For a whole reply the limit covers the entire run; for a stream it is the longest silence
// allowed.
AnthropicRequest limited(double seconds)
{
    AnthropicRequest limitedRequest = transportRequest();
    limitedRequest.timeout = seconds;
    return limitedRequest;
}

// There is no line feed at the end, so a test adds one where a stream has to act on the line
// before the output ends. The text must need no JSON escaping. The counts 10 and 2 are the ones
// expected of the replies below.
QByteArray resultJson(const QByteArray &text)
{
    return "{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"" + text +
        "\",\"session_id\":\"session-1\",\"usage\":{\"input_tokens\":10,\"output_tokens\":2}}";
}

// Unlike resultJson(), this ends its line itself.
QByteArray textLine(const QByteArray &text)
{
    return "{\"type\":\"stream_event\",\"event\":{\"type\":\"content_block_delta\",\"index\":0,"
           "\"delta\":{\"type\":\"text_delta\",\"text\":\"" +
        text + "\"}}}\n";
}

// Signal 0 sends nothing and just asks whether the process exists. An id of 0 means that no run
// has recorded one yet; it must give false, since kill() would take 0 for the caller's own process
// group. A process that has ended but hasn't been collected by its parent still exists here.
bool processGone(qint64 pid)
{
    return pid > 0 && ::kill(static_cast<pid_t>(pid), 0) != 0;
}

// The process id of the fake's first run, once it has started.
qint64 firstRunPid(const FakeClaude &fake)
{
    // Also 0 while the run's folder is there but its process id isn't written yet, so tests can
    // poll this for a value above 0.
    QList<FakeClaude::Run> runs = fake.runs();
    return runs.isEmpty() ? 0 : runs.first().pid;
}

// Failures end the whole program, as the check macros return without a value and can't be used in
// a function that has one to give. The error is looked at before result(), which would throw it.
AnthropicResponse awaitResponse(QFuture<AnthropicResponse> reply)
{
    if (!awaitFuture(reply))
        qFatal("the tool's run did not end");
    if (std::optional<LLMError> error = futureError(reply))
        qFatal("the run failed: %s", qPrintable(error->detail()));
    return reply.result();
}

// No value means that the run succeeded or was cancelled, so a caller comparing with nullopt is
// checking that no error came.
std::optional<LLMError> awaitFailure(QFuture<AnthropicResponse> reply)
{
    if (!awaitFuture(reply))
        qFatal("the tool's run did not end");
    return futureError(reply);
}

} // namespace

// Each test body makes its own fake, so numbered runs start again at 1 and nothing recorded by one
// test is seen by another.
class TestCliTransport : public QObject {
    Q_OBJECT

private slots:
    // An entry is a path after home: or root:, which stand for the fake's two folders. A leading
    // plain: makes the file non-executable, and folder: puts a folder in its place.
    void findsTheToolInItsFixedLocationsInOrder_data()
    {
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("expected");

        QTest::newRow("only in /usr/local/bin") << QStringList{QStringLiteral("root:/usr/local/bin/claude")}
                                                << QStringLiteral("root:/usr/local/bin/claude");
        // The location that should win is installed last, here and in the next row, so the result
        // can't come from the order of installation.
        QTest::newRow(".local/bin before /opt/homebrew/bin")
            << QStringList{QStringLiteral("root:/opt/homebrew/bin/claude"), QStringLiteral("home:/.local/bin/claude")}
            << QStringLiteral("home:/.local/bin/claude");
        QTest::newRow(".claude/local before the system folders")
            << QStringList{QStringLiteral("root:/usr/local/bin/claude"), QStringLiteral("home:/.claude/local/claude")}
            << QStringLiteral("home:/.claude/local/claude");
        QTest::newRow("a file that is not executable is passed over")
            << QStringList{QStringLiteral("plain:home:/.local/bin/claude"),
                           QStringLiteral("root:/opt/homebrew/bin/claude")}
            << QStringLiteral("root:/opt/homebrew/bin/claude");
        QTest::newRow("a folder is passed over") << QStringList{QStringLiteral("folder:home:/.local/bin/claude"),
                                                                QStringLiteral("root:/usr/local/bin/claude")}
                                                 << QStringLiteral("root:/usr/local/bin/claude");
        QTest::newRow("nowhere") << QStringList{} << QString();
    }

    void findsTheToolInItsFixedLocationsInOrder()
    {
        QFETCH(QStringList, installed);
        QFETCH(QString, expected);
        // Without false the constructor would install a tool in .local/bin, and that one would win
        // in nearly every row.
        FakeClaude fake(false);
        // Takes a copy because remove() and replace() change the string itself. For example,
        // plain:home:/.local/bin/claude becomes the home folder's path followed by
        // /.local/bin/claude.
        const auto resolve = [&](QString entry) {
            entry.remove(QStringLiteral("plain:")).remove(QStringLiteral("folder:"));
            return entry.replace(QStringLiteral("home:"), fake.homeFolder())
                .replace(QStringLiteral("root:"), fake.systemRoot());
        };
        for (const QString &entry : installed) {
            if (entry.startsWith(u"folder:")) {
                QVERIFY(QDir().mkpath(resolve(entry)));
            } else {
                // installAt() makes the file executable, so the permission has to be taken away
                // afterwards.
                fake.installAt(resolve(entry));
                if (entry.startsWith(u"plain:"))
                    QFile::setPermissions(resolve(entry), QFile::ReadOwner | QFile::WriteOwner);
            }
        }
        const std::optional<QString> found = ClaudeCLITransport::findExecutable(fake.setup());
        // An empty expectation stands for no tool found. It is compared as it is, without being
        // resolved.
        QCOMPARE(found.value_or(QString()), expected.isEmpty() ? QString() : resolve(expected));
    }

    void theToolGetsTheExactArgumentsPromptAndPrivateFolder()
    {
        FakeClaude fake;
        fake.print(resultJson("Hi"));
        ClaudeCLITransport transport(fake.setup());
        // Holds characters that a shell would expand, split or strip, as well as a line break and
        // non-ASCII letters. If the arguments passed through a shell or a narrower encoding, the
        // comparison below would fail.
        const QString system = QStringLiteral("Line one.\n\nSays \"$HOME\" and `date`; * ' \\ ünïcode");
        const QString text = QStringLiteral("Write about the café — naïvely.\n");
        const AnthropicResponse response = awaitResponse(transport.sendMessage(transportRequest(system, text)));
        QCOMPARE(response.content.at(0).text, QStringLiteral("Hi"));

        const QList<FakeClaude::Run> runs = fake.runs();
        QCOMPARE(runs.size(), 1);
        QCOMPARE(runs[0].arguments, detail::claudeCLI::arguments(transportRequest(system, text), false));
        // This is the value after --tools. An empty argument has to survive the launch, or those
        // behind it would move up by one.
        QCOMPARE(runs[0].arguments.at(4), QString());
        // The system prompt comes last because the request sets neither an effort nor a schema.
        QCOMPARE(runs[0].arguments.last(), system);
        // A single user message is sent without a label, and its final line feed is kept.
        QCOMPARE(runs[0].input, text.toUtf8());

        const QString folder = fake.setup().workingFolder;
        // Links are resolved before comparing, since the temporary folder's path may lead through
        // one.
        QCOMPARE(runs[0].workingFolder, QFileInfo(folder).canonicalFilePath());
        struct stat info { };
        QCOMPARE(::stat(QFile::encodeName(folder).constData(), &info), 0);
        // The mask also covers the set-id and sticky bits, so the mode must be exactly 0700.
        QCOMPARE(info.st_mode & 07777, 0700u);
    }

    // The rows come close to each other on purpose: names beginning with CLAUDECODE or
    // CLAUDE_CODE_ are removed, but CLAUDE_ followed by something else stays. Of the two Anthropic
    // names just the API key is removed.
    void theEnvironmentIsCleaned_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("reachesTheTool");

        QTest::newRow("the API key") << QStringLiteral("ANTHROPIC_API_KEY") << false;
        QTest::newRow("CLAUDECODE exactly") << QStringLiteral("CLAUDECODE") << false;
        QTest::newRow("a name that begins with CLAUDECODE") << QStringLiteral("CLAUDECODE_SSE_PORT") << false;
        QTest::newRow("CLAUDE_CODE_ prefix") << QStringLiteral("CLAUDE_CODE_ENTRYPOINT") << false;
        QTest::newRow("CLAUDE_ and something else") << QStringLiteral("CLAUDE_CONFIG_DIR") << true;
        QTest::newRow("another Anthropic name") << QStringLiteral("ANTHROPIC_BASE_URL") << true;
        QTest::newRow("an ordinary name") << QStringLiteral("SCRIVET_KEEP_ME") << true;
    }

    void theEnvironmentIsCleaned()
    {
        QFETCH(QString, name);
        QFETCH(bool, reachesTheTool);
        FakeClaude fake;
        fake.print(resultJson("ok"));
        ClaudeCLITransport::Setup setup = fake.setup();
        // The variables go into the setup's copy, which leaves the environment of the test program
        // and of later tests alone.
        setup.environment.insert(name, QStringLiteral("value-1"));
        // PATH and HOME are planted to show that the transport replaces them instead of passing
        // them on or adding to them.
        setup.environment.insert(QStringLiteral("PATH"), QStringLiteral("/planted/bin"));
        setup.environment.insert(QStringLiteral("HOME"), QStringLiteral("/somewhere/else"));
        ClaudeCLITransport transport(setup);
        awaitResponse(transport.sendMessage(transportRequest()));

        const QMap<QString, QString> environment = fake.runs().at(0).environment;
        QCOMPARE(environment.contains(name), reachesTheTool);
        // The search path begins in the fake home, but the system folders after it are the real
        // ones, not those under the fake root.
        QCOMPARE(environment.value(QStringLiteral("PATH")),
                 fake.homeFolder() +
                     QStringLiteral("/.local/bin:/opt/homebrew/bin:/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin"));
        QCOMPARE(environment.value(QStringLiteral("HOME")), fake.homeFolder());
    }

    void wholeReplyIsReadFromTheToolsJson()
    {
        FakeClaude fake;
        // A warning on standard error beside a good result and an exit of 0 has no effect on the
        // reply.
        fake.printError("a warning the tool printed\n").print(resultJson("Hello, writer.")).exitWith(0);
        ClaudeCLITransport transport(fake.setup());
        const AnthropicResponse response = awaitResponse(transport.sendMessage(transportRequest()));
        QCOMPARE(response.id, QStringLiteral("session-1"));
        // The tool's output names no model, so this one comes from the request. The stop reason is
        // likewise absent and filled in as end_turn.
        QCOMPARE(response.model, transportModel);
        QCOMPARE(response.content, std::vector{AnthropicContentBlock::textBlock(QStringLiteral("Hello, writer."))});
        QCOMPARE(response.stopReason, QStringLiteral("end_turn"));
        QCOMPARE(response.usage, (AnthropicResponse::Usage{10, 2, std::nullopt, std::nullopt}));
    }

    void wholeRunFailures_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("standardError");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<LLMError>("expected");

        // With nothing on standard output, standard error becomes the message, its final line feed
        // trimmed.
        QTest::newRow("non-zero exit without output tells standard error")
            << QByteArray() << QByteArray("Invalid API key · Please run /login\n") << 1
            << LLMError::server(1, QStringLiteral("Claude CLI: Invalid API key · Please run /login"));
        // With both outputs empty the exit status is all there is to tell; it serves as the
        // error's number and appears in the message.
        QTest::newRow("non-zero exit without output or standard error")
            << QByteArray() << QByteArray() << 3
            << LLMError::server(3, QStringLiteral("Claude CLI: the tool exited with status 3."));
        // Once there is any standard output, that is what gets reported, so the text on standard
        // error is missing from the expected error.
        QTest::newRow("plain text with a failing exit is unreadable output")
            << QByteArray("Not logged in\n") << QByteArray("ignored") << 1
            << LLMError::decodingFailed(QStringLiteral("Claude CLI returned no JSON: Not logged in\n"));
        QTest::newRow("an error result")
            << QByteArray("{\"type\":\"result\",\"is_error\":true,\"result\":\"Prompt is too long\"}") << QByteArray()
            << 1 << LLMError::server(1, QStringLiteral("Claude CLI: Prompt is too long"));
    }

    void wholeRunFailures()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, standardError);
        QFETCH(int, exitStatus);
        QFETCH(LLMError, expected);
        FakeClaude fake;
        fake.print(output).printError(standardError).exitWith(exitStatus);
        ClaudeCLITransport transport(fake.setup());
        QCOMPARE(awaitFailure(transport.sendMessage(transportRequest())), expected);
    }

    // A failing exit doesn't spoil a complete result: the output is read first, and exit status 2
    // is passed over.
    void outputBeforeAFailingExitIsStillRead()
    {
        FakeClaude fake;
        fake.print(resultJson("kept")).exitWith(2);
        ClaudeCLITransport transport(fake.setup());
        QCOMPARE(awaitResponse(transport.sendMessage(transportRequest())).content.at(0).text, QStringLiteral("kept"));
    }

    // Death by a signal nobody here asked for is reported with the signal's number and the text of
    // standard error. The half-written JSON isn't reported as unreadable output, unlike plain text
    // before an ordinary failing exit.
    void aToolKilledByAnotherHandIsAFailureNotACancellation()
    {
        FakeClaude fake;
        fake.print("{\"partial\":").printError("out of memory\n").killItself(SIGKILL);
        ClaudeCLITransport transport(fake.setup());
        QCOMPARE(awaitFailure(transport.sendMessage(transportRequest())),
                 LLMError::server(SIGKILL, QStringLiteral("Claude CLI: out of memory")));
    }

    void theToolMissing()
    {
        FakeClaude fake(false);
        ClaudeCLITransport transport(fake.setup());
        // A kind of its own, never a network error a retry could mend.
        QCOMPARE(awaitFailure(transport.sendMessage(transportRequest())), LLMError::toolMissing());

        // The stream gives the same error as the whole call, but through error() once it has been
        // drained, with no event before it.
        std::unique_ptr<LLMStream> stream = streamOf(transport, transportRequest());
        QVERIFY(drainStream(*stream).empty());
        QCOMPARE(stream->error(), LLMError::toolMissing());
    }

    // The file exists and is executable, so the search finds it, and the launch then fails because
    // the interpreter named on its first line doesn't exist. This is a network error, where a tool
    // that isn't found has a kind of its own.
    void aToolThatCannotBeLaunched()
    {
        FakeClaude fake(false);
        const QString tool = fake.homeFolder() + QStringLiteral("/.local/bin/claude");
        QDir().mkpath(QFileInfo(tool).absolutePath());
        QFile file(tool);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("#!/nonexistent/interpreter\n");
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ClaudeCLITransport transport(fake.setup());

        const std::optional<LLMError> error = awaitFailure(transport.sendMessage(transportRequest()));
        QVERIFY(error);
        QCOMPARE(error->kind(), LLMError::Kind::network);
        // The rest of the message isn't compared, as it follows a fixed opening and may depend on
        // the system.
        QVERIFY2(error->message().startsWith(QStringLiteral("Couldn't launch the Claude CLI: ")),
                 qPrintable(error->message()));

        std::unique_ptr<LLMStream> stream = streamOf(transport, transportRequest());
        QVERIFY(drainStream(*stream).empty());
        QVERIFY(stream->error()->message().startsWith(QStringLiteral("Couldn't launch the Claude CLI: ")));
    }

    void aRunOverItsTimeLimitIsStoppedAndReportedAsATimeOut()
    {
        FakeClaude fake;
        fake.hang();
        ClaudeCLITransport transport(fake.setup());
        // The limit appears in the message as the request gave it, 0.2 seconds. For a stream the
        // wording differs, since there the limit measures silence.
        QCOMPARE(awaitFailure(transport.sendMessage(limited(0.2))),
                 LLMError::network(QStringLiteral("The Claude CLI didn't finish within 0.2 seconds and was stopped.")));
        QTRY_VERIFY(processGone(firstRunPid(fake)));
    }

    void aToolDeafToTerminationIsKilledAfterTheGracePeriod()
    {
        FakeClaude fake;
        // The trap has to come before hang(), whose exec ends the script. The sleep inherits the
        // ignored signal, so asking it to terminate has no effect and killing it is what remains.
        fake.ignoreTerminate().hang();
        ClaudeCLITransport::Setup setup = fake.setup();
        // A short grace period makes the move from terminating to killing come soon after the
        // limit of 0.2 seconds.
        setup.killGraceSeconds = 0.1;
        ClaudeCLITransport transport(setup);
        QCOMPARE(awaitFailure(transport.sendMessage(limited(0.2)))->kind(), LLMError::Kind::network);
        QTRY_VERIFY(processGone(firstRunPid(fake)));
    }

    void cancellingAWholeCallStopsTheTool()
    {
        FakeClaude fake;
        fake.hang();
        ClaudeCLITransport transport(fake.setup());
        QFuture<AnthropicResponse> reply = transport.sendMessage(transportRequest());
        // Waits until the tool is really running; cancelling earlier would test a launch that
        // never happened.
        QTRY_VERIFY(firstRunPid(fake) > 0);
        reply.cancel();
        QTRY_VERIFY(processGone(firstRunPid(fake)));
        QVERIFY(reply.isCanceled());
        // Cancelling isn't a failure, so the reply carries no error besides being cancelled.
        QCOMPARE(futureError(reply), std::nullopt);
    }

    void cancellingTheRawRunGivesCancelled()
    {
        FakeClaude fake;
        fake.hang();
        ClaudeCLITransport transport(fake.setup());
        // Calls the layer beneath sendMessage(), which gives the raw output. The limit of 600
        // seconds is longer than the 300 that hang() sleeps, so it can't be what stops the tool
        // here.
        QFuture<QByteArray> output =
            transport.run(detail::claudeCLI::arguments(transportRequest(), false), QStringLiteral("x"), 600);
        QTRY_VERIFY(firstRunPid(fake) > 0);
        output.cancel();
        QTRY_VERIFY(processGone(firstRunPid(fake)));
        QVERIFY(output.isCanceled());
    }

    void destroyingTheTransportStopsItsRuns()
    {
        FakeClaude fake;
        fake.hang();
        // Declared outside the block so that it outlives the transport, whose destruction at the
        // end of the block is what stops the run.
        QFuture<AnthropicResponse> reply;
        {
            ClaudeCLITransport transport(fake.setup());
            reply = transport.sendMessage(transportRequest());
            QTRY_VERIFY(firstRunPid(fake) > 0);
        }
        QTRY_VERIFY(processGone(firstRunPid(fake)));
        // The reply must still come to an end, as cancelled, or whoever waits for it would wait
        // for good.
        QVERIFY(awaitFuture(reply));
        QVERIFY(reply.isCanceled());
    }

    // Destroying a run kills the tool's whole group, so a child the tool
    // started is gone too.
    void destroyingTheTransportLeavesNoChildBehind()
    {
        FakeClaude fake;
        // The child has to be started first, because hang() replaces the shell and no later step
        // runs.
        fake.startChild().hang();
        {
            ClaudeCLITransport transport(fake.setup());
            QFuture<AnthropicResponse> reply = transport.sendMessage(transportRequest());
            // The child's id is recorded after the run's own, so waiting for the run alone could
            // destroy the transport before there is a child to check.
            QTRY_VERIFY(!fake.runs().isEmpty() && fake.runs().first().childPid > 0);
        }
        QTRY_VERIFY(processGone(firstRunPid(fake)));
        QTRY_VERIFY(processGone(fake.runs().first().childPid));
    }

    void aCompleteResultIsDeliveredWhileTheToolLingers()
    {
        FakeClaude fake;
        // The child inherits the tool's standard output, so the pipe stays open while either of
        // them lives. The reply therefore has to be given as soon as the result is complete,
        // without waiting for the output to end, and both processes must then be stopped.
        fake.startChild().print(resultJson("done")).hang();
        ClaudeCLITransport transport(fake.setup());
        QCOMPARE(awaitResponse(transport.sendMessage(transportRequest())).content.at(0).text, QStringLiteral("done"));
        QTRY_VERIFY(processGone(firstRunPid(fake)));
        QTRY_VERIFY(processGone(fake.runs().first().childPid));
    }

    void aCompleteStreamEndsWhileTheToolLingers()
    {
        FakeClaude fake;
        // The line feed after the result matters: the parser holds an unfinished line until the
        // output ends, and here the output doesn't end by itself.
        fake.print(textLine("text") + resultJson("text") + '\n').hang();
        ClaudeCLITransport transport(fake.setup());
        std::unique_ptr<LLMStream> stream = streamOf(transport, transportRequest());
        const std::vector<AnthropicStreamEvent> events = drainStream(*stream);
        QCOMPARE(stream->error(), std::nullopt);
        QCOMPARE(streamedText(events), QStringLiteral("text"));
        // An empty list can't reach this line, as the text comparison before it would have failed
        // and left the test.
        QVERIFY(events.back().asMessageStop());
        QTRY_VERIFY(processGone(firstRunPid(fake)));
    }

    void aToolThatNeverReadsItsInputCannotEndTheApplication()
    {
        FakeClaude fake;
        fake.leaveInputUnread().print(resultJson("answered unread"));
        ClaudeCLITransport transport(fake.setup());
        // Far more than a pipe holds, so the write meets a closed pipe.
        const AnthropicRequest large = transportRequest(QStringLiteral("Be brief."), QString(4 * 1024 * 1024, u'x'));
        // Writing to a pipe that nobody reads raises SIGPIPE, which by default ends the process,
        // so reaching this line is itself part of the test. The failed write must not hide the
        // tool's answer either.
        const std::optional<LLMError> error = awaitFailure(transport.sendMessage(large));
        QCOMPARE(error, std::nullopt);
    }

    // A single argument may take 131072 bytes including its closing zero byte, so 131071 letters
    // just fit and one more doesn't. In the last row 65536 characters of two bytes each make
    // 131072 bytes, which shows that bytes are counted and not characters.
    void argumentsOverTheLinuxLimitFailClearly_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<bool>("launches");

        QTest::newRow("one byte under the limit") << QString(131071, u'a') << true;
        QTest::newRow("at the limit") << QString(131072, u'a') << false;
        QTest::newRow("two-byte characters count as bytes") << QString(65536, u'é') << false;
    }

    void argumentsOverTheLinuxLimitFailClearly()
    {
        QFETCH(QString, system);
        QFETCH(bool, launches);
        FakeClaude fake;
        fake.print(resultJson("ok"));
        ClaudeCLITransport transport(fake.setup());
        const std::optional<LLMError> error = awaitFailure(transport.sendMessage(transportRequest(system)));
        if (launches) {
            QCOMPARE(error, std::nullopt);
            // The longest prompt allowed must also arrive whole, not cut short.
            QCOMPARE(fake.runs().at(0).arguments.last(), system);
            return;
        }
        QVERIFY(error);
        QCOMPARE(error->kind(), LLMError::Kind::badRequest);
        QVERIFY2(error->message().startsWith(QStringLiteral("The system prompt is too long for the Claude CLI")),
                 qPrintable(error->message()));
        // The length is checked before the launch, so the tool has recorded no run.
        QVERIFY(fake.runs().isEmpty());
    }

    void aLongSchemaIsNamedInItsFailure()
    {
        FakeClaude fake;
        ClaudeCLITransport transport(fake.setup());
        AnthropicRequest withSchema = transportRequest();
        // With 140000 characters the schema is over the limit while the system prompt is short, so
        // the message has to name the argument that is really too long.
        withSchema.outputConfig = AnthropicRequest::OutputConfig{
            std::nullopt,
            AnthropicRequest::OutputConfig::Format{QStringLiteral("json_schema"),
                                                   JSONValue::string(QString(140000, u's'))}};
        std::unique_ptr<LLMStream> stream = streamOf(transport, withSchema);
        QVERIFY(drainStream(*stream).empty());
        QVERIFY(stream->error()->message().startsWith(QStringLiteral("The output schema is too long")));
    }

    // The user's own folder is put right, whether it is missing or open to others. Anything else
    // found at that path, or a file inside that belongs to another user, makes the run fail before
    // the tool is launched.
    void theWorkingFolderMustBePrivate_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<bool>("usable");

        QTest::newRow("missing: made private") << QString() << true;
        QTest::newRow("open to others: closed") << QStringLiteral("open folder") << true;
        QTest::newRow("a link to another folder: refused") << QStringLiteral("link") << false;
        QTest::newRow("a file: refused") << QStringLiteral("file") << false;
        QTest::newRow("another user's folder: refused") << QStringLiteral("foreign folder") << false;
        QTest::newRow("another user's file inside: refused") << QStringLiteral("foreign file") << false;
    }

    void theWorkingFolderMustBePrivate()
    {
        QFETCH(QString, planted);
        QFETCH(bool, usable);
        FakeClaude fake;
        fake.print(resultJson("ok"));
        const QString folder = fake.setup().workingFolder;
        const QByteArray native = QFile::encodeName(folder);
        // Makes only the parent, so that the last part of the path stays free for what the row
        // plants there.
        QDir().mkpath(QFileInfo(folder).absolutePath());
        QTemporaryDir elsewhere;
        // The two foreign rows also begin as an open folder of the user's own. The mode is set
        // with chmod() because the one a new folder gets depends on the process's mask.
        if (planted == u"open folder" || planted == u"foreign folder" || planted == u"foreign file") {
            QVERIFY(QDir().mkpath(folder));
            QCOMPARE(::chmod(native.constData(), 0777), 0);
        } else if (planted == u"link") {
            // The link leads to a real folder that belongs to this user, so being a link is the
            // one ground for refusing it.
            QVERIFY(QFile::link(elsewhere.path(), folder));
        } else if (planted == u"file") {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        if (planted == u"foreign folder") {
            // Handing a file to another user takes root's rights, so without them this row is
            // skipped and the other rows still run.
            if (::geteuid() != 0)
                QSKIP("Only root can hand a folder to another user.");
            QCOMPARE(::chown(native.constData(), 65534, 65534), 0);
        }
        // The folder itself stays with this user and just the file in it changes hands, so the
        // refusal has to come from looking at the contents.
        if (planted == u"foreign file") {
            if (::geteuid() != 0)
                QSKIP("Only root can hand a file to another user.");
            const QString plantedFile = folder + QStringLiteral("/CLAUDE.md");
            QFile file(plantedFile);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QCOMPARE(::lchown(QFile::encodeName(plantedFile).constData(), 65534, 65534), 0);
        }

        // Sent after the planting, so the transport meets the folder in the state the row
        // describes.
        ClaudeCLITransport transport(fake.setup());
        const std::optional<LLMError> error = awaitFailure(transport.sendMessage(transportRequest()));
        if (!usable) {
            QVERIFY(error);
            QCOMPARE(error->kind(), LLMError::Kind::network);
            QVERIFY2(error->message().startsWith(
                         QStringLiteral("Couldn't prepare a private working folder for the Claude CLI: ")),
                     qPrintable(error->message()));
            QVERIFY(fake.runs().isEmpty());
            return;
        }
        QCOMPARE(error, std::nullopt);
        struct stat info { };
        // lstat() doesn't follow a link, so a link to a folder wouldn't pass for a folder here.
        QCOMPARE(::lstat(native.constData(), &info), 0);
        QVERIFY(S_ISDIR(info.st_mode));
        // For the open folder this shows that 0777 was narrowed to 0700, and not merely accepted.
        QCOMPARE(info.st_mode & 07777, 0700u);
        QCOMPARE(info.st_uid, ::geteuid());
    }

    void streamedReply()
    {
        FakeClaude fake;
        // The pauses make it likely that the output arrives in separate chunks. The second text
        // line is cut after 20 bytes, in the middle of its JSON, so the two halves have to be
        // joined before they can be read. The line that isn't JSON must be passed over without
        // ending the stream.
        fake.print("{\"type\":\"system\",\"subtype\":\"init\"}\n" + textLine("Hel"))
            .pause(0.05)
            .print(textLine("lo, ").left(20))
            .pause(0.05)
            .print(textLine("lo, ").mid(20) + "not json\n" + textLine("writer."))
            .print("{\"type\":\"stream_event\",\"event\":{\"type\":\"message_delta\",\"delta\":{\"stop_reason\":\"end_"
                   "turn\"},"
                   "\"usage\":{\"output_tokens\":57}}}\n")
            .print(resultJson("Hello, writer.") + '\n');
        ClaudeCLITransport transport(fake.setup());
        AnthropicRequest streamed = transportRequest();
        streamed.stream = true;
        std::unique_ptr<LLMStream> stream = streamOf(transport, streamed);
        const std::vector<AnthropicStreamEvent> events = drainStream(*stream);
        QCOMPARE(stream->error(), std::nullopt);
        // The count of 57 comes from the message_delta line, while the stop event takes 10 and 2
        // from the result line. The result's full text isn't sent again as another piece of text.
        QCOMPARE(events,
                 (std::vector{
                     AnthropicStreamEvent::textDelta(QStringLiteral("Hel")),
                     AnthropicStreamEvent::textDelta(QStringLiteral("lo, ")),
                     AnthropicStreamEvent::textDelta(QStringLiteral("writer.")),
                     AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 57),
                     AnthropicStreamEvent::messageStop(AnthropicResponse::Usage{10, 2, std::nullopt, std::nullopt}),
                 }));
        // A streamed run differs from a whole one in its output flags; the prompt still goes in
        // through standard input.
        QCOMPARE(fake.runs().at(0).arguments, detail::claudeCLI::arguments(streamed, true));
        QCOMPARE(fake.runs().at(0).input, QByteArray("Hello"));
    }

    void streamEndings_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("standardError");
        QTest::addColumn<int>("exitStatus");
        QTest::addColumn<bool>("endsWithStop");
        QTest::addColumn<std::optional<LLMError>>("expected");

        // Neither an error nor a stop event is given, so the missing stop is how a reader can tell
        // that the reply was cut off.
        QTest::newRow("exit 0 without a result line is cut: no stop event")
            << textLine("text") << QByteArray() << 0 << false << std::optional<LLMError>();
        // Once the result has come, neither the failing exit nor the text on standard error
        // counts.
        QTest::newRow("a result line then a failing exit ends normally") << textLine("text") + resultJson("text") +
                '\n' << QByteArray("late complaint") << 1 << true << std::optional<LLMError>();
        // The end of the output takes the place of the missing line feed, and the held line is
        // read then.
        QTest::newRow("a last line without its line feed is still read")
            << textLine("text") + resultJson("text") << QByteArray() << 0 << true << std::optional<LLMError>();
        QTest::newRow("a failing exit before any result tells standard error")
            << textLine("text") << QByteArray("Not logged in\n") << 1 << false
            << std::optional(LLMError::server(1, QStringLiteral("Claude CLI: Not logged in")));
        // The text from before the error is delivered, then the stream fails with the message a
        // whole reply would have had, and no stop event is sent.
        QTest::newRow("an error result fails as a whole run would, after the text")
            << textLine("text") + "{\"type\":\"result\",\"is_error\":true,\"subtype\":\"error_during_execution\"}\n"
            << QByteArray() << 0 << false
            << std::optional(LLMError::server(1, QStringLiteral("Claude CLI: error_during_execution")));
    }

    void streamEndings()
    {
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, standardError);
        QFETCH(int, exitStatus);
        QFETCH(bool, endsWithStop);
        QFETCH(std::optional<LLMError>, expected);
        FakeClaude fake;
        fake.print(output).printError(standardError).exitWith(exitStatus);
        ClaudeCLITransport transport(fake.setup());
        std::unique_ptr<LLMStream> stream = streamOf(transport, transportRequest());
        const std::vector<AnthropicStreamEvent> events = drainStream(*stream);
        QVERIFY(stream->isFinished());
        QCOMPARE(stream->error(), expected);
        QCOMPARE(streamedText(events), QStringLiteral("text"));
        // asMessageStop() is null for other kinds of event. Each row sends some text, so there is
        // a last event to look at.
        QCOMPARE(events.back().asMessageStop() != nullptr, endsWithStop);
    }

    // Output with no line the stream reads, and a clean exit: the reply
    // could not be read, which the stream says instead of ending empty.
    void unreadableOutputFailsTheStream()
    {
        FakeClaude fake;
        // The middle line is valid JSON but gives no event, and the last has no line feed. Since
        // nothing at all was read, this fails, where an exit of 0 after some text just ends
        // without a stop event.
        fake.print("\x01\x7f\xfe\x80 not a line of the stream\n{\"type\":\"system\"}\n\x02\x03").exitWith(0);
        ClaudeCLITransport transport(fake.setup());
        std::unique_ptr<LLMStream> stream = streamOf(transport, transportRequest());
        QVERIFY(drainStream(*stream).empty());
        QVERIFY(stream->error());
        QCOMPARE(stream->error()->kind(), LLMError::Kind::decodingFailed);
    }

    void aSilentStreamIsStoppedAfterItsTimeLimit()
    {
        FakeClaude fake;
        fake.hang();
        ClaudeCLITransport transport(fake.setup());
        std::unique_ptr<LLMStream> stream = streamOf(transport, limited(0.2));
        QVERIFY(drainStream(*stream).empty());
        // The message speaks of silence rather than of not finishing, because a stream's limit
        // starts again with each output.
        QCOMPARE(stream->error(),
                 LLMError::network(QStringLiteral("The Claude CLI sent nothing for 0.2 seconds and was stopped.")));
        QTRY_VERIFY(processGone(firstRunPid(fake)));
    }

    void aStreamsTimeLimitCountsFromTheLastOutput()
    {
        // Each pause is well inside the limit; all of them together are not.
        FakeClaude fake;
        // The three pauses add up to 0.9 seconds, over the limit of 0.8, but no single silence is
        // much longer than 0.3. A limit on the whole run would stop this tool before its result.
        for (const QByteArray &piece : {QByteArray("a"), QByteArray("b"), QByteArray("c")})
            fake.print(textLine(piece)).pause(0.3);
        fake.print(resultJson("abc") + '\n');
        ClaudeCLITransport transport(fake.setup());
        std::unique_ptr<LLMStream> stream = streamOf(transport, limited(0.8));
        QCOMPARE(streamedText(drainStream(*stream)), QStringLiteral("abc"));
        QCOMPARE(stream->error(), std::nullopt);
    }

    // A tool that goes quiet mid-reply is stopped by the client's silence
    // limit long before its own limit of the whole run: what it printed
    // stands and the stream ends as stalled.
    void theClientStopsAToolThatGoesQuiet()
    {
        FakeClaude fake;
        fake.print(textLine("first")).hang();
        ApiClientHarness harness;
        // With no stored preference the client uses its default, the command line route set on the
        // next line.
        harness.preferences.remove(QString::fromLatin1(llmTransportPreferenceKey));
        harness.client.setCommandLineRoute(std::make_unique<ClaudeCLITransport>(fake.setup()));
        // The request has no timeout of its own, so the transport would wait 600 seconds; the
        // client's limit of 1 second comes first.
        harness.client.setStreamSilenceLimit(std::chrono::seconds(1));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(transportRequest());
        QCOMPARE(streamedText(drainStream(*stream)), QStringLiteral("first"));
        // The error carries the client's limit in seconds and differs from the network error the
        // transport gives for its own limit.
        QCOMPARE(stream->error(), LLMError::stalled(1));
        QTRY_VERIFY(processGone(firstRunPid(fake)));
    }

    void droppingTheStreamStopsTheTool()
    {
        FakeClaude fake;
        fake.print(textLine("first")).hang();
        ClaudeCLITransport transport(fake.setup());
        std::unique_ptr<LLMStream> stream = streamOf(transport, transportRequest());
        // The spy is set up before the event loop runs again to bring in the tool's output, and
        // the wait makes sure that the tool is in the middle of its reply.
        QSignalSpy events(stream.get(), &LLMStream::eventsAvailable);
        QVERIFY(events.wait());
        // Nothing is cancelled by name; destroying the reader's end has to be enough to stop the
        // process.
        stream.reset();
        QTRY_VERIFY(processGone(firstRunPid(fake)));
    }

    void theClientTakesTheCommandLineRouteByDefault()
    {
        FakeClaude fake;
        // One script serves both calls below, since each launch plays it from the start. The line
        // feed at the end does no harm to the whole reply.
        fake.print(resultJson("through the tool") + '\n');
        ApiClientHarness harness;
        harness.preferences.remove(QString::fromLatin1(llmTransportPreferenceKey));
        harness.client.setCommandLineRoute(std::make_unique<ClaudeCLITransport>(fake.setup()));

        QCOMPARE(awaitResponse(harness.client.sendMessage(transportRequest())).content.at(0).text,
                 QStringLiteral("through the tool"));
        std::unique_ptr<LLMStream> stream = harness.client.streamMessage(transportRequest());
        // The output has no text lines, so the stop event stands alone: a result's text isn't
        // turned into text events.
        QCOMPARE(drainStream(*stream),
                 std::vector{
                     AnthropicStreamEvent::messageStop(AnthropicResponse::Usage{10, 2, std::nullopt, std::nullopt})});
        QCOMPARE(stream->error(), std::nullopt);
        QCOMPARE(fake.runs().size(), 2);
        QCOMPARE(fake.runs().at(1).arguments, detail::claudeCLI::arguments(transportRequest(), true));
        // The harness's server saw no request, so neither call went out by the other route.
        QVERIFY(harness.server.requests().isEmpty());
    }

private:
    // create() gives two ends: the transport writes events into the feed, and the test reads them
    // from the stream. The explicit move is needed because a name from a structured binding isn't
    // moved on return by itself, and a unique_ptr can't be copied.
    static std::unique_ptr<LLMStream> streamOf(ClaudeCLITransport &transport, const AnthropicRequest &streamed)
    {
        auto [stream, feed] = LLMStream::create();
        transport.streamMessage(streamed, feed);
        return std::move(stream);
    }
};

// No display is needed, but the application object is: waiting for replies, streams and processes
// relies on its event loop.
QTEST_GUILESS_MAIN(TestCliTransport)
#include "tst_cli_transport.moc"
