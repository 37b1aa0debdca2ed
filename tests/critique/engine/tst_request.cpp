/*
 * Fixes the exact request that CritiqueService sends for a reading, from the system prompt to
 * token limits and cache marks. A Request is filled in field by field; userMessage() turns it into
 * a main text holding the draft and a tail with what varies between readings, and buildRequest()
 * wraps both with the system prompt. Two tests compare the whole JSON body, so an added or missing
 * key fails them. The others look at one part each: section readings, finding ceilings, blank
 * fields, the word limit line and the system text. Because wording is compared literally, a change
 * to a prompt has to be made here too.
 */
#include "critique/engine/CritiqueBriefContext.h"
#include "critique/engine/CritiqueService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

using namespace scrivet;
using Request = CritiqueService::Request;

namespace {

// Builds the JSON expected for one text block. A cached block without a ttl still carries
// cache_control, with the type alone; an uncached one has no such key at all, and the comparison
// tells these apart.
QJsonObject block(const QString &text, std::optional<QString> ttl = std::nullopt, bool cached = true)
{
    QJsonObject object{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}};
    if (cached) {
        QJsonObject cache{{QStringLiteral("type"), QStringLiteral("ephemeral")}};
        if (ttl)
            cache.insert(QStringLiteral("ttl"), *ttl);
        object.insert(QStringLiteral("cache_control"), cache);
    }
    return object;
}

QJsonObject turn(const QString &role, const QJsonArray &content)
{
    return {{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

// Parses the encoded request back into an object, so the comparison covers keys and values but not
// the order of keys or the white space.
QJsonObject requestBody(const AnthropicRequest &request)
{
    return QJsonDocument::fromJson(request.encoded()).object();
}

// Joins exactly n words with single spaces, so a row can sit right on a word count threshold.
QString words(int n)
{
    QStringList list;
    for (int i = 0; i < n; ++i)
        list.append(QStringLiteral("word"));
    return list.join(u' ');
}

// A body of `count` paragraphs of `each` words, with one note definition.
QString paragraphs(int count, int each = 3)
{
    QStringList list;
    for (int i = 0; i < count; ++i)
        list.append(words(each));
    // The definition adds a block to the text that must not count: paragraphs(15) has 16 blocks
    // but is a piece of 15 paragraphs.
    list.append(QStringLiteral("[^n]: A note that is not a paragraph."));
    return list.join(QStringLiteral("\n\n"));
}

// Counts as 9 words: 4 in the first sentence and 5 in the second. The opening title, the marker
// and the note definition add nothing.
const QString paperBody = QStringLiteral(
    "# The Port\n\nLedgers shaped the port.[^1]\n\nThe archive holds 412 entries.\n\n[^1]: Harwood, Ledgers, 14.");
// The form paperBody takes inside the request: the note moves under the paragraph that cites it,
// and its definition is no longer printed as a paragraph.
const QString paperDraft = QStringLiteral(
    "[\u00b60] # The Port\n\n[\u00b61] Ledgers shaped the port.[^1]\n[Note 1, cited here: Harwood, Ledgers, 14.]\n\n"
    "[\u00b62] The archive holds 412 entries.");

} // namespace

class tst_request : public QObject {
    Q_OBJECT

private slots:
    // Sets nearly every option of a paper at once, so that the order of the lines in the main text
    // is fixed along with their wording.
    void academicPaperWhole()
    {
        Request request;
        request.writingType = WritingType::academicPaper;
        request.draftBody = paperBody;
        // The padding has to be trimmed away before the objective is printed.
        request.objective = QStringLiteral("  Win the prize ");
        // Holds only line breaks, so the main text expected below has no line for the recipient.
        request.recipientContext = QStringLiteral("\n\n");
        request.briefContext = QStringLiteral("  The brief.  ");
        request.wordLimit = 500;
        request.rubricCriteria = {{QStringLiteral("c1"), QStringLiteral("Thesis \"Main\"")}};
        request.rubricLevels = {QStringLiteral("Strong"), QStringLiteral("Weak")};
        request.includeMechanics = true;
        // With 9 words counted against a limit of 500, the headroom is 491. The limit also brings
        // in the line on cut candidates, and the mechanics option adds its own line before the
        // draft.
        const QString main =
            QStringLiteral("Writing type: Academic Paper\n"
                           "Stated objective: Win the prize\n"
                           "Word limit: 500. Current count: 9 (body and headings, each table cell counted; "
                           "notes and front matter excluded). 491 words of headroom.\n"
                           "One of the findings is the cut-candidates finding the word-limit rule reserves.\n"
                           "\n"
                           "Rubric criteria \u2014 emit <rubric> with one <criterion> for each, in this order:\n"
                           "- id=\"c1\" name=\"Thesis \"Main\"\"\n"
                           "Levels, best to worst (use exactly these): Strong | Weak\n"
                           "\n"
                           "The grammar & citation check is on: include the <mechanics> section.\n"
                           "\n"
                           "Draft:\n\"\"\"\n") +
            paperDraft + QStringLiteral("\n\"\"\"");
        // The token limit is 8000 for a short paper plus 4000 for the mechanics section. The brief
        // goes first as a user turn of its own, and the short assistant reply keeps the roles
        // alternating before the main turn. The system prompt and the brief are cached with a
        // one-hour ttl, the main text without a stated ttl, and the reply is not cached.
        const QJsonObject expected{
            {QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
            {QStringLiteral("max_tokens"), 12000},
            {QStringLiteral("system"), QJsonArray{block(CritiqueService::systemPrompt(request), QStringLiteral("1h"))}},
            {QStringLiteral("messages"),
             QJsonArray{turn(QStringLiteral("user"), {block(QStringLiteral("The brief."), QStringLiteral("1h"))}),
                        turn(QStringLiteral("assistant"), {block(QStringLiteral("Acknowledged."), {}, false)}),
                        turn(QStringLiteral("user"), {block(main)})}},
            {QStringLiteral("stream"), true},
        };
        QCOMPARE(requestBody(CritiqueService::buildRequest(request)), expected);
        QCOMPARE(requestBody(CritiqueService::buildRequest(request))[u"messages"].toArray().first()[u"role"].toString(),
                 QStringLiteral("user"));
    }

    // The counterpart for another writing type: no brief, no limit, no rubric, but a piece long
    // enough for the raised ceiling and a discussion that fills the tail.
    void longEssayWhole()
    {
        Request request;
        request.writingType = WritingType::personalEssay;
        request.draftBody = paragraphs(15);
        // Only white space, so there must be no brief turn and no assistant reply; the messages
        // array below holds a single user turn.
        request.briefContext = QStringLiteral(" \n ");
        // The discussion counts paragraphs from 1, as the writer does; the
        // request counts them from 0, so the last paragraph is ¶14 there.
        request.recentDiscussion = QStringLiteral("  We agreed to keep the ending, \u00b615.  ");
        QStringList numbered;
        for (int i = 0; i < 15; ++i)
            numbered.append(QStringLiteral("[\u00b6%1] word word word").arg(i));
        // No paragraph of the generated body cites n, so the note comes at the end, marked as
        // uncited, and without a number.
        numbered.append(QStringLiteral("[Note n, not cited in the body: A note that is not a paragraph.]"));
        const QString main =
            QStringLiteral("Writing type: Personal Essay\n"
                           "This is a long piece (15 paragraphs): for not_yet or close, give 3 to 8 findings.\n"
                           "\n"
                           "Draft:\n\"\"\"\n") +
            numbered.join(QStringLiteral("\n\n")) + QStringLiteral("\n\"\"\"");
        // The writer's ¶15 has become ¶14 to agree with the labels printed in the draft. The
        // surrounding spaces are gone as well.
        const QString tail = QStringLiteral(
            "\nRecent Discussion (honor positions the writer stated and recommendations Scrivet already gave \u2014 "
            "name disagreements explicitly if you disagree):\nWe agreed to keep the ending, \u00b614.");
        // The tail is a separate block without a cache mark, so a new discussion leaves the cached
        // main block before it unchanged.
        const QJsonObject expected{
            {QStringLiteral("model"), QStringLiteral("claude-opus-4-7")},
            {QStringLiteral("max_tokens"), 8000},
            {QStringLiteral("system"), QJsonArray{block(CritiqueService::systemPrompt(request))}},
            {QStringLiteral("messages"),
             QJsonArray{turn(QStringLiteral("user"), {block(main), block(tail, {}, false)})}},
            {QStringLiteral("stream"), true},
        };
        QCOMPARE(requestBody(CritiqueService::buildRequest(request)), expected);
    }

    // A section reading sends the whole draft as usual and puts the narrower instructions in the
    // tail. The first half covers a titled section of several paragraphs with a rubric and a prior
    // reading; the second changes the same request to reach the remaining branches.
    void sectionReading()
    {
        Request request;
        request.writingType = WritingType::academicPaper;
        request.draftBody = QStringLiteral("Intro words here.\n\n# Methods\n\nWe counted ledgers.\n\nThen more.");
        // Covers the paragraphs from the heading to the last one, both ends included. They hold 1
        // + 3 + 2 = 6 words, the figure the findings line below must give; this heading is not the
        // paper's title, so it counts.
        request.sectionScope = CritiqueSectionScope{QStringLiteral("  Methods "), 1, 3};
        // Blank, so the block expected below has no line about the budget.
        request.sectionBudgetLine = QStringLiteral("   ");
        request.rubricCriteria = {{QStringLiteral("c1"), QStringLiteral("Thesis")}};
        request.rubricLevels = {QStringLiteral("Strong")};
        // A prior reading given together with a section makes the tail carry two blocks, which
        // pins down their order.
        request.anchor = CritiqueAnchor{QStringLiteral("Central argument as the reader hears it: ledgers."),
                                        {QStringLiteral("The method is thin.")},
                                        {},
                                        {}};
        // The complete block for this case. The title is trimmed, and the span is repeated in
        // every instruction that asks for a paragraph number. The line on the rubric is there
        // because criteria and levels are both set, and there is none on cut candidates because no
        // word limit is.
        const QString block = QStringLiteral(
            "Section reading. Read the whole paper for context, but report only on \u00b61\u2013\u00b63 (Methods). "
            "Findings, confirmations and mechanics must anchor inside that span; the verdict judges whether this "
            "section does its job in the paper (and against its section budget and the rubric criteria that apply to "
            "it).\n"
            "This block takes precedence over the finding counts, the cut-candidates reservation, and the rubric "
            "instruction given with the draft above. Keep the output format and its order.\n"
            "- <readiness>: whether this section does its job in the paper. ready means the section needs nothing "
            "structural or argumentative; close means one issue stands between it and ready.\n"
            "- <central_argument>: what this section argues as the grader hears it, and the job it does in the "
            "paper's argument.\n"
            "- <opening_hook>: how the section opens: whether its first paragraphs earn the grader's attention and "
            "set up what follows.\n"
            "- <disengagement>: \"paragraph N: reason\" with N inside \u00b61\u2013\u00b63, where attention drops "
            "within this section; or \"none\".\n"
            "- <recipient_simulation>: the recipient's response to this section, read in the context of the whole "
            "paper.\n"
            "- <findings>: this section runs 6 words. For not_yet or close, give at most 3 findings, fewer when fewer "
            "earn their place; do not pad. For ready, 0 to 2 optional touches. Every paragraph attribute is a \u00b6 "
            "number inside \u00b61\u2013\u00b63. A problem elsewhere in the paper belongs here only through what it "
            "does to this section; anchor it at the \u00b6 in this section where the grader feels it.\n"
            "- <rubric>: a <criterion> only for the listed criteria this section bears on, in the listed order; leave "
            "the rest out. Each level judges this section's contribution to that criterion. If no criterion applies, "
            "emit <rubric></rubric>.\n"
            "- <confirmations>: 1 to 3, each anchored inside \u00b61\u2013\u00b63.\n"
            "- <full_critique>: shorter than a whole-paper letter: 1 to 2 paragraphs about this section and its "
            "place in the paper.");
        QCOMPARE(CritiqueService::sectionBlock(request), block);
        const auto [main, tail] = CritiqueService::userMessage(request);
        // The section block comes first and the re-reading block follows after a blank line.
        QCOMPARE(tail, block + QStringLiteral("\n\n") + CritiqueAnchor::rereadingBlock(*request.anchor));
        // A paper without a limit says so outright, and the main text then has no mention of cut
        // candidates.
        QVERIFY(main.contains(QStringLiteral("No word limit is set.")));
        QVERIFY(!main.contains(QStringLiteral("cut-candidates")));
        const QJsonObject json = requestBody(CritiqueService::buildRequest(request));
        QCOMPARE(json[u"max_tokens"].toInt(), 8000);
        // Takes the last message because that is where the draft goes; a request with a brief has
        // two turns before it.
        const QJsonArray content = json[u"messages"].toArray().last()[u"content"].toArray();
        QCOMPARE(content.size(), 2);
        // Comparing the whole object also proves that the tail has no cache_control key.
        QCOMPARE(content[1].toObject(),
                 (QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), tail}}));

        // A blank title names the range alone; one paragraph is its label alone.
        request.sectionScope = CritiqueSectionScope{QStringLiteral(" "), 2, 2};
        // A budget line that is not blank is quoted in the block and followed by the instruction
        // to weigh the findings against it.
        request.sectionBudgetLine = QStringLiteral("Budget: 300 words.");
        // The criteria stay set, but without levels there is nothing to grade by, so both the
        // rubric line and the words about rubric criteria must disappear.
        request.rubricLevels.clear();
        // Setting a limit brings in the line on cut candidates, now confined to the section's own
        // span.
        request.wordLimit = 100;
        const QString single = *CritiqueService::sectionBlock(request);
        QVERIFY(single.startsWith(QStringLiteral("Section reading. Read the whole paper for context, but report only "
                                                 "on \u00b62. Findings")));
        QVERIFY(single.contains(QStringLiteral("in the paper (and against its section budget).")));
        QVERIFY(
            single.contains(QStringLiteral("\n- Budget: 300 words. Weigh the findings and the verdict against it.\n")));
        QVERIFY(single.contains(QStringLiteral("\n- Cut candidates: reserve a finding for them only if this section "
                                               "spends words that do not earn their place; name them inside \u00b62 "
                                               "with a rough count.\n")));
        QVERIFY(!single.contains(QStringLiteral("<rubric>")));
    }

    // Each row gives a draft with the highest number of findings, the token limit and the sentence
    // that announces the ceiling. An empty sentence means the ceiling is the ordinary one and is
    // not announced. Papers are measured in words and the essays here in paragraphs.
    void ceilings_data()
    {
        // The writing type travels as an int, which Qt Test can store without a metatype being
        // declared for the enum, and is cast back in the test.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("mechanics");
        QTest::addColumn<int>("ceiling");
        QTest::addColumn<qint64>("tokens");
        QTest::addColumn<QString>("ceilingLine");
        const int paper = int(WritingType::academicPaper);
        const int essay = int(WritingType::personalEssay);
        // One paragraph below the first step. The definition that paragraphs() appends would make
        // it 15 if it were counted, and the ceiling would then be 8.
        QTest::newRow("14 paragraphs") << essay << paragraphs(14) << false << 6 << qint64(8000) << QString();
        // The mechanics section accounts for 4000 of the 12000 tokens; the raised ceiling of 8
        // adds none.
        QTest::newRow("15 paragraphs") << essay << paragraphs(15) << true << 8 << qint64(12000)
                                       << QStringLiteral("This is a long piece (15 paragraphs): for not_yet or close, "
                                                         "give 3 to 8 findings.");
        QTest::newRow("30 paragraphs") << essay << paragraphs(30) << false << 10 << qint64(8000)
                                       << QStringLiteral("This is a long piece (30 paragraphs)");
        // The word rows fit one finding per 250 words, rounded to the nearest: 1624 / 250 is 6.496
        // and gives 6, while 1625 / 250 is 6.5 and gives 7. From 7 on, the paper is told its
        // ceiling.
        QTest::newRow("1624 words") << paper << words(1624) << false << 6 << qint64(8000) << QString();
        QTest::newRow("1625 words") << paper << words(1625) << false << 7 << qint64(8000)
                                    << QStringLiteral("This paper runs 1625 words: for not_yet or close, give 3 to 7 "
                                                      "findings. The ceiling is room, not a quota \u2014 each finding "
                                                      "must earn its place; do not pad the list to reach it.");
        // Here 2624 / 250 is 10.496, which still gives 10 and the base of 8000 tokens. One more
        // word gives 11, and the base rises to 10000, as the next row shows with 4000 more for
        // mechanics.
        QTest::newRow("2624 words") << paper << words(2624) << false << 10 << qint64(8000)
                                    << QStringLiteral("give 3 to 10 findings");
        QTest::newRow("2625 words") << paper << words(2625) << true << 11 << qint64(14000)
                                    << QStringLiteral("give 3 to 11 findings");
        // The sentence must name 3625, so neither the title nor the writer's own word count line
        // may be added. The ceiling is 15, since 3625 / 250 is 14.5.
        QTest::newRow("title and word-count line not counted")
            << paper << QStringLiteral("# Title\n\n") + words(3625) + QStringLiteral("\n\nWord count: 3625") << false
            << 15 << qint64(10000) << QStringLiteral("This paper runs 3625 words");
        // By the same division 9000 words would give 36, so this row shows the cap at 15.
        QTest::newRow("far above") << paper << words(9000) << false << 15 << qint64(10000)
                                   << QStringLiteral("give 3 to 15 findings");
    }
    void ceilings()
    {
        QFETCH(int, type);
        QFETCH(QString, body);
        QFETCH(bool, mechanics);
        QFETCH(int, ceiling);
        QFETCH(qint64, tokens);
        QFETCH(QString, ceilingLine);
        Request request;
        request.writingType = WritingType(type);
        request.draftBody = body;
        request.includeMechanics = mechanics;
        QCOMPARE(CritiqueService::findingsCeiling(request), ceiling);
        QCOMPARE(CritiqueService::maxTokens(request), tokens);
        const QString main = CritiqueService::userMessage(request).first;
        // The announcing sentence contains "findings.", so its absence shows that no ceiling was
        // stated.
        if (ceilingLine.isEmpty())
            QVERIFY(!main.contains(QStringLiteral("findings.")));
        else
            QVERIFY2(main.contains(ceilingLine), qPrintable(main.left(400)));
        // A section reading of the same draft is held to the section's own ceiling.
        request.sectionScope = CritiqueSectionScope{QStringLiteral("All"), 0, 100};
        // The scope covers the entire draft, its end lying past the last paragraph, and the
        // ceiling is still at most 8 even for the paper of 9000 words.
        QVERIFY(CritiqueService::findingsCeiling(request) <= 8);
        // The larger base that goes with a ceiling above 10 does not apply to a section, so only
        // the mechanics option makes a difference.
        QCOMPARE(CritiqueService::maxTokens(request), qint64(mechanics ? 12000 : 8000));
        // The main text keeps the ceiling sentence of the whole draft. The section block in the
        // tail states that it takes precedence over it, so the two do not conflict.
        QVERIFY(CritiqueService::userMessage(request).first.contains(ceilingLine));
    }

    void studentLineAndBlanks_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("studentLine");
        QTest::newRow("application") << int(WritingType::studentApplication) << true;
        QTest::newRow("assignment") << int(WritingType::studentSchoolAssignment) << true;
        QTest::newRow("paper") << int(WritingType::academicPaper) << false;
        QTest::newRow("letter") << int(WritingType::letter) << false;
    }
    // Fills the optional fields with blanks or with half of what they need and checks that none
    // leaves a stray line behind. Only the student types get the line on numeric scoring, and only
    // the paper gets its word limit printed, although all four requests set one.
    void studentLineAndBlanks()
    {
        QFETCH(int, type);
        QFETCH(bool, studentLine);
        Request request;
        request.writingType = WritingType(type);
        request.draftBody = QStringLiteral("One.");
        request.objective = QStringLiteral("   ");
        request.recipientContext = QStringLiteral("\n");
        request.wordLimit = 10;
        // Criteria without levels: the main text must not mention a rubric at all.
        request.rubricCriteria = {{QStringLiteral("c1"), QStringLiteral("Thesis")}};
        const auto [main, tail] = CritiqueService::userMessage(request);
        QCOMPARE(main.contains(
                     QStringLiteral("\n(This is student work \u2014 apply numeric scoring per the system rules.)\n")),
                 studentLine);
        QVERIFY(!main.contains(QStringLiteral("Stated objective")));
        QVERIFY(!main.contains(QStringLiteral("Recipient context")));
        QVERIFY(!main.contains(QStringLiteral("Rubric")));
        QCOMPARE(main.contains(QStringLiteral("Word limit: 10.")), type == int(WritingType::academicPaper));
        QVERIFY(tail.isEmpty());
        const AnthropicRequest built = CritiqueService::buildRequest(request);
        // With no brief and an empty tail, the request is one user turn with one block; an empty
        // text block must not be sent.
        QCOMPARE(built.messages().size(), std::size_t(1));
        QCOMPARE(built.messages().front().content.size(), std::size_t(1));
    }

    // The rows sit around the limit of 500. Exactly 500 words still counts as within it, with 0
    // words of headroom, and 501 is over by 1. A difference of one takes the singular "word" in
    // both directions.
    void wordLimitLine_data()
    {
        QTest::addColumn<std::optional<qint64>>("limit");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<std::optional<QString>>("status");
        QTest::newRow("no limit") << std::optional<qint64>() << qint64(5) << std::optional<QString>();
        QTest::newRow("one left") << std::optional<qint64>(500) << qint64(499)
                                  << std::optional<QString>(QStringLiteral("1 word of headroom"));
        QTest::newRow("none left") << std::optional<qint64>(500) << qint64(500)
                                   << std::optional<QString>(QStringLiteral("0 words of headroom"));
        QTest::newRow("one over") << std::optional<qint64>(500) << qint64(501)
                                  << std::optional<QString>(QStringLiteral("OVER the limit by 1 word"));
        QTest::newRow("far over") << std::optional<qint64>(500) << qint64(650)
                                  << std::optional<QString>(QStringLiteral("OVER the limit by 150 words"));
    }
    void wordLimitLine()
    {
        QFETCH(std::optional<qint64>, limit);
        QFETCH(qint64, count);
        QFETCH(std::optional<QString>, status);
        const std::optional<QString> line = CritiqueBriefContext::wordLimitLine(limit, count);
        // Without a limit the function returns no line at all, and the line is dereferenced only
        // when a status is expected.
        if (!status)
            QCOMPARE(line, std::nullopt);
        else
            QCOMPARE(*line,
                     QStringLiteral("Word limit: %1. Current count: %2 (body and headings, each table cell "
                                    "counted; notes and front matter excluded). %3.")
                         .arg(QString::number(*limit), QString::number(count), *status));
    }

    // Shows that the system prompt is assembled from parts: a common text, an addendum for papers,
    // and a part for the mechanics check. The common text is taken from a letter and then looked
    // for unchanged in the others, so an edit to the middle of a part does not break this test.
    void systemText()
    {
        Request request;
        request.writingType = WritingType::letter;
        const QString reader = CritiqueService::systemPrompt(request);
        QVERIFY(reader.startsWith(QStringLiteral(
            "You are a thoughtful, perspective-taking reader. Your job is to simulate how a specific recipient will "
            "read and react to a piece of writing \u2014 and to surface what is actually happening underneath the "
            "prose. You are not a grammar checker.\n\nHard rules \u2014 non-negotiable:\n")));
        QVERIFY(reader.endsWith(QStringLiteral("It may refer to findings by number.\n</full_critique>")));
        // Each tag must open on a line of its own and close at the start of one. numeric_score is
        // described in the common text even though a letter is not scored as student work.
        for (const char *tag : {"readiness", "numeric_score", "central_argument", "opening_hook", "disengagement",
                                "recipient_simulation", "findings", "confirmations", "full_critique"}) {
            QVERIFY2(reader.contains(QStringLiteral("\n<%1>\n").arg(QLatin1String(tag))), tag);
            QVERIFY2(reader.contains(QStringLiteral("\n</%1>").arg(QLatin1String(tag))), tag);
        }
        request.writingType = WritingType::academicPaper;
        request.includeMechanics = true;
        const QString all = CritiqueService::systemPrompt(request);
        // The paper's prompt begins with the common text as it stands, so the addendum extends it
        // and replaces nothing.
        QVERIFY(all.startsWith(reader +
                               QStringLiteral("\n\nAcademic paper addendum \u2014 this draft is a graded "
                                              "academic paper.")));
        // Fixes the order and the blank line between the parts: the addendum ends before the
        // mechanics part begins.
        QVERIFY(all.contains(QStringLiteral("if you move one, say why in its evidence.\n\nGrammar & citation check "
                                            "\u2014 the writer turned this on for this reading.")));
        QVERIFY(all.endsWith(QStringLiteral("If there are none, emit <mechanics></mechanics>.")));
        // A note keeps the mechanics option but is no paper, so the addendum must drop out.
        request.writingType = WritingType::note;
        // Cuts the mechanics part out of the paper's prompt and expects it after the common text,
        // word for word. The part therefore must not depend on the writing type, and its heading
        // must not occur earlier in the prompt, since indexOf() finds the first occurrence.
        QCOMPARE(CritiqueService::systemPrompt(request),
                 reader + QStringLiteral("\n\n") + all.mid(all.indexOf(QStringLiteral("Grammar & citation check"))));
    }
};

QTEST_GUILESS_MAIN(tst_request)
#include "tst_request.moc"
