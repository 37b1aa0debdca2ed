#pragma once

#include "llm/LLMError.h"

#include <QString>
#include <exception>
#include <optional>

namespace scrivet {

// Why the mode prelude could not resolve a mode. It has no sentence for the
// writer: the Concept room falls back to narrative and only logs it.
class DiscoveryPreludeError {
public:
    enum class Kind { transport, parseFailed };

    // The model call failed; carries the client's error unchanged.
    static DiscoveryPreludeError transport(LLMError error) { return {Kind::transport, std::move(error), {}}; }
    // The reply holds no mode tag: "missing <mode> tag in: " and the trimmed
    // reply.
    static DiscoveryPreludeError parseFailed(QString message)
    {
        return {Kind::parseFailed, std::nullopt, std::move(message)};
    }
    // The failure of a resolveMode future as this error: an LLMError becomes
    // `transport`. Throws any other failure again.
    static DiscoveryPreludeError fromFailure(std::exception_ptr failure);

    Kind kind() const { return m_kind; }
    // The client's error of `transport`.
    const std::optional<LLMError> &transportError() const { return m_transportError; }
    // The message of `parseFailed`; empty for `transport`.
    const QString &message() const { return m_message; }

    // For the log, without the reply, which may quote the writer: the kind,
    // the client's sentence for `transport`, and for `parseFailed` the
    // reply's length and a short keyed hash of it.
    QString detail() const;

    friend bool operator==(const DiscoveryPreludeError &, const DiscoveryPreludeError &) = default;

private:
    DiscoveryPreludeError(Kind kind, std::optional<LLMError> transportError, QString message)
        : m_kind(kind)
        , m_transportError(std::move(transportError))
        , m_message(std::move(message))
    {
    }

    Kind m_kind;
    std::optional<LLMError> m_transportError;
    QString m_message;
};

} // namespace scrivet
