// The fake `claude` tool choosing the script of each run by a phrase of its
// standard input.

#include "Awaiting.h"
#include "FakeClaude.h"

#include <QProcess>
#include <QTest>
#include <memory>
#include <vector>

using namespace scrivet;
using namespace Qt::StringLiterals;

namespace {

QString toolPath(const FakeClaude &fake)
{
    return fake.homeFolder() + QStringLiteral("/.local/bin/claude");
}

std::unique_ptr<QProcess> start(const FakeClaude &fake, const QByteArray &input,
                                const QStringList &arguments = {QStringLiteral("-p")})
{
    auto process = std::make_unique<QProcess>();
    process->start(toolPath(fake), arguments);
    process->write(input);
    process->closeWriteChannel();
    return process;
}

// What one run printed for `input`.
QByteArray runWith(const FakeClaude &fake, const QByteArray &input,
                   const QStringList &arguments = {QStringLiteral("-p")})
{
    const std::unique_ptr<QProcess> process = start(fake, input, arguments);
    if (!process->waitForFinished(10000))
        return "(still running)";
    return process->readAllStandardOutput();
}

QByteArray fakeResultJson(const QByteArray &text)
{
    return "{\"type\":\"result\",\"subtype\":\"success\",\"is_error\":false,\"result\":\"" + text +
        "\",\"session_id\":\"session-1\",\"usage\":{\"input_tokens\":10,\"output_tokens\":2}}";
}

// The text of the tool's answer to one whole request.
QString answer(ClaudeCLITransport &transport, const QString &system, const QString &text)
{
    const AnthropicRequest request(u"claude-opus-4-7"_s, 256, std::vector{AnthropicContentBlock::textBlock(system)},
                                   {AnthropicMessage::userText(text)});
    QFuture<AnthropicResponse> future = transport.sendMessage(request);
    if (!awaitFuture(future))
        return u"(no answer)"_s;
    try {
        return future.result().content.at(0).text;
    } catch (...) {
        return u"(failed)"_s;
    }
}

} // namespace

class FakeClaudeTest : public QObject {
    Q_OBJECT

private slots:
    void successiveRunsAnswerByPhrase()
    {
        FakeClaude fake;
        fake.print("default\n");
        fake.whenInputContains("opener").print("the opener\n");
        fake.whenInputContains("turn", 2).print("turn A\n");
        fake.whenInputContains("turn").print("turn B\n");
        fake.otherwise().print("and more\n");
        QCOMPARE(runWith(fake, "Write the opener, please."), QByteArray("the opener\n"));
        QCOMPARE(runWith(fake, "turn 1"), QByteArray("turn A\n"));
        QCOMPARE(runWith(fake, "turn 2"), QByteArray("turn A\n"));
        QCOMPARE(runWith(fake, "turn 3"), QByteArray("turn B\n"));
        // Every phrase used up: the first script, with the steps added after
        // otherwise().
        QCOMPARE(runWith(fake, "turn 4"), QByteArray("default\nand more\n"));
        QCOMPARE(runWith(fake, "the opener again"), QByteArray("default\nand more\n"));
        const QList<FakeClaude::Run> runs = fake.runs();
        QCOMPARE(runs.size(), 6);
        QCOMPARE(runs.at(0).phrase, QByteArray("opener"));
        QCOMPARE(runs.at(3).phrase, QByteArray("turn"));
        QCOMPARE(runs.at(4).phrase, QByteArray());
        QCOMPARE(runs.at(2).input, QByteArray("turn 2"));
    }

    void alwaysAndUnreadInput()
    {
        FakeClaude fake;
        fake.print("first script\n");
        fake.whenInputContains("audit", FakeClaude::always).print("audit\n").exitWith(3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(runWith(fake, "run the audit"), QByteArray("audit\n"));
        const std::unique_ptr<QProcess> process = start(fake, "audit");
        QVERIFY(process->waitForFinished(10000));
        QCOMPARE(process->exitCode(), 3);

        // Unread input matches nothing; the system prompt still does.
        FakeClaude unread;
        unread.leaveInputUnread().print("first script\n");
        unread.whenInputContains("audit", FakeClaude::always).print("audit\n");
        QCOMPARE(runWith(unread, "run the audit"), QByteArray("first script\n"));
        QCOMPARE(runWith(unread, "x", {u"-p"_s, u"--system-prompt"_s, u"You audit drafts."_s}), QByteArray("audit\n"));
    }

    // The phrase is looked for in the system prompt as well as the input;
    // other arguments do not count.
    void theSystemPromptChoosesToo()
    {
        FakeClaude fake;
        fake.print("default\n");
        fake.whenInputContains("harvest", FakeClaude::always).print("harvest\n");
        QCOMPARE(runWith(fake, "Go.", {u"-p"_s, u"--system-prompt"_s, u"Write the harvest as JSON."_s}),
                 QByteArray("harvest\n"));
        QCOMPARE(runWith(fake, "Go.", {u"-p"_s, u"--model"_s, u"harvest"_s, u"--system-prompt"_s, u"Be brief."_s}),
                 QByteArray("default\n"));
    }

    // Through the transport, successive calls get their own answers.
    void successiveTransportCallsAnswerDifferently()
    {
        FakeClaude fake;
        fake.print(fakeResultJson("stray"));
        fake.whenInputContains("quality signal", FakeClaude::always).print(fakeResultJson("signal"));
        fake.whenInputContains("first turn").print(fakeResultJson("opener"));
        fake.whenInputContains("second turn").print(fakeResultJson("follow-up"));
        ClaudeCLITransport transport(fake.setup());
        QCOMPARE(answer(transport, u"Mentor."_s, u"The second turn."_s), u"follow-up"_s);
        QCOMPARE(answer(transport, u"Give the quality signal."_s, u"Draft."_s), u"signal"_s);
        QCOMPARE(answer(transport, u"Mentor."_s, u"The first turn."_s), u"opener"_s);
        QCOMPARE(answer(transport, u"Mentor."_s, u"The first turn again."_s), u"stray"_s);
        QCOMPARE(answer(transport, u"Give the quality signal."_s, u"Draft two."_s), u"signal"_s);
    }

    // The phrase is matched as it is written: quotes, stars, brackets,
    // dollars and line breaks are plain characters.
    void phrasesAreLiteral_data()
    {
        QTest::addColumn<QByteArray>("phrase");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<bool>("matches");
        QTest::newRow("quotes and spaces")
            << QByteArray("the \"quiet\" 'room'") << QByteArray("in the \"quiet\" 'room' now") << true;
        QTest::newRow("star is no wildcard") << QByteArray("a*b") << QByteArray("a long b") << false;
        QTest::newRow("star itself") << QByteArray("a*b") << QByteArray("x a*b y") << true;
        QTest::newRow("brackets") << QByteArray("[ab]") << QByteArray("a") << false;
        QTest::newRow("dollar") << QByteArray("$HOME") << QByteArray("cost: $HOME!") << true;
        QTest::newRow("across lines") << QByteArray("end.\nNext") << QByteArray("The end.\nNext part") << true;
        QTest::newRow("letter case") << QByteArray("Opener") << QByteArray("opener") << false;
    }

    void phrasesAreLiteral()
    {
        QFETCH(QByteArray, phrase);
        QFETCH(QByteArray, input);
        QFETCH(bool, matches);
        FakeClaude fake;
        fake.print("no\n");
        fake.whenInputContains(phrase).print("yes\n");
        QCOMPARE(runWith(fake, input), matches ? QByteArray("yes\n") : QByteArray("no\n"));
    }

    // Runs at the same time never share a use.
    void simultaneousRunsClaimEachUseOnce()
    {
        FakeClaude fake;
        fake.print("spare\n");
        fake.whenInputContains("reading", 2).print("used\n");
        std::vector<std::unique_ptr<QProcess>> processes;
        for (int i = 0; i < 6; ++i)
            processes.push_back(start(fake, "a voice reading"));
        int used = 0;
        for (const auto &process : processes) {
            QVERIFY(process->waitForFinished(10000));
            const QByteArray output = process->readAllStandardOutput();
            QVERIFY2(output == "used\n" || output == "spare\n", output.constData());
            used += output == "used\n";
        }
        QCOMPARE(used, 2);
    }
};

QTEST_MAIN(FakeClaudeTest)
#include "tst_fake_claude.moc"
