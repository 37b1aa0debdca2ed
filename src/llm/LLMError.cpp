/*
 * Turns a model-call failure into text for three readers: a full sentence for screens, a short one
 * for a conversation, and a quoted form for the log. Each function switches on the kind and draws
 * on the same two values, a number and a message, whose meaning depends on that kind. A new kind
 * therefore needs a case in both sentence functions and in the name table, or it yields empty text
 * there.
 */
#include "llm/LLMError.h"

#include "core/Text.h"

namespace scrivet {

namespace {

// Both limits are passed to text::graphemePrefix, which keeps a long message from filling the
// screen without splitting a visible character.
constexpr qsizetype badRequestLimit = 300;
constexpr qsizetype commandLineMessageLimit = 400;

// Command-line failures share the server kind with HTTP ones, and this prefix is all that tells
// them apart. Changing the wording where such messages are made would change which sentence
// description() picks.
bool isCommandLineMessage(const QString &message)
{
    return message.startsWith(QLatin1StringView("Claude CLI"));
}

QString quoted(const QString &text)
{
    QString escaped = text;
    // Backslashes go first; done later, this step would double the ones added by the other
    // replacements. A quote followed by a line break becomes \"\n, on a single log line.
    escaped.replace(u'\\', QLatin1StringView("\\\\"));
    escaped.replace(u'"', QLatin1StringView("\\\""));
    escaped.replace(u'\n', QLatin1StringView("\\n"));
    escaped.replace(u'\r', QLatin1StringView("\\r"));
    escaped.replace(u'\t', QLatin1StringView("\\t"));
    return u'"' + escaped + u'"';
}

QString kindName(LLMError::Kind kind)
{
    switch (kind) {
    case LLMError::Kind::unauthorized: return QStringLiteral("unauthorized");
    case LLMError::Kind::rateLimited: return QStringLiteral("rateLimited");
    case LLMError::Kind::overloaded: return QStringLiteral("overloaded");
    case LLMError::Kind::badRequest: return QStringLiteral("badRequest");
    case LLMError::Kind::server: return QStringLiteral("server");
    case LLMError::Kind::decodingFailed: return QStringLiteral("decodingFailed");
    case LLMError::Kind::streamProtocol: return QStringLiteral("streamProtocol");
    case LLMError::Kind::network: return QStringLiteral("network");
    case LLMError::Kind::missingAPIKey: return QStringLiteral("missingAPIKey");
    case LLMError::Kind::toolMissing: return QStringLiteral("toolMissing");
    case LLMError::Kind::cancelled: return QStringLiteral("cancelled");
    case LLMError::Kind::stalled: return QStringLiteral("stalled");
    }
    // Reached only by a value outside the enumeration. Leaving out a default case lets the
    // compiler warn about a kind not handled above.
    return {};
}

// Shared by both sentence functions, so the long and short forms stay identical for this kind.
const QString toolMissingSentence =
    QStringLiteral("Claude CLI not found. Install Claude Code, or switch Settings → Model calls to the Anthropic API.");

} // namespace

QString LLMError::description() const
{
    switch (m_kind) {
    case Kind::unauthorized: return QStringLiteral("Anthropic rejected the API key. Check it in Settings.");
    case Kind::rateLimited: return QStringLiteral("Anthropic is limiting requests right now. Try again in a moment.");
    case Kind::overloaded: return QStringLiteral("Anthropic is overloaded right now. Try again in a moment.");
    case Kind::badRequest:
        return QStringLiteral("The request was rejected: ") + text::graphemePrefix(m_message, badRequestLimit);
    case Kind::server:
        // A command-line message is already a readable sentence and is shown in place of the
        // status. Other server errors show just the number, as in "Anthropic returned an error
        // (500).", and their message appears only in detail().
        if (isCommandLineMessage(m_message))
            return text::graphemePrefix(m_message, commandLineMessageLimit);
        return QStringLiteral("Anthropic returned an error (%1).").arg(m_status);
    case Kind::decodingFailed: return QStringLiteral("Couldn't read the model's response.");
    case Kind::streamProtocol: return QStringLiteral("The response broke off partway. Try again.");
    case Kind::network: return m_message;
    case Kind::missingAPIKey: return QStringLiteral("No Anthropic API key. Add one in Settings → Anthropic API Key.");
    case Kind::toolMissing: return toolMissingSentence;
    case Kind::cancelled: return QStringLiteral("Cancelled.");
    case Kind::stalled:
        // For this kind the status field holds seconds of silence, not an HTTP status.
        return QStringLiteral("Nothing arrived from the model for %1 seconds, so the reply was ended. Try again.")
            .arg(m_status);
    }
    return {};
}

QString LLMError::detail() const
{
    switch (m_kind) {
    case Kind::missingAPIKey:
    case Kind::toolMissing:
    case Kind::cancelled: return kindName(m_kind);
    // The number is turned into a string so that both values fill in one pass; a "%1" within the
    // server's message then stays as it is.
    case Kind::server: return QStringLiteral("server(%1, %2)").arg(QString::number(m_status), quoted(m_message));
    case Kind::stalled: return QStringLiteral("stalled(%1)").arg(m_status);
    // The remaining kinds carry a message, so a network failure reads network("timed out"). A new
    // kind without a message would print empty quotes here unless it joins the first group.
    default: return kindName(m_kind) + u'(' + quoted(m_message) + u')';
    }
}

QString userMessageForLLMError(const LLMError &error)
{
    switch (error.kind()) {
    case LLMError::Kind::unauthorized: return QStringLiteral("Anthropic rejected the API key.");
    case LLMError::Kind::rateLimited: return QStringLiteral("Rate limited. Try again in a moment.");
    case LLMError::Kind::overloaded: return QStringLiteral("Anthropic is overloaded. Try again.");
    // Unlike description(), this passes on the whole message without a length limit.
    case LLMError::Kind::badRequest: return QStringLiteral("Bad request: ") + error.message();
    case LLMError::Kind::server: return QStringLiteral("Server error %1.").arg(error.status());
    case LLMError::Kind::decodingFailed: return QStringLiteral("Could not decode the response.");
    case LLMError::Kind::streamProtocol: return QStringLiteral("Streaming protocol error.");
    case LLMError::Kind::network: return QStringLiteral("Network error: ") + error.message();
    case LLMError::Kind::missingAPIKey: return QStringLiteral("Add your API key in Settings (Ctrl+,).");
    case LLMError::Kind::toolMissing: return toolMissingSentence;
    case LLMError::Kind::cancelled: return QStringLiteral("Cancelled.");
    case LLMError::Kind::stalled:
        return QStringLiteral("Scrivet stopped answering, so the reply was ended. Try again.");
    }
    return {};
}

} // namespace scrivet
