#pragma once

#include "discovery/GrowingElement_p.h"
#include "llm/AnthropicStreamEvent.h"

#include <QString>
#include <QStringView>
#include <optional>
#include <span>

namespace scrivet::detail {

// The text of a mentor's streamed answer as it grows, with its <reply>
// element: the scanning a reader of tagged replies shares, whatever else it
// looks for. Each search resumes where the last one stopped, so an answer
// costs time linear in its length however finely it was cut.
class ReplyScan {
public:
    ReplyScan();

    // Adds the text of a delivery's text deltas, in order, growing the text
    // once. True when the added text may have completed an element: every
    // element ends with a closing tag that ends in ">", so text without one
    // cannot, and a later search still covers it.
    bool append(std::span<const AnthropicStreamEvent> events);
    // The <reply> element's trimmed content, the first time it is found
    // complete; nothing before and after.
    std::optional<QString> newReply();
    bool hasReply() const { return m_replyFound; }
    // What stands for the reply of an answer without a complete element:
    // its whole trimmed text, when there is any.
    std::optional<QString> wholeText() const;
    const QString &text() const { return m_text; }

private:
    QString m_text;
    GrowingElement m_reply;
    bool m_replyFound = false;
};

} // namespace scrivet::detail
