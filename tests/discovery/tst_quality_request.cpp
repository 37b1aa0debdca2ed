/*
 * Checks the path from a writer's turn to a quality signal: mode and type choose a layer, the
 * layer chooses a prompt, context and turn become one message, and prompt and message become the
 * request body. The early tests pin each of those steps as text without a server. The last three
 * run evaluateTurn with an ApiClientHarness of their own and look at the requests it received and
 * the result or error in the future. The tests share constants but no mutable state, so they can
 * run singly or in another order. bareContext and bareMessage describe the same input and have to
 * change together.
 */
#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "WholeRequest.h"
#include "core/Text.h"
#include "discovery/DiscoveryLayer.h"
#include "discovery/DiscoveryRequest_p.h"
#include "discovery/PerTurnQualityError.h"
#include "discovery/PerTurnQualityService.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

namespace {

// Sets nothing but type and mode, so the other fields keep the defaults of ProjectContext.
// bareMessage spells some of those defaults out, for instance a false door flag and a time
// pressure of none, so a changed default shows up as a failed comparison.
ProjectContext bareContext(Mode mode = Mode::narrative, WritingType type = WritingType::memoir)
{
    ProjectContext context;
    context.type = type;
    context.mode = mode;
    return context;
}

// The exact message for bareContext() with the turn "It was raining." at index 0. Fields without a
// value, such as objective or stakes, leave no line at all, while modifiers, the beat map and
// prior turns keep their tags when empty. Both the message test and the server test compare
// against it.
const QString bareMessage =
    QStringLiteral("<context>\n<turnIndex>0</turnIndex>\n<type>memoir</type>\n<mode>narrative</mode>\n"
                   "<modifiers></modifiers>\n<doorHypothesisFlag>false</doorHypothesisFlag>\n"
                   "<timePressure>none</timePressure>\n<beatSatisfactionMap>\n</beatSatisfactionMap>\n"
                   "<priorTurns>\n</priorTurns>\n</context>\n\n<writerTurn>\nIt was raining.\n</writerTurn>");

const QStringList layers{QStringLiteral("narrative"), QStringLiteral("analytical"), QStringLiteral("coverLetter"),
                         QStringLiteral("letter"), QStringLiteral("note")};

const std::vector<DiscoveryLayer> allLayers{DiscoveryLayer::narrative, DiscoveryLayer::analytical,
                                            DiscoveryLayer::coverLetter, DiscoveryLayer::letter, DiscoveryLayer::note};

// Turns a failed future into the error a caller would see. waitForFinished rethrows the exception
// stored in the future, and fromFailure converts it. It blocks until the future finishes, so the
// tests pass futures that are already finished. The future is taken by value but shares its state,
// so the caller can still read its own copy afterwards.
template <typename T>
PerTurnQualityError qualityFailureOf(QFuture<T> future)
{
    try {
        future.waitForFinished();
    } catch (...) {
        // std::current_exception gives the exception being handled, so this call has to stay
        // inside the catch block.
        return PerTurnQualityError::fromFailure(std::current_exception());
    }
    // Reached when the future succeeded. The odd text matches no expected error, so the caller's
    // comparison fails and the test output says why.
    return PerTurnQualityError::parseFailed(QStringLiteral("(it did not fail)"));
}

// A complete reply with the nine schema keys, including those whose value is null. The values that
// the server test reads back are the probe on texture and the satisfied beat anchor.
const QString signalJSON = QStringLiteral(
    "{\"routing\":{\"type\":\"probe\",\"beatID\":\"texture\",\"target\":null},\"satisfiedBeats\":[\"anchor\"],"
    "\"beatSatisfactionUpdates\":{},\"contradictions\":[],\"insufficiencyReason\":null,\"confidenceLevel\":0.8,"
    "\"materialShape\":[\"scene-driven\"],\"deepeningPrompt\":null,\"proposalResolution\":null}");

} // namespace

// QtTest runs the private slots as tests, and a slot named like a test with _data added supplies
// its rows. A failed QVERIFY or QCOMPARE returns from the slot at once, so later lines may rely on
// the earlier checks.
class TestQualityRequest : public QObject {
    Q_OBJECT

private slots:
    void layerChoice_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<WritingType>("type");
        QTest::addColumn<std::optional<DiscoveryLayer>>("expected");
        // The type here is coverLetter on purpose: it would choose the coverLetter layer in
        // transactional mode, so the row proves that narrative mode wins over the type. The
        // analytical row does the same with letter.
        QTest::newRow("narrative") << Mode::narrative << WritingType::coverLetter
                                   << std::optional(DiscoveryLayer::narrative);
        QTest::newRow("analytical") << Mode::analytical << WritingType::letter
                                    << std::optional(DiscoveryLayer::analytical);
        QTest::newRow("cover letter") << Mode::transactional << WritingType::coverLetter
                                      << std::optional(DiscoveryLayer::coverLetter);
        QTest::newRow("letter") << Mode::transactional << WritingType::letter << std::optional(DiscoveryLayer::letter);
        QTest::newRow("note") << Mode::transactional << WritingType::note << std::optional(DiscoveryLayer::note);
        // Proposal and statusUpdate have no layer of their own and share the one for note.
        QTest::newRow("proposal") << Mode::transactional << WritingType::proposal
                                  << std::optional(DiscoveryLayer::note);
        QTest::newRow("status update") << Mode::transactional << WritingType::statusUpdate
                                       << std::optional(DiscoveryLayer::note);
        // These three modes have no layer. The empty optional is written with its full type
        // because QtTest checks that a streamed value has exactly the type of its column, which
        // std::nullopt would not.
        QTest::newRow("artistic") << Mode::artistic << WritingType::poem << std::optional<DiscoveryLayer>();
        QTest::newRow("reflective") << Mode::reflective << WritingType::journal << std::optional<DiscoveryLayer>();
        QTest::newRow("ambiguous") << Mode::ambiguous << WritingType::speech << std::optional<DiscoveryLayer>();
    }

    void layerChoice()
    {
        QFETCH(Mode, mode);
        QFETCH(WritingType, type);
        QFETCH(std::optional<DiscoveryLayer>, expected);
        QCOMPARE(discoveryLayerFor(mode, type), expected);
    }

    void promptFrame_data()
    {
        QTest::addColumn<DiscoveryLayer>("layer");
        QTest::addColumn<QString>("active");
        // The narrative line ends without a full stop, unlike the other four. The newline belongs
        // to the expected text, so extra words after the mode name would fail the test.
        QTest::newRow("narrative") << DiscoveryLayer::narrative << QStringLiteral("ACTIVE MODE: narrative\n");
        QTest::newRow("analytical") << DiscoveryLayer::analytical << QStringLiteral("ACTIVE MODE: analytical.\n");
        QTest::newRow("cover letter") << DiscoveryLayer::coverLetter
                                      << QStringLiteral("ACTIVE MODE: transactional. ACTIVE LAYER: coverLetter.\n");
        QTest::newRow("letter") << DiscoveryLayer::letter
                                << QStringLiteral("ACTIVE MODE: transactional. ACTIVE LAYER: letter.\n");
        QTest::newRow("note") << DiscoveryLayer::note
                              << QStringLiteral("ACTIVE MODE: transactional. ACTIVE LAYER: note.\n");
    }

    // The shared frame, in order, and the closed schema's nine keys.
    void promptFrame()
    {
        QFETCH(DiscoveryLayer, layer);
        QFETCH(QString, active);
        const QString &prompt = perTurnQualityPromptText(layer);
        QVERIFY(prompt.startsWith(QStringLiteral("You are the per-turn quality layer for the Concept room of Scrivet. "
                                                 "After each writer turn, you read the writer's "
                                                 "latest material plus the current Project context, and emit a "
                                                 "structured QualitySignal (JSON) that drives mentor routing.")));
        // The position where the next search starts. Moving it past each match is what turns a
        // list of contains checks into a check of order.
        qsizetype at = 0;
        for (const QString &part :
             {QStringLiteral("YOU ARE NOT THE MENTOR"), active,
              QStringLiteral("Beats are sub-goals to satisfy, not steps to march through."), QStringLiteral("BEATS"),
              QStringLiteral("DETECTION AXES"), QStringLiteral("STUCK-NO-TRACTION DETECTION"),
              QStringLiteral("ORDER-TOLERANCE \u2014 CROSS-BEAT MATERIAL DETECTION"),
              QStringLiteral("REFLECTIVE OFFER STATE \u2014 special cases"), QStringLiteral("MATERIAL SHAPE TAGS"),
              QStringLiteral("CONFIDENCE LEVEL"), QStringLiteral("OUTPUT FORMAT \u2014 STRICT JSON ONLY"),
              QStringLiteral("USE ONLY THESE FIELDS."), QStringLiteral("The schema is closed."),
              QStringLiteral("EXAMPLE OUTPUT:"), QStringLiteral("SCHEMA (the only valid shape):")}) {
            // The search is case-sensitive and starts behind the previous match. A heading that
            // stands too early in the prompt is therefore not found, even though the prompt
            // contains it.
            const qsizetype found = prompt.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part));
            // Continues after the matched text: "YOU ARE NOT THE MENTOR" has 22 characters, so a
            // match at 500 makes the next search start at 522. The check above has already
            // returned if found was -1.
            at = found + part.size();
        }
        // The quotation marks are part of the search, so a key mentioned in plain prose does not
        // count. Order is not checked here.
        for (const char *key : {"\"routing\"", "\"satisfiedBeats\"", "\"beatSatisfactionUpdates\"",
                                "\"contradictions\"", "\"insufficiencyReason\"", "\"confidenceLevel\"",
                                "\"materialShape\"", "\"proposalResolution\"", "\"deepeningPrompt\""})
            QVERIFY2(prompt.contains(QLatin1StringView(key)), key);
        // One of these strings holds a dash outside ASCII, so they are decoded as UTF-8, whereas
        // the Latin-1 view is enough for the keys above.
        for (const char *word : {"Case A", "Case B", "Case C", "Case D", "Beat 5 \u2014 readiness", "no code fences"})
            QVERIFY2(prompt.contains(QString::fromUtf8(word)), word);
        QVERIFY(prompt.contains(QStringLiteral("\"stuck-no-traction\" first in materialShape")));
    }

    // Pins the rules in which the layers differ, so that text meant for one layer does not slip
    // into another when shared parts of the prompt are edited.
    void promptRules()
    {
        const QString &narrative = perTurnQualityPromptText(DiscoveryLayer::narrative);
        const QString &analytical = perTurnQualityPromptText(DiscoveryLayer::analytical);
        const QString &coverLetter = perTurnQualityPromptText(DiscoveryLayer::coverLetter);
        const QString &note = perTurnQualityPromptText(DiscoveryLayer::note);
        QVERIFY(note.contains(QStringLiteral("Never emit \"due-for-pulse\" or \"single-thread\"")));
        QVERIFY(!note.contains(QStringLiteral("PULSE-CHECK CADENCE")));
        for (DiscoveryLayer layer : {DiscoveryLayer::narrative, DiscoveryLayer::analytical, DiscoveryLayer::coverLetter,
                                     DiscoveryLayer::letter}) {
            QVERIFY(perTurnQualityPromptText(layer).contains(QStringLiteral("PULSE-CHECK CADENCE")));
            QVERIFY(perTurnQualityPromptText(layer).contains(QStringLiteral("LINEAR-THREAD DETECTION")));
            // Compares two booleans, so it checks both directions: the section must be present for
            // analytical, coverLetter and letter, and must be absent for narrative.
            QVERIFY(perTurnQualityPromptText(layer).contains(QStringLiteral("RECLASSIFICATION")) ==
                    (layer != DiscoveryLayer::narrative));
        }
        QVERIFY(coverLetter.contains(QStringLiteral("Never emit \"draft-ready\" for a cover letter.")));
        QVERIFY(coverLetter.contains(QStringLiteral("TIME PRESSURE")));
        QVERIFY(note.contains(QStringLiteral("Readiness tag: always \"draft-ready\".")));
        QVERIFY(analytical.contains(
            QStringLiteral("\"ready-to-draft\" when lengthClass is medium or long, \"draft-ready\" when it is short")));
        QVERIFY(analytical.contains(QStringLiteral("\"counterTension\" and \"throughLine\"")));
        QVERIFY(narrative.contains(
            QStringLiteral("for memoir and shortStory the texture partial carries only sensory and behavioral")));
        // The door gate sits at a different place in the two prompts: after the stuck-no-traction
        // section for narrative, and before the pulse-check section for analytical.
        QVERIFY(narrative.indexOf(QStringLiteral("STUCK-NO-TRACTION DETECTION")) <
                narrative.indexOf(QStringLiteral("DOOR HYPOTHESIS GATE")));
        QVERIFY(analytical.indexOf(QStringLiteral("DOOR HYPOTHESIS GATE")) <
                analytical.indexOf(QStringLiteral("PULSE-CHECK CADENCE")));
        QVERIFY(coverLetter.contains(QStringLiteral("for transactional pieces Intent IS the objective dimension.")));
        // The three-way axis choice belongs to the narrative schema and must not appear in the
        // cover letter's, which instead states that Intent is the objective dimension.
        QVERIFY(!coverLetter.contains(QStringLiteral("\"axis\": \"mode\" | \"type\" | \"objective\"")));
        QVERIFY(narrative.contains(QStringLiteral("\"axis\": \"mode\" | \"type\" | \"objective\"")));
    }

    void contextMessage_data()
    {
        QTest::addColumn<ProjectContext>("context");
        QTest::addColumn<QString>("writerTurn");
        QTest::addColumn<qint64>("turnIndex");
        QTest::addColumn<QString>("expected");
        // The index is written as qint64(0) because a plain 0 is an int and would not match the
        // column type.
        QTest::newRow("bare") << bareContext() << QStringLiteral("It was raining.") << qint64(0) << bareMessage;

        // Fills the context so that the row covers the optional lines, their order and the
        // escaping. Lists are given out of order on purpose: the modifiers start with voiceLoaded
        // and the beats with tone, yet the expected text has both in alphabetical order.
        ProjectContext full = bareContext(Mode::transactional, WritingType::letter);
        full.modifiers = {Modifier::voiceLoaded, Modifier::performed};
        full.doorHypothesisFlag = true;
        full.lengthClass = LengthClass::short_;
        full.addresseeShape = AddresseeShape::namedRecipient;
        // Element text goes out as it is: the angle brackets here, the ampersand in the objective
        // and the quotation marks in the anchor all appear unchanged in the expected message.
        full.addresseeDescriptor = QStringLiteral("my sister <Ana>");
        full.objective = QStringLiteral("Say sorry & mean it");
        full.promptAnchor = QStringLiteral("\"no excuses\"");
        full.stakes = Stakes::high;
        full.timePressure = TimePressure::medium;
        full.currentFocus = BeatID::substance;
        // This flag, the reversibility text and askedForReview have no counterpart in the expected
        // message. If one of them began to be sent, the exact comparison would fail.
        full.publicFacing = true;
        full.reversibility = QStringLiteral("hidden reversibility");
        full.askedForReview = true;
        // The expected distinctiveness values are 0.75, 1.0 and 0.9, so a whole number keeps one
        // decimal place. The partial entries are sorted by name too, and an empty map gives
        // partial="" instead of dropping the attribute.
        full.beatSatisfactionMap = {
            {BeatID::tone, {BeatID::tone, false, 0.75, {}}},
            {BeatID::texture,
             {BeatID::texture, false, 1.0, {{QStringLiteral("sensory"), true}, {QStringLiteral("behavioral"), false}}}},
            {BeatID::counterTension, {BeatID::counterTension, true, 0.9, {{QStringLiteral("named"), true}}}},
        };
        // Of the proposal, the message carries the turn number 3 and the composed question. The
        // mode, objective and evidence stay out, which the word hidden makes easy to spot in a
        // failure.
        full.pendingProposal = PendingProposal{
            {Mode::narrative, {}, QStringLiteral("hidden objective"), QStringLiteral("hidden evidence")},
            3,
            QStringLiteral("Is this about the boat?")};
        // Evidence is written as an attribute, so its double quotation marks become &quot; because
        // a bare one would end the value. The apostrophe and the angle brackets stay as they are.
        // The guessed type and mode are not sent.
        full.ruledOutHypotheses = {{{{}, WritingType::memoir, {}, QStringLiteral("she said \"it's a toast\"")}, 2},
                                   {{Mode::analytical, {}, {}, QStringLiteral("no <claim>")}, 4}};
        full.priorTurns = {{PriorTurn::Speaker::mentor, QStringLiteral("What happened?")},
                           {PriorTurn::Speaker::writer, QStringLiteral("I \"forgot\" her birthday & <lied>.")}};
        QTest::newRow("every field")
            << full << QStringLiteral("She knows <everything> & more.") << qint64(7)
            << QStringLiteral(
                   "<context>\n<turnIndex>7</turnIndex>\n<type>letter</type>\n<mode>transactional</mode>\n"
                   "<modifiers>performed,voiceLoaded</modifiers>\n<doorHypothesisFlag>true</doorHypothesisFlag>\n"
                   "<lengthClass>short</lengthClass>\n<addresseeShape>namedRecipient</addresseeShape>\n"
                   "<addresseeDescriptor>my sister <Ana></addresseeDescriptor>\n<objective>Say sorry & mean "
                   "it</objective>\n"
                   "<promptAnchor>\"no "
                   "excuses\"</promptAnchor>\n<stakes>high</stakes>\n<timePressure>medium</timePressure>\n"
                   "<currentFocus>substance</currentFocus>\n<beatSatisfactionMap>\n"
                   "  <beat name=\"counterTension\" satisfied=\"true\" distinctiveness=\"0.9\" "
                   "partial=\"named=true\"/>\n"
                   "  <beat name=\"texture\" satisfied=\"false\" distinctiveness=\"1.0\" "
                   "partial=\"behavioral=false,sensory=true\"/>\n"
                   "  <beat name=\"tone\" satisfied=\"false\" distinctiveness=\"0.75\" partial=\"\"/>\n"
                   "</beatSatisfactionMap>\n"
                   "<pendingProposal proposedAtTurn=\"3\">\n  <composedQuestion>Is this about the "
                   "boat?</composedQuestion>\n"
                   "</pendingProposal>\n<ruledOutHypotheses>\n"
                   "  <hypothesis rejectedAtTurn=\"2\" evidence=\"she said &quot;it's a toast&quot;\"/>\n"
                   "  <hypothesis rejectedAtTurn=\"4\" evidence=\"no <claim>\"/>\n</ruledOutHypotheses>\n"
                   "<priorTurns>\n  <turn speaker=\"mentor\">What happened?</turn>\n"
                   "  <turn speaker=\"writer\">I \"forgot\" her birthday & <lied>.</turn>\n</priorTurns>\n"
                   "</context>\n\n<writerTurn>\nShe knows <everything> & more.\n</writerTurn>");
    }

    void contextMessage()
    {
        QFETCH(ProjectContext, context);
        QFETCH(QString, writerTurn);
        QFETCH(qint64, turnIndex);
        QFETCH(QString, expected);
        // The whole string is compared, so line breaks and indentation count as much as the
        // values.
        QCOMPARE(PerTurnQualityService::contextMessage(context, writerTurn, turnIndex), expected);
    }

    void fullBody_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<WritingType>("type");
        QTest::addColumn<DiscoveryLayer>("layer");
        QTest::newRow("narrative") << Mode::narrative << WritingType::memoir << DiscoveryLayer::narrative;
        QTest::newRow("analytical") << Mode::analytical << WritingType::personalEssay << DiscoveryLayer::analytical;
        QTest::newRow("cover letter") << Mode::transactional << WritingType::coverLetter << DiscoveryLayer::coverLetter;
        QTest::newRow("letter") << Mode::transactional << WritingType::letter << DiscoveryLayer::letter;
        // Uses proposal instead of note, so the row also shows that buildRequest applies the
        // fallback to the note layer.
        QTest::newRow("note") << Mode::transactional << WritingType::proposal << DiscoveryLayer::note;
    }

    void fullBody()
    {
        QFETCH(Mode, mode);
        QFETCH(WritingType, type);
        QFETCH(DiscoveryLayer, layer);
        const ProjectContext context = bareContext(mode, type);
        const AnthropicRequest request = PerTurnQualityService::buildRequest(context, QStringLiteral("Yes."), 2);
        QVERIFY(request.betas.isEmpty());
        QCOMPARE(request.timeout, std::nullopt);
        // The expected body is built from the real prompt and message functions, whose text other
        // tests pin. What this checks is that the right prompt is chosen and that both parts land
        // in the right places, with no extra fields.
        QCOMPARE(bodyOf(request),
                 wholeRequestBody(1500, perTurnQualityPromptText(layer),
                                  PerTurnQualityService::contextMessage(context, QStringLiteral("Yes."), 2)));
    }

    // An interview past the request budget loses its oldest prior turns
    // first; the writer's turn and the context stay whole, and the log says
    // so.
    void longInterviewDropsOldestTurns()
    {
        ProjectContext context = bareContext();
        // Gives each turn its own letter, a to e from oldest to newest, so the message shows which
        // turns survived. The sizes force two drops: 150,000 + 20,000 is over 120,000, without a
        // it is still 140,000, and without b it is 110,000, which leaves room for the tags.
        for (int i = 0; i < 5; ++i)
            context.priorTurns.push_back({PriorTurn::Speaker::writer, QString(30'000, QChar(u'a' + i))});
        const QString writerTurn(20'000, u'z');
        QString message;
        // The request is built inside the callback so that its log lines are captured, and the
        // message is carried out by reference for the checks below.
        const QStringList log = discoveryLogOf([&] {
            message = bodyOf(PerTurnQualityService::buildRequest(
                context, writerTurn,
                5))[QStringLiteral("messages")][0][QStringLiteral("content")][0][QStringLiteral("text")]
                          .toString();
        });
        QCOMPARE(
            log,
            QStringList{QStringLiteral("oldestTurnsDropped service=perTurnQuality dropped=2 kept=3 budget=120000")});
        // Looks for runs of 100 because single letters a and b also occur in the tags. A shortened
        // remainder of a dropped turn would be found as well.
        QVERIFY(!message.contains(QString(100, u'a')) && !message.contains(QString(100, u'b')));
        QVERIFY(message.contains(QString(30'000, u'c')) && message.contains(QString(30'000, u'e')));
        QVERIFY(message.endsWith(QStringLiteral("<writerTurn>\n") + writerTurn + QStringLiteral("\n</writerTurn>")));
        QVERIFY(message.startsWith(QStringLiteral("<context>\n<turnIndex>5</turnIndex>")));
        QVERIFY(message.size() <= 120'000);
    }

    // A writer turn longer than a turn may be (a pasted page) is sent as
    // its beginning and its end, so the message stays within the budget.
    void megabyteWriterTurnIsCutToFit()
    {
        // Different sentences at the two ends show which parts survive. The turn alone is
        // 1,000,049 characters, so dropping prior turns could not make it fit, and this context
        // has none.
        const QString writerTurn = QStringLiteral("It began at the pier.") + QString(1'000'000, u'x') +
            QStringLiteral("And that is where I stopped.");
        const QString message = bodyOf(PerTurnQualityService::buildRequest(
            bareContext(), writerTurn,
            1))[QStringLiteral("messages")][0][QStringLiteral("content")][0][QStringLiteral("text")]
                                    .toString();
        QVERIFY(message.size() <= 120'000);
        QVERIFY(message.contains(QStringLiteral("<writerTurn>\nIt began at the pier.xxx")));
        // The filler on both sides of the marker shows that the cut fell inside the long run and
        // that the marker stands on a line of its own.
        QVERIFY(message.contains(QStringLiteral("xxx\n[\u2026]\nxxx")));
        QVERIFY(message.endsWith(QStringLiteral("xxxAnd that is where I stopped.\n</writerTurn>")));
    }

    // A cut keeps whole characters and never more of them than the limit.
    void turnTextCutsBetweenCharacters_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<int>("repeat");
        QTest::newRow("letters") << QStringLiteral("a") << 100;
        // One visible character made of five code points and eight UTF-16 units, so 100 repeats
        // are 800 units but 100 characters. A cut that counted units could split it. The next row
        // does the same with a letter and a combining accent, two units per character.
        QTest::newRow("family emoji") << QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467") << 100;
        QTest::newRow("combining marks") << QStringLiteral("e\u0301") << 100;
        QTest::newRow("fits") << QStringLiteral("ab") << 10;
    }

    void turnTextCutsBetweenCharacters()
    {
        QFETCH(QString, unit);
        QFETCH(int, repeat);
        const QString text = unit.repeated(repeat);
        const QString cut = scrivet::detail::turnTextWithinBudget(text, 31);
        // Taken by the row of 20 characters, which must come back unchanged and without a marker.
        // The local variable does not hide the namespace text here, because a name before :: is
        // looked up among namespaces and types.
        if (text::graphemeCount(text) <= 31) {
            QCOMPARE(cut, text);
            return;
        }
        // The limit covers the marker too. Its two line breaks, two brackets and ellipsis are 5
        // characters, so at most 26 of the 31 are left for the beginning and the end together.
        QVERIFY(text::graphemeCount(cut) <= 31);
        const QStringList halves = cut.split(QStringLiteral("\n[\u2026]\n"));
        QCOMPARE(halves.size(), 2);
        for (const QString &half : halves) {
            QVERIFY(!half.isEmpty());
            // Rebuilds the half from whole units. The division rounds down, so a split character
            // shows: a half of 20 units in the emoji row gives 20 / 8 = 2 repeats, or 16 units,
            // and the comparison fails.
            QCOMPARE(half, unit.repeated(half.size() / unit.size()));
        }
    }

    void unsupportedModeSendsNothing_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::newRow("artistic") << Mode::artistic;
        QTest::newRow("reflective") << Mode::reflective;
        QTest::newRow("ambiguous") << Mode::ambiguous;
    }

    void unsupportedModeSendsNothing()
    {
        QFETCH(Mode, mode);
        ApiClientHarness harness;
        PerTurnQualityService service(harness.client);
        const QFuture<QualitySignal> signal =
            service.evaluateTurn(bareContext(mode, WritingType::poem), QStringLiteral("x"), 0);
        // Checked without waiting, so the refusal has to be ready when evaluateTurn returns and
        // may not depend on the event loop.
        QVERIFY(signal.isFinished());
        QCOMPARE(qualityFailureOf(signal), PerTurnQualityError::unsupportedMode(mode));
        QCOMPARE(harness.server.requests().size(), 0);
    }

    void evaluatesAgainstTheServer()
    {
        ApiClientHarness harness;
        // Neither half is valid JSON by itself, so the test passes only if the service joins the
        // blocks of the reply before decoding them.
        const qsizetype half = signalJSON.size() / 2;
        harness.server.enqueue(
            ScriptedReply::body(200, replyWithBlocks({signalJSON.left(half), signalJSON.mid(half)})));
        PerTurnQualityService service(harness.client);
        const ProjectContext context = bareContext();
        const QFuture<QualitySignal> signal = service.evaluateTurn(context, QStringLiteral("It was raining."), 0);
        QVERIFY(awaitFuture(signal));
        QCOMPARE(signal.result().routing, QualitySignal::Routing{QualitySignal::Routing::Probe{BeatID::texture}});
        QCOMPARE(signal.result().satisfiedBeats, std::vector{BeatID::anchor});
        // Compares what the server received with bareMessage, the literal text, so the message is
        // checked from end to end and not against the function that built it.
        QCOMPARE(harness.server.requests().first().jsonBody(),
                 wholeRequestBody(1500, perTurnQualityPromptText(DiscoveryLayer::narrative), bareMessage));
    }

    void failuresAgainstTheServer()
    {
        ApiClientHarness harness;
        // The replies are queued in the order of the two calls below, and the first call is
        // awaited before the second starts, so each call meets its intended reply. This one is
        // valid JSON without most of the required keys.
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("{\"routing\":{\"type\":\"Probe\"}}")));
        harness.server.enqueue(
            ScriptedReply::error(400, QStringLiteral("invalid_request_error"), QStringLiteral("bad")));
        PerTurnQualityService service(harness.client);

        const QFuture<QualitySignal> undecodable = service.evaluateTurn(bareContext(), QStringLiteral("x"), 0);
        QVERIFY(awaitFuture(undecodable));
        // The error names the missing key satisfiedBeats, so a reply that arrives intact but lacks
        // a required key counts as a parse failure and not as a transport one.
        QCOMPARE(qualityFailureOf(undecodable),
                 PerTurnQualityError::parseFailed(QStringLiteral("json decode: \"satisfiedBeats\" is missing")));

        const QFuture<QualitySignal> rejected = service.evaluateTurn(bareContext(), QStringLiteral("x"), 0);
        QVERIFY(awaitFuture(rejected));
        const PerTurnQualityError error = qualityFailureOf(rejected);
        QCOMPARE(error.kind(), PerTurnQualityError::Kind::transport);
        // The client's own error must survive inside the quality error. futureError reads the same
        // future again, which works because a finished future keeps its exception.
        QCOMPARE(error.transportError(), futureError(rejected));
    }
};

// Provides a main with a QCoreApplication, whose event loop the network tests need, and without a
// GUI. The moc file is included after it because a Q_OBJECT class defined in a .cpp file needs its
// generated code in the same file.
QTEST_GUILESS_MAIN(TestQualityRequest)
#include "tst_quality_request.moc"
