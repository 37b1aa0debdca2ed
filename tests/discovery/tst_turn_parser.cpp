/*
 * Tests the parser that turns a tagged mentor reply into events and a finished turn, at three
 * levels: the static helpers on whole strings, the parser fed one event at a time, and the
 * asynchronous stream wrapped around it. For the parser, a slow reference rescans all text after
 * each delta, and both must give equal event lists however the reply is cut. Hand-written expected
 * turns back this up, since a mistake shared by both would otherwise pass. The stream tests hold
 * the feeding end themselves and check how success, failure, cancelling and dropping end the
 * stream.
 */
#include "StreamFeeding.h"
#include "discovery/DiscoveryTurn.h"
#include "discovery/DiscoveryTurnParser.h"
#include "llm/PartialStream.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;

namespace {

using TurnPartials = std::vector<DiscoveryPartial>;

// The parse as a rescan of the whole text after every delta, written
// directly from the reply protocol with plain searches: what the incremental
// parser must match event for event.
class TurnRescanningParser {
public:
    // For each delta the text event comes first, then whatever elements that delta completed; the
    // completed turn closes the list once. The buffer and flags are not reset, so each run needs a
    // fresh object.
    TurnPartials feed(const QStringList &deltas)
    {
        TurnPartials out;
        for (const QString &delta : deltas) {
            buffer += delta;
            out.push_back({DiscoveryPartial::TextDelta{delta}});
            scan(out);
        }
        out.push_back({DiscoveryPartial::Completed{turn}});
        return out;
    }

private:
    // Returns the trimmed content of the first element that opens at or after the given position,
    // or nothing while either tag is absent. The end position is written only on success and
    // points just past the closing tag, ready to be the next start.
    std::optional<QString> element(const QString &open, const QString &close, qsizetype from = 0,
                                   qsizetype *end = nullptr) const
    {
        const qsizetype start = buffer.indexOf(open, from);
        if (start < 0)
            return std::nullopt;
        // Searching from behind the opening tag keeps an earlier stray closing tag from matching.
        const qsizetype closing = buffer.indexOf(close, start + open.size());
        if (closing < 0)
            return std::nullopt;
        if (end)
            *end = closing + close.size();
        return buffer.mid(start + open.size(), closing - start - open.size()).trimmed();
    }

    // The order of the blocks is the order of events when one delta completes several elements.
    // Each flag lets its event out once, although the whole buffer is searched again every time.
    void scan(TurnPartials &out)
    {
        if (!followUpDone) {
            if (const auto value = element(QStringLiteral("<follow_up>"), QStringLiteral("</follow_up>"))) {
                followUpDone = true;
                turn.followUp = *value;
                out.push_back({DiscoveryPartial::FollowUp{*value}});
            }
        }
        if (!sufficiencyDone) {
            // The opening tag is searched without its closing bracket because it may carry a level
            // attribute. 12 is the length of the searched text. A failed search gives -1, which
            // makes the searches after it give -1 too, so an incomplete element waits for a later
            // delta.
            const qsizetype open = buffer.indexOf(QStringLiteral("<sufficiency"));
            const qsizetype bracket = open < 0 ? -1 : buffer.indexOf(u'>', open + 12);
            const qsizetype close = bracket < 0 ? -1 : buffer.indexOf(QStringLiteral("</sufficiency>"), bracket + 1);
            if (close >= 0) {
                sufficiencyDone = true;
                // A missing or unknown level counts as insufficient, but the reason is kept and
                // the event is still sent.
                turn.sufficiency = DiscoveryTurn::parseLevel(buffer.mid(open, bracket + 1 - open))
                                       .value_or(InterviewSufficiency::insufficient);
                turn.sufficiencyReason = buffer.mid(bracket + 1, close - bracket - 1).trimmed();
                out.push_back({DiscoveryPartial::Sufficiency{turn.sufficiency, turn.sufficiencyReason}});
            }
        }
        if (!beatDone) {
            if (const auto value = element(QStringLiteral("<current_beat>"), QStringLiteral("</current_beat>"))) {
                // An unknown beat leaves the flag unset, yet the search starts from the beginning
                // each time and finds the same first element again. With counter-tension first and
                // claim second, no beat is ever reported.
                if (const auto beat = enumFromRaw<BeatID>(value->trimmed())) {
                    beatDone = true;
                    turn.currentBeat = beat;
                    out.push_back({DiscoveryPartial::CurrentBeat{*beat}});
                }
            }
        }
        if (!objectiveDone) {
            const auto value = element(QStringLiteral("<proposed_objective>"), QStringLiteral("</proposed_objective>"));
            // A blank first objective blocks later ones in the same way: it is found again on each
            // scan and never accepted.
            if (value && !value->trimmed().isEmpty()) {
                objectiveDone = true;
                turn.proposedObjective = value->trimmed();
                out.push_back({DiscoveryPartial::ProposedObjective{*turn.proposedObjective}});
            }
        }
        // The fragments are gathered anew on each scan. Without the clearing, a fragment would be
        // added again with every delta that follows it.
        turn.elevatedFragments.clear();
        qsizetype from = 0;
        qsizetype end = 0;
        // Each round goes on behind the last closing tag, so the loop ends at the first element
        // that is absent or still open. Blank elements are passed over: one, a blank, two and an
        // open one give just one and two.
        while (const auto value = element(QStringLiteral("<elevated>"), QStringLiteral("</elevated>"), from, &end)) {
            if (!value->isEmpty())
                turn.elevatedFragments.append(*value);
            from = end;
        }
    }

    // Holds all text since the first delta and is never shortened; that makes the reference slow,
    // but free of any state about half-read tags.
    QString buffer;
    DiscoveryTurn turn;
    bool followUpDone = false;
    bool sufficiencyDone = false;
    bool beatDone = false;
    bool objectiveDone = false;
};

// Needs a non-empty list whose last entry is the completed turn; with another kind of entry there,
// std::get throws.
DiscoveryTurn completedTurn(const TurnPartials &partials)
{
    return std::get<DiscoveryPartial::Completed>(partials.back().value).turn;
}

// Holds one of each element, with spaces or line breaks inside some of them so that trimming is
// exercised too.
const QString wellFormed = QStringLiteral(
    "<follow_up>\n  When you say the kitchen \u201cwent quiet\u201d, what did you hear instead? \n</follow_up>\n"
    "<sufficiency level=\"growing\">Anchor landed; texture is thin.</sufficiency>\n"
    "<current_beat>texture</current_beat>\n"
    "<proposed_objective> Show what the silence cost her </proposed_objective>\n"
    "<elevated>the kitchen went quiet</elevated>\n");

} // namespace

class TestTurnParser : public QObject {
    Q_OBJECT

private slots:
    void extractTag_data()
    {
        // The values streamed into a row must have exactly the column types, which is why the
        // optionals below are spelled out in full.
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("trimmed") << "x<follow_up>\n Hi? \n</follow_up>"
                                 << std::optional<QString>(QStringLiteral("Hi?"));
        QTest::newRow("first of two") << "<follow_up>a</follow_up><follow_up>b</follow_up>"
                                      << std::optional<QString>(QStringLiteral("a"));
        // A blank element gives an optional with an empty string, unlike the rows after it, which
        // expect no value at all.
        QTest::newRow("empty") << "<follow_up> </follow_up>" << std::optional<QString>(QString());
        QTest::newRow("no closing") << "<follow_up>Hi" << std::optional<QString>();
        // The closing tag counts only behind an opening one, so this text has no complete element.
        QTest::newRow("closing before opening") << "</follow_up><follow_up>Hi" << std::optional<QString>();
        QTest::newRow("case matters") << "<Follow_up>Hi</Follow_up>" << std::optional<QString>();
    }

    void extractTag()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        // The tag is named without its angle brackets.
        QCOMPARE(DiscoveryTurn::extractTag(text, u"follow_up"), expected);
    }

    void parseLevel_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<std::optional<InterviewSufficiency>>("expected");
        // Either kind of quote is accepted, letter case is ignored, and spaces inside the quotes
        // are trimmed.
        QTest::newRow("double quotes") << "<sufficiency level=\"sufficient\">"
                                       << std::optional(InterviewSufficiency::sufficient);
        QTest::newRow("single quotes, capitals")
            << "<sufficiency level='GROWING'>" << std::optional(InterviewSufficiency::growing);
        QTest::newRow("spaces inside") << "<sufficiency level=\" insufficient \">"
                                       << std::optional(InterviewSufficiency::insufficient);
        // The equals sign must touch both the name and the quote. With spaces around it the level
        // reads as missing, although XML would allow them.
        QTest::newRow("spaces around =") << "<sufficiency level = \"growing\">"
                                         << std::optional<InterviewSufficiency>();
        QTest::newRow("unknown") << "<sufficiency level=\"nearly\">" << std::optional<InterviewSufficiency>();
        QTest::newRow("missing") << "<sufficiency>" << std::optional<InterviewSufficiency>();
        // Without the second quote there is no value, even though the word itself is a known
        // level.
        QTest::newRow("unclosed value") << "<sufficiency level=\"growing>" << std::optional<InterviewSufficiency>();
    }

    void parseLevel()
    {
        QFETCH(QString, tag);
        QFETCH(std::optional<InterviewSufficiency>, expected);
        QCOMPARE(DiscoveryTurn::parseLevel(tag), expected);
    }

    void parseSufficiency()
    {
        using Result = std::optional<std::pair<InterviewSufficiency, QString>>;
        QCOMPARE(DiscoveryTurn::parseSufficiency(u"<sufficiency level='Growing'> The anchor landed.\n</sufficiency>"),
                 Result({InterviewSufficiency::growing, QStringLiteral("The anchor landed.")}));
        // A tag without a level still gives a result: the level becomes insufficient and the
        // reason is kept.
        QCOMPARE(DiscoveryTurn::parseSufficiency(u"<sufficiency>Nothing yet</sufficiency>"),
                 Result({InterviewSufficiency::insufficient, QStringLiteral("Nothing yet")}));
        // Nothing comes back while the closing tag, or even the end of the opening tag, is absent.
        QCOMPARE(DiscoveryTurn::parseSufficiency(u"<sufficiency level=\"growing\">open"), Result());
        QCOMPARE(DiscoveryTurn::parseSufficiency(u"<sufficiency level=\"growing\""), Result());
    }

    void extractAllTags()
    {
        // Content is trimmed, the empty element is dropped and the open one at the end is ignored.
        // Repeats stay, in text order, so a appears twice.
        QCOMPARE(DiscoveryTurn::extractAllTags(
                     u"<elevated> a "
                     u"</elevated>x<elevated></elevated><elevated>b</elevated><elevated>a</elevated><elevated>open",
                     u"elevated"),
                 (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("a")}));
        QVERIFY(DiscoveryTurn::extractAllTags(u"no tags", u"elevated").isEmpty());
    }

    // Every reply, cut every way, gives exactly the events of a rescan of the
    // whole text after each delta.
    void everySplitMatchesARescan_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<DiscoveryTurn>("expected");

        // Fields that a row's turn does not set keep their defaults, so these rows also pin down
        // what an absent element leaves behind.
        DiscoveryTurn full;
        full.followUp = QStringLiteral("When you say the kitchen \u201cwent quiet\u201d, what did you hear instead?");
        full.sufficiency = InterviewSufficiency::growing;
        full.sufficiencyReason = QStringLiteral("Anchor landed; texture is thin.");
        full.currentBeat = BeatID::texture;
        full.proposedObjective = QStringLiteral("Show what the silence cost her");
        full.elevatedFragments = {QStringLiteral("the kitchen went quiet")};
        QTest::newRow("well formed") << wellFormed << full;

        QTest::newRow("no tags") << QStringLiteral("Just prose, no tags at all.") << DiscoveryTurn::empty();

        // No beat and no objective are expected: the first beat is unknown and the first objective
        // blank, and the valid claim that follows does not replace the bad beat. The second
        // follow-up is ignored as well.
        DiscoveryTurn odd;
        odd.followUp = QStringLiteral("First?");
        odd.sufficiency = InterviewSufficiency::growing;
        odd.sufficiencyReason = QStringLiteral("Thin.");
        // The wave sign takes two UTF-16 units, so a cut can fall in the middle of it, and joining
        // the deltas must restore it.
        odd.elevatedFragments = {QStringLiteral("one"), QStringLiteral("two \U0001F30A")};
        QTest::newRow("out of order, repeats, bad beat, empty objective")
            << QStringLiteral(
                   "<sufficiency level='GROWING'>\nThin.\n</sufficiency><current_beat>counter-tension</current_beat>"
                   "<follow_up>First?</follow_up><follow_up>Second?</follow_up><proposed_objective>  "
                   "</proposed_objective>"
                   "<current_beat>claim</current_beat><elevated>one</elevated><elevated> </elevated>"
                   "<elevated>two \U0001F30A</elevated><elevated>still open")
            << odd;

        // The level is not set here although the parser reports insufficient, so the two turns are
        // equal only while insufficient is the default. The open follow-up leaves its field
        // untouched.
        DiscoveryTurn unclosed;
        unclosed.sufficiencyReason = QStringLiteral("No level.");
        unclosed.currentBeat = BeatID::claim;
        QTest::newRow("no level, unclosed follow-up, draft variants")
            << QStringLiteral("<sufficiency>No level.</sufficiency><current_beat> claim </current_beat>"
                              "<draft_variants>[Variant 1 \u2014 direct]</draft_variants><follow_up>never closed")
            << unclosed;

        DiscoveryTurn nearMisses;
        // The text has a broken tag, then a whole opening tag, then the tag once more without its
        // bracket. Only the whole one opens the element, so the bracketless copy is its content.
        nearMisses.followUp = QStringLiteral("<follow_up");
        nearMisses.sufficiency = InterviewSufficiency::sufficient;
        nearMisses.sufficiencyReason = QStringLiteral("x");
        // The sufficiency tag has line breaks where spaces would stand, before the attribute and
        // before the bracket, and its level must still be read.
        QTest::newRow("near misses of the tags")
            << QStringLiteral("<follow_u<follow_up><follow_up</follow_up></"
                              "follow_u><sufficiency\nlevel=\"sufficient\"\n>x</sufficiency>")
            << nearMisses;
    }

    void everySplitMatchesARescan()
    {
        QFETCH(QString, reply);
        QFETCH(DiscoveryTurn, expected);
        for (const QStringList &deltas : everySplit(reply)) {
            // Parser and reference are both new for each cut, so nothing carries over from one run
            // to the next.
            const TurnPartials partials = runParser(DiscoveryTurnParser(), deltaEvents(deltas));
            const TurnPartials reference = TurnRescanningParser().feed(deltas);
            // Compared by hand rather than with QCOMPARE so that the message can name the cut that
            // failed.
            if (partials != reference)
                QFAIL(qPrintable(QStringLiteral("differs when cut into %1 deltas, first %2")
                                     .arg(QString::number(deltas.size()), deltas.first())));
            // The final turn must not depend on the cut, so each split is held against the same
            // hand-written turn.
            QCOMPARE(completedTurn(partials), expected);
        }
    }

    void tagSplitOverThreeDeltas()
    {
        const TurnPartials partials =
            runParser(DiscoveryTurnParser(),
                      deltaEvents({QStringLiteral("<follow_up>What did yo"), QStringLiteral("u hear?</fol"),
                                   QStringLiteral("low_up>")}));
        // Text deltas pass through as they came, with the pieces of the tags in them. The
        // follow-up appears only after the third delta, when the closing tag is whole.
        const TurnPartials expected{
            {DiscoveryPartial::TextDelta{QStringLiteral("<follow_up>What did yo")}},
            {DiscoveryPartial::TextDelta{QStringLiteral("u hear?</fol")}},
            {DiscoveryPartial::TextDelta{QStringLiteral("low_up>")}},
            {DiscoveryPartial::FollowUp{QStringLiteral("What did you hear?")}},
            {DiscoveryPartial::Completed{[] {
                DiscoveryTurn turn;
                turn.followUp = QStringLiteral("What did you hear?");
                return turn;
            }()}},
        };
        QCOMPARE(partials, expected);
    }

    // Elements completed by one delta are reported in a fixed order, whatever
    // their order in the text.
    void oneDeltaReportsInScanOrder()
    {
        // The text runs in the reverse of the reporting order, so events sent in text order would
        // fail every comparison below.
        const TurnPartials partials =
            runParser(DiscoveryTurnParser(),
                      deltaEvents({QStringLiteral(
                          "<proposed_objective>Aim</proposed_objective><current_beat>tone</current_beat>"
                          "<sufficiency level=\"sufficient\">Done.</sufficiency><follow_up>Ready?</follow_up>")}));
        // One text delta, four elements and the completed turn.
        QCOMPARE(partials.size(), std::size_t(6));
        QVERIFY(std::holds_alternative<DiscoveryPartial::TextDelta>(partials[0].value));
        QCOMPARE(partials[1], (DiscoveryPartial{DiscoveryPartial::FollowUp{QStringLiteral("Ready?")}}));
        QCOMPARE(partials[2],
                 (DiscoveryPartial{
                     DiscoveryPartial::Sufficiency{InterviewSufficiency::sufficient, QStringLiteral("Done.")}}));
        QCOMPARE(partials[3], (DiscoveryPartial{DiscoveryPartial::CurrentBeat{BeatID::tone}}));
        QCOMPARE(partials[4], (DiscoveryPartial{DiscoveryPartial::ProposedObjective{QStringLiteral("Aim")}}));
    }

    void messageDeltaChangesNothingAndStopEnds()
    {
        // Feeds the parser directly, without a stream, to show its end state: the stop yields the
        // completed turn, and after it neither more text nor the closing call yields anything.
        DiscoveryTurnParser parser;
        QCOMPARE(parser.take(AnthropicStreamEvent::messageDelta(QStringLiteral("end_turn"), 12)).size(),
                 std::size_t(0));
        parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("<follow_up>Hi?</follow_up>")));
        const TurnPartials atStop = parser.take(AnthropicStreamEvent::messageStop());
        QVERIFY(parser.isFinished());
        QCOMPARE(atStop.size(), std::size_t(1));
        QCOMPARE(completedTurn(atStop).followUp, QStringLiteral("Hi?"));
        QVERIFY(parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("<elevated>late</elevated>"))).empty());
        // The turn was already handed out at the stop, so finishing must not hand it out a second
        // time.
        QVERIFY(parser.finish().empty());
    }

    // The same accented letter is written once as a single character and once as a plain letter
    // with a combining accent, and the turns still count as equal. The other comparisons of turns
    // in these tests are therefore blind to this difference too.
    void equalTurnsCompareCanonically()
    {
        DiscoveryTurn composed;
        composed.followUp = QStringLiteral("caf\u00e9");
        DiscoveryTurn decomposed;
        decomposed.followUp = QStringLiteral("cafe\u0301");
        QCOMPARE(composed, decomposed);
        decomposed.elevatedFragments = {QStringLiteral("x")};
        QVERIFY(!(composed == decomposed));
    }

    // Through the stream: a failure ends it with that error and no
    // completed turn; partials before it stand.
    void streamFailureEndsWithoutACompletedTurn()
    {
        // Gives the reading end, which moves into the parsing stream, and the writing end, which
        // the test keeps to play the part of the network.
        auto [source, feed] = LLMStream::create();
        auto stream = DiscoveryTurn::parseStream(std::move(source));
        QSignalSpy finished(stream.get(), &PartialStreamBase::finished);
        feed.yield(AnthropicStreamEvent::textDelta(QStringLiteral("<follow_up>Hi?</follow_up>")));
        feed.fail(LLMError::overloaded(QStringLiteral("busy")));
        // The wait counts only signals that arrive while it runs. The stream must therefore end
        // from the event loop and not inside the call that fails it.
        QVERIFY(finished.wait());
        const TurnPartials partials = stream->takePartials();
        // The text delta and the follow-up stay available after the failure; a third entry would
        // be a completed turn that must not be there.
        QCOMPARE(partials.size(), std::size_t(2));
        QCOMPARE(partials[1], (DiscoveryPartial{DiscoveryPartial::FollowUp{QStringLiteral("Hi?")}}));
        QCOMPARE(stream->error(), std::optional(LLMError::overloaded(QStringLiteral("busy"))));
    }

    // A source that finishes without a stop event and without an error still gives a completed
    // turn, so the end of the source has to finish the parser as well.
    void streamWithoutStopStillCompletes()
    {
        auto [source, feed] = LLMStream::create();
        auto stream = DiscoveryTurn::parseStream(std::move(source));
        QSignalSpy finished(stream.get(), &PartialStreamBase::finished);
        feed.yield(AnthropicStreamEvent::textDelta(QStringLiteral("<current_beat>tone</current_beat>")));
        feed.finish();
        QVERIFY(finished.wait());
        const TurnPartials partials = stream->takePartials();
        // The text delta, the beat and the completed turn.
        QCOMPARE(partials.size(), std::size_t(3));
        QCOMPARE(completedTurn(partials).currentBeat, std::optional(BeatID::tone));
        QCOMPARE(stream->error(), std::nullopt);
    }

    // The stop ends the stream at once; what follows is never read, and the
    // source is let go, which stops its producer.
    void stopEndsTheStreamAndLetsTheSourceGo()
    {
        auto [source, feed] = LLMStream::create();
        bool terminated = false;
        // The callback reports that the reading side has let the source go, which a real producer
        // would use to stop its work.
        feed.onTermination([&terminated] { terminated = true; });
        auto stream = DiscoveryTurn::parseStream(std::move(source));
        QSignalSpy finished(stream.get(), &PartialStreamBase::finished);
        feed.yield(AnthropicStreamEvent::messageStop());
        // Queued before the event loop runs, so it is already waiting when the stop is read, and
        // still must leave no trace in the result.
        feed.yield(AnthropicStreamEvent::textDelta(QStringLiteral("<follow_up>late?</follow_up>")));
        QVERIFY(finished.wait());
        // Polled, since the source may be let go slightly after the finished signal.
        QTRY_VERIFY(terminated);
        const TurnPartials partials = stream->takePartials();
        QCOMPARE(partials.size(), std::size_t(1));
        QCOMPARE(completedTurn(partials), DiscoveryTurn::empty());
    }

    void droppingTheStreamStopsTheSource()
    {
        auto [source, feed] = LLMStream::create();
        bool terminated = false;
        feed.onTermination([&terminated] { terminated = true; });
        auto stream = DiscoveryTurn::parseStream(std::move(source));
        feed.yield(AnthropicStreamEvent::textDelta(QStringLiteral("<follow_up>Hi")));
        stream.reset();
        // Checked without running the event loop: destroying the stream has to stop the source at
        // once, even in the middle of an element.
        QVERIFY(terminated);
    }

    void cancelEndsWithCancelled()
    {
        auto [source, feed] = LLMStream::create();
        bool terminated = false;
        feed.onTermination([&terminated] { terminated = true; });
        auto stream = DiscoveryTurn::parseStream(std::move(source));
        QSignalSpy finished(stream.get(), &PartialStreamBase::finished);
        stream->cancel();
        // Cancelling stops the source before the call returns, while the finished signal comes
        // later through the event loop, as the wait below requires.
        QVERIFY(terminated);
        QVERIFY(finished.wait());
        // Cancelling counts as an error of its own kind and leaves no completed turn, so a caller
        // can tell it from a normal end.
        QCOMPARE(stream->error(), std::optional(LLMError::cancelled()));
        QVERIFY(stream->takePartials().empty());
    }
};

// Starts a core application without a GUI, which is enough for the event loop that the stream
// tests wait on.
QTEST_GUILESS_MAIN(TestTurnParser)
#include "tst_turn_parser.moc"
