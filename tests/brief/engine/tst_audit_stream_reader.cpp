/*
 * Checks how a streamed reply is turned into audit partials, and how the closing audit is
 * assembled from them. The static parsers for paragraph lists and attributes are tested alone;
 * then one deliberately untidy reply is fed to a reader in pieces of several sizes and must give
 * the same result each time. The later tests cover the ways a reply can end: with a stop event,
 * without one, cut at the token limit, or with an error. Elements are reported as they close,
 * while the completion gathers the latest verdicts.
 */
#include "brief/engine/RequirementsAuditStreamReader.h"
#include "llm/LLMStream.h"
#include "llm/PartialStream.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace Qt::StringLiterals;

using Partial = RequirementsAuditPartial;
using Reader = RequirementsAuditStreamReader;
using Status = RequirementsAudit::Status;
using LinkStatus = RequirementsAudit::LinkStatus;

namespace {

// Mixes readable elements with ones that must be skipped. R2 is accepted with single quotes, an
// upper-case status and the singular paragraph attribute. Longer tag names such as requirements
// and linked, a missing id, an unknown status and a capitalised tag name give nothing. R1 and the
// link from Question to Claim are each judged twice, and R5 never closes, so five partials are
// expected before the completion.
const QString reply =
    u"Here is the audit.\n"
    "<requirement id=\"R1\" status=\"met\" paragraphs=\"0, 2\">The thesis\n"
    "      stands in the opening.</requirement>\n"
    "<requirement id='R2' status=\"THIN\" paragraph=\"\u00B64\">Sources are thin.</requirement>\n"
    "<requirements>not an element</requirements><linked from=\"a\" to=\"b\" status=\"missing\">x</linked>\n"
    "<requirement status=\"met\">No id.</requirement>\n"
    "<requirement id=\"R3\" status=\"partial\">Bad status.</requirement>\n"
    "<Requirement id=\"R4\" status=\"met\">Capital name.</Requirement>\n"
    "<link from=\"Question\" to=\"Claim\" status=\"inferred\" paragraphs=\"1-3\">Implied, not said."
    "</link>\n"
    "<requirement id=\"R1\" status=\"missing\" paragraphs=\"\">Second verdict.</requirement>\n"
    "<link from=\" question\" to=\"CLAIM\" status=\"explicit\">Said at last.</link>\n"
    "<requirement id=\"R5\" status=\"met\">Cut off"_s;

// The record a reader starts from. isComplete is set to true on purpose, so tests that expect
// false show that the reader clears it rather than leaving the value it was given. Only R1 is
// listed, yet a verdict on R2 is kept as well.
RequirementsAudit prepared()
{
    RequirementsAudit audit;
    audit.requirements = {{u"R1"_s, u"Argument"_s, u"State a thesis."_s, false}};
    audit.chain = {u"Question"_s, u"Claim"_s};
    audit.draftBodyHash = RequirementsAudit::hashBody(u"Body"_s);
    audit.isComplete = true;
    return audit;
}

// Feeds the text in pieces of the given size, then the stop reason, then the stop event, and
// gathers what each call returns in order. The size must be above zero or the loop would not
// advance; mid() shortens the last piece by itself.
std::vector<Partial> readInDeltas(const QString &text, qsizetype size, std::optional<QString> stopReason)
{
    Reader reader(prepared());
    std::vector<Partial> partials;
    auto collect = [&partials](std::vector<Partial> more) {
        for (Partial &partial : more)
            partials.push_back(std::move(partial));
    };
    for (qsizetype at = 0; at < text.size(); at += size)
        collect(reader.take(AnthropicStreamEvent::textDelta(text.mid(at, size))));
    collect(reader.take(AnthropicStreamEvent::messageDelta(stopReason, 100)));
    collect(reader.take(AnthropicStreamEvent::messageStop()));
    return partials;
}

// Partials keep both verdicts on R1 and both on the link, since each is reported as it is read.
// Reasons are folded onto one line. Link ends are trimmed but keep their case, so the second one
// reads question and CLAIM.
std::vector<Partial> expectedPartials()
{
    return {
        Partial::item({u"R1"_s, Status::met, {0, 2}, u"The thesis stands in the opening."_s}),
        Partial::item({u"R2"_s, Status::thin, {4}, u"Sources are thin."_s}),
        Partial::link({u"Question"_s, u"Claim"_s, LinkStatus::inferred, {1, 2, 3}, u"Implied, not said."_s}),
        Partial::item({u"R1"_s, Status::missing, {}, u"Second verdict."_s}),
        Partial::link({u"question"_s, u"CLAIM"_s, LinkStatus::explicit_, {}, u"Said at last."_s}),
    };
}

} // namespace

class TestAuditStreamReader : public QObject {
    Q_OBJECT

private slots:
    // Commas, semicolons and spaces separate entries, but a tab does not. A range may span at most
    // 20, so 0-20 gives 21 numbers while 1-30 gives none, as does a backwards range. Repeats are
    // dropped in order of first appearance: 5, 5, 2 gives 5 and 2.
    void paragraphLists_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<qint64>>("numbers");
        QTest::newRow("list") << u"3, 5"_s << std::vector<qint64>{3, 5};
        QTest::newRow("pilcrow") << u"\u00B64"_s << std::vector<qint64>{4};
        QTest::newRow("hyphen range") << u"2-4"_s << std::vector<qint64>{2, 3, 4};
        QTest::newRow("en dash range") << u"2\u20134"_s << std::vector<qint64>{2, 3, 4};
        QTest::newRow("backwards") << u"7-3"_s << std::vector<qint64>{};
        QTest::newRow("span over 20") << u"1-30"_s << std::vector<qint64>{};
        QTest::newRow("span of 20") << u"0-20"_s << std::vector<qint64>{0,  1,  2,  3,  4,  5,  6,  7,  8,  9, 10,
                                                                        11, 12, 13, 14, 15, 16, 17, 18, 19, 20};
        QTest::newRow("repeats") << u"5, 5, 2"_s << std::vector<qint64>{5, 2};
        QTest::newRow("three numbers") << u"1-2-3"_s << std::vector<qint64>{};
        QTest::newRow("empty") << QString() << std::vector<qint64>{};
        QTest::newRow("bracketed") << u"[\u00B63]"_s << std::vector<qint64>{};
        QTest::newRow("plus sign and semicolons") << u"+1;2 ;; 3"_s << std::vector<qint64>{1, 2, 3};
        QTest::newRow("tab is no separator") << u"1\t2"_s << std::vector<qint64>{};
        QTest::newRow("past 64 bits") << u"99999999999999999999, 4"_s << std::vector<qint64>{4};
        // The range ends on the largest qint64, so a loop that stepped past its last number before
        // testing it would overflow.
        QTest::newRow("range ending at the largest number")
            << u"9223372036854775806-9223372036854775807"_s
            << std::vector<qint64>{9223372036854775806, std::numeric_limits<qint64>::max()};
        // The upper end does not fit in 64 bits, yet the lower one is kept as a single number.
        QTest::newRow("range past 64 bits") << u"1-99999999999999999999"_s << std::vector<qint64>{1};
    }

    void paragraphLists()
    {
        QFETCH(QString, text);
        QTEST(Reader::parseParagraphList(text), "numbers");
    }

    // The closing quote must be the same kind as the opening one, which lets it's stand inside
    // double quotes. The value is trimmed. Spaces around the equals sign or a missing closing
    // quote give no value.
    void attributes_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<std::optional<QString>>("id");
        QTest::newRow("double quotes") << u"<requirement id=\" R1 \">"_s << std::optional(u"R1"_s);
        QTest::newRow("single quotes") << u"<requirement id='R1'>"_s << std::optional(u"R1"_s);
        QTest::newRow("other quote inside") << u"<requirement id=\"it's\">"_s << std::optional(u"it's"_s);
        QTest::newRow("spaces around =") << u"<requirement id = \"R1\">"_s << std::optional<QString>();
        QTest::newRow("unclosed") << u"<requirement id=\"R1>"_s << std::optional<QString>();
        QTest::newRow("end of a longer name") << u"<requirement paid=\"R7\">"_s << std::optional(u"R7"_s);
    }

    void attributes()
    {
        QFETCH(QString, header);
        QTEST(Reader::attribute(header, u"id"), "id");
    }

    // Whatever the sizes of the deltas, the same partials in the same order.
    void deltaSizes_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::newRow("one character") << qsizetype(1);
        QTest::newRow("three characters") << qsizetype(3);
        QTest::newRow("64 characters") << qsizetype(64);
        QTest::newRow("whole") << reply.size();
    }

    void deltaSizes()
    {
        QFETCH(qsizetype, size);
        std::vector<Partial> partials = readInDeltas(reply, size, u"end_turn"_s);
        QVERIFY(!partials.empty());
        // The completion is taken off the end, so the remaining partials can be compared with the
        // expected list as a whole.
        const Partial last = partials.back();
        partials.pop_back();
        QCOMPARE(partials, expectedPartials());

        QVERIFY(last.asCompleted());
        const RequirementsAudit &audit = *last.asCompleted();
        QVERIFY(audit.isComplete);
        QCOMPARE(audit.stopReason, u"end_turn"_s);
        // Five verdicts shrink to two items and one link. A later verdict replaces the earlier one
        // on the same id, and links match by their ends regardless of case, so question to CLAIM
        // overrides Question to Claim.
        QCOMPARE(audit.items.size(), 2u);
        QCOMPARE(audit.items[0].reason, u"Second verdict."_s);
        QCOMPARE(audit.links.size(), 1u);
        QCOMPARE(audit.links[0].status, LinkStatus::explicit_);
        QCOMPARE(audit.requirements, prepared().requirements);
        // R5 was still open when the reply stopped, so no verdict is recorded for it.
        QCOMPARE(audit.item(u"R5"_s), nullptr);
    }

    // The stop event arrives in every row, so the outcome depends on the stop reason alone:
    // max_tokens marks the audit incomplete, while a missing reason does not.
    void stopReasons_data()
    {
        QTest::addColumn<std::optional<QString>>("stopReason");
        QTest::addColumn<bool>("complete");
        QTest::newRow("end_turn") << std::optional(u"end_turn"_s) << true;
        QTest::newRow("no stop reason") << std::optional<QString>() << true;
        QTest::newRow("cut at the token limit") << std::optional(u"max_tokens"_s) << false;
    }

    void stopReasons()
    {
        QFETCH(std::optional<QString>, stopReason);
        QFETCH(bool, complete);
        const std::vector<Partial> partials = readInDeltas(reply, 7, stopReason);
        QCOMPARE(partials.back().asCompleted()->isComplete, complete);
        QCOMPARE(partials.back().asCompleted()->stopReason, stopReason);
    }

    // finish() closes a reply that had no stop event: the open link is discarded and the audit
    // comes out incomplete. After that the reader is finished, so the late closing tag produces
    // nothing.
    void aReplyWithoutItsStop()
    {
        Reader reader(prepared());
        QVERIFY(
            reader.take(AnthropicStreamEvent::textDelta(u"<link from=\"A\" to=\"B\" status=\"missing\">"_s)).empty());
        const std::vector<Partial> partials = reader.finish();
        QCOMPARE(partials.size(), 1u);
        QVERIFY(!partials[0].asCompleted()->isComplete);
        QVERIFY(partials[0].asCompleted()->links.empty());
        QVERIFY(reader.isFinished());
        QVERIFY(reader.take(AnthropicStreamEvent::textDelta(u"</link>"_s)).empty());
    }

    // A tag name cut in two must be held back, not passed over as prose. The absent paragraphs
    // attribute reads as an empty list.
    void anOpeningTagSplitAcrossDeltas()
    {
        Reader reader(prepared());
        QVERIFY(reader.take(AnthropicStreamEvent::textDelta(u"prose <req"_s)).empty());
        QVERIFY(reader.take(AnthropicStreamEvent::textDelta(u"uirement"_s)).empty());
        const std::vector<Partial> partials =
            reader.take(AnthropicStreamEvent::textDelta(u" id=\"R1\" status=\"met\">Yes.</requirement>"_s));
        QCOMPARE(partials, (std::vector<Partial>{Partial::item({u"R1"_s, Status::met, {}, u"Yes."_s})}));
    }

    // A failed call ends the stream with its error: the partials already
    // read stand, and no completion follows.
    void aFailingStream()
    {
        // The text and the failure are both put in the feed before anything reads from it, so the
        // test does not depend on timing.
        auto [events, feed] = LLMStream::create();
        feed.yield(AnthropicStreamEvent::textDelta(
            u"<requirement id=\"R1\" status=\"met\">Yes.</requirement><requirement id=\"R2\""_s));
        feed.fail(LLMError::overloaded(u"Busy."_s));
        auto stream = RequirementsAudit::streamPartials(prepared(), std::move(events));
        QSignalSpy finished(stream.get(), &PartialStreamBase::finished);
        QVERIFY(finished.wait());
        const std::vector<Partial> partials = stream->takePartials();
        QCOMPARE(partials, (std::vector<Partial>{Partial::item({u"R1"_s, Status::met, {}, u"Yes."_s})}));
        QCOMPARE(stream->error()->kind(), LLMError::Kind::overloaded);
    }

    // Unlike a failure, a feed that simply finishes still yields a completion. It holds the item
    // read so far, is marked incomplete, and the stream reports no error.
    void aStreamThatEndsWithoutItsStop()
    {
        auto [events, feed] = LLMStream::create();
        feed.yield(AnthropicStreamEvent::textDelta(u"<requirement id=\"R1\" status=\"met\">Yes.</requirement>"_s));
        feed.finish();
        auto stream = RequirementsAudit::streamPartials(prepared(), std::move(events));
        QSignalSpy finished(stream.get(), &PartialStreamBase::finished);
        QVERIFY(finished.wait());
        const std::vector<Partial> partials = stream->takePartials();
        QCOMPARE(partials.size(), 2u);
        QVERIFY(!partials[1].asCompleted()->isComplete);
        QCOMPARE(partials[1].asCompleted()->items.size(), 1u);
        QVERIFY(!stream->error());
    }
};

// Both stream tests wait on a signal, which needs the event loop this main sets up.
QTEST_GUILESS_MAIN(TestAuditStreamReader)
#include "tst_audit_stream_reader.moc"
