#include "CritiqueTestSupport.h"
#include "core/Uuid.h"
#include "critique/core/CritiqueRequirementsAudit.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"

#include <QSignalSpy>
#include <QTest>

using namespace scrivet;
using namespace scrivet::test;

namespace {

// A paper with a brief, a stored reading of its draft, and an audit over it
// whose saves are counted.
struct AuditEnv : CritiqueEnv {
    AuditEnv()
    {
        paper = piece(threeParagraphs, WritingType::academicPaper);
        addBrief(paper);
        const QUuid id = newUuid();
        reading = context().insert(std::make_unique<CritiqueResult>(id, CritiqueResult::Reading{}, clock().now(),
                                                                    CritiqueResult::resultsFileName(id)));
        reading->draft.set(paper->liveDrafts().first());
        context().save();
    }

    std::unique_ptr<CritiqueRequirementsAudit> make(CritiqueRequirementsAudit::Streamer streamer)
    {
        return std::make_unique<CritiqueRequirementsAudit>(context(), &workspace(), std::move(streamer), clock(),
                                                           [this] {
                                                               ++saves;
                                                               return context().save();
                                                           });
    }

    std::unique_ptr<CritiqueRequirementsAudit> make()
    {
        return make([this](const RequirementsAuditService::Request &request) {
            return RequirementsAuditService(auditLLM.client).stream(request, clock().now());
        });
    }

    Project *paper = nullptr;
    CritiqueResult *reading = nullptr;
    int saves = 0;
};

} // namespace

class TestCritiqueRequirementsAudit : public QObject {
    Q_OBJECT

private slots:
    // A reading stored while its audit runs waits for it and keeps it; the
    // audit holds background work off until it ends; the same text is not
    // audited twice, and a later audit finds the kept one on the reading.
    void readingWaitsForItsAudit()
    {
        AuditEnv env;
        env.auditLLM.server.enqueue(auditReply(30));
        auto audit = env.make();
        QSignalSpy stopped(audit.get(), &CritiqueRequirementsAudit::stoppedAuditing);
        QSignalSpy stored(audit.get(), &CritiqueRequirementsAudit::readingAuditStored);
        audit->start(*env.paper, threeParagraphs);
        QVERIFY(audit->inProgress());
        QVERIFY(audit->isAuditing());
        QCOMPARE(audit->hold()->reason, QStringLiteral("requirements audit"));

        audit->attach(*env.reading, QStringLiteral("Another text altogether."));
        QCOMPARE(audit->awaitingReadingID(), std::nullopt);
        audit->attach(*env.reading, threeParagraphs);
        QCOMPARE(audit->awaitingReadingID(), env.reading->id());

        QVERIFY(stopped.wait(10000));
        QCOMPARE(stopped.count(), 1);
        QCOMPARE(stored.count(), 1);
        QCOMPARE(env.saves, 1);
        QVERIFY(!audit->inProgress());
        QVERIFY(!audit->hold());
        QVERIFY(env.workspace().backgroundLLM().isClear());
        QVERIFY(audit->audit() && audit->audit()->isComplete);
        QCOMPARE(RequirementsAudit::decoded(env.reading->requirementsAuditJSON()->toUtf8()), audit->audit());

        audit->start(*env.paper, threeParagraphs);
        QVERIFY(!audit->isAuditing());
        QCOMPARE(env.auditLLM.server.requests().size(), 1);

        auto fresh = env.make();
        QCOMPARE(fresh->displayed(threeParagraphs, env.reading), audit->audit());
        QCOMPARE(fresh->displayed(QStringLiteral("Another text altogether."), env.reading), std::nullopt);
        fresh->start(*env.paper, threeParagraphs);
        QVERIFY(!fresh->isAuditing());
        QCOMPARE(fresh->audit(), audit->audit());
        QCOMPARE(env.auditLLM.server.requests().size(), 1);
    }

    // A newer reading of the same text made without an audit (the margin's
    // re-run) shows the audit kept with the earlier one, with no new call;
    // a text that changed shows none.
    void aReadingWithoutItsAuditShowsTheNewestOfItsText()
    {
        AuditEnv env;
        env.auditLLM.server.enqueue(auditReply(30));
        auto audit = env.make();
        QSignalSpy stopped(audit.get(), &CritiqueRequirementsAudit::stoppedAuditing);
        audit->start(*env.paper, threeParagraphs);
        audit->attach(*env.reading, threeParagraphs);
        QVERIFY(stopped.wait(10000));
        QVERIFY(env.reading->requirementsAuditJSON());

        env.clock().advance(60'000);
        const QUuid id = newUuid();
        auto *rerun = env.context().insert(std::make_unique<CritiqueResult>(
            id, CritiqueResult::Reading{}, env.clock().now(), CritiqueResult::resultsFileName(id)));
        rerun->draft.set(env.paper->liveDrafts().first());
        QVERIFY(env.context().save());

        auto room = env.make();
        QCOMPARE(room->displayed(threeParagraphs, rerun), audit->audit());
        QCOMPARE(room->displayed(QStringLiteral("Another text altogether."), rerun), std::nullopt);
        QCOMPARE(env.auditLLM.server.requests().size(), 1);
    }

    // An audit whose stream cannot open fails with the writer's sentence and
    // lets go of its hold.
    void streamThatCannotOpenFails()
    {
        AuditEnv env;
        auto audit = env.make([](const RequirementsAuditService::Request &) {
            return std::unique_ptr<PartialStream<RequirementsAuditPartial>>();
        });
        QSignalSpy changed(audit.get(), &CritiqueRequirementsAudit::changed);
        audit->start(*env.paper, threeParagraphs);
        QVERIFY(!audit->audit());
        QVERIFY(!audit->inProgress());
        QVERIFY(audit->failureMessage());
        QVERIFY(audit->failureMessage()->startsWith(QStringLiteral("The requirements audit didn't finish (")));
        QVERIFY(env.workspace().backgroundLLM().isClear());
        QVERIFY(changed.count() > 0);
    }

    // Cancelling drops an unfinished audit and says so once; a piece that
    // cannot be audited clears the audit and its failure.
    void cancelAndUnauditablePiece()
    {
        AuditEnv env;
        env.auditLLM.server.enqueue(auditReply(5000));
        auto audit = env.make();
        QSignalSpy stopped(audit.get(), &CritiqueRequirementsAudit::stoppedAuditing);
        audit->start(*env.paper, threeParagraphs);
        QVERIFY(audit->isAuditing());
        audit->cancel();
        audit->cancel();
        QCOMPARE(stopped.count(), 1);
        QVERIFY(!audit->isAuditing());
        QVERIFY(!audit->inProgress());
        QVERIFY(!audit->audit());
        QVERIFY(env.workspace().backgroundLLM().isClear());

        env.paper->writingTypeRaw.set(rawValue(WritingType::personalEssay));
        audit->start(*env.paper, threeParagraphs);
        QVERIFY(!audit->isAuditing());
        QVERIFY(!audit->audit());
        QVERIFY(!audit->failureMessage());
    }
};

QTEST_MAIN(TestCritiqueRequirementsAudit)
#include "tst_requirements_audit.moc"
