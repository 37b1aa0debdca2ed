/*
 * Checks how a writer's material becomes a request for a voice portrait, and how the model's
 * answer becomes a reading. richMaterial() supplies one filled example and portraitAnswer() the
 * JSON a model could send back; both feed the tests of the parser and the service. The
 * detail::voicePortrait functions are first called directly and held to literal expectations. The
 * server test then uses those same functions to say what the service should send and return, so it
 * covers the wiring, the clock and the failed replies. Expectations refer to richMaterial() by
 * index and by exact wording, so a change there has to be carried into them.
 */
#include "voice/engine/VoicePortraitService.h"
#include "voice/engine/VoicePortraitService_p.h"

#include "VoiceModelReplies.h"

#include <QTest>
#include <functional>

using namespace scrivet;

namespace {

using Material = VoicePortraitMaterial;
using Piece = Material::Piece;
using Choice = Material::Choice;
using Change = std::function<void(Material &)>;

// A fixed UTC time, handed to the parser directly and to the service through ManualClock, so that
// generatedAt can be compared exactly and two readings of the same answer come out equal.
const QDateTime readAt(QDate(2025, 3, 4), QTime(5, 6, 7), Qt::UTC);

// Filled so that each part of the user message has something to print. The fingerprint rows change
// pieces[0], pieces[1] and choices[0] to choices[2] by position, so new entries belong at the end
// of a list.
Material richMaterial()
{
    Material material;
    // The curly marks and the long dash are deliberate: the anchoring test quotes this sentence
    // with straight marks and a hyphen and expects these characters back.
    material.pieces = {{"Sitting rewrite: The bakery", Mode::narrative, "The bakery shuts at two. I go at one."},
                       {"Writing sample", std::nullopt, "Honestly? I never liked \u201Cbrunch\u201D \u2014 too late."}};
    // Five states of a choice, in order: a chosen sentence with its rejected partner, an own
    // sentence with neither also set, neither alone, a chosen sentence whose partner is absent,
    // and nothing recorded at all.
    material.choices = {{VoiceAxis::hedgedCommitted, "It saves time.", "It might save time.", std::nullopt, false},
                        {VoiceAxis::clippedRolling, std::nullopt, std::nullopt, "Late again, as ever.", true},
                        {VoiceAxis::coolWarm, std::nullopt, std::nullopt, std::nullopt, true},
                        {VoiceAxis::earnestWry, "Chosen.", std::nullopt, std::nullopt, false},
                        {VoiceAxis::directOblique, std::nullopt, std::nullopt, std::nullopt, false}};
    material.refusals = {"In today's fast-paced world.", "It is what it is."};
    material.admired = {{"Admired: Ann Ford", Mode::artistic, "The sea was a slow grey animal."}};
    material.marksSummary = {"Plain/Ornate: writes 30, reaches 45", "Hedged/Committed: writes 60"};
    material.corrections = {"Too many semicolons.", "I never say 'indeed'."};
    return material;
}

// Builds a complete answer in which only the exemplars and the signature moves vary. With
// withReach false the "reach" key is left out altogether, not sent as an empty string, which gives
// the parser an answer that lacks a required field.
QString portraitAnswer(const QStringList &exemplars, const QList<QPair<QString, QString>> &moves, bool withReach = true)
{
    Json::Array exemplarValues;
    for (const QString &exemplar : exemplars)
        exemplarValues.emplace_back(exemplar);
    Json::Array moveValues;
    for (const auto &[name, example] : moves)
        moveValues.push_back(Json::object({{"name", name}, {"description", "What it does."}, {"example", example}}));
    Json brief = Json::object({
        {"summary", "Short and sure."},
        {"diction", "Plain."},
        {"rhythm", "Short, then long."},
        {"figurative", "Rare."},
        {"stance", "Committed."},
        {"address", "Direct."},
        {"dos", Json::array({"Say it once."})},
        {"donts", Json::array({"No hedging."})},
        {"byMode", Json::array({Json::object({{"mode", "Narrative"}, {"notes", "Present tense."}})})},
        {"exemplars", Json::array(exemplarValues)},
    });
    Json answer = Json::object({
        {"headline", "You say it once."},
        {"portrait", Json::array({"You write short.", "You stay close."})},
        {"signatureMoves", Json::array(moveValues)},
        {"avoids", Json::array({"Brunch."})},
    });
    if (withReach)
        answer.insert("reach", "You admire the sea.");
    answer.insert("brief", brief);
    return QString::fromUtf8(writeJson(answer));
}

} // namespace

// Qt Test runs the private slots in turn, and a slot with a partner named with _data once for each
// row of that partner. The rows are therefore independent: each starts from fresh material.
class TestVoicePortraitService : public QObject {
    Q_OBJECT

private slots:
    // Literal values pin the hash itself. The comparisons in fingerprintChanges() would still pass
    // if both sides were computed in a new way, but fingerprints kept from earlier would then stop
    // matching.
    void fingerprintsOfKnownMaterial()
    {
        QCOMPARE(Material{}.fingerprint(), QStringLiteral("cbf29ce484222325"));
        Material refusal;
        refusal.refusals = {"abc"};
        QCOMPARE(refusal.fingerprint(), QStringLiteral("e71fa2190541574b"));
    }

    // Each row names one edit to richMaterial() and says whether the fingerprint must differ
    // afterwards. The rows marked false are as important as the others: they fix what may change
    // without the material counting as new.
    void fingerprintChanges_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("changesFingerprint");

        QTest::newRow("pieces reordered")
            << Change([](Material &m) { std::reverse(m.pieces.begin(), m.pieces.end()); }) << false;
        QTest::newRow("choices reordered")
            << Change([](Material &m) { std::reverse(m.choices.begin(), m.choices.end()); }) << false;
        QTest::newRow("refusals reordered")
            << Change([](Material &m) { std::reverse(m.refusals.begin(), m.refusals.end()); }) << false;
        // Swaps passages between the two lists: the bakery piece ends up in admired and Ann Ford's
        // passage in pieces. Label and text of each stay the same, so the fingerprint may not
        // depend on which of the two lists holds a passage.
        QTest::newRow("an admired passage moved before the pieces") << Change([](Material &m) {
            m.admired.push_back(m.pieces.front());
            m.pieces.erase(m.pieces.begin());
            m.pieces.push_back(m.admired.front());
            m.admired.erase(m.admired.begin());
        }) << false;
        // The mode, the rejected sentence and the marks summary all reach the user message, yet
        // none of them counts towards the fingerprint. Equal fingerprints therefore don't mean
        // equal messages.
        QTest::newRow("a piece's mode") << Change([](Material &m) { m.pieces[0].mode = Mode::analytical; }) << false;
        QTest::newRow("a rejected sentence") << Change([](Material &m) { m.choices[0].rejected = "Other."; }) << false;
        QTest::newRow("the marks summary") << Change([](Material &m) { m.marksSummary.clear(); }) << false;
        // Corrections are the exception to the reversals above: their order counts.
        QTest::newRow("corrections reordered")
            << Change([](Material &m) { std::reverse(m.corrections.begin(), m.corrections.end()); }) << true;
        QTest::newRow("a piece's label") << Change([](Material &m) { m.pieces[0].label += "!"; }) << true;
        // One added space is enough, so the text is hashed without trimming.
        QTest::newRow("a piece's text") << Change([](Material &m) { m.pieces[1].text += " "; }) << true;
        QTest::newRow("a chosen sentence") << Change([](Material &m) { m.choices[0].chosen = "Other."; }) << true;
        // The choice keeps neither set to true, so losing the own sentence has to show even though
        // the flag is unchanged.
        QTest::newRow("an own sentence") << Change([](Material &m) { m.choices[1].ownSentence.reset(); }) << true;
        QTest::newRow("neither") << Change([](Material &m) { m.choices[2].neither = false; }) << true;
        // The copy goes into the other list, which by itself makes no difference. What changes the
        // fingerprint is the count: the same passage twice is not the same as once, so ignoring
        // order must not turn into ignoring repeats.
        QTest::newRow("a duplicate piece counts twice")
            << Change([](Material &m) { m.admired.push_back(m.pieces.front()); }) << true;
    }

    // The edit works on a copy, and both fingerprints are taken afterwards, so the row compares
    // two whole materials that differ by that edit alone.
    void fingerprintChanges()
    {
        QFETCH(Change, change);
        QFETCH(bool, changesFingerprint);
        const Material before = richMaterial();
        Material after = before;
        change(after);
        QCOMPARE(after.fingerprint() != before.fingerprint(), changesFingerprint);
        // An upper bound and not an exact length, so a fingerprint written with fewer digits
        // passes too.
        QVERIFY(before.fingerprint().size() <= 16);
    }

    // Compares the whole message, so headings, blank lines and the order of the sections are all
    // fixed. A piece shows its mode in brackets when it has one, while the admired passage has the
    // mode artistic and shows none. Clipped/Rolling has both an own sentence and the neither flag,
    // and the sentence wins. A missing rejected sentence prints as an empty pair of quotes, and a
    // choice with nothing recorded leaves its axis name, a colon and a space.
    void theUserMessage()
    {
        const QString expected =
            QStringLiteral("THE WRITER'S OWN WRITING\n"
                           "\n"
                           "\u2014 Sitting rewrite: The bakery (narrative)\n"
                           "The bakery shuts at two. I go at one.\n"
                           "\n"
                           "\u2014 Writing sample\n"
                           "Honestly? I never liked \u201Cbrunch\u201D \u2014 too late.\n"
                           "\n"
                           "CHOICES BETWEEN SENTENCES (the sentences were written by Scrivet, not the writer)\n"
                           "- Hedged/Committed: chose \"It saves time.\" over \"It might save time.\"\n"
                           "- Clipped/Rolling: wrote their own instead: \"Late again, as ever.\"\n"
                           "- Cool/Warm: neither sounded like them\n"
                           "- Earnest/Wry: chose \"Chosen.\" over \"\"\n"
                           "- Direct/Oblique: \n"
                           "\n"
                           "SENTENCES THEY'D BE EMBARRASSED TO SIGN\n"
                           "- In today's fast-paced world.\n"
                           "- It is what it is.\n"
                           "\n"
                           "PASSAGES BY WRITERS THEY ADMIRE (not their writing)\n"
                           "\n"
                           "\u2014 Admired: Ann Ford\n"
                           "The sea was a slow grey animal.\n"
                           "\n"
                           "WHAT GAVE SCRIVET AWAY (the writer read rewrites Scrivet made from the earlier brief and "
                           "named what wasn't "
                           "them \u2014 correct the brief for each)\n"
                           "- Too many semicolons.\n"
                           "- I never say 'indeed'.\n"
                           "\n"
                           "WHERE THE MARKS SIT NOW (0\u2013100 per axis)\n"
                           "Plain/Ornate: writes 30, reaches 45\n"
                           "Hedged/Committed: writes 60");
        QCOMPARE(detail::voicePortrait::userMessage(richMaterial()), expected);

        // Empty lists take their headings with them, and the message ends right after the last
        // text, without a line break.
        Material piecesOnly;
        piecesOnly.pieces = {{"Draft", std::nullopt, "Words."}};
        QCOMPARE(detail::voicePortrait::userMessage(piecesOnly),
                 QStringLiteral("THE WRITER'S OWN WRITING\n\n\u2014 Draft\nWords."));
    }

    // The limit is 8000 characters. Above it the first 4000 and the last 4000 are kept with a
    // marker between them, so the result can be slightly longer than a text that just fits.
    void longTextsAreShortened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");

        const QString head = QString(4000, u'a');
        const QString tail = QString(4000, u'z');
        QTest::newRow("8000 characters whole") << head + tail << head + tail;
        // Of 4000 a, one m and 4000 z only the m is lost, which shows that the cut takes the
        // middle and nothing else.
        QTest::newRow("8001 characters cut") << head + u'm' + tail << head + "\n[\u2026]\n" + tail;
        // Characters are user-perceived: an accent never parts from its letter.
        const QString accented = QStringLiteral("e\u0301");
        // Each character here is a letter plus a combining accent, two QChars. The text has 8000
        // characters but a QString size of 16000, so a limit based on size() would wrongly cut it.
        QTest::newRow("8000 composed characters whole") << accented.repeated(8000) << accented.repeated(8000);
        QTest::newRow("8001 composed characters cut")
            << accented.repeated(8001) << accented.repeated(4000) + "\n[\u2026]\n" + accented.repeated(4000);
    }

    // The same text goes in as a piece and as an admired passage, because both sections have to
    // shorten alike.
    void longTextsAreShortened()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        Material material;
        material.pieces = {{"Long", std::nullopt, text}};
        material.admired = {{"Admired", std::nullopt, text}};
        const QString message = detail::voicePortrait::userMessage(material);
        QCOMPARE(message,
                 "THE WRITER'S OWN WRITING\n\n\u2014 Long\n" + sent +
                     "\n\nPASSAGES BY WRITERS THEY ADMIRE (not their writing)\n\n\u2014 Admired\n" + sent);
    }

    // An exemplar survives only if it is found in the writer's own words: the pieces and the own
    // sentences of choices. Case, quotation marks and dashes are folded for the search, but the
    // result is the passage as the material spells it. Thus "late again, AS EVER" returns as "Late
    // again, as ever", without the full stop that the quote didn't include. Of six exemplars three
    // remain, in the order of the answer.
    void anchoringTheAnswer()
    {
        const QString answer = portraitAnswer(
            {
                "\u201Cthe bakery shuts at two.\u201D ", // curly marks and a trailing space
                "The sea was a slow grey animal.", // admired, not theirs
                "It saves time.", // a pair sentence, not theirs
                "late again, AS EVER", // an own sentence of a choice
                "never liked \"brunch\" - too late", // folded quotes and dash
                "I made this up.",
            },
            {{"Short lines", "I go at one."}, {"Invented", "Nothing like this."}});
        const VoicePortraitReading reading = detail::voicePortrait::parsePortrait(answer, richMaterial(), readAt);
        QCOMPARE(reading.brief.exemplars,
                 (QStringList{"The bakery shuts at two.", "Late again, as ever",
                              "never liked \u201Cbrunch\u201D \u2014 too late"}));
        QCOMPARE(reading.signatureMoves.size(), size_t(2));
        QCOMPARE(reading.signatureMoves.at(0),
                 (VoicePortraitReading::SignatureMove{"Short lines", "What it does.", "I go at one."}));
        // An example that can't be found is emptied while the move itself stays. This differs from
        // exemplars, which are dropped whole.
        QCOMPARE(reading.signatureMoves.at(1),
                 (VoicePortraitReading::SignatureMove{"Invented", "What it does.", QString()}));
        // The version, the time and the fingerprint are not in the answer; the parser adds them,
        // the last two from its arguments.
        QCOMPARE(reading.schemaVersion, 1);
        QCOMPARE(reading.generatedAt, readAt);
        QCOMPARE(reading.materialFingerprint, richMaterial().fingerprint());
        QCOMPARE(reading.headline, QStringLiteral("You say it once."));
        QCOMPARE(reading.portrait, (QStringList{"You write short.", "You stay close."}));
        QCOMPARE(reading.avoids, QStringList{"Brunch."});
        QCOMPARE(reading.reach, QStringLiteral("You admire the sea."));
        QCOMPARE(reading.brief.byMode, (std::vector<VoicePortraitReading::ModeNotes>{{"Narrative", "Present tense."}}));
        QCOMPARE(reading.brief.dos, QStringList{"Say it once."});
    }

    // A quote with nothing left after trimming marks and spaces must give no passage, since an
    // empty string would otherwise match at the start of any text.
    void anchoringAQuote_data()
    {
        QTest::addColumn<QString>("quote");
        QTest::addColumn<std::optional<QString>>("passage");

        QTest::newRow("only marks and spaces") << " \u201C\u201D\" \n" << std::optional<QString>();
        QTest::newRow("empty") << "" << std::optional<QString>();
        QTest::newRow("found in the second text") << "second" << std::optional<QString>("Second");
        // Both texts contain the word, but only the first has it with a capital, so the capital in
        // the result proves which text was used.
        QTest::newRow("the first text that holds it wins") << "\"words\"" << std::optional<QString>("Words");
        QTest::newRow("nowhere") << "absent" << std::optional<QString>();
    }

    void anchoringAQuote()
    {
        QFETCH(QString, quote);
        QTEST(detail::voicePortrait::anchorQuote(
                  quote, {FoldedText(QStringLiteral("Words first.")), FoldedText(QStringLiteral("Second words."))}),
              "passage");
    }

    // Two rows damage finished JSON by text replacement. They rely on writeJson() putting no
    // spaces around colons and commas, and on "example" not being the first key of a move.
    // Otherwise the replacement finds nothing, the answer stays readable and the row fails.
    void unreadableAnswers_data()
    {
        QTest::addColumn<QString>("text");

        QTest::newRow("missing reach") << portraitAnswer({}, {}, false);
        QTest::newRow("plain prose") << "You are a fine writer.";
        QString exemplarsAsText = portraitAnswer({}, {});
        exemplarsAsText.replace("\"exemplars\":[]", "\"exemplars\":\"one\"");
        QTest::newRow("exemplars as a string") << exemplarsAsText;
        QString moveWithoutExample = portraitAnswer({}, {{"Move", "x"}});
        moveWithoutExample.replace(",\"example\":\"x\"", "");
        QTest::newRow("a move without its example") << moveWithoutExample;
    }

    // Called directly, the parser reports failure by throwing. Prose, a missing key and a wrong
    // type all give the same error, so callers can't tell them apart.
    void unreadableAnswers()
    {
        QFETCH(QString, text);
        try {
            detail::voicePortrait::parsePortrait(text, richMaterial(), readAt);
            QFAIL("the answer was read");
        } catch (const LLMError &error) {
            QCOMPARE(error, LLMError::decodingFailed(QStringLiteral("Portrait wasn't valid JSON")));
        }
    }

    // Compares decoded values, so line breaks between the literals have no effect. Each object
    // lists all of its properties as required and forbids others, which matches the parser's
    // refusal of an answer without "reach".
    void theSchemaAndPrompt()
    {
        const QByteArray schema =
            R"({"type":"object","additionalProperties":false,)"
            R"("required":["avoids","brief","headline","portrait","reach","signatureMoves"],"properties":{)"
            R"("headline":{"type":"string"},"portrait":{"type":"array","items":{"type":"string"}},)"
            R"("signatureMoves":{"type":"array","items":{"type":"object","additionalProperties":false,)"
            R"("required":["description","example","name"],"properties":{"name":{"type":"string"},)"
            R"("description":{"type":"string"},"example":{"type":"string"}}}},)"
            R"("avoids":{"type":"array","items":{"type":"string"}},"reach":{"type":"string"},)"
            R"("brief":{"type":"object","additionalProperties":false,"required":["address","byMode","diction",)"
            R"("donts","dos","exemplars","figurative","rhythm","stance","summary"],"properties":{)"
            R"("summary":{"type":"string"},"diction":{"type":"string"},"rhythm":{"type":"string"},)"
            R"("figurative":{"type":"string"},"stance":{"type":"string"},"address":{"type":"string"},)"
            R"("dos":{"type":"array","items":{"type":"string"}},"donts":{"type":"array","items":{"type":"string"}},)"
            R"("exemplars":{"type":"array","items":{"type":"string"}},)"
            R"("byMode":{"type":"array","items":{"type":"object","additionalProperties":false,)"
            R"("required":["mode","notes"],"properties":{"mode":{"type":"string"},"notes":{"type":"string"}}}}}}}})";
        QVERIFY(JSONValue::decode(schema) == detail::voicePortrait::portraitSchema());

        // Paragraphs are found by blank lines, so adding one to the prompt shifts the indexes
        // below. The count is checked first because QCOMPARE leaves the test on failure, before
        // at() could go out of range.
        const QStringList paragraphs = detail::voicePortrait::portraitPrompt().split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs.size(), 5);
        QVERIFY(paragraphs.at(1).startsWith(QStringLiteral(
            "1. A portrait for the writer. Address them as \"you\". Say how they sound \u2014 concretely")));
        QVERIFY(paragraphs.at(3).contains(QStringLiteral("\u2014 \"you\", never \"she\", \"he\", or \"the writer\".")));
        QCOMPARE(paragraphs.at(4),
                 QStringLiteral("Be specific over flattering. Where the material is thin, say less "
                                "rather than guess, and say so in the brief's summary."));
    }

    // Each reply is queued before the call that will use it. Parsing the same answer directly
    // gives the expected reading, which holds only because the clock stands still at readAt.
    void writingAPortraitThroughTheServer()
    {
        ApiClientHarness harness;
        ManualClock clock(readAt);
        VoicePortraitService service(harness.client, clock);
        const Material material = richMaterial();
        harness.server.enqueue(ScriptedReply::message(portraitAnswer({"I go at one."}, {})));
        const QFuture<VoicePortraitReading> written = service.writePortrait(material);
        // Checked before result(), which would rethrow the exception of a failed future and hide
        // the comparison.
        QCOMPARE(awaitedError(written), std::nullopt);
        QCOMPARE(written.result(),
                 detail::voicePortrait::parsePortrait(portraitAnswer({"I go at one."}, {}), material, readAt));
        QCOMPARE(written.result().generatedAt, readAt);
        verifyVoiceRequest(harness.server.requests().first(), detail::voicePortrait::portraitPrompt(),
                           detail::voicePortrait::userMessage(material), detail::voicePortrait::portraitSchema(),
                           "xhigh", 16000);
        QCOMPARE(detail::voicePortrait::request(material).timeout, 900.0);

        // A refusal is recognised before parsing: the text "No." isn't JSON either, yet the error
        // is badRequest and not the decoding error of the next case.
        harness.server.enqueue(blocksReply({QStringLiteral("No.")}, QStringLiteral("refusal")));
        QCOMPARE(awaitedError(service.writePortrait(material)),
                 LLMError::badRequest(QStringLiteral("The model declined to read this piece.")));
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("{}")));
        QCOMPARE(awaitedError(service.writePortrait(material)),
                 LLMError::decodingFailed(QStringLiteral("Portrait wasn't valid JSON")));
        harness.server.enqueue(ScriptedReply::error(401, "authentication_error", "bad key"));
        QCOMPARE(awaitedError(service.writePortrait(material)), LLMError::unauthorized(QStringLiteral("bad key")));
    }
};

// Runs with a QCoreApplication and no GUI, so no display is needed. The .moc include below is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestVoicePortraitService)
#include "tst_voice_portrait_service.moc"
