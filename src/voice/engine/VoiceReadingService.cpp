#include "voice/engine/VoiceReadingService.h"

#include "voice/engine/VoiceReadingService_p.h"

#include "core/Text.h"
#include "llm/LLMClient.h"
#include "llm/MappedFuture.h"
#include "model/JsonForms.h"
#include "voice/engine/FoldedText.h"
#include "voice/engine/TextScan.h"
#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/VoiceDetectors.h"
#include "voice/engine/VoiceRequest.h"
#include "voice/engine/VoiceSchema.h"

#include <cmath>

namespace scrivet {

using Result = VoicePieceReadingResult;
using Placements = std::vector<OwnSentencePlacement>;

namespace {

using namespace VoiceSchema;
using RawReading = detail::voiceReading::RawReading;

const QString readingEffort = QStringLiteral("high");
constexpr qint64 readingMaxTokens = 16000;
constexpr double readingTimeoutSeconds = 600;
constexpr double placementTimeoutSeconds = 300;
constexpr qint64 hintMinimumWords = 1;
constexpr qsizetype noteLimit = 4;

const QString readingNotValid = QStringLiteral("Voice reading wasn't valid JSON");
const QString placementNotValid = QStringLiteral("Placement wasn't valid JSON");

QStringList axisRawValues()
{
    QStringList values;
    for (const auto &axis : allCases<VoiceAxis>())
        values.append(rawValue(axis.value));
    return values;
}

double clampedPosition(double position)
{
    if (!(position >= 0))
        return 0;
    return position > 100 ? 100 : position;
}

// "plainOrnate (Plain → Ornate): <definition>"
QString axisLine(VoiceAxis axis)
{
    const auto [left, right] = poleLabels(axis);
    return rawValue(axis) + QStringLiteral(" (") + left + QStringLiteral(" \u2192 ") + right + QStringLiteral("): ") +
        anchorDefinition(axis);
}

QStringList openingLines(const VoicePiece::Kind &kind)
{
    struct Opening {
        QStringList operator()(const VoicePiece::Paragraph &p) const
        {
            return {QStringLiteral("Material: a rewrite exercise (") + p.title +
                        QStringLiteral("). The writer was asked to make a plain paragraph their own."),
                    QString(),
                    QStringLiteral("The source they started from:"),
                    p.source,
                    QString(),
                    QStringLiteral("The writer's version:")};
        }
        QStringList operator()(const VoicePiece::SmallPage &p) const
        {
            return {QStringLiteral("Material: a short page written to this prompt: ") + p.prompt, QString(),
                    QStringLiteral("The writer's page:")};
        }
        QStringList operator()(const VoicePiece::Admired &p) const
        {
            const QString author = p.author.isEmpty() ? QStringLiteral("a writer") : p.author;
            return {QStringLiteral("Material: a passage by ") + author +
                        QStringLiteral(" that the writer admires and would like to sound like. Place the passage "
                                       "itself; it tells us where the writer reaches, not how they write. Margin notes "
                                       "should say what in it the writer may be reaching for."),
                    QString(), QStringLiteral("The passage:")};
        }
        QStringList operator()(const VoicePiece::Sample &) const
        {
            return {QStringLiteral("Material: writing the writer chose to share as representative of how they write."),
                    QString(), QStringLiteral("The piece:")};
        }
        QStringList operator()(const VoicePiece::Draft &) const
        {
            return {QStringLiteral("Material: a draft the writer is working on. Read only what is on the page."),
                    QString(), QStringLiteral("The draft:")};
        }
    };
    return std::visit(Opening{}, kind);
}

QStringList detectorHintLines(const QString &text)
{
    const VoiceDetectors::Measurements measured =
        VoiceDetectors::measure(text, VoiceCeiling::sharedScorer(), hintMinimumWords);
    if (measured.empty())
        return {};
    QStringList lines{QString(),
                      QStringLiteral("Detector hints (positions 0\u2013100; overrule when the prose says otherwise):")};
    for (const auto &[axis, measurement] : measured) {
        lines.append(QStringLiteral("- ") + rawValue(axis) + QStringLiteral(": ") +
                     QString::number(static_cast<qint64>(std::round(measurement.position))));
    }
    return lines;
}

RawReading decodeReading(const QString &text)
{
    const QJsonObject object = json::asObject(json::parse(text.toUtf8()));
    RawReading raw;
    raw.notes = json::asStringArray(json::required(object, QStringLiteral("notes")));
    raw.axes =
        json::arrayOf<RawReading::Axis>(json::required(object, QStringLiteral("axes")), [](const QJsonValue &value) {
            const QJsonObject axis = json::asObject(value);
            return RawReading::Axis{
                json::requireString(axis, QStringLiteral("axis")),
                json::requireDouble(axis, QStringLiteral("position")),
                json::requireString(axis, QStringLiteral("confidence")),
                json::requireString(axis, QStringLiteral("quote")),
                json::requireString(axis, QStringLiteral("observation")),
            };
        });
    return raw;
}

Result::Confidence confidenceFrom(const QString &word)
{
    // Only the exact words count; anything else reads as low.
    return enumFromRaw<Result::Confidence>(word).value_or(Result::Confidence::low);
}

std::optional<QString> anchoredQuote(const QString &quote, const FoldedText &text)
{
    const QString trimmed = text::trimmed(quote);
    if (trimmed.isEmpty())
        return std::nullopt;
    return FoldedText::sourceSpan(FoldedText(trimmed).folded(), text);
}

// The texts a note may quote, each folded once for the whole answer: the
// piece first, then a rewrite's source.
std::vector<FoldedText> quotableTexts(const VoicePiece &piece)
{
    std::vector<FoldedText> texts{FoldedText(piece.text)};
    if (const auto *paragraph = std::get_if<VoicePiece::Paragraph>(&piece.kind))
        texts.emplace_back(paragraph->source);
    return texts;
}

bool quotesOnlyMaterial(const QString &note, const std::vector<FoldedText> &texts)
{
    const QStringList spans = detail::voiceReading::quotedSpans(note);
    return std::all_of(spans.begin(), spans.end(),
                       [&texts](const QString &span) { return detail::voiceReading::spanOccurs(span, texts); });
}

} // namespace

QFuture<VoicePieceReadingResult> VoiceReadingService::readPiece(const VoicePiece &piece)
{
    return mappedFuture(m_llmClient->sendMessage(detail::voiceReading::readingRequest(piece)), m_llmClient,
                        [piece](const AnthropicResponse &response) {
                            return detail::voiceReading::parseReading(voiceAnswerText(response), piece);
                        });
}

QFuture<std::vector<OwnSentencePlacement>> VoiceReadingService::placeOwnSentences(const std::vector<OwnSentence> &items)
{
    if (items.empty())
        return QtFuture::makeReadyFuture(Placements{});
    return mappedFuture(m_llmClient->sendMessage(detail::voiceReading::placementRequest(items)), m_llmClient,
                        [items](const AnthropicResponse &response) {
                            QString text;
                            try {
                                text = voiceAnswerText(response);
                            } catch (const LLMError &) {
                                throw LLMError::decodingFailed(placementNotValid);
                            }
                            return detail::voiceReading::parsePlacements(text, items);
                        });
}

namespace detail::voiceReading {

const JSONValue &readingSchema()
{
    static const JSONValue schema = closedObject({
        {QStringLiteral("notes"), stringList()},
        {QStringLiteral("axes"),
         arrayOf(closedObject({
             {QStringLiteral("axis"), stringEnum(axisRawValues())},
             {QStringLiteral("position"), typed(QStringLiteral("number"))},
             {QStringLiteral("confidence"),
              stringEnum({QStringLiteral("low"), QStringLiteral("medium"), QStringLiteral("high")})},
             {QStringLiteral("quote"), typed(QStringLiteral("string"))},
             {QStringLiteral("observation"), typed(QStringLiteral("string"))},
         }))},
    });
    return schema;
}

const JSONValue &placementSchema()
{
    static const JSONValue schema = closedObject({
        {QStringLiteral("placements"),
         arrayOf(closedObject({
             {QStringLiteral("id"), typed(QStringLiteral("string"))},
             {QStringLiteral("position"), typed(QStringLiteral("number"))},
             {QStringLiteral("observation"), typed(QStringLiteral("string"))},
         }))},
    });
    return schema;
}

const QString &readingPrompt()
{
    static const QString prompt =
        QStringList{
            QStringLiteral(
                "You are the reader behind Voice Lab, a mentor that learns how a writer sounds. You read one "
                "piece of the writer's material and place it on ten fixed axes of voice, each from 0 to 100. "
                "Your reading becomes part of a portrait the writer sees and that later guides how an AI drafts "
                "and advises in their voice, so precision matters more than flattery."),
            QString(),
            QStringLiteral("For every axis:"),
            QStringLiteral(
                "- Place the piece where the writing actually sits, judged by how it reads to an attentive "
                "editor. Detector metrics are supplied as hints; they count words reliably and miss figures of "
                "speech and register, so overrule them when the prose says otherwise."),
            QStringLiteral(
                "- Quote the shortest exact span from the piece that best shows the placement, copied character "
                "for character. The span must sit where you placed the piece: for a piece placed toward one "
                "pole, quote writing that leans that way, never an exception to the placement. If nothing in "
                "the piece bears on an axis, quote nothing and set confidence to low."),
            QStringLiteral(
                "- Give one plain sentence of observation, addressed to the writer as \"you\", saying what they "
                "did."),
            QStringLiteral(
                "- Set confidence by how much the piece shows: a few sentences rarely support high confidence."),
            QString(),
            QStringLiteral(
                "For a rewrite exercise, read the writer's version, not the source; the source is given only so "
                "you can see what the writer changed."),
            QString(),
            QStringLiteral(
                "Margin notes: two to four one-sentence notes that prove you read this piece \u2014 each names "
                "one specific thing the writer did, quoting their exact words where it helps. No praise, no "
                "grades, no advice."),
        }
            .join(u'\n');
    return prompt;
}

const QString &placementPrompt()
{
    static const QString prompt =
        QStringLiteral("You place sentences on axes of prose voice with an editor's judgment.");
    return prompt;
}

QString userMessage(const VoicePiece &piece)
{
    QStringList lines = openingLines(piece.kind);
    lines.append(piece.text);
    if (piece.mode)
        lines << QString() << QStringLiteral("Kind of writing: ") + rawValue(*piece.mode) + u'.';
    lines << QString() << QStringLiteral("Axes:");
    for (const auto &axis : allCases<VoiceAxis>())
        lines.append(QStringLiteral("- ") + axisLine(axis.value));
    lines += detectorHintLines(piece.text);
    return lines.join(u'\n');
}

QString placementMessage(const std::vector<OwnSentence> &items)
{
    QStringList lines{
        QStringLiteral("Each item below is a pair of sentences that differ on one axis of voice, and the sentence the "
                       "writer wrote instead of choosing either. Place the writer's sentence on that axis, 0 to 100, "
                       "relative to the pair's two poles, and say in one sentence (to the writer, as \"you\") what "
                       "their version does."),
        QString(),
    };
    for (const OwnSentence &item : items) {
        const auto [left, right] = poleLabels(item.pair.axis);
        lines << QStringLiteral("id: ") + item.pair.id << QStringLiteral("axis: ") + axisLine(item.pair.axis)
              << left + QStringLiteral(" pole (0): ") + item.pair.left
              << right + QStringLiteral(" pole (100): ") + item.pair.right
              << QStringLiteral("the writer's sentence: ") + item.sentence << QString();
    }
    return lines.join(u'\n');
}

AnthropicRequest readingRequest(const VoicePiece &piece)
{
    AnthropicRequest request =
        makeVoiceRequest(readingPrompt(), userMessage(piece), readingSchema(), readingEffort, readingMaxTokens);
    request.timeout = readingTimeoutSeconds;
    return request;
}

AnthropicRequest placementRequest(const std::vector<OwnSentence> &items)
{
    AnthropicRequest request = makeVoiceRequest(placementPrompt(), placementMessage(items), placementSchema(),
                                                readingEffort, readingMaxTokens);
    request.timeout = placementTimeoutSeconds;
    return request;
}

VoicePieceReadingResult parseReading(const QString &text, const VoicePiece &piece)
{
    RawReading raw;
    try {
        raw = decodeReading(text);
    } catch (const JsonError &) {
        throw LLMError::decodingFailed(readingNotValid);
    }
    const std::vector<FoldedText> texts = quotableTexts(piece);
    Result result;
    std::set<VoiceAxis> taken;
    for (const RawReading::Axis &axis : raw.axes) {
        if (std::optional<Result::AxisReading> reading = axisReading(axis, taken, texts.front()))
            result.axes.push_back(std::move(*reading));
    }
    for (const QString &note : raw.notes) {
        if (result.notes.size() == noteLimit)
            break;
        if (quotesOnlyMaterial(note, texts))
            result.notes.append(note);
    }
    return result;
}

std::optional<VoicePieceReadingResult::AxisReading> axisReading(const RawReading::Axis &raw, std::set<VoiceAxis> &taken,
                                                                const FoldedText &pieceText)
{
    const std::optional<VoiceAxis> axis = enumFromRaw<VoiceAxis>(raw.axis);
    if (!axis || !taken.insert(*axis).second)
        return std::nullopt;
    return Result::AxisReading{*axis, clampedPosition(raw.position), confidenceFrom(raw.confidence),
                               anchoredQuote(raw.quote, pieceText), raw.observation};
}

std::vector<OwnSentencePlacement> parsePlacements(const QString &text, const std::vector<OwnSentence> &items)
{
    Placements placements;
    try {
        const QJsonObject object = json::asObject(json::parse(text.toUtf8()));
        for (const QJsonValue &value : json::asArray(json::required(object, QStringLiteral("placements")))) {
            const QJsonObject placement = json::asObject(value);
            placements.push_back({json::requireString(placement, QStringLiteral("id")),
                                  json::requireDouble(placement, QStringLiteral("position")),
                                  json::requireString(placement, QStringLiteral("observation"))});
        }
    } catch (const JsonError &) {
        throw LLMError::decodingFailed(placementNotValid);
    }
    Placements kept;
    for (OwnSentencePlacement &placement : placements) {
        const bool known = std::any_of(items.begin(), items.end(), [&placement](const OwnSentence &item) {
            return item.pair.id == placement.pairID;
        });
        if (!known)
            continue;
        placement.position = clampedPosition(placement.position);
        kept.push_back(std::move(placement));
    }
    return kept;
}

bool spanOccurs(const QString &passage, const std::vector<FoldedText> &texts)
{
    const QString folded = FoldedText(passage).folded();
    if (folded.isEmpty())
        return false;
    return std::any_of(texts.begin(), texts.end(),
                       [&folded](const FoldedText &text) { return FoldedText::sourceSpan(folded, text).has_value(); });
}

QStringList quotedSpans(QStringView text)
{
    QStringList spans;
    std::optional<QString> open;
    for (const QChar c : text) {
        if (c == u'"') {
            if (open) {
                spans.append(*open);
                open.reset();
            } else {
                open = QString();
            }
        } else if (c == u'\u201C') {
            open = QString();
        } else if (c == u'\u201D') {
            if (open) {
                spans.append(*open);
                open.reset();
            }
        } else if (open) {
            open->append(c);
        }
    }
    spans.removeIf([](const QString &span) { return textscan::trimmedSpaces(span).isEmpty(); });
    return spans;
}

} // namespace detail::voiceReading

} // namespace scrivet
