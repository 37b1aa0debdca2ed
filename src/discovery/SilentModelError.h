#pragma once

#include "llm/LLMError.h"
#include "model/project/Mode.h"

#include <QString>
#include <exception>
#include <optional>

namespace scrivet {

// The error of a model call whose failure the writer never sees: the mode had
// no prompt, the call failed, or its reply could not be decoded. `Self` is
// the error type itself, which derives from this and befriends it:
//
//     class HarvestError : public SilentModelError<HarvestError> {
//         using SilentModelError::SilentModelError;
//         friend SilentModelError;
//     };
template <typename Self>
class SilentModelError {
public:
    enum class Kind { unsupportedMode, transport, parseFailed };

    // The piece's mode has no prompt; nothing was sent.
    static Self unsupportedMode(Mode mode) { return Self(Kind::unsupportedMode, mode, std::nullopt, {}); }
    // The model call failed; carries the client's error unchanged.
    static Self transport(LLMError error) { return Self(Kind::transport, std::nullopt, std::move(error), {}); }
    // The reply could not be decoded; the message says why.
    static Self parseFailed(QString message)
    {
        return Self(Kind::parseFailed, std::nullopt, std::nullopt, std::move(message));
    }
    // A failed future's failure as this error: an LLMError becomes
    // `transport`. Throws any other failure again.
    static Self fromFailure(std::exception_ptr failure)
    {
        try {
            std::rethrow_exception(failure);
        } catch (const Self &error) {
            return error;
        } catch (const LLMError &error) {
            return transport(error);
        }
    }

    Kind kind() const { return m_kind; }
    // The mode of `unsupportedMode`.
    const std::optional<Mode> &mode() const { return m_mode; }
    // The client's error of `transport`.
    const std::optional<LLMError> &transportError() const { return m_transportError; }
    // The message of `parseFailed`; empty for the other kinds.
    const QString &message() const { return m_message; }

    // For the log: the kind and what it carries.
    QString detail() const
    {
        switch (m_kind) {
        case Kind::unsupportedMode: return QStringLiteral("unsupportedMode: ") + rawValue(*m_mode);
        case Kind::transport: return QStringLiteral("transport: ") + m_transportError->description();
        case Kind::parseFailed: break;
        }
        return QStringLiteral("parseFailed: ") + m_message;
    }

    friend bool operator==(const SilentModelError &, const SilentModelError &) = default;

protected:
    SilentModelError(Kind kind, std::optional<Mode> mode, std::optional<LLMError> transportError, QString message)
        : m_kind(kind)
        , m_mode(mode)
        , m_transportError(std::move(transportError))
        , m_message(std::move(message))
    {
    }

private:
    Kind m_kind;
    std::optional<Mode> m_mode;
    std::optional<LLMError> m_transportError;
    QString m_message;
};

} // namespace scrivet
