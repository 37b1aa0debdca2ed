#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// Reads a server-sent event stream: lines grouped into events by blank lines.
// Lines end at LF or CRLF; a lone CR stays inside its line. A block left open
// when the body ends is still delivered, a block holding only "event" or "id"
// is delivered, and the id is not carried over to later events.
namespace scrivet::SSEParser {

struct Event {
    std::optional<QString> event;
    std::optional<QString> id;
    std::optional<QString> data;

    friend bool operator==(const Event &, const Event &) = default;
};

// What one body's parse has gathered so far; one state per body.
struct State {
    std::optional<QString> eventName;
    std::optional<QString> id;
    QStringList dataLines;
    QByteArray lineBuffer;
};

using Sink = std::function<void(Event)>;

// Handles one complete line, given without its terminator.
void parse(QStringView line, State &state, const Sink &sink);
// Delivers the pending event, if any, and resets the state.
void dispatch(State &state, const Sink &sink);
// Forgets the event name, id and data lines.
void reset(State &state);

// Feeds body bytes in any chunking: complete lines are parsed as they arrive,
// and the rest waits in the line buffer. Never re-reads consumed bytes.
void feed(QByteArrayView bytes, State &state, const Sink &sink);
// The body has ended: parses a last unterminated line, then dispatches.
void finish(State &state, const Sink &sink);

} // namespace scrivet::SSEParser
