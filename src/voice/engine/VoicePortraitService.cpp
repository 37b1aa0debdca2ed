#include "voice/engine/VoicePortraitService.h"

#include "voice/engine/VoicePortraitService_p.h"

#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"
#include "model/JsonForms.h"
#include "voice/engine/FoldedText.h"
#include "voice/engine/QuoteTrim.h"
#include "voice/engine/TextScan.h"
#include "voice/engine/VoiceRequest.h"
#include "voice/engine/VoiceSchema.h"

namespace scrivet {

namespace {

using namespace VoiceSchema;
using Material = VoicePortraitMaterial;

const QString portraitEffort = QStringLiteral("xhigh");
constexpr qint64 portraitMaxTokens = 16000;
constexpr double portraitTimeoutSeconds = 900;
constexpr qsizetype wholeTextLimit = 8000;
constexpr qsizetype keptEndLength = 4000;
const QString portraitNotValid = QStringLiteral("Portrait wasn't valid JSON");

// Long texts keep their first and last stretches around a marker line.
QString shortened(const QString &text)
{
    const QList<QStringView> characters = textscan::graphemeClusters(text);
    if (characters.size() <= wholeTextLimit)
        return text;
    const QStringView first = characters.at(0);
    const QStringView lastKeptStart = characters.at(characters.size() - keptEndLength);
    const qsizetype headEnd = characters.at(keptEndLength).data() - first.data();
    const qsizetype tailStart = lastKeptStart.data() - first.data();
    return text.left(headEnd) + QStringLiteral("\n[\u2026]\n") + text.mid(tailStart);
}

QString quoted(const QString &text)
{
    return u'"' + text + u'"';
}

QString choiceLine(const Material::Choice &choice)
{
    const auto [left, right] = poleLabels(choice.axis);
    QString line = QStringLiteral("- ") + left + u'/' + right + QStringLiteral(": ");
    if (choice.ownSentence)
        line += QStringLiteral("wrote their own instead: ") + quoted(*choice.ownSentence);
    else if (choice.neither)
        line += QStringLiteral("neither sounded like them");
    else if (choice.chosen)
        line += QStringLiteral("chose ") + quoted(*choice.chosen) + QStringLiteral(" over ") +
            quoted(choice.rejected.value_or(QString()));
    return line;
}

struct RawPortrait {
    QString headline;
    QStringList portrait;
    std::vector<VoicePortraitReading::SignatureMove> signatureMoves;
    QStringList avoids;
    QString reach;
    VoicePortraitReading::Brief brief;
};

RawPortrait decodePortrait(const QString &text)
{
    const QJsonObject o = json::asObject(json::parse(text.toUtf8()));
    return RawPortrait{
        json::requireString(o, QStringLiteral("headline")),
        json::asStringArray(json::required(o, QStringLiteral("portrait"))),
        json::arrayOf<VoicePortraitReading::SignatureMove>(json::required(o, QStringLiteral("signatureMoves")),
                                                           VoicePortraitReading::SignatureMove::fromJson),
        json::asStringArray(json::required(o, QStringLiteral("avoids"))),
        json::requireString(o, QStringLiteral("reach")),
        VoicePortraitReading::Brief::fromJson(json::required(o, QStringLiteral("brief"))),
    };
}

// The writer's own texts, each folded once for the whole answer: the pieces,
// then the sentences written in place of a pair's. Admired passages,
// refusals and pair sentences are never theirs.
std::vector<FoldedText> ownTexts(const Material &material)
{
    std::vector<FoldedText> texts;
    for (const Material::Piece &piece : material.pieces)
        texts.emplace_back(piece.text);
    for (const Material::Choice &choice : material.choices) {
        if (choice.ownSentence)
            texts.emplace_back(*choice.ownSentence);
    }
    return texts;
}

} // namespace

QFuture<VoicePortraitReading> VoicePortraitService::writePortrait(const VoicePortraitMaterial &material)
{
    const Clock *clock = m_clock;
    return mappedFuture(m_llmClient->sendMessage(detail::voicePortrait::request(material)), m_llmClient,
                        [material, clock](const AnthropicResponse &response) {
                            return detail::voicePortrait::parsePortrait(voiceAnswerText(response), material,
                                                                        clock->now());
                        });
}

namespace detail::voicePortrait {

const JSONValue &portraitSchema()
{
    static const JSONValue schema = [] {
        const JSONValue text = typed(QStringLiteral("string"));
        const JSONValue move = closedObject({
            {QStringLiteral("description"), text},
            {QStringLiteral("example"), text},
            {QStringLiteral("name"), text},
        });
        const JSONValue modeNote = closedObject({{QStringLiteral("mode"), text}, {QStringLiteral("notes"), text}});
        const JSONValue brief = closedObject({
            {QStringLiteral("address"), text},
            {QStringLiteral("byMode"), arrayOf(modeNote)},
            {QStringLiteral("diction"), text},
            {QStringLiteral("donts"), stringList()},
            {QStringLiteral("dos"), stringList()},
            {QStringLiteral("exemplars"), stringList()},
            {QStringLiteral("figurative"), text},
            {QStringLiteral("rhythm"), text},
            {QStringLiteral("stance"), text},
            {QStringLiteral("summary"), text},
        });
        return closedObject({
            {QStringLiteral("avoids"), stringList()},
            {QStringLiteral("brief"), brief},
            {QStringLiteral("headline"), text},
            {QStringLiteral("portrait"), stringList()},
            {QStringLiteral("reach"), text},
            {QStringLiteral("signatureMoves"), arrayOf(move)},
        });
    }();
    return schema;
}

const QString &portraitPrompt()
{
    static const QString prompt =
        QStringList{
            QStringLiteral(
                "You are the reader behind Voice Lab. You have everything a writer has given you: pages they "
                "wrote, rewrites of plain paragraphs, the sentences they chose between (and ones they wrote "
                "instead), phrasings they refuse, and passages by writers they admire. Write two things."),
            QStringLiteral(
                "1. A portrait for the writer. Address them as \"you\". Say how they sound \u2014 concretely "
                "enough that they recognize themselves and learn something. Name their signature moves with an "
                "exact example from their own writing. Say what they steer clear of. Say where they reach: how "
                "their choices and admirations differ from how they write, without judging the difference. "
                "Quote only their own words, character for character; never quote the pair sentences or "
                "admired passages as theirs."),
            QStringLiteral(
                "2. A voice brief for an AI that will draft and advise in this writer's voice. It must describe "
                "how the writer actually writes now \u2014 never the voice they reach for. Make it operational: "
                "diction, sentence rhythm (including variation), figurative habits, stance and certainty, how "
                "they address the reader, concrete dos and don'ts, and notes per kind of writing where the "
                "material shows a difference. Include exemplar sentences, copied exactly from their own "
                "writing, that most sound like them. Honor their refusals as don'ts."),
            QStringLiteral(
                "Voice: the headline, portrait, signature moves, avoids, and reach are all written to the writer "
                "\u2014 \"you\", never \"she\", \"he\", or \"the writer\". The brief is written as instructions "
                "to the AI."),
            QStringLiteral(
                "Be specific over flattering. Where the material is thin, say less rather than guess, and say so "
                "in the brief's summary."),
        }
            .join(QStringLiteral("\n\n"));
    return prompt;
}

QString userMessage(const VoicePortraitMaterial &material)
{
    QStringList lines{QStringLiteral("THE WRITER'S OWN WRITING")};
    for (const Material::Piece &piece : material.pieces) {
        QString heading = QStringLiteral("\u2014 ") + piece.label;
        if (piece.mode)
            heading += QStringLiteral(" (") + rawValue(*piece.mode) + u')';
        lines << QString() << heading << shortened(piece.text);
    }
    if (!material.choices.empty()) {
        lines << QString()
              << QStringLiteral("CHOICES BETWEEN SENTENCES (the sentences were written by Scrivet, not the writer)");
        for (const Material::Choice &choice : material.choices)
            lines << choiceLine(choice);
    }
    if (!material.refusals.isEmpty()) {
        lines << QString() << QStringLiteral("SENTENCES THEY'D BE EMBARRASSED TO SIGN");
        for (const QString &refusal : material.refusals)
            lines << QStringLiteral("- ") + refusal;
    }
    if (!material.admired.empty()) {
        lines << QString() << QStringLiteral("PASSAGES BY WRITERS THEY ADMIRE (not their writing)");
        for (const Material::Piece &passage : material.admired)
            lines << QString() << QStringLiteral("\u2014 ") + passage.label << shortened(passage.text);
    }
    if (!material.corrections.isEmpty()) {
        lines << QString()
              << QStringLiteral("WHAT GAVE SCRIVET AWAY (the writer read rewrites Scrivet made from the earlier brief "
                                "and named what wasn't them \u2014 correct the brief for each)");
        for (const QString &correction : material.corrections)
            lines << QStringLiteral("- ") + correction;
    }
    if (!material.marksSummary.isEmpty()) {
        lines << QString() << QStringLiteral("WHERE THE MARKS SIT NOW (0\u2013100 per axis)");
        lines += material.marksSummary;
    }
    return lines.join(u'\n');
}

AnthropicRequest request(const VoicePortraitMaterial &material)
{
    AnthropicRequest request =
        makeVoiceRequest(portraitPrompt(), userMessage(material), portraitSchema(), portraitEffort, portraitMaxTokens);
    request.timeout = portraitTimeoutSeconds;
    return request;
}

VoicePortraitReading parsePortrait(const QString &text, const VoicePortraitMaterial &material, const QDateTime &now)
{
    RawPortrait raw;
    try {
        raw = decodePortrait(text);
    } catch (const JsonError &) {
        throw LLMError::decodingFailed(portraitNotValid);
    }
    const std::vector<FoldedText> own = ownTexts(material);
    QStringList exemplars;
    for (const QString &exemplar : std::as_const(raw.brief.exemplars)) {
        if (std::optional<QString> passage = anchorQuote(exemplar, own))
            exemplars.append(*passage);
    }
    for (VoicePortraitReading::SignatureMove &move : raw.signatureMoves)
        move.example = anchorQuote(move.example, own).value_or(QString());

    VoicePortraitReading reading;
    reading.schemaVersion = 1;
    reading.generatedAt = now;
    reading.materialFingerprint = material.fingerprint();
    reading.headline = raw.headline;
    reading.portrait = raw.portrait;
    reading.signatureMoves = std::move(raw.signatureMoves);
    reading.avoids = raw.avoids;
    reading.reach = raw.reach;
    reading.brief = std::move(raw.brief);
    reading.brief.exemplars = exemplars;
    return reading;
}

std::optional<QString> anchorQuote(const QString &quote, const std::vector<FoldedText> &ownTexts)
{
    const QString trimmed = trimmedOfQuotes(quote);
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString folded = FoldedText(trimmed).folded();
    if (folded.isEmpty())
        return std::nullopt;
    for (const FoldedText &text : ownTexts) {
        if (std::optional<QString> passage = FoldedText::sourceSpan(folded, text))
            return passage;
    }
    return std::nullopt;
}

} // namespace detail::voicePortrait

} // namespace scrivet
