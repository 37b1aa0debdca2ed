/*
 * Checks how a model's reply text becomes a QualitySignal, from cutting out the JSON to the errors
 * for bad input. One valid reply and its matching signal are the base for nearly all rows: a row
 * edits the JSON by a dotted path and states the same change on the expected signal, or the exact
 * error message. Together the tables draw the line between what is tolerated and what fails.
 * Unknown names in lists, maps and proposals are dropped, while missing required keys, wrong JSON
 * types and unknown routing or resolution types are errors.
 */
#include "JsonEditing.h"
#include "discovery/PerTurnQualityError.h"
#include "discovery/QualitySignalDecoding.h"
#include "discovery/ReplyJson.h"

#include <QRegularExpression>
#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

namespace {

// A reply that uses every key, each in its valid form.
const QJsonObject reply = QJsonDocument::fromJson(R"({
  "routing": {"type": "reclassify", "beatID": null,
              "target": {"proposedMode": "analytical", "proposedType": "personalEssay", "proposedObjective": "Argue it", "evidence": "I keep arguing"}},
  "satisfiedBeats": ["anchor"],
  "beatSatisfactionUpdates": {"texture": {"satisfied": false, "distinctiveness": 0.5, "partial": {"sensory": true}}},
  "contradictions": [{"axis": "mode", "signal": "a claim, not a scene"}],
  "insufficiencyReason": "thin",
  "confidenceLevel": 0.9,
  "materialShape": ["claim-driven"],
  "proposalResolution": {"type": "amend", "newState": {"mode": "analytical", "type": null, "objective": "o", "modifiers": ["performed"]}},
  "deepeningPrompt": "What did she say next?"
})")
                              .object();

// The decoded form of the reply above, written by hand. The two have to change together, because
// every edited expectation starts from this one.
QualitySignal replySignal()
{
    QualitySignal signal;
    // The reply's null beatID leaves no trace here, since a reclassify carries a target and no
    // beat.
    signal.routing = {QualitySignal::Routing::Reclassify{
        {Mode::analytical, WritingType::personalEssay, QStringLiteral("Argue it"), QStringLiteral("I keep arguing")}}};
    signal.satisfiedBeats = {BeatID::anchor};
    // The beat appears twice, as the key of the map and inside its value, and both have to agree.
    signal.beatSatisfactionUpdates = {
        {BeatID::texture, {BeatID::texture, false, 0.5, {{QStringLiteral("sensory"), true}}}}};
    signal.contradictions = {{Contradiction::Axis::mode, QStringLiteral("a claim, not a scene")}};
    signal.insufficiencyReason = QStringLiteral("thin");
    signal.confidenceLevel = 0.9;
    signal.materialShape = {QStringLiteral("claim-driven")};
    // The empty second member stands for the null "type" in newState.
    signal.proposalResolution = ProposalResolution{
        ProposalResolution::Amend{{Mode::analytical, {}, QStringLiteral("o"), std::set{Modifier::performed}}}};
    signal.deepeningPrompt = QStringLiteral("What did she say next?");
    return signal;
}

std::optional<PerTurnQualityError> qualityDecodeError(const QString &text)
{
    // Returns nothing when decoding succeeds, so a failure row whose text decodes after all does
    // not pass. Other exception types go through to Qt Test and fail the row.
    try {
        decodeQualitySignal(text);
    } catch (const PerTurnQualityError &error) {
        return error;
    }
    return std::nullopt;
}

// Lets a row name just the fields that differ from the base signal. The edit works on a fresh
// copy, so no row can affect another.
template <typename Edit>
QualitySignal editedSignal(Edit edit)
{
    QualitySignal signal = replySignal();
    edit(signal);
    return signal;
}

} // namespace

class TestQualityDecoding : public QObject {
    Q_OBJECT

private slots:
    void extraction_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // All rows fit one rule: keep the text from the first opening brace to the last closing
        // brace, or the trimmed input when there is no such span.
        QTest::newRow("bare") << QStringLiteral("  {\"a\":1}\n") << QStringLiteral("{\"a\":1}");
        QTest::newRow("fenced with a language tag")
            << QStringLiteral("```json\n{\"a\":1}\n```") << QStringLiteral("{\"a\":1}");
        QTest::newRow("fenced without a tag") << QStringLiteral("```\n{\"a\":1}\n```") << QStringLiteral("{\"a\":1}");
        // The fence needs no line breaks around it, as the braces alone mark the span.
        QTest::newRow("fence on one line") << QStringLiteral("```{\"a\":1}```") << QStringLiteral("{\"a\":1}");
        QTest::newRow("prose before and after")
            << QStringLiteral("Here it is: {\"a\":{\"b\":2}} Hope it helps.") << QStringLiteral("{\"a\":{\"b\":2}}");
        QTest::newRow("no braces") << QStringLiteral("  no json here ") << QStringLiteral("no json here");
        // Both braces are there but in the wrong order, so there is no span and the text is passed
        // on for the JSON parser to refuse.
        QTest::newRow("closing brace first") << QStringLiteral("} then {") << QStringLiteral("} then {");
        // The span is not checked for balance. The result here is not valid JSON, and the "two
        // objects" row in failures_data shows the error that follows.
        QTest::newRow("two objects kept with what lies between")
            << QStringLiteral("{\"a\":1} and {\"b\":2}") << QStringLiteral("{\"a\":1} and {\"b\":2}");
    }

    void extraction()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(extractJSONObject(text), expected);
    }

    void decodes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QualitySignal>("expected");
        // The base case. If this row fails, look at the reply and its signal first, as the edited
        // rows rest on the same pair.
        QTest::newRow("every key") << jsonText(reply) << replySignal();
        QTest::newRow("fenced") << QStringLiteral("```json\n") + jsonText(reply) + QStringLiteral("\n```")
                                << replySignal();
        QTest::newRow("after a sentence of prose")
            << QStringLiteral("Here is the signal.\n") + jsonText(reply) << replySignal();
        // The editing helpers take an object and give back text, so the result has to go through
        // parsed before the next edit.
        QTest::newRow("optional keys absent")
            << without(parsed(without(parsed(without(reply, QStringLiteral("insufficiencyReason"))),
                                      QStringLiteral("proposalResolution"))),
                       QStringLiteral("deepeningPrompt"))
            << editedSignal([](QualitySignal &s) {
                   s.insufficiencyReason.reset();
                   s.proposalResolution.reset();
                   s.deepeningPrompt.reset();
               });
        // An explicit null on an optional key means the same as leaving the key out.
        QTest::newRow("optional keys null") << with(reply, QStringLiteral("proposalResolution"), QJsonValue::Null)
                                            << editedSignal([](QualitySignal &s) { s.proposalResolution.reset(); });
        // The target has evidence but nothing else, and the probe neither uses it nor complains
        // about it. The beatID is what counts for this type.
        QTest::newRow("probe ignores its target")
            << with(reply, QStringLiteral("routing"),
                    QJsonObject{
                        {QStringLiteral("type"), QStringLiteral("probe")},
                        {QStringLiteral("beatID"), QStringLiteral("counterTension")},
                        {QStringLiteral("target"), QJsonObject{{QStringLiteral("evidence"), QStringLiteral("e")}}}})
            << editedSignal(
                   [](QualitySignal &s) { s.routing = {QualitySignal::Routing::Probe{BeatID::counterTension}}; });
        // "nonsense" is no known beat, but proceed does not read it as one. The same kind of value
        // under probe is an error, as failures_data shows.
        QTest::newRow("proceed") << with(reply, QStringLiteral("routing"),
                                         QJsonObject{{QStringLiteral("type"), QStringLiteral("proceed")},
                                                     {QStringLiteral("beatID"), QStringLiteral("nonsense")}})
                                 << editedSignal(
                                        [](QualitySignal &s) { s.routing = {QualitySignal::Routing::Proceed{}}; });
        // "Memoir" fails on its capital letter alone. The objective is simply absent, and evidence
        // is kept because it is the one required key of the target.
        QTest::newRow("unknown proposed mode and type become none")
            << with(reply, QStringLiteral("routing.target"),
                    QJsonObject{{QStringLiteral("proposedMode"), QStringLiteral("epic")},
                                {QStringLiteral("proposedType"), QStringLiteral("Memoir")},
                                {QStringLiteral("evidence"), QStringLiteral("e")}})
            << editedSignal([](QualitySignal &s) {
                   s.routing = {QualitySignal::Routing::Reclassify{{{}, {}, {}, QStringLiteral("e")}}};
               });
        // The unknown "plot" is added in two places, the list and the update map, and has to
        // vanish from both. The expected signal therefore changes just the list, where anchor
        // stays twice because repeats are not merged.
        QTest::newRow("unknown beats dropped, repeats kept")
            << with(
                   parsed(with(reply, QStringLiteral("satisfiedBeats"),
                               QJsonArray{QStringLiteral("anchor"), QStringLiteral("plot"), QStringLiteral("anchor")})),
                   QStringLiteral("beatSatisfactionUpdates.plot"),
                   QJsonObject{{QStringLiteral("satisfied"), true},
                               {QStringLiteral("distinctiveness"), 3},
                               {QStringLiteral("partial"), QJsonObject{}}})
            << editedSignal([](QualitySignal &s) {
                   s.satisfiedBeats = {BeatID::anchor, BeatID::anchor};
               });
        // 1.5 and the sub-axis name "Smell" arrive exactly as sent. Code that uses the signal
        // cannot assume a range or a fixed set of names here.
        QTest::newRow("distinctiveness not clamped, sub-axes not checked")
            << with(reply, QStringLiteral("beatSatisfactionUpdates.texture"),
                    QJsonObject{{QStringLiteral("satisfied"), true},
                                {QStringLiteral("distinctiveness"), 1.5},
                                {QStringLiteral("partial"), QJsonObject{{QStringLiteral("Smell"), false}}}})
            << editedSignal([](QualitySignal &s) {
                   s.beatSatisfactionUpdates = {
                       {BeatID::texture, {BeatID::texture, true, 1.5, {{QStringLiteral("Smell"), false}}}}};
               });
        // The entry is well formed, but "tone" is not a known axis, so it is left out while its
        // neighbour survives.
        QTest::newRow("contradiction on another axis dropped")
            << with(reply, QStringLiteral("contradictions"),
                    QJsonArray{QJsonObject{{QStringLiteral("axis"), QStringLiteral("tone")},
                                           {QStringLiteral("signal"), QStringLiteral("s")}},
                               QJsonObject{{QStringLiteral("axis"), QStringLiteral("objective")},
                                           {QStringLiteral("signal"), QStringLiteral("drift")}}})
            << editedSignal([](QualitySignal &s) {
                   s.contradictions = {{Contradiction::Axis::objective, QStringLiteral("drift")}};
               });
        // Trimming comes before the test for emptiness, so a prompt of blanks becomes no prompt,
        // not an empty string.
        QTest::newRow("blank deepening prompt is none")
            << with(reply, QStringLiteral("deepeningPrompt"), QStringLiteral(" \n \t"))
            << editedSignal([](QualitySignal &s) { s.deepeningPrompt.reset(); });
        QTest::newRow("deepening prompt trimmed")
            << with(reply, QStringLiteral("deepeningPrompt"), QStringLiteral("\n Go on? "))
            << editedSignal([](QualitySignal &s) { s.deepeningPrompt = QStringLiteral("Go on?"); });
        // JSON has a single number type, so a value written without a fraction must decode as well
        // as 0.9 does.
        QTest::newRow("whole-number confidence, unclamped")
            << with(reply, QStringLiteral("confidenceLevel"), 1)
            << editedSignal([](QualitySignal &s) { s.confidenceLevel = 1.0; });
        // Unlike the deepening prompt, an empty reason is still a reason: the optional holds an
        // empty string. Material tags are free text, kept as written.
        QTest::newRow("empty reason kept, tags unchecked")
            << with(parsed(with(reply, QStringLiteral("insufficiencyReason"), QString())),
                    QStringLiteral("materialShape"), QJsonArray{QStringLiteral("My Own Tag")})
            << editedSignal([](QualitySignal &s) {
                   s.insufficiencyReason = QString();
                   s.materialShape = {QStringLiteral("My Own Tag")};
               });
        // Only the type is changed, so the amend's newState is still in the JSON and has to be
        // passed over.
        QTest::newRow("confirm ignores newState")
            << with(reply, QStringLiteral("proposalResolution.type"), QStringLiteral("confirm"))
            << editedSignal(
                   [](QualitySignal &s) { s.proposalResolution = ProposalResolution{ProposalResolution::Confirm{}}; });
        QTest::newRow("reject") << with(reply, QStringLiteral("proposalResolution.type"), QStringLiteral("reject"))
                                << editedSignal([](QualitySignal &s) {
                                       s.proposalResolution = ProposalResolution{ProposalResolution::Reject{}};
                                   });
        // "loud" is dropped and "voiceLoaded" stays, so one unknown name does not spoil the whole
        // list.
        QTest::newRow("amend keeps known modifiers only")
            << with(reply, QStringLiteral("proposalResolution.newState.modifiers"),
                    QJsonArray{QStringLiteral("voiceLoaded"), QStringLiteral("loud")})
            << editedSignal([](QualitySignal &s) {
                   s.proposalResolution = ProposalResolution{ProposalResolution::Amend{
                       {Mode::analytical, {}, QStringLiteral("o"), std::set{Modifier::voiceLoaded}}}};
               });
        // A list was given, though nothing in it was known, so the result is a set with no
        // members. The next row has null and gives no set at all; merging the two cases would lose
        // that difference.
        QTest::newRow("amend with no known modifier gives an empty set")
            << with(reply, QStringLiteral("proposalResolution.newState.modifiers"), QJsonArray{QStringLiteral("loud")})
            << editedSignal([](QualitySignal &s) {
                   s.proposalResolution = ProposalResolution{
                       ProposalResolution::Amend{{Mode::analytical, {}, QStringLiteral("o"), std::set<Modifier>{}}}};
               });
        QTest::newRow("amend with modifiers null gives none")
            << with(reply, QStringLiteral("proposalResolution.newState.modifiers"), QJsonValue::Null)
            << editedSignal([](QualitySignal &s) {
                   s.proposalResolution = ProposalResolution{
                       ProposalResolution::Amend{{Mode::analytical, {}, QStringLiteral("o"), std::nullopt}}};
               });
        // An extra key at the top level changes nothing, so the expected signal is the plain base.
        QTest::newRow("unknown keys ignored")
            << with(reply, QStringLiteral("sceneQuality"), QStringLiteral("high")) << replySignal();
    }

    void decodes()
    {
        QFETCH(QString, text);
        QFETCH(QualitySignal, expected);
        QCOMPARE(decodeQualitySignal(text), expected);
    }

    void failures_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // These two build the expected wording in one place. The path they take is the one shown
        // to the reader, with array positions in brackets.
        const auto missing = [](const QString &path) {
            return QStringLiteral("json decode: \"%1\" is missing").arg(path);
        };
        const auto wrong = [](const QString &path, const QString &wanted, const QString &found) {
            return QStringLiteral("json decode: \"%1\" should be %2 but is %3").arg(path, wanted, found);
        };
        // The required keys, at every depth. The routing target and newState are not listed,
        // because each has its own message when it is absent for the type that needs it.
        for (const char *key :
             {"routing", "satisfiedBeats", "beatSatisfactionUpdates", "contradictions", "confidenceLevel",
              "materialShape", "routing.type", "routing.target.evidence", "beatSatisfactionUpdates.texture.satisfied",
              "beatSatisfactionUpdates.texture.distinctiveness", "beatSatisfactionUpdates.texture.partial",
              "contradictions.0.axis", "contradictions.0.signal", "proposalResolution.type"}) {
            const QString path = QString::fromLatin1(key);
            QString shown = path;
            // The editing path writes an array position as a plain part, while the error message
            // puts it in brackets: "contradictions.0.axis" is reported as
            // "contradictions[0].axis".
            shown.replace(QStringLiteral(".0."), QStringLiteral("[0]."));
            QTest::addRow("missing %s", key) << without(reply, path) << missing(shown);
        }
        // Null on a required key has its own message, distinct from both a missing key and a wrong
        // type.
        QTest::newRow("required key null") << with(reply, QStringLiteral("confidenceLevel"), QJsonValue::Null)
                                           << QStringLiteral("json decode: \"confidenceLevel\" is null");
        // One sample for each JSON type. The string looks like a number on purpose, and the number
        // 1 could pass for true, so the rows also show that nothing is converted.
        const QJsonValue text = QStringLiteral("0.9");
        const QJsonValue number = 1;
        const QJsonValue list = QJsonArray{};
        const QJsonValue object = QJsonObject{};
        const QJsonValue boolean = true;
        // One row of the table: where to put the value, the value itself, and the two type names
        // the message should contain.
        struct Wrong {
            const char *path;
            QJsonValue value;
            const char *wanted;
            const char *found;
        };
        // Optional keys are checked for type as well. The beatID row matters most: the base reply
        // is a reclassify, which does not use a beat, and a boolean there still fails.
        for (const Wrong &w :
             {Wrong{"routing", list, "an object", "an array"},
              Wrong{"routing.type", number, "a string", "a number"},
              Wrong{"routing.beatID", boolean, "a string", "a boolean"},
              Wrong{"routing.target", text, "an object", "a string"},
              Wrong{"routing.target.proposedMode", number, "a string", "a number"},
              Wrong{"routing.target.evidence", list, "a string", "an array"},
              Wrong{"satisfiedBeats", text, "an array", "a string"},
              Wrong{"satisfiedBeats.0", number, "a string", "a number"},
              Wrong{"beatSatisfactionUpdates", list, "an object", "an array"},
              Wrong{"beatSatisfactionUpdates.texture", boolean, "an object", "a boolean"},
              Wrong{"beatSatisfactionUpdates.texture.satisfied", text, "a boolean", "a string"},
              Wrong{"beatSatisfactionUpdates.texture.distinctiveness", text, "a number", "a string"},
              Wrong{"beatSatisfactionUpdates.texture.partial", list, "an object", "an array"},
              Wrong{"beatSatisfactionUpdates.texture.partial.sensory", number, "a boolean", "a number"},
              Wrong{"contradictions", object, "an array", "an object"},
              Wrong{"contradictions.0", text, "an object", "a string"},
              Wrong{"contradictions.0.signal", number, "a string", "a number"},
              Wrong{"insufficiencyReason", boolean, "a string", "a boolean"},
              Wrong{"confidenceLevel", text, "a number", "a string"},
              Wrong{"materialShape", text, "an array", "a string"},
              Wrong{"proposalResolution", list, "an object", "an array"},
              Wrong{"proposalResolution.newState", text, "an object", "a string"},
              Wrong{"proposalResolution.newState.objective", number, "a string", "a number"},
              Wrong{"proposalResolution.newState.modifiers", text, "an array", "a string"},
              Wrong{"deepeningPrompt", list, "a string", "an array"}}) {
            // Two replacements are needed, since the first matches a position only when more path
            // follows it. "contradictions.0.signal" is handled by the first and "satisfiedBeats.0"
            // by the second, giving "satisfiedBeats[0]".
            QString shown = QString::fromLatin1(w.path);
            shown.replace(QStringLiteral(".0."), QStringLiteral("[0]."))
                .replace(QRegularExpression(QStringLiteral("\\.0$")), QStringLiteral("[0]"));
            QTest::addRow("wrong type %s", w.path)
                << with(reply, QString::fromLatin1(w.path), w.value)
                << wrong(shown, QString::fromLatin1(w.wanted), QString::fromLatin1(w.found));
        }
        // The text after "not valid JSON:" is worded like Qt's own parser errors, so a change of
        // wording there would show up in this row and the next two.
        QTest::newRow("no braces") << QStringLiteral("I cannot judge this turn.")
                                   << QStringLiteral("json decode: not valid JSON: illegal value at offset 1");
        QTest::newRow("brace order reversed")
            << QStringLiteral("} {") << QStringLiteral("json decode: not valid JSON: illegal value at offset 1");
        // Extraction keeps both objects, so the parser finds more text after the first. If the
        // reply has N characters, they fill offsets 0 to N - 1, the space is at N and the second
        // brace at N + 1. The parser counts UTF-8 bytes, which equals the QString size because the
        // reply is plain ASCII.
        QTest::newRow("two objects")
            << jsonText(reply) + QStringLiteral(" {}")
            << QStringLiteral("json decode: not valid JSON: garbage at the end of the document at offset ") +
                QString::number(jsonText(reply).size() + 1);
        // The null is let through as an optional value and refused once the type turns out to be
        // probe, hence this message and not the one for a required key.
        QTest::newRow("probe without beat") << with(reply, QStringLiteral("routing"),
                                                    QJsonObject{{QStringLiteral("type"), QStringLiteral("probe")},
                                                                {QStringLiteral("beatID"), QJsonValue::Null}})
                                            << QStringLiteral("probe routing missing valid beatID (got nil)");
        // Names have to match exactly: "counterTension" decodes in the table above, and the
        // hyphenated form does not. The message repeats what was received.
        QTest::newRow("probe of an unknown beat")
            << with(reply, QStringLiteral("routing"),
                    QJsonObject{{QStringLiteral("type"), QStringLiteral("probe")},
                                {QStringLiteral("beatID"), QStringLiteral("counter-tension")}})
            << QStringLiteral("probe routing missing valid beatID (got counter-tension)");
        // The target may be null for other types, so this is an error of the routing as a whole
        // and not of the key.
        QTest::newRow("reclassify without target") << with(reply, QStringLiteral("routing.target"), QJsonValue::Null)
                                                   << QStringLiteral("reclassify routing missing target");
        // An unknown type has no sensible default, so it fails here instead of being dropped like
        // an unknown beat.
        QTest::newRow("capitalised routing type")
            << with(reply, QStringLiteral("routing.type"), QStringLiteral("Probe"))
            << QStringLiteral("unknown routing.type: Probe");
        // Both types are wrong and one message is expected, which fixes the order: routing is
        // judged before the proposal's resolution. Swapping those steps would report "maybe"
        // instead.
        QTest::newRow("routing fails before the resolution")
            << with(parsed(with(reply, QStringLiteral("proposalResolution.type"), QStringLiteral("maybe"))),
                    QStringLiteral("routing.type"), QStringLiteral("stay"))
            << QStringLiteral("unknown routing.type: stay");
        // The same missing state is harmless for confirm and reject, as they do not use it.
        QTest::newRow("amend without newState")
            << with(reply, QStringLiteral("proposalResolution.newState"), QJsonValue::Null)
            << QStringLiteral("amend resolution missing newState");
        QTest::newRow("unknown resolution type")
            << with(reply, QStringLiteral("proposalResolution.type"), QStringLiteral("Confirm"))
            << QStringLiteral("unknown proposalResolution.type: Confirm");
        // Half of a surrogate pair has no UTF-8 form. The braces and quotes are otherwise valid
        // JSON, so the failure is reported as a text problem, without the "json decode" prefix.
        QTest::newRow("lone surrogate") << QStringLiteral("{\"a\":\"") + QChar(0xD800) + QStringLiteral("\"}")
                                        << QStringLiteral("non-utf8 response body");
    }

    void failures()
    {
        QFETCH(QString, text);
        QFETCH(QString, message);
        // Compares the kind of error along with the message, and an empty result from the helper
        // does not match either.
        QCOMPARE(qualityDecodeError(text), PerTurnQualityError::parseFailed(message));
    }
};

QTEST_GUILESS_MAIN(TestQualityDecoding)
#include "tst_quality_decoding.moc"
