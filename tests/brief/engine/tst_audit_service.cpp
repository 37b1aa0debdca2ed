/*
 * Checks how an audit request is built, then runs one whole audit against a scripted server. The
 * data-driven tests call the service's static functions directly for the token budget, system
 * blocks, user message, paragraph numbers and the record prepared before a reply. The end-to-end
 * test passes the same kind of input through a client, reads the streamed partials back in order
 * and then inspects the JSON the server received. checklistWith supplies numbered requirements and
 * steps, so the counts given to it decide what is sent and what budget results.
 */
#include "brief/engine/RequirementsAuditService.h"
#include "papercheck/core/PaperOutline.h"

#include "ApiClientHarness.h"
#include "brief/engine/RequirementsAuditPartial.h"
#include "core/ReferenceDate.h"
#include "llm/PartialStream.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using namespace Qt::StringLiterals;

using Service = RequirementsAuditService;
using Requirement = BriefChecklist::Requirement;

namespace {

// Ids run R1, R2 and so on, and steps are named Step 1, Step 2, so expected messages can be
// written out by hand. The closing false marks a requirement as not being about formatting.
// Formatting requirements are left out of an audit, so true here would change the budgets and
// messages expected below.
BriefChecklist checklistWith(int requirements, int chainSteps)
{
    BriefChecklist checklist;
    for (int i = 0; i < requirements; ++i)
        checklist.requirements.push_back({u"R%1"_s.arg(i + 1), u"Argument"_s, u"Do %1."_s.arg(i + 1), false});
    for (int i = 0; i < chainSteps; ++i)
        checklist.traceabilityChain.append(u"Step %1"_s.arg(i + 1));
    return checklist;
}

// A fixed UTC time handed to the service as the request time, so createdAt can be compared exactly
// instead of against a clock.
const QDateTime requestedAt(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());

} // namespace

class TestAuditService : public QObject {
    Q_OBJECT

private slots:
    // The budget is 800, plus 60 for each requirement sent and 40 for each link, where n steps
    // make n - 1 links. Ten requirements and four steps give 800 + 600 + 120 = 1520. Sixty
    // requirements and 201 steps would give 800 + 3600 + 8000 = 12400, which is held to 12000.
    // With 61 requirements none is sent, so only the base of 800 remains.
    void tokenBudgets_data()
    {
        QTest::addColumn<int>("requirements");
        QTest::addColumn<int>("chainSteps");
        QTest::addColumn<qint64>("maxTokens");
        QTest::newRow("nothing, one step") << 0 << 1 << qint64(800);
        QTest::newRow("10 requirements, 4 steps") << 10 << 4 << qint64(1520);
        QTest::newRow("60 requirements, 201 steps") << 60 << 201 << qint64(12000);
        QTest::newRow("61 ungoverned sends none") << 61 << 0 << qint64(800);
    }

    void tokenBudgets()
    {
        QFETCH(int, requirements);
        QFETCH(int, chainSteps);
        const AnthropicRequest request = Service::makeRequest({u"Body"_s, checklistWith(requirements, chainSteps), {}});
        QTEST(request.maxTokens(), "maxTokens");
        QCOMPARE(request.model(), u"claude-opus-4-7"_s);
        QVERIFY(request.stream);
        QVERIFY(!request.thinking && !request.outputConfig && !request.fallbacks && request.betas.isEmpty() &&
                !request.timeout);
        QCOMPARE(request.messages().size(), 1u);
        // The user message carries no cache mark; only the system blocks are marked, as
        // systemBlocks checks.
        QVERIFY(!request.messages()[0].content[0].cacheControl);
    }

    // A brief made only of whitespace counts as no brief. Otherwise the outer blank lines and
    // spaces are trimmed before the text is set between the brief tags.
    void systemBlocks_data()
    {
        QTest::addColumn<std::optional<QString>>("briefText");
        QTest::addColumn<std::optional<QString>>("briefBlock");
        QTest::newRow("no brief") << std::optional<QString>() << std::optional<QString>();
        QTest::newRow("blank brief") << std::optional(u" \n\t\n"_s) << std::optional<QString>();
        QTest::newRow("brief with blank lines")
            << std::optional(u"\n\n  Write 2,000 words.\n\n"_s)
            << std::optional(u"The assignment brief (guidance, rubric, and any reference material the writer "
                             "attached). Read requirements in its terms.\n\n<brief>\nWrite 2,000 words.\n</brief>"_s);
    }

    void systemBlocks()
    {
        QFETCH(std::optional<QString>, briefText);
        QFETCH(std::optional<QString>, briefBlock);
        QCOMPARE(Service::briefBlock(briefText), briefBlock);
        const AnthropicRequest request = Service::makeRequest({u"Body"_s, checklistWith(1, 0), briefText});
        const std::vector<AnthropicContentBlock> &system = *request.system();
        // The brief decides the cache lifetime of both blocks: with one, the prompt and the brief
        // both ask for 1h; without one, the prompt is still cached but names no lifetime.
        const std::optional<QString> ttl = briefBlock ? std::optional(u"1h"_s) : std::nullopt;
        // The size comes first because a failed QCOMPARE leaves the function, which keeps
        // system[1] from being read when it does not exist.
        QCOMPARE(system.size(), briefBlock ? 2u : 1u);
        QCOMPARE(system[0].text, Service::auditPrompt());
        QCOMPARE(system[0].cacheControl, (AnthropicContentBlock::CacheControl{u"ephemeral"_s, ttl}));
        if (briefBlock) {
            QCOMPARE(system[1].text, *briefBlock);
            QCOMPARE(system[1].cacheControl, (AnthropicContentBlock::CacheControl{u"ephemeral"_s, ttl}));
        }
    }

    // The line count and the sampled lines pin the layout of the prompt, so adding or removing a
    // line there means updating the numbers here.
    void auditPrompt()
    {
        const QStringList lines = Service::auditPrompt().split(u'\n');
        QCOMPARE(lines.size(), 31);
        QCOMPARE(lines[4], u"Requirement status \u2014 exactly one of:"_s);
        QCOMPARE(lines[21],
                 u"<requirement id=\"ID\" status=\"met|thin|missing\" paragraphs=\"N, N\">One line: where "
                 "the paper does it, or what is absent.</requirement>"_s);
        QVERIFY(!Service::auditPrompt().endsWith(u'\n'));
    }

    void userMessages_data()
    {
        QTest::addColumn<BriefChecklist>("checklist");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");

        // A single step forms no link, so the chain is reported as none even though the checklist
        // has one entry.
        QTest::newRow("nothing selected, one step")
            << checklistWith(0, 1) << u"Only."_s
            << u"Requirements: none. Emit no <requirement> elements.\n\nTraceability chain: none. Emit no <link> "
               "elements.\n\nPaper:\n\"\"\"\n[\u00B60] Only.\n\"\"\""_s;

        BriefChecklist multiline = checklistWith(0, 3);
        // Each line break in R1's text, \n or \r\n, becomes one space so the requirement stays on
        // its own list line. F1 is a formatting requirement and is left out. In the paper, a
        // single line break stays inside its paragraph and a run of blank lines separates only
        // once.
        multiline.requirements = {{u"R1"_s, u"Evidence"_s, u"Cite\nsources\r\nwell."_s, false},
                                  {u"F1"_s, u"Format"_s, u"Double spacing."_s, true}};
        QTest::newRow("a requirement on one line, chain from 1, paper from 0")
            << multiline << u"# Title\r\n\r\nFirst\nline.\n\n\n\n  Second.  "_s
            << u"Requirements (id \u00B7 group \u00B7 text):\n- R1 \u00B7 Evidence \u00B7 Cite sources well.\n\n"
               "Traceability chain, first to last:\n1. Step 1\n2. Step 2\n3. Step 3\n\nLinks to audit:\n"
               "- from=\"Step 1\" to=\"Step 2\"\n- from=\"Step 2\" to=\"Step 3\"\n\nPaper:\n\"\"\"\n"
               "[\u00B60] # Title\n\n[\u00B61] First\nline.\n\n[\u00B62] Second.\n\"\"\""_s;

        BriefChecklist formattingOnly = checklistWith(0, 2);
        formattingOnly.requirements = {{u"F1"_s, u"Format"_s, u"Double spacing."_s, true}};
        QTest::newRow("only formatting, two steps")
            << formattingOnly << QString()
            << u"Requirements: none. Emit no <requirement> elements.\n\nTraceability chain, first to last:\n"
               "1. Step 1\n2. Step 2\n\nLinks to audit:\n- from=\"Step 1\" to=\"Step 2\"\n\nPaper:\n\"\"\"\n\n\"\"\""_s;
    }

    void userMessages()
    {
        QFETCH(BriefChecklist, checklist);
        QFETCH(QString, body);
        QTEST(Service::userMessage({body, checklist, {}}), "message");
    }

    // The blank line must be recognised in \r\n text too; otherwise One. and Two. would share a
    // number and later citations would point at the wrong paragraph.
    void windowsLineEndingsNumberTheSameParagraphs()
    {
        QCOMPARE(Service::numberedPaper(u"One.\r\n\r\nTwo.\r\nMore."_s),
                 Service::numberedPaper(u"One.\n\nTwo.\nMore."_s));
    }

    // A block of only spaces and tabs takes no number, while a footnote definition does. Numbers
    // must equal the indexes of PaperOutline::splitParagraphs, so paragraph 2 here is its element
    // 2, with the no-break space trimmed in both.
    void paragraphNumbersAreTheOutlines()
    {
        const QString body = u"# Title\n\n \t\n\nOne.\n\n\nTwo.\u00A0\n\n[^1]: A note."_s;
        QCOMPARE(Service::numberedPaper(body),
                 u"[\u00B60] # Title\n\n[\u00B61] One.\n\n[\u00B62] Two.\n\n[\u00B63] [^1]: A note."_s);
        QCOMPARE(PaperOutline::splitParagraphs(body).at(2), u"Two."_s);
    }

    // An audit needs one requirement that is not about formatting, or two steps to form a link. A
    // list of 61 requirements still qualifies, although none of them is sent.
    void auditable_data()
    {
        QTest::addColumn<BriefChecklist>("checklist");
        QTest::addColumn<bool>("auditable");
        QTest::newRow("empty") << BriefChecklist() << false;
        QTest::newRow("one step") << checklistWith(0, 1) << false;
        QTest::newRow("two steps") << checklistWith(0, 2) << true;
        QTest::newRow("one requirement") << checklistWith(1, 0) << true;
        BriefChecklist formatting;
        formatting.requirements = {{u"F1"_s, u"Format"_s, u"Margins."_s, true}};
        QTest::newRow("only formatting") << formatting << false;
        QTest::newRow("61 ungoverned") << checklistWith(61, 0) << true;
    }

    void auditable()
    {
        QFETCH(BriefChecklist, checklist);
        QTEST(Service::canAudit(checklist), "auditable");
    }

    // Past 60, the requirements are dropped as a whole, not cut to the first 60, and their count
    // is kept in skippedRequirementCount. With three requirements that field is unset, not 0.
    void preparedAudit()
    {
        const RequirementsAudit audit = Service::preparedAudit({u"Body"_s, checklistWith(61, 3), {}}, requestedAt);
        QVERIFY(audit.requirements.empty());
        QCOMPARE(audit.skippedRequirementCount, 61);
        QCOMPARE(audit.chain.size(), 3);
        QCOMPARE(audit.draftBodyHash, RequirementsAudit::hashBody(u"Body"_s));
        QVERIFY(!audit.isComplete && audit.items.empty() && !audit.stopReason);
        QCOMPARE(Service::preparedAudit({u"Body"_s, checklistWith(3, 0), {}}, requestedAt).skippedRequirementCount,
                 std::nullopt);
    }

    // One audit through the client against the fake Messages API.
    void endToEnd()
    {
        ApiClientHarness harness;
        // The deltas break inside the first reason and inside the link's opening tag, so both
        // elements have to be joined across events.
        harness.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart(),
             StreamEvents::textDelta(u"<requirement id=\"R1\" status=\"met\" paragraphs=\"0\">Stated at "_s),
             StreamEvents::textDelta(u"once.</requirement>\n<link from=\"Step 1\" to=\"Step 2\" "_s),
             StreamEvents::textDelta(u"status=\"missing\" paragraphs=\"\">Never joined.</link>"_s),
             StreamEvents::messageDelta(u"end_turn"_s, 40), StreamEvents::messageStop()}));
        const Service service(harness.client);
        const Service::Request request{u"A thesis.\n\nMore."_s, checklistWith(1, 2), u"The brief."_s};
        auto stream = service.stream(request, requestedAt);
        // A spy records only signals emitted after it is attached, so it must exist before the
        // wait runs the event loop.
        QSignalSpy finished(stream.get(), &PartialStreamBase::finished);
        QVERIFY(finished.wait(10000));
        QVERIFY(!stream->error());

        const std::vector<RequirementsAuditPartial> partials = stream->takePartials();
        // One partial for each element, then the completion. The count must hold before the
        // pointers below are dereferenced.
        QCOMPARE(partials.size(), 3u);
        QCOMPARE(*partials[0].asItem(),
                 (RequirementsAudit::Item{u"R1"_s, RequirementsAudit::Status::met, {0}, u"Stated at once."_s}));
        QCOMPARE(partials[1].asLink()->status, RequirementsAudit::LinkStatus::missing);
        const RequirementsAudit &audit = *partials[2].asCompleted();
        QVERIFY(audit.isComplete);
        QCOMPARE(audit.stopReason, u"end_turn"_s);
        QCOMPARE(audit.createdAt, requestedAt);
        QCOMPARE(audit.draftBodyHash, RequirementsAudit::hashBody(request.body));
        QCOMPARE(audit.items.size(), 1u);
        QCOMPARE(audit.links.size(), 1u);

        QCOMPARE(harness.server.requests().size(), 1);
        const QJsonObject body = harness.server.requests().first().jsonBody();
        QCOMPARE(body.value(u"stream"_s).toBool(), true);
        // One requirement and the single link between two steps: 800 + 60 + 40 = 900.
        QCOMPARE(body.value(u"max_tokens"_s).toInteger(), 800 + 60 + 40);
        QCOMPARE(body.value(u"system"_s).toArray().size(), 2);
        QVERIFY(body.value(u"messages"_s)
                    .toArray()
                    .at(0)
                    .toObject()
                    .value(u"content"_s)
                    .toArray()
                    .at(0)
                    .toObject()
                    .value(u"text"_s)
                    .toString()
                    .contains(u"[\u00B61] More."_s));
    }
};

// Provides the event loop the stream's signals need, without a GUI. The .moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestAuditService)
#include "tst_audit_service.moc"
