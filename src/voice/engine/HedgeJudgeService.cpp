/*
 * Sends the draft and its numbered hedged sentences to the model in one request, and reads the
 * tags of the reply back into notes. The numbers tie the two halves together: userMessage counts
 * from 1, the prompt asks for a tag per listed sentence, and parseVerdicts uses the number in each
 * tag to find the sentence it judges.
 */
#include "voice/engine/HedgeJudgeService.h"

#include "voice/engine/HedgeJudgeService_p.h"

#include "core/Text.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"

#include <QRegularExpression>

namespace scrivet {

namespace {

using Notes = std::vector<VoiceDecisions::JustifiedNote>;

const QString model = QStringLiteral("claude-opus-4-7");
constexpr qint64 maxTokens = 500;

const QRegularExpression &verdictPattern()
{
    // The reason is matched lazily, so a tag ends at its own closing tag, and it may run over
    // several lines. A tag with its attributes in another order does not match and is passed over.
    static const QRegularExpression pattern(
        QStringLiteral("<sentence\\s+n=\"(\\d+)\"\\s+verdict=\"(\\w+)\"\\s*>(.*?)</sentence>"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

} // namespace

QFuture<Notes> HedgeJudgeService::judgeHedges(const QStringList &sentences, const QString &draft)
{
    // With nothing to judge, the model is not asked and the future is already finished.
    if (sentences.isEmpty())
        return QtFuture::makeReadyFuture(Notes{});
    // The list is captured by value because the reply can arrive after this call has returned,
    // when the caller's list may be gone.
    return mappedFuture(m_llmClient->sendMessage(detail::hedgeJudge::request(sentences, draft)), m_llmClient,
                        [sentences](const AnthropicResponse &response) {
                            return detail::hedgeJudge::parseVerdicts(response.text(), sentences);
                        });
}

namespace detail::hedgeJudge {

const QString &systemPrompt()
{
    // The tags shown here must agree with verdictPattern; a changed attribute name or order would
    // leave the verdicts unread.
    static const QString prompt =
        QStringList{
            QStringLiteral(
                "You read a writer's draft and judge each listed hedged sentence. A hedge is justified when the "
                "uncertainty is real \u2014 the evidence is mixed, the claim is a prediction, the writer is "
                "reporting someone else's view \u2014 and reflexive when it only softens a claim the draft "
                "otherwise stands behind. Judge against the draft itself, not general knowledge. Be "
                "conservative: when in doubt, call it reflexive."),
            QString(),
            QStringLiteral(
                "Output one tag per listed sentence, nothing else. For a justified hedge, give the reason in one "
                "short sentence the writer would recognize:"),
            QStringLiteral("<sentence n=\"1\" verdict=\"justified\">The studies really do disagree.</sentence>"),
            QStringLiteral("<sentence n=\"2\" verdict=\"reflexive\"></sentence>"),
        }
            .join(u'\n');
    return prompt;
}

QString userMessage(const QStringList &sentences, const QString &draft)
{
    QStringList lines{QStringLiteral("Draft:"), draft, QString(), QStringLiteral("Hedged sentences:")};
    for (qsizetype index = 0; index < sentences.size(); ++index)
        lines.append(QString::number(index + 1) + QStringLiteral(". ") + sentences.at(index));
    return lines.join(u'\n');
}

AnthropicRequest request(const QStringList &sentences, const QString &draft)
{
    // The cache mark sits on the system prompt alone, which is the same for each request, while
    // the draft and sentences go in the user message.
    const AnthropicContentBlock system = AnthropicContentBlock::textBlock(
        systemPrompt(), AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt});
    return AnthropicRequest(model, maxTokens, std::vector{system},
                            {AnthropicMessage::userText(userMessage(sentences, draft))});
}

Notes parseVerdicts(const QString &reply, const QStringList &sentences)
{
    const QRegularExpression &pattern = verdictPattern();
    if (!pattern.isValid())
        return {};
    Notes notes;
    QRegularExpressionMatchIterator matches = pattern.globalMatch(reply);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        bool fits = false;
        const qint64 number = match.captured(1).toLongLong(&fits);
        // A number too large for 64 bits clears fits. Together with the range test this keeps
        // number - 1 a valid index below.
        if (!fits || number < 1 || number > sentences.size())
            continue;
        if (match.captured(2) != u"justified")
            continue;
        const QString reason = text::trimmed(match.captured(3));
        if (reason.isEmpty())
            continue;
        // The note carries the sentence as it was sent, not as the model may repeat it: a tag
        // numbered 2 takes sentences.at(1). Two justified tags with the same number give two
        // notes.
        notes.push_back({sentences.at(number - 1), reason});
    }
    return notes;
}

} // namespace detail::hedgeJudge

} // namespace scrivet
