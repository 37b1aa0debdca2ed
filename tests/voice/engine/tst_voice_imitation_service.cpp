/*
 * Checks the path from a voice brief to an imitated paragraph. promptText renders the brief as
 * plain text, userMessage sets that text before the plain paragraph and the instruction, and the
 * service sends the result and parses the model's JSON answer. The pieces are tested one by one,
 * largely with exact strings, then together against a scripted server, where the same helpers
 * build the expected request. A change of wording in the rendered brief or the user message must
 * therefore be made here as well.
 */
#include "voice/engine/VoiceImitationService.h"
#include "voice/engine/VoiceImitationService_p.h"

#include "VoiceModelReplies.h"
#include "voice/engine/VoiceBriefPrompt.h"

#include "SharedMetaTypes.h"
#include <QTest>

using namespace scrivet;

namespace {

using Brief = VoicePortraitReading::Brief;

Brief fullBrief()
{
    // Mixes clean values with padded and blank ones: rhythm and the Reflective note hold only
    // white space and must leave no line behind, while the padding around summary must go.
    Brief brief;
    brief.summary = QStringLiteral("  Short and sure.\n");
    brief.diction = QStringLiteral("Plain words.");
    brief.rhythm = QStringLiteral(" \n ");
    brief.figurative = QStringLiteral("Rare figures.");
    brief.stance = QStringLiteral("Committed.");
    brief.address = QStringLiteral("Talks to you.");
    brief.dos = {QStringLiteral("Say it once."), QStringLiteral(" keep spacing ")};
    brief.donts = {QStringLiteral("No hedging.")};
    brief.byMode = {{QStringLiteral("Analytical essays"), QStringLiteral(" Claims first. ")},
                    {QStringLiteral("narrative"), QStringLiteral("Present tense.")},
                    {QStringLiteral("Reflective"), QStringLiteral("  ")}};
    brief.exemplars = {QStringLiteral("I go at one."), QStringLiteral("The bakery shuts at two.")};
    return brief;
}

// The header has to match the rendered text word for word; the rows that keep at least one
// exemplar share it.
const QString exemplarHeader =
    QStringLiteral("Sentences of theirs that sound most like them \u2014 for sound only; never reuse their words or "
                   "content:");

VoiceSittingContent::ParagraphSource plainParagraph()
{
    return {QStringLiteral("para-1"), Mode::narrative, QStringLiteral("The Bakery"), QStringLiteral("Scene"),
            QStringLiteral("The bakery closes at two.")};
}

} // namespace

class TestVoiceImitationService : public QObject {
    Q_OBJECT

private slots:
    void renderingTheBrief_data()
    {
        QTest::addColumn<Brief>("brief");
        QTest::addColumn<std::optional<Mode>>("mode");
        QTest::addColumn<std::optional<QString>>("exclude");
        QTest::addColumn<QString>("text");

        // There is no line for rhythm, since that field is blank, and figurative appears under the
        // label Figures.
        const QString fields = QStringLiteral("Summary: Short and sure.\nDiction: Plain words.\nFigures: Rare "
                                              "figures.\nStance: Committed.\nAddress: Talks "
                                              "to you.");
        // List entries are written as they stand, unlike the trimmed fields, so keep spacing has
        // two spaces after its dash and one at the end.
        const QString lists = QStringLiteral("Do:\n- Say it once.\n-  keep spacing \nDon't:\n- No hedging.");
        QTest::newRow("every mode note without a mode")
            << fullBrief() << std::optional<Mode>() << std::optional<QString>()
            << fields + "\nIn analytical essays writing: Claims first.\nIn narrative writing: Present tense.\n" +
                lists + "\n" + exemplarHeader + "\n- \"I go at one.\"\n- \"The bakery shuts at two.\"";
        // The mode's name is looked for inside the note's name without regard to case, so
        // analytical finds Analytical essays; the narrative note is dropped.
        QTest::newRow("a mode matches notes that contain its name")
            << fullBrief() << std::optional<Mode>(Mode::analytical) << std::optional<QString>()
            << fields + "\nIn analytical essays writing: Claims first.\n" + lists + "\n" + exemplarHeader +
                "\n- \"I go at one.\"\n- \"The bakery shuts at two.\"";
        QTest::newRow("exemplars inside the excluded text are left out; case counts")
            << fullBrief() << std::optional<Mode>(Mode::transactional)
            << std::optional<QString>("At two: I go at one. THE BAKERY SHUTS AT TWO.")
            << fields + "\n" + lists + "\n" + exemplarHeader + "\n- \"The bakery shuts at two.\"";
        QTest::newRow("no header when every exemplar is excluded")
            << fullBrief() << std::optional<Mode>(Mode::narrative)
            << std::optional<QString>("I go at one. The bakery shuts at two.")
            << fields + "\nIn narrative writing: Present tense.\n" + lists;
        QTest::newRow("a blank brief renders as nothing")
            << Brief{} << std::optional<Mode>() << std::optional<QString>() << QString();
    }

    void renderingTheBrief()
    {
        QFETCH(Brief, brief);
        QFETCH(std::optional<Mode>, mode);
        QFETCH(std::optional<QString>, exclude);
        QTEST(promptText(brief, mode, exclude), "text");
    }

    void theUserMessage()
    {
        // An empty brief still leaves the two newlines that separate it from the heading. The
        // scene is The Bakery in lower case; the value Scene does not appear in the message.
        QCOMPARE(
            detail::voiceImitation::userMessage(plainParagraph(), QString(), 40),
            QStringLiteral("\n\nTHE PLAIN PARAGRAPH (scene: the bakery)\nThe bakery closes at two.\n\nThe writer's "
                           "instruction was: rewrite this so it sounds like you. Add anything you like \u2014 "
                           "details from your own life, or ones you make up. It only has to sound like you.\n\n"
                           "Length: about 40 words."));
        QVERIFY(detail::voiceImitation::userMessage(plainParagraph(), QStringLiteral("Summary: Plain."), 120)
                    .startsWith(QStringLiteral("Summary: Plain.\n\nTHE PLAIN PARAGRAPH (")));
    }

    void theSchemaAndPrompt()
    {
        QVERIFY(JSONValue::decode(R"({"type":"object","additionalProperties":false,"required":["paragraph"],)"
                                  R"("properties":{"paragraph":{"type":"string"}}})") ==
                detail::voiceImitation::imitationSchema());
        const QStringList paragraphs = detail::voiceImitation::imitationPrompt().split(QStringLiteral("\n\n"));
        QCOMPARE(paragraphs.size(), 2);
        QVERIFY(paragraphs.at(0).endsWith(QStringLiteral("You have not seen their version.")));
        QVERIFY(paragraphs.at(1).contains(QStringLiteral("you may add details \u2014 ones a person might plausibly "
                                                         "have \u2014 but keep")));
    }

    void parsingTheImitation_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("paragraph");
        QTest::addColumn<QString>("error");

        QTest::newRow("curly quotes and a trailing newline") << R"({"paragraph":"“A day.”\n"})"
                                                             << "A day." << QString();
        // The parser is looser than the schema, which forbids other members: note is passed over.
        // The spaces outside the quotation marks go as well as the marks themselves.
        QTest::newRow("other members are ignored") << "{\"paragraph\":\" \\\"Fine\\\" \",\"note\":1}"
                                                   << "Fine" << QString();
        QTest::newRow("inner quotes stay") << "{\"paragraph\":\"She said \\\"no\\\" twice.\"}"
                                           << "She said \"no\" twice." << QString();
        QTest::newRow("two spaces") << R"({"paragraph":"  "})" << QString() << "Empty imitation";
        // Emptiness is judged after the outer quotation marks are gone, so a pair of marks with
        // nothing between them fails like white space.
        QTest::newRow("only quotation marks") << R"({"paragraph":"“”"})" << QString() << "Empty imitation";
        QTest::newRow("plain prose") << "A day went by." << QString() << "Imitation wasn't valid JSON";
        QTest::newRow("paragraph missing") << R"({"text":"A day."})" << QString() << "Imitation wasn't valid JSON";
        // JSON of the wrong shape gets the same message as text that is not JSON at all.
        QTest::newRow("paragraph not a string")
            << R"({"paragraph":["A day."]})" << QString() << "Imitation wasn't valid JSON";
    }

    void parsingTheImitation()
    {
        QFETCH(QString, answer);
        QFETCH(QString, paragraph);
        QFETCH(QString, error);
        try {
            // An error row has an empty expected paragraph, so a parser that wrongly returned
            // nothing would pass this line; the check of error below then fails it.
            QCOMPARE(detail::voiceImitation::parseImitation(answer), paragraph);
            QVERIFY(error.isEmpty());
        } catch (const LLMError &failure) {
            QCOMPARE(failure, LLMError::decodingFailed(error));
        }
    }

    void imitatingThroughTheServer()
    {
        ApiClientHarness harness;
        VoiceImitationService service(harness.client);
        const QString brief = promptText(fullBrief(), Mode::narrative, QStringLiteral("I go at one."));
        harness.server.enqueue(ScriptedReply::message(QStringLiteral(R"({"paragraph":"The bakery shuts at two."})")));
        const QFuture<QString> imitated = service.imitateParagraph(plainParagraph(), brief, 55);
        // The error is checked before result() is read, because reading a failed future throws.
        QCOMPARE(awaitedError(imitated), std::nullopt);
        QCOMPARE(imitated.result(), QStringLiteral("The bakery shuts at two."));
        verifyVoiceRequest(harness.server.requests().first(), detail::voiceImitation::imitationPrompt(),
                           detail::voiceImitation::userMessage(plainParagraph(), brief, 55),
                           detail::voiceImitation::imitationSchema(), "high", 8000);
        QCOMPARE(detail::voiceImitation::request(plainParagraph(), brief, 55).timeout, 300.0);

        // The refusal must be noticed before the answer is parsed: {} has no paragraph and would
        // otherwise fail as an imitation that wasn't valid JSON.
        harness.server.enqueue(blocksReply({QStringLiteral("{}")}, QStringLiteral("refusal")));
        QCOMPARE(awaitedError(service.imitateParagraph(plainParagraph(), brief, 55)),
                 LLMError::badRequest(QStringLiteral("The model declined to read this piece.")));
        harness.server.enqueue(ScriptedReply::message(QStringLiteral(R"({"paragraph":" "})")));
        QCOMPARE(awaitedError(service.imitateParagraph(plainParagraph(), brief, 55)),
                 LLMError::decodingFailed(QStringLiteral("Empty imitation")));
        // Server errors arrive through the future just as parsing failures do; of the error body
        // the message down is kept beside the status.
        harness.server.enqueue(ScriptedReply::error(500, "api_error", "down"));
        QCOMPARE(awaitedError(service.imitateParagraph(plainParagraph(), brief, 55)),
                 LLMError::server(500, QStringLiteral("down")));
    }
};

QTEST_GUILESS_MAIN(TestVoiceImitationService)
#include "tst_voice_imitation_service.moc"
