// Saving one commit that replaces the 2,000 paragraphs of a draft, beside a
// plain prepared-statement insert of the same rows in one transaction.
#include "model/project/Paragraph.h"
#include "model/project/Project.h"

#include <QLoggingCategory>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace scrivet;

namespace {

// Shared by both insert benchmarks, so their items per second count the same number of rows.
constexpr int paragraphCount = 2000;

QString paragraphText(int i)
{
    return QStringLiteral("Paragraph %1: the writer turns the thought over once more, testing each clause against "
                          "what the reader already knows, and lets the sentence run a little longer than it should.")
        .arg(i);
}

// Each round removes the paragraphs now in the project, inserts as many new ones and lets one save
// carry both, so the table does not grow with the rounds.
void storeReplacesParagraphs(benchmark::State &state)
{
    QTemporaryDir dir;
    SystemClock clock;
    auto context = store::Context::open(dir.filePath(QStringLiteral("bench.store")));
    auto *project = context->insert(std::make_unique<Project>(QStringLiteral("Bench"), QString(), std::nullopt,
                                                              std::nullopt, Phase::composition, clock));
    const QUuid prompt = QUuid::createUuid();
    const auto lay = [&] {
        for (int i = 0; i < paragraphCount; ++i) {
            auto *p = context->insert(std::make_unique<Paragraph>(paragraphText(i), i, clock));
            p->promptID.set(prompt);
            p->originRaw.set(QStringLiteral("writerOriginal"));
            p->project.set(project);
        }
    };
    // Stored before timing starts, so that the first round already has 2,000 saved rows to
    // replace.
    lay();
    context->save();
    for (auto _ : state) {
        for (Paragraph *p : project->paragraphs())
            context->remove(p);
        lay();
        if (!context->save())
            state.SkipWithError("save failed");
    }
    // Counts only the rows laid: three rounds report 6,000 items, though they also removed 6,000.
    state.SetItemsProcessed(state.iterations() * paragraphCount);
}

// Rows are only added here, so three rounds leave 6,000 in the table. Ids, texts and times are
// made inside the timed loop, as the store's benchmark makes its paragraphs there.
void plainPreparedInsert(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("plain.store"));
    store::Context::open(path); // the same tables
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // With full synchronisation in WAL mode each COMMIT waits for the log to reach the disk, so
    // that wait is part of every round.
    sqlite3_exec(db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = FULL;", nullptr, nullptr, nullptr);
    SystemClock clock;
    const QByteArray projectId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
    sqlite3_exec(db, ("INSERT INTO Project (id, title) VALUES ('" + projectId + "', 'Bench')").constData(), nullptr,
                 nullptr, nullptr);
    const QByteArray promptId = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
    sqlite3_stmt *insert = nullptr;
    sqlite3_prepare_v3(db,
                       "INSERT INTO Paragraph (id, content, orderIndex, createdAt, updatedAt, promptID, originRaw, "
                       "project) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, SQLITE_PREPARE_PERSISTENT, &insert, nullptr);
    for (auto _ : state) {
        // Without one transaction around the rows, each of the 2,000 inserts would commit, and
        // sync, by itself.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < paragraphCount; ++i) {
            const QByteArray id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8();
            const QByteArray content = paragraphText(i).toUtf8();
            const double now = ReferenceDate::secondsSinceEpoch(clock.now());
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since id and content are gone at the
            // end of this pass; the literal bound seventh lives as long as the program and needs
            // no copy.
            sqlite3_bind_text(insert, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 2, content.constData(), int(content.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 3, i);
            sqlite3_bind_double(insert, 4, now);
            sqlite3_bind_double(insert, 5, now);
            sqlite3_bind_text(insert, 6, promptId.constData(), int(promptId.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(insert, 7, "writerOriginal", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 8, projectId.constData(), int(projectId.size()), SQLITE_TRANSIENT);
            sqlite3_step(insert);
            // A statement that has been stepped must be reset before it can be bound and run
            // again.
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // sqlite3_close refuses a connection that still has an unfinalized statement, so this comes
    // first.
    sqlite3_finalize(insert);
    sqlite3_close(db);
    state.SetItemsProcessed(state.iterations() * paragraphCount);
}

// One renamed piece saved, with the file free (the baseline) or held by
// another program's write lock: the failed save costs the window only the
// short busy wait, not the open's long one.
void saveOneChange(benchmark::State &state)
{
    const bool locked = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.store"));
    SystemClock clock;
    auto context = store::Context::open(path);
    auto *project = context->insert(std::make_unique<Project>(QStringLiteral("Bench"), QString(), std::nullopt,
                                                              std::nullopt, Phase::composition, clock));
    context->save();
    sqlite3 *other = nullptr;
    sqlite3_open(path.toUtf8().constData(), &other);
    if (locked) {
        // BEGIN IMMEDIATE takes the write lock at once, without writing a row, and holds it
        // through all the rounds.
        sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        QLoggingCategory::setFilterRules(QStringLiteral("default.warning=false"));
    }
    qint64 round = 0;
    for (auto _ : state) {
        // A new title each round, "Bench 1", then "Bench 2", gives every save a change to write.
        project->title.set(QStringLiteral("Bench %1").arg(++round));
        // True for either unexpected outcome: a save that succeeds under the lock, or one that
        // fails without it.
        if (context->save() == locked)
            state.SkipWithError(locked ? "the locked save went through" : "save failed");
    }
    // The lock is released before the last save below, which would otherwise meet it too.
    if (locked)
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    context->save();
}

} // namespace

BENCHMARK(saveOneChange)->ArgName("locked")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(plainPreparedInsert)->Unit(benchmark::kMillisecond);
BENCHMARK(storeReplacesParagraphs)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
