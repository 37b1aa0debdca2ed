/*
 * Runs the room's inline critique from request to stored record against a scripted server that
 * streams the model's reply. Each test queues a reply, starts the reading and then lets the event
 * loop run until it ends, checking the margin's cards, the error sentence and the draft's
 * critique. Later tests switch the prompt or destroy the room in mid-stream, where the result must
 * still reach the piece and prompt it was started for. The reply has to be queued before the
 * reading starts, because the server answers from that queue.
 */
#include "ApiClientHarness.h"
#include "CompositionFixture.h"
#include "app/CritiqueResultStore.h"
#include "composition/core/CompositionMargin.h"
#include "composition/core/CritiqueTabText.h"
#include "critique/engine/CritiqueService.h"
#include "llm/LLMError.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "workspace/PieceModelWork.h"

#include <QJsonDocument>
#include <QTemporaryDir>

using namespace scrivet;
using namespace scrivet::test;
namespace margin = CompositionMargin;

namespace {

// Text of a reading with one finding on paragraph 1 and one confirmation on paragraph 0, matching
// the two paragraphs that room() writes. With closed false it stops after the finding, before the
// findings element is closed, as a reply cut off midway would.
QStringList readingDeltas(bool closed = true)
{
    QStringList deltas{
        QStringLiteral("<readiness>close: nearly there</readiness>\n<central_argument>The claim holds."
                       "</central_argument>\n<opening_hook>It opens on the claim.</opening_hook>\n<findings>\n"),
        QStringLiteral("<finding category=\"tonal\" paragraph=\"1\"><summary>The ending rushes.</summary>"
                       "<reader_impact>It feels abrupt.</reader_impact><recommendation>Slow down.</recommendation>"
                       "</finding>\n"),
    };
    if (closed)
        deltas.append(QStringLiteral("</findings>\n<confirmations><confirmation paragraph=\"0\"><summary>A clear "
                                     "claim.</summary><reader_impact>Sets expectations.</reader_impact></confirmation>"
                                     "</confirmations>\n<full_critique>Dear writer.</full_critique>"));
    return deltas;
}

// Wraps the text in the events of a streamed message: start, deltas, stop reason, stop. The delay
// keeps the stream open long enough for a test to act while the reading is still running.
ScriptedReply readingReply(const QStringList &deltas, const QString &stopReason = QStringLiteral("end_turn"),
                           int delayMs = 0)
{
    QList<QByteArray> pieces{StreamEvents::messageStart()};
    for (const QString &delta : deltas)
        pieces.append(StreamEvents::textDelta(delta));
    pieces.append(StreamEvents::messageDelta(stopReason, 900));
    pieces.append(StreamEvents::messageStop());
    return ScriptedReply::eventStream(pieces, delayMs);
}

} // namespace

class TestCompositionInlineCritique : public QObject {
    Q_OBJECT

    std::unique_ptr<ApiClientHarness> harness;
    // Holds the stored records. It outlives a single room within a test, so a second room given
    // the same path finds the same folder.
    std::unique_ptr<QTemporaryDir> folder;

    // Saves two paragraphs for the first prompt and opens a room with a working critique service
    // and store. Another store folder is passed only to make storing fail.
    CompositionViewModel &room(CompositionFixture &f, std::optional<QString> storeFolder = std::nullopt)
    {
        f.paragraph(QStringLiteral("The claim."), 0, f.first);
        f.paragraph(QStringLiteral("The ending."), 1, f.first);
        // QVERIFY returns without a value when it fails, which would not compile in a function
        // returning a reference, so it sits in a lambda. A failure is still recorded, but room()
        // carries on.
        [&] { QVERIFY(f.context().save()); }();
        CompositionViewModel::Services services;
        services.critiqueService = std::make_shared<CritiqueService>(harness->client);
        services.critiqueStore = std::make_shared<CritiqueResultStore>(storeFolder.value_or(folder->path()));
        return f.appear(services);
    }

    // Runs the event loop until the reading is over, for at most ten seconds. On a timeout only
    // this function returns; the calling test continues with its own checks.
    static void settle(CompositionViewModel &model)
    {
        QTRY_VERIFY_WITH_TIMEOUT(!model.inlineCritiqueStreaming(), 10000);
    }

private slots:
    // Runs before each test and each data row, so no queued reply, recorded request or stored file
    // carries over.
    void init()
    {
        harness = std::make_unique<ApiClientHarness>();
        folder = std::make_unique<QTemporaryDir>();
    }

    void aReadingShowsAHolisticGroup()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f);
        QVERIFY(model.canRunInlineCritique());
        QCOMPARE(CritiqueTabText::runLabel(model), QStringLiteral("Run critique"));
        harness->server.enqueue(readingReply(readingDeltas()));
        model.runInlineCritique();
        // The running state is set before runInlineCritique() returns, so a second press cannot
        // start another reading before the event loop runs.
        QVERIFY(model.inlineCritiqueStreaming());
        QVERIFY(!model.canRunInlineCritique());
        QVERIFY(!CritiqueTabText::runEnabled(model));
        settle(model);
        QCOMPARE(CritiqueTabText::runLabel(model), QStringLiteral("Re-run critique"));
        QVERIFY(!model.inlineCritiqueError());
        QVERIFY(!model.inlineCritiqueTask());
        QVERIFY(!model.feedbackGroups().isEmpty());
        QCOMPARE(model.feedbackGroups().first().title, QStringLiteral("Holistic critique"));
        QCOMPARE(model.feedbackGroups().first().findings.size(), 1);
        const Draft *draft = f.piece->latestDraft(f.first->id());
        QVERIFY(draft && draft->latestWholePaperCritique());

        // Searches the whole serialized request, so the words would be found wherever in the body
        // they stood.
        const QJsonObject body = harness->server.requests().first().jsonBody();
        QVERIFY(!QJsonDocument(body).toJson().contains("assignment brief"));
    }

    // The kind picks the failure that failures() sets up. The sentence is only the beginning of
    // the expected message, since a failed save adds its own details after the colon.
    void failures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("cut off") << 0
                                 << QStringLiteral("The reading was cut off before it finished \u2014 run it again.");
        QTest::newRow("model error") << 1
                                     << QStringLiteral("Couldn't reach Scrivet: ") +
                LLMError::unauthorized(QStringLiteral("no")).description();
        QTest::newRow("not saved") << 2 << QStringLiteral("Couldn't save the reading: ");
    }

    void failures()
    {
        QFETCH(int, kind);
        QFETCH(QString, sentence);
        CompositionFixture f;
        // A file where the records folder should be: the record cannot be written.
        QFile blocker(folder->filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Only kind 2 gets the plain file as its store folder; the others use the real one and
        // fail because of the server's reply.
        CompositionViewModel &model =
            room(f, kind == 2 ? std::optional(folder->filePath(QStringLiteral("blocker"))) : std::nullopt);
        if (kind == 0)
            harness->server.enqueue(readingReply(readingDeltas(false), QStringLiteral("max_tokens")));
        else if (kind == 1)
            harness->server.enqueue(
                ScriptedReply::error(401, QStringLiteral("authentication_error"), QStringLiteral("no")));
        else
            harness->server.enqueue(readingReply(readingDeltas()));
        model.runInlineCritique();
        settle(model);
        QVERIFY(model.inlineCritiqueError());
        QVERIFY2(model.inlineCritiqueError()->startsWith(sentence), qPrintable(*model.inlineCritiqueError()));
        // A reading that arrived but could not be stored is not a failure to reach the model.
        if (kind != 1)
            QVERIFY(!model.inlineCritiqueError()->startsWith(QStringLiteral("Couldn't reach Scrivet")));
        // The message must say more than the fixed opening, so the cause of the failed save
        // reaches the writer.
        if (kind == 2)
            QVERIFY(model.inlineCritiqueError()->size() > sentence.size());
        QVERIFY(CritiqueTabText::showsRunAgain(model));
        CritiqueTabText::clearInlineCritiqueError(model);
        QVERIFY(!model.inlineCritiqueError());
        // In the cut-off case one complete finding had already streamed in; it must not stay
        // behind as a card of a reading that failed.
        QVERIFY(model.feedbackGroups().isEmpty() || model.feedbackGroups().first().findings.isEmpty());
    }

    // A reading that finishes after a switch of prompt is stored for the
    // prompt it read; the open prompt's cards stay as they were.
    void lateReadingLandsUnderItsOwnPrompt()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f);
        // The delay leaves time to switch prompts before the reply is complete.
        harness->server.enqueue(readingReply(readingDeltas(), QStringLiteral("end_turn"), 60));
        model.runInlineCritique();
        f.workspace().setActivePrompt(f.second);
        model.loadFromProject(*f.piece);
        // Starts the second prompt from an empty margin, so a card seen at the end could only have
        // come from the late reading.
        model.setFeedbackGroups({});
        settle(model);
        QVERIFY(!model.inlineCritiqueError());
        const Draft *draft = f.piece->latestDraft(f.first->id());
        QVERIFY(draft && draft->latestWholePaperCritique());
        // Nor may the reading create a draft for the prompt that merely happened to be open when
        // it ended.
        QVERIFY(!f.piece->latestDraft(f.second->id()));
        QVERIFY(model.feedbackGroups().isEmpty());
    }

    // The writer leaves the room while the reading runs: it still finishes
    // and is stored for its piece, and the room shows it on return (running
    // while it still runs, with the failure it ended with if it failed).
    void aReadingOutlivesTheRoom_data()
    {
        QTest::addColumn<bool>("backWhileRunning");
        QTest::addColumn<bool>("fails");
        QTest::newRow("back after it landed") << false << false;
        QTest::newRow("back while it runs") << true << false;
        QTest::newRow("it fails while away") << false << true;
    }

    void aReadingOutlivesTheRoom()
    {
        QFETCH(bool, backWhileRunning);
        QFETCH(bool, fails);
        CompositionFixture f;
        CompositionViewModel &model = room(f);
        harness->server.enqueue(fails ? readingReply(readingDeltas(false), QStringLiteral("max_tokens"), 150)
                                      : readingReply(readingDeltas(), QStringLiteral("end_turn"), 150));
        model.runInlineCritique();
        QVERIFY(model.inlineCritiqueStreaming());
        model.flushOnDisappear();
        // Destroys the room while its reading runs. The earlier reference to it is dead from here
        // on, so what follows goes through the workspace or a new room.
        f.model.reset();

        // Built by hand because room() would write the two paragraphs a second time. The store
        // points at the same folder as before.
        CompositionViewModel::Services services;
        services.critiqueService = std::make_shared<CritiqueService>(harness->client);
        services.critiqueStore = std::make_shared<CritiqueResultStore>(folder->path());
        if (backWhileRunning) {
            CompositionViewModel &back = f.appear(services);
            QVERIFY(back.inlineCritiqueStreaming());
            QVERIFY(!back.canRunInlineCritique());
            settle(back);
        } else {
            // With no room to ask, the test waits for the workspace's count of running work on
            // this piece to fall to zero.
            QTRY_VERIFY_WITH_TIMEOUT(f.workspace().pieceWork().runningCount(f.piece->id()) == 0, 10000);
        }
        const Draft *draft = f.piece->latestDraft(f.first->id());
        // On failure there may be a draft or none; either way it must hold no whole-paper
        // critique.
        QCOMPARE(draft && draft->latestWholePaperCritique(), !fails);

        // A room reopened during the run is used again. Otherwise one is opened only now, after
        // the reading ended, and must learn the outcome from what was kept outside the room.
        CompositionViewModel &back = backWhileRunning ? *f.model : f.appear(services);
        QVERIFY(!back.inlineCritiqueStreaming());
        if (fails) {
            QCOMPARE(back.inlineCritiqueError(),
                     std::optional(QStringLiteral("The reading was cut off before it finished \u2014 run it again.")));
            QVERIFY(back.canRunInlineCritique());
            return;
        }
        QVERIFY(!back.inlineCritiqueError());
        QVERIFY(!back.feedbackGroups().isEmpty());
        QCOMPARE(back.feedbackGroups().first().title, QStringLiteral("Holistic critique"));
        QCOMPARE(back.feedbackGroups().first().findings.size(), 1);
    }

    void blankDraftCannotRun()
    {
        CompositionFixture f;
        CompositionViewModel &model = room(f);
        // Blanks and line breaks alone count as nothing to read, although the room was opened on
        // two real paragraphs.
        f.type(QStringLiteral("  \n\n  "));
        QVERIFY(!model.canRunInlineCritique());
    }
};

QTEST_GUILESS_MAIN(TestCompositionInlineCritique)
#include "tst_composition_inline_critique.moc"
