/*
 * Checks the lookups that a project offers over its drafts, paragraphs and prompts, and the one a
 * draft offers over its critique readings. Before each test, init opens a fresh store and inserts
 * one project; the helpers then insert records and attach them. Where a date decides between many
 * records, a short layout string describes them and the expected one is given by its position in
 * that string. Trashed drafts, prompt identifiers and ties are the cases that need most care.
 */
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Paragraph.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace scrivet;
using namespace Qt::StringLiterals;

// Lookups over a project's drafts, paragraphs and prompts, on a real store.
class ProjectLookupsTest : public QObject {
    Q_OBJECT

private:
    // Declared before the context so that it is destroyed after it: the store is closed by the
    // time the directory is removed.
    QTemporaryDir m_dir;
    std::unique_ptr<store::Context> m_context;
    ManualClock m_clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    // Owned by the context, so it is valid only until init replaces that context.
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

    QDateTime minute(int m) const
    {
        return QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc()).addSecs(60 * m);
    }

    // Without a scope the reading covers the whole paper; with one it counts as a section reading,
    // even when the scope text does not decode.
    CritiqueResult *reading(Draft *d, int atMinute, const std::optional<QString> &scope)
    {
        const QUuid id = QUuid::createUuid();
        auto *r = m_context->insert(std::make_unique<CritiqueResult>(id, CritiqueResult::Reading{}, minute(atMinute),
                                                                     CritiqueResult::resultsFileName(id)));
        r->sectionScopeJSON.set(scope);
        r->draft.set(d);
        return r;
    }

    // Each word of `layout` is a letter and a minute: for readings "w" whole
    // paper, "s" one section, "x" a section scope that does not decode; for
    // drafts "d" live, "t" in the trash, "q" live under another prompt.
    static QList<QPair<QChar, int>> parsed(const QString &layout)
    {
        QList<QPair<QChar, int>> items;
        // A word such as "w5" becomes the pair of 'w' and 5. Empty pieces are skipped, so an empty
        // layout gives no records.
        for (const QString &word : layout.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            items.append({word.front(), word.mid(1).toInt()});
        return items;
    }

    void finalize(Draft *d, int day)
    {
        d->finalizedAt.set(QDateTime(QDate(2026, 3, day), QTime(12, 0), QTimeZone::utc()));
    }

private slots:
    void init()
    {
        // The random file name gives each test a store with no rows from earlier ones, though they
        // share one directory.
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
        // The trashed version 5 is passed over for the latest draft but still counts for
        // numbering, so the next version is 6 and not 4.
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
        // An absent identifier is a scope of its own: it finds version 2 and continues with 3,
        // unaffected by version 7 under P.
        Draft *unscoped = draft(std::nullopt, 2);
        draft(P, 7);
        QCOMPARE(m_project->latestDraft(std::nullopt), unscoped);
        QCOMPARE(m_project->latestDraft(P)->version(), 7);
        QVERIFY(!m_project->latestDraft(Q));
        QCOMPARE(m_project->nextDraftVersion(std::nullopt), 3);
    }

    void compositionTextScopesParagraphs()
    {
        // The orders run against the order of insertion, so the text must be sorted. A prompt's
        // text takes its own paragraphs and those with no prompt, while asking with no prompt
        // takes all three.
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
        // The two texts differ in outer whitespace alone, leading here and trailing in the draft,
        // and still count as equal.
        Paragraph *p = paragraph(P, 0, QStringLiteral("  Hello there."));
        QCOMPARE(m_project->currentFinalDraft(P), d);
        p->content.set(QStringLiteral("Hello, changed."));
        QVERIFY(!m_project->currentFinalDraft(P));
    }

    void isFinalWithOnePromptChecksEveryDraftIdentifier()
    {
        // The one prompt has a different identifier from both drafts. Being final still requires
        // the P draft and the unscoped draft to be finalized, so it depends on the identifiers
        // found in the drafts.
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
        // The second prompt has no draft, which keeps the project from being final and leaves it
        // without a final date, though one draft has been finalized.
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
        // The lower version is finalized later, on day 9 against day 4, so the result shows that
        // the date is taken across drafts and not from the highest version.
        finalize(newer, 4);
        finalize(older, 9);
        QVERIFY(m_project->isFinal());
        QCOMPARE(*m_project->finalDate(), QDateTime(QDate(2026, 3, 9), QTime(12, 0), QTimeZone::utc()));
    }

    void latestWholePaperCritique_data()
    {
        QTest::addColumn<QString>("readings");
        QTest::addColumn<int>("expected");
        QTest::newRow("no readings") << QString() << -1;
        QTest::newRow("only section readings") << u"s1 s2 x3"_s << -1;
        QTest::newRow("newest whole reading wins") << u"w1 w5 w3"_s << 1;
        QTest::newRow("a newer section reading is passed over") << u"w1 s9 w4 x8"_s << 2;
        // Positions count from 0: both readings at minute 7 are whole-paper ones, and the first is
        // at 1. The section reading at minute 9 is newer but does not compete.
        QTest::newRow("equal dates give the first stored") << u"w2 w7 s9 w7"_s << 1;
    }

    void latestWholePaperCritique()
    {
        QFETCH(QString, readings);
        QFETCH(int, expected);
        Draft *d = draft(P, 1);
        QList<CritiqueResult *> made;
        for (const auto &[kind, at] : parsed(readings)) {
            std::optional<QString> scope;
            if (kind == u's')
                scope = u"{\"firstParagraph\":0,\"lastParagraph\":2,\"title\":\"Intro\"}"_s;
            else if (kind == u'x')
                scope = u"not a scope"_s;
            made.append(reading(d, at, scope));
        }
        QVERIFY(m_context->save());
        QCOMPARE(d->latestWholePaperCritique(), expected < 0 ? nullptr : made.at(expected));
    }

    void newestLiveDraft_data()
    {
        QTest::addColumn<QString>("drafts");
        QTest::addColumn<int>("expected");
        QTest::newRow("no drafts") << QString() << -1;
        QTest::newRow("only trashed drafts") << u"t1 t2"_s << -1;
        QTest::newRow("latest created wins") << u"d1 d6 d3"_s << 1;
        QTest::newRow("a newer trashed draft is passed over") << u"d1 t9 d4"_s << 2;
        QTest::newRow("every prompt counts") << u"d1 q5 d3"_s << 1;
        QTest::newRow("equal dates give the first stored") << u"d1 q6 d6 d2"_s << 1;
    }

    void newestLiveDraft()
    {
        QFETCH(QString, drafts);
        QFETCH(int, expected);
        QList<Draft *> made;
        qint64 version = 0;
        for (const auto &[kind, at] : parsed(drafts)) {
            // Versions rise in creation order, so in "d1 d6 d3" the highest version is the last
            // draft while the expected one is the second; the creation date decides.
            Draft *d = draft(kind == u'q' ? Q : P, ++version);
            // The clock is not advanced between drafts, so without this they would share one
            // creation time.
            d->createdAt.set(minute(at));
            if (kind == u't')
                d->deletedAt.set(minute(at + 1));
            made.append(d);
        }
        QVERIFY(m_context->save());
        QCOMPARE(m_project->newestLiveDraft(), expected < 0 ? nullptr : made.at(expected));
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
