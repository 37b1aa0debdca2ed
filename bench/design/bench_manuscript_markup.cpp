// Times the editor's restyling path (paragraph ranges, block parse, a font
// per run) over whole drafts, and the parse of one block of many unclosed
// asterisk runs, at two sizes each: the times should grow linearly.
#include "design/core/ManuscriptMarkup.h"
#include "design/core/ManuscriptTypography.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

// Paragraphs of prose with italics, bold, note references, a heading now
// and then, quotes and tables.
QString draft(qint64 wordCount)
{
    static const QStringList vocabulary =
        QStringLiteral("the river ran past our house and into a town where people kept small gardens which "
                       "flooded every spring because the banks were low and nobody moved away")
            .split(u' ');
    QRandomGenerator random(19);
    QString text;
    qint64 words = 0;
    int paragraph = 0;
    while (words < wordCount) {
        switch (paragraph++ % 12) {
        case 0: text += QStringLiteral("## Part "); break;
        case 5: text += QStringLiteral("> "); break;
        case 9: text += QStringLiteral("| a | b |\n| c | d |\n\n"); continue;
        default: break;
        }
        const int length = paragraph % 12 == 1 ? 4 : 40 + int(random.bounded(80));
        for (int w = 0; w < length && words < wordCount; ++w, ++words) {
            const QString &word = vocabulary.at(random.bounded(vocabulary.size()));
            switch (random.bounded(20)) {
            case 0: text += u'*' + word + u'*'; break;
            case 1: text += QStringLiteral("**") + word + QStringLiteral("**"); break;
            case 2: text += word + QStringLiteral("[^n") + QString::number(w) + u']'; break;
            default: text += word;
            }
            text += u' ';
        }
        text += QStringLiteral("\n\n");
    }
    return text;
}

// One block: "*a " repeated, not one run closed.
QString unclosedRuns(qint64 runs)
{
    QString text;
    text.reserve(runs * 3);
    for (qint64 i = 0; i < runs; ++i)
        text += QStringLiteral("*a ");
    return text;
}

// What the editor's styler does for a range: parse each paragraph and take a
// font for each run.
qint64 restyle(const QString &text)
{
    qint64 runs = 0;
    for (const TextRange &range : ManuscriptMarkup::paragraphRanges(text, {0, text.size()})) {
        const auto block = ManuscriptMarkup::parseBlock(text, range);
        if (!block)
            continue;
        const double size = ManuscriptTypography::blockSize(block->kind, 16);
        for (const auto &run : block->runs) {
            benchmark::DoNotOptimize(
                ManuscriptTypography::fontFor(ManuscriptTypography::keyFor(block->kind, size, run.style)));
            ++runs;
        }
    }
    return runs;
}

void draftMarkupAndStyling(benchmark::State &state)
{
    const QString text = draft(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(restyle(text));
    state.SetComplexityN(state.range(0));
    state.counters["words"] = double(state.range(0));
}
BENCHMARK(draftMarkupAndStyling)->Arg(50'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity();

void unclosedRunsMarkupAndStyling(benchmark::State &state)
{
    const QString text = unclosedRuns(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(restyle(text));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(unclosedRunsMarkupAndStyling)->Arg(10'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->Complexity();

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral(":/fonts/PontanoSans-Variable.ttf"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
