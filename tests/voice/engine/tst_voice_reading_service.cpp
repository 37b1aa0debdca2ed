/*
 * Checks two exchanges with the model: reading one piece of writing on the axes of voice, and
 * placing the sentences a writer wrote instead of choosing from a pair. For each, the schema and
 * message are tested through detail::voiceReading, then the service is run against a scripted
 * server. Most of the data rows concern repair: an answer of the right shape may still hold
 * unknown axes, positions out of range or quotes that aren't in the piece, and the rows fix what
 * is dropped, adjusted or kept. Wrongly shaped answers must fail instead. The word list has to be
 * loaded before messages are built, because their detector hints depend on it.
 */
#include "voice/engine/VoiceReadingService.h"
#include "voice/engine/VoiceReadingService_p.h"

#include "VoiceModelReplies.h"
#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/VoiceDetectors.h"

#include <QTest>
#include <cmath>

using namespace scrivet;

namespace {

using Result = VoicePieceReadingResult;
using Reading = Result::AxisReading;
using Confidence = Result::Confidence;
using Readings = std::vector<Reading>;
using Placements = std::vector<OwnSentencePlacement>;
using OwnSentences = std::vector<VoicePieceReading::OwnSentence>;

VoicePiece samplePiece(QString text)
{
    return VoicePiece{VoicePiece::Sample{}, std::move(text), std::nullopt};
}

// One axis entry of an answer.
Json axisEntry(const QString &axis, double position, const QString &confidence = QStringLiteral("medium"),
               const QString &quote = QString(), const QString &observation = QStringLiteral("You did it."))
{
    // Axis and confidence are plain strings, not enum values, so that rows can send names the
    // parser doesn't know, such as "warmth" or "sure".
    return Json::object({{"axis", axis},
                         {"position", position},
                         {"confidence", confidence},
                         {"quote", quote},
                         {"observation", observation}});
}

// Wraps notes and axis entries into the two-key object the parser expects. Tests pass an empty
// list for the half they don't examine.
QString answer(const QStringList &notes, const Json::Array &axes)
{
    Json::Array noteValues;
    for (const QString &note : notes)
        noteValues.emplace_back(note);
    return QString::fromUtf8(
        writeJson(Json::object({{"notes", Json::array(noteValues)}, {"axes", Json::array(axes)}})));
}

// The expected counterpart of axisEntry(). Its default confidence and its observation match the
// defaults there, so a row spells out only what it tests; change the two together.
Reading reading(VoiceAxis axis, double position, Confidence confidence = Confidence::medium,
                std::optional<QString> quote = std::nullopt)
{
    return Reading{axis, position, confidence, std::move(quote), QStringLiteral("You did it.")};
}

// Takes labels and definitions from the same functions the rest of the program offers, so
// rewording an axis doesn't break these tests. What they fix is the form of a line and the order
// of the axes, that of allCases().
QString axisLines()
{
    QStringList lines;
    for (const auto &c : allCases<VoiceAxis>()) {
        const auto [left, right] = poleLabels(c.value);
        lines.append("- " + rawValue(c.value) + " (" + left + " \u2192 " + right + "): " + anchorDefinition(c.value));
    }
    return lines.join(u'\n');
}

OwnSentences ownSentences()
{
    // Copies of real pairs are given the ids p1 and p2, so the answers in the tests can name them
    // without depending on the ids in the content. The content itself isn't changed.
    VoiceSittingContent::Pair p1 = VoiceSittingContent::pairs().at(1);
    p1.id = QStringLiteral("p1");
    VoiceSittingContent::Pair p2 = VoiceSittingContent::pairs().at(2);
    p2.id = QStringLiteral("p2");
    return {{p1, QStringLiteral("The route saves time, I'd guess.")}, {p2, QStringLiteral("Late. Again.")}};
}

} // namespace

// initTestCase() runs once before the other slots, which is what makes it the right place to wait
// for the shared word list.
class TestVoiceReadingService : public QObject {
    Q_OBJECT

private slots:
    // The message measures the piece with the word list once it is read:
    // read first, so the request sent and the one expected are measured
    // alike.
    void initTestCase() { VoiceCeiling::sharedScorerRead().waitForFinished(); }

    void theSchemas()
    {
        // Kept apart because it is spliced into the middle of the schema text below. The parser
        // must know exactly these names; an axis added to VoiceAxis also needs an entry here.
        const QByteArray axisEnum =
            R"(["plainOrnate","hedgedCommitted","clippedRolling","coolWarm","concreteAbstract","absentPresent",)"
            R"("earnestWry","directOblique","formalConversational","compressedUnfolded"])";
        // The position is a number without limits and the quote is a required string. The answer
        // may therefore hold 130 or a blank quote and still fit the schema, and the parser has to
        // deal with both.
        const QByteArray reading =
            R"({"type":"object","additionalProperties":false,"required":["notes","axes"],"properties":{)"
            R"("notes":{"type":"array","items":{"type":"string"}},)"
            R"("axes":{"type":"array","items":{"type":"object","additionalProperties":false,)"
            R"("required":["axis","position","confidence","quote","observation"],"properties":{)"
            R"("axis":{"type":"string","enum":)" +
            axisEnum +
            R"(},"position":{"type":"number"},)"
            R"("confidence":{"type":"string","enum":["low","medium","high"]},)"
            R"("quote":{"type":"string"},"observation":{"type":"string"}}}}}})";
        QVERIFY(JSONValue::decode(reading) == detail::voiceReading::readingSchema());

        // The id is any string, not a list of the ids that were sent, so a placement for an
        // unknown id is possible and has to be filtered out later.
        const QByteArray placement =
            R"({"type":"object","additionalProperties":false,"required":["placements"],"properties":{)"
            R"("placements":{"type":"array","items":{"type":"object","additionalProperties":false,)"
            R"("required":["id","position","observation"],"properties":{"id":{"type":"string"},)"
            R"("position":{"type":"number"},"observation":{"type":"string"}}}}}})";
        QVERIFY(JSONValue::decode(placement) == detail::voiceReading::placementSchema());
    }

    void theReadingPrompt()
    {
        // The split keeps empty parts, so blank lines are counted: the line at index 7 is one, and
        // it equals QString() because Qt treats null and empty strings as equal. Checking the
        // count first keeps the later indexes within range.
        const QStringList lines = detail::voiceReading::readingPrompt().split(u'\n');
        QCOMPARE(lines.size(), 11);
        QCOMPARE(lines.at(2), QStringLiteral("For every axis:"));
        QCOMPARE(lines.at(5),
                 QStringLiteral("- Give one plain sentence of observation, addressed to the writer as \"you\", saying "
                                "what they did."));
        QCOMPARE(lines.at(7), QString());
        QVERIFY(
            lines.at(10).startsWith(QStringLiteral("Margin notes: two to four one-sentence notes that prove you read "
                                                   "this piece \u2014 each names")));
        QVERIFY(lines.at(10).endsWith(QStringLiteral("No praise, no grades, no advice.")));
    }

    // One row for each kind of piece, with admired passages in two forms. The piece is wholly
    // inside quotation marks, which keeps detector hints out of the message and lets it be
    // compared in full.
    void openingLinesByKind_data()
    {
        QTest::addColumn<VoicePiece>("piece");
        QTest::addColumn<QString>("opening");

        const QString quoted = QStringLiteral("\u201CEvery word of this is quoted.\u201D");
        QTest::newRow("sample") << samplePiece(quoted)
                                << "Material: writing the writer chose to share as representative of how they "
                                   "write.\n\nThe piece:\n" +
                quoted;
        QTest::newRow("draft") << VoicePiece{VoicePiece::Draft{}, quoted, std::nullopt}
                               << "Material: a draft the writer is working on. Read only what is on the page.\n\nThe "
                                  "draft:\n" +
                quoted;
        // The prompt is inserted untrimmed: its leading space gives two spaces after the colon,
        // and its trailing one stays before the line break.
        QTest::newRow("small page") << VoicePiece{VoicePiece::SmallPage{" A room you left "}, quoted, std::nullopt}
                                    << "Material: a short page written to this prompt:  A room you left \n\nThe "
                                       "writer's page:\n" +
                quoted;
        // An empty author reads as "a writer"; in the next row the name takes that place and the
        // rest of the sentence is unchanged.
        QTest::newRow("admired without an author")
            << VoicePiece{VoicePiece::Admired{QString()}, quoted, std::nullopt}
            << "Material: a passage by a writer that the writer admires and would like to sound like. Place the "
               "passage "
               "itself; it tells us where the writer reaches, not how they write. Margin notes should say what in it "
               "the writer may be reaching for.\n\nThe passage:\n" +
                quoted;
        QTest::newRow("admired with an author")
            << VoicePiece{VoicePiece::Admired{"Ann Ford"}, quoted, std::nullopt}
            << "Material: a passage by Ann Ford that the writer admires and would like to sound like. Place the "
               "passage "
               "itself; it tells us where the writer reaches, not how they write. Margin notes should say what in it "
               "the writer may be reaching for.\n\nThe passage:\n" +
                quoted;
        // Here the message carries two texts, the source and the writer's version, under separate
        // headings so that the model can tell whose words are whose.
        QTest::newRow("paragraph rewrite")
            << VoicePiece{VoicePiece::Paragraph{"The plain source.", "The bakery"}, quoted, std::nullopt}
            << "Material: a rewrite exercise (The bakery). The writer was asked to make a plain paragraph their "
               "own.\n\nThe source they started from:\nThe plain source.\n\nThe writer's version:\n" +
                quoted;
    }

    // A text with no words outside quotations has no detector hints, so the
    // whole message is known.
    void openingLinesByKind()
    {
        QFETCH(VoicePiece, piece);
        QFETCH(QString, opening);
        // The pieces have no mode, so the axes follow the text directly and the message ends with
        // the last axis line.
        QCOMPARE(detail::voiceReading::userMessage(piece), opening + "\n\nAxes:\n" + axisLines());
    }

    void modeLineAndDetectorHints()
    {
        // Written without quotation marks and with hedges such as "might" and "Perhaps", so that
        // the detectors have words to measure.
        const QString text = QStringLiteral(
            "I think the plan might work. Perhaps it will. We walked to the station and waited for the train "
            "together.\n\nIt came late.");
        const VoicePiece piece{VoicePiece::Sample{}, text, Mode::narrative};
        const QString message = detail::voiceReading::userMessage(piece);
        // The mode line stands between the piece and the axes, with a blank line on either side.
        QVERIFY(message.contains(text + QStringLiteral("\n\nKind of writing: narrative.\n\nAxes:\n- plainOrnate")));

        // The empty first entry becomes a blank line once the list is joined, separating the hints
        // from the axes.
        QStringList hints{QString(), "Detector hints (positions 0\u2013100; overrule when the prose says otherwise):"};
        // Measures with the shared scorer again instead of using fixed numbers, so tuning a
        // detector doesn't break the test. std::lround() gives whole numbers and rounds halves
        // away from zero: 42.5 would be shown as 43.
        for (const auto &[axis, m] : VoiceDetectors::measure(text, VoiceCeiling::sharedScorer(), 1))
            hints.append("- " + rawValue(axis) + ": " + QString::number(std::lround(m.position)));
        // Two of the lines are the blank one and the heading, so seven means at least five hints.
        // Without this the test could pass with next to nothing measured.
        QVERIFY(hints.size() >= 7);
        QVERIFY(message.endsWith(axisLines() + u'\n' + hints.join(u'\n')));
        QVERIFY(!detail::voiceReading::userMessage(samplePiece(text)).contains(QStringLiteral("Kind of writing")));
    }

    void readingAPieceThroughTheServer()
    {
        ApiClientHarness harness;
        const VoicePiece piece = samplePiece(QStringLiteral("I said \u201Cno\u201D \u2014 twice. Then I left."));
        // The answer arrives cut across two text blocks.
        const QString json = answer({QStringLiteral("You said \"no\" twice.")},
                                    {axisEntry("hedgedCommitted", 80, "high", "I said \"no\" - twice.")});
        // Neither half is JSON by itself, so this works only if the service joins the text blocks,
        // with nothing added between them, before parsing.
        harness.server.enqueue(blocksReply({json.left(17), json.mid(17)}));
        VoiceReadingService service(harness.client);
        const QFuture<Result> read = service.readPiece(piece);
        QCOMPARE(awaitedError(read), std::nullopt);
        QCOMPARE(read.result().notes, QStringList{QStringLiteral("You said \"no\" twice.")});
        // The answer quoted the sentence with straight marks and a hyphen. The reading holds it
        // with the curly marks and long dash of the piece, so it can be found again in the text by
        // plain search.
        QCOMPARE(read.result().axes,
                 (Readings{reading(VoiceAxis::hedgedCommitted, 80, Confidence::high,
                                   QStringLiteral("I said \u201Cno\u201D \u2014 twice."))}));

        // Counted before first() is used, and it also shows that one piece costs one request.
        QCOMPARE(harness.server.requests().size(), 1);
        verifyVoiceRequest(harness.server.requests().first(), detail::voiceReading::readingPrompt(),
                           detail::voiceReading::userMessage(piece), detail::voiceReading::readingSchema(), "high",
                           16000);
        QCOMPARE(detail::voiceReading::readingRequest(piece).timeout, 600.0);
    }

    // These answers all have the right shape, so none may raise an error. Each row shows what the
    // parser makes of entries that are wrong in their content.
    void repairingTheAxes_data()
    {
        QTest::addColumn<Json::Array>("axes");
        QTest::addColumn<VoicePiece>("piece");
        QTest::addColumn<Readings>("readings");

        const VoicePiece plain = samplePiece(QStringLiteral("We left at dawn."));
        // "warmth" isn't an axis, and of the two coolWarm entries the first wins: 20 is kept, 80
        // is dropped, and the two are not averaged.
        QTest::newRow("unknown and repeated axes are dropped")
            << Json::Array{axisEntry("warmth", 50), axisEntry("coolWarm", 20), axisEntry("coolWarm", 80)} << plain
            << Readings{reading(VoiceAxis::coolWarm, 20)};
        QTest::newRow("an axis name's case matters") << Json::Array{axisEntry("CoolWarm", 20)} << plain << Readings{};
        // The order of the answer is kept and not replaced by that of the enum, in which
        // plainOrnate would come before earnestWry.
        QTest::newRow("three axes in the answer's order")
            << Json::Array{axisEntry("earnestWry", 10), axisEntry("plainOrnate", 20), axisEntry("coolWarm", 30)}
            << plain
            << Readings{reading(VoiceAxis::earnestWry, 10), reading(VoiceAxis::plainOrnate, 20),
                        reading(VoiceAxis::coolWarm, 30)};
        // Values beyond the ends move to the nearest end, -5 to 0 and 130 to 100. A value inside
        // the range keeps its fraction, so 42.5 isn't rounded.
        QTest::newRow("positions are clamped")
            << Json::Array{axisEntry("plainOrnate", -5), axisEntry("coolWarm", 130), axisEntry("earnestWry", 42.5)}
            << plain
            << Readings{reading(VoiceAxis::plainOrnate, 0), reading(VoiceAxis::coolWarm, 100),
                        reading(VoiceAxis::earnestWry, 42.5)};
        // Confidence words must match exactly. "High" with a capital and the unknown "sure" both
        // fall back to low, so an unclear word never makes a reading look more certain.
        QTest::newRow("confidence words")
            << Json::Array{axisEntry("plainOrnate", 1, "High"), axisEntry("coolWarm", 2, "medium"),
                           axisEntry("earnestWry", 3, "sure"), axisEntry("directOblique", 4, "high")}
            << plain
            << Readings{reading(VoiceAxis::plainOrnate, 1, Confidence::low),
                        reading(VoiceAxis::coolWarm, 2, Confidence::medium),
                        reading(VoiceAxis::earnestWry, 3, Confidence::low),
                        reading(VoiceAxis::directOblique, 4, Confidence::high)};
        QTest::newRow("a blank quote is none") << Json::Array{axisEntry("plainOrnate", 50, "low", "  \n ")} << plain
                                               << Readings{reading(VoiceAxis::plainOrnate, 50, Confidence::low)};
        // A false quote costs only the quote. Position and confidence are kept as the model gave
        // them.
        QTest::newRow("a quote not in the piece is dropped, the reading stays")
            << Json::Array{axisEntry("plainOrnate", 50, "low", "We left at dusk.")} << plain
            << Readings{reading(VoiceAxis::plainOrnate, 50, Confidence::low)};
        // Spaces at the ends are trimmed, runs of spaces count as one and case is ignored in the
        // search. The passage is then taken from the piece, which restores its capital and
        // spacing.
        QTest::newRow("a quote becomes the passage as typed")
            << Json::Array{axisEntry("plainOrnate", 50, "low", "  we   LEFT at ")} << plain
            << Readings{reading(VoiceAxis::plainOrnate, 50, Confidence::low, QStringLiteral("We left at"))};
        // An axis reading describes the writer, so its evidence must come from their own version.
        // Notes are treated differently: they may also quote the source, as keepingTheNotes_data()
        // shows.
        QTest::newRow("a quote found only in the rewrite's source is dropped")
            << Json::Array{axisEntry("plainOrnate", 50, "low", "the plain source")}
            << VoicePiece{VoicePiece::Paragraph{"It was the plain source.", "Title"}, "My own version.", std::nullopt}
            << Readings{reading(VoiceAxis::plainOrnate, 50, Confidence::low)};
    }

    void repairingTheAxes()
    {
        QFETCH(Json::Array, axes);
        QFETCH(VoicePiece, piece);
        QTEST(detail::voiceReading::parseReading(answer({}, axes), piece).axes, "readings");
    }

    // A note is judged as a whole: if one of its closed quotations isn't in the text, the note
    // goes. A note that quotes nothing has nothing to check and passes.
    void keepingTheNotes_data()
    {
        QTest::addColumn<QStringList>("notes");
        QTest::addColumn<VoicePiece>("piece");
        QTest::addColumn<QStringList>("kept");

        const VoicePiece plain = samplePiece(QStringLiteral("We left at dawn. The dog stayed \u201Chome\u201D."));
        const QStringList six{"One.", "Two.", "Three.", "Four.", "Five.", "Six."};
        QTest::newRow("at most four") << six << plain << six.first(4);
        // The first and third notes match although case and the style of the marks differ from the
        // piece. Kept notes stay as the model wrote them; unlike axis quotes, they aren't
        // respelled after the piece.
        QTest::newRow("a note quoting words not in the piece is dropped")
            << QStringList{"You wrote \u201Cwe left at dawn\u201D.", "You wrote \"we left at noon\".",
                           "You wrote "
                           "\"home\"."}
            << plain << QStringList{"You wrote \u201Cwe left at dawn\u201D.", "You wrote \"home\"."};
        // Checking comes before counting. Of six notes the first fails, five remain, and the limit
        // of four then drops "Five." Cutting to four first would have left only three.
        QTest::newRow("dropped notes make room for later ones")
            << QStringList{"\"Nowhere.\"", "One.", "Two.", "Three.", "Four.", "Five."} << plain
            << QStringList{"One.", "Two.", "Three.", "Four."};
        // The closed quotation is checked and found. The words after the last mark aren't in the
        // piece, but without a closing mark they don't count as a quotation.
        QTest::newRow("an unclosed quotation mark is ignored")
            << QStringList{"You wrote \"we left at dawn\" and then \"something else"} << plain
            << QStringList{"You wrote \"we left at dawn\" and then \"something else"};
        // The three notes quote the source, the writer's version and neither one, in that order,
        // and only the last is dropped.
        QTest::newRow("a rewrite's note may quote the source")
            << QStringList{"You kept \"the plain source\".", "You added \"my own\".", "You added \"nothing\"."}
            << VoicePiece{VoicePiece::Paragraph{"It was the plain source.", "Title"}, "My own version.", std::nullopt}
            << QStringList{"You kept \"the plain source\".", "You added \"my own\"."};
    }

    void keepingTheNotes()
    {
        QFETCH(QStringList, notes);
        QFETCH(VoicePiece, piece);
        QTEST(detail::voiceReading::parseReading(answer(notes, {}), piece).notes, "kept");
    }

    // Faults of shape, in contrast to the faults of content above: a missing key or a wrong type
    // rejects the whole answer, with no attempt to save the rest of it.
    void unreadableAnswers_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("plain prose") << "The writer is warm.";
        QTest::newRow("empty") << "";
        QTest::newRow("notes missing") << R"({"axes":[]})";
        // A blank quote is accepted as no quote, but the key itself has to be there.
        QTest::newRow("an axis without its quote")
            << R"({"notes":[],"axes":[{"axis":"coolWarm","position":1,"confidence":"low","observation":""}]})";
        // Numbers sent as text aren't converted, even when the text would read as one.
        QTest::newRow("a position as text")
            << R"({"notes":[],"axes":[{"axis":"coolWarm","position":"1","confidence":"low","quote":"","observation":""}]})";
        QTest::newRow("notes not strings") << R"({"notes":[1],"axes":[]})";
    }

    void unreadableAnswers()
    {
        QFETCH(QString, text);
        try {
            detail::voiceReading::parseReading(text, samplePiece(QStringLiteral("Text.")));
            QFAIL("the answer was read");
        } catch (const LLMError &error) {
            QCOMPARE(error, LLMError::decodingFailed(QStringLiteral("Voice reading wasn't valid JSON")));
        }
    }

    // One service handles all four calls, so an error in one must not affect the next. Refusals,
    // unreadable text and server errors each keep their own kind of error, the last with its
    // status and message.
    void refusalsAndFailedCalls()
    {
        ApiClientHarness harness;
        VoiceReadingService service(harness.client);
        harness.server.enqueue(blocksReply({QStringLiteral("I can't.")}, QStringLiteral("refusal")));
        QCOMPARE(awaitedError(service.readPiece(samplePiece(QStringLiteral("Text.")))),
                 LLMError::badRequest(QStringLiteral("The model declined to read this piece.")));
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("not json")));
        QCOMPARE(awaitedError(service.readPiece(samplePiece(QStringLiteral("Text.")))),
                 LLMError::decodingFailed(QStringLiteral("Voice reading wasn't valid JSON")));
        harness.server.enqueue(ScriptedReply::error(500, "api_error", "Internal"));
        QCOMPARE(awaitedError(service.readPiece(samplePiece(QStringLiteral("Text.")))),
                 LLMError::server(500, QStringLiteral("Internal")));
        // A reply without text blocks reads as empty text, which is no JSON.
        harness.server.enqueue(blocksReply({}));
        QCOMPARE(awaitedError(service.readPiece(samplePiece(QStringLiteral("Text.")))),
                 LLMError::decodingFailed(QStringLiteral("Voice reading wasn't valid JSON")));
    }

    void placingOwnSentences()
    {
        ApiClientHarness harness;
        const OwnSentences items = ownSentences();
        // Three placements for two sentences. The first p1 is clamped from 120 to 100, "zz"
        // matches no sentence and is dropped, and the second p1 is kept as well: repeats aren't
        // removed here, as they are for axes. That p2 gets no placement isn't an error, so callers
        // can't count on one result per sentence.
        harness.server.enqueue(ScriptedReply::message(QStringLiteral(
            R"({"placements":[{"id":"p1","position":120,"observation":"First."},)"
            R"({"id":"zz","position":50,"observation":"Unknown."},{"id":"p1","position":35.5,"observation":"Again."}]})")));
        VoiceReadingService service(harness.client);
        const QFuture<Placements> placed = service.placeOwnSentences(items);
        QCOMPARE(awaitedError(placed), std::nullopt);
        QCOMPARE(placed.result(), (Placements{{"p1", 100, "First."}, {"p1", 35.5, "Again."}}));

        const VoiceSittingContent::Pair &first = items.at(0).pair;
        const auto [left, right] = poleLabels(first.axis);
        const QString message = detail::voiceReading::placementMessage(items);
        QVERIFY(message.startsWith(QStringLiteral(
            "Each item below is a pair of sentences that differ on one axis of voice, and the sentence the writer "
            "wrote "
            "instead of choosing either. Place the writer's sentence on that axis, 0 to 100, relative to the pair's "
            "two "
            "poles, and say in one sentence (to the writer, as \"you\") what their version does.\n\nid: p1\naxis: ")));
        // Ties each pole label to its number, left to 0 and right to 100, and to its own sentence.
        // Swapping them would turn every placement around without any other sign.
        QVERIFY(message.contains("\n" + left + " pole (0): " + first.left + "\n" + right +
                                 " pole (100): " + first.right +
                                 "\nthe writer's sentence: The route saves time, I'd guess.\n\nid: p2\n"));
        QVERIFY(message.endsWith(QStringLiteral("the writer's sentence: Late. Again.\n")));
        // The gist belongs to the pair but must not reach the model. The check needs a pair whose
        // gist isn't empty, because any string contains the empty one.
        QVERIFY(!message.contains(first.gist));
        verifyVoiceRequest(harness.server.requests().first(), detail::voiceReading::placementPrompt(), message,
                           detail::voiceReading::placementSchema(), "high", 16000);
        QCOMPARE(detail::voiceReading::placementRequest(items).timeout, 300.0);
    }

    void placementFailures()
    {
        ApiClientHarness harness;
        VoiceReadingService service(harness.client);
        // With nothing to place, the future is already finished when it is returned, and no
        // request is sent.
        const QFuture<Placements> none = service.placeOwnSentences({});
        QVERIFY(none.isFinished());
        QVERIFY(none.result().empty());
        QVERIFY(harness.server.requests().isEmpty());

        const LLMError notValid = LLMError::decodingFailed(QStringLiteral("Placement wasn't valid JSON"));
        // A refused placement ends as a decoding error here, whereas readPiece() reports a refusal
        // as badRequest.
        harness.server.enqueue(blocksReply({QStringLiteral("{}")}, QStringLiteral("refusal")));
        QCOMPARE(awaitedError(service.placeOwnSentences(ownSentences())), notValid);
        // The observation is missing, so the entry is rejected with the whole answer, unlike an
        // unknown id, which is only skipped.
        harness.server.enqueue(ScriptedReply::message(QStringLiteral(R"({"placements":[{"id":"p1","position":1}]})")));
        QCOMPARE(awaitedError(service.placeOwnSentences(ownSentences())), notValid);
        // Two replies are queued for a single call. The error that arrives is the second one, so
        // the call was tried again after 529, and the 500 ended it.
        harness.server.enqueue(ScriptedReply::error(529, "overloaded_error", "busy"));
        harness.server.enqueue(ScriptedReply::error(500, "api_error", "down"));
        QCOMPARE(awaitedError(service.placeOwnSentences(ownSentences())),
                 LLMError::server(500, QStringLiteral("down")));
    }

    // Rows for the scanner that finds quotations in a note. They fix which marks open or close a
    // passage when straight and curly ones are mixed or left unpaired.
    void quotedPassages_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("spans");

        QTest::newRow("straight pairs") << "a \"one\" b \"two\"" << QStringList{"one", "two"};
        QTest::newRow("curly pair") << "\u201Cone\u201D" << QStringList{"one"};
        // A second opening mark throws away what was collected so far: "ab " is lost and only "cd"
        // is returned, so passages never nest.
        QTest::newRow("a left curly mark restarts the passage") << "\u201Cab \u201Ccd\u201D" << QStringList{"cd"};
        QTest::newRow("a right curly mark alone does nothing") << "x\u201D y \"z\"" << QStringList{"z"};
        // The straight mark ends the passage here instead of opening one of its own, so "cd" stays
        // outside.
        QTest::newRow("a straight mark closes a curly passage") << "\u201Cab\" cd" << QStringList{"ab"};
        QTest::newRow("unclosed is discarded") << "\"open" << QStringList{};
        // The passages are a space, tab and space, then " kept ", then a lone line break. Only the
        // first counts as blank: spaces and tabs are ignored in that test, but a line break is
        // not, so "\n" is returned.
        QTest::newRow("blank passages are dropped, others kept untrimmed")
            << "\" \t \" and \" kept \" and \"\n\"" << QStringList{" kept ", "\n"};
    }

    void quotedPassages()
    {
        QFETCH(QString, note);
        QTEST(detail::voiceReading::quotedSpans(note), "spans");
    }
};

// The service tests need an event loop for their futures, which the QCoreApplication created here
// supplies without a GUI. As in any .cpp with a Q_OBJECT class, the .moc include has to follow the
// class.
QTEST_GUILESS_MAIN(TestVoiceReadingService)
#include "tst_voice_reading_service.moc"
