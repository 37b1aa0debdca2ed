#pragma once

#include "llm/LLMError.h"
#include "model/project/Mode.h"

#include <QString>
#include <exception>
#include <optional>

namespace scrivet {

// Why the per-turn quality layer gave no signal. It has no sentence for the writer: it is never
// shown, and the interview goes on without the signal.
class PerTurnQualityError {
public:
    enum class Kind { unsupportedMode, transport, parseFailed };

    // The piece's mode has no prompt; nothing was sent.
    static PerTurnQualityError unsupportedMode(Mode mode) { return {Kind::unsupportedMode, mode, std::nullopt, {}}; }
    // The model call failed; carries the client's error unchanged.
    static PerTurnQualityError transport(LLMError error)
    {
        return {Kind::transport, std::nullopt, std::move(error), {}};
    }
    // The reply could not be decoded; the message says why.
    static PerTurnQualityError parseFailed(QString message)
    {
        return {Kind::parseFailed, std::nullopt, std::nullopt, std::move(message)};
    }
    // The failure of an evaluateTurn future as this error: an LLMError becomes
    // `transport`. Throws any other failure again.
    static PerTurnQualityError fromFailure(std::exception_ptr failure);

    Kind kind() const { return m_kind; }
    // The mode of `unsupportedMode`.
    const std::optional<Mode> &mode() const { return m_mode; }
    // The client's error of `transport`.
    const std::optional<LLMError> &transportError() const { return m_transportError; }
    // The message of `parseFailed`; empty for the other kinds.
    const QString &message() const { return m_message; }

    // For the log: the kind and what it carries.
    QString detail() const;

    friend bool operator==(const PerTurnQualityError &, const PerTurnQualityError &) = default;

private:
    PerTurnQualityError(Kind kind, std::optional<Mode> mode, std::optional<LLMError> transportError, QString message)
        : m_kind(kind)
        , m_mode(mode)
        , m_transportError(std::move(transportError))
        , m_message(std::move(message))
    {
    }

    Kind m_kind;
    std::optional<Mode> m_mode;
    std::optional<LLMError> m_transportError;
    QString m_message;
};

} // namespace scrivet
