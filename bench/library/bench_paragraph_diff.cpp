// The paragraph diff of a 100,000-word draft (2,500 paragraphs of 40 words)
// against itself with 1 %, 10 % and 100 % of its paragraphs changed by one
// word, and a wholly rewritten stretch of 10,000 by 10,000 paragraphs. Prints
// the peak heap of each next to what a full best-total table and similarity
// matrix of the gap would take, and the 100 % case with the cell cap lifted
// beside the capped one, in one run.

#include "library/diff/ParagraphDiff.h"
#include "library/diff/ParagraphDiff_p.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "HeapTracker.h"

namespace {

using scrivet::ParagraphDiff;

constexpr int draftParagraphs = 2'500;
constexpr int wordsPerParagraph = 40;
constexpr int gapParagraphs = 10'000;

QStringList draft(int paragraphs, quint32 seed)
{
    QRandomGenerator random(seed);
    QStringList list;
    for (int p = 0; p < paragraphs; ++p) {
        QStringList words;
        for (int w = 0; w < wordsPerParagraph; ++w)
            words.append(QStringLiteral("w%1").arg(random.bounded(20'000)));
        list.append(words.join(u' '));
    }
    return list;
}

// Every k-th paragraph with one word changed.
QStringList changed(const QStringList &paragraphs, int percent)
{
    QStringList out = paragraphs;
    const int step = 100 / percent;
    for (qsizetype p = 0; p < out.size(); p += step)
        out[p] = out[p].section(u' ', 1) + QStringLiteral(" changed");
    return out;
}

struct Case {
    QStringList earlier;
    QStringList later;
};

void BM_Align(benchmark::State &state, const Case *which)
{
    for (auto _ : state) {
        auto pairs = ParagraphDiff::align(which->earlier, which->later);
        benchmark::DoNotOptimize(pairs);
    }
}

long long peakOf(const std::function<void()> &work)
{
    inUse = 0;
    peak = 0;
    tracking = true;
    work();
    tracking = false;
    return peak.load();
}

double secondsOf(const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed() / 1e9;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList base = draft(draftParagraphs, 1);
    static const Case one{base, changed(base, 1)};
    static const Case ten{base, changed(base, 10)};
    static const Case all{base, changed(base, 100)};
    // A rewritten stretch: every paragraph different from every earlier one,
    // each close to its earlier counterpart, between one kept paragraph on
    // each side.
    QStringList gapEarlier = draft(gapParagraphs, 2);
    QStringList gapLater = changed(gapEarlier, 100);
    gapEarlier.prepend(QStringLiteral("kept first"));
    gapEarlier.append(QStringLiteral("kept last"));
    gapLater.prepend(QStringLiteral("kept first"));
    gapLater.append(QStringLiteral("kept last"));
    static const Case gap{gapEarlier, gapLater};

    benchmark::RegisterBenchmark("align/100k words, 1% changed", BM_Align, &one)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("align/100k words, 10% changed", BM_Align, &ten)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("align/100k words, 100% changed", BM_Align, &all)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("align/10,000 x 10,000 gap", BM_Align, &gap)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    const auto report = [](const char *name, const Case &c, qsizetype gapSide) {
        const long long bytes = peakOf([&] { benchmark::DoNotOptimize(ParagraphDiff::align(c.earlier, c.later)); });
        double text = 0;
        for (const QString &p : c.earlier + c.later)
            text += double(p.size()) * 2;
        const double full = (double(gapSide + 1) * double(gapSide + 1) + double(gapSide) * double(gapSide)) * 8.0;
        std::printf("%s: peak heap %.1f MB = %.2f x the two texts", name, bytes / 1e6, double(bytes) / text);
        if (gapSide > 1)
            std::printf("; a full table and matrix of the gap would take %.1f MB (%.0f x)", full / 1e6,
                        full / double(bytes));
        std::printf("\n");
    };
    report("1% changed", one, 0);
    report("10% changed", ten, 0);
    report("100% changed", all, draftParagraphs);
    report("10,000 x 10,000 gap", gap, gapParagraphs);

    // The 100 % case with the cap lifted (one table over the whole gap),
    // beside the capped one.
    QList<int> left, right;
    for (int i = 0; i < draftParagraphs; ++i)
        left.append(i), right.append(i);
    const auto uncappedSeconds = secondsOf([&] {
        benchmark::DoNotOptimize(scrivet::detail::alignGap(left, right, all.earlier, all.later, qsizetype(1) << 40));
    });
    const auto cappedSeconds =
        secondsOf([&] { benchmark::DoNotOptimize(scrivet::detail::alignGap(left, right, all.earlier, all.later)); });
    const long long uncappedBytes = peakOf([&] {
        benchmark::DoNotOptimize(scrivet::detail::alignGap(left, right, all.earlier, all.later, qsizetype(1) << 40));
    });
    const long long cappedBytes =
        peakOf([&] { benchmark::DoNotOptimize(scrivet::detail::alignGap(left, right, all.earlier, all.later)); });
    const bool same = scrivet::detail::alignGap(left, right, all.earlier, all.later, qsizetype(1) << 40) ==
        scrivet::detail::alignGap(left, right, all.earlier, all.later);
    std::printf(
        "2,500 x 2,500 gap: uncapped %.0f ms, %.1f MB; capped %.0f ms, %.1f MB; memory ratio %.1f; same pairs: %s\n",
        uncappedSeconds * 1e3, uncappedBytes / 1e6, cappedSeconds * 1e3, cappedBytes / 1e6,
        double(uncappedBytes) / double(cappedBytes), same ? "yes" : "no");
    return 0;
}
