// Imports a 300-page typeset PDF (made by tests/fixtures/make-fixtures.sh) the
// way the brief sheet does: on the thread pool while the main thread keeps
// turning its event loop. Reports the longest gap between two turns of the
// main loop, and the process's peak resident memory. Beside it, the same
// import on the main thread, and its two halves (reading the pages, cleaning
// and classifying them), so the figures can be compared within one run.
#include "brief/engine/BriefFileImporter.h"
#include "brief/engine/PDFReferenceImporter.h"
#include "core/WorkPool.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QThread>
#include <QTimer>
#include <QtConcurrent>
#include <benchmark/benchmark.h>
#include <sys/resource.h>

using namespace scrivet;

namespace {

QString documentPath()
{
    return qEnvironmentVariable("SCRIVET_TEST_FIXTURES") + QStringLiteral("/brief/large/reference-300.pdf");
}

bool haveDocument(benchmark::State &state)
{
    if (QFile::exists(documentPath()))
        return true;
    state.SkipWithError("no 300-page PDF: run tests/fixtures/make-fixtures.sh");
    return false;
}

double peakResidentMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// Runs the main loop until `future` finishes; the longest time, in
// milliseconds, between two turns of the loop.
template <typename T>
double longestStall(const QFuture<T> &future)
{
    QEventLoop loop;
    QFutureWatcher<T> watcher;
    QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
    QElapsedTimer sinceLastTurn;
    double longest = 0;
    // A turn every millisecond: often enough to see a stall, rarely enough
    // not to take the worker's processor.
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longest = std::max(longest, double(sinceLastTurn.nsecsElapsed()) / 1e6);
        sinceLastTurn.restart();
    });
    sinceLastTurn.start();
    ticker.start();
    watcher.setFuture(future);
    if (!future.isFinished())
        loop.exec();
    return std::max(longest, double(sinceLastTurn.nsecsElapsed()) / 1e6);
}

QStringList rawPages()
{
    QFile file(documentPath());
    file.open(QIODevice::ReadOnly);
    const std::unique_ptr<PdfDocument> document = PopplerDocumentSource().open(file.readAll());
    QStringList pages;
    for (int index = 0; index < document->pageCount(); ++index)
        pages.append(document->pageText(index).value_or(QString()));
    return pages;
}

void BM_ImportInBackground(benchmark::State &state)
{
    if (!haveDocument(state))
        return;
    const double before = peakResidentMegabytes();
    double stall = 0;
    for (auto _ : state) {
        QFuture<BriefFileImporter::Imported> imported = BriefFileImporter::importInBackground(documentPath(), {});
        stall = std::max(stall, longestStall(imported));
        benchmark::DoNotOptimize(imported.result().text.size());
    }
    state.counters["main_thread_stall_ms"] = stall;
    state.counters["peak_rss_before_MB"] = before;
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_ImportInBackground)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// The same watch over a pool thread that only sleeps for as long as an
// import takes: what the machine's own scheduling costs the main loop.
void BM_MainLoopBesideAnIdleWorker(benchmark::State &state)
{
    double stall = 0;
    for (auto _ : state) {
        QFuture<void> idle = QtConcurrent::run(scrivet::workPool(), [] { QThread::msleep(700); });
        stall = std::max(stall, longestStall(idle));
    }
    state.counters["main_thread_stall_ms"] = stall;
}
BENCHMARK(BM_MainLoopBesideAnIdleWorker)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ImportOnTheMainThread(benchmark::State &state)
{
    if (!haveDocument(state))
        return;
    for (auto _ : state) {
        const BriefFileImporter::Imported imported = BriefFileImporter::importFile(documentPath(), {});
        benchmark::DoNotOptimize(imported.text.size());
    }
    state.counters["peak_rss_MB"] = peakResidentMegabytes();
}
BENCHMARK(BM_ImportOnTheMainThread)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_ReadPagesOnly(benchmark::State &state)
{
    if (!haveDocument(state))
        return;
    for (auto _ : state)
        benchmark::DoNotOptimize(rawPages().size());
}
BENCHMARK(BM_ReadPagesOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void BM_CleanAndClassifyOnly(benchmark::State &state)
{
    if (!haveDocument(state))
        return;
    const QStringList pages = rawPages();
    const PDFReferenceImporter::WordList *words = PDFReferenceImporter::wordList();
    for (auto _ : state)
        benchmark::DoNotOptimize(PDFReferenceImporter::analyze(pages, words).text.size());
}
BENCHMARK(BM_CleanAndClassifyOnly)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The word list is loaded once per process, by the first import; load it
    // here so that every figure below is an import alone.
    PDFReferenceImporter::wordList();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
