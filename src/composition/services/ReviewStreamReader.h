#pragma once

#include "composition/services/ReviewPartial.h"
#include "llm/AnthropicStreamEvent.h"

#include <QString>
#include <optional>
#include <vector>

namespace scrivet {

// Reads a review pass's streamed reply: text is passed on as it arrives, and
// the whole reply is parsed once, at its end, into the change list.
class ReviewStreamReader {
public:
    std::vector<ReviewPartial> take(const AnthropicStreamEvent &event);
    std::vector<ReviewPartial> finish();
    bool isFinished() const { return m_finished; }

private:
    QString m_text;
    std::optional<QString> m_stopReason;
    bool m_finished = false;
};

} // namespace scrivet
