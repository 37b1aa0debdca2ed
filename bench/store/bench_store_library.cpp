// Opening a store of 500 projects with 200 paragraphs each and listing the
// projects (titles, dates, status) without reading any paragraph.
#include "model/project/Paragraph.h"
#include "model/project/Project.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace scrivet;

namespace {

// Measures the time and memory it takes to open an SQLite store and list its projects.
// libraryPath() makes the store on its first call: the store classes create the tables, then plain
// SQLite statements fill them in one transaction. Each pass opens that file with a new Context,
// fetches the projects and reads the fields a list would show. The memory figures are those of the
// whole process, so the store has to be finished before the first reading.
constexpr int projectCount = 500;
constexpr int paragraphsPerProject = 200;

// Written with plain statements so that making it leaves no records in
// memory to spoil the peak figure.
const QString &libraryPath()
{
    // Static, so the directory lasts until the program ends and every later call gets the same
    // file. The benchmark function may be called several times while the library looks for a run
    // length, and only the first call fills the store.
    static QTemporaryDir dir;
    static const QString path = [] {
        const QString p = dir.filePath(QStringLiteral("library.store"));
        Paragraph::staticEntity();
        // The returned context is a temporary that is gone at the end of this statement, before
        // SQLite opens the file directly.
        store::Context::open(p); // the tables
        sqlite3 *db = nullptr;
        sqlite3_open(p.toUtf8().constData(), &db);
        // One transaction for all 100,500 rows. Without it each insert would be committed by
        // itself, which is far slower.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt *project = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Project (id, title, createdAt, updatedAt, archivedAt) VALUES (?, ?, ?, ?, ?)",
                           -1, &project, nullptr);
        sqlite3_stmt *paragraph = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Paragraph (id, content, orderIndex, createdAt, updatedAt, project) "
                           "VALUES (?, ?, ?, ?, ?, ?)",
                           -1, &paragraph, nullptr);
        const auto newId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8(); };
        for (int i = 0; i < projectCount; ++i) {
            const QByteArray projectId = newId();
            const QByteArray title = QStringLiteral("Piece %1").arg(i).toUtf8();
            sqlite3_bind_text(project, 1, projectId.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(project, 2, title.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_double(project, 3, 8.0e8 + i);
            // The product and remainder come first, so project 100 gets 700 % 500 = 200 seconds
            // over the base. 7 and 500 share no factor, so all 500 times differ and their order is
            // not the order of insertion.
            sqlite3_bind_double(project, 4, 8.0e8 + i * 7 % 500);
            if (i % 10 == 0)
                sqlite3_bind_double(project, 5, 8.0e8);
            sqlite3_step(project);
            sqlite3_reset(project);
            // sqlite3_reset() keeps the bound values. Without this line project 1 would inherit
            // the archive date of project 0, since only every tenth project binds the fifth value;
            // unbound, it is stored as null. The paragraph statement binds all six values each
            // time and needs no clearing.
            sqlite3_clear_bindings(project);
            for (int j = 0; j < paragraphsPerProject; ++j) {
                const QByteArray id = newId();
                const QByteArray content =
                    QStringLiteral("Paragraph %1 of piece %2, long enough to look like real prose that a writer "
                                   "might keep for a while before changing it again.")
                        .arg(j)
                        .arg(i)
                        .toUtf8();
                sqlite3_bind_text(paragraph, 1, id.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_text(paragraph, 2, content.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_bind_int64(paragraph, 3, j);
                sqlite3_bind_double(paragraph, 4, 8.0e8);
                sqlite3_bind_double(paragraph, 5, 8.0e8);
                sqlite3_bind_text(paragraph, 6, projectId.constData(), -1, SQLITE_TRANSIENT);
                sqlite3_step(paragraph);
                sqlite3_reset(paragraph);
            }
        }
        sqlite3_finalize(project);
        sqlite3_finalize(paragraph);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        sqlite3_stmt *count = nullptr;
        sqlite3_prepare_v2(db, "SELECT count(*) FROM Paragraph", -1, &count, nullptr);
        sqlite3_step(count);
        const qint64 rows = sqlite3_column_int64(count, 0);
        sqlite3_finalize(count);
        sqlite3_close(db);
        // A failed insert shows up here as a count below 100,000 and ends the run before anything
        // is measured.
        if (rows != qint64(projectCount) * paragraphsPerProject)
            qFatal("The benchmark library holds %lld paragraphs.", rows);
        return p;
    }();
    return path;
}

long residentKilobytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field is the number of resident pages. With pages of 4,096 bytes, 2,500 pages
    // give 10,000 kB. Where the file can't be read the result is 0.
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

void openAndListProjects(benchmark::State &state)
{
    const QString &path = libraryPath();
    long growth = 0;
    for (auto _ : state) {
        const long before = residentKilobytes();
        auto context = store::Context::open(path);
        const auto projects =
            context->fetch<Project>({{store::isNull("deletedAt")}, {store::descending("updatedAt")}, {}});
        qsizetype characters = 0;
        for (const Project *project : projects) {
            characters += project->title().size();
            benchmark::DoNotOptimize(project->createdAt());
            benchmark::DoNotOptimize(project->updatedAt());
            benchmark::DoNotOptimize(project->archivedAt().has_value());
        }
        benchmark::DoNotOptimize(characters);
        if (projects.size() != projectCount)
            state.SkipWithError("wrong number of projects");
        // Taken while the context and its projects are still alive, so their memory counts. Later
        // passes may reuse memory the process has kept and grow less, hence the maximum.
        growth = std::max(growth, residentKilobytes() - before);
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["rss_growth_kB"] = double(growth);
    // Linux gives ru_maxrss in kilobytes. It is the peak since the process began, so it includes
    // the making of the store.
    state.counters["peak_rss_kB"] = double(usage.ru_maxrss);
}

} // namespace

BENCHMARK(openAndListProjects)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
