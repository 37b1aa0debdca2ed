#pragma once

#include <QString>

namespace scrivet {

// Every way a model call can fail, on either route. `description()` is the
// full sentence shown wherever a failure's description is shown;
// `userMessageForLLMError` gives the short sentence under a conversation.
class LLMError {
public:
    enum class Case {
        unauthorized,
        rateLimited,
        overloaded,
        badRequest,
        server,
        decodingFailed,
        streamProtocol,
        network,
        missingAPIKey,
        cancelled,
    };

    static LLMError unauthorized(QString message) { return {Case::unauthorized, 0, std::move(message)}; }
    static LLMError rateLimited(QString message) { return {Case::rateLimited, 0, std::move(message)}; }
    static LLMError overloaded(QString message) { return {Case::overloaded, 0, std::move(message)}; }
    static LLMError badRequest(QString message) { return {Case::badRequest, 0, std::move(message)}; }
    static LLMError server(int status, QString message) { return {Case::server, status, std::move(message)}; }
    static LLMError decodingFailed(QString detail) { return {Case::decodingFailed, 0, std::move(detail)}; }
    static LLMError streamProtocol(QString detail) { return {Case::streamProtocol, 0, std::move(detail)}; }
    static LLMError network(QString message) { return {Case::network, 0, std::move(message)}; }
    static LLMError missingAPIKey() { return {Case::missingAPIKey, 0, {}}; }
    static LLMError cancelled() { return {Case::cancelled, 0, {}}; }

    Case kind() const { return m_case; }
    // The status of `server`; 0 for every other case.
    int status() const { return m_status; }
    // The message or detail the case carries; empty for the two without one.
    const QString &message() const { return m_message; }

    QString description() const;
    // The case name and its values, strings quoted: `server(500, "boom")`.
    QString debugDescription() const;

    friend bool operator==(const LLMError &, const LLMError &) = default;

private:
    LLMError(Case kind, int status, QString message) : m_case(kind), m_status(status), m_message(std::move(message)) {}

    Case m_case;
    int m_status;
    QString m_message;
};

QString userMessageForLLMError(const LLMError &error);

} // namespace scrivet
