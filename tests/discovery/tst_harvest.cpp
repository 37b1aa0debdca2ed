/*
 * Checks how a finished interview becomes a harvest: the request built from a ProjectContext, the
 * decoding of the reply for the context's mode, and the errors when either goes wrong. Three
 * sample replies in JSON are paired with three functions that build the structs they must decode
 * to. Table rows change one member of a reply and, where decoding should still succeed, the same
 * member of the struct, so each pair has to be changed together. The last tests run the extractor
 * against a scripted server, whose replies are queued before the calls that use them.
 */
#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "JsonEditing.h"
#include "WholeRequest.h"
#include "discovery/BeatSummaryError.h"
#include "discovery/BeatSummaryExtractor.h"
#include "discovery/DiscoveryLayer.h"
#include "discovery/HarvestDecoding.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

namespace {

// Sets only what picks the prompt, mode and type; the other fields keep their defaults, so the
// message built from it has no optional elements and no turns.
ProjectContext bare(Mode mode = Mode::narrative, WritingType type = WritingType::memoir)
{
    ProjectContext context;
    context.type = type;
    context.mode = mode;
    return context;
}

// The second score is above 1 and has to come through unclamped, next to one inside the usual
// range.
const QJsonArray threads{QJsonObject{{QStringLiteral("element"), QStringLiteral("burnt sugar")},
                                     {QStringLiteral("score"), 0.9},
                                     {QStringLiteral("rationale"), QStringLiteral("nobody expects the smell")}},
                         QJsonObject{{QStringLiteral("element"), QStringLiteral("the radio")},
                                     {QStringLiteral("score"), 1.2},
                                     {QStringLiteral("rationale"), QStringLiteral("r")}}};
// What decoding `threads` must give, in the same order; the two lists change together.
const std::vector<SurpriseThread> threadValues{
    {QStringLiteral("burnt sugar"), 0.9, QStringLiteral("nobody expects the smell")},
    {QStringLiteral("the radio"), 1.2, QStringLiteral("r")}};

// Has no surpriseThreads, which may be absent, and an empty resonancePoint, which is accepted
// because the key is there. Dropping that key is an error, as failures_data shows.
const QJsonObject narrativeReply = QJsonDocument::fromJson(R"({
  "anchorScene": "The kitchen, 6 a.m.", "sceneShape": "recurring", "sensoryDetails": ["burnt sugar"], "behavioralDetails": ["she hummed"],
  "cognitiveDetails": ["I counted the tiles"], "internalStakes": "i", "externalStakes": "e", "resonancePoint": "",
  "objective": "o", "narrativeSummary": "s", "ruledOutDirections": ["not a eulogy"]})")
                                       .object();
// "statistic" is not a known evidence type and is decoded as an observation instead of failing the
// reply. The null counterPosition is accepted as no value.
const QJsonObject analyticalReply = QJsonDocument::fromJson(R"({
  "claimText": "c", "claimSubtype": "argument",
  "evidenceItems": [{"type": "data", "content": "d", "arguesFor": true}, {"type": "statistic", "content": "s", "arguesFor": false}],
  "counterPosition": null, "selfTension": "t", "distinctiveAngle": "a", "readerStakes": "r", "promptAnchor": "Discuss.",
  "narrativeSummary": "n", "ruledOutDirections": []})")
                                        .object();
// The buckets hold a repeat, "do", and an unknown word, "ask"; both are dropped without an error.
// toneWarmth is null and toneVoice is absent, and neither stops the decoding.
const QJsonObject transactionalReply = QJsonDocument::fromJson(R"({
  "intentBuckets": ["do", "know", "do", "ask"], "intentOutcome": "o", "recipientGrain": "g", "recipientRelationship": "r",
  "recipientKnowledge": "", "recipientPriorities": "p", "substanceContent": "s", "toneRegister": "plain", "toneWarmth": null,
  "inlineDraftVariants": ["A", "B"], "narrativeSummary": "n", "ruledOutDirections": []})")
                                           .object();

// Leaves resonancePoint and surpriseThreads at their defaults, so an empty string and an absent
// key in the reply must compare equal to an untouched field.
NarrativeHarvest narrativeValue()
{
    NarrativeHarvest h;
    h.anchorScene = QStringLiteral("The kitchen, 6 a.m.");
    h.sceneShape = SceneShape::recurring;
    h.sensoryDetails = {QStringLiteral("burnt sugar")};
    h.behavioralDetails = {QStringLiteral("she hummed")};
    // This field is optional, and a filled list, an empty list and no list are three different
    // results, each with a row of its own in decodes_data.
    h.cognitiveDetails = QStringList{QStringLiteral("I counted the tiles")};
    h.internalStakes = QStringLiteral("i");
    h.externalStakes = QStringLiteral("e");
    h.objective = QStringLiteral("o");
    h.narrativeSummary = QStringLiteral("s");
    h.ruledOutDirections = {QStringLiteral("not a eulogy")};
    return h;
}

// Leaves counterPosition and ruledOutDirections unset, to match the null and the empty array in
// the reply.
AnalyticalHarvest analyticalValue()
{
    AnalyticalHarvest h;
    h.claimText = QStringLiteral("c");
    h.claimSubtype = QStringLiteral("argument");
    // The second item came in as "statistic". Its fallback to observation keeps the item's
    // content, its place and its arguesFor.
    h.evidenceItems = {{EvidenceItem::EvidenceType::data, QStringLiteral("d"), true},
                       {EvidenceItem::EvidenceType::observation, QStringLiteral("s"), false}};
    h.selfTension = QStringLiteral("t");
    h.distinctiveAngle = QStringLiteral("a");
    h.readerStakes = QStringLiteral("r");
    h.promptAnchor = QStringLiteral("Discuss.");
    h.narrativeSummary = QStringLiteral("n");
    return h;
}

// Leaves recipientKnowledge, toneVoice and toneWarmth unset, which stand in the reply as an empty
// string, an absent key and a null.
TransactionalHarvest transactionalValue()
{
    TransactionalHarvest h;
    // The reply's do, know, do, ask becomes do, know: the first of each known word stays, in the
    // order given. The underscore is there because `do` is a C++ keyword.
    h.intentBuckets = {IntentBucket::do_, IntentBucket::know};
    h.intentOutcome = QStringLiteral("o");
    h.recipientGrain = QStringLiteral("g");
    h.recipientRelationship = QStringLiteral("r");
    h.recipientPriorities = QStringLiteral("p");
    h.substanceContent = QStringLiteral("s");
    h.toneRegister = QStringLiteral("plain");
    h.inlineDraftVariants = QStringList{QStringLiteral("A"), QStringLiteral("B")};
    h.narrativeSummary = QStringLiteral("n");
    return h;
}

// Works on its own copy of the harvest, so a row can state just what differs from the base value.
// It shares its name with the JSON helper in JsonEditing.h; that one takes three arguments, so the
// calls don't clash.
template <typename Harvest, typename Edit>
DiscoveryHarvest edited(Harvest harvest, Edit edit)
{
    edit(harvest);
    return {harvest};
}

// Turns the thrown error into a value that can be compared. An empty result means the text was
// decoded, which also fails a comparison with an expected error.
std::optional<BeatSummaryError> decodeError(const QString &text, Mode mode)
{
    try {
        decodeHarvest(text, mode);
    } catch (const BeatSummaryError &error) {
        return error;
    }
    return std::nullopt;
}

template <typename T>
BeatSummaryError failureOf(QFuture<T> future)
{
    try {
        // Rethrows the exception stored in the future. It blocks without running an event loop, so
        // the tests first make sure that the future has finished.
        future.waitForFinished();
    } catch (...) {
        return BeatSummaryError::fromFailure(std::current_exception());
    }
    // A future that succeeded gives an error with a text no test expects, so the caller's
    // comparison fails with a readable reason.
    return BeatSummaryError::parseFailed(QStringLiteral("(it did not fail)"));
}

} // namespace

class TestHarvest : public QObject {
    Q_OBJECT

private slots:
    void userMessage_data()
    {
        QTest::addColumn<ProjectContext>("context");
        QTest::addColumn<QString>("expected");
        // Unset fields leave no element behind, not even an empty one, whereas the conversation
        // element is written also when there are no turns.
        QTest::newRow("bare") << bare()
                              << QStringLiteral("<context>\n<type>memoir</type>\n<mode>narrative</mode>\n</context>\n\n"
                                                "<conversation>\n</conversation>\n");
        // Fills the fields that are sent together with many that are not: promptAnchor, modifiers,
        // addressee shape, stakes, focus, the satisfaction map and the pending proposal. As the
        // message is compared whole, any of these showing up in it fails the row.
        ProjectContext full = bare(Mode::analytical, WritingType::studentSchoolAssignment);
        full.objective = QStringLiteral("Prove <it> & more");
        full.lengthClass = LengthClass::long_;
        full.addresseeDescriptor = QStringLiteral("Ms. \"K\"");
        full.promptAnchor = QStringLiteral("never sent");
        full.modifiers = {Modifier::performed};
        full.addresseeShape = AddresseeShape::audience;
        full.stakes = Stakes::high;
        full.currentFocus = BeatID::claim;
        full.beatSatisfactionMap = {{BeatID::claim, {BeatID::claim, true, 0.5, {}}}};
        full.pendingProposal = PendingProposal{{}, 1, QStringLiteral("never sent")};
        // Of a ruled-out hypothesis only the evidence is sent, without its mode or the count 3. It
        // goes into an attribute, so its double quotes become &quot; while the apostrophe stays.
        full.ruledOutHypotheses = {{{Mode::narrative, {}, {}, QStringLiteral("it's \"just\" a story")}, 3}};
        // Text between tags is sent as it is: the quotes and the < of the writer's turn stay
        // unescaped, as do the < and & of the objective above.
        full.priorTurns = {{PriorTurn::Speaker::mentor, QStringLiteral("What's the claim?")},
                           {PriorTurn::Speaker::writer, QStringLiteral("That \"rules\" < trust.")}};
        QTest::newRow("every field")
            << full
            << QStringLiteral(
                   "<context>\n<type>studentSchoolAssignment</type>\n<mode>analytical</mode>\n"
                   "<objective>Prove <it> & more</objective>\n<lengthClass>long</lengthClass>\n"
                   "<addresseeDescriptor>Ms. \"K\"</addresseeDescriptor>\n<ruledOutHypotheses>\n"
                   "  <hypothesis evidence=\"it's &quot;just&quot; a story\"/>\n</ruledOutHypotheses>\n</context>\n\n"
                   "<conversation>\n  <turn speaker=\"mentor\">What's the claim?</turn>\n"
                   "  <turn speaker=\"writer\">That \"rules\" < trust.</turn>\n</conversation>\n");
    }

    void userMessage()
    {
        QFETCH(ProjectContext, context);
        QFETCH(QString, expected);
        QCOMPARE(BeatSummaryExtractor::userMessage(context), expected);
    }

    void fullBody_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<WritingType>("type");
        QTest::addColumn<DiscoveryLayer>("layer");
        // The expected text includes the blank lines around it, so the mode line must be a
        // paragraph of its own with nothing added at its end.
        QTest::addColumn<QString>("active");
        QTest::newRow("narrative") << Mode::narrative << WritingType::memoir << DiscoveryLayer::narrative
                                   << QStringLiteral("\n\nACTIVE MODE: narrative\n\n");
        // One layer serves two writing types, so the prompt can't name the type and points to the
        // <type> field of the context instead.
        QTest::newRow("analytical")
            << Mode::analytical << WritingType::personalEssay << DiscoveryLayer::analytical
            << QStringLiteral(
                   "\n\nACTIVE MODE: analytical. The active layer \u2014 personalEssay or studentSchoolAssignment "
                   "\u2014 is given by the <type> field in the context block.\n\n");
        QTest::newRow("cover letter") << Mode::transactional << WritingType::coverLetter << DiscoveryLayer::coverLetter
                                      << QStringLiteral(
                                             "\n\nACTIVE MODE: transactional. ACTIVE LAYER: coverLetter.\n\n");
        QTest::newRow("letter") << Mode::transactional << WritingType::letter << DiscoveryLayer::letter
                                << QStringLiteral("\n\nACTIVE MODE: transactional. ACTIVE LAYER: letter.\n\n");
        QTest::newRow("note") << Mode::transactional << WritingType::note << DiscoveryLayer::note
                              << QStringLiteral("\n\nACTIVE MODE: transactional. ACTIVE LAYER: note.\n\n");
        // A proposal has no layer of its own and uses the prompt for notes.
        QTest::newRow("proposal as note") << Mode::transactional << WritingType::proposal << DiscoveryLayer::note
                                          << QStringLiteral("\n\nACTIVE MODE: transactional. ACTIVE LAYER: note.\n\n");
    }

    void fullBody()
    {
        QFETCH(Mode, mode);
        QFETCH(WritingType, type);
        QFETCH(DiscoveryLayer, layer);
        QFETCH(QString, active);
        const ProjectContext context = bare(mode, type);
        const AnthropicRequest request = BeatSummaryExtractor::buildRequest(context);
        QVERIFY(request.betas.isEmpty());
        // Compares parsed JSON, so the order of members in the encoded body doesn't matter. The
        // 2000 is the request's max_tokens.
        QCOMPARE(bodyOf(request),
                 wholeRequestBody(2000, harvestPromptText(layer), BeatSummaryExtractor::userMessage(context)));
        const QString &prompt = harvestPromptText(layer);
        QVERIFY(prompt.startsWith(
            QStringLiteral("You extract a structured harvest from a completed Discovery conversation.")));
        // Moves past each part once it is found, so the loop checks the order as well as the
        // presence: a part that occurs only before the previous one gives -1 and fails.
        qsizetype at = 0;
        for (const QString &part :
             {active, QStringLiteral("READ the conversation (writer turns + mentor turns) and EXTRACT:"),
              QStringLiteral("Faithfulness rules:"),
              QStringLiteral("Prefer verbatim quotes from the writer's turns over paraphrase."),
              QStringLiteral("OUTPUT FORMAT \u2014 STRICT JSON ONLY"),
              QStringLiteral("Your response MUST be exactly one JSON object."),
              QStringLiteral("No prose, no preamble, no code fences."),
              QStringLiteral("SCHEMA (the only valid shape):\n{")}) {
            const qsizetype found = prompt.indexOf(part, at);
            QVERIFY2(found >= 0, qPrintable(part));
            at = found + part.size();
        }
        // Searched from the start and outside the loop, so this sentence may stand anywhere in the
        // prompt.
        QVERIFY(prompt.contains(QStringLiteral("\"The draft will open on the top item\"")));
    }

    // The schema in each prompt is the shape its decoder reads.
    void promptSchemasDecode()
    {
        for (DiscoveryLayer layer : {DiscoveryLayer::narrative, DiscoveryLayer::analytical, DiscoveryLayer::coverLetter,
                                     DiscoveryLayer::letter, DiscoveryLayer::note}) {
            const QString &prompt = harvestPromptText(layer);
            // Takes the prompt from the schema heading to its end. The heading itself goes along,
            // so the decoder has to skip the words before the first brace, as it does for the
            // "Here you go:" row of decodes_data.
            const QString schema = prompt.mid(prompt.indexOf(QStringLiteral("SCHEMA (the only valid shape):")));
            // The layers for cover letter, letter and note share the transactional decoder.
            const Mode mode = layer == DiscoveryLayer::narrative ? Mode::narrative
                : layer == DiscoveryLayer::analytical            ? Mode::analytical
                                                                 : Mode::transactional;
            // A schema that lacks a required key or has a wrong type makes decodeHarvest throw,
            // which fails the test before the modes are compared.
            QCOMPARE(decodeHarvest(schema, mode).mode(), mode);
        }
        QVERIFY(
            harvestPromptText(DiscoveryLayer::coverLetter).contains(QStringLiteral("\"inlineDraftVariants\": null")));
        // Matches the line breaks and the indentation too, so laying the schema out differently
        // fails this check even when the JSON means the same.
        QVERIFY(harvestPromptText(DiscoveryLayer::letter)
                    .contains(QStringLiteral("\"intentBuckets\": [\n    \"feel\",\n    \"know\"\n  ]")));
    }

    void decodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<DiscoveryHarvest>("expected");
        QTest::newRow("narrative") << jsonText(narrativeReply) << Mode::narrative << DiscoveryHarvest{narrativeValue()};
        // Words are matched with their case, and a shape that isn't recognised becomes punctual
        // instead of an error.
        QTest::newRow("narrative, capitalised shape is punctual")
            << with(narrativeReply, QStringLiteral("sceneShape"), QStringLiteral("Recurring")) << Mode::narrative
            << edited(narrativeValue(), [](NarrativeHarvest &h) { h.sceneShape = SceneShape::punctual; });
        // Null clears the optional, while the empty array in the next row gives a list that is
        // there but empty. Merging the two cases would break one of the rows.
        QTest::newRow("narrative, cognitive details null")
            << with(narrativeReply, QStringLiteral("cognitiveDetails"), QJsonValue::Null) << Mode::narrative
            << edited(narrativeValue(), [](NarrativeHarvest &h) { h.cognitiveDetails.reset(); });
        QTest::newRow("narrative, cognitive details empty")
            << with(narrativeReply, QStringLiteral("cognitiveDetails"), QJsonArray{}) << Mode::narrative
            << edited(narrativeValue(), [](NarrativeHarvest &h) { h.cognitiveDetails = QStringList{}; });
        // Wraps the reply in a Markdown code fence, which the decoder has to see past although the
        // prompt forbids it.
        QTest::newRow("narrative, threads kept as given")
            << QStringLiteral("```json\n") + with(narrativeReply, QStringLiteral("surpriseThreads"), threads) +
                QStringLiteral("\n```")
            << Mode::narrative
            << edited(narrativeValue(), [](NarrativeHarvest &h) { h.surpriseThreads = threadValues; });
        QTest::newRow("analytical") << jsonText(analyticalReply) << Mode::analytical
                                    << DiscoveryHarvest{analyticalValue()};
        QTest::newRow("analytical without claimSubtype")
            << without(analyticalReply, QStringLiteral("claimSubtype")) << Mode::analytical
            << edited(analyticalValue(), [](AnalyticalHarvest &h) { h.claimSubtype.reset(); });
        // A null here means the same as leaving the key out: the expected value is the plain one,
        // with no threads.
        QTest::newRow("analytical, threads null")
            << with(analyticalReply, QStringLiteral("surpriseThreads"), QJsonValue::Null) << Mode::analytical
            << DiscoveryHarvest{analyticalValue()};
        // Prose ahead of the object is skipped.
        QTest::newRow("transactional") << QStringLiteral("Here you go: ") + jsonText(transactionalReply)
                                       << Mode::transactional << DiscoveryHarvest{transactionalValue()};
        QTest::newRow("transactional, draft variants null")
            << with(transactionalReply, QStringLiteral("inlineDraftVariants"), QJsonValue::Null) << Mode::transactional
            << edited(transactionalValue(), [](TransactionalHarvest &h) { h.inlineDraftVariants.reset(); });
    }

    void decodes()
    {
        QFETCH(QString, text);
        QFETCH(Mode, mode);
        QFETCH(DiscoveryHarvest, expected);
        QCOMPARE(decodeHarvest(text, mode), expected);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<QString>("message");
        // Builds the expected message from the mode's name and the key as the decoder shows it,
        // for example: narrative harvest decode: "objective" is missing.
        const auto missing = [](const char *prefix, const QString &key) {
            return QStringLiteral("%1 harvest decode: \"%2\" is missing").arg(QString::fromLatin1(prefix), key);
        };
        // cognitiveDetails and surpriseThreads are not in this list, because the decoder accepts a
        // narrative reply that has no value for them.
        for (const char *key :
             {"anchorScene", "sceneShape", "sensoryDetails", "behavioralDetails", "internalStakes", "externalStakes",
              "resonancePoint", "objective", "narrativeSummary", "ruledOutDirections"})
            QTest::addRow("narrative without %s", key)
                << without(narrativeReply, QString::fromLatin1(key)) << Mode::narrative
                << missing("narrative", QString::fromLatin1(key));
        for (const char *key :
             {"claimText", "evidenceItems", "distinctiveAngle", "readerStakes", "narrativeSummary",
              "ruledOutDirections", "evidenceItems.0.type", "evidenceItems.0.content", "evidenceItems.0.arguesFor"}) {
            QString shown = QString::fromLatin1(key);
            // The path given to without() and the one in the message differ: evidenceItems.0.type
            // picks the member to remove, evidenceItems[0].type is what the error shows.
            shown.replace(QStringLiteral(".0."), QStringLiteral("[0]."));
            QTest::addRow("analytical without %s", key) << without(analyticalReply, QString::fromLatin1(key))
                                                        << Mode::analytical << missing("analytical", shown);
        }
        for (const char *key :
             {"intentBuckets", "intentOutcome", "recipientGrain", "recipientRelationship", "recipientKnowledge",
              "recipientPriorities", "substanceContent", "narrativeSummary", "ruledOutDirections"})
            QTest::addRow("transactional without %s", key)
                << without(transactionalReply, QString::fromLatin1(key)) << Mode::transactional
                << missing("transactional", QString::fromLatin1(key));
        // A copy, since `threads` is shared with decodes_data. Its first thread stays whole and
        // the second loses its rationale, so the error must carry index 1 and not 0.
        QJsonArray noRationale = threads;
        noRationale.replace(
            1, QJsonObject{{QStringLiteral("element"), QStringLiteral("e")}, {QStringLiteral("score"), 0.1}});
        QTest::newRow("thread without rationale")
            << with(narrativeReply, QStringLiteral("surpriseThreads"), noRationale) << Mode::narrative
            << missing("narrative", QStringLiteral("surpriseThreads[1].rationale"));
        // A null in a required key is reported in other words than an absent key.
        QTest::newRow("required key null")
            << with(narrativeReply, QStringLiteral("objective"), QJsonValue::Null) << Mode::narrative
            << QStringLiteral("narrative harvest decode: \"objective\" is null");
        // The path works as in with(), with dots and array indexes, and `reply` points to one of
        // the sample replies, which with() leaves unchanged.
        struct Wrong {
            Mode mode;
            const QJsonObject *reply;
            const char *path;
            QJsonValue value;
            const char *message;
        };
        // Optional keys are checked as strictly as required ones: null passes for counterPosition
        // or inlineDraftVariants, a value of another type does not. Nothing is converted either,
        // so the string "true" is no boolean, and one bad element fails the whole reply.
        for (const Wrong &w : {
                 Wrong{Mode::narrative, &narrativeReply, "sensoryDetails", QStringLiteral("x"),
                       "narrative harvest decode: \"sensoryDetails\" should be an array but is a string"},
                 Wrong{Mode::narrative, &narrativeReply, "cognitiveDetails", QJsonArray{1},
                       "narrative harvest decode: \"cognitiveDetails[0]\" should be a string but is a number"},
                 Wrong{Mode::narrative, &narrativeReply, "sceneShape", true,
                       "narrative harvest decode: \"sceneShape\" should be a string but is a boolean"},
                 Wrong{Mode::narrative, &narrativeReply, "surpriseThreads", QJsonObject{},
                       "narrative harvest decode: \"surpriseThreads\" should be an array but is an object"},
                 Wrong{Mode::analytical, &analyticalReply, "evidenceItems.0.arguesFor", QStringLiteral("true"),
                       "analytical harvest decode: \"evidenceItems[0].arguesFor\" should be a boolean but is a string"},
                 Wrong{Mode::analytical, &analyticalReply, "counterPosition", QJsonArray{},
                       "analytical harvest decode: \"counterPosition\" should be a string but is an array"},
                 Wrong{Mode::analytical, &analyticalReply, "surpriseThreads",
                       QJsonArray{QJsonObject{{QStringLiteral("element"), QStringLiteral("e")},
                                              {QStringLiteral("score"), QStringLiteral("high")},
                                              {QStringLiteral("rationale"), QStringLiteral("r")}}},
                       "analytical harvest decode: \"surpriseThreads[0].score\" should be a number but is a string"},
                 Wrong{Mode::transactional, &transactionalReply, "intentBuckets", QStringLiteral("do"),
                       "transactional harvest decode: \"intentBuckets\" should be an array but is a string"},
                 Wrong{Mode::transactional, &transactionalReply, "toneVoice", 3,
                       "transactional harvest decode: \"toneVoice\" should be a string but is a number"},
                 Wrong{Mode::transactional, &transactionalReply, "inlineDraftVariants", QStringLiteral("A"),
                       "transactional harvest decode: \"inlineDraftVariants\" should be an array but is a string"},
             })
            QTest::addRow("%s of the wrong type", w.path)
                << with(*w.reply, QString::fromLatin1(w.path), w.value) << w.mode << QString::fromLatin1(w.message);
        // The mode that was asked for decides the decoder, not the shape of the reply. Several
        // transactional keys are missing here and the error names intentBuckets, so that key has
        // to be checked before the others.
        QTest::newRow("narrative shape read as transactional")
            << jsonText(narrativeReply) << Mode::transactional
            << missing("transactional", QStringLiteral("intentBuckets"));
        // With no object to find, the JSON parser's own message and offset are passed on after the
        // mode's prefix.
        QTest::newRow("prose only") << QStringLiteral("Sorry, I can't.") << Mode::analytical
                                    << QStringLiteral(
                                           "analytical harvest decode: not valid JSON: illegal value at offset 1");
        // This text is valid JSON, so it gets past the parser and fails at the check of the top
        // level.
        QTest::newRow("top-level array")
            << QStringLiteral("[1]") << Mode::narrative
            << QStringLiteral("narrative harvest decode: the top level should be an object but is an array");
        // A low surrogate without its partner has no UTF-8 form. The text is refused for that
        // before any key is looked at, and the message has no mode prefix.
        QTest::newRow("lone surrogate") << QStringLiteral("{\"a\":\"") + QChar(0xDC00) + QStringLiteral("\"}")
                                        << Mode::narrative << QStringLiteral("non-utf8 response body");
    }

    void failures()
    {
        QFETCH(QString, text);
        QFETCH(Mode, mode);
        QFETCH(QString, message);
        // Compares the whole error, so the kind and the exact wording both count.
        QCOMPARE(decodeError(text, mode), BeatSummaryError::parseFailed(message));
    }

    void unsupportedModeSendsNothing()
    {
        ApiClientHarness harness;
        BeatSummaryExtractor extractor(harness.client);
        const QFuture<DiscoveryHarvest> harvest =
            extractor.extractHarvest(bare(Mode::reflective, WritingType::journal));
        // Nothing has run an event loop yet, so the refusal must come from extractHarvest itself,
        // before it sends a request. failureOf can then read the future without waiting.
        QVERIFY(harvest.isFinished());
        QCOMPARE(failureOf(harvest), BeatSummaryError::unsupportedMode(Mode::reflective));
        QCOMPARE(harness.server.requests().size(), 0);
        // The decoder refuses an unsupported mode on its own as well, even for a reply that would
        // decode as narrative.
        QCOMPARE(decodeError(jsonText(narrativeReply), Mode::artistic),
                 BeatSummaryError::unsupportedMode(Mode::artistic));
    }

    // An interview past the request budget loses its oldest turns first, and
    // the log says so.
    void longInterviewDropsOldestTurns()
    {
        ProjectContext context = bare();
        // Three turns of 50,000 characters make 150,000, above the budget of 120,000; without the
        // oldest, 100,000 are left and fit. Each turn is filled with its own letter, a, b or c, so
        // the message shows which ones were kept.
        for (int i = 0; i < 3; ++i)
            context.priorTurns.push_back({PriorTurn::Speaker::writer, QString(50'000, QChar(u'a' + i))});
        QString message;
        // The dropping happens and is logged inside buildRequest, so the request has to be built
        // within the callable. The message text is carried out by reference for the checks that
        // follow.
        const QStringList log = discoveryLogOf([&] {
            message = bodyOf(BeatSummaryExtractor::buildRequest(
                context))[QStringLiteral("messages")][0][QStringLiteral("content")][0][QStringLiteral("text")]
                          .toString();
        });
        QCOMPARE(log, QStringList{QStringLiteral("oldestTurnsDropped service=harvest dropped=1 kept=2 budget=120000")});
        // Looks for a run of a's, because single ones also occur in the tags and in words such as
        // "narrative".
        QVERIFY(!message.contains(QString(100, u'a')));
        QVERIFY(message.contains(QString(50'000, u'b')) && message.contains(QString(50'000, u'c')));
        // The tail must be intact: turns are dropped whole from the front, and the text is not cut
        // off at its end.
        QVERIFY(message.endsWith(QStringLiteral("</turn>\n</conversation>\n")));
    }

    void extractsAgainstTheServer()
    {
        ApiClientHarness harness;
        const QString reply = jsonText(transactionalReply);
        // The reply comes in two text blocks, cut after ten characters: {"inlineDr and the rest.
        // Neither is JSON alone, and the cut is inside a key, so the blocks must be joined in
        // order with nothing between them or the draft variants are lost.
        harness.server.enqueue(ScriptedReply::body(200, replyWithBlocks({reply.left(10), reply.mid(10)})));
        BeatSummaryExtractor extractor(harness.client);
        ProjectContext context = bare(Mode::transactional, WritingType::proposal);
        context.priorTurns = {{PriorTurn::Speaker::writer, QStringLiteral("We need two more weeks.")}};
        const QFuture<DiscoveryHarvest> harvest = extractor.extractHarvest(context);
        // Lets the request and its reply run to the end; result() is read only after this has
        // succeeded.
        QVERIFY(awaitFuture(harvest));
        QCOMPARE(harvest.result(), DiscoveryHarvest{transactionalValue()});
        // The body that reached the server must match what buildRequest makes, here with the note
        // prompt because the type is a proposal.
        QCOMPARE(harness.server.requests().first().jsonBody(),
                 wholeRequestBody(2000, harvestPromptText(DiscoveryLayer::note),
                                  BeatSummaryExtractor::userMessage(context)));
    }

    void failuresAgainstTheServer()
    {
        ApiClientHarness harness;
        // The server gives its replies in the order they were queued, so the first call gets a
        // message that lacks a key and the second gets the 400. Swapping the two would swap the
        // expected errors.
        harness.server.enqueue(ScriptedReply::message(without(narrativeReply, QStringLiteral("objective"))));
        harness.server.enqueue(
            ScriptedReply::error(400, QStringLiteral("invalid_request_error"), QStringLiteral("bad")));
        BeatSummaryExtractor extractor(harness.client);

        const QFuture<DiscoveryHarvest> undecodable = extractor.extractHarvest(bare());
        QVERIFY(awaitFuture(undecodable));
        // The error is the same one the decoder gives for this text in failures_data: passing
        // through the future must not change its kind or its message.
        QCOMPARE(failureOf(undecodable),
                 BeatSummaryError::parseFailed(QStringLiteral("narrative harvest decode: \"objective\" is missing")));

        const QFuture<DiscoveryHarvest> rejected = extractor.extractHarvest(bare());
        QVERIFY(awaitFuture(rejected));
        const BeatSummaryError error = failureOf(rejected);
        QCOMPARE(error.kind(), BeatSummaryError::Kind::transport);
        // The failure of the request is wrapped, not rewritten: the error inside must equal the
        // one futureError reads from the same future.
        QCOMPARE(error.transportError(), futureError(rejected));
    }
};

// Starts a QCoreApplication, which gives the server tests their event loop without a GUI. The moc
// include has to follow, because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestHarvest)
#include "tst_harvest.moc"
