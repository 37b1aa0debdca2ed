#pragma once

#include "llm/AnthropicRequest.h"
#include "llm/JSONValue.h"
#include "voice/engine/FoldedText.h"
#include "voice/engine/VoicePieceReading.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <set>
#include <vector>

// The requests and answer checks of VoiceReadingService, for its tests.
namespace scrivet::detail::voiceReading {

using OwnSentence = VoicePieceReading::OwnSentence;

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

const JSONValue &readingSchema();
const JSONValue &placementSchema();
const QString &readingPrompt();
const QString &placementPrompt();

QString userMessage(const VoicePiece &piece);
QString placementMessage(const std::vector<OwnSentence> &items);
AnthropicRequest readingRequest(const VoicePiece &piece);
AnthropicRequest placementRequest(const std::vector<OwnSentence> &items);

// Throws LLMError `decodingFailed` when the answer is not the reading's
// JSON. The piece is folded once for the whole answer.
VoicePieceReadingResult parseReading(const QString &text, const VoicePiece &piece);
// One reading for a known axis not yet in `taken` (which it then joins),
// with the position clamped and the quote anchored in the folded piece.
std::optional<VoicePieceReadingResult::AxisReading> axisReading(const RawReading::Axis &raw, std::set<VoiceAxis> &taken,
                                                                const FoldedText &pieceText);
// Throws LLMError `decodingFailed` when the answer is not the placement's
// JSON.
std::vector<OwnSentencePlacement> parsePlacements(const QString &text, const std::vector<OwnSentence> &items);
// The passage, folded, is found in one of the folded texts.
bool spanOccurs(const QString &passage, const std::vector<FoldedText> &texts);

// The passages of a text that stand between double quotation marks, in
// order; unclosed and blank passages are left out.
QStringList quotedSpans(QStringView text);

} // namespace scrivet::detail::voiceReading
