#include "brief/engine/AcademicPaper.h"
#include "brief/engine/BriefExtractionCoordinator.h"
#include "brief/engine/BriefExtractionService.h"
#include "core/Clock.h"
#include "llm/LLMError.h"
#include "model/brief/BriefDocument.h"
#include "model/project/Project.h"
#include "workspace/PieceModelWork.h"

#include <QCoreApplication>
#include <QFile>
#include <QPromise>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

using namespace scrivet;

namespace {

using ExtractionStatus = BriefExtractionCoordinator::Status;

// An extraction whose every call the test answers, in any order.
class ControlledExtraction final : public BriefExtracting {
public:
    struct Call {
        BriefRole role;
        QString title;
        QString text;
        std::shared_ptr<QPromise<BriefChecklist>> promise;

        bool wasCancelled() const { return promise->future().isCanceled(); }
        void succeed(const BriefChecklist &checklist) const
        {
            promise->addResult(checklist);
            promise->finish();
        }
        template <typename E>
        void fail(const E &error) const
        {
            promise->setException(std::make_exception_ptr(error));
            promise->finish();
        }
    };

    QFuture<BriefChecklist> extractChecklist(BriefRole role, const QString &title, const QString &text) override
    {
        auto promise = std::make_shared<QPromise<BriefChecklist>>();
        promise->start();
        calls.push_back({role, title, text, promise});
        return promise->future();
    }

    std::vector<Call> calls;
};

BriefChecklist withLimit(qint64 limit)
{
    BriefChecklist checklist;
    checklist.wordLimit = limit;
    checklist.requirements = {{"R1", "Requirements", "Answer the question.", false}};
    checklist.glossary = {{"Term", "A word."}};
    return checklist;
}

// Lets queued deliveries (finished futures, change notifications) happen.
void settle()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

} // namespace

class TestExtractionCoordinator : public QObject {
    Q_OBJECT

    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<store::Context> m_context;
    Project *m_project = nullptr;
    ControlledExtraction m_extraction;
    std::unique_ptr<BriefExtractionCoordinator> m_coordinator;

    BriefDocument *addDocument(BriefRole role = BriefRole::rubric, const QString &text = QStringLiteral("The brief."))
    {
        auto *document = m_context->insert(
            std::make_unique<BriefDocument>(role, QStringLiteral("Brief"), text, std::nullopt, m_clock));
        document->project.set(m_project);
        return document;
    }

private slots:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        m_context = store::Context::open(m_dir->filePath(QStringLiteral("brief.store")));
        QVERIFY(m_context);
        m_project = m_context->insert(
            std::make_unique<Project>("Paper", QString(), std::nullopt, std::nullopt, Phase::discovery, m_clock));
        QVERIFY(m_context->save());
        m_extraction.calls.clear();
        m_coordinator = std::make_unique<BriefExtractionCoordinator>(m_extraction);
    }

    void cleanup()
    {
        m_coordinator.reset();
        QVERIFY(m_context->save());
        m_context.reset();
        m_dir.reset();
    }

    // A run is the piece's work: followed there, it lands when the writer
    // quits while it runs, and deleting the piece for good cancels it.
    void aQuitLetsARunLand()
    {
        PieceModelWork work;
        m_coordinator->setFollower(
            [&work](const QUuid &projectID, QFuture<BriefChecklist> call, std::function<void()> landed) {
                work.follow<BriefChecklist>(projectID, QStringLiteral("brief.extraction"), call,
                                            [landed](QFuture<BriefChecklist>) { landed(); });
            });
        BriefDocument *document = addDocument();
        QVERIFY(m_context->save());
        m_coordinator->extract(*document);
        QCOMPARE(work.runningCount(m_project->id()), 1);
        const ControlledExtraction::Call call = m_extraction.calls.back();
        QTimer::singleShot(20, this, [call] { call.succeed(withLimit(900)); });
        work.letRunningWorkLand(std::chrono::seconds(10));
        QCOMPARE(document->extractedChecklist(), withLimit(900));
        QCOMPARE(m_project->wordLimit(), 900);
        QVERIFY(!m_context->hasChanges());
        QCOMPARE(m_coordinator->status(document->id()), std::nullopt);

        BriefDocument *second = addDocument();
        m_coordinator->extract(*second);
        work.cancelFor(m_project->id());
        QVERIFY(m_extraction.calls.back().wasCancelled());
    }

    // Runs waiting their turn behind the three that run at once are sent as
    // the quit begins, so its one wait covers them: here the model answers
    // every call it has by the time the first answer comes, and every
    // document lands its checklist before the wait ends.
    void aQuitSendsTheRunsStillWaiting()
    {
        PieceModelWork work;
        m_coordinator->setFollower(
            [&work](const QUuid &projectID, QFuture<BriefChecklist> call, std::function<void()> landed) {
                work.follow<BriefChecklist>(projectID, QStringLiteral("brief.extraction"), call,
                                            [landed](QFuture<BriefChecklist>) { landed(); });
            });
        connect(&work, &PieceModelWork::landingBeforeQuit, m_coordinator.get(),
                &BriefExtractionCoordinator::startEveryWaitingRun);
        std::vector<BriefDocument *> documents;
        for (int i = 0; i < 5; ++i) {
            documents.push_back(addDocument());
            m_coordinator->extract(*documents.back());
        }
        QVERIFY(m_context->save());
        QCOMPARE(int(m_extraction.calls.size()), BriefExtractionCoordinator::maxConcurrentRuns);
        int callsAtTheAnswer = 0;
        QTimer::singleShot(0, this, [this, &callsAtTheAnswer] {
            callsAtTheAnswer = int(m_extraction.calls.size());
            for (const ControlledExtraction::Call &call : m_extraction.calls)
                call.succeed(withLimit(700));
        });
        work.letRunningWorkLand(std::chrono::seconds(10));
        QCOMPARE(callsAtTheAnswer, 5);
        for (const BriefDocument *document : documents)
            QCOMPARE(document->extractedChecklist(), withLimit(700));
        QVERIFY(m_coordinator->statuses().isEmpty());
        QCOMPARE(m_coordinator->taskCount(), 0);
        QVERIFY(!m_context->hasChanges());
    }

    void aRunStoresItsChecklistAndSaves()
    {
        BriefDocument *document = addDocument(BriefRole::prompt, QStringLiteral("Page one\fPage two"));
        document->selectedPages.set(QStringLiteral("2"));
        QSignalSpy statuses(m_coordinator.get(), &BriefExtractionCoordinator::statusesChanged);
        m_coordinator->extract(*document);
        QCOMPARE(m_coordinator->status(document->id()), ExtractionStatus::running());
        QVERIFY(m_coordinator->hasTask(document->id()));
        QCOMPARE(m_extraction.calls.size(), 1u);
        QCOMPARE(m_extraction.calls.at(0).role, BriefRole::prompt);
        QCOMPARE(m_extraction.calls.at(0).title, QStringLiteral("Brief"));
        QCOMPARE(m_extraction.calls.at(0).text, QStringLiteral("Page two"));

        m_extraction.calls.at(0).succeed(withLimit(3000));
        QVERIFY(statuses.wait());
        QCOMPARE(document->extractedChecklist(), withLimit(3000));
        QCOMPARE(m_project->wordLimit(), 3000);
        QVERIFY(m_coordinator->statuses().isEmpty());
        QVERIFY(!m_coordinator->hasTask(document->id()));
        QVERIFY(!m_context->hasChanges());
    }

    void twoDocumentsAtOnce()
    {
        BriefDocument *first = addDocument();
        BriefDocument *second = addDocument();
        m_coordinator->extract(*first);
        m_coordinator->extract(*second);
        QCOMPARE(m_coordinator->taskCount(), 2);
        m_extraction.calls.at(1).succeed(withLimit(2));
        m_extraction.calls.at(0).succeed(withLimit(1));
        QTRY_VERIFY(m_coordinator->statuses().isEmpty());
        QCOMPARE(first->extractedChecklist()->wordLimit, 1);
        QCOMPARE(second->extractedChecklist()->wordLimit, 2);
    }

    void twoRunsKeepTheSecond()
    {
        BriefDocument *document = addDocument();
        m_coordinator->extract(*document);
        m_coordinator->extract(*document);
        QCOMPARE(m_coordinator->taskCount(), 1);
        QVERIFY(m_extraction.calls.at(0).wasCancelled());
        m_extraction.calls.at(1).succeed(withLimit(2));
        QTRY_VERIFY(m_coordinator->statuses().isEmpty());
        // The first run's reply arrives late and is dropped.
        m_extraction.calls.at(0).succeed(withLimit(1));
        settle();
        QCOMPARE(document->extractedChecklist()->wordLimit, 2);
        QCOMPARE(m_project->wordLimit(), 2);
    }

    void aLateFailureOfAReplacedRunIsDropped()
    {
        BriefDocument *document = addDocument();
        m_coordinator->extract(*document);
        m_coordinator->extract(*document);
        m_extraction.calls.at(0).fail(LLMError::network(QStringLiteral("gone")));
        settle();
        QCOMPARE(m_coordinator->status(document->id()), ExtractionStatus::running());
    }

    void cancelThenReplyWritesNothing()
    {
        BriefDocument *document = addDocument();
        m_coordinator->extract(*document);
        m_coordinator->cancel(document->id());
        QVERIFY(m_extraction.calls.at(0).wasCancelled());
        QVERIFY(m_coordinator->statuses().isEmpty());
        QCOMPARE(m_coordinator->taskCount(), 0);
        m_extraction.calls.at(0).succeed(withLimit(1));
        settle();
        QCOMPARE(document->extractedChecklistJSON(), std::nullopt);
        QCOMPARE(m_project->wordLimit(), std::nullopt);
        QVERIFY(m_coordinator->statuses().isEmpty());
    }

    void deletingTheDocumentCancelsItsRun()
    {
        BriefDocument *document = addDocument();
        const QUuid id = document->id();
        m_coordinator->extract(*document);
        m_context->remove(document);
        m_context->processPendingChanges();
        QVERIFY(m_extraction.calls.at(0).wasCancelled());
        QVERIFY(!m_coordinator->hasTask(id));
        QCOMPARE(m_coordinator->status(id), std::nullopt);
        m_extraction.calls.at(0).succeed(withLimit(1));
        settle();
        QCOMPARE(m_project->wordLimit(), std::nullopt);
    }

    void deletingThePieceCancelsItsRuns()
    {
        BriefDocument *document = addDocument();
        m_coordinator->extract(*document);
        m_context->remove(m_project);
        m_project = nullptr;
        m_context->processPendingChanges();
        QVERIFY(m_extraction.calls.at(0).wasCancelled());
        QCOMPARE(m_coordinator->taskCount(), 0);
    }

    void aReplyForAGoneDocumentIsDropped()
    {
        // The reply lands before the deletion is announced: the document is
        // fetched again by id and found gone.
        BriefDocument *document = addDocument();
        const QUuid id = document->id();
        m_coordinator->extract(*document);
        m_extraction.calls.at(0).succeed(withLimit(1));
        m_context->remove(document);
        settle();
        QCOMPARE(m_project->wordLimit(), std::nullopt);
        QCOMPARE(m_coordinator->status(id), std::nullopt);
        QCOMPARE(m_coordinator->taskCount(), 0);
    }

    void failuresShowTheirSentence_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("the client's") << 0 << LLMError::missingAPIKey().description();
        QTest::newRow("the service's") << 1 << "There's no text to read.";
        QTest::newRow("any other") << 2 << "The extraction didn't finish.";
    }

    void failuresShowTheirSentence()
    {
        QFETCH(int, which);
        QFETCH(QString, sentence);
        BriefDocument *document = addDocument();
        m_coordinator->extract(*document);
        const auto &call = m_extraction.calls.at(0);
        if (which == 0)
            call.fail(LLMError::missingAPIKey());
        else if (which == 1)
            call.fail(
                BriefExtractionService::ExtractionError(BriefExtractionService::ExtractionError::Kind::emptyText));
        else
            call.fail(std::runtime_error("boom"));
        QTRY_COMPARE(m_coordinator->status(document->id()), ExtractionStatus::failed(sentence));
        QVERIFY(!m_coordinator->hasTask(document->id()));
        // A retry replaces the failure.
        m_coordinator->extract(*document);
        QCOMPARE(m_coordinator->status(document->id()), ExtractionStatus::running());
    }

    void theWordLimitIsFilledOnlyWhenEmpty()
    {
        BriefDocument *first = addDocument();
        BriefDocument *second = addDocument();
        m_coordinator->extract(*first);
        m_extraction.calls.at(0).succeed(withLimit(3000));
        QTRY_COMPARE(m_project->wordLimit(), 3000);
        m_coordinator->extract(*second);
        m_extraction.calls.at(1).succeed(withLimit(2000));
        QTRY_VERIFY(second->extractedChecklist());
        QCOMPARE(m_project->wordLimit(), 3000);
    }

    void theRoleAtStoringTimeDecides()
    {
        BriefDocument *document = addDocument(BriefRole::rubric);
        m_coordinator->extract(*document);
        document->setRole(BriefRole::reference);
        m_extraction.calls.at(0).succeed(withLimit(500));
        QTRY_VERIFY(document->extractedChecklist());
        QCOMPARE(*document->extractedChecklist(), withLimit(500).referenceContribution());
    }

    void reExtractionKeepsTheWritersSectionChoices()
    {
        BriefDocument *document = addDocument();
        BriefChecklist stored;
        stored.sectionBudgets = {{"1", "Analyze", std::nullopt, 1000, false, std::nullopt, QStringLiteral("Part One")}};
        document->setExtractedChecklist(stored);
        BriefChecklist fresh;
        fresh.sectionBudgets = {{"1", "Analysis", std::nullopt, 900, false, std::nullopt, std::nullopt}};
        m_coordinator->extract(*document);
        m_extraction.calls.at(0).succeed(fresh);
        QTRY_VERIFY(!m_coordinator->hasTask(document->id()));
        QCOMPARE(document->extractedChecklist()->sectionBudgets.at(0).matchedHeading, QStringLiteral("Part One"));
        QCOMPARE(document->extractedChecklist()->sectionBudgets.at(0).maxWords, 900);
    }

    // A stored checklist that no longer decodes is kept aside before the new
    // one replaces it; when no copy can be made, nothing is stored and the
    // run ends as a failure the writer sees.
    void anUndecodableChecklistThatCannotBeKept_data()
    {
        QTest::addColumn<bool>("copyRefused");
        QTest::newRow("copy kept") << false;
        QTest::newRow("copy refused") << true;
    }

    void anUndecodableChecklistThatCannotBeKept()
    {
        QFETCH(bool, copyRefused);
        if (copyRefused) {
            // A file where the copies' folder should be.
            QFile blocker(m_dir->filePath(QStringLiteral("Undecodable")));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        BriefDocument *document = addDocument();
        const QString broken = QStringLiteral("{broken");
        document->extractedChecklistJSON.set(broken);
        QVERIFY(m_context->save());
        m_coordinator->extract(*document);
        m_extraction.calls.at(0).succeed(withLimit(3000));
        QTRY_VERIFY(!m_coordinator->hasTask(document->id()));
        if (copyRefused) {
            QCOMPARE(m_coordinator->status(document->id()),
                     ExtractionStatus::failed(BriefExtractionCoordinator::notStoredSentence()));
            QCOMPARE(document->extractedChecklistJSON(), broken);
            QCOMPARE(m_project->wordLimit(), std::nullopt);
        } else {
            QCOMPARE(m_coordinator->status(document->id()), std::nullopt);
            QCOMPARE(document->extractedChecklist(), withLimit(3000));
            QCOMPARE(m_project->wordLimit(), 3000);
        }
    }

    void manyDocumentsWaitTheirTurn()
    {
        std::vector<BriefDocument *> documents;
        for (int i = 0; i < 5; ++i) {
            documents.push_back(addDocument());
            m_coordinator->extract(*documents.back());
        }
        QCOMPARE(int(m_extraction.calls.size()), BriefExtractionCoordinator::maxConcurrentRuns);
        QCOMPARE(m_coordinator->statuses().size(), 5);
        for (const BriefDocument *document : documents)
            QCOMPARE(m_coordinator->status(document->id()), ExtractionStatus::running());
        // Cancelling a waiting run takes it out of the queue.
        m_coordinator->cancel(documents.at(3)->id());
        m_extraction.calls.at(0).succeed(withLimit(1));
        QTRY_COMPARE(m_extraction.calls.size(), 4u);
        QCOMPARE(m_extraction.calls.at(3).text, documents.at(4)->text());
        QCOMPARE(m_coordinator->activeRunCount(), 3);
        // Replacing a running run frees its place for the new one.
        m_coordinator->extract(*documents.at(1));
        QVERIFY(m_extraction.calls.at(1).wasCancelled());
        QCOMPARE(m_extraction.calls.size(), 5u);
        QCOMPARE(m_coordinator->activeRunCount(), 3);
        m_extraction.calls.at(2).succeed(withLimit(1));
        QTRY_COMPARE(m_coordinator->activeRunCount(), 2);
        QCOMPARE(m_coordinator->taskCount(), 2);
    }

    void academicPapers()
    {
        QVERIFY(!isAcademicPaper(*m_project));
        m_project->writingTypeRaw.set(QStringLiteral("academicPaper"));
        QVERIFY(isAcademicPaper(*m_project));
        m_project->writingTypeRaw.set(QStringLiteral("termPaper"));
        QVERIFY(!isAcademicPaper(*m_project));
    }
};

QTEST_GUILESS_MAIN(TestExtractionCoordinator)
#include "tst_extraction_coordinator.moc"
