#pragma once

#include "discovery/ReplyScan_p.h"
#include "llm/AnthropicStreamEvent.h"

#include <QString>
#include <optional>
#include <vector>

namespace scrivet::detail {

// What every reader of a mentor's streamed, tagged answer does with the
// stream's events, whatever partials it gives (`Partial` has `textDelta`,
// `reply` and `completed`): each text fragment is passed on and scanned,
// the <reply> element passed on once complete, the stop reason kept, and a
// message stop ends the parse with the reader's final steps. Events after
// the end are ignored.
template <typename Partial>
class TaggedReplyReader {
public:
    virtual ~TaggedReplyReader() = default;

    std::vector<Partial> take(const AnthropicStreamEvent &event)
    {
        std::vector<Partial> out;
        if (m_finished)
            return out;
        if (const auto *delta = event.asTextDelta()) {
            out.push_back(Partial::textDelta(delta->text));
            if (m_scan.append(delta->text))
                check(out);
        } else if (const auto *messageDelta = event.asMessageDelta()) {
            m_stopReason = messageDelta->stopReason;
        } else if (event.asMessageStop()) {
            return complete();
        }
        return out;
    }
    bool isFinished() const { return m_finished; }

protected:
    // Passes on what the text has completed: here the <reply> element.
    virtual void check(std::vector<Partial> &out)
    {
        if (const std::optional<QString> reply = m_scan.newReply())
            out.push_back(Partial::reply(*reply));
    }
    // The final steps after a message stop.
    virtual std::vector<Partial> complete() = 0;

    // Ends the parse, passing on what the text completed; false, with
    // nothing passed on, when the parse had already ended.
    bool close(std::vector<Partial> &out)
    {
        if (m_finished)
            return false;
        m_finished = true;
        check(out);
        return true;
    }
    // For an answer without a complete <reply> element, its whole trimmed
    // text as the reply, when there is any.
    void passWholeTextAsReply(std::vector<Partial> &out) const
    {
        if (m_scan.hasReply())
            return;
        if (const std::optional<QString> whole = m_scan.wholeText())
            out.push_back(Partial::reply(*whole));
    }
    const ReplyScan &scan() const { return m_scan; }
    const std::optional<QString> &stopReason() const { return m_stopReason; }

private:
    ReplyScan m_scan;
    std::optional<QString> m_stopReason;
    bool m_finished = false;
};

} // namespace scrivet::detail
