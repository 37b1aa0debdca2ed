/*
 * Cuts body bytes into lines, gathers their fields in State and hands each completed event to the
 * sink. feed is called for every chunk and finish once after the last; both go through parse,
 * where a blank line triggers dispatch. Bytes are decoded only as whole lines, so a character
 * split between two chunks survives.
 */
#include "llm/SSEParser.h"

#include <cstring>

namespace scrivet::SSEParser {

namespace {

// Invalid UTF-8 becomes U+FFFD.
QString decodeLine(QByteArrayView bytes)
{
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    return QString::fromUtf8(bytes);
}

void handleLineBytes(QByteArrayView bytes, State &state, const Sink &sink)
{
    parse(decodeLine(bytes), state, sink);
}

} // namespace

void parse(QStringView line, State &state, const Sink &sink)
{
    if (line.isEmpty()) {
        dispatch(state, sink);
        return;
    }
    // A line starting with a colon is a comment in the event stream format.
    if (line.front() == u':')
        return;
    const qsizetype colon = line.indexOf(u':');
    const QStringView field = colon < 0 ? line : line.first(colon);
    QStringView value = colon < 0 ? QStringView() : line.sliced(colon + 1);
    // Only one space after the colon is dropped, so "data:  x" keeps one.
    if (value.startsWith(u' '))
        value = value.sliced(1);
    if (field == u"event")
        state.eventName = value.toString();
    else if (field == u"data")
        state.dataLines.append(value.toString());
    else if (field == u"id")
        state.id = value.toString();
}

void dispatch(State &state, const Sink &sink)
{
    if (!state.eventName && !state.id && state.dataLines.isEmpty())
        return;
    Event event{std::move(state.eventName), std::move(state.id), std::nullopt};
    if (!state.dataLines.isEmpty())
        event.data = state.dataLines.join(u'\n');
    // Moving from an optional leaves it holding a value, so the state must be cleared explicitly.
    // Doing it before the sink runs leaves the state clean even if the sink throws.
    reset(state);
    sink(std::move(event));
}

void reset(State &state)
{
    state.eventName.reset();
    state.id.reset();
    state.dataLines.clear();
}

void feed(QByteArrayView bytes, State &state, const Sink &sink)
{
    const char *cursor = bytes.data();
    const char *const end = cursor + bytes.size();
    while (cursor < end) {
        const auto *newline = static_cast<const char *>(std::memchr(cursor, '\n', static_cast<size_t>(end - cursor)));
        if (!newline) {
            state.lineBuffer.append(cursor, end - cursor);
            return;
        }
        // With nothing buffered the line is read straight from the chunk, without a copy.
        // Otherwise the chunk supplies the rest: "da" and then "ta: x" with a newline parse as
        // "data: x".
        if (state.lineBuffer.isEmpty()) {
            handleLineBytes(QByteArrayView(cursor, newline), state, sink);
        } else {
            state.lineBuffer.append(cursor, newline - cursor);
            const QString line = decodeLine(state.lineBuffer);
            state.lineBuffer.resize(0);
            parse(line, state, sink);
        }
        cursor = newline + 1;
    }
}

void finish(State &state, const Sink &sink)
{
    if (!state.lineBuffer.isEmpty()) {
        // No LF followed this line, so a CR at its end is kept as content.
        const QString line = QString::fromUtf8(state.lineBuffer);
        state.lineBuffer.resize(0);
        parse(line, state, sink);
    }
    dispatch(state, sink);
}

} // namespace scrivet::SSEParser
