/*
 * Tests DraftGenerator in two ways. The static functions that build the user message, render a
 * harvest and split a reply into paragraphs are compared with exact strings, so a change in
 * wording, order or blank lines fails here. The generation tests queue scripted replies on a fake
 * server, call generateDraft, wait for the future and then read back the requests the server
 * recorded. Rarity comes from a table in the Run fixture, keyed by draft text, so a test decides
 * how elevated an attempt is and checks how many requests follow and which attempt is returned.
 */
#include "ServiceTesting.h"
#include "composition/services/DraftGenerationError.h"
#include "composition/services/DraftGenerator.h"

#include <QHash>
#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

using GeneratorRequest = DraftGenerator::Request;
using Paragraphs = std::vector<DraftGenerator::GeneratedParagraph>;

namespace {

// Run adds this to a draft's elevation to form its rarity and also sends it as the register
// baseline, so the gap between the two is the elevation itself: 0.30 gives a rarity of 0.80, which
// lies 0.30 above the baseline.
constexpr double baseline = 0.5;

// Shared by the message test and the two narrative rows. A changed value must be matched in the
// expected strings of those rows, and a changed thread in the anchor text of the message test.
NarrativeHarvest narrative()
{
    NarrativeHarvest harvest;
    harvest.anchorScene = QStringLiteral("The night shift when the monitors failed");
    harvest.sceneShape = SceneShape::recurring;
    harvest.sensoryDetails = {QStringLiteral("beeping"), QStringLiteral("cold coffee")};
    // Assigned an empty list, while the expected rendering has no line for cognitive details: an
    // empty list must not leave a bare heading behind.
    harvest.cognitiveDetails = QStringList{};
    harvest.internalStakes = QStringLiteral("Trusting myself");
    harvest.externalStakes = QStringLiteral("A patient's safety");
    harvest.objective = QStringLiteral("Show judgement");
    harvest.narrativeSummary = QStringLiteral("I kept the ward calm.");
    harvest.surpriseThreads = {{QStringLiteral("I hummed"), 0.4, QStringLiteral("odd calm")},
                               {QStringLiteral("I counted tiles"), 0.9, QStringLiteral("the real tell")},
                               {QStringLiteral("later"), 0.9, QStringLiteral("tie loses")}};
    return harvest;
}

// The line breaks inside the tags are deliberate input: the tests expect the bare paragraph back,
// so the parser has to trim them.
QString replyOf(const QString &paragraph)
{
    return QStringLiteral("<paragraph>\n") + paragraph + QStringLiteral("\n</paragraph>");
}

// A generator whose rarity is read from a table of draft texts.
struct Run {
    // Stays above the generator, because members are initialised in declaration order and the
    // generator's initialiser reads harness.client.
    ApiClientHarness harness;
    // Looked up when the rarity function runs, not when it is created, so entries may be added
    // until the call. A text without an entry counts as 0.0 above the baseline.
    QHash<QString, double> elevations;
    // The function captures this, so a Run has to stay where it was built; in a copy it would
    // still read the first object's table.
    DraftGenerator generator{harness.client, [this](QStringView text) -> std::optional<double> {
                                 return baseline + elevations.value(text.toString(), 0.0);
                             }};

    // Scripts one reply per draft, in attempt order, and starts the generation. An empty draft
    // stands for a reply without paragraph tags. Levels are matched to drafts by position and may
    // be fewer; the rest stay at 0.0.
    QFuture<Paragraphs> generate(const QStringList &drafts, const QList<double> &levels, bool withBaseline = true)
    {
        for (qsizetype i = 0; i < drafts.size(); ++i) {
            // Replies are queued before generateDraft is called, so a retry finds its answer
            // waiting.
            harness.server.enqueue(
                ScriptedReply::message(drafts[i].isEmpty() ? QStringLiteral("No tags.") : replyOf(drafts[i])));
            // The key is the text, not the attempt: two attempts with the same text would share
            // the level inserted last.
            if (i < levels.size())
                elevations.insert(drafts[i], levels[i]);
        }
        GeneratorRequest request;
        request.writingType = WritingType::personalEssay;
        if (withBaseline)
            request.registerBaseline = baseline;
        return generator.generateDraft(request);
    }

    // Digs out messages[0].content[0].text of a recorded request, counted from 0 for the first
    // attempt. QJson turns a missing step into an empty string instead of failing, so an empty
    // result can mean a body of another shape.
    QString userTextOf(qsizetype request) const
    {
        return harness.server.requests()
            .at(request)
            .jsonBody()
            .value(QStringLiteral("messages"))
            .toArray()
            .at(0)
            .toObject()
            .value(QStringLiteral("content"))
            .toArray()
            .at(0)
            .toObject()
            .value(QStringLiteral("text"))
            .toString();
    }
};

// Reduces paragraphs to their texts, in order, so that QCOMPARE can compare them with a plain
// string list and print both on a mismatch.
QStringList contents(const Paragraphs &paragraphs)
{
    QStringList texts;
    for (const auto &paragraph : paragraphs)
        texts.append(paragraph.content);
    return texts;
}

// Waits for the future, which rethrows the exception stored in it. Only a DraftGenerationError is
// returned; a success and a failure of another type both give nullopt, so a test that expects the
// error fails on either.
std::optional<DraftGenerationError> generationError(QFuture<Paragraphs> future)
{
    try {
        future.waitForFinished();
    } catch (const DraftGenerationError &error) {
        return error;
    } catch (...) {
    }
    return std::nullopt;
}

} // namespace

// QTest runs the private slots. One whose name ends in _data fills the table for the slot of the
// same name, which then runs once for each row, so column names and types must agree with the
// QFETCH calls.
class TestDraftGenerator : public QObject {
    Q_OBJECT

private slots:
    // Fills each block of the message at once to pin their order: type, seed, voice brief,
    // harvest, anchor, notes, turns, sibling material, correction.
    void userMessageWithEverything()
    {
        GeneratorRequest request;
        request.writerProfile = QStringLiteral("ICU nurse.");
        request.writingType = WritingType::coverLetter;
        // One note with a category and one without, to cover both the dimension's label and the
        // uncategorized label.
        request.pinnedNotes = {{QUuid::createUuid(), QStringLiteral("I stayed."), CoverageDimension::tension},
                               {QUuid::createUuid(), QStringLiteral("Tiles."), std::nullopt}};
        request.priorTurns = {{QUuid::createUuid(), InterviewSpeaker::mentor, QStringLiteral("What happened?")},
                              {QUuid::createUuid(), InterviewSpeaker::writer, QStringLiteral("the monitors died")}};
        // The anchor below comes from this harvest's surprise threads, not from its anchorScene.
        request.harvest = DiscoveryHarvest{narrative()};
        // The expected text dereferences promptBlock for this list, so the entry has to be enough
        // for it to produce a block.
        request.siblingMaterial = {{QStringLiteral("Why this role?"), std::nullopt, std::nullopt, {}}};
        request.voiceBrief = QStringLiteral("VOICE BRIEF: plain.");
        // Joined with line breaks, so an empty entry becomes a blank line and the empty last entry
        // ends the message with a line break. Harvest, sibling block and correction are obtained
        // by calling their functions, so this test checks where they stand and not their wording.
        const QString expected =
            QStringList{QStringLiteral("Writing type: Cover Letter"),
                        QString(),
                        QStringLiteral("Writer profile / seed:"),
                        QStringLiteral("ICU nurse."),
                        QString(),
                        QStringLiteral("VOICE BRIEF: plain."),
                        QString(),
                        QStringLiteral("DISCOVERY HARVEST (structured material from the writer's Discovery session "
                                       "\u2014 this is the load-bearing context for the draft):"),
                        DraftGenerator::renderHarvest(*request.harvest),
                        QString(),
                        QStringLiteral("ANCHOR \u2014 the most distinctive thing the writer surfaced. The draft must "
                                       "not bury it: open on it, or build toward it as the climax (see the ANCHOR "
                                       "rule):"),
                        QStringLiteral("I counted tiles \u2014 the real tell"),
                        QString(),
                        QStringLiteral("Pinned working notes (writer emphasized these \u2014 incorporate verbatim "
                                       "where you can):"),
                        QStringLiteral("[Tension] I stayed."),
                        QStringLiteral("[uncategorized] Tiles."),
                        QString(),
                        QStringLiteral("Discovery turns \u2014 the writer thinking out loud. A source of material "
                                       "and vocabulary, NOT a model of prose rhythm or register (see the Voice rule):"),
                        QStringLiteral("[MENTOR]"),
                        QStringLiteral("What happened?"),
                        QString(),
                        QStringLiteral("[WRITER]"),
                        QStringLiteral("the monitors died"),
                        QString(),
                        *SiblingPromptMaterial::promptBlock(request.siblingMaterial),
                        QString(),
                        DraftGenerator::correctionText(),
                        QString()}
                .join(u'\n');
        QCOMPARE(DraftGenerator::userMessage(request, DraftGenerator::correctionText()), expected);
    }

    // Without material the optional blocks vanish together with their headings. The seed heading
    // stays with a placeholder, and the turns heading stays with nothing after it, not even a line
    // break.
    void emptySeed()
    {
        QCOMPARE(DraftGenerator::userMessage(GeneratorRequest{}),
                 QStringLiteral("Writing type: Application\n\nWriter profile / seed:\n(none provided)\n\n"
                                "Discovery turns \u2014 the writer thinking out loud. A source of material and "
                                "vocabulary, NOT a model of prose rhythm or register (see the Voice rule):"));
    }

    void renderHarvest_data()
    {
        QTest::addColumn<DiscoveryHarvest>("harvest");
        QTest::addColumn<QString>("expected");
        // Also shows what is left out: behavioral details and resonance are not set here and get
        // no line, and the surprise threads are set but don't appear.
        QTest::newRow("narrative without ruled-out directions")
            << DiscoveryHarvest{narrative()}
            << QStringLiteral("Mode: narrative (recurring)\nAnchor scene: The night shift when the monitors failed\n"
                              "Sensory details (use verbatim where possible): beeping | cold coffee\n"
                              "Internal stakes: Trusting myself\nExternal stakes: A patient's safety\n"
                              "Objective: Show judgement\nNarrative summary: I kept the ward calm.");
        // Adds the items the first row lacks. Details are joined with a bar, ruled-out directions
        // with a semicolon.
        NarrativeHarvest full = narrative();
        full.behavioralDetails = {QStringLiteral("paced")};
        full.cognitiveDetails = QStringList{QStringLiteral("count"), QStringLiteral("breathe")};
        full.resonancePoint = QStringLiteral("Calm is learned");
        full.ruledOutDirections = {QStringLiteral("heroics"), QStringLiteral("blame")};
        QTest::newRow("narrative with every item")
            << DiscoveryHarvest{full}
            << QStringLiteral(
                   "Mode: narrative (recurring)\nAnchor scene: The night shift when the monitors failed\n"
                   "Sensory details (use verbatim where possible): beeping | cold coffee\n"
                   "Behavioral details: paced\n"
                   "Cognitive details (interior \u2014 what the writer thought / noticed / decided): count | "
                   "breathe\n"
                   "Internal stakes: Trusting myself\nExternal stakes: A patient's safety\n"
                   "Resonance: Calm is learned\nObjective: Show judgement\n"
                   "Narrative summary: I kept the ward calm.\n"
                   "Ruled out (don't drift back to these): heroics; blame");
        AnalyticalHarvest analytical;
        analytical.claimText = QStringLiteral("Rules lag practice");
        // The last member picks the second label: true prints argues-for, false prints
        // illustrates.
        analytical.evidenceItems = {
            {EvidenceItem::EvidenceType::expertOpinion, QStringLiteral("A judge said so"), true},
            {EvidenceItem::EvidenceType::data, QStringLiteral("40% lag"), false}};
        analytical.counterPosition = QStringLiteral("Rules lead");
        // Set only to show that it stays out: neither this text nor the ruled-out direction below
        // appears in the expected rendering, although a narrative harvest does print its ruled-out
        // directions.
        analytical.selfTension = QStringLiteral("hidden");
        analytical.distinctiveAngle = QStringLiteral("From the clerk's desk");
        analytical.readerStakes = QStringLiteral("Your fines");
        analytical.narrativeSummary = QStringLiteral("Lag is structural.");
        analytical.ruledOutDirections = {QStringLiteral("hidden too")};
        QTest::newRow("analytical")
            << DiscoveryHarvest{analytical}
            << QStringLiteral("Mode: analytical\nClaim: Rules lag practice\nEvidence:\n"
                              "  - [expertOpinion, argues-for] A judge said so\n  - [data, illustrates] 40% lag\n"
                              "Counter-position: Rules lead\nDistinctive angle: From the clerk's desk\n"
                              "Reader stakes: Your fines\nNarrative summary: Lag is structural.");
        TransactionalHarvest transactional;
        // Written as know, do_ but expected as "do,know", so the rendering doesn't follow the
        // order given here, and do_ prints without its underscore.
        transactional.intentBuckets = {IntentBucket::know, IntentBucket::do_};
        transactional.intentOutcome = QStringLiteral("A meeting");
        transactional.recipientGrain = QStringLiteral("Dr Lee");
        transactional.recipientRelationship = QStringLiteral("former manager");
        transactional.recipientKnowledge = QStringLiteral("Knows my work");
        transactional.recipientPriorities = QStringLiteral("Staffing");
        transactional.substanceContent = QStringLiteral("I'm back");
        transactional.toneWarmth = QStringLiteral("warm");
        transactional.narrativeSummary = QStringLiteral("Ask for time.");
        QTest::newRow("transactional")
            << DiscoveryHarvest{transactional}
            << QStringLiteral("Mode: transactional\nIntent buckets: do,know\nIntent outcome: A meeting\n"
                              "Recipient: Dr Lee (former manager)\nRecipient knowledge: Knows my work\n"
                              "Recipient priorities: Staffing\nSubstance: I'm back\nTone warmth: warm\n"
                              "Narrative summary: Ask for time.");
    }

    void renderHarvest()
    {
        QFETCH(DiscoveryHarvest, harvest);
        QFETCH(QString, expected);
        QCOMPARE(DraftGenerator::renderHarvest(harvest), expected);
    }

    // Of the three openings only A survives: the first pair holds nothing but white space, and B
    // has no closing tag. Text outside the pairs is ignored.
    void parseParagraphs()
    {
        QCOMPARE(contents(DraftGenerator::parseParagraphs(
                     QStringLiteral("Intro <paragraph> \n </paragraph><paragraph>A</paragraph>\n<paragraph>B"))),
                 QStringList{QStringLiteral("A")});
        // Tag names are case-sensitive, so this reply counts as having no paragraph.
        QCOMPARE(contents(DraftGenerator::parseParagraphs(QStringLiteral("<Paragraph>x</Paragraph>"))), QStringList());
    }

    // Runs without a baseline, so one plain reply is enough, and compares the whole JSON body: a
    // field added to the request fails here.
    void requestBody()
    {
        Run run;
        const auto future = run.generate({QStringLiteral("One.")}, {}, false);
        QVERIFY(awaitFuture(future));
        QCOMPARE(run.harness.server.requests().front().jsonBody(),
                 wholeBody(2000, DraftGenerator::systemPrompt(),
                           DraftGenerator::userMessage(GeneratorRequest{{}, WritingType::personalEssay})));
        QVERIFY(DraftGenerator::systemPrompt().startsWith(
            QStringLiteral("You are the writer's drafting collaborator. Your job is to turn a\n")));
        // The correction belongs in the user message of a retry. The system prompt stays free of
        // it and so is the same for each attempt.
        QVERIFY(!DraftGenerator::systemPrompt().contains(QStringLiteral("REGISTER CORRECTION")));
    }

    // Together the rows fix the retry rule. An attempt 0.08 above the baseline is accepted and one
    // at 0.12 is not, so the limit lies between them. There are at most three attempts, and if
    // none is accepted the least elevated one with paragraphs is returned.
    void registerCheck_data()
    {
        QTest::addColumn<QStringList>("drafts");
        QTest::addColumn<QList<double>>("elevations");
        QTest::addColumn<bool>("withBaseline");
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("returned");
        // At 0.9 the draft would be far over the limit, but with no baseline to compare against it
        // is returned after one request.
        QTest::newRow("no baseline") << QStringList{"Lofty."} << QList<double>{0.9} << false << 1 << "Lofty.";
        QTest::newRow("0.08 accepted") << QStringList{"Fine."} << QList<double>{0.08} << true << 1 << "Fine.";
        QTest::newRow("0.20, 0.15, 0.12")
            << QStringList{"A.", "B.", "C."} << QList<double>{0.20, 0.15, 0.12} << true << 3 << "C.";
        // The third request proves that 0.12 was not accepted for B. C then ties with it, and the
        // earlier attempt wins.
        QTest::newRow("0.20, 0.12, 0.12")
            << QStringList{"A.", "B.", "C."} << QList<double>{0.20, 0.12, 0.12} << true << 3 << "B.";
        QTest::newRow("0.30 then 0.05") << QStringList{"A.", "B."} << QList<double>{0.30, 0.05} << true << 2 << "B.";
        // An empty attempt never wins while another has paragraphs.
        QTest::newRow("empty, then plain") << QStringList{"", "B."} << QList<double>{0.0, 0.05} << true << 2 << "B.";
        // The empty attempts have the lower level, 0.0 against 0.30, yet A is returned.
        QTest::newRow("elevated, then empty twice")
            << QStringList{"A.", "", ""} << QList<double>{0.30, 0.0, 0.0} << true << 3 << "A.";
    }

    void registerCheck()
    {
        QFETCH(QStringList, drafts);
        QFETCH(QList<double>, elevations);
        QFETCH(bool, withBaseline);
        QFETCH(int, requests);
        QFETCH(QString, returned);
        Run run;
        const auto future = run.generate(drafts, elevations, withBaseline);
        QVERIFY(awaitFuture(future));
        QCOMPARE(contents(future.result()), QStringList{returned});
        QCOMPARE(run.harness.server.requests().size(), requests);
        // The correction is the message's last part, followed by an empty line.
        const QString correction = u'\n' + DraftGenerator::correctionText() + u'\n';
        QVERIFY(!run.userTextOf(0).contains(DraftGenerator::correctionText()));
        // Starts at 1 because the first message carries no correction; a row with a single request
        // skips the loop. The row with an empty first attempt shows that such a retry carries the
        // correction too.
        for (int i = 1; i < requests; ++i) {
            QVERIFY(run.userTextOf(i).endsWith(correction));
            // Counted to make sure a third attempt doesn't pile a second correction on top of the
            // first.
            QCOMPARE(run.userTextOf(i).count(DraftGenerator::correctionText()), 1);
            // With the correction cut off, a retry equals the first message exactly, so the
            // rejected draft isn't quoted back to the model.
            QCOMPARE(run.userTextOf(i).chopped(correction.size()), run.userTextOf(0));
        }
    }

    // No attempt with a paragraph fails the generation with its own sentence.
    void emptyDraftFails_data()
    {
        // The number of drafts is also the expected number of requests: one without a baseline,
        // three with it.
        QTest::addColumn<QStringList>("drafts");
        QTest::addColumn<bool>("withBaseline");
        QTest::newRow("no baseline") << QStringList{""} << false;
        QTest::newRow("three empty attempts") << QStringList{"", "", ""} << true;
    }

    void emptyDraftFails()
    {
        QFETCH(QStringList, drafts);
        QFETCH(bool, withBaseline);
        Run run;
        // No levels are given, so rarity equals the baseline and the retries can only come from
        // the missing paragraphs.
        const auto future = run.generate(drafts, {}, withBaseline);
        QVERIFY(awaitFuture(future));
        const auto error = generationError(future);
        QVERIFY(error);
        QCOMPARE(error->description(), QStringLiteral("Scrivet didn't return a draft. Try again."));
        QCOMPARE(run.harness.server.requests().size(), drafts.size());
    }

    // The first attempt has a usable paragraph but is elevated by 0.4, so a second is made and is
    // refused. The refusal becomes the result; the generator doesn't fall back to the first draft.
    void errorOfALaterAttempt()
    {
        Run run;
        run.harness.server.enqueue(ScriptedReply::message(replyOf(QStringLiteral("A."))));
        run.harness.server.enqueue(
            ScriptedReply::error(400, QStringLiteral("invalid_request_error"), QStringLiteral("Bad")));
        // The key must be the paragraph's exact text. Otherwise the elevation would be 0.0, the
        // draft would be accepted and the second reply would stay unused.
        run.elevations.insert(QStringLiteral("A."), 0.4);
        GeneratorRequest request;
        request.registerBaseline = baseline;
        const auto future = run.generator.generateDraft(request);
        QVERIFY(awaitFuture(future));
        const auto error = futureError(future);
        QVERIFY(error);
        QCOMPARE(error->kind(), LLMError::Kind::badRequest);
    }

    // The replies stay open, so the connection's end can't complete the call before the test
    // cancels it.
    void cancellingStopsTheCall()
    {
        Run run;
        run.harness.server.enqueue(
            ScriptedReply::message(replyOf(QStringLiteral("A."))).endingWith(ScriptedReply::Ending::stayOpen));
        run.harness.server.enqueue(ScriptedReply::body(200, {}).endingWith(ScriptedReply::Ending::stayOpen));
        GeneratorRequest request;
        auto future = run.generator.generateDraft(request);
        // Waiting for the server to see the request makes sure that cancel() meets a call already
        // under way and not one still to be sent.
        QSignalSpy received(&run.harness.server, &FakeMessagesServer::requestReceived);
        QVERIFY(received.wait());
        future.cancel();
        QVERIFY(awaitFuture(future));
        QVERIFY(future.isCanceled());
    }
};

// Runs the tests with an event loop but no GUI, which the networking needs. The moc file is
// included because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDraftGenerator)
#include "tst_draft_generator.moc"
