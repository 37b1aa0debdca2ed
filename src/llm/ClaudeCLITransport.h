#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "llm/ClaudeCLIStreamParser.h"
#include "llm/LLMError.h"
#include "llm/LLMRoute.h"
#include "llm/LLMStream.h"

#include <QFuture>
#include <QJsonObject>
#include <QObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <memory>
#include <optional>

class QProcess;

namespace scrivet {

// The model route through the locally installed `claude` command-line tool:
// one run of the tool per call, in a private working folder with a cleaned
// environment, the request turned into arguments and a prompt on standard
// input, and the tool's JSON or stream-JSON output turned into the client's
// responses and stream events. Lives on the main thread; runs that are still
// going when it is destroyed are stopped.
class ClaudeCLITransport final : public QObject, public LLMRoute {
    Q_OBJECT

public:
    using StreamParser = ClaudeCLIStreamParser;

    // Where the route looks for the tool and what it hands it. `system()`
    // describes this machine and user; tests point it at temporary folders.
    struct Setup {
        // The user's home folder, without a trailing slash.
        QString homeFolder;
        // Put in front of the fixed system locations of the tool; empty on a
        // real machine.
        QString systemRoot;
        // The private folder the tool runs in, made when first needed.
        QString workingFolder;
        // The environment the tool's environment is made from.
        QProcessEnvironment environment;
        // How long a stopped tool has to end before it is killed.
        double killGraceSeconds = 5.0;

        static Setup system();
    };

    // The limit of a run when the request has no `timeout`: the whole run,
    // or, when streamed, the silence between two pieces of output.
    static constexpr double defaultTimeLimitSeconds = 600.0;
    // Linux refuses a single argument of this many bytes or more (with its
    // terminating zero byte it would exceed 128 KiB).
    static constexpr qsizetype argumentByteLimit = 131072;

    explicit ClaudeCLITransport(Setup setup = Setup::system(), QObject *parent = nullptr);
    ~ClaudeCLITransport() override;

    // The tool at the first of its fixed locations that holds an executable
    // file; the search path is not consulted.
    static std::optional<QString> findExecutable(const Setup &setup = Setup::system());
    // A process for the tool with `arguments`, its environment and working
    // folder, not yet started. Raises LLMError: `network` when the tool is
    // missing or the working folder cannot be made private, `badRequest` for
    // an argument longer than Linux accepts.
    std::unique_ptr<QProcess> makeProcess(const QStringList &arguments) const;

    static QStringList arguments(const AnthropicRequest &request, bool streamed);
    // The text written to the tool's standard input.
    static QString prompt(const AnthropicRequest &request);
    // The request's `timeout`, else the default limit.
    static double timeLimit(const AnthropicRequest &request);

    // Runs the tool once and gives all of its standard output. Cancelling
    // the returned future stops the tool.
    QFuture<QByteArray> run(const QStringList &arguments, const QString &prompt, double timeoutSeconds);
    // The response in the output of a whole run; raises LLMError.
    static AnthropicResponse parseResult(const QByteArray &output, const QString &model);
    // Starts a streamed run that feeds `feed`, which it finishes; the tool is
    // stopped when the consumer drops or cancels the stream.
    void stream(const AnthropicRequest &request, LLMStreamFeed feed);
    static std::optional<AnthropicResponse::Usage> parseUsage(const std::optional<QJsonObject> &usage);

    // Readers of the tool's output, shared with the stream parser. A member
    // of the wrong JSON type counts as missing.
    static std::optional<qint64> integerMember(const QJsonObject &object, const QString &key);
    static std::optional<QJsonObject> objectMember(const QJsonObject &object, const QString &key);
    // The error a result object reports ("is_error" true), else nothing.
    static std::optional<LLMError> resultError(const QJsonObject &result);

    QFuture<AnthropicResponse> sendMessage(const AnthropicRequest &request) override;
    void streamMessage(const AnthropicRequest &request, LLMStreamFeed feed) override;

private:
    Setup m_setup;
};

} // namespace scrivet
