/*
 * Runs CritiquePersistence::persist() against a real store file and record folder in a temporary
 * directory, then checks what it leaves behind. A reading is attached to a draft that already
 * holds its text, or to a newly minted version, and its record goes into a file of its own. The
 * two failure tests fix the order of steps: the record file is written before anything is
 * inserted, and the save comes last. A failed write therefore leaves the context untouched, while
 * a failed save leaves everything pending. Each storing test builds its own Fixture; the last two
 * tests exercise helpers that need no store.
 */
#include "app/CritiqueResultStore.h"
#include "core/Clock.h"
#include "critique/engine/CritiquePersistError.h"
#include "critique/engine/CritiquePersistence.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/critique/CritiqueResult.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/Prompt.h"
#include "store/Context.h"

#include "PlainSql.h"

#include <QDir>
#include <QTemporaryDir>
#include <QtTest>

using namespace scrivet;
using test::PlainSql;

namespace {

// A fixed starting time lets a test state an exact creation time as an offset from it.
const QDateTime start(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// The member order matters: dir is built first, because the paths used in the constructor come
// from it, and destroyed last, so the folder is still there while the store and the context shut
// down.
struct Fixture {
    QTemporaryDir dir;
    ManualClock clock{start};
    std::unique_ptr<store::Context> context;
    Project *project = nullptr;
    std::unique_ptr<CritiqueResultStore> store;

    Fixture()
    {
        // No busy wait, so a lock held by another connection fails a save at once.
        context = store::Context::open(storePath(), nullptr, store::OpenOptions{0});
        // The context takes ownership on insert, and project is a plain pointer that is good only
        // while the context lives.
        project = context->insert(std::make_unique<Project>(QStringLiteral("Paper"), QString(), std::nullopt,
                                                            std::nullopt, Phase::composition, clock));
        // The record folder has to exist before a reading is persisted;
        // unwritableFileInsertsNothing() breaks exactly this condition.
        QDir(dir.path()).mkdir(QStringLiteral("critiques"));
        store = std::make_unique<CritiqueResultStore>(critiquesPath());
    }
    QString storePath() const { return dir.filePath(QStringLiteral("s.store")); }
    QString critiquesPath() const { return dir.filePath(QStringLiteral("critiques")); }
    QStringList recordFiles() const { return QDir(critiquesPath()).entryList(QDir::Files); }

    // Advances the clock by a second after building each draft, so drafts added in turn get
    // increasing times and three calls leave the clock at start plus 3000 ms. The version is
    // passed in and not derived, so a test can set up any history. Nothing is saved here; callers
    // save when they need the drafts on disk.
    Draft *addDraft(const QString &body, qint64 version, std::optional<QUuid> prompt = std::nullopt)
    {
        auto draft = std::make_unique<Draft>(DraftKind::pastedDraft, body, version, clock);
        draft->promptID.set(prompt);
        draft->project.set(project);
        clock.advance(1000);
        return context->insert(std::move(draft));
    }

    // Builds the reading from the text, not from a Draft, so persist() itself must find or mint
    // the draft. Errors pass through to the caller as CritiquePersistError.
    CritiquePersistence::Outcome persist(const QString &body, std::optional<QUuid> prompt = std::nullopt,
                                         CritiqueAggregate aggregate = sample())
    {
        CritiquePersistence::Reading reading;
        reading.aggregate = aggregate;
        reading.draftBody = body;
        reading.promptID = prompt;
        reading.createdAt = clock.now();
        return CritiquePersistence::persist(reading, *project, *context, *store, clock);
    }

    static CritiqueAggregate sample()
    {
        CritiqueAggregate a;
        a.centralArgument = QStringLiteral("Ledgers.");
        a.readiness = CritiqueReadiness::close;
        a.findingsClosed = true;
        a.fullCritiqueClosed = true;
        // The number 7 differs from the list position, so a stored finding that was renumbered
        // would show. The anchor 0 is deliberately off for a body whose second paragraph holds the
        // quote, which lets a test see it move to 1.
        a.findings = {{7, FindingCategory::tonal, 0, QStringLiteral("Second"), QStringLiteral("s"), QStringLiteral("r"),
                       QStringLiteral("d"), std::nullopt, std::nullopt}};
        a.confirmations = {{1, 0, std::nullopt, QStringLiteral("c"), QStringLiteral("i")}};
        return a;
    }
};

} // namespace

class tst_persistence : public QObject {
    Q_OBJECT

private slots:
    // Versions 1 and 2 hold the same text and version 3 another. The match must fall on version 2,
    // which is neither the first match nor the newest draft of all.
    void attachesToTheNewestDraftHoldingTheText()
    {
        Fixture f;
        f.addDraft(QStringLiteral("First.\n\nSecond."), 1);
        Draft *newer = f.addDraft(QStringLiteral("First.\n\nSecond."), 2);
        f.addDraft(QStringLiteral("Other."), 3);
        QVERIFY(f.context->save());
        const auto outcome = f.persist(QStringLiteral("First.\n\nSecond."));
        QCOMPARE(outcome.draft, newer);
        // Still three drafts: a match attaches the reading and mints no version.
        QCOMPARE(f.project->drafts().size(), 3);
        QCOMPARE(outcome.result->findings().size(), 1);
        QCOMPARE(outcome.result->findings().first()->number(), 7);
        // Re-anchored to the paragraph holding the quote.
        QCOMPARE(outcome.result->findings().first()->paragraphAnchor(), 1);
        QCOMPARE(outcome.result->confirmations().size(), 1);
        QCOMPARE(outcome.result->resultsFileRelativePath(), CritiqueResultStore::fileName(outcome.critiqueID));
        QCOMPARE(f.recordFiles(), QStringList{CritiqueResultStore::fileName(outcome.critiqueID)});
        // persist() has saved by the time it returns, so the caller has nothing left to write.
        QVERIFY(!f.context->hasChanges());
    }

    void mintsUnderThePromptRead_data()
    {
        QTest::addColumn<bool>("withPrompt");
        QTest::newRow("prompt") << true;
        QTest::newRow("no prompt") << false;
    }
    // Drafts are versioned separately for each prompt and for the drafts without one. Under the
    // prompt, versions 1 and 2 exist, so the minted draft is 3 with parent 2. Without a prompt
    // only version 1 exists, so it is 2 with parent 1. Numbering across the whole project would
    // give the same result for both rows.
    void mintsUnderThePromptRead()
    {
        QFETCH(bool, withPrompt);
        Fixture f;
        Prompt *prompt = f.context->insert(
            std::make_unique<Prompt>(QStringLiteral("Why?"), std::nullopt, 0, Phase::composition, f.project, f.clock));
        const std::optional<QUuid> promptID = withPrompt ? std::optional(prompt->id()) : std::nullopt;
        f.addDraft(QStringLiteral("A."), 1, prompt->id());
        f.addDraft(QStringLiteral("B."), 2, prompt->id());
        f.addDraft(QStringLiteral("Loose."), 1);
        QVERIFY(f.context->save());
        const auto outcome = f.persist(QStringLiteral("Brand new text."), promptID);
        QCOMPARE(outcome.draft->promptID(), promptID);
        QCOMPARE(outcome.draft->version(), withPrompt ? 3 : 2);
        QCOMPARE(outcome.draft->parentVersion(), std::optional<qint64>(withPrompt ? 2 : 1));
        QCOMPARE(outcome.draft->draftKind(), DraftKind::pastedDraft);
        // The clock stands at start plus 3000 ms after three addDraft() calls, and the minted
        // draft carries that time.
        QCOMPARE(outcome.draft->createdAt(), start.addMSecs(3000));
        QCOMPARE(f.project->nextDraftVersion(promptID), withPrompt ? 4 : 3);
    }

    // A save refused by another connection throws but drops nothing: the
    // record file, the new version and the reading stay, pending in the
    // context, and the next save writes them.
    void refusedSaveKeepsTheReadingPending()
    {
        Fixture f;
        f.addDraft(QStringLiteral("Old."), 1);
        QVERIFY(f.context->save());
        std::optional<QUuid> pending;
        {
            // The second connection lives in its own scope and is gone before the save that must
            // succeed. Its exclusive transaction is what makes the save inside persist() fail, at
            // once because the fixture sets the busy wait to 0.
            PlainSql other(f.storePath());
            QVERIFY(other.exec(QStringLiteral("BEGIN EXCLUSIVE")));
            try {
                f.persist(QStringLiteral("Kept for the next save."));
                QFAIL("the save should have failed");
            } catch (const CritiquePersistError &error) {
                QCOMPARE(error.kind(), CritiquePersistError::Kind::saveFailed);
                // persist() threw and returned no outcome, so the error is the only source of the
                // reading's id here.
                pending = error.readingID();
            }
            QVERIFY(other.exec(QStringLiteral("ROLLBACK")));
        }
        QVERIFY(pending);
        QCOMPARE(f.recordFiles(), QStringList{CritiqueResultStore::fileName(*pending)});
        QCOMPARE(f.project->drafts().size(), 2);
        // The pending version counts: the saved draft is 1 and the unsaved one 2, so the next is
        // 3. Otherwise a second reading could mint version 2 again.
        QCOMPARE(f.project->nextDraftVersion(std::nullopt), 3);
        auto *reading = f.context->object<CritiqueResult>(*pending);
        QVERIFY(reading);
        QCOMPARE(reading->findings().size(), 1);
        QVERIFY(f.context->hasChanges());

        QVERIFY(f.context->save());
        // Counting rows through a separate connection shows what reached the file; the context
        // would report its own objects either way.
        PlainSql plain(f.storePath());
        QCOMPARE(plain.texts(QStringLiteral("SELECT COUNT(*) FROM Draft")).value(0).toInt(), 2);
        QCOMPARE(plain.texts(QStringLiteral("SELECT COUNT(*) FROM CritiqueResult")).value(0).toInt(), 1);
        QCOMPARE(plain.texts(QStringLiteral("SELECT COUNT(*) FROM CritiqueFinding")).value(0).toInt(), 1);
        QCOMPARE(plain.texts(QStringLiteral("SELECT COUNT(*) FROM CritiqueConfirmation")).value(0).toInt(), 1);
    }

    void unwritableFileInsertsNothing()
    {
        Fixture f;
        // Saving first clears the fixture's own insert of the project, so a change seen later can
        // come only from persist().
        QVERIFY(f.context->save());
        QVERIFY(QDir(f.critiquesPath()).removeRecursively());
        // The temporary QFile creates the file and closes it at the end of the statement. The path
        // then exists but cannot hold a record file.
        QVERIFY(QFile(f.critiquesPath()).open(QIODevice::WriteOnly)); // a file where the folder was
        try {
            f.persist(QStringLiteral("Text."));
            QFAIL("the write should have failed");
        } catch (const CritiquePersistError &error) {
            QCOMPARE(error.kind(), CritiquePersistError::Kind::storeWriteFailed);
        }
        QVERIFY(!f.context->hasChanges());
        QVERIFY(f.project->drafts().isEmpty());
    }

    // A reading is cut off when its findings are complete but the rest is not: either the letter
    // is open or the stop reason is max_tokens. The token budget row counts although both sections
    // closed. With the findings still open the answer is false, even with max_tokens.
    void cutOff_data()
    {
        QTest::addColumn<bool>("findingsClosed");
        QTest::addColumn<bool>("letterClosed");
        QTest::addColumn<QString>("stopReason");
        QTest::addColumn<bool>("cutOff");
        QTest::newRow("letter open") << true << false << QString() << true;
        QTest::newRow("token budget") << true << true << QStringLiteral("max_tokens") << true;
        QTest::newRow("ended") << true << true << QStringLiteral("end_turn") << false;
        QTest::newRow("findings open") << false << false << QStringLiteral("max_tokens") << false;
    }
    void cutOff()
    {
        QFETCH(bool, findingsClosed);
        QFETCH(bool, letterClosed);
        QFETCH(QString, stopReason);
        QFETCH(bool, cutOff);
        CritiqueAggregate a;
        a.findingsClosed = findingsClosed;
        a.fullCritiqueClosed = letterClosed;
        // The aggregate keeps its default stop reason when the row has none, so the first row
        // rests on the open letter alone.
        if (!stopReason.isEmpty())
            a.stopReason = stopReason;
        QCOMPARE(CritiquePersistence::isCutOff(a), cutOff);
    }

    // A level is matched against the rubric's own levels without regard to case or extra spaces
    // and stored in the rubric's spelling: "  very   GOOD " becomes "Very Good". An unlisted level
    // such as "Odd" is kept as it came. A next level that says only none, even quoted and with a
    // full stop, is stored empty, but "Nonetheless more" stays because the whole text has to match
    // and not just its start.
    void rubricLinesStored()
    {
        const QList<CritiqueRubricLine> lines{
            {QStringLiteral("c1"),
             QStringLiteral("T"),
             QStringLiteral("  very   GOOD "),
             {},
             QStringLiteral("e"),
             QStringLiteral("\"None.\"")},
            {QStringLiteral("c2"),
             QStringLiteral("E"),
             QStringLiteral("Odd"),
             {},
             QStringLiteral("e"),
             QStringLiteral("Nonetheless more")},
        };
        const std::vector<CritiqueRubricLine> stored =
            CritiquePersistence::storedRubricLines(lines, {QStringLiteral("Excellent"), QStringLiteral("Very Good")});
        QCOMPARE(stored[0].level, QStringLiteral("Very Good"));
        QCOMPARE(stored[0].nextLevel, QString());
        QCOMPARE(stored[1].level, QStringLiteral("Odd"));
        QCOMPARE(stored[1].nextLevel, QStringLiteral("Nonetheless more"));
    }
};

QTEST_GUILESS_MAIN(tst_persistence)
#include "tst_persistence.moc"
