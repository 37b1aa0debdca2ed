#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/AnthropicResponse.h"
#include "llm/JSONValue.h"
#include "voice/engine/VoicePieceReading.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

namespace scrivet {

class LLMClient;

// Asks the model to read one piece of Voice Lab material on the ten axes,
// and to place the sentences the writer wrote in the sitting. Answers are
// checked against the writer's text before they are returned. Also builds
// the request every voice model call shares.
class VoiceReadingService final : public VoicePieceReading {
public:
    // The answer to a piece reading as the model gave it.
    struct RawReading {
        struct Axis {
            QString axis;
            double position = 0;
            QString confidence;
            QString quote;
            QString observation;
        };
        QStringList notes;
        std::vector<Axis> axes;
    };

    explicit VoiceReadingService(LLMClient &llmClient) : m_llmClient(&llmClient) {}

    QFuture<VoicePieceReadingResult> readPiece(const VoicePiece &piece) override;
    QFuture<std::vector<OwnSentencePlacement>> placeOwnSentences(const std::vector<OwnSentence> &items) override;

    // The model, thinking, JSON-schema output, fallbacks and cached system
    // prompt of every voice call; callers set their own timeout afterwards.
    static AnthropicRequest makeRequest(const QString &systemPrompt, const QString &userMessage, const JSONValue &schema,
                                        const QString &effort, qint64 maxTokens);
    // The text blocks of an answer joined with nothing between them; a
    // refusal fails with `badRequest`.
    static QString responseText(const AnthropicResponse &response);

    static const JSONValue &readingSchema();
    static const JSONValue &placementSchema();
    static const QString &readingPrompt();
    static const QString &placementPrompt();

    static QString userMessage(const VoicePiece &piece);
    static QString placementMessage(const std::vector<OwnSentence> &items);
    static AnthropicRequest readingRequest(const VoicePiece &piece);
    static AnthropicRequest placementRequest(const std::vector<OwnSentence> &items);

    // Fails with `decodingFailed` when the answer is not the reading's JSON.
    static VoicePieceReadingResult parseReading(const QString &text, const VoicePiece &piece);
    // One reading for a known axis not yet in `taken` (which it then joins),
    // with the position clamped and the quote anchored in the piece.
    static std::optional<VoicePieceReadingResult::AxisReading> axisReading(const RawReading::Axis &raw,
                                                                          std::set<VoiceAxis> &taken,
                                                                          const VoicePiece &piece);
    // Fails with `decodingFailed` when the answer is not the placement's JSON.
    static std::vector<OwnSentencePlacement> parsePlacements(const QString &text, const std::vector<OwnSentence> &items);
    // The passage, folded, is found in one of the texts.
    static bool spanOccurs(const QString &passage, const QStringList &texts);

private:
    LLMClient *m_llmClient;
};

// The passages of a text that stand between double quotation marks, in
// order; unclosed and blank passages are left out.
QStringList quotedSpans(QStringView text);

} // namespace scrivet
