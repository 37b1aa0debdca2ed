#pragma once

#include <QString>

namespace scrivet {

// Every way a model call can fail, on either route. `description()` is the
// full sentence shown wherever a failure's description is shown, `detail()`
// the line for the log; `userMessageForLLMError` gives the short sentence
// under a conversation.
class LLMError {
public:
    enum class Kind {
        unauthorized,
        rateLimited,
        overloaded,
        badRequest,
        server,
        decodingFailed,
        streamProtocol,
        network,
        missingAPIKey,
        // The command-line route's tool is not installed: no retry can help;
        // the writer installs it or switches the route in Settings.
        toolMissing,
        cancelled,
        // A streamed reply sent nothing at all, on either route, for longer
        // than the client's silence limit and was stopped.
        stalled,
    };

    static LLMError unauthorized(QString message) { return {Kind::unauthorized, 0, std::move(message)}; }
    static LLMError rateLimited(QString message) { return {Kind::rateLimited, 0, std::move(message)}; }
    static LLMError overloaded(QString message) { return {Kind::overloaded, 0, std::move(message)}; }
    static LLMError badRequest(QString message) { return {Kind::badRequest, 0, std::move(message)}; }
    static LLMError server(int status, QString message) { return {Kind::server, status, std::move(message)}; }
    static LLMError decodingFailed(QString detail) { return {Kind::decodingFailed, 0, std::move(detail)}; }
    static LLMError streamProtocol(QString detail) { return {Kind::streamProtocol, 0, std::move(detail)}; }
    static LLMError network(QString message) { return {Kind::network, 0, std::move(message)}; }
    static LLMError missingAPIKey() { return {Kind::missingAPIKey, 0, {}}; }
    static LLMError toolMissing() { return {Kind::toolMissing, 0, {}}; }
    static LLMError cancelled() { return {Kind::cancelled, 0, {}}; }
    static LLMError stalled(int silentSeconds) { return {Kind::stalled, silentSeconds, {}}; }

    Kind kind() const { return m_kind; }
    // The status of `server`, the silent seconds of `stalled`; 0 for every
    // other case.
    int status() const { return m_status; }
    // The message or detail the case carries; empty for the cases without one.
    const QString &message() const { return m_message; }

    // The sentence a screen shows.
    QString description() const;
    // For the log: the kind's name and its values, strings quoted:
    // `server(500, "boom")`.
    QString detail() const;

    friend bool operator==(const LLMError &, const LLMError &) = default;

private:
    LLMError(Kind kind, int status, QString message) : m_kind(kind), m_status(status), m_message(std::move(message)) { }

    Kind m_kind;
    int m_status;
    QString m_message;
};

QString userMessageForLLMError(const LLMError &error);

} // namespace scrivet
