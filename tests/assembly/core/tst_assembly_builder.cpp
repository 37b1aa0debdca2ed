/*
 * Checks both directions of building a scaffold: the message composed from a request, and the
 * blocks parsed from the model's reply. The small block makers give the expected results, and the
 * turns from sentTurns serve both sides, since a quoted fragment is accepted only when it names a
 * turn that was sent. The last test runs the whole path against a scripted server, looking at the
 * request's JSON, the parsed reply and the error from an overloaded server.
 */
#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "SharedMetaTypes.h"
#include "assembly/core/AssemblyBuilder.h"
#include "composition/services/DraftGenerator.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace scrivet;

using Request = AssemblyBuilder::Request;
using Block = AssemblyBuilder::GeneratedBlock;
using Blocks = std::vector<Block>;

namespace {

const QUuid mentorTurn = QUuid::fromString(u"{1b4e28ba-2fa1-11d2-883f-0016d3cca427}");
const QUuid writerTurn = QUuid::fromString(u"{6fa459ea-ee8a-3ca4-894e-db77e160355e}");
// Deliberately absent from sentTurns, so a fragment that names it must be dropped.
const QUuid unsentTurn = QUuid::fromString(u"{00000000-0000-4000-8000-000000000001}");

std::vector<Request::Turn> sentTurns()
{
    // The writer's answer has two lines, which shows that the message keeps line breaks inside a
    // turn.
    return {{mentorTurn, InterviewSpeaker::mentor, QStringLiteral("What did you see?")},
            {writerTurn, InterviewSpeaker::writer, QStringLiteral("The harbor at dawn.\nGulls everywhere.")}};
}

// The makers fill the same fields in order: kind, content, header, hint, source and turn id. A
// missing header and an empty one are different values, and the comparison tells them apart.
Block prompt(const QString &content, std::optional<QString> header = std::nullopt)
{
    return {AssemblyBlockKind::prompt, content, std::move(header), std::nullopt, std::nullopt, std::nullopt};
}

// A place to write needs its hint, while its body may be empty.
Block place(const QString &hint, const QString &content = {})
{
    return {AssemblyBlockKind::writeHere, content, std::nullopt, hint, std::nullopt, std::nullopt};
}

Block fragment(const QString &content, const QUuid &turn, std::optional<QString> source = std::nullopt)
{
    return {AssemblyBlockKind::fragment, content, std::nullopt, std::nullopt, std::move(source), turn};
}

} // namespace

class TestAssemblyBuilder : public QObject {
    Q_OBJECT

private slots:
    void userMessageInFull()
    {
        NarrativeHarvest narrative;
        narrative.anchorScene = QStringLiteral("The harbor at dawn");
        narrative.narrativeSummary = QStringLiteral("A night shift ends.");
        // Two threads share the highest score of 0.9. The anchor below names the boots, so the
        // first of equals wins, whatever the order of the list says about the weaker gulls.
        narrative.surpriseThreads = {{QStringLiteral("the gulls"), 0.4, QStringLiteral("small")},
                                     {QStringLiteral("her father's boots"), 0.9, QStringLiteral("never mentioned")},
                                     {QStringLiteral("the radio"), 0.9, QStringLiteral("a tie")}};
        const DiscoveryHarvest harvest{narrative};
        const std::vector<SiblingPromptMaterial> siblings{
            {QStringLiteral("Why nursing?"), QStringLiteral("The ward at night."), std::nullopt, {}}};
        // The empty profile becomes "(none provided)", and the note without a dimension is
        // labelled "[uncategorized]".
        const Request request{QString(),
                              WritingType::personalEssay,
                              {{QUuid::createUuid(), QStringLiteral("Boots by the door"), std::nullopt},
                               {QUuid::createUuid(), QStringLiteral("Quiet pride"), CoverageDimension::tension}},
                              sentTurns(),
                              harvest,
                              siblings};
        // The whole message is compared, so the order of the sections and the blank lines between
        // them are fixed too. The harvest and sibling texts come from their own renderers; this
        // test is about where they stand. Turn ids are sent in capitals.
        const QString expected = QStringLiteral("Writing type: ") + displayName(WritingType::personalEssay) +
            QStringLiteral("\nWriter profile / seed:\n(none provided)\n\n"
                           "DISCOVERY HARVEST (structured material \u2014 use this to ground each section's "
                           "prompt and fragments):\n") +
            DraftGenerator::renderHarvest(harvest) +
            QStringLiteral("\n\nOPENING ANCHOR \u2014 the most surprising thing the writer surfaced; the Opening "
                           "section's prompt MUST direct the writer to lead with this:\n"
                           "her father's boots \u2014 never mentioned\n\n"
                           "Pinned working notes (writer emphasized these):\n"
                           "[uncategorized] Boots by the door\n"
                           "[Tension] Quiet pride\n\n"
                           "Discovery turns (the writer's own words live here):\n"
                           "[MENTOR \u00B7 turn-id=1B4E28BA-2FA1-11D2-883F-0016D3CCA427]\n"
                           "What did you see?\n\n"
                           "[WRITER \u00B7 turn-id=6FA459EA-EE8A-3CA4-894E-DB77E160355E]\n"
                           "The harbor at dawn.\nGulls everywhere.\n\n") +
            *SiblingPromptMaterial::promptBlock(siblings);
        QCOMPARE(AssemblyBuilder::userMessage(request), expected);
        // The expected text above was made with the same promptBlock call, so a wrong heading
        // there would go unnoticed without this check.
        QVERIFY(SiblingPromptMaterial::promptBlock(siblings)->startsWith(u"SIBLING DRAFTS IN THIS PROJECT"));
    }

    void userMessageOptionalParts()
    {
        // No harvest, no notes, no turns: the turns heading still ends the
        // message, and a profile of spaces is sent as it is.
        Request request{QStringLiteral("  "), WritingType::letter, {}, {}, std::nullopt, {}};
        // Compare the empty profile in the test above: only that one is replaced by "(none
        // provided)". Parts without material leave out their headings as well, and no line break
        // follows the last heading.
        QCOMPARE(AssemblyBuilder::userMessage(request),
                 QStringLiteral("Writing type: Letter\nWriter profile / seed:\n  \n\n"
                                "Discovery turns (the writer's own words live here):"));
        // A harvest without a surprise thread goes without an anchor.
        AnalyticalHarvest analytical;
        analytical.claimText = QStringLiteral("X");
        request.harvest = DiscoveryHarvest{analytical};
        const QString message = AssemblyBuilder::userMessage(request);
        QVERIFY(message.contains(u"DISCOVERY HARVEST"));
        QVERIFY(!message.contains(u"OPENING ANCHOR"));
    }

    void parseBlocks_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Blocks>("expected");
        // These ids come out in lower case, while the message sends them in capitals. The rows use
        // both forms, so a reply may quote an id either way.
        const QString mentor = mentorTurn.toString(QUuid::WithoutBraces);
        const QString writer = writerTurn.toString(QUuid::WithoutBraces);
        QTest::newRow("empty") << QString() << Blocks{};
        // Text outside the blocks is skipped, bodies are trimmed, attributes may use either kind
        // of quote, and the blocks keep the order of the reply.
        QTest::newRow("one of each, single quotes, prose around")
            << QStringLiteral("Here you go:\n<block kind=\"prompt\" header=\"Opening\">\n  Lead with the boots.\n"
                              "</block> noise <block kind='writeHere' hint='Write here \u2014 the door'></block>"
                              "<block kind=\"fragment\" turn-id=\"%1\" source=\"Discovery \u00B7 Session 1\">"
                              "Gulls everywhere.</block> trailing")
                   .arg(writer.toUpper())
            << Blocks{prompt(QStringLiteral("Lead with the boots."), QStringLiteral("Opening")),
                      place(QStringLiteral("Write here \u2014 the door")),
                      fragment(QStringLiteral("Gulls everywhere."), writerTurn,
                               QStringLiteral("Discovery \u00B7 Session 1"))};
        QTest::newRow("turn id in lower case with spaces and a tab")
            << QStringLiteral("<block kind=\"fragment\" turn-id=\" \t%1 \">What did you see?</block>").arg(mentor)
            << Blocks{fragment(QStringLiteral("What did you see?"), mentorTurn)};
        // Each block fails for its own reason: an id that was not sent, an id that is not a UUID,
        // no id at all, and a sent id with nothing but spaces as the quote. A source does not make
        // up for a missing turn.
        QTest::newRow("fragments without a sent turn are dropped")
            << QStringLiteral("<block kind=\"fragment\" turn-id=\"%1\" source=\"From a working note\">A</block>"
                              "<block kind=\"fragment\" turn-id=\"turn-3\">B</block>"
                              "<block kind=\"fragment\" source=\"From a working note\">C</block>"
                              "<block kind=\"fragment\" turn-id=\"%2\">  </block>")
                   .arg(unsentTurn.toString(QUuid::WithoutBraces), writer)
            << Blocks{};
        // Six blocks are dropped: a blank prompt, a place without a hint, one with an empty hint,
        // an unknown kind, no kind, and "Prompt", since kinds are matched by case. Only the last,
        // with its cue, remains, and its body is trimmed.
        QTest::newRow("empty prompt, hintless places, unknown kinds dropped")
            << QStringLiteral("<block kind=\"prompt\">\n</block><block kind=\"writeHere\">x</block>"
                              "<block kind=\"writeHere\" hint=\"\"></block><block kind=\"section\">x</block>"
                              "<block>x</block><block kind=\"Prompt\">x</block>"
                              "<block kind=\"writeHere\" hint=\"cue\"> kept body </block>")
            << Blocks{place(QStringLiteral("cue"), QStringLiteral("kept body"))};
        // The second block has no closing tag, so its text is not used even in part.
        QTest::newRow("cut off inside a block keeps the blocks before")
            << QStringLiteral("<block kind=\"prompt\">A</block><block kind=\"prompt\">B")
            << Blocks{prompt(QStringLiteral("A"))};
        QTest::newRow("cut off inside a tag")
            << QStringLiteral("<block kind=\"prompt\">A</block><block kind=") << Blocks{prompt(QStringLiteral("A"))};
        // The tag ends at the first >, inside the quotes. The header's value is then never closed
        // and counts as missing, and the rest of it, b">, becomes the start of the body.
        QTest::newRow("a > in a value ends the tag")
            << QStringLiteral("<block kind=\"prompt\" header=\"a>b\">Text</block>")
            << Blocks{prompt(QStringLiteral("b\">Text"))};
        // An empty header is kept as an empty value rather than treated as missing.
        QTest::newRow("attributes kept as they come, entities not decoded")
            << QStringLiteral("<block kind=\"prompt\" header=\"\"> Tom &amp; me </block>")
            << Blocks{prompt(QStringLiteral("Tom &amp; me"), QString())};
        // A value runs to the same kind of quote that opened it, so the other kind may stand
        // inside.
        QTest::newRow("an apostrophe inside a double-quoted value")
            << QStringLiteral("<block kind=\"writeHere\" hint=\"what you didn't say\"></block>")
            << Blocks{place(QStringLiteral("what you didn't say"))};
        QTest::newRow("a double quote inside a single-quoted value")
            << QStringLiteral("<block kind='writeHere' hint='the \"last\" shift'></block>")
            << Blocks{place(QStringLiteral("the \"last\" shift"))};
        // data-kind, subheader and subkind must not be read as kind or header. The second block
        // therefore has no kind and is dropped.
        QTest::newRow("names match whole, not inside longer names")
            << QStringLiteral("<block data-kind=\"fragment\" kind=\"prompt\" subheader=\"x\">Go</block>"
                              "<block subkind=\"prompt\">No</block>")
            << Blocks{prompt(QStringLiteral("Go"))};
        // Were the hint searched for names, the block would be taken for a prompt. Its value is
        // passed over whole, and the real kind after it counts.
        QTest::newRow("a name inside another value is not read")
            << QStringLiteral("<block hint=\"kind='prompt'\" kind=\"writeHere\"></block>")
            << Blocks{place(QStringLiteral("kind='prompt'"))};
        // A runaway block keeps its start, cut between characters, and the
        // blocks around it stay as they came.
        const qsizetype longest = AssemblyBuilder::longestBlockText;
        // The last letter is an e followed by a combining accent, so the text has exactly the
        // longest length in visible characters but one more in UTF-16 units. It stays whole, which
        // shows that characters are counted.
        const QString accented = QString(longest - 1, u'a') + QStringLiteral("e\u0301");
        QTest::newRow("a body of the longest length stays whole")
            << QStringLiteral("<block kind=\"prompt\">%1</block>").arg(accented) << Blocks{prompt(accented)};
        // The ellipsis is added on top of the longest length, and the accent stays with its letter
        // at the cut. The five million letters after it do not keep the next block from being
        // read.
        QTest::newRow("a longer body is cut after whole characters")
            << QStringLiteral("<block kind=\"prompt\" header=\"Opening\">%1%2</block><block kind=\"prompt\">B</block>")
                   .arg(accented, QString(5 * 1024 * 1024, u'z'))
            << Blocks{prompt(accented + QStringLiteral("\u2026"), QStringLiteral("Opening")),
                      prompt(QStringLiteral("B"))};
        // A single letter too many is enough for a cut. The same limit holds for a quote, its
        // source and a hint.
        QTest::newRow("a longer quote and attributes are cut too")
            << QStringLiteral("<block kind=\"fragment\" turn-id=\"%1\" source=\"%2\">%2</block>"
                              "<block kind=\"writeHere\" hint=\"%2\"></block>")
                   .arg(writer, accented + u'z')
            << Blocks{fragment(accented + QStringLiteral("\u2026"), writerTurn, accented + QStringLiteral("\u2026")),
                      place(accented + QStringLiteral("\u2026"))};
    }

    void parseBlocks()
    {
        QFETCH(QString, text);
        QFETCH(Blocks, expected);
        // Every row is parsed against the same two sent turns, and the blocks must match in
        // number, order and every compared field.
        QCOMPARE(AssemblyBuilder::parseBlocks(text, sentTurns()), expected);
    }

    void throughTheServer()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(
            QStringLiteral("<block kind=\"prompt\" header=\"Close\">End on the boots.</block>")));
        // These wait behind the good reply and are met by the second call below. Should the client
        // try again after an overloaded answer, up to four tries get the same error.
        for (int attempt = 0; attempt < 4; ++attempt)
            harness.server.enqueue(
                ScriptedReply::error(529, QStringLiteral("overloaded_error"), QStringLiteral("Overloaded")));
        AssemblyBuilder builder(harness.client);
        const Request request{QStringLiteral("Nurse."), WritingType::coverLetter, {}, sentTurns(), std::nullopt, {}};
        const auto blocks = builder.buildScaffold(request);
        QVERIFY(awaitFuture(blocks));
        QCOMPARE(blocks.result(), (Blocks{prompt(QStringLiteral("End on the boots."), QStringLiteral("Close"))}));
        // The first request belongs to the call that succeeded.
        const QJsonObject body = harness.server.requests().front().jsonBody();
        QCOMPARE(body.value(u"model").toString(), QStringLiteral("claude-opus-4-7"));
        QCOMPARE(body.value(u"max_tokens").toInt(), 1500);
        // The default of true makes a missing key fail as well, so the request has to turn
        // streaming off explicitly.
        QCOMPARE(body.value(u"stream").toBool(true), false);
        const QJsonObject system = body.value(u"system").toArray().at(0).toObject();
        QCOMPARE(system.value(u"text").toString(), AssemblyBuilder::systemPrompt());
        // The system prompt takes nothing from the request, so it is the part marked for caching;
        // the user text, which changes with each request, carries no mark, as checked below.
        QCOMPARE(system.value(u"cache_control").toObject(),
                 (QJsonObject{{QStringLiteral("type"), QStringLiteral("ephemeral")}}));
        const QJsonArray messages = body.value(u"messages").toArray();
        QCOMPARE(messages.size(), 1);
        const QJsonObject user = messages.at(0).toObject().value(u"content").toArray().at(0).toObject();
        QCOMPARE(user.value(u"text").toString(), AssemblyBuilder::userMessage(request));
        QVERIFY(!user.contains(u"cache_control"));

        // The same request goes out again, so the different outcome comes from the server's reply
        // alone.
        const auto failed = builder.buildScaffold(request);
        QVERIFY(awaitFuture(failed));
        // The failure arrives through the future, with the server's 529 turned into the overloaded
        // kind.
        QCOMPARE(futureError(failed)->kind(), LLMError::Kind::overloaded);
    }
};

QTEST_GUILESS_MAIN(TestAssemblyBuilder)
#include "tst_assembly_builder.moc"
