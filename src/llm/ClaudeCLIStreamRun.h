#pragma once

#include "llm/ClaudeCLIProcessRun.h"
#include "llm/ClaudeCLIStreamParser.h"
#include "llm/LLMStream.h"

namespace scrivet {

// A run of the tool in "stream-json" form, feeding a stream as its lines
// arrive. The stream is finished exactly once: at the tool's result line (a
// tool that lingers after it is stopped quietly) or at the run's end. A tool
// that exits cleanly before its result line was cut short: what arrived
// stands and the stream ends without its stop event; one that printed nothing
// readable ends it with `decodingFailed`. Dropping or cancelling the stream
// stops the tool.
class ClaudeCLIStreamRun final : public ClaudeCLIProcessRun {
    Q_OBJECT

public:
    // Launches at once. `silenceLimitSeconds` bounds the time between two
    // pieces of output. The run belongs to `parent` until it ends.
    static void start(std::unique_ptr<QProcess> process, const QByteArray &prompt, double silenceLimitSeconds,
                      double killGraceSeconds, LLMStreamFeed feed, QObject *parent);

private:
    ClaudeCLIStreamRun(std::unique_ptr<QProcess> process, double silenceLimitSeconds, double killGraceSeconds,
                       LLMStreamFeed feed, QObject *parent);
    ~ClaudeCLIStreamRun() override;

    void outputArrived(const QByteArray &bytes) override;
    void ended(int exitCode, QProcess::ExitStatus exitStatus) override;
    void launchFailed(const LLMError &error) override;
    void deliver(const std::vector<AnthropicStreamEvent> &events);

    LLMStreamFeed m_feed;
    ClaudeCLIStreamParser m_parser;
    bool m_delivered = false;
};

} // namespace scrivet
