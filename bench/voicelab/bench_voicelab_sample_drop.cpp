// Dropped writing samples of about 10 MB: reading one of each format (TXT,
// RTF, DOCX, ODT) against a plain QFile::readAll of the same file, and
// dropping twelve of them (three of each) on the tray with a timer ticking
// every millisecond on the main thread, whose longest gap is the longest
// stall the writer would feel.
#include "core/Clock.h"
#include "core/Preferences.h"
#include "store/Context.h"
#include "voice/engine/WritingSampleImporter.h"
#include "voicelab/models/VoiceLabTrayModel.h"
#include "word/zip/ZipArchive.h"
#include "workspace/ContinuousClock.h"
#include "workspace/MentorContextStore.h"
#include "workspace/PhaseCoordinator.h"
#include "workspace/WorkspaceStore.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QTimer>
#include <QUrl>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

// For the TXT and RTF samples this bounds the file itself. For DOCX and ODT it bounds the XML body
// before zipping, so those archives can be much smaller on disk while the text to be read stays
// about as large.
constexpr qint64 fileSize = 10'000'000;

const QByteArray sentence = "The harbour was quiet that morning and the boats waited for the tide. ";

// Appends whole units of open, sentence and close while the next one still keeps the body below
// the budget, so the result is shorter than the budget and never ends in a cut tag. With an empty
// open and a newline as close, a unit is 71 bytes, and a budget of 10,000,000 gives 140,845 lines
// or 9,999,995 bytes.
QByteArray repeated(const QByteArray &open, const QByteArray &close, qint64 budget)
{
    QByteArray body;
    // Reserving the whole budget first spares the loop repeated reallocation of a 10 MB buffer.
    body.reserve(budget);
    while (body.size() + open.size() + sentence.size() + close.size() < budget)
        body += open + sentence + close;
    return body;
}

QByteArray docx()
{
    const QByteArray document = "<?xml version=\"1.0\"?><w:document "
                                "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>" +
        repeated("<w:p><w:r><w:t>", "</w:t></w:r></w:p>", fileSize) + "</w:body></w:document>";
    // The content-type override is what marks word/document.xml as the main document part, so its
    // part name must match the entry name below, apart from the leading slash.
    return ZipArchive::write(
        {{QStringLiteral("[Content_Types].xml"),
          "<?xml version=\"1.0\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
          "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
          "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/></Types>",
          false,
          {}},
         {QStringLiteral("word/document.xml"), document, false, {}}});
}

QByteArray odt()
{
    const QByteArray content = "<?xml version=\"1.0\"?><office:document-content "
                               "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body>"
                               "<office:text>" +
        repeated("<text:p>", "</text:p>", fileSize) + "</office:text></office:body></office:document-content>";
    // The mimetype entry comes first, where the OpenDocument packaging rules expect it.
    return ZipArchive::write({{QStringLiteral("mimetype"), "application/vnd.oasis.opendocument.text", false, {}},
                              {QStringLiteral("content.xml"), content, false, {}}});
}

struct Files {
    // Removes the folder with its samples when the object is destroyed, so the paths are valid
    // only as long as this object lives.
    QTemporaryDir dir;
    QStringList paths; // txt, rtf, docx, odt

    Files()
    {
        // The order here becomes the order of paths, and the benchmarks pick a format by that
        // index: 0 is TXT, 1 RTF, 2 DOCX and 3 ODT. Reordering the list changes what each
        // benchmark argument means.
        const QList<std::pair<QString, QByteArray>> files{
            {QStringLiteral("sample.txt"), repeated({}, "\n", fileSize)},
            {QStringLiteral("sample.rtf"), "{\\rtf1\\ansi\\deff0 " + repeated({}, "\\par\n", fileSize - 40) + "}"},
            {QStringLiteral("sample.docx"), docx()},
            {QStringLiteral("sample.odt"), odt()},
        };
        for (const auto &[name, bytes] : files) {
            QFile file(dir.filePath(name));
            if (!file.open(QIODevice::WriteOnly))
                qFatal("cannot write %s", qPrintable(name));
            file.write(bytes);
            paths << file.fileName();
        }
    }
};

Files &files()
{
    // Built on the first call and shared from then on. The benchmarks call it before their timing
    // loops, so writing the samples is not part of a measured time.
    static Files shared;
    return shared;
}

void BM_ReadAll(benchmark::State &state)
{
    const QString path = files().paths.at(state.range(0));
    // Opening and closing the file are timed along with the read, because the import is also given
    // just a path.
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll());
    }
    // Shows the extension in the results, where otherwise there would be just an index from 0 to
    // 3.
    state.SetLabel(QFileInfo(path).suffix().toStdString());
}

void BM_Import(benchmark::State &state)
{
    const QString path = files().paths.at(state.range(0));
    for (auto _ : state) {
        try {
            benchmark::DoNotOptimize(WritingSampleImporter::importFile(path));
        } catch (const WritingSampleImporter::ImportError &error) {
            // SkipWithError marks the run as failed but does not leave the loop, hence the break
            // after it.
            state.SkipWithError(error.detail().toStdString().c_str());
            break;
        }
    }
    state.SetLabel(QFileInfo(path).suffix().toStdString());
}

// A fresh store each run, so the library never fills.
struct Store {
    // Members are built in the order of declaration and destroyed in reverse. The context, clock
    // and coordinator must stand above the stores that take them, and the folder comes first so
    // that it is removed last.
    QTemporaryDir dir;
    ManualClock clock{QDateTime(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc())};
    ManualContinuousClock waits;
    MemoryPreferences preferences;
    std::unique_ptr<store::Context> context = store::Context::open(dir.filePath(QStringLiteral("voice.store")));
    PhaseCoordinator coordinator;
    MentorContextStore mentor{*context, MentorContextStore::defaultWindowSize, clock};
    WorkspaceStore workspace{*context, mentor, coordinator, nullptr,
                             WorkspaceStore::Environment{clock, waits, preferences, nullptr}};
};

void BM_DropTwelve(benchmark::State &state)
{
    QList<QUrl> urls;
    // The remainder walks through the four formats three times: files 0, 4 and 8 are the TXT
    // sample, 1, 5 and 9 the RTF one, and so on. The same path is therefore dropped three times,
    // and the tray has to keep each as a sample of its own for the count below to reach 12.
    for (int i = 0; i < 12; ++i)
        urls << QUrl::fromLocalFile(files().paths.at(i % 4));
    double longest = 0;
    for (auto _ : state) {
        // Opening the store and building the tray are kept out of the measured time.
        state.PauseTiming();
        Store store;
        VoiceLabTrayModel tray(store.workspace);
        state.ResumeTiming();
        QElapsedTimer sinceTick;
        QTimer tick;
        tick.setInterval(1);
        double worst = 0;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            // The gap between two ticks, in milliseconds. An idle event loop gives about 1; work
            // that holds the main thread for 40 ms delays the next tick and shows up as a gap of
            // about 40.
            worst = std::max(worst, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        QEventLoop loop;
        QFutureWatcher<void> watcher;
        // Connected before the future is set, so that the finish cannot be missed. The watcher
        // reports through the event loop, so even a future that is already finished ends the loop
        // once it runs.
        QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
        // Started before the drop, so whatever addDroppedFiles does on this thread before
        // returning counts towards the first gap.
        sinceTick.start();
        tick.start();
        watcher.setFuture(tray.addDroppedFiles(urls));
        // Ticks and the finish signal are delivered here; the call returns when the watcher quits
        // the loop.
        loop.exec();
        tick.stop();
        longest = std::max(longest, worst);
        if (tray.samples().size() != 12)
            state.SkipWithError("not every sample was added");
    }
    state.counters["longest_stall_ms"] = longest;
}

} // namespace

BENCHMARK(BM_ReadAll)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Import)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
// Real time is needed because the main thread may spend much of the drop waiting, which CPU time
// would leave out.
BENCHMARK(BM_DropTwelve)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    // The timer and event loop in the drop benchmark need an application object, so it is created
    // before the benchmarks run.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
