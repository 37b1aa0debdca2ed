/*
 * Drives CritiqueViewModel from the start of a reading to its storage, against scripted model
 * replies and a store file that a second connection can open. A test queues replies on env.llm,
 * and on env.auditLLM for the requirements audit, builds the view model with env.make(), starts a
 * reading and lets the event loop deliver the stream in env.waitIdle(). It then looks at the
 * phase, the stored objects, the background hold and the number of requests sent. Some tests
 * destroy the view model mid-run and make another, because the work belongs to the piece and not
 * to the screen.
 */
#include "CritiqueTestSupport.h"
#include "PlainSql.h"
#include "critique/core/CritiqueKeeper.h"
#include "critique/engine/CritiqueSections.h"
#include "llm/LLMStream.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "workspace/PieceModelWork.h"

#include <QDir>
#include <QFile>
#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using Kind = CritiqueViewModel::Phase::Kind;

namespace {

// Reads a reply's text and never completes: a stream that ends without the
// reading's completion.
struct NeverCompletingReadingParser {
    // Passes each text delta on as a partial and answers other events with nothing. With
    // isFinished() false and finish() empty, the stream can end without a completion having been
    // produced.
    std::vector<CritiquePartial> take(const AnthropicStreamEvent &event)
    {
        if (const auto *delta = std::get_if<AnthropicStreamEvent::TextDelta>(&event.value))
            return {CritiquePartial{CritiquePartial::TextDelta{delta->text}}};
        return {};
    }
    bool isFinished() const { return false; }
    std::vector<CritiquePartial> finish() { return {}; }
};

} // namespace

class tst_view_model : public QObject {
    Q_OBJECT

private:
    // Starts a whole-paper reading and waits for it and any audit to end.
    static void readToEnd(CritiqueEnv &env, bool secondRead = false)
    {
        // Works on env.viewModel, so env.make() has to come first. A failed wait marks the test as
        // failed but returns from this function alone; the caller's next lines still run.
        env.viewModel->startReading(secondRead, std::nullopt);
        QVERIFY(env.waitIdle());
    }

private slots:
    // Idle, then streaming with the hold taken, cards arriving one by one,
    // then completed: the reading stored with its anchors and its record
    // file, and the hold released when the stream ends.
    void streamsToCompletion()
    {
        CritiqueEnv env;
        env.piece();
        env.llm.server.enqueue(readingReply(readingDeltas(), QStringLiteral("end_turn"), 5));
        CritiqueViewModel &vm = env.make();
        QCOMPARE(vm.phase().kind, Kind::idle);
        QSignalSpy appended(&vm, &CritiqueViewModel::findingAppended);

        vm.startReading(false, std::nullopt);
        // The phase and the hold are set inside startReading itself, before any of the reply is
        // delivered, so these checks need no wait.
        QCOMPARE(vm.phase().kind, Kind::streaming);
        QVERIFY(vm.readingHold());
        QCOMPARE(vm.readingHold()->reason, QStringLiteral("critique reading"));
        QVERIFY(!env.workspace().backgroundLLM().isClear());
        QVERIFY(env.waitIdle());

        // One signal for each finding, not one for the finished list: the count matches the three
        // findings stored below.
        QCOMPARE(appended.count(), 3);
        QCOMPARE(vm.phase().kind, Kind::completed);
        QVERIFY(env.workspace().backgroundLLM().isClear());
        QVERIFY(!vm.readingHold());
        CritiqueResult *reading = vm.latestReading();
        QVERIFY(reading);
        // The completed phase carries the id of the stored reading, so the phase and the latest
        // reading have to name the same one.
        QCOMPARE(reading->id(), vm.phase().persistedCritiqueID);
        const QList<CritiqueFinding *> findings = CritiqueViewModel::undismissedFindings(reading);
        QCOMPARE(findings.size(), 3);
        // The quote lies in the second paragraph, whatever the model wrote.
        QCOMPARE(findings[0]->paragraphAnchor(), 1);
        QVERIFY(QFile::exists(QDir(env.critiquesFolder()).filePath(CritiqueResultStore::fileName(reading->id()))));
        QCOMPARE(vm.closingLetter(*reading), QStringLiteral("Dear writer, this is close."));
        QCOMPARE(vm.completedSections().contains(QStringLiteral("full_critique")), true);
        QVERIFY(vm.lastRunTiming()->finishedAt);
    }

    // A letter that landed is at hand at once; a long one stored earlier is
    // read off the main thread and told when it is here.
    void aLongLetterIsReadAside()
    {
        CritiqueEnv env;
        env.piece();
        QString letter;
        // Measured against the constant instead of a fixed length, so the letter grows with the
        // threshold if that moves.
        while (letter.size() < CritiqueViewModel::letterReadAsideFrom)
            letter += QStringLiteral("Dear writer, the silences weigh more than the entries. ");
        // The letter is compared exactly further down, and the repeated sentence leaves a space at
        // its end.
        letter = letter.trimmed();
        // With false the deltas come without a closing letter, which leaves room for the long one
        // added next.
        QStringList deltas = readingDeltas(false);
        deltas.append(QStringLiteral("<full_critique>%1</full_critique>").arg(letter));
        env.llm.server.enqueue(readingReply(deltas));
        CritiqueViewModel &landed = env.make();
        landed.startReading(false, std::nullopt);
        QVERIFY(env.waitIdle());
        CritiqueResult *reading = landed.latestReading();
        QVERIFY(reading);
        QCOMPARE(landed.closingLetter(*reading), letter);

        // This view model has not seen the letter stream by, so its first call returns nullopt and
        // sets off the read. The signal carries the reading's id, and the same call then returns
        // the text. The reading pointer outlives the first view model because the context owns the
        // reading.
        CritiqueViewModel &opened = env.make();
        QSignalSpy read(&opened, &CritiqueViewModel::letterRead);
        QCOMPARE(opened.closingLetter(*reading), std::nullopt);
        QVERIFY(read.wait(10000));
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.front().front().toUuid(), reading->id());
        QCOMPARE(opened.closingLetter(*reading), letter);
    }

    void endings_data()
    {
        QTest::addColumn<QStringList>("deltas");
        QTest::addColumn<QString>("stopReason");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("message");
        QStringList cutInside = readingDeltas().mid(0, 5);
        QTest::newRow("cut inside the findings") << cutInside << QStringLiteral("max_tokens") << false
                                                 << QStringLiteral("The reading was cut off before it finished \u2014 "
                                                                   "run it again.");
        // Once the findings are whole the reading is stored, and fullCritiqueCutOff() records that
        // the letter is missing. An end inside the findings stores nothing and fails with the
        // sentence. The token limit and the dropped connection follow the same rule, so the rows
        // come in two pairs.
        QTest::newRow("max tokens after the findings")
            << readingDeltas(false) << QStringLiteral("max_tokens") << true << QString();
        // No stop reason: the body ends with neither a message delta nor a
        // message stop, as when the connection closes early.
        QTest::newRow("body ends after the findings") << readingDeltas(false) << QString() << true << QString();
        QTest::newRow("body ends inside the findings")
            << cutInside << QString() << false
            << QStringLiteral("The reading was cut off before it finished \u2014 run it again.");
    }

    void endings()
    {
        QFETCH(QStringList, deltas);
        QFETCH(QString, stopReason);
        QFETCH(bool, stored);
        QFETCH(QString, message);
        CritiqueEnv env;
        env.piece();
        if (stopReason.isEmpty()) {
            QList<QByteArray> pieces{StreamEvents::messageStart()};
            for (const QString &delta : deltas)
                pieces.append(StreamEvents::textDelta(delta));
            // Sends a message start and the text deltas and nothing after them, so the parser has
            // to settle the outcome from the text it has when the body ends.
            env.llm.server.enqueue(ScriptedReply::eventStream(pieces));
        } else {
            env.llm.server.enqueue(readingReply(deltas, stopReason));
        }
        CritiqueViewModel &vm = env.make();
        readToEnd(env);
        QCOMPARE(vm.latestReading() != nullptr, stored);
        QCOMPARE(vm.phase().kind, stored ? Kind::completed : Kind::failed);
        QCOMPARE(vm.phase().message, message);
        if (stored)
            QVERIFY(vm.latestReading()->fullCritiqueCutOff());
        QVERIFY(env.workspace().backgroundLLM().isClear());
    }

    // An overloaded service mid-stream: the client's sentence, nothing stored.
    void overloaded()
    {
        CritiqueEnv env;
        env.piece();
        // A delta has already arrived when the error event comes, so this is a failure inside an
        // open stream and not a refused request. What had been read by then is given up.
        env.llm.server.enqueue(ScriptedReply::eventStream(
            {StreamEvents::messageStart(), StreamEvents::textDelta(readingDeltas().first()),
             StreamEvents::error(QStringLiteral("overloaded_error"), QStringLiteral("Overloaded"))}));
        CritiqueViewModel &vm = env.make();
        readToEnd(env);
        QCOMPARE(vm.phase().kind, Kind::failed);
        // Built with the same function the client's errors go through, so the check follows its
        // wording and doesn't repeat it.
        QCOMPARE(vm.phase().message, userMessageForLLMError(LLMError::overloaded(QStringLiteral("Overloaded"))));
        QVERIFY(!vm.latestReading());
        QVERIFY(env.workspace().backgroundLLM().isClear());
    }

    // Stopping drops the stream: the phase is idle, never "Cancelled.", the
    // hold is released, and nothing of the stopped run reaches the next one.
    void stopThenRestart()
    {
        CritiqueEnv env;
        env.piece();
        // Replies are served in the order they were queued. The first is paced slowly, so that it
        // is still streaming when it is stopped; the second serves the restart.
        env.llm.server.enqueue(readingReply(readingDeltas(), QStringLiteral("end_turn"), 60));
        env.llm.server.enqueue(readingReply(readingDeltas()));
        CritiqueViewModel &vm = env.make();
        vm.startReading(false, std::nullopt);
        // Waits until something of the first run is live. Stopping before that would not show that
        // partial content is dropped.
        QSignalSpy arrived(&vm, &CritiqueViewModel::liveChanged);
        QVERIFY(arrived.wait(10000));
        vm.stopReading();
        QCOMPARE(vm.phase().kind, Kind::idle);
        QVERIFY(env.workspace().backgroundLLM().isClear());
        QVERIFY(!vm.isReading());

        QSignalSpy phases(&vm, &CritiqueViewModel::phaseChanged);
        vm.startReading(false, std::nullopt);
        QVERIFY(env.waitIdle());
        // Let anything the first call still had in flight arrive.
        QTest::qWait(50);
        drainEvents();
        QCOMPARE(vm.phase().kind, Kind::completed);
        for (int i = 0; i < phases.count(); ++i)
            QVERIFY(vm.phase().message != QStringLiteral("Cancelled."));
        // Three findings and a single reading: had the stopped run got through, there would be
        // more findings or a second stored reading.
        QCOMPARE(CritiqueViewModel::undismissedFindings(vm.latestReading()).size(), 3);
        QCOMPARE(vm.readings().size(), 1);
        QVERIFY(env.workspace().backgroundLLM().isClear());
    }

    // A finished reading the store does not take is kept: its record file
    // cannot be written, or the store file refuses the save. The sentence
    // says so, and "Try again" stores it once the store takes it, without a
    // second model call.
    void unstoredReadingIsStoredOnTryAgain_data()
    {
        QTest::addColumn<bool>("fileFails");
        QTest::newRow("record file cannot be written") << true;
        QTest::newRow("store refuses the save") << false;
    }
    void unstoredReadingIsStoredOnTryAgain()
    {
        QFETCH(bool, fileFails);
        CritiqueEnv env;
        env.piece();
        env.llm.server.enqueue(readingReply(readingDeltas()));
        const QString folder = QDir(env.critiquesFolder()).filePath(QStringLiteral("readings"));
        if (fileFails) {
            // A plain file sits where the folder should be, so the folder can't be made and no
            // record file can be written into it. File permissions are not involved, so the result
            // doesn't depend on which user runs the tests.
            QFile blocker(folder);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        } else {
            QVERIFY(QDir().mkpath(folder));
        }
        CritiqueViewModel &vm = env.make(folder);
        {
            // The second connection holds SQLite's exclusive lock while the reading ends, so the
            // store's save is refused. Leaving the block destroys the connection, which ends its
            // transaction and frees the file for the later try. In the other row the connection is
            // open but takes no lock.
            auto other = std::make_unique<PlainSql>(env.path());
            if (!fileFails)
                QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
            readToEnd(env);
        }
        QCOMPARE(vm.phase().kind, Kind::failed);
        QVERIFY2(vm.phase().message.startsWith(QStringLiteral("Saved draft, but couldn't write result: ")),
                 qPrintable(vm.phase().message));
        QVERIFY(vm.holdsUnstoredReading());
        // A refused save leaves the reading pending in the context.
        QCOMPARE(vm.latestReading() != nullptr, !fileFails);

        // Left with the reading in hand, the next visit takes it up with its
        // sentence and stores it on "Try again".
        const QString sentence = vm.phase().message;
        env.viewModel.reset();
        // Between the two screens the workspace's CritiqueKeeper holds the reading under the
        // piece's id, so it survives without any view model.
        QVERIFY(CritiqueKeeper::of(env.workspace()).holds(env.workspace().activeProject()->id()));
        CritiqueViewModel &back = env.make(folder);
        QCOMPARE(back.phase().kind, Kind::failed);
        QCOMPARE(back.phase().message, sentence);
        QVERIFY(back.holdsUnstoredReading());
        // Opening the screen must not start a new reading while a finished one still waits to be
        // stored; that would cost a second model call.
        QVERIFY(!back.shouldReadOnOpen());

        // The lock went away with its connection, but the blocking file has to be replaced by a
        // real folder before the retry can work.
        if (fileFails) {
            QVERIFY(QFile::remove(folder));
            QVERIFY(QDir().mkpath(folder));
        }
        // With a reading in hand this stores it during the call, so the phase is checked without a
        // wait. The request count of 1 shows that the model was not asked again.
        back.tryAgain();
        QCOMPARE(back.phase().kind, Kind::completed);
        QVERIFY(!back.holdsUnstoredReading());
        QCOMPARE(env.llm.server.requests().size(), 1);
        QVERIFY(back.latestReading());
        QCOMPARE(back.phase().persistedCritiqueID, back.latestReading()->id());
        QCOMPARE(CritiqueViewModel::undismissedFindings(back.latestReading()).size(), 3);
        QVERIFY(!env.context().hasChanges());
        // Counts over a separate connection, which sees committed rows only. One row and one
        // record file together show that the failed first attempt left no duplicate behind.
        PlainSql plain(env.path());
        QCOMPARE(plain.texts(QStringLiteral("SELECT COUNT(*) FROM CritiqueResult")).value(0).toInt(), 1);
        QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
    }

    // A reading belongs to its piece: the screen left mid-run, the reading
    // goes on and lands in the piece; a screen back while it runs shows it
    // running and starts no second reading, then shows what landed; a quit
    // lets it land before the last save.
    void aReadingOutlivesTheScreen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("cut");
        QTest::newRow("back while it runs") << QStringLiteral("running") << false;
        QTest::newRow("back after it landed") << QStringLiteral("landed") << false;
        QTest::newRow("the writer quits") << QStringLiteral("quit") << false;
        QTest::newRow("cut off while away") << QStringLiteral("landed") << true;
    }
    void aReadingOutlivesTheScreen()
    {
        QFETCH(QString, how);
        QFETCH(bool, cut);
        CritiqueEnv env;
        Project *p = env.piece();
        // The cut reply sends the first five deltas, which end inside the findings, and then stops
        // at the token limit. The pacing keeps either reply running after the view model is gone.
        env.llm.server.enqueue(cut ? readingReply(readingDeltas().mid(0, 5), QStringLiteral("max_tokens"), 40)
                                   : readingReply(readingDeltas(), QStringLiteral("end_turn"), 40));
        env.make().startReading(false, std::nullopt);
        QVERIFY(env.viewModel->isReading());
        env.viewModel.reset();
        // The view model is destroyed by now, yet the run is still counted under the piece's id.
        // The run has to be independent of the screen for this to be 1.
        PieceModelWork &work = env.workspace().pieceWork();
        QCOMPARE(work.runningCount(p->id()), 1);

        if (how == QLatin1String("running")) {
            CritiqueViewModel &back = env.make();
            // The returning screen joins the run already under way: its phase is streaming from
            // the start, and both ways into a new reading are closed. A second start would show up
            // as a second request below.
            QCOMPARE(back.phase().kind, Kind::streaming);
            QVERIFY(back.isReading());
            QVERIFY(!back.shouldReadOnOpen());
            QVERIFY(!back.canStartReading());
            QVERIFY(env.waitIdle());
        } else if (how == QLatin1String("quit")) {
            // Returns once the running work has landed or ten seconds have passed. The row count
            // is read straight after it, so the reading has to be committed by then and not just
            // be in memory.
            work.letRunningWorkLand(std::chrono::seconds(10));
        } else {
            QTRY_VERIFY_WITH_TIMEOUT(work.runningCount(p->id()) == 0, 10000);
        }
        QCOMPARE(env.llm.server.requests().size(), 1);
        QVERIFY(env.workspace().backgroundLLM().isClear());
        PlainSql plain(env.path());
        QCOMPARE(plain.texts(QStringLiteral("SELECT COUNT(*) FROM CritiqueResult")).value(0).toInt(), cut ? 0 : 1);

        // The row that came back mid-run keeps the screen that watched the reading land. The
        // others open a new one, which has to find the outcome without having seen the run.
        CritiqueViewModel &back = how == QLatin1String("running") ? *env.viewModel : env.make();
        QVERIFY(!back.isReading());
        // A cut reading leaves nothing stored to look at, so the new screen can learn of it only
        // through the failed phase it takes over.
        if (cut) {
            QCOMPARE(back.phase().kind, Kind::failed);
            QCOMPARE(back.phase().message,
                     QStringLiteral("The reading was cut off before it finished \u2014 run it again."));
            return;
        }
        QVERIFY(back.displayedReading());
        QCOMPARE(CritiqueViewModel::undismissedFindings(back.displayedReading()).size(), 3);
        QVERIFY(!back.shouldReadOnOpen());
        // A screen that never saw the run still opens as completed, with the id of the reading on
        // show, and not as idle.
        QCOMPARE(back.phase(), CritiqueViewModel::Phase::completed(back.displayedReading()->id()));
    }

    // A stream that ends without the reading's completion is cut off: the
    // screen's sentence, the hold released, and "Try again" reads again.
    void endingWithoutCompletionIsCut()
    {
        CritiqueEnv env;
        env.piece();
        CritiqueViewModel &vm = env.make();
        std::optional<LLMStreamFeed> feed;
        // Takes the place of the service call, so no scripted reply is needed. Each call opens a
        // new stream and keeps its writing end in feed. startReading calls this before it returns,
        // which is why feed can be used on the next line.
        vm.setReadingStreamer([&feed](const CritiqueService::Request &) {
            auto [stream, input] = LLMStream::create();
            feed.emplace(std::move(input));
            return PartialStream<CritiquePartial>::parse(std::move(stream), NeverCompletingReadingParser());
        });
        vm.startReading(false, std::nullopt);
        feed->yield(AnthropicStreamEvent::textDelta(QStringLiteral("<readiness>close")));
        feed->finish();
        QVERIFY(env.waitIdle());
        QCOMPARE(vm.phase().kind, Kind::failed);
        QCOMPARE(vm.phase().message, QStringLiteral("The reading was cut off before it finished \u2014 run it again."));
        QVERIFY(!vm.latestReading());
        QVERIFY(env.workspace().backgroundLLM().isClear());

        // Emptied so that a filled feed afterwards proves that tryAgain asked for a new stream;
        // nothing was held from the cut run that could have been stored instead.
        feed.reset();
        vm.tryAgain();
        QCOMPARE(vm.phase().kind, Kind::streaming);
        QVERIFY(feed);
        // Nobody writes to or ends the second stream, so the test stops it; waiting for it to go
        // idle would only time out.
        vm.stopReading();
        QCOMPARE(vm.phase().kind, Kind::idle);
    }

    // What the reading reads: the surface's typed text as typed, else the
    // prompt's paragraphs as they are now, else that prompt's newest draft.
    void textRead_data()
    {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<bool>("dropParagraphs");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paragraphs refreshed") << false << false << QStringLiteral("Fresh one.\n\nFresh two.");
        QTest::newRow("typed on the surface") << true << false << QStringLiteral("Typed here.");
        QTest::newRow("no paragraphs: the prompt's draft") << false << true << QStringLiteral("Draft text.");
    }

    // The draft made by piece() says "Draft text." in each row. The typed row has fresh paragraphs
    // as well, which shows that typed text goes before them, and the draft is used only in the row
    // that has no paragraphs.
    void textRead()
    {
        QFETCH(bool, typed);
        QFETCH(bool, dropParagraphs);
        QFETCH(QString, expected);
        CritiqueEnv env;
        Project *p = env.piece(QStringLiteral("Draft text."));
        // The paragraphs moved on since the draft.
        for (Paragraph *para : p->paragraphs())
            env.context().remove(para);
        if (!dropParagraphs) {
            int order = 0;
            for (const QString &text : {QStringLiteral("Fresh one."), QStringLiteral("Fresh two.")}) {
                Paragraph *para = env.paragraph(p, text);
                // The reading takes the active prompt's paragraphs, so these have to be tied to
                // that prompt. The order index then fixes that "Fresh one." comes before "Fresh
                // two.".
                para->promptID.set(env.workspace().activePrompt()->id());
                para->orderIndex.set(order++);
            }
        }
        env.context().save();
        env.llm.server.enqueue(readingReply(readingDeltas()));
        CritiqueViewModel &vm = env.make();
        // Stale text left from elsewhere: blank, so a stale test would refuse.
        vm.setDraftBody(QStringLiteral("   "));
        // Text set this way counts as the writer's own and wins. Text set with setDraftBody does
        // not: in the first row the blank body is passed over for the paragraphs.
        if (typed)
            vm.setDraftBodyTyped(QStringLiteral("Typed here."));
        // Dates the run ten minutes after the draft from piece(), so what the run stores is the
        // later of the two.
        env.clock().set(env.clock().now().addSecs(600));
        readToEnd(env);
        QCOMPARE(vm.phase().kind, Kind::completed);
        auto *reading = env.context().object<CritiqueResult>(vm.phase().persistedCritiqueID);
        QVERIFY(reading);
        // The reading is linked to a draft holding exactly the text that was read, even when that
        // text came from paragraphs or typing and not from the earlier draft.
        QCOMPARE(reading->draft()->body(), expected);
        QCOMPARE(vm.latestReading(), reading);
        // Follows messages[0].content[0].text in the request, since the stored draft alone would
        // not show what the model was sent. For the refreshed paragraphs the text looked for is
        // "Fresh one.".
        const QString sent = env.llm.server.requests()
                                 .first()
                                 .jsonBody()
                                 .value(QStringLiteral("messages"))
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value(QStringLiteral("content"))
                                 .toArray()
                                 .first()
                                 .toObject()
                                 .value(QStringLiteral("text"))
                                 .toString();
        QVERIFY(sent.contains(text::splitIntoParagraphs(expected).first()));
    }

    void sectionResolution_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("last");
        QTest::addColumn<QString>("resolvedTitle");
        // The draft has six blocks, so 9 to 9 lies outside it and the title alone finds the
        // section. In the last row 7 to 8 lies outside it too and the title is unknown, so nothing
        // matches.
        QTest::newRow("title") << QStringLiteral("Methods") << qint64(9) << qint64(9) << QStringLiteral("Methods");
        // -1: the range the draft gives "Methods".
        QTest::newRow("range, new title")
            << QStringLiteral("Old name") << qint64(-1) << qint64(-1) << QStringLiteral("Methods");
        QTest::newRow("neither") << QStringLiteral("Gone") << qint64(7) << qint64(8) << QString();
    }

    void sectionResolution()
    {
        QFETCH(QString, title);
        QFETCH(qint64, first);
        QFETCH(qint64, last);
        QFETCH(QString, resolvedTitle);
        const QString body = QStringLiteral("# Introduction\n\nOne.\n\nTwo.\n\n# Methods\n\nThree.\n\nFour.");
        CritiqueEnv env;
        env.piece(body);
        const QList<CritiqueSectionScope> sections = CritiqueSections::sections(body);
        QVERIFY(sections.size() >= 2);
        // Asks the splitter for the range of the second section, so the row doesn't depend on how
        // headings and paragraphs are numbered. With that range the old title still leads to
        // "Methods".
        if (first < 0) {
            first = sections.at(1).firstParagraph;
            last = sections.at(1).lastParagraph;
        }
        env.llm.server.enqueue(readingReply(readingDeltas()));
        CritiqueViewModel &vm = env.make();
        // Seeded before the start, so that startReading has the draft's text in which to look for
        // the section.
        vm.seedDraft();
        vm.startReading(false, CritiqueSectionScope{title, first, last});
        if (resolvedTitle.isEmpty()) {
            // The refusal comes within startReading itself and names the title asked for: "Gone
            // isn't in the draft any more." and the rest. The queued reply stays unused in this
            // row.
            QCOMPARE(vm.phase(),
                     CritiqueViewModel::Phase::failed(
                         title +
                         QStringLiteral(" isn't in the draft any more. Pick a section again from "
                                        "Readings.")));
            QVERIFY(!vm.isReading());
            return;
        }
        QVERIFY(vm.runSectionScope());
        QCOMPARE(vm.runSectionScope()->title, resolvedTitle);
        QVERIFY(!vm.isAuditing());
        QVERIFY(env.waitIdle());
        QCOMPARE(vm.phase().kind, Kind::completed);
        // A stored section reading becomes the one shown, on its findings.
        QCOMPARE(vm.selectedReadingID(), vm.phase().persistedCritiqueID);
        QCOMPARE(vm.displayedReading()->sectionScope()->title, resolvedTitle);
        // The shown reading covers one section, so the screen moves to the findings without a call
        // from the test.
        QCOMPARE(vm.activeSection(), CritiqueSection::findings);
        QVERIFY(!vm.isReadOnly());
    }

    // The reader a reading reads as.
    void effectiveReader_data()
    {
        QTest::addColumn<bool>("academic");
        QTest::addColumn<bool>("withBrief");
        QTest::addColumn<int>("recipient"); // 0 none, 1 archetype, 2 from the brief
        QTest::addColumn<QString>("described");
        QTest::addColumn<QString>("expectedLabel"); // empty: none
        QTest::newRow("archetype wins for an essay")
            << false << false << 1 << QStringLiteral("a friend") << QStringLiteral("Literary editor");
        QTest::newRow("essay, only described") << false << false << 0 << QStringLiteral("  a friend  ") << QString();
        QTest::newRow("paper: the brief's grader") << true << true << 2 << QString() << QStringLiteral("grader");
        QTest::newRow("paper without brief keeps the stored brief reader")
            << true << false << 2 << QString() << QStringLiteral("stored");
    }

    void effectiveReader()
    {
        QFETCH(bool, academic);
        QFETCH(bool, withBrief);
        QFETCH(int, recipient);
        QFETCH(QString, described);
        QFETCH(QString, expectedLabel);
        CritiqueEnv env;
        Project *p = env.piece(threeParagraphs, academic ? WritingType::academicPaper : WritingType::personalEssay);
        BriefChecklist checklist = auditableChecklist();
        checklist.reader = QStringLiteral("The course grader reads for a clear claim.");
        if (withBrief)
            env.addBrief(p, checklist);
        CritiqueViewModel &vm = env.make();
        if (recipient == 1)
            vm.setRecipient(builtInRecipientArchetypes().last().recipient());
        // The stored reader has a relationship the checklist never mentions, so the result tells
        // which one was used: the brief's own reader where there is a brief, this one where there
        // is none.
        if (recipient == 2) {
            Recipient stored;
            stored.relationship = QStringLiteral("stored");
            stored.origin = Recipient::Origin::brief;
            vm.setRecipient(stored);
        }
        vm.setRecipientContext(described);
        const std::optional<Recipient> reader = vm.effectiveRecipient();
        // The label also picks the comparison. "grader" compares the whole recipient built from
        // the checklist, "stored" compares the relationship, and other text is an archetype's
        // label.
        if (expectedLabel.isEmpty()) {
            QVERIFY(!reader);
            // A reader who is only described gives no Recipient, just the trimmed words: "  a
            // friend  " is read as "a friend".
            QCOMPARE(vm.readerText(), text::trimmed(described));
        } else if (expectedLabel == QStringLiteral("grader")) {
            QCOMPARE(reader, Recipient::briefGrader(checklist));
        } else if (expectedLabel == QStringLiteral("stored")) {
            QCOMPARE(reader->relationship, QStringLiteral("stored"));
        } else {
            QCOMPARE(reader->archetypeLabel, expectedLabel);
        }
    }

    // The grammar-check switch records the setting the latest reading was
    // made under once, and never while a reading streams.
    void grammarCheckRecord()
    {
        CritiqueEnv env;
        env.piece();
        env.llm.server.enqueue(readingReply(readingDeltas(false)));
        CritiqueViewModel &vm = env.make();
        QCOMPARE(vm.mechanicsNoteState(), MechanicsNoteState::none);
        readToEnd(env);
        CritiqueResult *latest = vm.latestReading();
        // Clears both fields so that the reading says nothing about whether grammar was checked.
        // That is the case in which moving the switch has something to record.
        latest->includedMechanics.set(std::nullopt);
        latest->mechanicsJSON.set(std::nullopt);
        vm.setIncludeMechanics(true);
        // The value is the setting from before the switch moved. It was off, so false is recorded
        // although the switch is now on, and the note speaks of the next reading.
        QCOMPARE(vm.mechanicsAtReading(), (CritiqueViewModel::MechanicsAtReading{latest->id(), false}));
        QCOMPARE(vm.mechanicsNoteState(), MechanicsNoteState::onForNextReading);
        // Off and on once more must leave the record alone; taking the setting afresh at each move
        // would lose what held when the reading was made.
        vm.setIncludeMechanics(false);
        vm.setIncludeMechanics(true);
        QCOMPARE(vm.mechanicsAtReading()->value, false);
        // The same value again writes nothing.
        QSignalSpy saved(&env.context(), &store::Context::didSave);
        vm.setIncludeMechanics(true);
        QCOMPARE(saved.count(), 0);
        QCOMPARE(vm.wordCountLabel(), QStringLiteral("27 words"));
    }

    // The reading on screen and whether its notes can still be changed.
    void displayedReading()
    {
        CritiqueEnv env;
        env.piece();
        env.llm.server.enqueue(readingReply(readingDeltas()));
        env.llm.server.enqueue(readingReply(readingDeltas()));
        CritiqueViewModel &vm = env.make();
        readToEnd(env);
        const QUuid first = vm.latestReading()->id();
        // Moves the time on between the runs, so that which reading is the latest doesn't rest on
        // two equal dates.
        env.clock().set(env.clock().now().addSecs(60));
        readToEnd(env);
        const QUuid second = vm.latestReading()->id();
        QVERIFY(first != second);
        QVERIFY(!vm.isViewingEarlierReading());
        vm.selectReading(first);
        QCOMPARE(vm.displayedReading()->id(), first);
        QVERIFY(vm.isViewingEarlierReading());
        QVERIFY(vm.isReadOnly());
        // Choosing the latest reading is kept as no selection, which already means the latest one.
        // An id that belongs to no reading also ends on the latest, so the display is not left
        // empty.
        vm.selectReading(second);
        QCOMPARE(vm.selectedReadingID(), std::nullopt);
        vm.selectReading(QUuid::createUuid());
        QCOMPARE(vm.displayedReading()->id(), second);
    }

    // Opening the screen: the draft seeded, the brief's grader preset, the
    // first section chosen, a reading started for an unread draft only.
    void setUp()
    {
        CritiqueEnv env;
        Project *p = env.piece(threeParagraphs, WritingType::academicPaper);
        BriefChecklist checklist = auditableChecklist();
        // This line of the brief is what the preset grader is built from, so it is set before the
        // brief is stored and the view model made.
        checklist.reader = QStringLiteral("The course grader reads for a clear claim.");
        env.addBrief(p, checklist);
        p->writingTypeRaw.set(QStringLiteral("academicPaper"));
        CritiqueViewModel &vm = env.make();
        vm.seedDraft();
        vm.seedRecipient();
        vm.refreshQueuedIDs();
        vm.chooseInitialSection();
        QCOMPARE(vm.draftBody(), threeParagraphs);
        QCOMPARE(vm.writingType(), WritingType::academicPaper);
        QCOMPARE(vm.recipient(), Recipient::briefGrader(checklist));
        QVERIFY(vm.shouldReadOnOpen());

        Project *other = env.project(QStringLiteral("Unknown type"));
        other->writingTypeRaw.set(QStringLiteral("limerick"));
        // The words come from the piece's seed text here and not from a draft, so there is text to
        // show but nothing to read on opening. The unknown kind falls back to a student
        // application, which counts as for submission.
        other->seedText.set(QStringLiteral("Seeded."));
        env.workspace().setActiveProject(other);
        CritiqueViewModel &fresh = env.make();
        fresh.seedDraft();
        QCOMPARE(fresh.draftBody(), QStringLiteral("Seeded."));
        QCOMPARE(fresh.writingType(), WritingType::studentApplication);
        QVERIFY(fresh.isForSubmission());
        QVERIFY(!fresh.shouldReadOnOpen());
    }

    // The audit joins its reading whichever ends first, writes only into it,
    // and is not asked for again for the same text.
    void auditJoins_data()
    {
        QTest::addColumn<bool>("readingFirst");
        QTest::newRow("reading first") << true;
        QTest::newRow("audit first") << false;
    }

    void auditJoins()
    {
        QFETCH(bool, readingFirst);
        CritiqueEnv env;
        Project *p = env.piece(threeParagraphs, WritingType::academicPaper);
        env.addBrief(p);
        // Readings and audits go to separate servers, so their requests are counted apart. The
        // pacing sets the order: 0 against 60 lets the reading end first, 40 against 0 the audit.
        env.llm.server.enqueue(readingReply(readingDeltas(), QStringLiteral("end_turn"), readingFirst ? 0 : 40));
        env.auditLLM.server.enqueue(auditReply(readingFirst ? 60 : 0));
        CritiqueViewModel &vm = env.make();
        vm.seedDraft();
        vm.startReading(false, std::nullopt);
        // The audit starts within startReading and takes a hold of its own beside the reading's.
        // The background is clear again only when both have been released, which is checked after
        // the wait.
        QVERIFY(vm.auditInProgress());
        QCOMPARE(vm.auditHold()->reason, QStringLiteral("requirements audit"));
        QVERIFY(env.waitIdle());
        QVERIFY(!vm.auditInProgress());
        QVERIFY(env.workspace().backgroundLLM().isClear());
        CritiqueResult *reading = vm.latestReading();
        QVERIFY(reading->requirementsAuditJSON());
        const std::optional<RequirementsAudit> stored =
            RequirementsAudit::decoded(reading->requirementsAuditJSON()->toUtf8());
        QVERIFY(stored && stored->isComplete);
        QCOMPARE(vm.displayedAudit(), stored);

        // The same text read again: the complete audit is reused, no call.
        env.llm.server.enqueue(readingReply(readingDeltas()));
        env.clock().set(env.clock().now().addSecs(60));
        // No second audit reply is queued. The earlier audit is matched to the unchanged text
        // during this call, so isAuditing() is false at once and the audit server still counts one
        // request.
        vm.startReading(false, std::nullopt);
        QVERIFY(!vm.isAuditing());
        QVERIFY(env.waitIdle());
        QCOMPARE(env.auditLLM.server.requests().size(), 1);
        // Reuse also writes the audit into the new reading, so each reading carries its own copy
        // and doesn't depend on the earlier one.
        QVERIFY(vm.latestReading()->requirementsAuditJSON());

        // A fresh view model finds the stored audit on the reading.
        CritiqueViewModel &fresh = env.make();
        fresh.seedDraft();
        env.llm.server.enqueue(readingReply(readingDeltas()));
        fresh.startReading(false, std::nullopt);
        // This view model ran no audit itself, so what it has at this point can only come from the
        // store, before its own reading has ended.
        QVERIFY(!fresh.isAuditing());
        QVERIFY(fresh.requirementsAudit() && fresh.requirementsAudit()->isComplete);
        QVERIFY(env.waitIdle());
        QCOMPARE(env.auditLLM.server.requests().size(), 1);
    }

    // The audit beside a reading belongs to the piece too: the screen left
    // while both run, the audit still goes with the stored reading,
    // whichever ends first.
    void anAuditOutlivesTheScreen_data()
    {
        QTest::addColumn<bool>("readingFirst");
        QTest::newRow("reading first") << true;
        QTest::newRow("audit first") << false;
    }
    void anAuditOutlivesTheScreen()
    {
        QFETCH(bool, readingFirst);
        CritiqueEnv env;
        Project *p = env.piece(threeParagraphs, WritingType::academicPaper);
        env.addBrief(p);
        env.llm.server.enqueue(readingReply(readingDeltas(), QStringLiteral("end_turn"), readingFirst ? 10 : 60));
        // The wide gap between 10 and 400 keeps the audit running after the reading has been
        // stored, so it has to be added to a stored reading. In the other row the finished audit
        // has to wait for a reading that doesn't exist yet.
        env.auditLLM.server.enqueue(auditReply(readingFirst ? 400 : 0));
        CritiqueViewModel &vm = env.make();
        vm.seedDraft();
        vm.startReading(false, std::nullopt);
        QVERIFY(vm.isReading() && vm.isAuditing());
        env.viewModel.reset();
        // There is no view model left to ask, so the wait goes by the piece's count of running
        // work, which covers the audit as well as the reading.
        QTRY_VERIFY_WITH_TIMEOUT(env.workspace().pieceWork().runningCount(p->id()) == 0, 10000);
        QVERIFY(env.workspace().backgroundLLM().isClear());
        // No screen is there to save later, so the work has to have saved the audit itself.
        QVERIFY(!env.context().hasChanges());
        CritiqueViewModel &back = env.make();
        QVERIFY(back.latestReading());
        QVERIFY(back.latestReading()->requirementsAuditJSON());
        const std::optional<RequirementsAudit> stored =
            RequirementsAudit::decoded(back.latestReading()->requirementsAuditJSON()->toUtf8());
        QVERIFY(stored && stored->isComplete);
        QCOMPARE(env.auditLLM.server.requests().size(), 1);
    }

    // An audit that fails costs the reading nothing. The reading completes and is stored without
    // audit JSON, and the failure goes to auditFailureMessage() and not to the phase.
    void auditFailure()
    {
        CritiqueEnv env;
        Project *p = env.piece(threeParagraphs, WritingType::academicPaper);
        env.addBrief(p);
        env.llm.server.enqueue(readingReply(readingDeltas()));
        env.auditLLM.server.enqueue(
            ScriptedReply::error(401, QStringLiteral("authentication_error"), QStringLiteral("invalid x-api-key")));
        CritiqueViewModel &vm = env.make();
        vm.seedDraft();
        readToEnd(env);
        QCOMPARE(vm.phase().kind, Kind::completed);
        QVERIFY(vm.auditFailureMessage());
        // The beginning and the end are checked apart, because the words in the brackets come from
        // the service's error.
        QVERIFY(vm.auditFailureMessage()->startsWith(QStringLiteral("The requirements audit didn't finish (")));
        QVERIFY(vm.auditFailureMessage()->endsWith(QStringLiteral("). The reading isn't affected.")));
        QVERIFY(!vm.requirementsAudit());
        QVERIFY(!vm.latestReading()->requirementsAuditJSON());
        QVERIFY(env.workspace().backgroundLLM().isClear());
    }

    // Cards: the queue toggles, pins, dismissals; ten keystrokes in a note
    // make one save.
    void notesAndQueue()
    {
        CritiqueEnv env;
        Project *p = env.piece();
        env.llm.server.enqueue(readingReply(readingDeltas()));
        CritiqueViewModel &vm = env.make();
        readToEnd(env);
        CritiqueFinding *finding = CritiqueViewModel::undismissedFindings(vm.displayedReading()).first();
        // The view model's set of ids and the piece's own queue are checked side by side after
        // each toggle, as the two have to change together.
        vm.toggleDiscussion(*finding);
        QVERIFY(vm.queuedFindingIDs().contains(finding->id()));
        QCOMPARE(p->discussionQueue().size(), 1);
        vm.toggleDiscussion(*finding);
        QVERIFY(vm.queuedFindingIDs().isEmpty());
        QCOMPARE(p->discussionQueue().size(), 0);

        vm.togglePin(*finding);
        QCOMPARE(vm.pinnedFindingCount(), 1);

        // Made after the pin, so that a save from pinning isn't counted with those from typing.
        QSignalSpy saved(&env.context(), &store::Context::didSave);
        const QString typed = QStringLiteral("  the labels ");
        for (int i = 1; i <= 10; ++i)
            vm.setNote(typed.left(i), *finding);
        // setNote changes the note at once but puts the save off, and the loop above never returns
        // to the event loop. The single save comes during the wait that follows, for all ten
        // calls.
        QCOMPARE(saved.count(), 0);
        QVERIFY(saved.wait(2000));
        QCOMPARE(saved.count(), 1);
        // The first ten characters of the typed text are "  the labe", and the note is kept
        // without the blanks around it. The stored text is therefore "the labe".
        QCOMPARE(finding->writerNote(), QStringLiteral("the labe"));
        // A note of nothing but white space is stored as no note, not as an empty one.
        vm.setNote(QStringLiteral("   \n "), *finding);
        QCOMPARE(finding->writerNote(), std::nullopt);
        // Writes the cleared note now, so that its delayed save isn't still pending when the card
        // is dismissed.
        vm.flushNotes();

        vm.dismiss(*finding);
        QCOMPARE(CritiqueViewModel::undismissedFindings(vm.displayedReading()).size(), 2);
        // The card was never unpinned: dismissing it is enough to take it out of the count.
        QCOMPARE(vm.pinnedFindingCount(), 0);
    }

    // "Add to Discussion" queues a card with the note the writer wrote on it,
    // for a finding and for a confirmation alike.
    void queuedCardsCarryTheWritersNote()
    {
        CritiqueEnv env;
        Project *p = env.piece();
        env.llm.server.enqueue(readingReply(readingDeltas()));
        CritiqueViewModel &vm = env.make();
        readToEnd(env);
        CritiqueFinding *finding = CritiqueViewModel::undismissedFindings(vm.displayedReading()).first();
        CritiqueConfirmation *confirmation = vm.undismissedConfirmations().first();
        vm.setNote(QStringLiteral(" Keep the weather, cut the rest. "), *finding);
        vm.setNote(QStringLiteral("This is the voice."), *confirmation);
        // Follows straight on the notes, while their delayed saves are still pending, so the queue
        // has to take the text as it is now and not as last saved.
        vm.toggleDiscussion(*finding);
        vm.toggleDiscussion(*confirmation);
        QCOMPARE(p->discussionQueue().size(), 2);
        QCOMPARE(DiscussionQueueItem::queued(*p, *finding)->writerNote(),
                 std::optional(QStringLiteral("Keep the weather, cut the rest.")));
        QCOMPARE(DiscussionQueueItem::queued(*p, *confirmation)->writerNote(),
                 std::optional(QStringLiteral("This is the voice.")));
        // Nothing is left unsaved although the test never waited or called flushNotes, so queuing
        // a card also saves the pending notes.
        QVERIFY(!env.context().hasChanges());
    }

    // A pin that cannot be saved is told once on the notice line.
    void failedSaveNotice()
    {
        CritiqueEnv env;
        env.piece();
        env.llm.server.enqueue(readingReply(readingDeltas()));
        CritiqueViewModel &vm = env.make();
        readToEnd(env);
        CritiqueFinding *finding = CritiqueViewModel::undismissedFindings(vm.displayedReading()).first();
        PlainConnection other(env.path());
        // With the store file locked by this connection, the save behind each pin is refused. The
        // second refusal leads to the same sentence, so the notice changes once and not twice.
        QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        QSignalSpy notices(&vm, &CritiqueViewModel::noticeChanged);
        vm.togglePin(*finding);
        vm.togglePin(*finding);
        QCOMPARE(notices.count(), 1);
        QVERIFY(vm.notice().startsWith(QStringLiteral("Couldn't save your changes to this reading")));
        // Ends the transaction, which frees the store file for whatever is saved after this point.
        QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
    }

    void liveStatus_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("text");
        // No open section and an open readiness section share the opening sentence; the later tags
        // each have their own.
        QTest::newRow("none") << QString() << QStringLiteral("Reading the whole draft\u2026");
        QTest::newRow("readiness") << QStringLiteral("readiness") << QStringLiteral("Reading the whole draft\u2026");
        // The reader's label passed by the test, "grader", is put into this sentence. The other
        // rows get the same label and don't show it.
        QTest::newRow("simulation") << QStringLiteral("recipient_simulation")
                                    << QStringLiteral("Reading as your grader\u2026");
        QTest::newRow("findings") << QStringLiteral("findings") << QStringLiteral("Drafting findings\u2026");
        QTest::newRow("mechanics") << QStringLiteral("mechanics")
                                   << QStringLiteral("Checking grammar & citations\u2026");
        QTest::newRow("letter") << QStringLiteral("full_critique") << QStringLiteral("Writing the letter\u2026");
    }

    void liveStatus()
    {
        QFETCH(QString, tag);
        QFETCH(QString, text);
        // An empty tag column stands for no open section and is passed on as nullopt.
        QCOMPARE(CritiqueViewModel::liveStatusText(tag.isEmpty() ? std::nullopt : std::optional<QString>(tag),
                                                   QStringLiteral("grader")),
                 text);
    }

    // The open section follows opening tags within the tail of the text,
    // also one split across two deltas.
    void latestOpened()
    {
        // Two tags open here and the later one wins. The closing tag after it opens nothing, so
        // the answer stays "rubric" even though that section has ended.
        QCOMPARE(CritiqueViewModel::latestOpenedSection(u"<findings><rubric>x</rubric>"), QStringLiteral("rubric"));
        QCOMPARE(CritiqueViewModel::latestOpenedSection(u"no tags"), std::nullopt);
        CritiqueEnv env;
        env.piece();
        // The first delta ends in the middle of a tag name and the second completes it, so
        // central_argument is found only if the text on both sides of the seam is searched
        // together. The first delta adds nothing to the list: its readiness section is already
        // closed and the next tag is incomplete.
        env.llm.server.enqueue(readingReply({QStringLiteral("<readiness>ready: fine</readiness><central_argu"),
                                             QStringLiteral("ment>It argues"), QStringLiteral(" well"),
                                             QStringLiteral("</central_argument><findings></findings>")},
                                            QStringLiteral("end_turn"), 30));
        CritiqueViewModel &vm = env.make();
        vm.startReading(false, std::nullopt);
        QStringList live;
        // Connecting after the start loses nothing, since the reply is delivered once waitIdle
        // runs the event loop. The signal may come again with the same text, so a repeat of the
        // last entry is left out and the list holds each state once.
        connect(&vm, &CritiqueViewModel::liveChanged, &vm, [&] {
            if (vm.liveSection() && (live.isEmpty() || live.last() != vm.liveSection()->text))
                live.append(vm.liveSection()->text);
        });
        QVERIFY(env.waitIdle());
        QCOMPARE(live, (QStringList{QStringLiteral("It argues"), QStringLiteral("It argues well")}));
        QVERIFY(!vm.liveSection());
    }
};

// The view model needs no GUI here: a QCoreApplication is enough, and its event loop carries the
// scripted replies and the delayed saves.
QTEST_GUILESS_MAIN(tst_view_model)
#include "tst_view_model.moc"
