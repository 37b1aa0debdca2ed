/*
 * Asks the model to rewrite a plain paragraph from the voice brief and returns the bare text.
 * imitateParagraph() builds the request, sends it through the client and maps the response through
 * parseImitation(). The answer schema and the parser share the key "paragraph", so the two must
 * change together.
 */
#include "voice/engine/VoiceImitationService.h"

#include "voice/engine/VoiceImitationService_p.h"

#include "core/JsonRead.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"
#include "voice/engine/QuoteTrim.h"
#include "voice/engine/VoiceRequest.h"
#include "voice/engine/VoiceSchema.h"

namespace scrivet {

namespace {

const QString imitationEffort = QStringLiteral("high");
constexpr qint64 imitationMaxTokens = 8000;
constexpr double imitationTimeoutSeconds = 300;

} // namespace

QFuture<QString> VoiceImitationService::imitateParagraph(const VoiceSittingContent::ParagraphSource &source,
                                                         const QString &brief, qint64 length)
{
    // parseImitation() runs inside the mapping, so its LLMError arises while the response is being
    // converted, not in the call to imitateParagraph().
    return mappedFuture(m_llmClient->sendMessage(detail::voiceImitation::request(source, brief, length)), m_llmClient,
                        [](const AnthropicResponse &response) {
                            return detail::voiceImitation::parseImitation(voiceAnswerText(response));
                        });
}

namespace detail::voiceImitation {

// Names a single string field, which parseImitation() reads back under the same key.
const JSONValue &imitationSchema()
{
    static const JSONValue schema =
        VoiceSchema::closedObject({{QStringLiteral("paragraph"), VoiceSchema::typed(QStringLiteral("string"))}});
    return schema;
}

// Holds just the fixed instructions; what varies per call, including the length this text refers
// to, goes into userMessage().
const QString &imitationPrompt()
{
    static const QString prompt =
        QStringLiteral("You are testing a voice brief. A writer rewrote a plain paragraph in their own voice. You will "
                       "rewrite the same plain paragraph from the brief alone, and the writer will try to tell your "
                       "version from theirs. You have not seen their version.") +
        QStringLiteral("\n\n") +
        QStringLiteral("Follow the brief closely: its diction, rhythm, figures, stance, and address, and every do and "
                       "don't. Like the writer, you may add details \u2014 ones a person might plausibly have \u2014 "
                       "but keep what the plain paragraph is about. Match the requested length. Don't reuse any "
                       "exemplar sentence. Write only the paragraph: no title, no quotation marks, no commentary.");
    return prompt;
}

// The brief comes first, followed by the plain paragraph under a heading with its lower-cased kind
// and title, the instruction the writer was given, and the target length in words.
QString userMessage(const VoiceSittingContent::ParagraphSource &source, const QString &brief, qint64 length)
{
    return brief + QStringLiteral("\n\nTHE PLAIN PARAGRAPH (") + source.kind.toLower() + QStringLiteral(": ") +
        source.title.toLower() + QStringLiteral(")\n") + source.text +
        QStringLiteral("\n\nThe writer's instruction was: rewrite this so it sounds like you. ") +
        QStringLiteral("Add anything you like \u2014 details from your own life, or ones you make up. It only has to "
                       "sound like you.") +
        QStringLiteral("\n\nLength: about ") + QString::number(length) + QStringLiteral(" words.");
}

AnthropicRequest request(const VoiceSittingContent::ParagraphSource &source, const QString &brief, qint64 length)
{
    AnthropicRequest request = makeVoiceRequest(imitationPrompt(), userMessage(source, brief, length),
                                                imitationSchema(), imitationEffort, imitationMaxTokens);
    // The timeout is not among the arguments of makeVoiceRequest(), so it is set on the finished
    // request.
    request.timeout = imitationTimeoutSeconds;
    return request;
}

QString parseImitation(const QString &text)
{
    QString paragraph;
    // Covers both text that is not JSON and JSON without a string under "paragraph"; JsonError is
    // turned into LLMError so that callers have one error type to handle.
    try {
        paragraph = json::requireString(json::asObject(json::parse(text.toUtf8())), QStringLiteral("paragraph"));
    } catch (const JsonError &) {
        throw LLMError::decodingFailed(QStringLiteral("Imitation wasn't valid JSON"));
    }
    // The prompt asks for no quotation marks, but an answer may still carry them. The emptiness
    // test comes after trimming, so a paragraph made of nothing but quotation marks or spaces is
    // refused too.
    const QString trimmed = trimmedOfQuotes(paragraph);
    if (trimmed.isEmpty())
        throw LLMError::decodingFailed(QStringLiteral("Empty imitation"));
    return trimmed;
}

} // namespace detail::voiceImitation

} // namespace scrivet
