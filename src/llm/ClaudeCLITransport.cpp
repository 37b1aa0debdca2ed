/*
 * Turns a model request into one run of the command-line tool and the tool's JSON back into a
 * response. The request becomes an argument list and a prompt text; makeProcess then finds the
 * tool, checks the arguments and prepares the folder and environment. A whole run gives a future
 * whose bytes parseResult reads, while a streamed run writes to the caller's feed. Problems found
 * before the launch are thrown as LLMError and turned into a failed future or feed at the public
 * methods.
 */
#include "llm/ClaudeCLITransport.h"

#include "llm/ClaudeCLITransport_p.h"

#include "core/JsonRead.h"
#include "core/Uuid.h"
#include "llm/ClaudeCLIStreamRun.h"
#include "llm/ClaudeCLIWholeRun.h"
#include "llm/MappedFuture.h"
#include "llm/PrivateFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>

#include <unistd.h>

namespace scrivet {

namespace {

const QString blankLine = QStringLiteral("\n\n");
constexpr qsizetype unreadableOutputLimit = 400;

QString withoutTrailingSlash(QString path)
{
    // A home folder of "/" becomes empty, so that appending "/.local/bin/claude" still gives a
    // path with a single leading slash.
    while (path.endsWith(u'/'))
        path.chop(1);
    return path;
}

QString defaultWorkingFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime + QStringLiteral("/scrivet-claude-cli");
    // The temporary folder is shared between users, so the effective user id keeps their folders
    // apart: user 1000 gets a name ending in "-1000".
    return QDir::tempPath() + QStringLiteral("/scrivet-claude-cli-") + QString::number(::geteuid());
}

QStringList candidateLocations(const ClaudeCLITransport::Setup &setup)
{
    // The order is the preference: a copy in the user's home wins over one installed for the whole
    // system.
    return {
        setup.homeFolder + QStringLiteral("/.local/bin/claude"),
        setup.homeFolder + QStringLiteral("/.claude/local/claude"),
        setup.systemRoot + QStringLiteral("/opt/homebrew/bin/claude"),
        setup.systemRoot + QStringLiteral("/usr/local/bin/claude"),
    };
}

QProcessEnvironment toolEnvironment(const ClaudeCLITransport::Setup &setup)
{
    QProcessEnvironment environment = setup.environment;
    // Replaces the inherited search path rather than extending it, so what the tool finds does not
    // depend on how the application was started.
    environment.insert(QStringLiteral("PATH"),
                       setup.homeFolder +
                           QStringLiteral("/.local/bin:/opt/homebrew/bin:"
                                          "/usr/local/bin:/usr/bin:/bin:"
                                          "/usr/sbin:/sbin"));
    environment.insert(QStringLiteral("HOME"), setup.homeFolder);
    // keys() returns a list of its own, which makes it possible to remove entries while looping.
    // An API key or session variable of the surrounding environment is thus not passed on to the
    // tool.
    for (const QString &name : environment.keys()) {
        if (name == u"ANTHROPIC_API_KEY" || name.startsWith(u"CLAUDECODE") || name.startsWith(u"CLAUDE_CODE_"))
            environment.remove(name);
    }
    return environment;
}

QString argumentName(const QString &flag)
{
    if (flag == u"--system-prompt")
        return QStringLiteral("The system prompt");
    if (flag == u"--json-schema")
        return QStringLiteral("The output schema");
    return QStringLiteral("An argument");
}

// Linux refuses to start a program with an argument over its limit, and
// says only "Argument list too long".
void checkArgumentLengths(const QStringList &arguments)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        // The limit counts UTF-8 bytes, not characters: 131071 bytes pass, 131072 do not, and
        // 70000 two-byte characters make 140000 bytes and are refused.
        if (arguments[i].toUtf8().size() < ClaudeCLITransport::argumentByteLimit)
            continue;
        // The flag before an overlong value says what the value is, which lets the message name it
        // in the user's terms.
        throw LLMError::badRequest(argumentName(i > 0 ? arguments[i - 1] : QString()) +
                                   QStringLiteral(" is too long for the Claude CLI, which takes at most 128 KiB "
                                                  "in one argument. Switch Settings → Model calls to the "
                                                  "Anthropic API for this request."));
    }
}

QString joinedText(const std::vector<AnthropicContentBlock> &blocks)
{
    QStringList texts;
    for (const AnthropicContentBlock &block : blocks)
        texts.append(block.text);
    return texts.join(blankLine);
}

// The first bytes of unreadable output, for the diagnostic detail; a cut
// inside a character is moved back to the character's start.
QString outputExcerpt(const QByteArray &output)
{
    QByteArray excerpt = output.left(unreadableOutputLimit);
    // A UTF-8 character has at most four bytes, so a cut leaves at most three bytes of a broken
    // one. If a three-byte character starts at offset 398, two bytes are chopped and 398 remain.
    // Output that was not cut is not shortened, and bytes that are still invalid give an empty
    // excerpt.
    const qsizetype shortest = output.size() > unreadableOutputLimit ? excerpt.size() - 3 : excerpt.size();
    while (excerpt.size() > shortest && !excerpt.isValidUtf8())
        excerpt.chop(1);
    return excerpt.isValidUtf8() ? QString::fromUtf8(excerpt) : QString();
}

} // namespace

ClaudeCLITransport::Setup ClaudeCLITransport::Setup::system()
{
    // The values follow the order of Setup's fields, so moving a field there means moving it here;
    // the grace period keeps its default.
    return {withoutTrailingSlash(QDir::homePath()), QString(), defaultWorkingFolder(),
            QProcessEnvironment::systemEnvironment()};
}

ClaudeCLITransport::ClaudeCLITransport(Setup setup, QObject *parent) : QObject(parent), m_setup(std::move(setup))
{
}

ClaudeCLITransport::~ClaudeCLITransport() = default;

std::optional<QString> ClaudeCLITransport::findExecutable(const Setup &setup)
{
    for (const QString &location : candidateLocations(setup)) {
        const QFileInfo file(location);
        // A folder can carry the executable permission too, hence the test for a file. A file
        // without that permission is passed over and the next location tried.
        if (file.isFile() && file.isExecutable())
            return location;
    }
    return std::nullopt;
}

std::unique_ptr<QProcess> ClaudeCLITransport::makeProcess(const QStringList &arguments) const
{
    // Looked up for each call, so a tool installed or removed while the application runs is
    // noticed.
    const std::optional<QString> tool = findExecutable(m_setup);
    if (!tool)
        throw LLMError::toolMissing();
    checkArgumentLengths(arguments);
    // Done after the other checks, so a call that fails them does not touch the folder. The
    // returned text describes the problem; no value means the folder is ready.
    if (const std::optional<QString> problem = ensurePrivateFolder(m_setup.workingFolder))
        throw LLMError::network(QStringLiteral("Couldn't prepare a private working folder for the Claude CLI: ") +
                                *problem);
    auto process = std::make_unique<QProcess>();
    process->setProgram(*tool);
    process->setArguments(arguments);
    process->setWorkingDirectory(m_setup.workingFolder);
    process->setProcessEnvironment(toolEnvironment(m_setup));
    return process;
}

QStringList detail::claudeCLI::arguments(const AnthropicRequest &request, bool streamed)
{
    // The conversation is not among the arguments: it goes to standard input, where the limit on a
    // single argument does not apply. The system prompt and the schema are arguments and do fall
    // under it.
    QStringList arguments{
        QStringLiteral("-p"),
        QStringLiteral("--model"),
        request.model(),
        QStringLiteral("--tools"),
        QString(),
        QStringLiteral("--setting-sources"),
        QString(),
        QStringLiteral("--strict-mcp-config"),
        QStringLiteral("--disable-slash-commands"),
        QStringLiteral("--no-session-persistence"),
    };
    // Partial messages bring the "stream_event" lines from which the parser takes its text deltas;
    // without them text would not arrive piece by piece.
    if (streamed)
        arguments << QStringLiteral("--output-format") << QStringLiteral("stream-json") << QStringLiteral("--verbose")
                  << QStringLiteral("--include-partial-messages");
    else
        arguments << QStringLiteral("--output-format") << QStringLiteral("json");
    const QString system = joinedText(request.system().value_or(std::vector<AnthropicContentBlock>{}));
    if (!system.isEmpty())
        arguments << QStringLiteral("--system-prompt") << system;
    if (const auto &config = request.outputConfig) {
        if (config->effort)
            arguments << QStringLiteral("--effort") << *config->effort;
        if (config->format)
            arguments << QStringLiteral("--json-schema") << config->format->schema.compactJSONString();
    }
    return arguments;
}

QString detail::claudeCLI::prompt(const AnthropicRequest &request)
{
    const std::vector<AnthropicMessage> &messages = request.messages();
    // A single message is sent as it stands, without headings. With "Hi", "Hello" and "Why?", the
    // first two are listed under [USER] and [ASSISTANT] and "Why?" follows the closing
    // instruction.
    if (messages.size() == 1)
        return joinedText(messages.front().content);
    QStringList lines{QStringLiteral("The conversation so far:"), QString()};
    // Written as an addition because size() is unsigned: size() - 1 would wrap around for an empty
    // list.
    for (std::size_t i = 0; i + 1 < messages.size(); ++i) {
        lines << (messages[i].role == AnthropicMessage::Role::user ? QStringLiteral("[USER]")
                                                                   : QStringLiteral("[ASSISTANT]"))
              << joinedText(messages[i].content) << QString();
    }
    lines << QStringLiteral("Respond, as the assistant, to this latest user message:")
          << (messages.empty() ? QString() : joinedText(messages.back().content));
    return lines.join(u'\n');
}

double detail::claudeCLI::timeLimit(const AnthropicRequest &request)
{
    return request.timeout.value_or(ClaudeCLITransport::defaultTimeLimitSeconds);
}

QFuture<QByteArray> ClaudeCLITransport::run(const QStringList &arguments, const QString &prompt, double timeoutSeconds)
{
    try {
        return ClaudeCLIWholeRun::start(makeProcess(arguments), prompt.toUtf8(), timeoutSeconds,
                                        m_setup.killGraceSeconds, this);
    } catch (const LLMError &error) {
        // Callers thus meet a failed preparation in the same place as a failed run, in the future.
        return QtFuture::makeExceptionalFuture<QByteArray>(std::make_exception_ptr(error));
    }
}

AnthropicResponse detail::claudeCLI::parseResult(const QByteArray &output, const QString &model)
{
    const QJsonDocument document = QJsonDocument::fromJson(output);
    if (!document.isObject())
        throw LLMError::decodingFailed(QStringLiteral("Claude CLI returned no JSON: ") + outputExcerpt(output));
    const QJsonObject result = document.object();
    // Checked before the fields are read, because an error object can carry its message in
    // "result", which would otherwise pass for the model's answer.
    if (std::optional<LLMError> error = resultError(result))
        throw *error;
    AnthropicResponse response;
    response.id = json::lenientString(result, QStringLiteral("session_id")).value_or(uuidText(newUuid()));
    response.type = QStringLiteral("message");
    response.role = QStringLiteral("assistant");
    response.model = model;
    response.content = {
        AnthropicContentBlock::textBlock(json::lenientString(result, QStringLiteral("result")).value_or(QString()))};
    response.stopReason =
        json::lenientString(result, QStringLiteral("stop_reason")).value_or(QStringLiteral("end_turn"));
    response.usage = parseUsage(json::lenientObject(result, QStringLiteral("usage")));
    return response;
}

std::optional<AnthropicResponse::Usage> detail::claudeCLI::parseUsage(const std::optional<QJsonObject> &usage)
{
    if (!usage)
        return std::nullopt;
    // Missing token counts become 0, while missing cache counts stay absent: an object with just
    // 12 input tokens gives 12, 0 and two empty values.
    return AnthropicResponse::Usage{
        json::lenientInteger(*usage, QStringLiteral("input_tokens")).value_or(0),
        json::lenientInteger(*usage, QStringLiteral("output_tokens")).value_or(0),
        json::lenientInteger(*usage, QStringLiteral("cache_creation_input_tokens")),
        json::lenientInteger(*usage, QStringLiteral("cache_read_input_tokens")),
    };
}

std::optional<LLMError> detail::claudeCLI::resultError(const QJsonObject &result)
{
    const QJsonValue isError = result.value(QStringLiteral("is_error"));
    // A missing flag, or one that is not a JSON boolean, such as the text "true", counts as no
    // error.
    if (!isError.isBool() || !isError.toBool())
        return std::nullopt;
    // The most telling text comes first: the result, then the subtype, then a fixed phrase.
    const QString reason =
        json::lenientString(result, QStringLiteral("result"))
            .value_or(json::lenientString(result, QStringLiteral("subtype")).value_or(QStringLiteral("unknown error")));
    return LLMError::server(1, QStringLiteral("Claude CLI: ") + reason);
}

QFuture<AnthropicResponse> ClaudeCLITransport::sendMessage(const AnthropicRequest &request)
{
    using namespace detail::claudeCLI;
    // The model name is copied into the callback, since the request is a reference that may be
    // gone when the tool ends.
    return mappedFuture(run(arguments(request, false), prompt(request), timeLimit(request)), this,
                        [model = request.model()](const QByteArray &output) { return parseResult(output, model); });
}

void ClaudeCLITransport::streamMessage(const AnthropicRequest &request, LLMStreamFeed feed)
{
    // Just the preparation throws LLMError here; once launched, the run reports its failures to
    // the feed itself.
    try {
        ClaudeCLIStreamRun::start(makeProcess(detail::claudeCLI::arguments(request, true)),
                                  detail::claudeCLI::prompt(request).toUtf8(), detail::claudeCLI::timeLimit(request),
                                  m_setup.killGraceSeconds, feed, this);
    } catch (const LLMError &error) {
        feed.fail(error);
    }
}

} // namespace scrivet
