#include "llm/LLMError.h"

#include "core/Text.h"

namespace scrivet {

namespace {

constexpr qsizetype badRequestLimit = 300;
constexpr qsizetype commandLineMessageLimit = 400;

bool isCommandLineMessage(const QString &message)
{
    return message.startsWith(QLatin1StringView("Claude CLI"));
}

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\\', QLatin1StringView("\\\\"));
    escaped.replace(u'"', QLatin1StringView("\\\""));
    escaped.replace(u'\n', QLatin1StringView("\\n"));
    escaped.replace(u'\r', QLatin1StringView("\\r"));
    escaped.replace(u'\t', QLatin1StringView("\\t"));
    return u'"' + escaped + u'"';
}

QString caseName(LLMError::Case kind)
{
    switch (kind) {
    case LLMError::Case::unauthorized: return QStringLiteral("unauthorized");
    case LLMError::Case::rateLimited: return QStringLiteral("rateLimited");
    case LLMError::Case::overloaded: return QStringLiteral("overloaded");
    case LLMError::Case::badRequest: return QStringLiteral("badRequest");
    case LLMError::Case::server: return QStringLiteral("server");
    case LLMError::Case::decodingFailed: return QStringLiteral("decodingFailed");
    case LLMError::Case::streamProtocol: return QStringLiteral("streamProtocol");
    case LLMError::Case::network: return QStringLiteral("network");
    case LLMError::Case::missingAPIKey: return QStringLiteral("missingAPIKey");
    case LLMError::Case::cancelled: return QStringLiteral("cancelled");
    }
    return {};
}

} // namespace

QString LLMError::description() const
{
    switch (m_case) {
    case Case::unauthorized:
        return QStringLiteral("Anthropic rejected the API key. Check it in Settings.");
    case Case::rateLimited:
        return QStringLiteral("Anthropic is limiting requests right now. Try again in a moment.");
    case Case::overloaded:
        return QStringLiteral("Anthropic is overloaded right now. Try again in a moment.");
    case Case::badRequest:
        return QStringLiteral("The request was rejected: ") + text::graphemePrefix(m_message, badRequestLimit);
    case Case::server:
        if (isCommandLineMessage(m_message))
            return text::graphemePrefix(m_message, commandLineMessageLimit);
        return QStringLiteral("Anthropic returned an error (%1).").arg(m_status);
    case Case::decodingFailed:
        return QStringLiteral("Couldn't read the model's response.");
    case Case::streamProtocol:
        return QStringLiteral("The response broke off partway. Try again.");
    case Case::network:
        return m_message;
    case Case::missingAPIKey:
        return QStringLiteral("No Anthropic API key. Add one in Settings → Anthropic API Key.");
    case Case::cancelled:
        return QStringLiteral("Cancelled.");
    }
    return {};
}

QString LLMError::debugDescription() const
{
    switch (m_case) {
    case Case::missingAPIKey:
    case Case::cancelled:
        return caseName(m_case);
    case Case::server:
        return QStringLiteral("server(%1, %2)").arg(QString::number(m_status), quoted(m_message));
    default:
        return caseName(m_case) + u'(' + quoted(m_message) + u')';
    }
}

QString userMessageForLLMError(const LLMError &error)
{
    switch (error.kind()) {
    case LLMError::Case::unauthorized:
        return QStringLiteral("Anthropic rejected the API key.");
    case LLMError::Case::rateLimited:
        return QStringLiteral("Rate limited. Try again in a moment.");
    case LLMError::Case::overloaded:
        return QStringLiteral("Anthropic is overloaded. Try again.");
    case LLMError::Case::badRequest:
        return QStringLiteral("Bad request: ") + error.message();
    case LLMError::Case::server:
        return QStringLiteral("Server error %1.").arg(error.status());
    case LLMError::Case::decodingFailed:
        return QStringLiteral("Could not decode the response.");
    case LLMError::Case::streamProtocol:
        return QStringLiteral("Streaming protocol error.");
    case LLMError::Case::network:
        return QStringLiteral("Network error: ") + error.message();
    case LLMError::Case::missingAPIKey:
        return QStringLiteral("Add your API key in Settings (Ctrl+,).");
    case LLMError::Case::cancelled:
        return QStringLiteral("Cancelled.");
    }
    return {};
}

} // namespace scrivet
