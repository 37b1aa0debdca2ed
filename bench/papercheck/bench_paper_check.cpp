// Every paper check over a long academic paper: an ordinary paper of 50,000
// and 100,000 words (250 and 500 notes, 150 and 300 headings) to show the
// cost grows with length, and a hostile paper of the larger size whose
// headings and note labels are huge numbers, beside the ordinary one.

#include "papercheck/core/PaperCheck.h"

#include <QStringList>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

const QStringList &vocabulary()
{
    static const QStringList words =
        QStringLiteral("the basin farms drew water compact allowed state answered patchwork local rules settlement "
                       "followed rivers "
                       "claims survey ledgers district office rainfall records court filings period acre figures")
            .split(u' ');
    return words;
}

// A paper of `words` body words in paragraphs of about 110 words, with
// `headings` numbered headings and `notes` notes. A hostile paper numbers
// its headings and notes with huge numbers and adds a year as a heading.
QString makePaper(int words, int headings, int notes, bool hostile)
{
    const QStringList &vocab = vocabulary();
    const int paragraphs = words / 110;
    QStringList parts;
    parts << QStringLiteral("# A Study of Water Rights");
    int note = 0;
    int written = 0;
    for (int p = 0; p < paragraphs; ++p) {
        if (p % std::max(1, paragraphs / headings) == 0 && p / std::max(1, paragraphs / headings) < headings) {
            const int h = p / std::max(1, paragraphs / headings) + 1;
            parts << (hostile
                          ? QStringLiteral("## %1 Part").arg(QString::number(9999999999LL + h * 7919LL))
                          : QStringLiteral("## %1. Section on %2").arg(QString::number(h), vocab[h % vocab.size()]));
        }
        QStringList sentence;
        for (int w = 0; w < 110; ++w)
            sentence << vocab[(p * 7 + w * 3) % vocab.size()];
        if (p % 9 == 0)
            sentence << QStringLiteral("*The Long Dry Years of the Basin*");
        if (note < notes && p % std::max(1, paragraphs / notes) == 0) {
            ++note;
            sentence.last() +=
                QStringLiteral("[^%1]").arg(hostile ? QString::number(9999999999LL * note) : QString::number(note));
        }
        written += 110;
        parts << sentence.join(u' ') + u'.';
    }
    if (hostile)
        parts << QStringLiteral("## 2024 Elections") << QStringLiteral("## 99999999999999999999 Overflow");
    for (int n = 1; n <= note; ++n) {
        const QString label = hostile ? QString::number(9999999999LL * n) : QString::number(n);
        parts << QStringLiteral("[^%1]: Jane Marsh, *Basin and Compact, volume %2* (1998), %3.")
                     .arg(label, QString::number(n), QString::number(n % 300 + 1));
    }
    return parts.join(QStringLiteral("\n\n"));
}

BriefChecklist checklist()
{
    BriefChecklist list;
    for (int i = 1; i <= 12; ++i)
        list.sectionBudgets.push_back({QString::number(i), QStringLiteral("Section on basin"), 200, 600, true, {}, {}});
    return list;
}

void runChecks(benchmark::State &state, const QString &paper)
{
    const BriefChecklist brief = checklist();
    for (auto _ : state) {
        PaperCheck::Result result = PaperCheck::run(paper, brief, 90000);
        benchmark::DoNotOptimize(result);
    }
    state.SetBytesProcessed(state.iterations() * paper.size() * 2);
}

void BM_OrdinaryPaper(benchmark::State &state)
{
    const int words = static_cast<int>(state.range(0));
    const int scale = words / 100000 > 0 ? 1 : 2;
    runChecks(state, makePaper(words, 300 / scale, 500 / scale, false));
}

void BM_HostilePaper(benchmark::State &state)
{
    runChecks(state, makePaper(100000, 300, 500, true));
}

} // namespace

BENCHMARK(BM_OrdinaryPaper)->Arg(50000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HostilePaper)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
