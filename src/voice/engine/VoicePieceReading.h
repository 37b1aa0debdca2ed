#pragma once

#include "model/voice/VoiceSittingContent.h"
#include "voice/engine/OwnSentencePlacement.h"
#include "voice/engine/VoicePiece.h"
#include "voice/engine/VoicePieceReadingResult.h"

#include <QFuture>
#include <vector>

namespace scrivet {

// Reads Voice Lab material on the voice axes. Both operations fail with
// LLMError.
class VoicePieceReading {
public:
    // A sentence the writer wrote for a sitting pair instead of choosing.
    struct OwnSentence {
        VoiceSittingContent::Pair pair;
        QString sentence;
    };

    virtual ~VoicePieceReading() = default;
    virtual QFuture<VoicePieceReadingResult> readPiece(const VoicePiece &piece) = 0;
    virtual QFuture<std::vector<OwnSentencePlacement>> placeOwnSentences(const std::vector<OwnSentence> &items) = 0;
};

} // namespace scrivet
