/*
 * Checks the requests that OpenerService builds and the events that OpenerStreamParser makes from
 * a reply arriving in pieces. Some expected events are written out by hand, and others come from
 * RescanningParser, a slow second parser that keeps the whole reply and searches it again. The
 * split test gives both parsers the same deltas, requires equal event lists, and then compares the
 * opener with a hand-written text as well. Many parser tests begin from the same sample
 * classification block, because opener text is passed on only once a classification has landed.
 * Data-driven tests take their rows from the slot of the same name ending in _data.
 */
#include "SharedMetaTypes.h"
#include "StreamFeeding.h"
#include "core/Text.h"
#include "discovery/OpenerService.h"
#include "discovery/OpenerStreamParser.h"
#include "discovery/TagText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace scrivet;

namespace {

using Partials = std::vector<OpenerPartial>;

// The spaces around the topical value are deliberate: landed() expects them trimmed. The trailing
// line break counts too, since classificationBeforeTokens cuts this text at a fixed distance from
// its end. Inside RescanningParser the same name means the member, not this constant.
const QString classification =
    QStringLiteral("<classification>\n"
                   "<form>essay</form>\n"
                   "<prompt_anchor>Describe a challenge you overcame (650 words)</prompt_anchor>\n"
                   "<topical>  my grandmother's bakery </topical>\n"
                   "<writing_type>studentApplication</writing_type>\n"
                   "<mode>narrative</mode>\n"
                   "<modifiers>voiceLoaded, artistic</modifiers>\n"
                   "<door_hypothesis>true</door_hypothesis>\n"
                   "<length_class>medium</length_class>\n"
                   "<addressee_shape>audience</addressee_shape>\n"
                   "<addressee_descriptor>admissions readers</addressee_descriptor>\n"
                   "<objective_guess>Show how the bakery taught patience.</objective_guess>\n"
                   "</classification>\n");

// What the sample block above must parse to. Change the two together, or classificationValues
// fails.
OpenerPartial::ClassificationLanded landed()
{
    OpenerPartial::ClassificationLanded c;
    c.form = FormClassifier::essay;
    c.promptAnchor = QStringLiteral("Describe a challenge you overcame (650 words)");
    c.topical = QStringLiteral("my grandmother's bakery");
    c.writingType = WritingType::studentApplication;
    c.mode = Mode::narrative;
    c.modifiers = {Modifier::voiceLoaded, Modifier::artistic};
    c.doorHypothesisFlag = true;
    c.lengthClass = LengthClass::medium;
    c.addresseeShape = AddresseeShape::audience;
    c.addresseeDescriptor = QStringLiteral("admissions readers");
    c.objectiveGuess = QStringLiteral("Show how the bakery taught patience.");
    return c;
}

// The door's parse as the reply protocol states it, rescanning the whole
// text after every delta with plain searches and comparing lengths in
// characters, plus the held-back tail of a partly arrived "</opener>".
class RescanningParser {
public:
    // Runs a whole reply and returns its events in order. Each delta first gets a chance to
    // complete the classification and then to extend the opener, so a classification precedes the
    // tokens of its own delta. The end of the list is the end of the reply.
    Partials feed(const QStringList &deltas)
    {
        Partials out;
        for (const QString &delta : deltas) {
            buffer += delta;
            // Once a block has landed it is never read again, so a later block in the reply cannot
            // change it or produce a second event.
            if (!classification)
                classify(out);
            step(out, false);
        }
        // With no more deltas to come, a held-back tail is plain text after all. For a reply
        // ending in "it </ope", the earlier steps stop at "it" and this one emits " </ope".
        step(out, true);
        // An opener that never reached a sentence end, such as "Early words", still gets its one
        // event here. An empty opener gets none.
        if (!sentenceSent && !emitted.isEmpty())
            out.push_back({OpenerPartial::FirstSentenceComplete{}});
        // A reply without a classification still completes, with default values and an empty
        // opener, because step() does nothing until a classification exists.
        const auto c = classification.value_or(OpenerPartial::ClassificationLanded{});
        out.push_back({OpenerPartial::Completed{{emitted, c.form, c.promptAnchor, c.topical, c.writingType, c.mode,
                                                 c.modifiers, c.doorHypothesisFlag, c.lengthClass, c.addresseeShape,
                                                 c.addresseeDescriptor, c.objectiveGuess}}});
        return out;
    }

private:
    // Returns the trimmed text of the first element with this name. A missing opening tag, a
    // missing closing tag and a blank element all give an empty string, so callers cannot tell
    // them apart. The closing tag is looked for only after the opening one.
    static QString child(const QString &block, const QString &name)
    {
        const QString open = u'<' + name + u'>';
        const qsizetype start = block.indexOf(open);
        const qsizetype end = start < 0 ? -1 : block.indexOf(QStringLiteral("</") + name + u'>', start + open.size());
        return end < 0 ? QString() : block.mid(start + open.size(), end - start - open.size()).trimmed();
    }

    // Turns an empty string into no value, so a blank <prompt_anchor> and an absent one compare
    // equal.
    static std::optional<QString> nonEmpty(const QString &value)
    {
        return value.isEmpty() ? std::nullopt : std::optional(value);
    }

    // Does nothing until both tags of the block are in the buffer. The search covers the whole
    // buffer, so a tag cut in two by a delta boundary is found once its second half arrives.
    void classify(Partials &out)
    {
        const qsizetype start = buffer.indexOf(QStringLiteral("<classification>"));
        // 16 is the length of "<classification>", so the search and the block below begin just
        // after the opening tag.
        const qsizetype end = start < 0 ? -1 : buffer.indexOf(QStringLiteral("</classification>"), start + 16);
        if (end < 0)
            return;
        const QString block = buffer.mid(start + 16, end - start - 16);
        OpenerPartial::ClassificationLanded c;
        c.form = enumFromRaw<FormClassifier>(child(block, QStringLiteral("form")));
        c.promptAnchor = nonEmpty(child(block, QStringLiteral("prompt_anchor")));
        c.topical = nonEmpty(child(block, QStringLiteral("topical")));
        c.writingType = enumFromRaw<WritingType>(child(block, QStringLiteral("writing_type")));
        c.mode = enumFromRaw<Mode>(child(block, QStringLiteral("mode")));
        c.modifiers = OpenerService::parseModifiers(child(block, QStringLiteral("modifiers")));
        // Only "false", in any letter case, clears the flag. A missing element or another word
        // such as "no" leaves it true.
        c.doorHypothesisFlag = child(block, QStringLiteral("door_hypothesis")).toLower() != QStringLiteral("false");
        c.lengthClass = enumFromRaw<LengthClass>(child(block, QStringLiteral("length_class")));
        c.addresseeShape = enumFromRaw<AddresseeShape>(child(block, QStringLiteral("addressee_shape")));
        c.addresseeDescriptor = nonEmpty(child(block, QStringLiteral("addressee_descriptor")));
        c.objectiveGuess = nonEmpty(child(block, QStringLiteral("objective_guess")));
        classification = c;
        out.push_back({c});
    }

    // Works out the opener text known so far and emits what is new since the last token. Pass
    // final only when the reply has ended, as it switches off the holding back of a partial
    // closing tag.
    void step(Partials &out, bool final)
    {
        // An opener that arrives before the classification waits in the buffer. The step that
        // follows the landing then emits what has gathered in one token.
        if (!classification)
            return;
        if (!start) {
            const qsizetype at = buffer.indexOf(QStringLiteral("<opener>"));
            if (at < 0)
                return;
            // 8 is the length of "<opener>". The offset stays valid because the buffer only grows
            // at its end.
            start = at + 8;
        }
        qsizetype end = buffer.indexOf(QStringLiteral("</opener>"), *start);
        if (end < 0) {
            end = buffer.size();
            // The closing tag has 9 characters and a whole one was ruled out above, so at most 8
            // can be pending. For "So <</op" the match is at 4, "</op", which leaves "So <" as
            // text.
            for (qsizetype held = 8; held > 0 && !final; --held) {
                // The size check keeps the held part within the opener's text, so that end cannot
                // fall before start.
                if (buffer.size() - held >= *start && buffer.endsWith(QStringLiteral("</opener>").first(held))) {
                    end -= held;
                    break;
                }
            }
        }
        // Trimming also holds back trailing white space, which may turn out to be the end of the
        // opener. It goes out with the next token if more text follows: "An " gives "An", and a
        // later "essay" gives " essay".
        const QString current = buffer.mid(*start, end - *start).trimmed();
        // Progress is counted in graphemes, not UTF-16 units. With "An" emitted and "An essay"
        // current, the counts are 2 and 8, so the token is what follows the first 2 graphemes.
        const qsizetype had = text::graphemeCount(emitted);
        if (text::graphemeCount(current) > had) {
            out.push_back({OpenerPartial::OpenerToken{current.sliced(text::graphemePrefix(current, had).size())}});
            emitted = current;
        }
        // Tested after the token, so the event follows the text that completes the sentence. The
        // answer depends on where a delta ends: "It runs 3." counts as complete, although a "5"
        // might come next. Two parsers can therefore be compared only on the same cuts.
        if (!sentenceSent && OpenerService::isFirstSentenceComplete(current)) {
            sentenceSent = true;
            out.push_back({OpenerPartial::FirstSentenceComplete{}});
        }
    }

    QString buffer;
    std::optional<OpenerPartial::ClassificationLanded> classification;
    // Offset in the buffer just past "<opener>", with no value until that tag has arrived whole.
    std::optional<qsizetype> start;
    // The trimmed opener text as of the last token, which becomes the completed response's opener.
    QString emitted;
    bool sentenceSent = false;
};

// The list must not be empty and must end with a Completed event; std::get throws if the last
// event is of another kind.
OpenerResponse completed(const Partials &partials)
{
    return std::get<OpenerPartial::Completed>(partials.back().value).response;
}

// Joins the text of the tokens in order, skipping other events, so that it can be compared with
// the completed opener.
QString tokens(const Partials &partials)
{
    QString text;
    for (const OpenerPartial &partial : partials) {
        if (const auto *token = std::get_if<OpenerPartial::OpenerToken>(&partial.value))
            text += token->text;
    }
    return text;
}

// The index is the position of an alternative in the partial's variant, so callers depend on the
// order in which the alternatives are declared.
qsizetype countOf(const Partials &partials, std::size_t index)
{
    return std::count_if(partials.begin(), partials.end(),
                         [index](const OpenerPartial &p) { return p.value.index() == index; });
}

} // namespace

class TestOpener : public QObject {
    Q_OBJECT

private slots:
    void userMessage_data()
    {
        QTest::addColumn<OpenerInput>("input");
        QTest::addColumn<QString>("expected");

        const QString typedHead =
            QStringLiteral("Input mode: typed-input\n"
                           "Form: (writer did not declare a form via chip; classify from the text below, "
                           "output `unknown` if not clear)\n"
                           "Typed text:\n\"\"\"\n");
        const QString typedTail =
            QStringLiteral("\n\"\"\"\n\nClassify, then produce the topical-only opener (if no prompt "
                           "anchor) or the prompt-detected opener (if a prompt anchor is present and verbatim).");
        // Only the outer white space goes. Quotes, "<", "&" and the blank line between the
        // paragraphs must reach the message unchanged, with no escaping.
        QTest::newRow("typed, trimmed, inner breaks kept")
            << OpenerInput::typed(
                   QStringLiteral("\n  \nA toast for my sister's \"wedding\" <3 & all\n\nTwo minutes.  \n\n"))
            << typedHead + QStringLiteral("A toast for my sister's \"wedding\" <3 & all\n\nTwo minutes.") + typedTail;
        // Blank input is not refused: the message keeps both triple quotes with nothing but line
        // breaks between them.
        QTest::newRow("typed, blank") << OpenerInput::typed(QStringLiteral(" \n ")) << typedHead + typedTail;
        QTest::newRow("chip, other")
            << OpenerInput::chipTap(FormClassifier::other)
            << QStringLiteral(
                   "Input mode: chip-tap\nForm (given, do not change): other\nTyped text: (none)\n\n"
                   "Produce the chip-tap-shape opener for this form. Classification block: copy the given form "
                   "into <form>; leave <prompt_anchor> and <topical> empty.");
        QTest::newRow("chip, poem")
            << OpenerInput::chipTap(FormClassifier::poem)
            << QStringLiteral(
                   "Input mode: chip-tap\nForm (given, do not change): poem\nTyped text: (none)\n\n"
                   "Produce the chip-tap-shape opener for this form. Classification block: copy the given form "
                   "into <form>; leave <prompt_anchor> and <topical> empty.");
    }

    void userMessage()
    {
        QFETCH(OpenerInput, input);
        QFETCH(QString, expected);
        QCOMPARE(OpenerService::userMessage(input), expected);
    }

    void fullBody_data()
    {
        QTest::addColumn<OpenerInput>("input");
        QTest::newRow("typed") << OpenerInput::typed(QStringLiteral("A eulogy for my grandfather"));
        QTest::newRow("chip") << OpenerInput::chipTap(FormClassifier::essay);
    }

    // Compares parsed objects, so key order and spacing do not matter, but an extra or missing key
    // fails. The prompt and the user message are taken from the service itself; their wording is
    // checked in doorPrompt and userMessage.
    void fullBody()
    {
        QFETCH(OpenerInput, input);
        const AnthropicRequest request = OpenerService::buildRequest(input);
        QVERIFY(request.stream);
        QVERIFY(request.betas.isEmpty());
        QCOMPARE(request.timeout, std::nullopt);
        const QJsonObject expected{
            {QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
            {QStringLiteral("max_tokens"), 400},
            {QStringLiteral("system"),
             QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                    {QStringLiteral("text"), OpenerService::doorPrompt()},
                                    {QStringLiteral("cache_control"),
                                     QJsonObject{{QStringLiteral("type"), QStringLiteral("ephemeral")}}}}}},
            {QStringLiteral("messages"),
             QJsonArray{
                 QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                             {QStringLiteral("content"),
                              QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")},
                                                     {QStringLiteral("text"), OpenerService::userMessage(input)}}}}}}},
            {QStringLiteral("stream"), true},
        };
        QCOMPARE(QJsonDocument::fromJson(request.encoded()).object(), expected);
    }

    // Checks chosen phrases and their order rather than the full wording, so text between them may
    // change freely.
    void doorPrompt()
    {
        const QString &prompt = OpenerService::doorPrompt();
        QVERIFY(prompt.startsWith(QStringLiteral("You are the writer's mentor at the door.")));
        const QStringList inOrder{
            QStringLiteral("Hard rules \u2014 non-negotiable:"),
            QStringLiteral("Surface classification:"),
            QStringLiteral("Err toward `unknown` rather than guessing."),
            QStringLiteral("Calibration classification (hidden from writer \u2014 drives the per-turn quality layer + "
                           "beat skeleton in the next room):"),
            QStringLiteral("Opener (one to two sentences, MAXIMUM):"),
            QStringLiteral("The first sentence MUST stand alone as acknowledgment + invitation."),
            QStringLiteral("An essay \u2014 tell me a bit about it, or paste what you have."),
            QStringLiteral("Output format \u2014 emit BOTH blocks in this exact order. No prose outside them."),
            QStringLiteral("<classification>"),
            QStringLiteral("<form>"),
            QStringLiteral("<prompt_anchor>"),
            QStringLiteral("<topical>"),
            QStringLiteral("<writing_type>"),
            QStringLiteral("<mode>"),
            QStringLiteral("<modifiers>"),
            QStringLiteral("<door_hypothesis>true|false</door_hypothesis>"),
            QStringLiteral("<length_class>"),
            QStringLiteral("<addressee_shape>"),
            QStringLiteral("<addressee_descriptor>"),
            QStringLiteral("<objective_guess>"),
            QStringLiteral("</classification>"),
            QStringLiteral("<opener>"),
            QStringLiteral("</opener>")};
        qsizetype at = 0;
        for (const QString &part : inOrder) {
            const qsizetype found = prompt.indexOf(part, at);
            if (found < 0)
                QFAIL(qPrintable(QStringLiteral("missing or out of order: ") + part));
            // Searching on from the end of the last match enforces the order. A tag mentioned
            // earlier in the prompt cannot stand in for the one in the output format.
            at = found + part.size();
        }
        for (const WritingType type :
             {WritingType::studentApplication, WritingType::academicPaper, WritingType::pressRelease})
            QVERIFY(prompt.contains(rawValue(type)));
    }

    // The content comes back untrimmed, and an empty element gives an empty string while a missing
    // one gives no value. The expected values are spelled as optionals because Qt Test checks each
    // value's type against its column.
    void extractTagContent_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("first of two") << "<a> one </a><a>two</a>" << std::optional<QString>(QStringLiteral(" one "));
        // A closing tag counts only after its opening tag, so the unclosed element gives nothing.
        QTest::newRow("closing only before") << "</a><a>open" << std::optional<QString>();
        QTest::newRow("empty element") << "<a></a>" << std::optional<QString>(QString());
        QTest::newRow("none") << "plain" << std::optional<QString>();
        // The whole opening tag has to match: <ab> must not be taken for <a>.
        QTest::newRow("overlapping names") << "<ab>x</ab><a>y</a>" << std::optional<QString>(QStringLiteral("y"));
    }

    void extractTagContent()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(scrivet::extractTagContent(text, u"a"), expected);
    }

    // Only the double quote is replaced; "<", ">" and "&" pass through as they are.
    void escapedAttributeValue()
    {
        QCOMPARE(scrivet::escapedAttributeValue(u"she said \"no\" <b> & left"),
                 QStringLiteral("she said &quot;no&quot; <b> & left"));
        QCOMPARE(scrivet::escapedAttributeValue(u""), QString());
    }

    // Names are split at commas and trimmed. Empty parts and unknown names such as "poetic" are
    // dropped without spoiling the rest.
    void parseModifiers_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<std::set<Modifier>>("expected");
        QTest::newRow("mixed") << "performed, voiceLoaded,,artistic , poetic"
                               << std::set{Modifier::performed, Modifier::voiceLoaded, Modifier::artistic};
        QTest::newRow("empty") << " \n " << std::set<Modifier>();
        QTest::newRow("case matters, duplicates collapse")
            << "Performed,artistic,artistic" << std::set{Modifier::artistic};
        QTest::newRow("new lines") << "\nformallyConventionalized\n" << std::set{Modifier::formallyConventionalized};
    }

    void parseModifiers()
    {
        QFETCH(QString, value);
        QFETCH(std::set<Modifier>, expected);
        QCOMPARE(OpenerService::parseModifiers(value), expected);
    }

    // A terminator ends the sentence when white space or the end of the text follows, with closing
    // quotes allowed in between. The point in "3.5" is followed by a digit and so does not count.
    void firstSentence_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("complete");
        QTest::newRow("chip opener") << "An essay \u2014 tell me a bit about it, or paste what you have." << true;
        QTest::newRow("number") << "It runs three point 3.5 pages" << false;
        QTest::newRow("terminator at end of what came") << "It runs 3." << true;
        QTest::newRow("closing quote and space") << "She said \u201cgo.\u201d Then" << true;
        QTest::newRow("quote marks then letter") << "\"Go.\"x" << false;
        QTest::newRow("question then space") << "Who? Me" << true;
        QTest::newRow("none") << "no end here" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("new line") << "Done!\nNext" << true;
    }

    void firstSentence()
    {
        QFETCH(QString, text);
        QFETCH(bool, complete);
        QCOMPARE(OpenerService::isFirstSentenceComplete(text), complete);
    }

    // Every reply, cut every way, gives exactly the events of a rescan of the
    // whole text after every delta, and the tokens add up to the opener.
    void everySplitMatchesARescan_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("opener");

        QTest::newRow("well formed")
            << classification +
                QStringLiteral("<opener>\n\u201cDescribe a challenge you overcame\u201d \u2014 and you're "
                               "thinking of the bakery. What's the first morning you remember there?\n</opener>")
            << QStringLiteral("\u201cDescribe a challenge you overcame\u201d \u2014 and you're thinking of the bakery. "
                              "What's the first morning you remember there?");
        // Each near miss looks like the closing tag for a while and must be released when the next
        // character differs: "</opener" is held at 8 characters until the space arrives. The emoji
        // takes two UTF-16 units but is one grapheme.
        QTest::newRow("tag-like text inside the opener")
            << classification +
                QStringLiteral("<opener>A note \u2014 </op or </opener is fine. \U0001F370 Go on</opener>")
            << QStringLiteral("A note \u2014 </op or </opener is fine. \U0001F370 Go on");
        // Only the second "<" belongs to the tag, so the first must survive as text.
        QTest::newRow("a '<' right before the closing tag")
            << classification + QStringLiteral("<opener>Less <</opener>") << QStringLiteral("Less <");
        QTest::newRow("cut off after a '<' and the tag's start")
            << classification + QStringLiteral("<opener>So <</op") << QStringLiteral("So <</op");
        QTest::newRow("no classification") << QStringLiteral("<opener>Hello.</opener>") << QString();
        QTest::newRow("no opener") << classification << QString();
        QTest::newRow("cut off inside the opener")
            << classification + QStringLiteral("<opener>  A letter \u2014 tell me about it </ope")
            << QStringLiteral("A letter \u2014 tell me about it </ope");
        // The order of the two blocks does not matter for the final text, only for when it is
        // emitted.
        QTest::newRow("opener before classification")
            << QStringLiteral("<opener>Early words</opener>") + classification << QStringLiteral("Early words");
    }

    void everySplitMatchesARescan()
    {
        QFETCH(QString, reply);
        QFETCH(QString, opener);
        for (const QStringList &deltas : everySplit(reply)) {
            const Partials partials = runParser(OpenerStreamParser(), deltaEvents(deltas));
            const Partials reference = RescanningParser().feed(deltas);
            // Compared by hand so that a failure reports the cut that caused it, not just the row.
            if (partials != reference)
                QFAIL(qPrintable(QStringLiteral("differs when cut into %1 deltas, first %2")
                                     .arg(QString::number(deltas.size()), deltas.first())));
            // Checked against the row's own text, which catches a mistake that both parsers share.
            QCOMPARE(completed(partials).openerText, opener);
            QCOMPARE(tokens(partials), opener);
            // Index 2 is FirstSentenceComplete: exactly one for a reply with opener text, and none
            // without.
            QCOMPARE(countOf(partials, 2), opener.isEmpty() ? 0 : 1);
        }
    }

    // Checks the sample's values both in the landed event and, for some fields, in the completed
    // response, where the names differ: topical becomes topicalReflection.
    void classificationValues()
    {
        const Partials partials =
            runParser(OpenerStreamParser(), deltaEvents({classification + QStringLiteral("<opener>Hi.</opener>")}));
        QCOMPARE(partials.front(), (OpenerPartial{landed()}));
        const OpenerResponse response = completed(partials);
        QCOMPARE(response.detectedWritingType, std::optional(WritingType::studentApplication));
        QCOMPARE(response.topicalReflection, std::optional<QString>(QStringLiteral("my grandmother's bakery")));
        QCOMPARE(response.openerText, QStringLiteral("Hi."));
    }

    void classificationVocabulary_data()
    {
        QTest::addColumn<QString>("block");
        QTest::addColumn<OpenerPartial::ClassificationLanded>("expected");
        OpenerPartial::ClassificationLanded defaults;
        QTest::newRow("all missing") << QString() << defaults;
        // Differs from the defaults only in the flag. Values outside the vocabulary, such as
        // "Memoir" and "Long", must leave their fields as if the elements were missing.
        OpenerPartial::ClassificationLanded odd;
        odd.doorHypothesisFlag = false;
        QTest::newRow("unknown values, FALSE, empty anchors")
            << QStringLiteral(
                   "<form>unknown</form><prompt_anchor> "
                   "</prompt_anchor><topical></topical><writing_type>Memoir</writing_type>"
                   "<mode>unknown</mode><door_hypothesis> FALSE </door_hypothesis><length_class>Long</length_class>")
            << odd;
        QTest::newRow("no means true") << QStringLiteral("<door_hypothesis>no</door_hypothesis><form></form>")
                                       << defaults;
    }

    void classificationVocabulary()
    {
        QFETCH(QString, block);
        QFETCH(OpenerPartial::ClassificationLanded, expected);
        const Partials partials =
            runParser(OpenerStreamParser(),
                      deltaEvents({QStringLiteral("<classification>") + block + QStringLiteral("</classification>")}));
        QCOMPARE(partials.front(), (OpenerPartial{expected}));
    }

    // The classification lands on the delta that completes it, before any
    // opener token of the same delta.
    void classificationBeforeTokens()
    {
        OpenerStreamParser parser;
        // Cutting 5 characters removes "ion>" and the line break, so the closing tag is incomplete
        // and nothing may be emitted yet.
        QVERIFY(parser.take(AnthropicStreamEvent::textDelta(classification.chopped(5))).empty());
        const Partials partials =
            parser.take(AnthropicStreamEvent::textDelta(classification.right(5) + QStringLiteral("<opener>A poem")));
        // Two events and no more: "A poem" has no sentence end, so no sentence event is due yet.
        QCOMPARE(partials.size(), std::size_t(2));
        QVERIFY(std::holds_alternative<OpenerPartial::ClassificationLanded>(partials[0].value));
        QCOMPARE(partials[1], (OpenerPartial{OpenerPartial::OpenerToken{QStringLiteral("A poem")}}));
    }

    void leadingBreakTrimmedTrailingSpaceHeld()
    {
        OpenerStreamParser parser;
        parser.take(AnthropicStreamEvent::textDelta(classification));
        QCOMPARE(parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("<opener>\nAn "))),
                 (Partials{{OpenerPartial::OpenerToken{QStringLiteral("An")}}}));
        QCOMPARE(parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("essay"))),
                 (Partials{{OpenerPartial::OpenerToken{QStringLiteral(" essay")}}}));
    }

    // The beginning of "</opener>" is never emitted as opener text.
    void closingTagHeldBack()
    {
        OpenerStreamParser parser;
        parser.take(AnthropicStreamEvent::textDelta(classification));
        const Partials first = parser.take(AnthropicStreamEvent::textDelta(
            QStringLiteral("<opener>An essay \u2014 tell me a bit about it, or paste what you have.<")));
        // The held "<" does not delay the sentence event: without it, the text ends at "have." and
        // is complete.
        QCOMPARE(first.size(), std::size_t(2));
        QCOMPARE(first[0],
                 (OpenerPartial{OpenerPartial::OpenerToken{
                     QStringLiteral("An essay \u2014 tell me a bit about it, or paste what you have.")}}));
        QCOMPARE(first[1], (OpenerPartial{OpenerPartial::FirstSentenceComplete{}}));
        // The pending tail grows from "<" to "</ope", still a possible tag, so there is nothing
        // new to report.
        QVERIFY(parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("/ope"))).empty());
        QVERIFY(parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("ner>\n"))).empty());
        const Partials end = parser.take(AnthropicStreamEvent::messageStop());
        QCOMPARE(completed(end).openerText,
                 QStringLiteral("An essay \u2014 tell me a bit about it, or paste what you have."));
    }

    // The first delta emits "Less than" and keeps back the space and "</". The "3" rules out the
    // closing tag, so everything held comes out in one token with the new text.
    void heldTailThatProvesToBeText()
    {
        OpenerStreamParser parser;
        parser.take(AnthropicStreamEvent::textDelta(classification + QStringLiteral("<opener>Less than </")));
        QCOMPARE(parser.take(AnthropicStreamEvent::textDelta(QStringLiteral("3 pages"))),
                 (Partials{{OpenerPartial::OpenerToken{QStringLiteral(" </3 pages")}}}));
    }

    // A combining accent that arrives after its letter is still passed on:
    // the tokens always add up to the opener's text.
    void combiningMarkInItsOwnDelta()
    {
        const Partials partials = runParser(OpenerStreamParser(),
                                            deltaEvents({classification + QStringLiteral("<opener>Cafe"),
                                                         QStringLiteral("\u0301"), QStringLiteral(" talk.</opener>")}));
        QCOMPARE(tokens(partials), QStringLiteral("Cafe\u0301 talk."));
        QCOMPARE(completed(partials).openerText, QStringLiteral("Cafe\u0301 talk."));
    }

    void replyWithoutStopStillCompletes()
    {
        OpenerStreamParser parser;
        parser.take(AnthropicStreamEvent::textDelta(classification + QStringLiteral("<opener>No end")));
        // finish() stands in for the missing message stop. The text was already emitted by take(),
        // so only the overdue sentence event and the completion remain.
        const Partials end = parser.finish();
        QCOMPARE(end.size(), std::size_t(2));
        QCOMPARE(end[0], (OpenerPartial{OpenerPartial::FirstSentenceComplete{}}));
        QCOMPARE(completed(end).openerText, QStringLiteral("No end"));
        QVERIFY(parser.isFinished());
    }
};

// Runs the slots without a GUI application. The moc output is included after the class because
// Q_OBJECT is used in a source file, and moc's code needs the full class definition.
QTEST_GUILESS_MAIN(TestOpener)
#include "tst_opener.moc"
