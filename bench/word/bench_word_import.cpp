// Importing a 200,000-word novel .docx (made by pandoc from generated text)
// with DocxReader, beside `pandoc -t plain` and `docx2txt` run as whole
// processes on the same file, in one run. Prints the time ratios and the
// peak heap of one import against the size of the text.

#include "word/reader/DocxReader.h"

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

// A lower bound for the generator, which finishes the paragraph it is in. A paragraph has at most
// 179 words, so the body holds between 200,000 and 200,178, not counting headings and notes.
constexpr int novelWords = 200'000;

struct Novel {
    QTemporaryDir dir;
    QString docxPath;
    QByteArray docx;
    // Size of the generated Markdown in UTF-8, with its marks, headings and notes. The peak heap
    // is divided by this.
    qsizetype textBytes = 0;
};

// Set by main before the benchmarks run, since they use it without a check. The three times below
// are filled by the benchmarks and read by main afterwards. The library may call a benchmark
// function more than once while it looks for an iteration count, and the last call's mean is the
// one that stays.
Novel *novel = nullptr;
double scrivetSeconds = 0;
double pandocSeconds = 0;
double docx2txtSeconds = 0;

// Chapters of paragraphs of sentences from a fixed vocabulary, with some
// emphasis and a footnote now and then; the same text on every run.
QString novelMarkdown()
{
    static const char *vocabulary[] = {"the",        "river",   "ran",       "past",       "our",
                                       "house",      "and",     "mother",    "said",       "nothing",
                                       "about",      "it",      "winter",    "came",       "early",
                                       "that",       "year",    "we",        "walked",     "to",
                                       "school",     "through", "fields",    "of",         "frost",
                                       "my",         "brother", "kept",      "a",          "list",
                                       "every",      "bird",    "he",        "saw",        "light",
                                       "fell",       "across",  "kitchen",   "table",      "evening",
                                       "letters",    "arrived", "from",      "city",       "nobody",
                                       "answered",   "them",    "caf\u00e9", "na\u00efve", "\u201cquietly\u201d",
                                       "remembered", "window",  "garden",    "silence",    "train",
                                       "station",    "morning", "rain"};
    const int vocabularySize = int(std::size(vocabulary));
    // The fixed seed is what makes the text the same on every run, so figures from different runs
    // can be compared.
    QRandomGenerator random(20261216);
    QString text;
    int words = 0;
    int chapter = 0;
    int note = 0;
    while (words < novelWords) {
        text += QStringLiteral("# Chapter %1\n\n").arg(++chapter);
        for (int paragraph = 0; paragraph < 25 && words < novelWords; ++paragraph) {
            // Gives 60 to 179 words, as bounded(120) returns 0 to 119.
            const int length = 60 + int(random.bounded(120));
            QStringList sentence;
            for (int i = 0; i < length; ++i) {
                QString word = QString::fromUtf8(vocabulary[random.bounded(vocabularySize)]);
                // Sentences are 13 words long: word 0 gets the capital and word 12 the full stop,
                // then 13 and 25, and so on. The capital is set before the asterisks go on, while
                // the first character still belongs to the word. A word that opens with a
                // quotation mark stays as it is.
                if (i % 13 == 0)
                    word[0] = word[0].toUpper();
                // About one word in 60 becomes emphasis. The second draw happens only when the
                // first fails, so a word is never given both kinds, and slightly fewer than one in
                // 120 become strong.
                if (random.bounded(60) == 0)
                    word = QStringLiteral("*") + word + QStringLiteral("*");
                else if (random.bounded(120) == 0)
                    word = QStringLiteral("**") + word + QStringLiteral("**");
                // Added after the asterisks, so the full stop stays outside the emphasis.
                if (i % 13 == 12)
                    word += u'.';
                sentence.append(word);
            }
            text += sentence.join(u' ') + u'.';
            // Paragraphs 9 and 19 of a chapter end in a footnote mark, which makes two notes in a
            // full chapter of 25. The numbers run on through the whole book.
            if (paragraph % 10 == 9)
                text += QStringLiteral("[^%1]").arg(++note);
            text += QStringLiteral("\n\n");
            words += length;
        }
    }
    // Defines each note that was referred to, from 1 to the last number given out; a mark without
    // its definition would not become a footnote. Both places for %1 are filled by the single arg
    // call.
    for (int i = 1; i <= note; ++i)
        text += QStringLiteral("[^%1]: A note on the chapter, number %1.\n\n").arg(i);
    return text;
}

Novel *makeNovel()
{
    // The caller owns the result. Deleting it also removes the temporary folder with the Markdown
    // and the .docx.
    auto *made = new Novel;
    const QString markdown = novelMarkdown();
    const QByteArray utf8 = markdown.toUtf8();
    made->textBytes = utf8.size();
    const QString source = made->dir.filePath(QStringLiteral("novel.md"));
    QFile file(source);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write the novel's source");
    file.write(utf8);
    // Closing flushes the buffered text to disk before pandoc opens the file.
    file.close();
    made->docxPath = made->dir.filePath(QStringLiteral("novel.docx"));
    // QProcess::execute returns a negative value when the program cannot start or crashes, so the
    // test against 0 covers those cases as well as an error from pandoc.
    if (QProcess::execute(QStringLiteral("pandoc"), {source, QStringLiteral("-o"), made->docxPath}) != 0)
        qFatal("pandoc could not make the novel");
    QFile docx(made->docxPath);
    if (!docx.open(QIODevice::ReadOnly))
        qFatal("cannot read the novel");
    // Kept in memory, so the timed import does not include reading the file.
    made->docx = docx.readAll();
    return made;
}

// Times a program from its start to its exit, so the cost of launching it is included. A program
// that cannot start, runs longer than ten minutes or exits with an error ends the whole benchmark.
double runProcess(const QString &program, const QStringList &arguments)
{
    QElapsedTimer timer;
    timer.start();
    QProcess process;
    // Discards the converted text, so that no time goes into passing it back through a pipe.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForFinished(600000) || process.exitCode() != 0)
        qFatal("%s failed", qPrintable(program));
    return timer.nsecsElapsed() / 1e9;
}

// Keeps its own sum beside the library's timing because main needs the mean for its ratios.
void BM_ScrivetImport(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        auto document = scrivet::DocxReader::read(novel->docx, QStringLiteral("novel.docx"));
        benchmark::DoNotOptimize(document);
        // Taken while the document is still alive, so freeing it is left out of scrivetSeconds,
        // though the library's own figure includes it.
        total += timer.nsecsElapsed() / 1e9;
    }
    scrivetSeconds = total / double(state.iterations());
    state.counters["words"] = novelWords;
}

void BM_PandocPlain(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds =
            runProcess(QStringLiteral("pandoc"), {novel->docxPath, QStringLiteral("-t"), QStringLiteral("plain")});
        // Hands the library the time measured around the process, which is what UseManualTime in
        // the registration reports.
        state.SetIterationTime(seconds);
        total += seconds;
    }
    pandocSeconds = total / double(state.iterations());
}

void BM_Docx2txt(benchmark::State &state)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = runProcess(QStringLiteral("docx2txt"), {novel->docxPath, QStringLiteral("-")});
        state.SetIterationTime(seconds);
        total += seconds;
    }
    docx2txtSeconds = total / double(state.iterations());
}

// The import repeats for at least two seconds to get a steady mean, while the slower outside
// programs run a fixed three and five times.
BENCHMARK(BM_ScrivetImport)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_PandocPlain)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_Docx2txt)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

// Runs one import apart from the timed ones. The counters are zeroed first so that nothing from
// the benchmarks carries over, and tracking is switched on just for this read. The inner block
// destroys the document while tracking is still on.
long long peakOfOneImport()
{
    inUse = 0;
    peak = 0;
    tracking = true;
    {
        auto document = scrivet::DocxReader::read(novel->docx, QStringLiteral("novel.docx"));
        benchmark::DoNotOptimize(document);
    }
    tracking = false;
    return peak.load();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Checked before the novel is made, so that a missing tool gives a plain message and exit code
    // 1 at once instead of an abort halfway through.
    for (const char *tool : {"pandoc", "docx2txt"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            std::fprintf(stderr, "%s is not installed; the comparison needs it\n", tool);
            return 1;
        }
    }
    // Must come before the benchmarks run; its cost falls outside their timings.
    novel = makeNovel();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const long long peakBytes = peakOfOneImport();
    std::printf("\nnovel: %d words, %lld bytes of text, %lld bytes of .docx\n", novelWords, (long long)novel->textBytes,
                (long long)novel->docx.size());
    for (const auto &entry : scrivet::ZipArchive(novel->docx).entries()) {
        if (entry.name == u"word/document.xml")
            std::printf("word/document.xml: %lld bytes inflated\n", (long long)entry.uncompressedSize);
    }
    std::printf("import %.1f ms, pandoc -t plain %.1f ms, docx2txt %.1f ms\n", scrivetSeconds * 1e3,
                pandocSeconds * 1e3, docx2txtSeconds * 1e3);
    // These ratios need all three benchmarks to have run, because a time that was not measured
    // stays 0. As an example, 2.4 s for pandoc and 0.2 s for the import print 12.0, which meets
    // the target.
    std::printf("pandoc / import = %.1f (target at least 10)\n", pandocSeconds / scrivetSeconds);
    std::printf("import / docx2txt = %.2f (target at most 2)\n", scrivetSeconds / docx2txtSeconds);
    std::printf("peak heap of one import = %.2f x the text (%lld bytes; target under 5)\n",
                double(peakBytes) / double(novel->textBytes), peakBytes);
    // Removes the temporary folder too, through the destructor of its QTemporaryDir.
    delete novel;
    return 0;
}
