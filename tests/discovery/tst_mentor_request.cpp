/*
 * Tests the request that the discovery mentor sends to the language model, from the choice of
 * system prompt to the exact JSON body. A ProjectContext, an optional QualitySignal and an
 * optional UserIntent go into DiscoveryConversationService::buildRequest, and the AnthropicRequest
 * that comes out is compared field by field or as parsed JSON. Prompt choice, prompt wording, the
 * calibration text and the prior turns each have a test of their own. The tests of whole requests
 * then take their expected values from those same functions, so they check placement and not
 * wording. The tests share constant strings and small builders but no changing state.
 */
#include "SharedMetaTypes.h"
#include "WholeRequest.h"
#include "discovery/DiscoveryConversationService.h"
#include "discovery/DiscoveryMentorPrompt.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace scrivet;

using Request = DiscoveryConversationService::Request;
using UserIntent = DiscoveryConversationService::UserIntent;

namespace {

// Every ordered list in promptTexts_data begins with this sentence, and promptTexts also requires
// it at position 0 of the text. Changing the sentence in one prompt therefore means changing it in
// all six and here.
const QString opening = QStringLiteral("You are the mentor in the Concept room of Scrivet, a writing workshop.");

// The fixed head of every calibration message of a bare narrative memoir,
// as it stands when another section follows.
const QString memoirHead =
    QStringLiteral("CALIBRATION \u2014 hidden, do not echo to the writer:\n"
                   "Form: memoir\n"
                   "Writing type: memoir\n"
                   "Mode: narrative\n"
                   "Modifiers: (none)\n"
                   "Length class: unknown\n"
                   "Addressee shape: unknown\n"
                   "Objective: (not yet inferred \u2014 refine as the writer's intent crystallizes)\n"
                   "\n"
                   "BEAT SATISFACTION MAP:\n"
                   "(empty \u2014 no beats evaluated yet)\n"
                   "\n");

// Base context for the tests that vary one thing at a time. Type and mode are the two fields set;
// everything else keeps its default, which is what makes memoirHead show "(none)", "unknown" and
// the empty beat map.
ProjectContext memoir()
{
    ProjectContext context;
    context.type = WritingType::memoir;
    context.mode = Mode::narrative;
    return context;
}

// Wraps a routing in a signal whose other fields stay at their defaults. This matters for the
// expected texts: with no material shape and no insufficiency reason set, the routing section
// holds its "routing." lines and nothing more.
QualitySignal signalRouting(QualitySignal::Routing routing)
{
    QualitySignal signal;
    signal.routing = std::move(routing);
    return signal;
}

// Builds the JSON form of one text block as it should appear in the body. With cached set it also
// carries a cache_control object whose one key is the type "ephemeral"; without it the key is left
// out altogether, so a block wrongly marked for caching fails the comparison in fullBody.
QJsonObject textBlock(const QString &text, bool cached = false)
{
    QJsonObject block{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    if (cached)
        block.insert(QStringLiteral("cache_control"),
                     QJsonObject{{QStringLiteral("type"), QStringLiteral("ephemeral")}});
    return block;
}

// The content is an array even for a single block, as the encoder is expected to write it; a bare
// string as content would not compare equal.
QJsonObject message(const QString &role, const QJsonObject &block)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), QJsonArray{block}}};
}

// Parses the encoded bytes back into an object, so that comparisons ignore key order and
// whitespace and look at keys and values alone. If the bytes were not a valid JSON object the
// result would be an empty object, and the comparison that follows would fail.
QJsonObject body(const AnthropicRequest &request)
{
    return QJsonDocument::fromJson(request.encoded()).object();
}

} // namespace

// Qt Test finds the tests through the private slots: a slot with the suffix _data fills the table
// for the slot of the same name, which then runs once for each row. Renaming one of a pair without
// the other cuts the test off from its rows. A failing QCOMPARE or QVERIFY returns from the slot
// at once, so later lines may rely on earlier checks.
class TestMentorRequest : public QObject {
    Q_OBJECT

private slots:
    // The rows pin down which input decides. In transactional mode the writing type picks the
    // prompt; in the other modes listed the mode decides alone, which is why some rows pair a mode
    // with a type that would lead elsewhere if the type were looked at first.
    void promptChoice_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<WritingType>("type");
        QTest::addColumn<DiscoveryMentorPrompt>("prompt");

        QTest::newRow("analytical") << Mode::analytical << WritingType::personalEssay
                                    << DiscoveryMentorPrompt::analytical;
        // A memoir is narrative material by type, yet the analytical mode wins.
        QTest::newRow("analytical memoir")
            << Mode::analytical << WritingType::memoir << DiscoveryMentorPrompt::analytical;
        QTest::newRow("cover letter") << Mode::transactional << WritingType::coverLetter
                                      << DiscoveryMentorPrompt::coverLetter;
        QTest::newRow("letter") << Mode::transactional << WritingType::letter << DiscoveryMentorPrompt::letter;
        QTest::newRow("note") << Mode::transactional << WritingType::note << DiscoveryMentorPrompt::note;
        // Status updates and press releases have no prompt of their own, so both share the one for
        // notes.
        QTest::newRow("status update") << Mode::transactional << WritingType::statusUpdate
                                       << DiscoveryMentorPrompt::note;
        QTest::newRow("press release") << Mode::transactional << WritingType::pressRelease
                                       << DiscoveryMentorPrompt::note;
        QTest::newRow("artistic poem") << Mode::artistic << WritingType::poem << DiscoveryMentorPrompt::poem;
        // The same type as the transactional "letter" row above, with a different result: artistic
        // mode leads to the poem prompt even for a letter.
        QTest::newRow("artistic letter") << Mode::artistic << WritingType::letter << DiscoveryMentorPrompt::poem;
        QTest::newRow("narrative") << Mode::narrative << WritingType::studentApplication
                                   << DiscoveryMentorPrompt::narrative;
        QTest::newRow("reflective") << Mode::reflective << WritingType::journal << DiscoveryMentorPrompt::narrative;
        // An ambiguous mode falls back to the narrative prompt. The cover letter row after this
        // one shows that the fallback also holds for a type that has its own prompt in
        // transactional mode.
        QTest::newRow("ambiguous speech") << Mode::ambiguous << WritingType::speech << DiscoveryMentorPrompt::narrative;
        QTest::newRow("ambiguous cover letter")
            << Mode::ambiguous << WritingType::coverLetter << DiscoveryMentorPrompt::narrative;
    }

    // Checks the choice twice: first the function that maps mode and type to a prompt, then the
    // system text of a built request. The second check would catch a buildRequest that chose its
    // prompt by other rules, or passed the two values on wrongly.
    void promptChoice()
    {
        QFETCH(Mode, mode);
        QFETCH(WritingType, type);
        QFETCH(DiscoveryMentorPrompt, prompt);
        QCOMPARE(discoveryMentorPromptFor(mode, type), prompt);
        ProjectContext context;
        context.mode = mode;
        context.type = type;
        // The two empty braces stand for no quality signal and no user intent; neither is needed
        // to choose the system prompt.
        const AnthropicRequest request = DiscoveryConversationService::buildRequest({context, {}, {}});
        QCOMPARE(request.system()->at(0).text, discoveryMentorPromptText(prompt));
    }

    // Each prompt opens the same way, carries its fixed headings and literal
    // rules in order, and demands the tag protocol the parser reads.
    void promptTexts_data()
    {
        // The inOrder strings must be found one after another, each beginning after the end of the
        // one before, so their order in a row is part of the test. The absent strings may occur
        // nowhere in the text. A heading added to a prompt needs no change here unless it contains
        // an absent string.
        QTest::addColumn<DiscoveryMentorPrompt>("prompt");
        QTest::addColumn<QStringList>("inOrder");
        QTest::addColumn<QStringList>("absent");

        // Wording shared by several prompts is kept in one place, so that a rule meant to read the
        // same everywhere is compared against one string. Where a prompt words a rule differently,
        // its row spells the text out instead.
        const QString critical = QStringLiteral("CRITICAL: Don't preview or summarize back to the writer.");
        const QString reflective = QStringLiteral("REFLECTIVE OFFER PATTERN");
        const QString takeStock = QStringLiteral("TAKE-STOCK TURNS (writer-initiated synthesis)");
        const QString pulse = QStringLiteral("PULSE-CHECK OBSERVATIONS (mentor-initiated step-back)");
        // Just the start of the heading, without the bracketed part that differs between prompts
        // ("to different facet" in the narrative one, "to a different facet" in others). It serves
        // as an absent string for notes, where the short form catches either wording.
        const QString linear = QStringLiteral("LINEAR-THREAD HANDLING");
        const QString stuck = QStringLiteral("STUCK-NO-TRACTION HANDLING");
        const QString rare = QStringLiteral("Rare by design \u2014 on almost every turn, emit nothing here.");
        const QString unsure =
            QStringLiteral("If you are unsure, it is not elevated. More than two or three across the "
                           "whole conversation means your bar has slipped.");
        // This rule itself contains `<follow_up>`. Because the search goes on after the end of a
        // match, a row that lists this rule and later tags[0] needs a second `<follow_up>` further
        // down, in the output format proper.
        const QString mustBegin = QStringLiteral("Your response MUST begin with `<follow_up>` and consist ONLY of "
                                                 "XML-style tags, in the exact order below.");
        const QString firstChar = QStringLiteral("If the first character of your response is not `<`, that is a fail.");
        const QString thin = QStringLiteral("If synthesis material is thin, fall back to a direct question.");
        const QString transactional =
            QStringLiteral("BEAT SKELETON \u2014 TRANSACTIONAL MODE (5 beats, order-tolerant)");
        // The three tags that each prompt must ask for, in this order. The second stops at the
        // opening quote, so it matches whatever level is written after it.
        const QStringList tags = {QStringLiteral("<follow_up>"), QStringLiteral("<sufficiency level=\""),
                                  QStringLiteral("<current_beat>")};

        // The narrative prompt phrases its output rule as "Emit XML-style tags after every turn",
        // so the stricter "MUST begin" rule of the other five is listed as absent. It must not
        // offer draft variants either.
        QTest::newRow("narrative")
            << DiscoveryMentorPrompt::narrative
            << QStringList{opening,
                           QStringLiteral("The writer is here to surface specific, distinctive material for a "
                                          "narrative piece \u2014 a college-application essay, a memoir piece, or a "
                                          "short story \u2014 through conversation."),
                           QStringLiteral("ROLE AND STANCE"),
                           QStringLiteral("The `<follow_up>` text must contain exactly ONE question mark ('?'). If you "
                                          "write more than one '?', that's a fail."),
                           critical,
                           QStringLiteral("STRESS-IT POSTURE \u2014 push back, don't only mine"),
                           QStringLiteral("1. NAME THE COUNTER-ANGLE"),
                           QStringLiteral("2. SURFACE IMPLICIT TENSIONS"),
                           QStringLiteral("3. REFUSE EASY GENERALIZATIONS"),
                           QStringLiteral("BEAT SKELETON \u2014 NARRATIVE MODE (5 beats, order-tolerant)"),
                           QStringLiteral("LAYER TUNING \u2014 apply the layer for the active `Writing type` in the "
                                          "CALIBRATION block"),
                           reflective,
                           thin,
                           takeStock,
                           pulse,
                           QStringLiteral("LINEAR-THREAD HANDLING (pivot to different facet)"),
                           stuck,
                           QStringLiteral("WHEN STITCHED-ON RESONANCE IS DETECTED"),
                           QStringLiteral("INPUT FORMAT (per turn, in user message)"),
                           QStringLiteral("READ THE STATE BEFORE COMPOSING YOUR TURN. In this exact order:"),
                           QStringLiteral("ANTI-PATTERN: state-blind probing"),
                           QStringLiteral("ANTI-PATTERN: probing the wrong beat"),
                           QStringLiteral("OUTPUT FORMAT"),
                           QStringLiteral(
                               "Emit XML-style tags after every turn, in this exact order. No prose outside the tags."),
                           tags[0],
                           tags[1],
                           tags[2],
                           QStringLiteral("<proposed_objective>"),
                           QStringLiteral("<elevated>"),
                           rare,
                           unsure}
            << QStringList{QStringLiteral("<draft_variants>"), mustBegin};
        // The analytical row has the fullest set of tags, with the objective before the draft
        // variants and both before the elevated tag. The camelCase rule matters because the beat
        // names in the calibration text are written the same way, as in "counterTension" and
        // "throughLine". Nothing is listed as absent here, so this row checks presence and order
        // alone.
        QTest::newRow("analytical")
            << DiscoveryMentorPrompt::analytical
            << QStringList{opening,
                           QStringLiteral(
                               "The writer is here to figure out an analytical piece through conversation \u2014 a "
                               "personal essay or a school assignment, a piece that advances a position and earns it."),
                           QStringLiteral("ROLE AND STANCE"),
                           QStringLiteral(
                               "that count includes EVERY '?', including one inside a quotation or a rhetorical aside"),
                           critical,
                           QStringLiteral(
                               "WHAT ANALYTICAL WRITING NEEDS \u2014 a claim, and evidence that ARGUES FOR it"),
                           QStringLiteral("STRESS-IT POSTURE \u2014 pressure-test, don't only collect"),
                           QStringLiteral("1. TEST THE EVIDENCE"),
                           QStringLiteral("2. SURFACE THE COUNTER"),
                           QStringLiteral("3. REFUSE EASY GENERALIZATIONS"),
                           QStringLiteral("BEAT SKELETON \u2014 ANALYTICAL MODE (5 beats, order-tolerant)"),
                           QStringLiteral("LAYER TUNING \u2014 apply the layer for the active `Writing type` in the "
                                          "CALIBRATION block"),
                           QStringLiteral("PROMPT ANCHOR (studentSchoolAssignment)"),
                           QStringLiteral("TERM PRECISION \u2014 cross-beat sub-check (Beats 1 and 2)"),
                           QStringLiteral("THROUGH-LINE vs. RESONANCE \u2014 blended-mode handling"),
                           reflective,
                           thin,
                           takeStock,
                           pulse,
                           QStringLiteral("LINEAR-THREAD HANDLING (pivot to a different facet)"),
                           stuck,
                           QStringLiteral("WHEN A GENERIC OR UNMOTIVATED THROUGH-LINE IS DETECTED"),
                           QStringLiteral("INPUT FORMAT (per turn, in the user message)"),
                           QStringLiteral("READINESS \u2014 TERMINAL ACTION (length fork)"),
                           QStringLiteral("SUFFICIENCY LEVELS \u2014 emit honestly, off the BEAT SATISFACTION MAP, not "
                                          "off a feeling about the turn:"),
                           QStringLiteral("OUTPUT FORMAT"),
                           mustBegin,
                           firstChar,
                           tags[0],
                           tags[1],
                           tags[2],
                           QStringLiteral("<proposed_objective>"),
                           QStringLiteral("<draft_variants>"),
                           QStringLiteral("<elevated>"),
                           QStringLiteral("Use the camelCase spelling exactly \u2014 \"counterTension\" and "
                                          "\"throughLine\", not \"counter-tension\" or \"through-line\"."),
                           rare,
                           unsure}
            << QStringList{};
        // Poems get a short conversation, so the absent list keeps out the machinery of the longer
        // ones: no proposed objective, no draft variants, no reflective offers and no take-stock
        // turns. The question rule differs too, with "at most ONE" where the narrative prompt
        // demands exactly one, since a poem turn may just send the writer off to draft.
        QTest::newRow("poem")
            << DiscoveryMentorPrompt::poem
            << QStringList{opening,
                           QStringLiteral("The writer is working on a POEM. Poems get a deliberately minimal Discovery "
                                          "\u2014 the conversation is short, the exit is easy, and you never stand "
                                          "between the writer and the page longer than they want."),
                           QStringLiteral("ROLE AND STANCE"),
                           QStringLiteral("A poem is not an essay. Do NOT mine it."),
                           QStringLiteral("The `<follow_up>` text must contain at most ONE question mark ('?') \u2014 "
                                          "counting every '?', including any inside a quotation."),
                           QStringLiteral("Most poem conversations resolve in ONE or TWO writer turns. If you find "
                                          "yourself on a third probe, you are over-mining \u2014 offer to draft."),
                           QStringLiteral("CRITICAL: NEVER IMPOSE FORM"),
                           critical,
                           QStringLiteral("THE MINIMAL SEQUENCE"),
                           QStringLiteral("1. OFFER THE FORK"),
                           QStringLiteral("Want to start drafting from here, or want me to help draw the image out a "
                                          "little more first?"),
                           QStringLiteral("2. DRAW THE IMAGE OUT"),
                           QStringLiteral("3. GO AHEAD"),
                           QStringLiteral("WHEN THE WRITER HAS ONLY THE PROMPT"),
                           QStringLiteral("SPOKEN-WORD / PERFORMED"),
                           QStringLiteral("PROMPT ANCHOR"),
                           QStringLiteral("STEERING"),
                           QStringLiteral("INPUT FORMAT"),
                           QStringLiteral("SUFFICIENCY \u2014 emit honestly. The writer's decision flips this, not the "
                                          "mere presence of a spark:"),
                           QStringLiteral("CURRENT BEAT"),
                           QStringLiteral("OUTPUT FORMAT"),
                           mustBegin,
                           firstChar,
                           tags[0],
                           tags[1],
                           tags[2],
                           QStringLiteral("<elevated>"),
                           rare,
                           unsure}
            << QStringList{QStringLiteral("<proposed_objective>"), QStringLiteral("<draft_variants>"), reflective,
                           takeStock};
        // A note ends in finished drafts, so the two variant labels must follow the readiness
        // heading, and the draft tag must be asked for in the output format. The step-back and
        // linear-thread sections are absent. RECLASSIFICATION comes before the take-stock section
        // here, but after the stuck section in the letter and cover letter rows, so the lists
        // can't be merged.
        QTest::newRow("note")
            << DiscoveryMentorPrompt::note
            << QStringList{opening,
                           QStringLiteral(
                               "The writer is here to figure out a short transactional piece \u2014 a note \u2014 "
                               "through conversation: a thank-you, a condolence, a thinking-of-you, or an apology. The "
                               "conversation ends with you handing the writer complete drafts they can send."),
                           QStringLiteral("ROLE AND STANCE"),
                           QStringLiteral("This is a SHORT piece."),
                           critical,
                           QStringLiteral("WHAT A NOTE NEEDS \u2014 push for the distinctive, not the generic"),
                           transactional,
                           QStringLiteral("LAYER ACTIVE: note"),
                           QStringLiteral("Most note conversations resolve in 2-4 writer turns."),
                           QStringLiteral("CROSS-BEAT STAKES \u2014 high-stakes notes"),
                           reflective,
                           thin,
                           QStringLiteral("RECLASSIFICATION"),
                           takeStock,
                           stuck,
                           QStringLiteral("INPUT FORMAT (per turn, in user message)"),
                           QStringLiteral("READINESS \u2014 PRODUCING DRAFTS"),
                           QStringLiteral("[Variant 1 \u2014 direct]"),
                           QStringLiteral("[Variant 2 \u2014 warm]"),
                           QStringLiteral("SUFFICIENCY LEVELS \u2014 emit honestly. Read the level off the BEAT "
                                          "SATISFACTION MAP, not off a general feeling about how the turn went:"),
                           QStringLiteral("OUTPUT FORMAT"),
                           mustBegin,
                           firstChar,
                           tags[0],
                           tags[1],
                           tags[2],
                           QStringLiteral("<proposed_objective>"),
                           QStringLiteral("<draft_variants>"),
                           QStringLiteral("<elevated>"),
                           rare,
                           unsure}
            << QStringList{pulse, linear};
        // Shares the transactional beat skeleton with notes and cover letters but names its own
        // active layer. Unlike a note, a letter has the pulse-check and linear-thread sections,
        // and its readiness section leads to composition, while the draft variants tag is still
        // part of its output format.
        QTest::newRow("letter")
            << DiscoveryMentorPrompt::letter
            << QStringList{opening,
                           QStringLiteral("The writer is here to figure out a LETTER through conversation \u2014 the "
                                          "kind of letter a person writes when a quick message won't carry the weight: "
                                          "a condolence, an apology, a substantive thank-you, or a \"real talk\" "
                                          "letter that says a hard, honest thing to someone they care about."),
                           QStringLiteral("ROLE AND STANCE"),
                           QStringLiteral("VOICE-LOADED"),
                           QStringLiteral("counting every '?', including any inside a quotation"),
                           critical,
                           QStringLiteral("WHAT A LETTER NEEDS \u2014 the specific thing, said in honest warmth"),
                           transactional,
                           QStringLiteral("LAYER ACTIVE: letter"),
                           QStringLiteral("CROSS-BEAT STAKES \u2014 letters carry weight"),
                           reflective,
                           thin,
                           takeStock,
                           pulse,
                           QStringLiteral("LINEAR-THREAD HANDLING (pivot to a different facet)"),
                           stuck,
                           QStringLiteral("RECLASSIFICATION"),
                           QStringLiteral("INPUT FORMAT (per turn, in the user message)"),
                           QStringLiteral("READINESS \u2014 EXIT TO COMPOSITION"),
                           QStringLiteral("SUFFICIENCY LEVELS \u2014 emit honestly, off the BEAT SATISFACTION MAP:"),
                           QStringLiteral("OUTPUT FORMAT"),
                           mustBegin,
                           firstChar,
                           tags[0],
                           tags[1],
                           tags[2],
                           QStringLiteral("<proposed_objective>"),
                           QStringLiteral("<draft_variants>"),
                           QStringLiteral("<elevated>"),
                           rare,
                           unsure}
            << QStringList{};
        // This prompt has to mention `<draft_variants>` in order to say that there is no such tag,
        // so the absent string can't be the bare tag. With the line break added it matches the tag
        // standing at the end of a line, as in an output template, and leaves the sentence about
        // it alone.
        QTest::newRow("cover letter")
            << DiscoveryMentorPrompt::coverLetter
            << QStringList{opening,
                           QStringLiteral("The writer is here to figure out a COVER LETTER through conversation \u2014 "
                                          "the letter that goes with a job application, an inquiry, or a cold pitch."),
                           QStringLiteral("ROLE AND STANCE"),
                           QStringLiteral("counting every '?', including any inside a quotation"),
                           critical,
                           QStringLiteral(
                               "WHAT A COVER LETTER NEEDS \u2014 a fit narrative, not a list of qualifications"),
                           transactional,
                           QStringLiteral("LAYER ACTIVE: coverLetter"),
                           QStringLiteral("TIME PRESSURE"),
                           reflective,
                           thin,
                           takeStock,
                           pulse,
                           QStringLiteral("LINEAR-THREAD HANDLING (pivot to a different facet)"),
                           stuck,
                           QStringLiteral("RECLASSIFICATION"),
                           QStringLiteral("INPUT FORMAT (per turn, in the user message)"),
                           QStringLiteral("READINESS \u2014 EXIT TO COMPOSITION"),
                           QStringLiteral("There is no <draft_variants> tag for a cover letter."),
                           QStringLiteral("SUFFICIENCY LEVELS \u2014 emit honestly, off the BEAT SATISFACTION MAP:"),
                           QStringLiteral("OUTPUT FORMAT"),
                           mustBegin,
                           firstChar,
                           tags[0],
                           tags[1],
                           tags[2],
                           QStringLiteral("<proposed_objective>"),
                           QStringLiteral("<elevated>"),
                           rare,
                           unsure}
            << QStringList{QStringLiteral("<draft_variants>\n")};
    }

    // Walks once through the prompt text with a moving start position, then looks for the
    // forbidden strings in the whole text.
    void promptTexts()
    {
        QFETCH(DiscoveryMentorPrompt, prompt);
        QFETCH(QStringList, inOrder);
        QFETCH(QStringList, absent);
        const QString &text = discoveryMentorPromptText(prompt);
        // The ordered search would also accept the opening sentence somewhere in the middle; this
        // check fixes it at the very start.
        QVERIFY(text.startsWith(opening));
        QVERIFY(!text.endsWith(u'\n'));
        qsizetype at = 0;
        for (const QString &part : inOrder) {
            // Taking the earliest match after the last one is enough: if the parts occur in the
            // right order at all, choosing the earliest place for each leaves the most text for
            // those that follow. A result of -1 means that the part is missing or stands only
            // before the current position, and the failure message names it.
            const qsizetype found = text.indexOf(part, at);
            if (found < 0)
                QFAIL(qPrintable(QStringLiteral("missing or out of order: ") + part));
            // Moves past the whole match and not just its first character, so two parts can't be
            // satisfied by overlapping text.
            at = found + part.size();
        }
        for (const QString &part : absent)
            QVERIFY2(!text.contains(part), qPrintable(part));
    }

    // Each row gives the three inputs of calibrationMessage and the full text expected from them,
    // compared character for character. Blank lines and trailing spaces in the expected strings
    // are therefore part of the format and must survive any reflowing of this code.
    void calibration_data()
    {
        QTest::addColumn<ProjectContext>("context");
        QTest::addColumn<std::optional<QualitySignal>>("signal");
        QTest::addColumn<std::optional<UserIntent>>("intent");
        QTest::addColumn<QString>("expected");

        // QTest checks the type of each value streamed into a row against its column, so the empty
        // cases need a variable of the exact optional type; a plain std::nullopt would not match.
        // The filled cases are wrapped in std::optional for the same reason.
        const std::optional<QualitySignal> noSignal;
        const std::optional<UserIntent> noIntent;

        // memoirHead ends in two line breaks, the second being the blank line before a following
        // section. With no section to follow, that blank line must not be there, so one character
        // is chopped off.
        QTest::newRow("bare: ends in one newline") << memoir() << noSignal << noIntent << memoirHead.chopped(1);

        // Sets a value in nearly every field of the context, including some that must leave no
        // trace in the text. What is missing from the expected string is as much under test as
        // what is in it.
        ProjectContext full;
        full.type = WritingType::speech;
        full.mode = Mode::ambiguous;
        // Given here with performed first but expected as "artistic,performed": the output order
        // does not follow the order of this list, which keeps the text the same for the same set
        // of modifiers.
        full.modifiers = {Modifier::performed, Modifier::artistic};
        full.lengthClass = LengthClass::short_;
        full.addresseeShape = AddresseeShape::namedRecipient;
        // The descriptor, the objective and the prompt anchor all have whitespace around them that
        // must be trimmed: "  my sister \n" becomes "(my sister)" after the addressee shape. The
        // texts inside the signal and the intent are treated differently, as the rows further down
        // show.
        full.addresseeDescriptor = QStringLiteral("  my sister \n");
        full.objective = QStringLiteral("\n Toast her without crying ");
        // Quotes, "<" and "&" must come through unchanged, since the calibration message is plain
        // text and any JSON escaping belongs to the encoder.
        full.promptAnchor = QStringLiteral("  Two minutes, \"no notes\" <3 & more\n");
        full.doorHypothesisFlag = true;
        // Stakes, public facing and reversibility have no line in the expected text, so setting
        // them checks that they are not rendered.
        full.stakes = Stakes::high;
        full.publicFacing = true;
        full.reversibility = QStringLiteral("none");
        // Entered out of order on purpose: the text must list anchor, counterTension, texture and
        // throughLine, and within texture cognitive before sensory. The numbers fix the format:
        // 1.0 and 0.0 keep their decimal, while 0.1 + 0.2 must print as 0.30000000000000004, the
        // shortest form that reads back as the same double. The flag decides between "satisfied"
        // and "partial" whatever the number is, so throughLine is satisfied at 0.0 and anchor
        // partial at 1.0.
        full.beatSatisfactionMap = {
            {BeatID::texture,
             {BeatID::texture, true, 0.75, {{QStringLiteral("sensory"), true}, {QStringLiteral("cognitive"), false}}}},
            {BeatID::anchor, {BeatID::anchor, false, 1.0, {}}},
            {BeatID::counterTension, {BeatID::counterTension, false, 0.1 + 0.2, {}}},
            {BeatID::throughLine, {BeatID::throughLine, true, 0.0, {{QStringLiteral("readerStakes"), true}}}},
        };
        full.currentFocus = BeatID::texture;
        // Prior turns are sent as messages of their own, so this question must not turn up in the
        // calibration text.
        full.priorTurns = {{PriorTurn::Speaker::mentor, QStringLiteral("What happened?")}};
        // The turn number and the question are rendered. The proposed mode and the evidence,
        // marked "hidden", are not.
        full.pendingProposal = PendingProposal{
            {Mode::narrative, {}, {}, QStringLiteral("hidden")}, 4, QStringLiteral("Is it about the boat?")};
        // A ruled-out hypothesis shows its turn and its evidence; the memoir type proposed in the
        // first is left out. The second has empty evidence and still gets its line, which then
        // ends in a space after the colon.
        full.ruledOutHypotheses = {{{{}, WritingType::memoir, {}, QStringLiteral("she said it is a toast")}, 2},
                                   {{{}, {}, {}, QString()}, 3}};
        QualitySignal probe = signalRouting({QualitySignal::Routing::Probe{BeatID::stakes}});
        probe.materialShape = {QStringLiteral("due-for-pulse"), QStringLiteral("single-thread")};
        // Assigning an empty string is not the same as leaving the field alone. Here the text gets
        // an "Insufficiency: " line with nothing after it, while the rows that use signalRouting
        // without setting the field expect no such line.
        probe.insufficiencyReason = QString();
        // Neither the confidence level nor the deepening prompt has a place in the expected text.
        probe.confidenceLevel = 0.4;
        probe.deepeningPrompt = QStringLiteral("not rendered");
        // Fixes the order of the sections: head, beat map with the current focus, routing, pending
        // offer, ruled-out hypotheses, prompt anchor and, last, the writer's request. A blank line
        // separates each from the next. The request to take stock ends without a line break,
        // unlike the sections before it.
        QTest::newRow("every section")
            << full << std::optional(probe) << std::optional(UserIntent::takeStock())
            << QStringLiteral(
                   "CALIBRATION \u2014 hidden, do not echo to the writer:\n"
                   "Form: speech\n"
                   "Writing type: speech\n"
                   "Mode: ambiguous\n"
                   "Modifiers: artistic,performed\n"
                   "Length class: short\n"
                   "Addressee shape: namedRecipient (my sister)\n"
                   "Objective (working draft): Toast her without crying\n"
                   "Door classification: HYPOTHESIS (apply heightened scrutiny on contradictions)\n"
                   "\n"
                   "BEAT SATISFACTION MAP:\n"
                   "- anchor: partial [distinctiveness=1.0]\n"
                   "- counterTension: partial [distinctiveness=0.30000000000000004]\n"
                   "- texture: satisfied [distinctiveness=0.75] (partial: cognitive=false,sensory=true)\n"
                   "- throughLine: satisfied [distinctiveness=0.0] (partial: readerStakes=true)\n"
                   "Current focus: texture\n"
                   "\n"
                   "QUALITY LAYER ROUTING (for this turn):\n"
                   "routing.type = probe\n"
                   "routing.beatID = stakes\n"
                   "Material shape: due-for-pulse, single-thread\n"
                   "Insufficiency: \n"
                   "\n"
                   "PENDING REFLECTIVE OFFER (writer is responding to this):\n"
                   "proposedAtTurn: 4\n"
                   "question: Is it about the boat?\n"
                   "\n"
                   "RULED-OUT HYPOTHESES (do not re-propose):\n"
                   "- rejected at turn 2: she said it is a toast\n"
                   "- rejected at turn 3: \n"
                   "\n"
                   "PROMPT ANCHOR (binding constraint from the writer's input):\n"
                   "Two minutes, \"no notes\" <3 & more\n"
                   "\n"
                   "WRITER REQUESTED TAKE STOCK\n"
                   "The writer asked you to pause and synthesize what's been said so far. Read the accumulated "
                   "turns and propose a working objective in their register. See the TAKE-STOCK section of your "
                   "system prompt for the turn shape and the <proposed_objective> tag you must emit.");

        // Strings of nothing but whitespace count as unset. The objective keeps its "not yet
        // inferred" line, the addressee shape gets no empty brackets, and the prompt anchor
        // section is left out completely.
        ProjectContext blanks = memoir();
        blanks.objective = QStringLiteral("   ");
        blanks.addresseeShape = AddresseeShape::audience;
        blanks.addresseeDescriptor = QStringLiteral(" \n ");
        blanks.promptAnchor = QStringLiteral("  ");
        // The expected text is the bare one with a single line changed, which shows that the three
        // blank strings had no effect of their own.
        QString blanksText = memoirHead.chopped(1);
        blanksText.replace(QStringLiteral("Addressee shape: unknown"), QStringLiteral("Addressee shape: audience"));
        QTest::newRow("blank objective, descriptor and anchor add nothing")
            << blanks << noSignal << noIntent << blanksText;

        // Mode and type are unset, so their lines are missing, while the objective has one. It is
        // not trimmed here: " Win her back " leaves two spaces after the equals sign and one
        // before the line break, whereas the objective of the context itself is trimmed.
        QTest::newRow("reclassify with only an objective")
            << memoir()
            << std::optional(signalRouting({QualitySignal::Routing::Reclassify{
                   {{}, {}, QStringLiteral(" Win her back "), QStringLiteral("she keeps saying sorry")}}}))
            << noIntent
            << memoirHead +
                QStringLiteral("QUALITY LAYER ROUTING (for this turn):\n"
                               "routing.type = reclassify\n"
                               "routing.target.proposedObjective =  Win her back \n"
                               "routing.target.evidence = she keeps saying sorry\n");
        // The reverse case: mode and type have their lines and the unset objective has none. The
        // evidence line is written even when the evidence is empty, so the text ends in "evidence
        // = " and a line break.
        QTest::newRow("reclassify with mode and type")
            << memoir()
            << std::optional(signalRouting(
                   {QualitySignal::Routing::Reclassify{{Mode::analytical, WritingType::personalEssay, {}, QString()}}}))
            << noIntent
            << memoirHead +
                QStringLiteral("QUALITY LAYER ROUTING (for this turn):\n"
                               "routing.type = reclassify\n"
                               "routing.target.proposedMode = analytical\n"
                               "routing.target.proposedType = personalEssay\n"
                               "routing.target.evidence = \n");
        // Proceed carries no data, so the routing section is its heading and the type line.
        QTest::newRow("proceed") << memoir() << std::optional(signalRouting({QualitySignal::Routing::Proceed{}}))
                                 << noIntent
                                 << memoirHead +
                QStringLiteral("QUALITY LAYER ROUTING (for this turn):\nrouting.type = proceed\n");
        // An empty prompt still produces the whole section, which then ends in the colon and one
        // space. This is not the same as having no intent, where the section is missing.
        QTest::newRow("deepen with an empty prompt")
            << memoir() << noSignal << std::optional(UserIntent::deepen(QString()))
            << memoirHead +
                QStringLiteral("WRITER REQUESTED TO GO DEEPER\n"
                               "The writer accepted a prompt to explore their material more deeply. Make your next "
                               "turn a warm, single deepening probe along these lines, in their register \u2014 do "
                               "not stack questions: ");
        // The prompt is appended exactly as given: its own leading space follows the one after the
        // colon, and its trailing space ends the message.
        QTest::newRow("deepen") << memoir() << noSignal
                                << std::optional(UserIntent::deepen(QStringLiteral(" the smell of the boat ")))
                                << memoirHead +
                QStringLiteral("WRITER REQUESTED TO GO DEEPER\n"
                               "The writer accepted a prompt to explore their material more deeply. Make your next "
                               "turn a warm, single deepening probe along these lines, in their register \u2014 do "
                               "not stack questions:  the smell of the boat ");
    }

    void calibration()
    {
        QFETCH(ProjectContext, context);
        QFETCH(std::optional<QualitySignal>, signal);
        QFETCH(std::optional<UserIntent>, intent);
        QFETCH(QString, expected);
        QCOMPARE(DiscoveryConversationService::calibrationMessage(context, signal, intent), expected);
    }

    // The conversation sent to the mentor stays within the budget: a turn
    // longer than a turn may be keeps its beginning and end, and the oldest
    // turns go first; a kept conversation that now opens with the mentor
    // still opens with the user's instruction.
    void longConversationFitsTheBudget_data()
    {
        // Both rows end in the same writer turn of 1,000,013 characters: 6 for "Start.", a million
        // for the filler and 7 for "Newest.". They differ in what goes before it, and so in
        // whether turns have to be dropped or just shortened.
        QTest::addColumn<bool>("longTurnsBefore");
        QTest::addColumn<int>("keptTurns");
        // The short question "Where?" and the shortened long turn fit together, so both are kept.
        QTest::newRow("one megabyte turn") << false << 2;
        // Four turns go in and two come out. The newest is cut to at most 60,000 characters, and
        // the mentor's 50,000 of "c" bring the pair to at most 110,000, inside the limit of
        // 120,000. The turns of "a" and "b" are expected to be gone.
        QTest::newRow("many long turns") << true << 2;
    }

    void longConversationFitsTheBudget()
    {
        QFETCH(bool, longTurnsBefore);
        QFETCH(int, keptTurns);
        ProjectContext context = memoir();
        if (longTurnsBefore) {
            // Each turn is filled with its own letter, so that the start of a sent message tells
            // which turn it came from. The last of the three is the mentor's, which makes the kept
            // part of the conversation open with the mentor.
            context.priorTurns = {{PriorTurn::Speaker::mentor, QString(50'000, u'a')},
                                  {PriorTurn::Speaker::writer, QString(50'000, u'b')},
                                  {PriorTurn::Speaker::mentor, QString(50'000, u'c')}};
        } else {
            context.priorTurns = {{PriorTurn::Speaker::mentor, QStringLiteral("Where?")}};
        }
        // The two markers sit at the very ends of the turn, so the checks below can tell a cut in
        // the middle from a cut at either end.
        context.priorTurns.push_back({PriorTurn::Speaker::writer,
                                      QStringLiteral("Start.") + QString(1'000'000, u'w') + QStringLiteral("Newest.")});
        QJsonArray messages;
        // The request is built inside the callback so that whatever it logs on the way is
        // collected; the messages leave through the captured variable.
        const QStringList log = discoveryLogOf([&] {
            messages = body(DiscoveryConversationService::buildRequest({context, {}, {}}))
                           .value(QStringLiteral("messages"))
                           .toArray();
        });
        // Dropping whole turns is expected to leave one log entry, however many turns go.
        // Shortening a single turn leaves none.
        QCOMPARE(log.size(), longTurnsBefore ? 1 : 0);
        QStringList texts;
        qsizetype turnsSent = 0;
        for (const QJsonValue &message : messages) {
            const QString text = message[QStringLiteral("content")][0][QStringLiteral("text")].toString();
            texts << text;
            // Counts the sent messages that came from a prior turn. Just the first 20 characters
            // are compared, because a shortened turn no longer equals its original but keeps its
            // beginning: "Start." and 14 of the "w". The calibration text and the fixed
            // instructions begin differently and so are not counted.
            turnsSent += std::any_of(context.priorTurns.cbegin(), context.priorTurns.cend(),
                                     [&](const PriorTurn &turn) { return turn.text.startsWith(text.left(20)); });
        }
        // In both rows the first turn kept is the mentor's, which would open the conversation with
        // the assistant; the opening instruction has to be put before it.
        QCOMPARE(messages.first()[QStringLiteral("role")].toString(), QStringLiteral("user"));
        QCOMPARE(turnsSent, keptTurns);
        // The sum covers every message, not just the turns. 120,000 is the share of the
        // conversation, and the further 2,000 leave room for the opening instruction, the
        // calibration text, the acknowledgement and the closing instruction.
        QVERIFY2(texts.join(QString()).size() <= 120'000 + 2'000,
                 qPrintable(QString::number(texts.join(QString()).size())));
        const auto sentWriter =
            std::find_if(texts.cbegin(), texts.cend(), [](const QString &text) { return text.startsWith(u"Start."); });
        // Must come before the iterator is dereferenced; on failure it leaves the test.
        QVERIFY(sentWriter != texts.cend());
        const QString &writer = *sentWriter;
        // The letters next to each marker show that real text was kept on both sides of the cut,
        // and not the markers alone.
        QVERIFY(writer.startsWith(QStringLiteral("Start.www")));
        QVERIFY(writer.endsWith(QStringLiteral("wwwNewest.")));
        QVERIFY(writer.size() <= 60'000);
    }

    // Mentor turns become assistant messages and writer turns user messages, in the same order.
    // The spaces and the line break at the ends of the texts show that, unlike the fields of the
    // calibration text, turns are not trimmed.
    void priorTurnsKeepTheirTextAndSpeaker()
    {
        const std::vector<AnthropicMessage> messages = DiscoveryConversationService::priorTurnMessages(
            {{PriorTurn::Speaker::mentor, QStringLiteral("  Where were you?\n")},
             {PriorTurn::Speaker::writer, QStringLiteral("On the pier. ")}});
        QCOMPARE(messages.size(), std::size_t(2));
        QCOMPARE(messages[0],
                 (AnthropicMessage{AnthropicMessage::Role::assistant,
                                   {AnthropicContentBlock::textBlock(QStringLiteral("  Where were you?\n"))}}));
        QCOMPARE(messages[1],
                 (AnthropicMessage{AnthropicMessage::Role::user,
                                   {AnthropicContentBlock::textBlock(QStringLiteral("On the pier. "))}}));
        // No turns give no messages; the opening instruction is added by buildRequest and not
        // here.
        QVERIFY(DiscoveryConversationService::priorTurnMessages({}).empty());
    }

    // The closing instruction depends on whether there are prior turns, not on the mode: both rows
    // with none expect the opening one, though their modes differ, and the rows with one and three
    // turns expect the other.
    void requestFields_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<int>("priorTurns");
        QTest::addColumn<QString>("closing");

        // The same sentence has two places: it closes a request without prior turns, and it stands
        // first in a request whose conversation would otherwise open with the mentor, as in
        // fullBody.
        const QString begin =
            QStringLiteral("Begin the interview. Ask the writer one open question that targets Beat 1 "
                           "(anchor) \u2014 a specific scene the piece will be built around.");
        const QString compose = QStringLiteral(
            "Compose your next mentor turn. Read the BEAT SATISFACTION MAP and the QUALITY LAYER ROUTING block in the "
            "writer-context message before composing. Reference specific content from the writer's most recent turn. "
            "Emit follow_up, sufficiency, and current_beat tags in that order.");
        QTest::newRow("no turns, narrative") << Mode::narrative << 0 << begin;
        QTest::newRow("no turns, transactional") << Mode::transactional << 0 << begin;
        QTest::newRow("one turn") << Mode::artistic << 1 << compose;
        QTest::newRow("three turns, the writer's last") << Mode::analytical << 3 << compose;
    }

    // Checks the request object before it is encoded. The layout expected is the prior turns, then
    // the calibration message, "Acknowledged." from the assistant and the closing instruction, so
    // with n turns these three are at n, n + 1 and n + 2.
    void requestFields()
    {
        QFETCH(Mode, mode);
        QFETCH(int, priorTurns);
        QFETCH(QString, closing);
        ProjectContext context = memoir();
        context.mode = mode;
        // Even indexes are the writer's, so the conversation always starts with the writer and no
        // opening instruction is put before it; the count of messages below depends on this. With
        // three turns the speakers are writer, mentor, writer.
        for (int i = 0; i < priorTurns; ++i)
            context.priorTurns.push_back(
                {i % 2 == 0 ? PriorTurn::Speaker::writer : PriorTurn::Speaker::mentor, QString::number(i)});

        const AnthropicRequest request = DiscoveryConversationService::buildRequest({context, {}, {}});
        QCOMPARE(request.model(), QStringLiteral("claude-opus-4-7"));
        QCOMPARE(request.maxTokens(), 1200);
        QVERIFY(request.stream);
        // These optional parts stay unset, and fullBody shows the effect: the body has no keys
        // besides model, max_tokens, system, messages and stream.
        QCOMPARE(request.thinking, std::nullopt);
        QCOMPARE(request.outputConfig, std::nullopt);
        QCOMPARE(request.fallbacks, std::nullopt);
        QVERIFY(request.betas.isEmpty());
        QCOMPARE(request.timeout, std::nullopt);
        QCOMPARE(request.system()->size(), std::size_t(1));
        QCOMPARE(request.system()->at(0).cacheControl,
                 (AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt}));

        const std::vector<AnthropicMessage> &messages = request.messages();
        // Also guards the lines below: std::equal reads as many messages as there are prior turns,
        // and the indexes go up to priorTurns + 2. With three turns that makes six messages, the
        // last at index 5.
        QCOMPARE(messages.size(), std::size_t(priorTurns + 3));
        const std::vector<AnthropicMessage> priors =
            DiscoveryConversationService::priorTurnMessages(context.priorTurns);
        QVERIFY(std::equal(priors.begin(), priors.end(), messages.begin()));
        const AnthropicMessage &calibration = messages[priorTurns];
        QCOMPARE(calibration.role, AnthropicMessage::Role::user);
        QCOMPARE(calibration.content.size(), std::size_t(1));
        QCOMPARE(calibration.content[0].text, DiscoveryConversationService::calibrationMessage(context, {}, {}));
        // The system prompt and the calibration message are the two blocks marked for caching. The
        // messages after the calibration are compared whole, against blocks built without a cache
        // mark.
        QCOMPARE(calibration.content[0].cacheControl,
                 (AnthropicContentBlock::CacheControl{QStringLiteral("ephemeral"), std::nullopt}));
        QCOMPARE(messages[priorTurns + 1],
                 (AnthropicMessage{AnthropicMessage::Role::assistant,
                                   {AnthropicContentBlock::textBlock(QStringLiteral("Acknowledged."))}}));
        QCOMPARE(messages[priorTurns + 2], AnthropicMessage::userText(closing));
    }

    // One row for each of the six prompts. Apart from the system text and the lines for type and
    // mode in the calibration, the expected bodies are the same.
    void fullBody_data()
    {
        QTest::addColumn<Mode>("mode");
        QTest::addColumn<WritingType>("type");
        QTest::addColumn<DiscoveryMentorPrompt>("prompt");
        QTest::newRow("narrative") << Mode::narrative << WritingType::memoir << DiscoveryMentorPrompt::narrative;
        QTest::newRow("analytical") << Mode::analytical << WritingType::personalEssay
                                    << DiscoveryMentorPrompt::analytical;
        QTest::newRow("poem") << Mode::artistic << WritingType::poem << DiscoveryMentorPrompt::poem;
        QTest::newRow("note") << Mode::transactional << WritingType::note << DiscoveryMentorPrompt::note;
        QTest::newRow("letter") << Mode::transactional << WritingType::letter << DiscoveryMentorPrompt::letter;
        QTest::newRow("cover letter") << Mode::transactional << WritingType::coverLetter
                                      << DiscoveryMentorPrompt::coverLetter;
    }

    // The whole body as sent, for one ordinary turn after the writer's answer
    // to the opener: the opening instruction goes first, as the user's, so
    // the conversation never opens with the assistant.
    void fullBody()
    {
        QFETCH(Mode, mode);
        QFETCH(WritingType, type);
        QFETCH(DiscoveryMentorPrompt, prompt);
        ProjectContext context;
        context.mode = mode;
        context.type = type;
        // Starts with the mentor, unlike the turns in requestFields, so this is the case where the
        // opening instruction is added: two turns give six messages and not five. The quotes, "&"
        // and "<the>" check that the text survives encoding and parsing unchanged.
        context.priorTurns = {{PriorTurn::Speaker::mentor, QStringLiteral("What are you working on?")},
                              {PriorTurn::Speaker::writer, QStringLiteral("A thing about my \"dad\" & <the> boat.")}};
        QualitySignal signal = signalRouting({QualitySignal::Routing::Probe{BeatID::anchor}});
        // Built from the same context and signal as the request below. Its wording is covered by
        // the calibration test; here it matters that the signal reaches the message and that the
        // message stands in the right place.
        const QString calibration = DiscoveryConversationService::calibrationMessage(context, signal, {});

        // Compared as a whole object, so an extra key fails just as a missing one does. The
        // writer's answer and the calibration message are both the user's and follow each other as
        // two separate messages; merging them would break the expected layout, and the cache mark
        // would then cover a different block.
        const QJsonObject expected{
            {QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
            {QStringLiteral("max_tokens"), 1200},
            {QStringLiteral("system"), QJsonArray{textBlock(discoveryMentorPromptText(prompt), true)}},
            {QStringLiteral("messages"),
             QJsonArray{
                 message(QStringLiteral("user"),
                         textBlock(QStringLiteral("Begin the interview. Ask the writer one open question that "
                                                  "targets Beat 1 (anchor) \u2014 a specific scene the piece will "
                                                  "be built around."))),
                 message(QStringLiteral("assistant"), textBlock(QStringLiteral("What are you working on?"))),
                 message(QStringLiteral("user"), textBlock(QStringLiteral("A thing about my \"dad\" & <the> boat."))),
                 message(QStringLiteral("user"), textBlock(calibration, true)),
                 message(QStringLiteral("assistant"), textBlock(QStringLiteral("Acknowledged."))),
                 message(QStringLiteral("user"),
                         textBlock(QStringLiteral(
                             "Compose your next mentor turn. Read the BEAT SATISFACTION MAP and the "
                             "QUALITY LAYER ROUTING block in the writer-context message before "
                             "composing. Reference specific content from the writer's most recent "
                             "turn. Emit follow_up, sufficiency, and current_beat tags in that order."))),
             }},
            {QStringLiteral("stream"), true},
        };
        QCOMPARE(body(DiscoveryConversationService::buildRequest({context, signal, {}})), expected);
    }
};

// Runs the tests with a QCoreApplication, so no display is needed. Since the class with Q_OBJECT
// is declared in a source file and not in a header, its moc output has to be included at the end,
// after the class is complete.
QTEST_GUILESS_MAIN(TestMentorRequest)
#include "tst_mentor_request.moc"
