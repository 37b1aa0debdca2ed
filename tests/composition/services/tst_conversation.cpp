/*
 * Exercises CompositionConversationService from both ends: the prompts and request bodies it
 * builds from a Request, and the events it yields from the text that comes back. Some tests call
 * its static functions directly, others run a scripted reply through a fake server or a fake
 * command-line tool, and the parser tests feed CompositionReplyParser without any client. Parsed
 * events are flattened by described() into short strings and the raw text is rejoined by
 * deltaText(), so one comparison covers order and content and the other shows that no text was
 * lost or repeated. Each test builds its own request, harness and parser, so the tests can run in
 * any order.
 */
#include "FakeClaude.h"
#include "ServiceTesting.h"
#include "SharedMetaTypes.h"
#include "composition/services/CompositionConversationService.h"
#include "composition/services/CompositionReplyParser.h"
#include "composition/services/ServicePrompts_p.h"
#include "llm/ClaudeCLITransport.h"
#include "llm/LLMTransport.h"

#include <QJsonDocument>
#include <QTest>
#include <algorithm>
#include <span>

using namespace scrivet;
using namespace scrivet::testing;

using Service = CompositionConversationService;
using ConversationRequest = CompositionConversationService::Request;
using Turn = ConversationRequest::Turn;
using Paragraph = ConversationRequest::Paragraph;

namespace {

// Makes a writer turn with a fresh random id, so expectations can't depend on ids. The excerpt is
// the passage the writer flagged, and gone says that this passage no longer stands in the draft,
// which changes the label the turn gets in the prompt.
Turn writer(QString text, std::optional<QString> excerpt = {}, bool gone = false)
{
    return {QUuid::createUuid(), InterviewSpeaker::writer, std::move(text), std::move(excerpt), gone};
}

// A mentor turn never carries an excerpt here, so it comes out as a plain "[MENTOR] text" line.
Turn mentor(QString text)
{
    return {QUuid::createUuid(), InterviewSpeaker::mentor, std::move(text), std::nullopt, false};
}

// The events other than text deltas, one line each.
QStringList described(const std::vector<CompositionReplyPartial> &partials)
{
    QStringList lines;
    for (const CompositionReplyPartial &partial : partials) {
        // A variant holds one alternative at a time, so the order of these tests doesn't matter. A
        // TextDelta matches none of them and is skipped; a new kind of event would be skipped just
        // as silently until it gets a branch here.
        if (const auto *reply = std::get_if<CompositionReplyPartial::Reply>(&partial.value))
            lines.append(QStringLiteral("reply:") + reply->text);
        else if (const auto *revision = std::get_if<CompositionReplyPartial::Revision>(&partial.value))
            lines.append(QStringLiteral("revision:") + revision->text);
        else if (const auto *scope = std::get_if<CompositionReplyPartial::Scope>(&partial.value))
            lines.append(QStringLiteral("scope:") + scope->scope.storedText());
        else if (std::holds_alternative<CompositionReplyPartial::RevisionCutOff>(partial.value))
            lines.append(QStringLiteral("cutOff"));
        else if (std::holds_alternative<CompositionReplyPartial::ReplyCutOff>(partial.value))
            lines.append(QStringLiteral("replyCutOff"));
        else if (std::holds_alternative<CompositionReplyPartial::Completed>(partial.value))
            lines.append(QStringLiteral("completed"));
    }
    return lines;
}

// Joins the deltas in order of arrival. The parser passes raw text on with its tags, so the result
// should equal the model's reply character for character, not the trimmed text in the reply and
// revision events.
QString deltaText(const std::vector<CompositionReplyPartial> &partials)
{
    QString text;
    for (const CompositionReplyPartial &partial : partials) {
        if (const auto *delta = std::get_if<CompositionReplyPartial::TextDelta>(&partial.value))
            text += delta->text;
    }
    return text;
}

// A paragraph of `words` words.
QString wordsOf(int words)
{
    // Trimming drops the space after the last repeat, so wordsOf(3) is "word word word".
    return QStringLiteral("word ").repeated(words).trimmed();
}

// Fills in every optional part that the academic prompt can show, so that a single body comparison
// pins their wording and their order together.
ConversationRequest academicRequest()
{
    ConversationRequest request;
    request.writerProfile = QStringLiteral("A second-year history student.");
    request.writingType = WritingType::academicPaper;
    // The flagged excerpt isn't in the draft below, yet the turn isn't marked gone. The expected
    // label is the plain "flagged this passage", so the label follows the turn's flag and not a
    // search of the draft.
    request.priorTurns = {writer(QStringLiteral("Tighten this."), QStringLiteral("The war began slowly."))};
    // The paragraphs are listed out of order on purpose: the expected prompt shows position 0
    // first, as ¶1, so the service must order them by position. Positions count from zero, while
    // the ¶ numbers count from one.
    request.draftParagraphs = {{1, QStringLiteral("Second paragraph here.")}, {0, QStringLiteral("# The Title")}};
    request.draftChangedSinceLastReply = true;
    request.revisionTarget = QStringLiteral("The war began slowly.");
    request.revisionRequested = true;
    // Ranges use the one-based ¶ numbers, so this is the paragraph at position 1, "Second
    // paragraph here."
    request.requestedParagraphs = ParagraphRange{2, 2};
    request.writeWithMe = true;
    request.critiqueContext = QStringLiteral("Verdict: the argument holds.");
    request.voiceBrief = QStringLiteral("Plain and dry.");
    // The text goes out verbatim as the opening user message, while the separate number 10 is what
    // the word-limit line in the prompt is worked out from. The service isn't expected to read the
    // limit out of the text.
    request.academic =
        ConversationRequest::AcademicContext{QStringLiteral("Word limit: 10 words (body and headings; notes and "
                                                            "front matter don't count)."),
                                             10};
    return request;
}

} // namespace

// Qt Test runs each private slot as a test. A slot named with a _data suffix fills the table for
// the slot of the same name, which then runs once for each row and reads its values with QFETCH;
// the column names and types must match on both sides.
class TestConversation : public QObject {
    Q_OBJECT

private slots:
    void recurringProblemsStayWithTheWritersConcern()
    {
        QVERIFY(CompositionConversationService::systemPrompt(WritingType::letter)
                    .contains(QStringLiteral("only the concern the writer themselves raised \u2014 never go "
                                             "prospecting for problems they haven't named")));
    }

    // A first message over an empty draft: no edit notice even though the
    // flag is set, the empty-draft line, the first-message line.
    void firstMessageOverEmptyDraft()
    {
        ConversationRequest request;
        request.writingType = WritingType::personalEssay;
        // There are no prior turns, so there has been no reply that the draft could have changed
        // since. The flag alone must not bring out the edit notice.
        request.draftChangedSinceLastReply = true;
        const Service::UserMessage message = Service::userMessage(request);
        QCOMPARE(message.stable,
                 QStringLiteral("Writing type: Personal Essay\n\nCurrent draft: (empty \u2014 the "
                                "writer hasn't drafted any paragraphs yet)"));
        // The leading newline is the blank line that goes before the conversation heading. When
        // another section comes first, as in the academic request, the text opens without one.
        QCOMPARE(message.changing,
                 QStringLiteral("\nConversation so far:\n(none yet \u2014 this is the writer's first message)"));
    }

    // Student work never sees Write with me, the explicit revision line or
    // the redraft instruction; only the last 16 of 20 turns are sent.
    void studentWorkAndTheWindow()
    {
        // The three fields that ask for writing help are all set, so their absence from the
        // message comes from the writing type and not from an empty request.
        ConversationRequest request;
        request.writingType = WritingType::studentSchoolAssignment;
        request.writeWithMe = true;
        request.revisionTarget = QStringLiteral("Dogs are loyal.");
        request.revisionRequested = true;
        request.requestedParagraphs = ParagraphRange{1, 1};
        request.draftParagraphs = {{0, QStringLiteral("Dogs are loyal.")}};
        // Odd numbers are the writer's and even ones the mentor's. These 19 turns and the flagged
        // one below make 20; the window of 16 drops w1 to m4 and opens with w5.
        for (int i = 1; i <= 19; ++i)
            request.priorTurns.push_back(i % 2 ? writer(QStringLiteral("w%1").arg(i))
                                               : mentor(QStringLiteral("m%1").arg(i)));
        // A note of nothing but spaces counts as no note, so the prompt has to show its
        // placeholder line instead of an empty one.
        request.priorTurns.push_back(writer(QStringLiteral("  "), QStringLiteral("Dogs are loyal."), true));
        const Service::UserMessage message = Service::userMessage(request);
        QCOMPARE(
            message.stable,
            QStringLiteral(
                "Writing type: School Assignment\n"
                "This is student work. Never produce a <revision> tag, even if the writer asks for one. When they "
                "ask for a revision, reply with one question that helps them make the change themselves \u2014 for "
                "example, \"How would you say this if you were sure?\"\n\n"
                "Current draft \u2014 exactly as it reads at this moment. This is the source of truth; earlier "
                "turns and any critique may describe older wording:\n[\u00B61] Dogs are loyal."));
        // The flagged passage is still shown for student work; what is left out is the line after
        // it that asks for a revision. The empty first entry becomes the newline at the start once
        // the list is joined.
        QStringList expected{QString(), QStringLiteral("Passage under discussion (the referent for \"revise this\"):"),
                             QStringLiteral("\"Dogs are loyal.\""), QString(), QStringLiteral("Conversation so far:")};
        // Turns 5 to 19 are 15 lines, and the flagged turn appended after them is the sixteenth.
        for (int i = 5; i <= 19; ++i)
            expected.append(i % 2 ? QStringLiteral("[WRITER] w%1").arg(i) : QStringLiteral("[MENTOR] m%1").arg(i));
        expected.append(QStringLiteral("[WRITER \u00B7 flagged this passage \u2014 since changed; it no longer "
                                       "appears in the draft] \"Dogs are loyal.\""));
        expected.append(QStringLiteral("  (no note \u2014 give the passage a read)"));
        QCOMPARE(message.changing, expected.join(u'\n'));
        // The academic addition to the system prompt must stay out of school work, although both
        // are student writing.
        QVERIFY(!Service::buildRequest(request).system()->front().text.contains(QStringLiteral("Academic paper.")));
    }

    // An academic paper with everything set: the brief as a cached first
    // exchange, the academic system prompt, two user blocks with the stable
    // one cached, the word-limit standing and the redraft instruction. The
    // body is checked as the fake server received it.
    void academicRequestBody()
    {
        ApiClientHarness harness;
        // The scripted reply has to be queued before the call, since the server answers each
        // request from its queue.
        harness.server.enqueue(
            ScriptedReply::eventStream({StreamEvents::textStream({QStringLiteral("<reply>Ok.</reply>")})}));
        Service service(harness.client);
        const ConversationRequest request = academicRequest();
        auto stream = service.streamReply(request);
        // Draining the stream carries the request through to its end, so the server has recorded
        // it by the time the body is inspected below.
        QCOMPARE(described(drainPartials(*stream)),
                 QStringList({QStringLiteral("reply:Ok."), QStringLiteral("completed")}));
        QCOMPARE(harness.server.requests().size(), 1);

        // The stable block holds what tends to stay the same between messages: type, profile,
        // voice, word limit and draft. Caching works on an unchanged prefix, so anything that
        // varies with each message belongs in the changing block, or the cached part would be lost
        // every time. The count of 3 equals the words of "Second paragraph here."; counting the
        // title line too would give at least 5. The headroom is 10 - 3 = 7.
        const QString stable =
            QStringList{
                QStringLiteral("Writing type: Academic Paper"),
                QString(),
                detail::servicePrompt(u"composition-write-with-me"),
                QString(),
                QStringLiteral("Writer profile / seed:"),
                QStringLiteral("A second-year history student."),
                QString(),
                QStringLiteral("Plain and dry."),
                QStringLiteral(
                    "Any <revision> you write follows this brief. When advising, judge the draft against how "
                    "this writer sounds, and don't nudge them toward a voice that isn't theirs."),
                QString(),
                QStringLiteral(
                    "Word limit: 10. Current count: 3 (body and headings, each table cell counted; notes and "
                    "front matter excluded). 7 words of headroom."),
                QString(),
                QStringLiteral("Current draft \u2014 exactly as it reads at this moment. This is the source of truth; "
                               "earlier turns and any critique may describe older wording:"),
                QStringLiteral("[\u00B61] # The Title"),
                QStringLiteral("[\u00B62] Second paragraph here.")}
                .join(u'\n');
        // The expected text above loads the Write with me prompt from the same source as the
        // service, so a wrong or empty prompt would match itself. This check pins its opening
        // words and that they begin on a line of their own.
        QVERIFY(stable.contains(QStringLiteral("\nWRITE WITH ME is on. The writer wants you drafting")));
        // The order is fixed: edit notice, passage with its revision request, redraft instruction,
        // critique, then conversation. The conversation comes last, so the writer's newest words
        // are the last thing the model reads.
        const QString changing =
            QStringList{
                QStringLiteral("(The writer has edited the draft since your last reply. Read it fresh. Don't repeat a "
                               "point about wording that has changed; if something you said earlier no longer applies, "
                               "say so briefly.)"),
                QString(),
                QStringLiteral("Passage under discussion (the referent for \"revise this\"):"),
                QStringLiteral("\"The war began slowly.\""),
                QStringLiteral(
                    "The writer is explicitly asking you to revise this passage \u2014 produce a <revision>."),
                QString(),
                QStringLiteral(
                    "The writer confirmed a redraft of \u00B62 and is waiting for it. Produce <revision "
                    "paragraphs=\"2\"> holding the complete new text of exactly those paragraphs, in order, "
                    "separated by blank lines \u2014 every paragraph in the span, including the ones you leave "
                    "as they are. Keep headings as they are unless the writer asked to change them. Do only "
                    "what the writer asked for the span; change nothing outside it. The <reply> says in a "
                    "sentence or two what you did (and the rough word count saved or added, when length "
                    "matters)."),
                QString(),
                QStringLiteral("Holistic critique context (already produced \u2014 honor it; name disagreements "
                               "explicitly):"),
                QStringLiteral("Verdict: the argument holds."),
                QString(),
                QStringLiteral("Conversation so far:"),
                QStringLiteral("[WRITER \u00B7 flagged this passage] \"The war began slowly.\""),
                QStringLiteral("  Tighten this.")}
                .join(u'\n');
        // The brief is sent as a user message with a fixed "Acknowledged." from the assistant
        // after it, which keeps the roles alternating before the real user message. The brief and
        // the stable block are marked for caching and the changing text isn't. The 2000 is the
        // lower bound of maxTokens(), because the requested paragraph has just three words.
        const QJsonObject expected =
            requestBody(2000, Service::systemPrompt(WritingType::academicPaper),
                        QJsonArray{message(QStringLiteral("user"), {ephemeralText(*request.academic->briefBlock)}),
                                   message(QStringLiteral("assistant"), {plainText(QStringLiteral("Acknowledged."))}),
                                   message(QStringLiteral("user"), {ephemeralText(stable), plainText(changing)})},
                        true);
        QCOMPARE(harness.server.requests().front().jsonBody(), expected);
        // The academic prompt is the personal essay prompt with a section added at the end, so an
        // edit to the shared text reaches both and must leave this prefix whole.
        QVERIFY(Service::systemPrompt(WritingType::academicPaper)
                    .startsWith(Service::systemPrompt(WritingType::personalEssay) +
                                QStringLiteral("\n\nAcademic paper. This draft is a graded academic paper.")));
    }

    void systemPromptKeepsTheReplyFormat()
    {
        const QString &prompt = Service::systemPrompt(WritingType::memoir);
        QVERIFY(prompt.startsWith(QStringLiteral("You are the writer's mentor in advisor mode.")));
        // These passages describe the tags and attributes that CompositionReplyParser and
        // parseRevisionScope read. A change to the format here has to go together with a change
        // there, or the model will write replies the parser can't place. A failing check prints
        // the passage that wasn't found.
        for (const QString &part :
             {QStringLiteral("Output format. Always wrap your spoken reply in a single <reply> tag. When \u2014 and "
                             "only when \u2014 you are proposing text for the draft, add a <revision> tag after it "
                             "containing ONLY that text: no quotation marks, no commentary, no preamble. Never include "
                             "a <revision> tag otherwise. No text outside the tags."),
              QStringLiteral("Say where the text goes, using the \u00B6 numbers in the current draft:\n- When a "
                             "passage is flagged"),
              QStringLiteral("<revision after=\"8\"> (after=\"0\" puts it first)."),
              QStringLiteral("<reply>\nYour 2-4 sentence response.\n</reply>\n\n<revision paragraphs=\"7-8\">\n")})
            QVERIFY2(prompt.contains(part), qPrintable(part));
    }

    void maxTokens_data()
    {
        // The rows fit 800 tokens plus 2 for each word in the range, held between 2000 and 8000.
        // So 600 words give exactly the minimum of 2000, 700 give 2200 and 1000 give 2800. The
        // last row covers all 3800 words, which would come to 8400 and is held at 8000.
        QTest::addColumn<std::optional<ParagraphRange>>("range");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("no range") << std::optional<ParagraphRange>() << qint64(2000);
        QTest::newRow("600 words") << std::optional(ParagraphRange{1, 1}) << qint64(2000);
        QTest::newRow("700 words of paragraph 5") << std::optional(ParagraphRange{5, 5}) << qint64(2200);
        QTest::newRow("1000 words") << std::optional(ParagraphRange{2, 3}) << qint64(2800);
        QTest::newRow("over 3600 words") << std::optional(ParagraphRange{1, 5}) << qint64(8000);
    }

    void maxTokens()
    {
        QFETCH(std::optional<ParagraphRange>, range);
        QFETCH(qint64, expected);
        ConversationRequest request;
        // The lengths differ around the ranges under test so that a range read from zero shows up.
        // ¶5 is the 700-word paragraph at position 4, and ¶2 to ¶3 are 400 + 600 = 1000 words.
        request.draftParagraphs = {
            {0, wordsOf(600)}, {1, wordsOf(400)}, {2, wordsOf(600)}, {3, wordsOf(1500)}, {4, wordsOf(700)}};
        request.requestedParagraphs = range;
        QCOMPARE(Service::maxTokens(request), expected);
    }

    void redraftInstruction()
    {
        ConversationRequest request;
        request.writingType = WritingType::coverLetter;
        // The draft has one paragraph while the ranges below name ¶5 and ¶3 to ¶4. The instruction
        // is written from the range alone, without looking the paragraphs up.
        request.draftParagraphs = {{0, wordsOf(700)}};
        request.requestedParagraphs = ParagraphRange{5, 5};
        // A range of one paragraph is written as "5", not "5-5".
        QVERIFY(Service::userMessage(request).changing.contains(
            QStringLiteral("Produce <revision paragraphs=\"5\"> holding")));
        request.requestedParagraphs = ParagraphRange{3, 4};
        // The prose uses pilcrows and an en dash, but the attribute the model is to copy uses bare
        // numbers and a hyphen.
        QVERIFY(Service::userMessage(request).changing.contains(
            QStringLiteral("redraft of \u00B63\u2013\u00B64 and is waiting for it. Produce <revision "
                           "paragraphs=\"3-4\"> holding")));
    }

    void parseRevisionScope_data()
    {
        // Plain literals enter a QString column as UTF-8. An empty optional means that the tag
        // names no usable place, which is not an error: the revision itself is still delivered,
        // without a scope.
        QTest::addColumn<QString>("tag");
        QTest::addColumn<std::optional<RevisionScope>>("expected");
        using S = std::optional<RevisionScope>;
        // Zero is valid for after, where it means before the first paragraph, but not for
        // paragraphs, which count from one.
        QTest::newRow("after 0") << "<revision after=\"0\">" << S(RevisionScope::insertAfter(0));
        QTest::newRow("after with pilcrow and spaces")
            << "<revision after = \" \u00B68\t\">" << S(RevisionScope::insertAfter(8));
        // An after value that can't be used doesn't spoil the tag; the paragraphs attribute is
        // tried next.
        QTest::newRow("after -1 falls to paragraphs")
            << "<revision after=\"-1\" paragraphs=\"3\">" << S(RevisionScope::replace(3, 3));
        // The order of the attributes in the tag doesn't decide this: after wins although it is
        // written second.
        QTest::newRow("both valid, after wins")
            << "<revision paragraphs=\"2-3\" after=\"4\">" << S(RevisionScope::insertAfter(4));
        QTest::newRow("en dash and pilcrows")
            << "<revision paragraphs=\"\u00B64\u2013\u00B66\">" << S(RevisionScope::replace(4, 6));
        QTest::newRow("one paragraph") << "<revision paragraphs=\"5\">" << S(RevisionScope::replace(5, 5));
        QTest::newRow("zero") << "<revision paragraphs=\"0\">" << S();
        // A backwards range is rejected and not swapped, since guessing could replace paragraphs
        // the model didn't mean.
        QTest::newRow("backwards") << "<revision paragraphs=\"3-2\">" << S();
        QTest::newRow("no attribute") << "<revision>" << S();
        QTest::newRow("single quotes do not count") << "<revision paragraphs='5'>" << S();
        QTest::newRow("case-sensitive") << "<revision Paragraphs=\"5\">" << S();
        // A name counts only after white space.
        QTest::newRow("hereafter is not after")
            << "<revision hereafter=\"2\" paragraphs=\"4\">" << S(RevisionScope::replace(4, 4));
        QTest::newRow("hereafter alone") << "<revision hereafter=\"2\">" << S();
        QTest::newRow("subparagraphs is not paragraphs") << "<revision subparagraphs=\"2\">" << S();
    }

    void parseRevisionScope()
    {
        QFETCH(QString, tag);
        QFETCH(std::optional<RevisionScope>, expected);
        QCOMPARE(Service::parseRevisionScope(tag), expected);
    }

    void replyEvents_data()
    {
        // withStop says whether the events end with the stop event that marks a finished message;
        // stopReason is the reason the model gave, if there was one. The same text can give
        // different events depending on these two, so several rows repeat a text and vary only the
        // ending.
        QTest::addColumn<QString>("reply");
        QTest::addColumn<std::optional<QString>>("stopReason");
        QTest::addColumn<bool>("withStop");
        QTest::addColumn<QStringList>("expected");
        const std::optional<QString> endTurn = QStringLiteral("end_turn");
        const std::optional<QString> maxTokens = QStringLiteral("max_tokens");
        // An unusable range drops just the scope event; the revision text still arrives. Reply and
        // revision texts are trimmed of white space at both ends.
        QTest::newRow("reply and backwards range")
            << "<reply> Cut the hedge. </reply>\n<revision paragraphs=\"3-2\">\nNew text.\n</revision>" << endTurn
            << true << QStringList{"reply:Cut the hedge.", "revision:New text.", "completed"};
        // The scope comes before the revision it belongs to, so a consumer knows the place before
        // it receives the text.
        QTest::newRow("reply and scoped revision")
            << "<reply>Try this.</reply><revision paragraphs=\"7-8\">One.\n\nTwo.</revision>" << endTurn << true
            << QStringList{"reply:Try this.", "scope:7-8", "revision:One.\n\nTwo.", "completed"};
        QTest::newRow("insert after") << "<reply>Add it.</reply><revision after=\"0\">First.</revision>" << endTurn
                                      << true
                                      << QStringList{"reply:Add it.", "scope:after:0", "revision:First.", "completed"};
        QTest::newRow("hereafter names no place")
            << "<reply>Here.</reply><revision hereafter=\"2\">Text.</revision>" << endTurn << true
            << QStringList{"reply:Here.", "revision:Text.", "completed"};
        QTest::newRow("no tags") << "  Just talk.\n" << endTurn << true << QStringList{"reply:Just talk.", "completed"};
        QTest::newRow("empty") << "" << endTurn << true << QStringList{"completed"};
        // Without a closed reply element the whole raw text becomes the reply, tags included. That
        // can be settled only at the end, which is why it follows the scope and revision here.
        QTest::newRow("revision without reply")
            << "Here: <revision paragraphs=\"2\">X.</revision>" << endTurn << true
            << QStringList{"scope:2", "revision:X.", "reply:Here: <revision paragraphs=\"2\">X.</revision>",
                           "completed"};
        // A first revision with a blank body yields no event, and it still uses up the one
        // revision a reply can have: the second element is ignored.
        QTest::newRow("empty revision body") << "<reply>Ok.</reply><revision> \n </revision><revision>Later.</revision>"
                                             << endTurn << true << QStringList{"reply:Ok.", "completed"};
        // Running out of tokens inside a revision reports the cut and drops the half-written text.
        // No scope is sent either, although the opening tag was complete.
        QTest::newRow("cut off in a revision")
            << "<reply>Here goes.</reply><revision paragraphs=\"2\">Half a" << maxTokens << true
            << QStringList{"reply:Here goes.", "cutOff", "completed"};
        // The same text with end_turn isn't treated as a cut: the unfinished revision is dropped
        // and nothing reports it.
        QTest::newRow("unfinished revision, end turn")
            << "<reply>Here goes.</reply><revision paragraphs=\"2\">Half a" << endTurn << true
            << QStringList{"reply:Here goes.", "completed"};
        // With a stop event the unclosed reply falls back to the raw text, tag and all. The rows
        // without a stop event take another path that strips the tag and adds replyCutOff.
        QTest::newRow("max tokens without a revision")
            << "<reply>Long reply" << maxTokens << true << QStringList{"reply:<reply>Long reply", "completed"};
        QTest::newRow("only the first reply counts")
            << "<reply>One</reply><reply>Two</reply>" << endTurn << true << QStringList{"reply:One", "completed"};
        // A missing stop event isn't a cut by itself; the reply element was closed and nothing was
        // left open.
        QTest::newRow("ended without a stop event")
            << "<reply>Fine.</reply>" << std::optional<QString>() << false << QStringList{"reply:Fine.", "completed"};
        // Without a stop event the reply was cut: what arrived of it, never a
        // tag, and the cut told.
        QTest::newRow("cut inside the reply")
            << "<reply>Say what the counting taught you," << std::optional<QString>() << false
            << QStringList{"reply:Say what the counting taught you,", "replyCutOff", "completed"};
        // The start of a closing tag at the end of the text is markup that hadn't fully arrived,
        // so "</rep" is removed from the reply.
        QTest::newRow("cut inside the closing tag")
            << "<reply>Half a thought.</rep" << std::optional<QString>() << false
            << QStringList{"reply:Half a thought.", "replyCutOff", "completed"};
        QTest::newRow("cut in plain text") << "Just talk" << std::optional<QString>() << false
                                           << QStringList{"reply:Just talk", "replyCutOff", "completed"};
        QTest::newRow("cut inside a revision")
            << "<reply>Here goes.</reply><revision paragraphs=\"2\">Half a" << std::optional<QString>() << false
            << QStringList{"reply:Here goes.", "cutOff", "completed"};
        // The reply is what stood before the revision tag, trimmed. The cut is reported once, as
        // the revision's, with no replyCutOff beside it.
        QTest::newRow("cut inside a revision before the reply closed")
            << "<reply>Here goes <revision paragraphs=\"2\">Half a" << std::optional<QString>() << false
            << QStringList{"reply:Here goes", "cutOff", "completed"};
        QTest::newRow("cut before any text")
            << "" << std::optional<QString>() << false << QStringList{"replyCutOff", "completed"};
        // The emoji takes two UTF-16 units in a QString, so offsets counted in characters would
        // cut these elements in the wrong place.
        QTest::newRow("non-BMP text") << "<reply>\U0001F600 ok</reply><revision after=\"1\">\U0001F600</revision>"
                                      << endTurn << true
                                      << QStringList{"reply:\U0001F600 ok", "scope:after:1", "revision:\U0001F600",
                                                     "completed"};
    }

    // Every cut of the reply gives the same events, and the deltas carry the
    // whole text.
    void replyEvents()
    {
        QFETCH(QString, reply);
        QFETCH(std::optional<QString>, stopReason);
        QFETCH(bool, withStop);
        QFETCH(QStringList, expected);
        // The parser keeps state between events, so each split gets a new one. A tag may be
        // divided anywhere, and the events must not show where.
        for (const QStringList &deltas : everySplit(reply)) {
            const auto partials = runParser(CompositionReplyParser(), deltaEvents(deltas, stopReason, withStop));
            QCOMPARE(described(partials), expected);
            QCOMPARE(deltaText(partials), reply);
        }
    }

    // The reply cut whole, by 1, 4 and 16 characters and at random points,
    // its events read one, three or all at a time: the same events every
    // way, and each delivery's text passed on in one delta.
    void replyEventsInDeliveries_data() { replyEvents_data(); }
    void replyEventsInDeliveries()
    {
        QFETCH(QString, reply);
        QFETCH(std::optional<QString>, stopReason);
        QFETCH(bool, withStop);
        QFETCH(QStringList, expected);
        for (const QStringList &deltas : replyCuts(reply)) {
            const auto events = deltaEvents(deltas, stopReason, withStop);
            // The sizes are one event, three events and the whole stream. The lower bound of 1
            // keeps an empty event list from giving a delivery size of zero, which the division
            // below couldn't take.
            for (const std::size_t perDelivery :
                 {std::size_t(1), std::size_t(3), std::max(events.size(), std::size_t(1))}) {
                const auto partials = readInDeliveries(CompositionReplyParser(), events, perDelivery);
                QCOMPARE(described(partials), expected);
                QCOMPARE(deltaText(partials), reply);
                const auto deltaCount = std::count_if(partials.begin(), partials.end(), [](const auto &partial) {
                    return std::holds_alternative<CompositionReplyPartial::TextDelta>(partial.value);
                });
                // This is the number of deltas divided by the delivery size, rounded up: 5 deltas
                // read 3 at a time give (5 + 2) / 3 = 2 deltas out. Events that follow the text
                // may make up a last delivery of their own, and since that has no text it must add
                // no delta.
                QCOMPARE(std::size_t(deltaCount), (std::size_t(deltas.size()) + perDelivery - 1) / perDelivery);
            }
        }
    }

    // Each delivery passes on its own text and what that text completed,
    // never holding an element back for a later delivery, wherever in the
    // delivery the closing tag came.
    void eachDeliveryPassesOnWhatItCompleted()
    {
        const QString reply = QStringLiteral("<reply>Try this.</reply><revision paragraphs=\"7-8\">One.</revision>");
        // Pieces of at most 6 characters are shorter than either closing tag, so each tag is
        // spread over at least two events.
        for (qsizetype pieceSize = 1; pieceSize <= 6; ++pieceSize) {
            const auto events = deltaEvents(piecesOf(reply, pieceSize), QStringLiteral("end_turn"), false);
            for (std::size_t perDelivery = 2; perDelivery <= 5; ++perDelivery) {
                // One parser serves the whole reply here, because the point is what it remembers
                // from one delivery to the next.
                CompositionReplyParser parser;
                QString arrived;
                for (std::size_t at = 0; at < events.size(); at += perDelivery) {
                    // The last delivery may be shorter than the others, so its length is held to
                    // the events that remain.
                    const auto delivery = std::span(events).subspan(at, std::min(perDelivery, events.size() - at));
                    const qsizetype before = arrived.size();
                    // An event without text adds nothing to what has arrived, so a delivery may
                    // leave the text as it was.
                    for (const AnthropicStreamEvent &event : delivery)
                        arrived += event.asTextDelta() ? event.asTextDelta()->text : QString();
                    const auto partials = parser.read(delivery);
                    // True for the one delivery in which the tag became complete, even if the tag
                    // began earlier. With pieces of 5 read two at a time, deliveries end at 10, 20
                    // and 30 characters; "</reply>" covers 16 to 24, so it begins in the second
                    // delivery and counts for the third.
                    const auto closedHere = [&](const QString &tag) {
                        return arrived.contains(tag) && !arrived.first(before).contains(tag);
                    };
                    QStringList completed;
                    if (closedHere(QStringLiteral("</reply>")))
                        completed << QStringLiteral("reply:Try this.");
                    if (closedHere(QStringLiteral("</revision>")))
                        completed << QStringLiteral("scope:7-8") << QStringLiteral("revision:One.");
                    // If no tag was completed, both lists are empty, so this also catches an
                    // element sent too early or twice.
                    QCOMPARE(described(partials), completed);
                    // The delta has to be the first event of its delivery, ahead of the elements
                    // its text completed. A delivery without text has no delta to look at.
                    if (before < arrived.size())
                        QCOMPARE(std::get<CompositionReplyPartial::TextDelta>(partials.front().value).text,
                                 arrived.sliced(before));
                }
                QCOMPARE(arrived, reply);
                // Everything else was already passed on, so finish() adds only the completion.
                // Both elements are closed, so the missing stop event reports no cut.
                QCOMPARE(described(parser.finish()), QStringList{QStringLiteral("completed")});
            }
        }
    }

    // The same reply through the fake server, its event stream cut at every
    // byte: the same events each time.
    void replyThroughServerAtEveryByte()
    {
        const QString reply =
            QStringLiteral("<reply>Tr\u00E9s bien.</reply><revision after=\"1\">Na\u00EFve.</revision>");
        // The text is divided after 20 characters, which is inside the closing tag: the first
        // delta ends in "</r". Every stream below therefore has a divided tag as well as a divided
        // byte stream.
        const QByteArray stream = streamWithStop({reply.first(20), reply.sliced(20)}, QStringLiteral("end_turn"));
        ApiClientHarness harness;
        Service service(harness.client);
        // Running from 1 to size - 1 keeps both chunks non-empty. The accented letters take two
        // bytes each in UTF-8, so a cut can fall inside a character, and bytes have to be held
        // until the character is whole.
        for (qsizetype at = 1; at < stream.size(); ++at) {
            harness.server.enqueue(ScriptedReply::eventStream({stream.first(at), stream.sliced(at)}));
            // Each stream is drained before the next reply is queued, so one service and one
            // server can serve all the cuts in turn.
            auto partials = drainPartials(*service.streamReply(ConversationRequest{}));
            QCOMPARE(described(partials),
                     QStringList({QStringLiteral("reply:Tr\u00E9s bien."), QStringLiteral("scope:after:1"),
                                  QStringLiteral("revision:Na\u00EFve."), QStringLiteral("completed")}));
        }
    }

    // The command-line tool exits cleanly before its result line: the reply
    // was cut, so what arrived comes without its tag and the cut is told;
    // output it cannot read at all fails as unreadable.
    void commandLineEndings_data()
    {
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("unreadable");
        // The newline that ends the record is a separate ordinary literal, because a raw string
        // would keep the backslash and the n as two characters. The reply inside is left open, and
        // no result line follows.
        const QByteArray line =
            R"({"type":"stream_event","event":{"type":"content_block_delta","index":0,"delta":{"type":"text_delta","text":"<reply>Say what the counting taught you,"}}})"
            "\n";
        QTest::newRow("cut before the result line")
            << line << QStringList{"reply:Say what the counting taught you,", "replyCutOff", "completed"} << false;
        QTest::newRow("random bytes") << QByteArray("\x01\xfe\x7f\x80garbage\n\x02") << QStringList{} << true;
    }
    void commandLineEndings()
    {
        QFETCH(QByteArray, output);
        QFETCH(QStringList, expected);
        QFETCH(bool, unreadable);
        FakeClaude fake;
        // Both rows exit with 0, so the difference between a cut reply and an unreadable one has
        // to come from the output and not from the exit code.
        fake.print(output).exitWith(0);
        ApiClientHarness harness;
        // Clears any stored choice of transport, so that a preference can't decide the route; the
        // run count at the end confirms that the tool was used.
        harness.preferences.remove(QString::fromLatin1(llmTransportPreferenceKey));
        harness.client.setCommandLineRoute(std::make_unique<ClaudeCLITransport>(fake.setup()));
        Service service(harness.client);
        auto stream = service.streamReply(ConversationRequest{});
        const auto partials = drainPartials(*stream);
        QCOMPARE(described(partials), expected);
        // A cut reply is told through the events and leaves no error, while unreadable output
        // leaves an error and no events. The error can be asked for once the stream has been
        // drained.
        QCOMPARE(stream->error().has_value(), unreadable);
        if (unreadable)
            QCOMPARE(stream->error()->kind(), LLMError::Kind::decodingFailed);
        // Exactly one run also means that the failure isn't retried.
        QCOMPARE(fake.runs().size(), 1);
    }

    // A failure ends the stream with the client's error after what came.
    void errorAfterSomeText()
    {
        ApiClientHarness harness;
        // The error arrives in the middle of an open stream that had already started well, so it
        // can't be recognised from the HTTP response alone.
        harness.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart() + StreamEvents::textDelta(QStringLiteral("<reply>Half")) +
             StreamEvents::error(QStringLiteral("overloaded_error"), QStringLiteral("Overloaded"))}));
        Service service(harness.client);
        auto stream = service.streamReply(ConversationRequest{});
        const auto partials = drainPartials(*stream);
        QCOMPARE(deltaText(partials), QStringLiteral("<reply>Half"));
        // After an error the parser's closing events are left out: no reply, no replyCutOff and no
        // completed. A consumer therefore can't wait for completed alone and has to check error()
        // when the stream ends.
        QVERIFY(described(partials).isEmpty());
        QVERIFY(stream->error());
        QCOMPARE(stream->error()->kind(), LLMError::Kind::overloaded);
    }

    void parseIntent_data()
    {
        // An empty optional means that no usable intent was found.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<std::optional<QString>>("expected");
        using O = std::optional<QString>;
        // The full stop is removed so that the phrase can stand inside another sentence.
        QTest::newRow("element with full stop") << "<intent>cut ~125 words while keeping the theory.</intent>"
                                                << O("cut ~125 words while keeping the theory");
        QTest::newRow("quotes") << "<intent> \u201Ctighten the opening\u201D </intent>" << O("tighten the opening");
        QTest::newRow("none in lower case") << "<intent>none</intent>" << O();
        // An intent has to fit on one line; a longer answer is refused, not joined or cut at the
        // break.
        QTest::newRow("two lines") << "<intent>cut this\nand that</intent>" << O();
        // If the closing tag is missing, the text after the opening tag is taken, and the words
        // before it are dropped.
        QTest::newRow("unclosed element") << "Sure. <intent>merge the two examples" << O("merge the two examples");
        QTest::newRow("no element") << "\"shorten the close\"" << O("shorten the close");
        // The emptiness test has to come after the trimming: " . " looks like text until its
        // spaces and full stop are gone.
        QTest::newRow("empty") << "<intent> . </intent>" << O();
        // The limit of 160 is inclusive, and the next row shows that a longer intent is refused
        // whole and not shortened.
        QTest::newRow("160 characters") << "<intent>" + QString(160, u'a') + "</intent>" << O(QString(160, u'a'));
        QTest::newRow("161 characters") << "<intent>" + QString(161, u'a') + "</intent>" << O();
    }

    void parseIntent()
    {
        QFETCH(QString, answer);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(Service::parseIntent(answer), expected);
    }

    void redraftIntentRequest()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::message(QStringLiteral("<intent>cut the second example.</intent>")));
        Service service(harness.client);
        // The excerpt is one character over the 300 that the message keeps, so the expected text
        // below has 300, with nothing to mark the cut.
        const std::vector<Turn> turns{writer(QStringLiteral("Too long?"), QString(301, u'x')),
                                      mentor(QStringLiteral("Yes, cut the second example."))};
        const auto future =
            service.inferRedraftIntent(WritingType::coverLetter, QStringLiteral("\u00B62\u20133"), turns);
        // The answer arrives asynchronously, so the future must have finished before its result is
        // read.
        QVERIFY(awaitFuture(future));
        QCOMPARE(future.result(), std::optional(QStringLiteral("cut the second example")));
        // This transcript is more compact than the one in userMessage(): the label is just
        // "flagged", and the excerpt and the note share one line.
        const QString user = QStringLiteral("Writing type: Cover Letter\nPart to redraft: \u00B62\u20133\n\nRecent "
                                            "conversation:\n[WRITER \u00B7 flagged] \"") +
            QString(300, u'x') + QStringLiteral("\" Too long?\n[MENTOR] Yes, cut the second example.");
        // The expected system prompt comes from a request with another type and no content, so the
        // comparison also shows that the prompt is the same for both; what varies goes in the user
        // message. The answer is one short phrase, hence the low limit of 120 tokens.
        QCOMPARE(harness.server.requests().front().jsonBody(),
                 wholeBody(120, Service::buildIntentRequest(WritingType::note, {}, {}).system()->front().text, user));
        // An empty conversation gets an explicit "(none)", so the heading is never left without
        // anything under it.
        QVERIFY(Service::intentUserMessage(WritingType::note, QStringLiteral("the close"), {})
                    .endsWith(QStringLiteral("Recent conversation:\n(none)")));
    }
};

// Runs the class under a QCoreApplication, which provides the event loop without needing a
// display. The moc include has to stay after the class, because Q_OBJECT is used in a .cpp file
// and the moc code needs the full definition.
QTEST_GUILESS_MAIN(TestConversation)
#include "tst_conversation.moc"
