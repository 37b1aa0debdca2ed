#pragma once

#include "llm/AnthropicStreamEvent.h"
#include "llm/LLMError.h"

#include <QByteArray>
#include <QByteArrayView>
#include <optional>
#include <vector>

namespace scrivet {

// Reads the command-line tool's "stream-json" output, one JSON object per
// line, into stream events. One parser per streamed call; it lives on the
// thread that reads the tool's output.
class ClaudeCLIStreamParser {
public:
    // The events of every line that `chunk` completes, in line order. Bytes
    // after the last line feed wait for the next chunk.
    std::vector<AnthropicStreamEvent> consume(QByteArrayView chunk);
    // The events of a last line that never got its line feed; call once the
    // output has ended.
    std::vector<AnthropicStreamEvent> finish();

    // A "result" line has been read.
    bool sawStop() const { return m_sawStop; }
    // The error a "result" line reported, as a whole run would report it.
    const std::optional<LLMError> &resultError() const { return m_resultError; }

private:
    void handleLine(QByteArrayView line, std::vector<AnthropicStreamEvent> &events);

    QByteArray m_buffer;
    bool m_sawStop = false;
    std::optional<LLMError> m_resultError;
};

} // namespace scrivet
