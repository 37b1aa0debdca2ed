#include "CritiqueTestSupport.h"
#include "PlainSql.h"
#include "ThreadPoolHold.h"
#include "app/CritiqueRecord.h"
#include "critique/core/CritiqueKeeper.h"
#include "critique/core/CritiqueReadingRun.h"
#include "critique/engine/CritiqueStreamParser.h"
#include "llm/LLMStream.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Prompt.h"
#include "workspace/PieceModelWork.h"

#include <QtTest>

using namespace scrivet;
using namespace scrivet::test;
using Ending = CritiqueReadingRun::Ending;

// A reading run over a workspace, its stream fed by the test.
class ReadingRunEnv : public CritiqueEnv {
public:
    std::unique_ptr<CritiqueReadingRun> makeRun()
    {
        auto run = std::make_unique<CritiqueReadingRun>(
            CritiqueService(llm.client), CritiqueResultStore(critiquesFolder()), context(), &workspace(), clock());
        run->setStreamer([this](const CritiqueService::Request &) {
            ++streamsOpened;
            auto [stream, input] = LLMStream::create();
            feed.emplace(std::move(input));
            return PartialStream<CritiquePartial>::parse(std::move(stream), CritiqueStreamParser());
        });
        return run;
    }

    // Starts a whole-draft reading of the piece's text.
    void start(CritiqueReadingRun &run, Project &piece)
    {
        CritiqueReadingRun::Setup setup;
        setup.projectID = piece.id();
        setup.promptID = workspace().activePrompt()->id();
        setup.body = threeParagraphs;
        run.prepare(setup);
        CritiqueService::Request request;
        request.draftBody = threeParagraphs;
        run.open(request);
    }

    void send(const QStringList &deltas)
    {
        for (const QString &delta : deltas)
            feed->yield(AnthropicStreamEvent::textDelta(delta));
        drainEvents();
    }

    void finish()
    {
        feed->yield(AnthropicStreamEvent::messageStop());
        feed->finish();
    }

    std::optional<LLMStreamFeed> feed;
    int streamsOpened = 0;
};

// A run of a whole-draft reading of a piece of its own, its ends counted.
class PieceReading : public ReadingRunEnv {
public:
    Project *const project = piece();
    std::unique_ptr<CritiqueReadingRun> run = makeRun();
    QSignalSpy ended{run.get(), &CritiqueReadingRun::ended};

    void startReading() { start(*run, *project); }

    // Starts the reading and streams its whole reply, all but its end.
    void streamWholeReply()
    {
        startReading();
        send(readingDeltas());
    }
};

// The reading's reply cut into pieces of `size` characters, so that tags
// and sections run across pieces.
QStringList readingInPieces(qsizetype size)
{
    const QString whole = readingDeltas().join(QString());
    QStringList pieces;
    for (qsizetype at = 0; at < whole.size(); at += size)
        pieces.append(whole.mid(at, size));
    return pieces;
}

// Where two runs' live states differ; empty when they show the same.
QString liveDifference(const CritiqueReadingRun &shown, const CritiqueReadingRun &expected)
{
    if (shown.rawBuffer() != expected.rawBuffer())
        return QStringLiteral("text: ") + shown.rawBuffer().right(40) + QStringLiteral(" / ") +
            expected.rawBuffer().right(40);
    if (!(shown.aggregate() == expected.aggregate()))
        return QStringLiteral("aggregate");
    if (shown.completedSections() != expected.completedSections())
        return QStringLiteral("closed sections");
    if (shown.currentSection() != expected.currentSection())
        return QStringLiteral("current section");
    if (shown.liveSection() != expected.liveSection())
        return QStringLiteral("live section");
    if (shown.runBody() != expected.runBody() || shown.runRecipient() != expected.runRecipient() ||
        shown.runSectionScope() != expected.runSectionScope())
        return QStringLiteral("what was read");
    return {};
}

// The files in a folder, hidden ones included.
QStringList filesIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The section being written as the raw text so far holds it: the latest one
// still open of those shown live, from its first non-space character,
// without trailing spaces or a tag still arriving at its end.
std::optional<CritiqueReadingRun::LiveSection> liveSectionIn(const CritiqueReadingRun &run)
{
    const std::optional<QString> &tag = run.currentSection();
    const QStringList shownLive{QStringLiteral("central_argument"), QStringLiteral("opening_hook"),
                                QStringLiteral("recipient_simulation")};
    if (!tag || !shownLive.contains(*tag) || run.completedSections().contains(*tag))
        return std::nullopt;
    const std::optional<QString> text = CritiqueStreamParser::trailingOpenSection(*tag, run.rawBuffer());
    if (!text)
        return std::nullopt;
    return CritiqueReadingRun::LiveSection{*tag, *text};
}

class tst_reading_run : public QObject {
    Q_OBJECT

private slots:
    // The live state follows the stream: the raw text, the section being
    // written and its text so far, findings moved to the paragraph holding
    // their quote; the end stores the reading and lets go of the hold.
    void liveStateAndItsEnd()
    {
        PieceReading env;
        env.startReading();
        QVERIFY(env.run->isReading());
        QCOMPARE(env.run->hold()->reason, QStringLiteral("critique reading"));
        QCOMPARE(env.run->anchorContext()->paragraphs.size(), 3);

        const QStringList deltas = readingDeltas();
        env.send(deltas.mid(0, 1) + QStringList{QStringLiteral("<central_argument>The essay ar")});
        QCOMPARE(env.run->currentSection(), std::optional(QStringLiteral("central_argument")));
        QCOMPARE(env.run->liveSection(),
                 std::optional(CritiqueReadingRun::LiveSection{QStringLiteral("central_argument"),
                                                               QStringLiteral("The essay ar")}));
        QVERIFY(env.run->completedSections().contains(QStringLiteral("readiness")));

        env.send({QStringLiteral("gues.</central_argument>\n")});
        env.send(deltas.mid(2, 3));
        QCOMPARE(env.run->aggregate().findings.size(), 1);
        // The model said paragraph 0; the quote is in the second.
        QCOMPARE(env.run->aggregate().findings.first().paragraphAnchor, 1);

        env.send(deltas.mid(5));
        env.finish();
        QVERIFY(env.ended.wait(5000));
        const auto ending = env.ended.first().first().value<Ending>();
        QCOMPARE(ending.kind, Ending::Kind::stored);
        QVERIFY(env.context().object<CritiqueResult>(ending.outcome.critiqueID));
        QVERIFY(!env.run->isReading());
        QVERIFY(!env.run->hold());
        QVERIFY(env.workspace().backgroundLLM().isClear());
        QVERIFY(env.run->lastRunTiming()->finishedAt);
    }

    // The section being written shows what has arrived of it however the
    // reply is cut: spaces before and after it, a tag in it, a tag still
    // arriving, a "<" that starts no tag, and its closing tag.
    void liveSectionAtEveryCut_data()
    {
        QTest::addColumn<qsizetype>("size");
        for (const qsizetype size : {1, 2, 5, 13})
            QTest::addRow("%d characters a delta", int(size)) << size;
    }

    void liveSectionAtEveryCut()
    {
        QFETCH(qsizetype, size);
        ReadingRunEnv env;
        Project *p = env.piece();
        auto run = env.makeRun();
        env.start(*run, *p);
        const QString reply = QStringLiteral(
            "<readiness>ready: yes</readiness>\n<recipient_simulation>\n   A reader leans in at the <em>smell</em>"
            "  \n\n and waits; the claim < the smell,\n then more >  of it  </recipient_simulation>\n"
            "<opening_hook>The box.</opening_hook>\n");
        QSet<QString> seen;
        for (qsizetype at = 0; at < reply.size(); at += size) {
            env.send({reply.mid(at, size)});
            QCOMPARE(run->liveSection(), liveSectionIn(*run));
            if (run->liveSection())
                seen.insert(run->liveSection()->tag);
        }
        QCOMPARE(seen.size(), 2);
        QCOMPARE(run->liveSection(), std::nullopt);
    }

    // The finished reading's record file, which holds the whole letter, is
    // written on a worker: until it is on disk the run still shows reading
    // and its piece's work still runs, so a quit waits for it; then the
    // reading lands in the store.
    void theRecordIsWrittenAside()
    {
        PieceReading env;
        env.streamWholeReply();
        test::ThreadPoolHold hold(writePool());
        env.finish();
        drainEvents();
        QCOMPARE(env.ended.count(), 0);
        QVERIFY(env.run->isReading());
        QCOMPARE(env.workspace().pieceWork().runningCount(env.project->id()), 1);
        QVERIFY(env.context().fetch<CritiqueResult>().isEmpty());
        QVERIFY(filesIn(env.critiquesFolder()).isEmpty());

        QTimer::singleShot(0, env.run.get(), [&hold] { hold.release(); });
        env.workspace().pieceWork().letRunningWorkLand(std::chrono::seconds(10));
        QCOMPARE(env.ended.count(), 1);
        const auto ending = env.ended.first().first().value<Ending>();
        QCOMPARE(ending.kind, Ending::Kind::stored);
        QVERIFY(!env.run->isReading());
        const CritiqueResult *stored = env.context().object<CritiqueResult>(ending.outcome.critiqueID);
        QVERIFY(stored);
        QCOMPARE(filesIn(env.critiquesFolder()), QStringList{CritiqueResultStore::fileName(stored->id())});
        QVERIFY(!env.context().hasChanges());
    }

    // The record file and the records' write do not queue behind the
    // application's background work: with every worker of the work pool
    // busy (measuring the long letter just shown, say), the reading lands.
    void theReadingLandsBesideABusyWorkPool()
    {
        PieceReading env;
        env.streamWholeReply();
        test::ThreadPoolHold measuring(workPool());
        env.finish();
        QVERIFY(env.ended.wait());
        QCOMPARE(env.ended.first().first().value<Ending>().kind, Ending::Kind::stored);
        QCOMPARE(env.context().fetch<CritiqueResult>().size(), 1);
        QCOMPARE(filesIn(env.critiquesFolder()).size(), 1);
        QVERIFY(!env.context().hasChanges());
    }

    // The reading's records go to the store file on a worker, out of the
    // frame they go in: when they are in, the write is under way and the
    // run still shows reading; it lands once the write is taken in.
    void theRecordsAreWrittenAside()
    {
        PieceReading env;
        env.streamWholeReply();
        // Whether the store file is being written, and whether the run has
        // ended, as each step of the piece's work ends.
        QList<std::pair<bool, qsizetype>> steps;
        connect(&env.workspace().pieceWork(), &PieceModelWork::workEnded, env.run.get(),
                [&] { steps.append(std::pair(env.context().isWriting(), env.ended.count())); });
        env.finish();
        QVERIFY(env.ended.wait(10000));
        QVERIFY2(steps.contains(std::pair(true, qsizetype(0))), qPrintable(QDebug::toString(steps)));
        QCOMPARE(env.ended.first().first().value<Ending>().kind, Ending::Kind::stored);
        QCOMPARE(env.workspace().pieceWork().runningCount(env.project->id()), 0);
        QVERIFY(!env.context().hasChanges());
        PlainSql plain(env.path());
        QCOMPARE(plain.texts(QStringLiteral("SELECT COUNT(*) FROM CritiqueResult")).value(0).toInt(), 1);
    }

    // A store file another program holds refuses the write: the run ends
    // with the sentence as soon as the failure is taken in, no later save
    // needed, the records pending again; storing again once the file is free
    // stores them. The sentence says whether the draft read was saved: a new
    // version made for text no saved draft holds goes in the same refused
    // write.
    void aRefusedWriteEndsWithTheSentence_data()
    {
        QTest::addColumn<QString>("draftBody");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<int>("draftsStored");
        QTest::newRow("the draft read is saved")
            << threeParagraphs << QStringLiteral("Saved draft, but couldn't write result: ") << 1;
        QTest::newRow("a new version for the text read")
            << QStringLiteral("An earlier text, since rewritten.")
            << QStringLiteral("Couldn't save draft or write result: ") << 2;
    }

    void aRefusedWriteEndsWithTheSentence()
    {
        QFETCH(QString, draftBody);
        QFETCH(QString, sentence);
        QFETCH(int, draftsStored);
        PieceReading env;
        env.project->liveDrafts().first()->body.set(draftBody);
        QVERIFY(env.context().save());
        QSignalSpy refusals(&env.context(), &store::Context::saveFailed);
        env.streamWholeReply();
        auto other = std::make_unique<PlainSql>(env.path());
        QVERIFY(other->exec(QStringLiteral("BEGIN EXCLUSIVE")));
        env.finish();
        QVERIFY(refusals.wait(10000));
        drainEvents();
        QCOMPARE(env.ended.count(), 1);
        QCOMPARE(refusals.count(), 1);
        const auto ending = env.ended.first().first().value<Ending>();
        QCOMPARE(ending.kind, Ending::Kind::failed);
        QCOMPARE(ending.message,
                 sentence + store::StoreError(store::StoreError::Kind::saveFailed, QString()).description());
        QVERIFY(env.run->holdsUnstoredReading());
        QVERIFY(env.context().hasChanges());
        QCOMPARE(env.workspace().pieceWork().runningCount(env.project->id()), 0);
        QCOMPARE(PlainSql(env.path()).rows(QStringLiteral("Draft")), 1);

        QVERIFY(other->exec(QStringLiteral("ROLLBACK")));
        other.reset();
        env.run->storeAgain();
        QCOMPARE(env.ended.last().first().value<Ending>().kind, Ending::Kind::stored);
        QVERIFY(!env.context().hasChanges());
        PlainSql plain(env.path());
        QCOMPARE(plain.texts(QStringLiteral("SELECT COUNT(*) FROM CritiqueResult")).value(0).toInt(), 1);
        QCOMPARE(plain.rows(QStringLiteral("Draft")), draftsStored);
    }

    // A reading whose reader's response and letter each run past a megabyte
    // lands whole, in the store file and its record file, trimmed as
    // written, whether the screen that started it shows it to the end, left
    // while it streamed, or left as its records were being written, and
    // whether a quit or its own end lets it land.
    void aLongReadingLandsWhole_data()
    {
        QTest::addColumn<QString>("left");
        QTest::addColumn<bool>("quit");
        QTest::newRow("shown to the end, a quit") << QString() << true;
        QTest::newRow("its screen left midway, a quit") << QStringLiteral("midway") << true;
        QTest::newRow("its screen left as it lands") << QStringLiteral("landing") << false;
        QTest::newRow("its screen left as it lands, a quit") << QStringLiteral("landing") << true;
    }

    void aLongReadingLandsWhole()
    {
        QFETCH(QString, left);
        QFETCH(bool, quit);
        const bool leftMidway = left == QLatin1String("midway");
        ReadingRunEnv env;
        Project *p = env.piece();
        auto run = env.makeRun();
        if (left == QLatin1String("landing")) {
            // Gone while the store file takes its records.
            connect(&env.workspace().pieceWork(), &PieceModelWork::workEnded, &env.context(), [&] {
                if (env.context().isWriting())
                    run.reset();
            });
        }
        env.start(*run, *p);
        QString response;
        QString letter;
        for (int line = 0; response.size() < 1100 * 1024; ++line) {
            response += QStringLiteral("The reader leans in at line %1 and waits.\n").arg(line);
            letter += QStringLiteral("Dear writer, line %1 of the letter.\n\n").arg(line);
        }
        response = response.trimmed();
        letter = letter.trimmed();
        const QString reply = QStringLiteral("<recipient_simulation>\n  ") + response +
            QStringLiteral("  \n</recipient_simulation>\n") + readingDeltas(false).join(QString()) +
            QStringLiteral("<full_critique>\n") + letter + QStringLiteral("\n\n</full_critique>");
        constexpr qsizetype delta = 4093;
        for (qsizetype at = 0; at < reply.size(); at += delta) {
            if (leftMidway && at >= reply.size() / 2 && run)
                run.reset();
            env.send({reply.mid(at, delta)});
        }
        env.finish();
        if (quit)
            env.workspace().pieceWork().letRunningWorkLand(std::chrono::seconds(30));
        else
            QTRY_COMPARE_WITH_TIMEOUT(env.workspace().pieceWork().runningCount(p->id()), 0, 30000);
        QCOMPARE(env.workspace().pieceWork().runningCount(p->id()), 0);
        QCOMPARE(!run, !left.isEmpty());
        QVERIFY(!env.context().isWriting());
        QVERIFY(!env.context().hasChanges());
        const QList<CritiqueResult *> stored = env.context().fetch<CritiqueResult>();
        QCOMPARE(stored.size(), 1);
        PlainSql plain(env.path());
        QVERIFY(plain.texts(QStringLiteral("SELECT recipientSimulation FROM CritiqueResult")) == QStringList{response});
        QFile file(QDir(env.critiquesFolder()).filePath(CritiqueResultStore::fileName(stored.first()->id())));
        QVERIFY(file.open(QIODevice::ReadOnly));
        const CritiqueRecord record = CritiqueRecord::decoded(file.readAll());
        QVERIFY(record.fullCritiqueMarkdown == letter);
        QVERIFY(record.recipientSimulation == response);
    }

    // A piece deleted for good while its reading's record is written takes
    // nothing: no records, and the file written for it goes.
    void aPieceDeletedWhileItsRecordIsWritten()
    {
        PieceReading env;
        const QUuid pieceID = env.project->id();
        env.streamWholeReply();
        test::ThreadPoolHold hold(writePool());
        env.finish();
        drainEvents();
        // The file is on disk; the records are not in yet.
        hold.release();
        QCOMPARE(filesIn(env.critiquesFolder()).size(), 1);
        env.workspace().deleteProjectPermanently(*env.project);
        QTRY_COMPARE(env.ended.count(), 1);
        QCOMPARE(env.ended.first().first().value<Ending>().kind, Ending::Kind::gone);
        QCOMPARE(env.workspace().pieceWork().runningCount(pieceID), 0);
        QVERIFY(env.context().fetch<CritiqueResult>().isEmpty());
        QVERIFY(filesIn(env.critiquesFolder()).isEmpty());
    }

    // A Stop, or the piece deleted for good, before the record file is
    // written lands nothing and writes no file; a screen still showing the
    // run hears that nothing landed.
    void endedBeforeItsRecordIsWritten_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("stopped") << false;
        QTest::newRow("piece deleted") << true;
    }

    void endedBeforeItsRecordIsWritten()
    {
        QFETCH(bool, deleted);
        PieceReading env;
        const QUuid pieceID = env.project->id();
        env.streamWholeReply();
        {
            test::ThreadPoolHold hold(writePool());
            env.finish();
            drainEvents();
            if (deleted)
                env.workspace().deleteProjectPermanently(*env.project);
            else
                env.run->stop();
        }
        QTRY_COMPARE(env.workspace().pieceWork().runningCount(pieceID), 0);
        drainEvents();
        QVERIFY(!env.run->isReading());
        QCOMPARE(env.ended.count(), deleted ? 1 : 0);
        if (deleted)
            QCOMPARE(env.ended.first().first().value<Ending>().kind, Ending::Kind::gone);
        QVERIFY(env.context().fetch<CritiqueResult>().isEmpty());
        QVERIFY(filesIn(env.critiquesFolder()).isEmpty());
    }

    // The run goes on without the object that started it and lands in its
    // piece; the next one shows it running, then takes up what landed, once.
    void aRunOutlivesItsObject()
    {
        ReadingRunEnv env;
        Project *p = env.piece();
        auto run = env.makeRun();
        env.start(*run, *p);
        env.send(readingDeltas().mid(0, 3));
        run.reset();

        auto back = env.makeRun();
        QSignalSpy followed(back.get(), &CritiqueReadingRun::readingFollowed);
        QSignalSpy ended(back.get(), &CritiqueReadingRun::ended);
        back->takeUp(p->id(), env.workspace().activePrompt()->id());
        QCOMPARE(followed.count(), 1);
        QVERIFY(back->isReading());

        env.send(readingDeltas().mid(3));
        env.finish();
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().first().value<Ending>().kind, Ending::Kind::storedElsewhere);
        QVERIFY(!back->isReading());
        QCOMPARE(env.context().fetch<CritiqueResult>().size(), 1);
        QVERIFY(env.workspace().backgroundLLM().isClear());

        // Nothing is left to take up a second time.
        auto later = env.makeRun();
        QSignalSpy nothing(later.get(), &CritiqueReadingRun::ended);
        later->takeUp(p->id(), env.workspace().activePrompt()->id());
        QCOMPARE(nothing.count(), 0);
        QVERIFY(!later->isReading());
    }

    // A screen that comes back while the reading runs shows what it streamed
    // so far and follows it live from there, as one that saw every piece
    // does, without a second call.
    void aRunTakenUpShowsItsTextSoFar_data()
    {
        QTest::addColumn<int>("sentBefore");
        const int pieces = int(readingInPieces(7).size());
        QTest::newRow("nothing streamed yet") << 0;
        QTest::newRow("inside a tag") << 8;
        QTest::newRow("in the central argument") << 14;
        QTest::newRow("among the findings") << pieces / 2;
        QTest::newRow("in the letter") << pieces - 3;
    }
    void aRunTakenUpShowsItsTextSoFar()
    {
        QFETCH(int, sentBefore);
        ReadingRunEnv env;
        Project *p = env.piece();
        const QUuid promptID = env.workspace().activePrompt()->id();
        auto run = env.makeRun();
        env.start(*run, *p);
        // One screen follows from the start and sees every piece.
        auto witness = env.makeRun();
        witness->takeUp(p->id(), promptID);
        run.reset();
        const QStringList pieces = readingInPieces(7);
        env.send(pieces.mid(0, sentBefore));

        auto back = env.makeRun();
        QSignalSpy followed(back.get(), &CritiqueReadingRun::readingFollowed);
        QSignalSpy ended(back.get(), &CritiqueReadingRun::ended);
        back->takeUp(p->id(), promptID);
        QCOMPARE(followed.count(), 1);
        QCOMPARE(back->rawBuffer(), pieces.mid(0, sentBefore).join(QString()));
        QCOMPARE(liveDifference(*back, *witness), QString());
        for (qsizetype i = sentBefore; i < pieces.size(); ++i) {
            env.send({pieces.at(i)});
            QCOMPARE(liveDifference(*back, *witness), QString());
        }
        QCOMPARE(back->aggregate().findings.size(), 3);
        env.finish();
        QVERIFY(ended.wait(5000));
        QCOMPARE(ended.first().first().value<Ending>().kind, Ending::Kind::storedElsewhere);
        QVERIFY(back->aggregate().findingsClosed);
        QCOMPARE(liveDifference(*back, *witness), QString());
        QCOMPARE(env.streamsOpened, 1);
        QCOMPARE(env.context().fetch<CritiqueResult>().size(), 1);
    }

    // Stop on a screen that came back stops the piece's reading itself.
    void stoppingATakenUpRun()
    {
        ReadingRunEnv env;
        Project *p = env.piece();
        auto run = env.makeRun();
        env.start(*run, *p);
        run.reset();
        auto back = env.makeRun();
        back->takeUp(p->id(), env.workspace().activePrompt()->id());
        QVERIFY(back->isReading());
        back->stop();
        QVERIFY(!back->isReading());
        QTRY_COMPARE(env.workspace().pieceWork().runningCount(p->id()), 0);
        QVERIFY(!env.feed->isActive());
        QVERIFY(env.context().fetch<CritiqueResult>().isEmpty());
        QVERIFY(env.workspace().backgroundLLM().isClear());
    }

    // Stopping cancels the run: nothing lands, no sentence is left, the
    // hold goes at once.
    void stoppingLandsNothing()
    {
        PieceReading env;
        env.startReading();
        env.send(readingDeltas().mid(0, 3));
        env.run->stop();
        QVERIFY(!env.run->isReading());
        QVERIFY(env.workspace().backgroundLLM().isClear());
        QTRY_COMPARE(env.workspace().pieceWork().runningCount(env.project->id()), 0);
        QCOMPARE(env.ended.count(), 0);
        QVERIFY(env.context().fetch<CritiqueResult>().isEmpty());
        QCOMPARE(env.workspace().pieceWork().takeNotice(
                     env.project->id(), CritiqueReadingRun::workKind(env.workspace().activePrompt()->id())),
                 std::nullopt);
    }
};

QTEST_GUILESS_MAIN(tst_reading_run)
#include "tst_reading_run.moc"
