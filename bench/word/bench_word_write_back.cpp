// Writing an unchanged 200,000-word draft back into its original .docx
// (made by pandoc from generated text), beside copying the file, in one
// run. The write-back reads the original, aligns every paragraph, copies
// every entry and reads the result back to check it; the copy only moves
// bytes. Prints the time ratio and the peak heap of one write-back.

#include "word/reader/DocxReader.h"
#include "word/writer/DocxWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "HeapTracker.h"

namespace {

constexpr int novelWords = 200'000;

// The .docx is held twice, as a file for the copy benchmark and as bytes for the writer. The
// Markdown is what DocxReader returns for it, not the text pandoc was given.
struct Novel {
    QTemporaryDir dir;
    QString docxPath;
    QByteArray docx;
    QString markdown;
};

// main sets this before the benchmarks run and frees it at the end. The two times are means in
// seconds, left by the benchmarks for main to print.
Novel *novel = nullptr;
double writeSeconds = 0;
double copySeconds = 0;

// Builds chapters of 25 paragraphs until the word target is reached, finishing the paragraph it is
// in. The seed is fixed, so the text is the same on every run.
QString novelMarkdown()
{
    QRandomGenerator random(20261216);
    QString text;
    int words = 0;
    int chapter = 0;
    int note = 0;
    while (words < novelWords) {
        text += QStringLiteral("# Chapter %1\n\n").arg(++chapter);
        for (int paragraph = 0; paragraph < 25 && words < novelWords; ++paragraph) {
            const int length = 60 + int(random.bounded(120));
            QStringList sentence;
            for (int i = 0; i < length; ++i) {
                // Words run from w0 to w4999, so a paragraph of 60 to 179 draws is very unlikely
                // to repeat another one.
                QString word = QStringLiteral("w%1").arg(random.bounded(5000));
                if (random.bounded(60) == 0)
                    word = QStringLiteral("*") + word + QStringLiteral("*");
                sentence.append(word);
            }
            text += sentence.join(u' ') + u'.';
            // Marks paragraphs 9 and 19 of a chapter with a footnote. The loop at the end writes
            // the definitions under the same numbers.
            if (paragraph % 10 == 9)
                text += QStringLiteral("[^%1]").arg(++note);
            text += QStringLiteral("\n\n");
            words += length;
        }
    }
    for (int i = 1; i <= note; ++i)
        text += QStringLiteral("[^%1]: A note on the chapter, number %1.\n\n").arg(i);
    return text;
}

Novel *makeNovel()
{
    auto *made = new Novel;
    const QString source = made->dir.filePath(QStringLiteral("novel.md"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the novel's source");
    file.write(novelMarkdown().toUtf8());
    // The text must be on disk before pandoc reads it.
    file.close();
    made->docxPath = made->dir.filePath(QStringLiteral("novel.docx"));
    if (QProcess::execute(QStringLiteral("pandoc"), {source, QStringLiteral("-o"), made->docxPath}) != 0)
        qFatal("pandoc could not make the novel");
    QFile docx(made->docxPath);
    if (!docx.open(QIODevice::ReadOnly))
        qFatal("cannot read the novel");
    made->docx = docx.readAll();
    // Taken from the reader so that it stands for a draft nobody has edited. The generated source
    // could differ from it in details of Markdown and would then count as changed.
    made->markdown = scrivet::DocxReader::read(made->docx, QStringLiteral("novel.docx")).bodyMarkdown;
    return made;
}

// Times the writer together with saving its result. The original comes from memory here, whereas
// the copy benchmark reads it from disk.
void BM_WriteBackUnchanged(benchmark::State &state)
{
    const QString target = novel->dir.filePath(QStringLiteral("written.docx"));
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const auto output = scrivet::DocxWriter::write(novel->docx, novel->markdown);
        QFile file(target);
        // WriteOnly truncates, so each pass replaces the file left by the one before.
        file.open(QIODevice::WriteOnly);
        file.write(output.data);
        file.close();
        total += timer.nsecsElapsed() / 1e9;
    }
    writeSeconds = total / double(state.iterations());
}

void BM_CopyFile(benchmark::State &state)
{
    const QString target = novel->dir.filePath(QStringLiteral("copied.docx"));
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        // QFile::copy refuses to overwrite an existing file, so the last copy has to go first. Its
        // removal is part of the measured time.
        QFile::remove(target);
        QFile::copy(novel->docxPath, target);
        total += timer.nsecsElapsed() / 1e9;
    }
    copySeconds = total / double(state.iterations());
}

BENCHMARK(BM_WriteBackUnchanged)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CopyFile)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Tested before makeNovel, which would otherwise abort when it tries to run pandoc.
    if (QStandardPaths::findExecutable(QStringLiteral("pandoc")).isEmpty()) {
        std::fprintf(stderr, "pandoc is not installed; the novel is made with it\n");
        return 1;
    }
    novel = makeNovel();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The heap is measured on one further write-back after the timed runs. Zeroing the counters
    // before tracking starts keeps earlier allocations out of the peak.
    inUse = 0;
    peak = 0;
    tracking = true;
    {
        // The block frees the output before tracking is switched off.
        const auto output = scrivet::DocxWriter::write(novel->docx, novel->markdown);
        benchmark::DoNotOptimize(output);
    }
    tracking = false;
    std::printf("\nnovel: %d words, %lld bytes of .docx\n", novelWords, (long long)novel->docx.size());
    // Both benchmarks must have run for this ratio to mean something. For example, 150 ms against
    // 0.50 ms prints 300.
    std::printf("write-back %.1f ms, file copy %.2f ms: write-back / copy = %.0f\n", writeSeconds * 1e3,
                copySeconds * 1e3, writeSeconds / copySeconds);
    // Measured against the compressed .docx, not against the text or the inflated XML.
    std::printf("peak heap of one write-back = %.1f x the .docx (%lld bytes)\n",
                double(peak.load()) / double(novel->docx.size()), peak.load());
    delete novel;
    return 0;
}
