/*
 * Runs the assembly room's view model against a store fixture and a fake model server, through
 * building, reshuffling, deleting, counting and chatting, and through leaving the room while work
 * is under way. A test puts records in the store, queues the server's replies, calls the view
 * model and runs the event loop until the building or streaming flag falls. It then compares what
 * the model shows with what is stored. The order matters because load() starts a build by itself
 * when the open prompt has no blocks: a test of a first build queues its reply before load(), and
 * the others store a block first.
 */
#include "ApiClientHarness.h"
#include "WorkspaceFixture.h"
#include "assembly/core/AssemblyBuilder.h"
#include "assembly/core/AssemblyConversationService.h"
#include "assembly/core/AssemblyViewModel.h"
#include "model/conversation/InterviewTurn.h"
#include "model/discovery/WorkingNote.h"
#include "model/project/AssemblyBlock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/MentorPresenceController.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;

using RoomPhase = AssemblyViewModel::Phase;

namespace {

QString answer(const QStringList &blocks)
{
    return blocks.join(u'\n');
}

// The text goes in unescaped, so it has to be free of markup.
QString promptBlock(const QString &text)
{
    return QStringLiteral("<block kind=\"prompt\">%1</block>").arg(text);
}

// The element has no content because the place is for the writer to fill. The hint ends up in the
// block's placeholderHint, not in its text.
QString placeBlock(const QString &hint)
{
    return QStringLiteral("<block kind=\"writeHere\" hint=\"%1\"></block>").arg(hint);
}

// A room over a piece with two prompts, the first one open.
class AssemblyRoom {
public:
    // Stops short of load(), so that a test can still store blocks and queue replies before the
    // model decides whether to build.
    AssemblyRoom()
    {
        piece = fixture.project(QStringLiteral("Harbor"));
        piece->writingTypeRaw.set(QStringLiteral("personalEssay"));
        first = fixture.prompt(piece, QStringLiteral("First prompt"), 0);
        second = fixture.prompt(piece, QStringLiteral("Second prompt"), 1);
        QVERIFY(context().save());
        fixture.workspace().setActiveProject(piece);
        fixture.workspace().setActivePrompt(first);
        model.setWorkspace(&fixture.workspace());
    }

    store::Context &context() { return fixture.context(); }

    // Adds a block without saving it. The caller picks the order index freely, with gaps or out of
    // turn, and a null prompt gives a block without a prompt id. The context owns the record; the
    // returned pointer is only borrowed.
    AssemblyBlock *block(AssemblyBlockKind kind, const QString &content, qint64 orderIndex, const Prompt *prompt)
    {
        auto *record = context().insert(std::make_unique<AssemblyBlock>(
            AssemblyBlock::Content{kind, content, std::nullopt,
                                   kind == AssemblyBlockKind::writeHere ? std::optional(QStringLiteral("cue"))
                                                                        : std::nullopt,
                                   std::nullopt, std::nullopt},
            orderIndex, prompt ? std::optional(prompt->id()) : std::nullopt, fixture.clock()));
        // stored() reaches the blocks through the piece, so a block without this link would not be
        // listed.
        record->project.set(piece);
        return record;
    }

    // The stored scaffold of a prompt by order: "kind:content" each.
    QStringList stored(const Prompt *prompt)
    {
        // Reads the piece and not the view model, so it can also tell what is stored for a prompt
        // that is not open.
        QList<AssemblyBlock *> blocks;
        for (AssemblyBlock *b : piece->assemblyBlocks()) {
            if (b->promptID() == prompt->id())
                blocks.append(b);
        }
        // Blocks with the same order index keep the order in which the piece lists them.
        std::stable_sort(blocks.begin(), blocks.end(), [](const AssemblyBlock *a, const AssemblyBlock *b) {
            return a->orderIndex() < b->orderIndex();
        });
        QStringList out;
        for (const AssemblyBlock *b : blocks)
            out.append(b->kindRaw() + u':' + b->content());
        return out;
    }

    // Uses the format of stored(), so the two lists can be compared directly. It doesn't sort, so
    // a wrong order in the model shows up.
    QStringList shown() const
    {
        QStringList out;
        for (const AssemblyBlock *b : model.blocks())
            out.append(b->kindRaw() + u':' + b->content());
        return out;
    }

    // Reads the store again from the file; the view model is not used after.
    void reopen()
    {
        // The ids are copied out before the store is reopened and the records looked up again
        // after it. A test must not go on using block or turn pointers it took earlier.
        const QUuid pieceID = piece->id();
        const QUuid firstID = first->id();
        const QUuid secondID = second->id();
        fixture.reopen();
        piece = context().object<Project>(pieceID);
        first = context().object<Prompt>(firstID);
        second = context().object<Prompt>(secondID);
    }

    // The order index is the next one in the whole piece, not in the prompt, so turns of different
    // prompts share one numbering. The prompt must not be null.
    InterviewTurn *turn(InterviewSpeaker speaker, const QString &text, const Prompt *prompt)
    {
        auto *record = context().insert(std::make_unique<InterviewTurn>(
            speaker, text, InterviewTurn::nextOrderIndex(*piece), prompt->id(), fixture.clock()));
        record->project.set(piece);
        return record;
    }

    // The conversation wired as the room wires it.
    void converse()
    {
        // A room that skips this has no service and can't send, which is what the "no service" row
        // of canSend() relies on.
        model.setConversationService(std::make_shared<AssemblyConversationService>(llm.client));
        model.setMentorStore(&fixture.mentor());
        model.setPresenceController(&presence);
    }

    // Runs the event loop until no reply is coming, and gives false after ten seconds. It is true
    // at once when nothing streams, so it doesn't show that a message was sent.
    bool awaitReply()
    {
        return QTest::qWaitFor([this] { return !model.isConversationStreaming(); }, 10000);
    }

    // The whole text as one delta of a complete message, so the stream ends normally.
    static ScriptedReply streamed(const QString &text)
    {
        return ScriptedReply::eventStream({StreamEvents::textStream({text})});
    }

    QStringList shownTurns() const
    {
        QStringList out;
        // The three values are filled in together, so a percent sign with a digit in a turn's text
        // is not taken for a placeholder.
        for (const InterviewTurn *t : model.discoveryTurns())
            out.append(QStringLiteral("%1:%2:%3").arg(t->speakerRaw(), QString::number(t->orderIndex()), t->text()));
        return out;
    }

    // A failed build ends the wait as well as a good one, so the phase has to be checked
    // afterwards.
    bool awaitBuild()
    {
        return QTest::qWaitFor([this] { return !model.isBuilding(); }, 10000);
    }

    // One failed request uses up the four errors, since an overloaded answer is tried again.
    // tryAgainRepeatsTheReshuffle() depends on this count: an error left in the queue would be
    // served before its good answer.
    void overloaded()
    {
        for (int attempt = 0; attempt < 4; ++attempt)
            llm.server.enqueue(
                ScriptedReply::error(529, QStringLiteral("overloaded_error"), QStringLiteral("Overloaded")));
    }

    // The order of these members matters: the builder takes the client, and the model takes the
    // builder and the context. They are made from top to bottom and destroyed in reverse, so the
    // model goes before the things it refers to.
    WorkspaceFixture fixture;
    ApiClientHarness llm;
    AssemblyBuilder builder{llm.client};
    AssemblyViewModel model{builder, fixture.context()};
    MentorPresenceController presence;
    // Borrowed from the store, and looked up anew by reopen().
    Project *piece = nullptr;
    Prompt *first = nullptr;
    Prompt *second = nullptr;
};

} // namespace

// Each test makes its own room, so it starts with a piece, two prompts without blocks or turns,
// and no request made.
class TestAssemblyViewModel : public QObject {
    Q_OBJECT

private slots:
    void noActiveProject()
    {
        AssemblyRoom room;
        room.fixture.workspace().setActiveProject(nullptr);
        room.model.load();
        QCOMPARE(room.model.phase(), RoomPhase::failed(QStringLiteral("No active project.")));
        // Without a piece there is nothing to build for, so the call is turned down before any
        // request goes out.
        room.model.buildScaffold({});
        QVERIFY(!room.model.isBuilding());
        QCOMPARE(room.llm.server.requests().size(), 0);
    }

    void promptWithBlocksMakesNoCall()
    {
        AssemblyRoom room;
        // Stored with 4 before 1, so the expected order can only come from sorting by order index.
        // The block of the second prompt has index 0 and would come first if the prompts were
        // mixed.
        room.block(AssemblyBlockKind::writeHere, QStringLiteral("B"), 4, room.first);
        room.block(AssemblyBlockKind::prompt, QStringLiteral("A"), 1, room.first);
        room.block(AssemblyBlockKind::prompt, QStringLiteral("other"), 0, room.second);
        room.model.load();
        QCOMPARE(room.model.phase(), RoomPhase::ready());
        QCOMPARE(room.shown(), (QStringList{"prompt:A", "writeHere:B"}));
        QVERIFY(!room.model.isBuilding());
        QCOMPARE(room.llm.server.requests().size(), 0);
    }

    void firstBuildStoresTheBlocks()
    {
        AssemblyRoom room;
        // The turn is stored before the reply is written because the fragment in the reply names
        // its id.
        auto *turn = room.context().insert(std::make_unique<InterviewTurn>(
            InterviewSpeaker::writer, QStringLiteral("Gulls everywhere."), 0, room.first->id(), room.fixture.clock()));
        turn->project.set(room.piece);
        auto *note = room.context().insert(std::make_unique<WorkingNote>());
        note->text.set(QStringLiteral("Boots by the door"));
        note->pinned.set(true);
        note->project.set(room.piece);
        room.llm.server.enqueue(ScriptedReply::message(
            answer({promptBlock(QStringLiteral("Open")), placeBlock(QStringLiteral("cue")),
                    QStringLiteral("<block kind=\"fragment\" turn-id=\"%1\">Gulls everywhere.</block>")
                        .arg(turn->id().toString(QUuid::WithoutBraces))})));
        room.model.load();
        QCOMPARE(room.model.phase(), RoomPhase::building());
        // load() has already started the build, so this call is refused and the request count
        // below stays at 1.
        room.model.buildScaffold({});
        QVERIFY(room.awaitBuild());
        QCOMPARE(room.model.phase(), RoomPhase::ready());
        QCOMPARE(room.llm.server.requests().size(), 1);
        // The place is stored with empty text. Its cue is a hint and must not look like the
        // writer's own words.
        QCOMPARE(room.stored(room.first), (QStringList{"prompt:Open", "writeHere:", "fragment:Gulls everywhere."}));
        QCOMPARE(room.shown(), room.stored(room.first));
        // The id in the turn-id attribute, written without braces, is read back as the source of
        // the fragment.
        QCOMPARE(room.model.blocks().at(2)->sourceTurnID(), std::optional(turn->id()));
        // Pinned notes of every prompt reach the builder.
        const QString user = room.llm.server.requests()
                                 .front()
                                 .jsonBody()
                                 .value(u"messages")
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(u"content")
                                 .toArray()
                                 .at(0)
                                 .toObject()
                                 .value(u"text")
                                 .toString();
        // The note was given no category, and the message still lists it, under this label.
        QVERIFY(user.contains(u"[uncategorized] Boots by the door"));
        QVERIFY(user.contains(u"Gulls everywhere."));
    }

    void emptyFirstBuildFails()
    {
        AssemblyRoom room;
        // The request itself succeeds here. An answer in which no block is found counts as a
        // failure all the same.
        room.llm.server.enqueue(ScriptedReply::message(QStringLiteral("Sorry, no blocks today.")));
        room.model.load();
        QVERIFY(room.awaitBuild());
        QCOMPARE(room.model.phase(), RoomPhase::failed(AssemblyViewModel::emptyScaffoldMessage));
        // Pins the wording itself; the comparison with the constant above would pass whatever the
        // constant said.
        QCOMPARE(room.model.phase().message, QStringLiteral("Scrivet didn't return a scaffold. Try again."));
        QVERIFY(room.model.blocks().isEmpty());
        // This flag is for a failure that leaves an older scaffold on view, and a first build has
        // none.
        QVERIFY(!room.model.failedOverScaffold());
    }

    void reshuffleKeepsEveryText()
    {
        AssemblyRoom room;
        // Of the four places, the empty one has nothing to keep, while the one with two spaces
        // counts as written text. That leaves "one", the spaces and "three" to be carried over.
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Old"), 0, room.first);
        room.block(AssemblyBlockKind::writeHere, QString(), 1, room.first);
        room.block(AssemblyBlockKind::writeHere, QStringLiteral("one"), 2, room.first);
        room.block(AssemblyBlockKind::writeHere, QStringLiteral("  "), 3, room.first);
        room.block(AssemblyBlockKind::writeHere, QStringLiteral("three"), 4, room.first);
        room.model.load();
        room.llm.server.enqueue(
            ScriptedReply::message(answer({promptBlock(QStringLiteral("New A")), placeBlock(QStringLiteral("a")),
                                           promptBlock(QStringLiteral("New B")), placeBlock(QStringLiteral("b"))})));
        // Asking only opens the confirmation. The work starts with reshuffle(), which also closes
        // it.
        room.model.requestReshuffle();
        QVERIFY(room.model.showReshuffleConfirmation());
        room.model.reshuffle();
        QVERIFY(!room.model.showReshuffleConfirmation());
        // The old scaffold stays until the new one is in.
        QCOMPARE(room.stored(room.first).size(), 5);
        QVERIFY(room.awaitBuild());
        // The kept texts fill the new places in order, "one" in the first and the two spaces in
        // the second. "three" finds no place left and gets one of its own at the end, so no text
        // is lost when the new scaffold is shorter.
        const QStringList expected{"prompt:New A", "writeHere:one", "prompt:New B", "writeHere:  ", "writeHere:three"};
        QCOMPARE(room.stored(room.first), expected);
        QCOMPARE(room.shown(), expected);
        QCOMPARE(room.model.phase(), RoomPhase::ready());
        room.reopen();
        QCOMPARE(room.stored(room.first), expected);
    }

    void failedReshuffleKeepsTheScaffold_data()
    {
        QTest::addColumn<bool>("overloaded");
        QTest::addColumn<QString>("sentence");
        // The sentence is left empty because the wording for an overloaded server isn't pinned
        // here; the test then asks only that there is one.
        QTest::newRow("overloaded") << true << QString();
        QTest::newRow("empty answer") << false << AssemblyViewModel::emptyScaffoldMessage;
    }

    void failedReshuffleKeepsTheScaffold()
    {
        QFETCH(bool, overloaded);
        QFETCH(QString, sentence);
        AssemblyRoom room;
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Old"), 0, room.first);
        room.block(AssemblyBlockKind::writeHere, QStringLiteral("my words"), 1, room.first);
        room.model.load();
        const QStringList before = room.stored(room.first);
        if (overloaded)
            room.overloaded();
        else
            room.llm.server.enqueue(ScriptedReply::message(QStringLiteral("<block kind=\"prompt\"></block>")));
        room.model.reshuffle();
        QVERIFY(room.awaitBuild());
        QCOMPARE(room.model.phase().kind, RoomPhase::Kind::failed);
        if (!sentence.isEmpty())
            QCOMPARE(room.model.phase().message, sentence);
        QVERIFY(!room.model.phase().message.isEmpty());
        QCOMPARE(room.shown(), before);
        // The phase says failed, yet the old blocks are still shown. This flag tells that case
        // from a first build that left nothing.
        QVERIFY(room.model.failedOverScaffold());
        room.reopen();
        QCOMPARE(room.stored(room.first), before);
    }

    void tryAgainRepeatsTheReshuffle()
    {
        AssemblyRoom room;
        room.block(AssemblyBlockKind::writeHere, QStringLiteral("kept"), 0, room.first);
        room.model.load();
        // The first try uses up these errors, so the answer queued later is left for tryAgain().
        room.overloaded();
        room.model.reshuffle();
        QVERIFY(room.awaitBuild());
        room.llm.server.enqueue(ScriptedReply::message(answer({placeBlock(QStringLiteral("a"))})));
        room.model.tryAgain();
        QVERIFY(room.awaitBuild());
        QCOMPARE(room.model.phase(), RoomPhase::ready());
        QCOMPARE(room.stored(room.first), (QStringList{"writeHere:kept"}));
        // The fixture's place had the hint "cue". The new hint shows that the block comes from the
        // second answer, and the kept text that tryAgain() ran a reshuffle and not a plain build.
        QCOMPARE(room.model.blocks().front()->placeholderHint(), std::optional(QStringLiteral("a")));
    }

    void promptSwitchMidBuildLandsOnTheFirstPrompt()
    {
        AssemblyRoom room;
        room.llm.server.enqueue(ScriptedReply::message(answer({promptBlock(QStringLiteral("For the first"))})));
        room.model.load();
        QVERIFY(room.model.isBuilding());
        room.fixture.workspace().setActivePrompt(room.second);
        // Reads the blocks of the prompt that is open now while the build for the other one goes
        // on.
        room.model.loadFromProject(*room.piece);
        // A second build is refused while one runs.
        room.model.buildScaffold({});
        QVERIFY(room.awaitBuild());
        QCOMPARE(room.llm.server.requests().size(), 1);
        // The blocks go to the prompt that was open when the build started, not to the one open
        // when the answer comes.
        QCOMPARE(room.stored(room.first), (QStringList{"prompt:For the first"}));
        QVERIFY(room.stored(room.second).isEmpty());
        // The second prompt is open and has no blocks. The finished build must not show the first
        // prompt's blocks under it, and the phase still has to leave building.
        QVERIFY(room.model.blocks().isEmpty());
        QCOMPARE(room.model.phase(), RoomPhase::ready());
    }

    // The writer leaves the room while the first scaffold is built: it is
    // still stored for its prompt, and a room that comes back shows it
    // building, then the blocks (or the failure), without asking again.
    void aBuildOutlivesTheRoom_data()
    {
        QTest::addColumn<bool>("backWhileRunning");
        QTest::addColumn<bool>("fails");
        QTest::newRow("back after it landed") << false << false;
        QTest::newRow("back while it builds") << true << false;
        // A failed build stores nothing that a test could wait for, so this row comes back while
        // the build is running and meets the failure in the new room.
        QTest::newRow("it fails while away") << true << true;
    }

    void aBuildOutlivesTheRoom()
    {
        QFETCH(bool, backWhileRunning);
        QFETCH(bool, fails);
        AssemblyRoom room;
        ScriptedReply reply = ScriptedReply::message(
            fails ? QStringLiteral("Sorry, no blocks today.")
                  : answer({promptBlock(QStringLiteral("Open")), placeBlock(QStringLiteral("cue"))}));
        // The delay keeps the answer away until the first model is gone and, in two of the rows,
        // until the second has loaded.
        reply.pieces.first().delayMs = 150;
        room.llm.server.enqueue(reply);
        // A second model on the same builder and context stands for the room being left.
        // room.model has not loaded yet, so it can know of the build only through what the two
        // share.
        auto left = std::make_unique<AssemblyViewModel>(room.builder, room.context());
        left->setWorkspace(&room.fixture.workspace());
        left->load();
        QVERIFY(left->isBuilding());
        left.reset();

        // Waiting on the store and not on a model shows that the blocks land while no loaded room
        // is there to receive them.
        if (!backWhileRunning)
            QTRY_VERIFY_WITH_TIMEOUT(!room.stored(room.first).isEmpty(), 10000);
        // The open prompt may still have no blocks here, which would normally start a build. The
        // request count below shows that the running one is taken up instead.
        room.model.load();
        QVERIFY(room.awaitBuild());
        QCOMPARE(room.llm.server.requests().size(), 1);
        if (fails) {
            QCOMPARE(room.model.phase(), RoomPhase::failed(AssemblyViewModel::emptyScaffoldMessage));
            QVERIFY(room.stored(room.first).isEmpty());
            return;
        }
        QCOMPARE(room.model.phase(), RoomPhase::ready());
        QCOMPARE(room.stored(room.first), (QStringList{"prompt:Open", "writeHere:"}));
        QCOMPARE(room.shown(), room.stored(room.first));
    }

    void textWrittenDuringAReshuffleIsKept()
    {
        AssemblyRoom room;
        AssemblyBlock *place = room.block(AssemblyBlockKind::writeHere, QStringLiteral("draft"), 0, room.first);
        room.model.load();
        room.llm.server.enqueue(ScriptedReply::message(answer({placeBlock(QStringLiteral("a"))})));
        room.model.reshuffle();
        // Changed after the request was started but before the event loop could deliver the
        // answer. The texts to keep must be read when the answer lands; a copy taken at the start
        // would bring back "draft".
        place->content.set(QStringLiteral("draft, longer"));
        QVERIFY(room.awaitBuild());
        QCOMPARE(room.stored(room.first), (QStringList{"writeHere:draft, longer"}));
    }

    void deleteBlockNumbersTheRest()
    {
        AssemblyRoom room;
        room.block(AssemblyBlockKind::prompt, QStringLiteral("A"), 0, room.first);
        // The indexes 0, 2 and 5 have gaps, so deleting the middle block must number the rest
        // anew: C goes from 5 to 1, not merely down by one.
        room.block(AssemblyBlockKind::prompt, QStringLiteral("B"), 2, room.first);
        room.block(AssemblyBlockKind::prompt, QStringLiteral("C"), 5, room.first);
        room.model.load();
        room.model.deleteBlock(room.model.blocks().at(1));
        QCOMPARE(room.shown(), (QStringList{"prompt:A", "prompt:C"}));
        QCOMPARE(room.model.blocks().at(0)->orderIndex(), 0);
        QCOMPARE(room.model.blocks().at(1)->orderIndex(), 1);
        QCOMPARE(room.model.phase(), RoomPhase::ready());

        room.fixture.workspace().setActiveProject(nullptr);
        AssemblyBlock *kept = room.model.blocks().at(0);
        // With no active piece the deletion is refused, even for a block the model still shows.
        room.model.deleteBlock(kept);
        QVERIFY(!kept->isDeleted());
    }

    void figures()
    {
        AssemblyRoom room;
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Three words here"), 0, room.first);
        // Words are parted by any run of blanks or line ends, so the double space and the trailing
        // one add nothing and the count is 3.
        room.block(AssemblyBlockKind::writeHere, QStringLiteral("one  two\nthree "), 1, room.first);
        room.block(AssemblyBlockKind::writeHere, QString(), 2, room.first);
        room.block(AssemblyBlockKind::fragment, QStringLiteral("not counted"), 3, room.first);
        // Stored as a prompt and then given an unknown raw kind, which the enum can't express.
        AssemblyBlock *odd = room.block(AssemblyBlockKind::prompt, QStringLiteral("odd words"), 4, room.first);
        odd->kindRaw.set(QStringLiteral("section"));
        room.model.load();
        // The counts add up to five, the number of blocks stored, so the block of unknown kind is
        // still counted.
        QCOMPARE(room.model.blockCounts(), (AssemblyViewModel::BlockCounts{2, 1, 2}));
        // Only the places count as written. The words of the prompts and the fragment are left
        // out.
        QCOMPARE(room.model.writtenWordCount(), 3);
    }

    void canSend_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("withService");
        QTest::addColumn<bool>("expected");
        QTest::newRow("words") << QStringLiteral("Is the order right?") << true << true;
        // A message of nothing but blanks is refused like an empty one, so no blank turn can be
        // stored.
        QTest::newRow("blank") << QStringLiteral("  \n\t \n") << true << false;
        QTest::newRow("empty") << QString() << true << false;
        QTest::newRow("no service") << QStringLiteral("Is the order right?") << false << false;
    }

    void canSend()
    {
        QFETCH(QString, message);
        QFETCH(bool, withService);
        QFETCH(bool, expected);
        AssemblyRoom room;
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Open"), 0, room.first);
        room.model.load();
        if (withService)
            room.converse();
        room.model.setPendingWriterMessage(message);
        QCOMPARE(room.model.canSend(), expected);
        // Called in the refused rows too, where it must do nothing. No reply is queued, as the
        // checks below look at the state before the event loop runs.
        room.model.sendMessage();
        // The writer's turn is there at once, without waiting for the reply.
        QCOMPARE(room.model.discoveryTurns().size(), expected ? 1 : 0);
        QCOMPARE(room.model.isConversationStreaming(), expected);
        // False in each row: either sending was refused before, or the message has left the field
        // and a reply is on its way.
        QVERIFY(!room.model.canSend());
    }

    void chatTurnsFollowTheStoredOnes()
    {
        AssemblyRoom room;
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Open on the harbor"), 0, room.first);
        // Turns 0 to 3 belong to the first prompt and 4 to 7 to the second, with the writer at the
        // odd numbers.
        for (int i = 0; i < 8; ++i)
            room.turn(i % 2 ? InterviewSpeaker::writer : InterviewSpeaker::mentor, QStringLiteral("t%1").arg(i),
                      i < 4 ? room.first : room.second);
        QVERIFY(room.context().save());
        room.model.load();
        room.converse();
        room.model.setPendingWriterMessage(QStringLiteral("  \nDoes this order work?\n "));
        room.llm.server.enqueue(AssemblyRoom::streamed(QStringLiteral("<reply>Yes, mostly.</reply>")));
        room.model.sendMessage();
        QCOMPARE(room.model.pendingWriterMessage(), QString());
        QCOMPARE(room.presence.mode(), MentorPresenceMode::thinking);
        QVERIFY(room.awaitReply());
        // The new turns are 8 and 9 because numbering runs through the whole piece, though the
        // second prompt's four turns are not shown here. The blanks around the message are gone.
        QCOMPARE(room.shownTurns(),
                 (QStringList{"mentor:0:t0", "writer:1:t1", "mentor:2:t2", "writer:3:t3",
                              "writer:8:Does this order work?", "mentor:9:Yes, mostly."}));
        QCOMPARE(room.model.conversationError(), std::nullopt);
        QCOMPARE(room.presence.mode(), MentorPresenceMode::listening);
        // The eight older turns were put straight into the store, so the mentor store counts only
        // the two that went through the conversation.
        QCOMPARE(room.fixture.mentor().snapshot(*room.piece).turnCount, 2);
        QCOMPARE(room.fixture.mentor().snapshot(*room.piece).lastTurnText, QStringLiteral("Yes, mostly."));
        // The builder was never asked: the prompt had its blocks.
        QCOMPARE(room.llm.server.requests().size(), 1);
        QVERIFY(room.llm.server.requests().first().body.contains("Does this order work?"));

        room.reopen();
        // The eight turns set up above and the two new ones.
        QCOMPARE(room.piece->interviewTurns().size(), 10);
    }

    void failureAfterPartialTextStoresNoMentorTurn()
    {
        AssemblyRoom room;
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Open"), 0, room.first);
        room.model.load();
        room.converse();
        // The element is complete before the error comes, so the parser has a reply to give by
        // then. It must not become a stored turn until the stream completes.
        room.llm.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart() + StreamEvents::textDelta(QStringLiteral("<reply>Half an answer</reply>")) +
             StreamEvents::error(QStringLiteral("overloaded_error"), QStringLiteral("Overloaded"))}));
        room.model.setPendingWriterMessage(QStringLiteral("Why this fragment?"));
        room.model.sendMessage();
        QVERIFY(room.awaitReply());
        // The writer's turn stays after a failure; only the mentor's is missing.
        QCOMPARE(room.shownTurns(), (QStringList{"writer:0:Why this fragment?"}));
        QVERIFY(room.model.conversationError().has_value());
        QVERIFY(!room.model.conversationError()->isEmpty());
        QCOMPARE(room.piece->interviewTurns().size(), 1);
        QCOMPARE(room.presence.mode(), MentorPresenceMode::listening);

        // The next message clears the sentence.
        room.llm.server.enqueue(AssemblyRoom::streamed(QStringLiteral("<reply>Because.</reply>")));
        room.model.setPendingWriterMessage(QStringLiteral("Again?"));
        room.model.sendMessage();
        // Checked before the reply can arrive, so it is the sending that clears the sentence and
        // not the good answer.
        QCOMPARE(room.model.conversationError(), std::nullopt);
        QVERIFY(room.awaitReply());
        // The unanswered question is 0 and the new one is 1, which makes the reply 2.
        QCOMPARE(room.shownTurns().last(), QStringLiteral("mentor:2:Because."));
    }

    // The writer leaves the room while the mentor replies: the reply is still
    // stored as a turn of the prompt it was asked from, and a room that comes
    // back shows it (waiting while it still comes), or the failure.
    void aReplyOutlivesTheRoom_data()
    {
        QTest::addColumn<bool>("backWhileRunning");
        QTest::addColumn<bool>("fails");
        QTest::newRow("back after it landed") << false << false;
        QTest::newRow("back while it comes") << true << false;
        // A failure stores no second turn to wait for, so this row returns while the reply is
        // still awaited.
        QTest::newRow("it fails while away") << true << true;
    }

    void aReplyOutlivesTheRoom()
    {
        QFETCH(bool, backWhileRunning);
        QFETCH(bool, fails);
        AssemblyRoom room;
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Open"), 0, room.first);
        QVERIFY(room.context().save());
        room.llm.server.enqueue(
            fails ? ScriptedReply::error(401, QStringLiteral("authentication_error"), QStringLiteral("no"))
                  : ScriptedReply::eventStream({StreamEvents::textStream({QStringLiteral("<reply>Keep it.</reply>")})},
                                               150));
        auto left = std::make_unique<AssemblyViewModel>(room.builder, room.context());
        left->setWorkspace(&room.fixture.workspace());
        left->setConversationService(std::make_shared<AssemblyConversationService>(room.llm.client));
        left->setMentorStore(&room.fixture.mentor());
        left->load();
        left->setPendingWriterMessage(QStringLiteral("Keep the opening?"));
        left->sendMessage();
        QVERIFY(left->isConversationStreaming());
        left.reset();

        // Two turns mean that the writer's message and the mentor's reply have both been stored
        // with the asking model gone.
        if (!backWhileRunning)
            QTRY_VERIFY_WITH_TIMEOUT(room.piece->interviewTurns().size() == 2, 10000);
        room.model.load();
        room.converse();
        // The new room has sent nothing itself, yet it must show that it is waiting. After the
        // reply has landed it may already be idle, so the first row isn't held to this.
        QVERIFY(room.model.isConversationStreaming() || !backWhileRunning);
        QVERIFY(room.awaitReply());
        if (fails) {
            // The expected sentence is made from the same error by the same function, so a change
            // of wording doesn't break the test.
            QCOMPARE(room.model.conversationError(),
                     std::optional(userMessageForLLMError(LLMError::unauthorized(QStringLiteral("no")))));
            QCOMPARE(room.shownTurns(), QStringList{QStringLiteral("writer:0:Keep the opening?")});
            return;
        }
        QCOMPARE(room.shownTurns(),
                 (QStringList{QStringLiteral("writer:0:Keep the opening?"), QStringLiteral("mentor:1:Keep it.")}));
        // Coming back must not put the question to the server again.
        QCOMPARE(room.llm.server.requests().size(), 1);
    }

    void replyLandsOnThePromptItWasAskedFrom()
    {
        AssemblyRoom room;
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Open"), 0, room.first);
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Other"), 0, room.second);
        room.model.load();
        room.converse();
        room.llm.server.enqueue(AssemblyRoom::streamed(QStringLiteral("<reply>Keep it.</reply>")));
        room.model.setPendingWriterMessage(QStringLiteral("Keep the opening?"));
        room.model.sendMessage();
        // Switched after sending and before the event loop has run, so the reply arrives while the
        // other prompt is open.
        room.fixture.workspace().setActivePrompt(room.second);
        room.model.loadFromProject(*room.piece);
        QVERIFY(room.awaitReply());
        QVERIFY(room.model.discoveryTurns().isEmpty());
        QCOMPARE(room.piece->interviewTurns().size(), 2);
        // Covers the writer's turn and the mentor's; a reply filed under the open prompt would
        // carry the second id.
        for (const InterviewTurn *t : room.piece->interviewTurns())
            QCOMPARE(t->promptID(), std::optional(room.first->id()));
    }

    // A message typed and not sent waits for its piece and prompt: a room
    // made again (the writer left and came back) shows it, another prompt
    // shows its own, and it is sent under its own prompt only.
    void anUnsentMessageWaitsForItsPieceAndPrompt()
    {
        AssemblyRoom room;
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Open"), 0, room.first);
        room.block(AssemblyBlockKind::prompt, QStringLiteral("Other"), 0, room.second);
        room.model.load();
        room.model.setPendingWriterMessage(QStringLiteral("Should the harbor come"));

        // The second model has no link to the first except the builder, the context and the
        // workspace, so the unsent text can't be held in the model alone.
        AssemblyViewModel again(room.builder, room.context());
        again.setWorkspace(&room.fixture.workspace());
        again.load();
        QCOMPARE(again.pendingWriterMessage(), QStringLiteral("Should the harbor come"));

        room.fixture.workspace().setActivePrompt(room.second);
        again.loadFromProject(*room.piece);
        // Nothing has been typed for the second prompt yet, so the field must be empty and not
        // keep the first prompt's text.
        QCOMPARE(again.pendingWriterMessage(), QString());
        again.setPendingWriterMessage(QStringLiteral("For the second"));
        room.fixture.workspace().setActivePrompt(room.first);
        again.loadFromProject(*room.piece);
        QCOMPARE(again.pendingWriterMessage(), QStringLiteral("Should the harbor come"));

        again.setConversationService(std::make_shared<AssemblyConversationService>(room.llm.client));
        room.llm.server.enqueue(AssemblyRoom::streamed(QStringLiteral("<reply>Yes.</reply>")));
        // Sends the text as it was brought back; it was never typed into this model.
        again.sendMessage();
        // awaitReply() watches the room's own model, so this one needs its own wait.
        QVERIFY(QTest::qWaitFor([&again] { return !again.isConversationStreaming(); }, 10000));
        QCOMPARE(room.piece->interviewTurns().size(), 2);
        for (const InterviewTurn *t : room.piece->interviewTurns())
            QCOMPARE(t->promptID(), std::optional(room.first->id()));
        QCOMPARE(again.pendingWriterMessage(), QString());

        room.fixture.workspace().setActivePrompt(room.second);
        again.loadFromProject(*room.piece);
        // Sending under the first prompt clears that prompt's message only; the one waiting for
        // the second is still there.
        QCOMPARE(again.pendingWriterMessage(), QStringLiteral("For the second"));
    }

    void sheetFlags()
    {
        AssemblyRoom room;
        QSignalSpy spy(&room.model, &AssemblyViewModel::changed);
        room.model.setShowConceptBrief(true);
        // Setting the value a flag already has must not signal a change, so the count stays at 1.
        // The two real changes below bring it to 3.
        room.model.setShowConceptBrief(true);
        QCOMPARE(spy.count(), 1);
        room.model.setShowReshuffleConfirmation(true);
        room.model.setShowReshuffleConfirmation(false);
        QCOMPARE(spy.count(), 3);
    }
};

// The waits in these tests run an event loop, which needs an application object but no display.
QTEST_GUILESS_MAIN(TestAssemblyViewModel)
#include "tst_assembly_view_model.moc"
