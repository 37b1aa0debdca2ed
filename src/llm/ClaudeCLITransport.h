#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "llm/LLMError.h"
#include "llm/LLMRoute.h"
#include "llm/LLMStream.h"

#include <QFuture>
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
    // Runs the tool once and gives all of its standard output. Cancelling
    // the returned future stops the tool. Fails with LLMError.
    QFuture<QByteArray> run(const QStringList &arguments, const QString &prompt, double timeoutSeconds);

    QFuture<AnthropicResponse> sendMessage(const AnthropicRequest &request) override;
    void streamMessage(const AnthropicRequest &request, LLMStreamFeed feed) override;

private:
    // A process for the tool with `arguments`, its environment and working
    // folder, not yet started. Throws LLMError: `network` when the tool is
    // missing or the working folder cannot be made private, `badRequest` for
    // an argument longer than Linux accepts.
    std::unique_ptr<QProcess> makeProcess(const QStringList &arguments) const;

    Setup m_setup;
};

} // namespace scrivet
