/*
 * Feeds server-sent event bodies to SSEParser and compares the events that reach the sink with
 * expected lists. The parser's progress lives in a State owned by the caller, which passes it to
 * each feed and at last to finish, so a body may arrive in any pieces. The table of bodies is run
 * whole and cut up, and a final test looks into the State between two feeds.
 */
#include "llm/SSEParser.h"

#include <QTest>

using namespace scrivet;
using Event = SSEParser::Event;
using Events = QList<Event>;

namespace {

// Stands for a field that the block never named, which differs from some(""), a field named with
// an empty value.
std::optional<QString> none()
{
    return std::nullopt;
}

std::optional<QString> some(const char *text)
{
    return QString::fromUtf8(text);
}

// Feeds `body` in pieces ending at the given offsets, then ends the body.
Events parseInPieces(const QByteArray &body, const QList<qsizetype> &cuts)
{
    Events events;
    SSEParser::State state;
    const SSEParser::Sink sink = [&](Event event) { events.append(std::move(event)); };
    // The cuts must rise and stay within the body, since sliced requires a valid range. With the
    // cut 3 in a body of 10 bytes, the loop feeds bytes 0 to 2 and the call after it feeds the
    // other 7.
    qsizetype start = 0;
    for (qsizetype cut : cuts) {
        SSEParser::feed(QByteArrayView(body).sliced(start, cut - start), state, sink);
        start = cut;
    }
    SSEParser::feed(QByteArrayView(body).sliced(start), state, sink);
    SSEParser::finish(state, sink);
    return events;
}

} // namespace

namespace QTest {
// QTest prints values through this function when a comparison fails, and it releases the text with
// delete[], hence qstrdup. Present values are quoted, so an empty one shows as "" and a missing
// one as the bare word absent.
template <>
char *toString(const Event &event)
{
    auto text = [](const std::optional<QString> &value) {
        return value ? u'"' + *value + u'"' : QStringLiteral("absent");
    };
    return qstrdup(QStringLiteral("{event %1, id %2, data %3}")
                       .arg(text(event.event), text(event.id), text(event.data))
                       .toUtf8()
                       .constData());
}
} // namespace QTest

class TestSSEParser : public QObject {
    Q_OBJECT

private slots:
    void blocks_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<Events>("expected");

        QTest::newRow("named event") << QByteArray("event: message_stop\ndata: {}\n\n")
                                     << Events{{some("message_stop"), none(), some("{}")}};
        QTest::newRow("two data lines join with a line feed")
            << QByteArray("data: a\ndata: b\n\n") << Events{{none(), none(), some("a\nb")}};
        // The tab in the third block stays, because the optional separator after the colon is a
        // space and nothing else.
        QTest::newRow("only one leading space is removed")
            << QByteArray("data:  two\n\ndata:none\n\ndata:\tx\n\n")
            << Events{{none(), none(), some(" two")}, {none(), none(), some("none")}, {none(), none(), some("\tx")}};
        QTest::newRow("field name alone is an empty value")
            << QByteArray("data\n\n") << Events{{none(), none(), some("")}};
        // After splitting at line feeds the closing line is a lone CR, which has to count as blank
        // or the block would not end there.
        QTest::newRow("CRLF endings and a blank CR line")
            << QByteArray("data: x\r\n\r\n") << Events{{none(), none(), some("x")}};
        QTest::newRow("lone CR stays inside the line")
            << QByteArray("data: a\rb\n\n") << Events{{none(), none(), some("a\rb")}};
        QTest::newRow("comment gives no event") << QByteArray(": keep-alive\n\n") << Events{};
        // An id without data still makes an event, and the next block starts with no id.
        QTest::newRow("id alone, not carried over")
            << QByteArray("id: 7\n\ndata: next\n\n")
            << Events{{none(), some("7"), none()}, {none(), none(), some("next")}};
        QTest::newRow("later event name wins")
            << QByteArray("event: a\nevent: b\ndata: d\n\n") << Events{{some("b"), none(), some("d")}};
        QTest::newRow("empty event name is not absent")
            << QByteArray("event:\n\n") << Events{{some(""), none(), none()}};
        // Field names are case-sensitive, so "Data" is as unknown as "foo", and a block with no
        // known field delivers nothing.
        QTest::newRow("retry and unknown fields are ignored")
            << QByteArray("retry: 10\nfoo: bar\nData: x\n\n") << Events{};
        // No line feed ever completes this line, so finish has to process the buffered bytes
        // before it delivers the event.
        QTest::newRow("body ends inside a data line")
            << QByteArray("data: tail") << Events{{none(), none(), some("tail")}};
        QTest::newRow("body ends without the closing blank line")
            << QByteArray("event: message_stop\ndata: {}\n") << Events{{some("message_stop"), none(), some("{}")}};
        QTest::newRow("second blank line delivers nothing")
            << QByteArray("data: a\n\n\n\ndata: b\n\n")
            << Events{{none(), none(), some("a")}, {none(), none(), some("b")}};
        // The literals are split because a hex escape takes in every hex digit that follows:
        // "\xffb" would be read as one escape, not as a byte and the letter b.
        QTest::newRow("invalid UTF-8 becomes replacement characters") << QByteArray("data: a\xff"
                                                                                    "b\xc3\n\n")
                                                                      << Events{{none(), none(),
                                                                                 some("a\xef\xbf\xbd"
                                                                                      "b\xef\xbf\xbd")}};
        // The é takes two bytes and the emoji four, so text converted piece by piece would turn
        // into replacement characters when a cut falls inside one.
        QTest::newRow("multi-byte characters") << QByteArray("data: caf\xc3\xa9 \xf0\x9f\x93\x9d\n\n")
                                               << Events{{none(), none(), some("caf\xc3\xa9 \xf0\x9f\x93\x9d")}};
    }

    // The same events come out whatever the chunking of the body: whole, one
    // byte at a time, and cut in two at every offset (which splits CRLF pairs
    // and multi-byte characters).
    void blocks()
    {
        QFETCH(QByteArray, body);
        QFETCH(Events, expected);
        QCOMPARE(parseInPieces(body, {}), expected);

        // Offsets 1 to size - 1 give pieces of exactly one byte; an offset of 0 would only add an
        // empty piece.
        QList<qsizetype> everyByte;
        for (qsizetype i = 1; i < body.size(); ++i)
            everyByte.append(i);
        QCOMPARE(parseInPieces(body, everyByte), expected);

        for (qsizetype cut = 1; cut < body.size(); ++cut) {
            const Events events = parseInPieces(body, {cut});
            // A plain comparison would not tell which of the many cuts failed, so the message
            // names the offset.
            if (events != expected)
                QFAIL(qPrintable(QStringLiteral("Cut at byte %1 changed the events.").arg(cut)));
        }
    }

    void dispatchResetsButKeepsTheLineBuffer()
    {
        SSEParser::State state;
        Events events;
        const SSEParser::Sink sink = [&](Event event) { events.append(std::move(event)); };
        SSEParser::feed("event: a\ndata: one\ndata: par", state, sink);
        QVERIFY(events.isEmpty());
        // The unfinished line is kept raw, field name included, while the two complete lines have
        // already left the buffer. The next feed adds "tial" to it, which gives the second data
        // line "partial".
        QCOMPARE(state.lineBuffer, QByteArray("data: par"));
        SSEParser::feed("tial\n\n", state, sink);
        QCOMPARE(events, (Events{{some("a"), none(), some("one\npartial")}}));
        QVERIFY(!state.eventName && !state.id && state.dataLines.isEmpty() && state.lineBuffer.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSSEParser)
#include "tst_sse_parser.moc"
