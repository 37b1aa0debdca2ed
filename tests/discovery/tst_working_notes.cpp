#include "ApiClientHarness.h"
#include "Awaiting.h"
#include "WholeRequest.h"
#include "core/Uuid.h"
#include "discovery/TagText.h"
#include "discovery/WorkingNotesService.h"

#include <QTest>

using namespace scrivet;
using namespace scrivet::testing;

using NotesRequest = WorkingNotesService::Request;
using Turn = WorkingNotesService::Request::Turn;
using Extracted = WorkingNotesService::Extracted;
using Notes = std::vector<Extracted>;

namespace {

const QUuid mentorID = *uuidFromText(u"6F9619FF-8B86-D011-B42D-00C04FC964FF");
const QUuid writerID = *uuidFromText(u"E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
const QUuid strangerID = *uuidFromText(u"11111111-2222-3333-4444-555555555555");

const std::vector<Turn> turns{
    {mentorID, InterviewSpeaker::mentor, QStringLiteral("What did the kitchen smell like?")},
    {writerID, InterviewSpeaker::writer,
     QStringLiteral("Burnt sugar. She never <once> measured & never \"apologised\".")},
};

Extracted note(QString text, std::optional<CoverageDimension> dimension = {}, std::optional<QUuid> turn = {},
               std::optional<double> surprise = {})
{
    return {std::move(text), dimension, turn, surprise};
}

} // namespace

class TestWorkingNotes : public QObject {
    Q_OBJECT

private slots:
    void userMessage_data()
    {
        QTest::addColumn<NotesRequest>("request");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << NotesRequest{}
                               << QStringLiteral("Open dimensions (extract toward these first): \n\n"
                                                 "Elevated fragments: (none flagged)\n\nConversation so far:");
        QTest::newRow("open dimensions, elevated fragments and turns")
            << NotesRequest{turns,
                            {CoverageDimension::tension, CoverageDimension::voice},
                            {QStringLiteral("burnt sugar"), QStringLiteral("never measured")}}
            << QStringLiteral(
                   "Open dimensions (extract toward these first): tension, voice\n\n"
                   "Elevated fragments \u2014 the mentor flagged each of these as central to the piece; every one MUST "
                   "become a working note:\n"
                   "- burnt sugar\n- never measured\n\n"
                   "Conversation so far:\n"
                   "[MENTOR \u00B7 turn-id=6F9619FF-8B86-D011-B42D-00C04FC964FF]\nWhat did the kitchen smell like?\n\n"
                   "[WRITER \u00B7 turn-id=E621E1F8-C36C-495A-93FC-0C247A3E6E5F]\n"
                   "Burnt sugar. She never <once> measured & never \"apologised\".\n");
    }

    void userMessage()
    {
        QFETCH(NotesRequest, request);
        QFETCH(QString, expected);
        QCOMPARE(WorkingNotesService::userMessage(request), expected);
    }

    void fullBody()
    {
        const NotesRequest request{turns, {CoverageDimension::context}, {}};
        QCOMPARE(
            bodyOf(WorkingNotesService::buildRequest(request)),
            wholeRequestBody(1200, WorkingNotesService::extractorPrompt(), WorkingNotesService::userMessage(request)));
    }

    void prompt()
    {
        const QString &prompt = WorkingNotesService::extractorPrompt();
        QVERIFY(prompt.startsWith(QStringLiteral("You are the mentor's extractor.")));
        for (const char *part :
             {"Hard rules \u2014 non-negotiable:", "Extract from what the WRITER said, not what the mentor said.",
              "Up to 7 fragments per extraction, not counting elevated fragments (see below).",
              "argument, tension, voice, audience, structure, context",
              "Output format \u2014 emit one <fragment> tag per extracted note, in priority order. Do not include any "
              "text outside the tags.",
              "<fragment dimension=\"", "surprise=\"", "turn-id=\"", "</fragment>"})
            QVERIFY2(prompt.contains(QString::fromUtf8(part)), part);
    }

    void attributeValue_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("name");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("double quotes") << QStringLiteral("<fragment dimension=\"voice\">")
                                       << QStringLiteral("dimension") << std::optional(QStringLiteral("voice"));
        QTest::newRow("single quotes") << QStringLiteral("<fragment dimension='voice'>") << QStringLiteral("dimension")
                                       << std::optional(QStringLiteral("voice"));
        QTest::newRow("untrimmed") << QStringLiteral("<fragment surprise=\" 0.4 \">") << QStringLiteral("surprise")
                                   << std::optional(QStringLiteral(" 0.4 "));
        QTest::newRow("empty") << QStringLiteral("<fragment turn-id=\"\">") << QStringLiteral("turn-id")
                               << std::optional(QString());
        QTest::newRow("space before equals") << QStringLiteral("<fragment dimension =\"voice\">")
                                             << QStringLiteral("dimension") << std::optional<QString>();
        QTest::newRow("unclosed") << QStringLiteral("<fragment dimension=\"voice>") << QStringLiteral("dimension")
                                  << std::optional<QString>();
        QTest::newRow("missing") << QStringLiteral("<fragment>") << QStringLiteral("dimension")
                                 << std::optional<QString>();
        QTest::newRow("apostrophe inside double quotes")
            << QStringLiteral("<fragment text=\"what you didn't say\" dimension=\"voice\">") << QStringLiteral("text")
            << std::optional(QStringLiteral("what you didn't say"));
        QTest::newRow("attribute after an apostrophe")
            << QStringLiteral("<fragment hint=\"didn't\" dimension='voice'>") << QStringLiteral("dimension")
            << std::optional(QStringLiteral("voice"));
        QTest::newRow("whole names only") << QStringLiteral("<fragment subdimension=\"tension\" dimension=\"voice\">")
                                          << QStringLiteral("dimension") << std::optional(QStringLiteral("voice"));
        QTest::newRow("name inside a longer name only") << QStringLiteral("<fragment subdimension=\"tension\">")
                                                        << QStringLiteral("dimension") << std::optional<QString>();
        QTest::newRow("name inside a value") << QStringLiteral("<fragment note=\"dimension='x'\">")
                                             << QStringLiteral("dimension") << std::optional<QString>();
        QTest::newRow("case-sensitive") << QStringLiteral("<fragment Dimension=\"voice\">")
                                        << QStringLiteral("dimension") << std::optional<QString>();
    }

    void attributeValue()
    {
        QFETCH(QString, tag);
        QFETCH(QString, name);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(tagAttributeValue(tag, name), expected);
    }

    void parseFragments_data()
    {
        QTest::addColumn<QString>("reply");
        QTest::addColumn<Notes>("expected");
        const QString writer = uuidText(writerID);
        QTest::newRow("empty") << QString() << Notes{};
        QTest::newRow("no element") << QStringLiteral("Nothing worth keeping here.") << Notes{};
        QTest::newRow("full element")
            << QStringLiteral(
                   "<fragment dimension=\"voice\" surprise=\"0.35\" turn-id=\"%1\">\n  burnt sugar \n</fragment>")
                   .arg(writer)
            << Notes{note(QStringLiteral("burnt sugar"), CoverageDimension::voice, writerID, 0.35)};
        QTest::newRow("attributes reordered, single quotes, lower-case id")
            << QStringLiteral("<fragment turn-id='%1' surprise='.5' dimension='tension'>never measured</fragment>")
                   .arg(writer.toLower())
            << Notes{note(QStringLiteral("never measured"), CoverageDimension::tension, writerID, 0.5)};
        QTest::newRow("unknown id, non-id, capitalised dimension")
            << QStringLiteral(
                   "<fragment dimension=\"Voice\" turn-id=\"%1\">a</fragment><fragment turn-id=\"turn 2\">b</fragment>")
                   .arg(uuidText(strangerID))
            << Notes{note(QStringLiteral("a")), note(QStringLiteral("b"))};
        QTest::newRow("mentor turn id")
            << QStringLiteral("<fragment turn-id=\" %1\t\">a</fragment>").arg(uuidText(mentorID))
            << Notes{note(QStringLiteral("a"), {}, mentorID)};
        QTest::newRow("surprise above, below, not a number")
            << QStringLiteral("<fragment surprise=\"1.7\">a</fragment><fragment surprise=\"-0.2\">b</fragment>"
                              "<fragment surprise=\"high\">c</fragment>")
            << Notes{note(QStringLiteral("a"), {}, {}, 1.0), note(QStringLiteral("b"), {}, {}, 0.0),
                     note(QStringLiteral("c"))};
        QTest::newRow("surprise forms")
            << QStringLiteral("<fragment surprise=\"1\">a</fragment><fragment surprise=\" 0.80 \">b</fragment>"
                              "<fragment surprise=\"5e-1\">c</fragment><fragment surprise=\"+.25\">d</fragment>"
                              "<fragment surprise=\"0,8\">e</fragment><fragment surprise=\"0.8\n\">f</fragment>"
                              "<fragment surprise=\"0.8 high\">g</fragment><fragment surprise=\"\">h</fragment>"
                              "<fragment surprise=\"nan\">i</fragment><fragment surprise=\"inf\">j</fragment>")
            << Notes{note(QStringLiteral("a"), {}, {}, 1.0),
                     note(QStringLiteral("b"), {}, {}, 0.8),
                     note(QStringLiteral("c"), {}, {}, 0.5),
                     note(QStringLiteral("d"), {}, {}, 0.25),
                     note(QStringLiteral("e")),
                     note(QStringLiteral("f")),
                     note(QStringLiteral("g")),
                     note(QStringLiteral("h")),
                     note(QStringLiteral("i"), {}, {}, 0.0),
                     note(QStringLiteral("j"), {}, {}, 1.0)};
        QTest::newRow("blank element between two")
            << QStringLiteral(
                   "<fragment>a</fragment>\n<fragment dimension=\"voice\">  \n </fragment>\n<fragment>b</fragment>")
            << Notes{note(QStringLiteral("a")), note(QStringLiteral("b"))};
        QTest::newRow("stray text around and between")
            << QStringLiteral(
                   "Here you go:\n<fragment>a</fragment> and also <b>bold</b> then\n<fragment>b</fragment>\nThanks!")
            << Notes{note(QStringLiteral("a")), note(QStringLiteral("b"))};
        QTest::newRow("cut off inside the third")
            << QStringLiteral("<fragment>a</fragment><fragment>b</fragment><fragment dimension=\"voi")
            << Notes{note(QStringLiteral("a")), note(QStringLiteral("b"))};
        QTest::newRow("third never closed") << QStringLiteral("<fragment>a</fragment><fragment>b</fragment><fragment>c")
                                            << Notes{note(QStringLiteral("a")), note(QStringLiteral("b"))};
        QTest::newRow("an unclosed element swallows the next opening")
            << QStringLiteral("<fragment>a<fragment>b</fragment>") << Notes{note(QStringLiteral("a<fragment>b"))};
        QTest::newRow("upper-case tag is not an element") << QStringLiteral("<FRAGMENT>a</FRAGMENT>") << Notes{};
        QTest::newRow("more than seven are all kept")
            << QStringLiteral("<fragment>x</fragment>").repeated(9) << Notes(9, note(QStringLiteral("x")));
    }

    void parseFragments()
    {
        QFETCH(QString, reply);
        QFETCH(Notes, expected);
        QCOMPARE(WorkingNotesService::parseFragments(reply, turns), expected);
    }

    // A conversation past the request budget loses its oldest turns first,
    // and the log says how many; the lists above the conversation stay whole.
    void longConversationDropsOldestTurns()
    {
        NotesRequest request{{}, {CoverageDimension::voice}, {QStringLiteral("elevated")}};
        for (int i = 0; i < 4; ++i)
            request.turns.push_back({newUuid(), InterviewSpeaker::writer, QString(40'000, QChar(u'a' + i))});
        QString message;
        const QStringList log = discoveryLogOf([&] {
            message = bodyOf(WorkingNotesService::buildRequest(
                request))[QStringLiteral("messages")][0][QStringLiteral("content")][0][QStringLiteral("text")]
                          .toString();
        });
        QCOMPARE(log,
                 QStringList{QStringLiteral("oldestTurnsDropped service=workingNotes dropped=2 kept=2 budget=120000")});
        QVERIFY(!message.contains(QString(100, u'a')));
        QVERIFY(!message.contains(QString(100, u'b')));
        QVERIFY(message.contains(QString(40'000, u'c')) && message.contains(QString(40'000, u'd')));
        QVERIFY(message.contains(QStringLiteral("- elevated")));
        QVERIFY(message.size() <= 120'000);
        QCOMPARE(discoveryLogOf([&] {
                     WorkingNotesService::buildRequest(NotesRequest{turns, {}, {}});
                 }),
                 QStringList{});
    }

    void extractsAgainstTheServer()
    {
        ApiClientHarness harness;
        harness.server.enqueue(ScriptedReply::body(
            200,
            replyWithBlocks({QStringLiteral("<fragment dimension=\"voice\" surprise=\"0.9\" turn-id=\"%1\">"
                                            "burnt sugar</fragment>")
                                 .arg(uuidText(writerID))})));
        WorkingNotesService service(harness.client);
        const NotesRequest request{turns, {CoverageDimension::voice}, {}};
        const QFuture<Notes> notes = service.extractNotes(request);
        QVERIFY(awaitFuture(notes));
        QCOMPARE(notes.result(), (Notes{note(QStringLiteral("burnt sugar"), CoverageDimension::voice, writerID, 0.9)}));
        QCOMPARE(
            harness.server.requests().first().jsonBody(),
            wholeRequestBody(1200, WorkingNotesService::extractorPrompt(), WorkingNotesService::userMessage(request)));
    }

    void failureAgainstTheServer()
    {
        ApiClientHarness harness;
        harness.server.enqueue(
            ScriptedReply::error(400, QStringLiteral("invalid_request_error"), QStringLiteral("too long")));
        WorkingNotesService service(harness.client);
        const QFuture<Notes> notes = service.extractNotes(NotesRequest{turns, {}, {}});
        QVERIFY(awaitFuture(notes));
        const std::optional<LLMError> error = futureError(notes);
        QVERIFY(error);
        QCOMPARE(error->message(), QStringLiteral("too long"));
    }
};

QTEST_GUILESS_MAIN(TestWorkingNotes)
#include "tst_working_notes.moc"
