#pragma once

#include "discovery/ReplyScan_p.h"
#include "llm/AnthropicStreamEvent.h"

#include <QString>
#include <algorithm>
#include <optional>
#include <span>
#include <vector>

namespace scrivet::detail {

// What every reader of a mentor's streamed, tagged answer does with the
// stream's events, whatever partials it gives (`Partial` has `textDelta`,
// `reply` and `completed`). It reads a whole delivery of events at once (what
// the stream held at one turn of the event loop): each text fragment is only
// appended, and the delivery's partials come at its end: one text delta
// holding the text the delivery added, then what that text completed (the
// <reply> element, once). So a reply cut into many small fragments costs one
// scan and one set of partials per delivery, not per fragment. The stop
// reason is kept, and a message stop ends the parse with the reader's final
// steps; events after the end are ignored.
template <typename Partial>
class TaggedReplyReader {
public:
    virtual ~TaggedReplyReader() = default;

    // The partials of one delivery of events, in order.
    std::vector<Partial> read(std::span<const AnthropicStreamEvent> events)
    {
        std::vector<Partial> out;
        if (m_finished)
            return out;
        const auto stop = std::find_if(events.begin(), events.end(),
                                       [](const AnthropicStreamEvent &event) { return event.asMessageStop(); });
        const std::span<const AnthropicStreamEvent> before(events.begin(), stop);
        const QString *onlyFragment = nullptr;
        qsizetype fragments = 0;
        for (const AnthropicStreamEvent &event : before) {
            if (const auto *delta = event.asTextDelta()) {
                onlyFragment = &delta->text;
                ++fragments;
            } else if (const auto *messageDelta = event.asMessageDelta()) {
                m_stopReason = messageDelta->stopReason;
            }
        }
        const qsizetype from = m_scan.text().size();
        const bool mayComplete = m_scan.append(before);
        // A fragment that came alone is passed on as it is, without a copy.
        if (fragments == 1)
            out.push_back(Partial::textDelta(*onlyFragment));
        else if (fragments > 1)
            out.push_back(Partial::textDelta(m_scan.text().sliced(from)));
        if (mayComplete)
            check(out);
        if (stop != events.end())
            complete(out);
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
    virtual void complete(std::vector<Partial> &out) = 0;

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
