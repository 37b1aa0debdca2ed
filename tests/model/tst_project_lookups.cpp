#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;

// Lookups over a project's drafts, paragraphs and prompts, on a real store.
class ProjectLookupsTest : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    std::unique_ptr<store::Context> m_context;
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    Project *m_project = nullptr;
    const QUuid P = QUuid::createUuid();
    const QUuid Q = QUuid::createUuid();

    Draft *draft(std::optional<QUuid> promptID, qint64 version, QString body = QStringLiteral("Body"))
    {
        auto *d = m_context->insert(std::make_unique<Draft>(DraftKind::fullDraft, std::move(body), version, m_clock));
        d->promptID.set(promptID);
        d->project.set(m_project);
        return d;
    }

    Paragraph *paragraph(std::optional<QUuid> promptID, qint64 order, QString content)
    {
        auto *p = m_context->insert(std::make_unique<Paragraph>(std::move(content), order, m_clock));
        p->promptID.set(promptID);
        p->project.set(m_project);
        return p;
    }

    Prompt *prompt(qint64 order)
    {
        return m_context->insert(std::make_unique<Prompt>(QStringLiteral("Prompt"), std::nullopt, order,
                                                          Phase::discovery, m_project, m_clock));
    }

    void finalize(Draft *d, int day)
    {
        d->finalizedAt.set(QDateTime(QDate(2026, 3, day), QTime(12, 0), QTimeZone::utc()));
    }

private slots:
    void init()
    {
        m_context = store::Context::open(
            m_dir.filePath(QStringLiteral("%1.store").arg(QUuid::createUuid().toString(QUuid::Id128))));
        m_project = m_context->insert(std::make_unique<Project>(QStringLiteral("T"), QString(), std::nullopt,
                                                                std::nullopt, Phase::composition, m_clock));
    }

    void newProject()
    {
        QVERIFY(m_project->liveDrafts().isEmpty());
        QVERIFY(!m_project->latestDraft(P));
        QVERIFY(!m_project->latestDraft(std::nullopt));
        QCOMPARE(m_project->nextDraftVersion(P), 1);
        QVERIFY(!m_project->compositionText(P));
        QVERIFY(!m_project->currentFinalDraft(P));
        QVERIFY(!m_project->isFinal());
        QVERIFY(!m_project->finalDate());
        QVERIFY(!m_project->promptWithID(std::nullopt));
    }

    void versionsContinuePastTheTrash()
    {
        draft(P, 1);
        Draft *three = draft(P, 3);
        draft(P, 5)->deletedAt.set(m_clock.now());
        QVERIFY(m_context->save());
        QCOMPARE(m_project->latestDraft(P), three);
        QCOMPARE(m_project->nextDraftVersion(P), 6);
        QCOMPARE(m_project->liveDrafts().size(), 2);
    }

    void equalVersionsGiveTheFirstInStoredOrder()
    {
        Draft *first = draft(P, 3);
        draft(P, 3);
        QCOMPARE(m_project->latestDraft(P), first);
    }

    void draftsMatchPromptsExactly()
    {
        Draft *unscoped = draft(std::nullopt, 2);
        draft(P, 7);
        QCOMPARE(m_project->latestDraft(std::nullopt), unscoped);
        QCOMPARE(m_project->latestDraft(P)->version(), 7);
        QVERIFY(!m_project->latestDraft(Q));
        QCOMPARE(m_project->nextDraftVersion(std::nullopt), 3);
    }

    void compositionTextScopesParagraphs()
    {
        paragraph(P, 2, QStringLiteral("A"));
        paragraph(std::nullopt, 1, QStringLiteral("B"));
        paragraph(Q, 0, QStringLiteral("C"));
        QCOMPARE(m_project->compositionText(P), QStringLiteral("B\n\nA"));
        QCOMPARE(m_project->compositionText(Q), QStringLiteral("C\n\nB"));
        QCOMPARE(m_project->compositionText(std::nullopt), QStringLiteral("C\n\nB\n\nA"));
    }

    void compositionTextKeepsEmptyParagraphs()
    {
        paragraph(P, 0, QStringLiteral("One"));
        paragraph(P, 1, QString());
        QCOMPARE(m_project->compositionText(P), QStringLiteral("One\n\n"));
    }

    void currentFinalDraftComparesTrimmedText()
    {
        Draft *d = draft(P, 1, QStringLiteral("Hello there.\n"));
        QVERIFY(!m_project->currentFinalDraft(P));
        finalize(d, 2);
        // No paragraphs at all: the final draft stands.
        QCOMPARE(m_project->currentFinalDraft(P), d);
        Paragraph *p = paragraph(P, 0, QStringLiteral("  Hello there."));
        QCOMPARE(m_project->currentFinalDraft(P), d);
        p->content.set(QStringLiteral("Hello, changed."));
        QVERIFY(!m_project->currentFinalDraft(P));
    }

    void isFinalWithOnePromptChecksEveryDraftIdentifier()
    {
        prompt(0);
        Draft *scoped = draft(P, 1);
        Draft *unscoped = draft(std::nullopt, 1);
        finalize(scoped, 2);
        QVERIFY(!m_project->isFinal());
        finalize(unscoped, 3);
        QVERIFY(m_project->isFinal());
    }

    void isFinalWithTwoPromptsNeedsADraftForEach()
    {
        Prompt *first = prompt(0);
        prompt(1);
        Draft *d = draft(first->id(), 1);
        finalize(d, 2);
        QVERIFY(!m_project->isFinal());
        QVERIFY(!m_project->finalDate());
    }

    void finalDateIsTheLatestFinalization()
    {
        Draft *newer = draft(P, 2);
        Draft *older = draft(P, 1);
        finalize(newer, 4);
        finalize(older, 9);
        QVERIFY(m_project->isFinal());
        QCOMPARE(*m_project->finalDate(), QDateTime(QDate(2026, 3, 9), QTime(12, 0), QTimeZone::utc()));
    }

    void promptWithIDTakesTheFirstMatch()
    {
        Prompt *first = prompt(0);
        QCOMPARE(m_project->promptWithID(first->id()), first);
        QVERIFY(!m_project->promptWithID(QUuid::createUuid()));
    }
};

QTEST_GUILESS_MAIN(ProjectLookupsTest)
#include "tst_project_lookups.moc"
