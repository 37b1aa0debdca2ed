// Emptying and purging a Trash of trashed pieces with 50 drafts each, at two
// sizes: everything goes in one save, and the time grows with the number of
// pieces. Each iteration works on a fresh copy of the same store file.
#include "app/PieceSideFiles.h"
#include "core/Preferences.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "store/Context.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTimeZone>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

using namespace scrivet;

namespace {

// Live pieces get drafts as well: with 250 trashed pieces the store holds 260 pieces and 13,000
// drafts, with 500 it holds 510 and 25,500.
constexpr int draftsPerPiece = 50;
// These must survive the removal; the check after each pass counts them.
constexpr int livePieces = 10;

QTemporaryDir &folder()
{
    // One folder for the whole program, holding the templates, the working copy and the side
    // files. It is removed when the program ends.
    static QTemporaryDir dir;
    return dir;
}

// A store holding `trashed` pieces in the Trash and a few live ones, each
// with its drafts; written with plain statements, once per size.
QString templateStore(int trashed)
{
    // Maps a number of trashed pieces to its finished file. Both benchmarks use the same two
    // sizes, so the second one reuses the templates of the first.
    static QMap<int, QString> made;
    if (made.contains(trashed))
        return made.value(trashed);
    const QString path = folder().filePath(QStringLiteral("trash-%1.store").arg(trashed));
    Draft::staticEntity();
    // The returned context is dropped at once, so it is gone before the file is opened again
    // through sqlite3 below.
    store::Context::open(path); // the tables
    sqlite3 *db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // A single transaction around the inserts. Without it each row would be a commit of its own,
    // and thousands of them would make the setup very slow.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt *piece = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Project (id, title, createdAt, updatedAt, deletedAt) VALUES (?, ?, ?, ?, ?)",
                       -1, &piece, nullptr);
    sqlite3_stmt *draft = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO Draft (id, kind, body, version, createdAt, updatedAt, project) "
                       "VALUES (?, 'fullDraft', ?, ?, ?, ?, ?)",
                       -1, &draft, nullptr);
    const auto newId = [] { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toUtf8(); };
    for (int i = 0; i < trashed + livePieces; ++i) {
        const QByteArray pieceId = newId();
        const QByteArray title = QStringLiteral("Piece %1").arg(i).toUtf8();
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding does not
        // depend on how long the QByteArray lives.
        sqlite3_bind_text(piece, 1, pieceId.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(piece, 2, title.constData(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(piece, 3, 8.0e8);
        sqlite3_bind_double(piece, 4, 8.0e8);
        // The first pieces are the trashed ones and the last ten are live: with 250, numbers 0 to
        // 249 get a deletion time and 250 to 259 keep NULL.
        if (i < trashed)
            sqlite3_bind_double(piece, 5, 8.0e8);
        sqlite3_step(piece);
        sqlite3_reset(piece);
        // Resetting a statement keeps its bound values. Without this line the live pieces, which
        // bind nothing to parameter 5, would inherit the deletion time of the last trashed one.
        sqlite3_clear_bindings(piece);
        for (int v = 1; v <= draftsPerPiece; ++v) {
            const QByteArray id = newId();
            const QByteArray body = QStringLiteral("Version %1 of piece %2: a page of prose the writer kept, long "
                                                   "enough to stand for a real draft of an essay.")
                                        .arg(v)
                                        .arg(i)
                                        .toUtf8();
            sqlite3_bind_text(draft, 1, id.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(draft, 2, body.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_int64(draft, 3, v);
            // Adding the version number makes later drafts of a piece newer than earlier ones.
            sqlite3_bind_double(draft, 4, 8.0e8 + v);
            sqlite3_bind_double(draft, 5, 8.0e8 + v);
            sqlite3_bind_text(draft, 6, pieceId.constData(), -1, SQLITE_TRANSIENT);
            sqlite3_step(draft);
            // No clearing is needed here, because all six parameters are bound again for each
            // draft.
            sqlite3_reset(draft);
        }
    }
    // Both statements must be finalized before the close, since sqlite3_close refuses a connection
    // that still has open statements.
    sqlite3_finalize(piece);
    sqlite3_finalize(draft);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // Recorded only after the file has been committed and closed, so a path found in the map can
    // be copied straight away.
    made.insert(trashed, path);
    return path;
}

// One workspace over a fresh copy of the template.
struct Workspace {
    // The clock, the side files and the other plain members are ready before this body runs. The
    // three pointers are filled here in order of need: context, then mentor, then workspace.
    explicit Workspace(const QString &templatePath)
    {
        const QString path = folder().filePath(QStringLiteral("work.store"));
        // The working copy has the same path on each pass, and QFile::copy does not overwrite, so
        // the old one is removed first. The previous Workspace must be destroyed by then, or its
        // store would still be open.
        QFile::remove(path);
        QFile::copy(templatePath, path);
        context = store::Context::open(path);
        mentor = std::make_unique<MentorContextStore>(*context, MentorContextStore::defaultWindowSize, clock);
        workspace =
            std::make_unique<WorkspaceStore>(*context, *mentor, coordinator, nullptr,
                                             WorkspaceStore::Environment{clock, waits, preferences, &sideFiles});
    }

    // Well past the window of every trashed item.
    ManualClock clock{QDateTime(QDate(2027, 6, 1), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    PhaseCoordinator coordinator;
    TranscriptStore transcripts{folder().filePath(QStringLiteral("transcripts"))};
    PieceSideFiles sideFiles{transcripts, CritiqueResultStore(folder().filePath(QStringLiteral("critiques"))),
                             ImportedOriginalStore(folder().filePath(QStringLiteral("imports")))};
    // Declared last so that they are destroyed first, in the order workspace, mentor, context,
    // while the clock, coordinator and side files they were given still exist.
    std::unique_ptr<store::Context> context;
    std::unique_ptr<MentorContextStore> mentor;
    std::unique_ptr<WorkspaceStore> workspace;
};

// Shared body of the two benchmarks. Each pass opens a fresh copy of the template with the clock
// paused, times one removal, then checks the outcome with the clock paused again.
void removeTrash(benchmark::State &state, bool purge)
{
    const int trashed = int(state.range(0));
    const QString templatePath = templateStore(trashed);
    for (auto _ : state) {
        state.PauseTiming();
        auto work = std::make_unique<Workspace>(templatePath);
        int saves = 0;
        // Connected after the store is opened, so that saves made during setup are not counted.
        QObject::connect(work->context.get(), &store::Context::didSave, [&saves] { ++saves; });
        state.ResumeTiming();

        if (purge) {
            // The time is read once and captured by value, so all pieces are judged against the
            // same moment.
            const QDateTime now = work->clock.now();
            work->workspace->purgeExpiredTrash(
                [now](const QDateTime &deletedAt) { return WorkspaceStore::isPastTrashWindow(deletedAt, now); });
        } else {
            work->workspace->emptyTrash();
        }

        state.PauseTiming();
        // Passes only if there was exactly one save and nothing is left unsaved; a removal split
        // over several saves fails here even when the right pieces are gone.
        const bool oneSave = saves == 1 && !work->context->hasChanges();
        // Counts what the store still holds. Too many means trashed pieces were left behind, too
        // few means live ones were lost.
        const bool rightPieces = work->context->fetch<Project>().size() == livePieces;
        // Closes the store while timing is paused, and before the next pass replaces its file.
        work.reset();
        if (!oneSave || !rightPieces) {
            state.SkipWithError(oneSave ? "wrong pieces left" : "the Trash was not removed in one save");
            break;
        }
        state.ResumeTiming();
    }
    state.counters["pieces"] = trashed;
    // An inverted rate gives time per piece rather than pieces per second. Five passes over 250
    // pieces make 1,250, so 2.5 s in total would show as 2 ms. If the time grows in step with the
    // number of pieces, this figure stays about the same at both sizes.
    state.counters["per_piece"] = benchmark::Counter(double(trashed) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void emptyTrash(benchmark::State &state)
{
    removeTrash(state, false);
}

void purgeExpiredTrash(benchmark::State &state)
{
    removeTrash(state, true);
}

} // namespace

// The count is fixed at five because each pass needs a costly untimed setup of its own.
BENCHMARK(emptyTrash)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(purgeExpiredTrash)->Arg(250)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
