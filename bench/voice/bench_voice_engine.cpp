// Times the model-free voice measures over manuscripts of 50,000 to 200,000
// words; doubling the words should about double the time.
#include "voice/engine/AITells.h"
#include "voice/engine/SentenceSplit.h"
#include "voice/engine/VoiceCeiling.h"
#include "voice/engine/VoiceDetectors.h"

#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

// Plain prose with a sprinkling of hedges, contractions, quotations and
// overused phrases, in paragraphs of three to eight sentences.
QString manuscript(qint64 wordCount)
{
    // Split at spaces alone, so punctuation stays on its word ("gardens,", "Dr."). Words are drawn
    // one by one, so a phrase of several words appears only where the draws line up.
    static const QStringList vocabulary =
        QStringLiteral("the river ran past our house and into a town where people kept small gardens, "
                       "which flooded every spring because the banks were low; I think we might move, "
                       "though it's hard to leave a place that feels like home. Perhaps the council will "
                       "build a wall. We delve into the archive and find a rich tapestry of letters, "
                       "maps, ledgers and notes; it's important to note that nobody wrote \u201Cthe end\u201D "
                       "on any of them \u2014 not once. Dr. Hale said the water rose twelve feet in 1927.")
            .split(u' ', Qt::SkipEmptyParts);
    // The fixed seed gives the same text on every run, so timings can be compared.
    QRandomGenerator random(2024);
    QString text;
    qint64 words = 0;
    while (words < wordCount) {
        const int sentences = 3 + int(random.bounded(6));
        for (int s = 0; s < sentences && words < wordCount; ++s) {
            // Six to 27 words. The sentence begun last is finished, so a text can run over: from
            // 49,999 words a sentence of 27 ends at 50,026.
            const int length = 6 + int(random.bounded(22));
            for (int w = 0; w < length; ++w) {
                QString word = vocabulary.at(random.bounded(vocabulary.size()));
                if (w == 0)
                    word[0] = word[0].toUpper();
                text += word;
                text += u' ';
            }
            words += length;
            // Takes off the space after the last word so that the mark touches it; about one
            // sentence in ten is a question.
            text.chop(1);
            text += random.bounded(10) == 0 ? u'?' : u'.';
            text += u' ';
        }
        text.chop(1);
        text += QStringLiteral("\n\n");
    }
    return text;
}

// Each length is built once and kept, as the library may call a benchmark several times to settle
// its iteration count. A later insertion can move the entries, so use the reference only until
// another length is asked for.
const QString &manuscriptOf(qint64 words)
{
    static QHash<qint64, QString> cache;
    auto it = cache.find(words);
    if (it == cache.end())
        it = cache.insert(words, manuscript(words));
    return *it;
}

// The scorer is fetched before the loop, so only measure is timed. The word count given as N is
// what the linear fit runs against.
void detectors(benchmark::State &state)
{
    const QString &text = manuscriptOf(state.range(0));
    const VoiceCeiling::Scorer *scorer = VoiceCeiling::sharedScorer();
    for (auto _ : state)
        benchmark::DoNotOptimize(VoiceDetectors::measure(text, scorer, 20));
    state.SetComplexityN(state.range(0));
}

void lexiconScan(benchmark::State &state)
{
    const QString &text = manuscriptOf(state.range(0));
    const AITells::Lexicon *lexicon = AITells::lexicon();
    AuthorshipLedger ledger;
    ledger.sentences.insert(QStringLiteral("we delve into the archive."));
    for (auto _ : state)
        benchmark::DoNotOptimize(AITells::scan(text, *lexicon, ledger));
    state.SetComplexityN(state.range(0));
}

// The scan again after one paragraph was edited, given the paragraphs of the
// scan before: only the edited paragraph is looked at, beside lexiconScan.
void lexiconRescanAfterOneEdit(benchmark::State &state)
{
    const QString &text = manuscriptOf(state.range(0));
    const AITells::Lexicon *lexicon = AITells::lexicon();
    AuthorshipLedger ledger;
    ledger.sentences.insert(QStringLiteral("we delve into the archive."));
    AITells::ParagraphHits known;
    AITells::scan(text, *lexicon, ledger, {}, known);
    QString edited = text;
    // The sentence goes in front of the first blank line past the middle, so the later paragraphs
    // keep their text but sit 18 characters further on.
    edited.insert(edited.indexOf(QStringLiteral("\n\n"), edited.size() / 2), QStringLiteral(" And the tapestry."));
    for (auto _ : state) {
        // Starts empty and is thrown away, while known stays as the first scan left it; carried
        // over, it would leave the next round no edited paragraph to scan.
        AITells::ParagraphHits kept;
        benchmark::DoNotOptimize(AITells::scan(edited, *lexicon, ledger, known, kept));
    }
    state.SetComplexityN(state.range(0));
}

// A manuscript that only the word and dash counts see: no paragraph holds a
// hit, so the one combined pattern rules each paragraph out.
void lexiconScanWithoutHits(benchmark::State &state)
{
    // A copy, since the replacements below must not reach the cached manuscript that the other
    // benchmarks read.
    QString text = manuscriptOf(state.range(0));
    for (const char *tell : {"delve", "tapestry", "important to note", "think"})
        text.replace(QLatin1StringView(tell), QStringLiteral("plain"));
    const AITells::Lexicon *lexicon = AITells::lexicon();
    for (auto _ : state)
        benchmark::DoNotOptimize(AITells::scan(text, *lexicon, {}));
    state.SetComplexityN(state.range(0));
}

// Full stops also fall inside sentences here, as "Dr.", "home." and "1927." can be drawn at any
// place.
void sentenceSplitting(benchmark::State &state)
{
    const QString &text = manuscriptOf(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(splitIntoSentences(text));
    state.SetComplexityN(state.range(0));
}

void compositeElevation(benchmark::State &state)
{
    const QString &text = manuscriptOf(state.range(0));
    const VoiceCeiling::Scorer *scorer = VoiceCeiling::sharedScorer();
    for (auto _ : state)
        benchmark::DoNotOptimize(scorer->composite(text));
    state.SetComplexityN(state.range(0));
}

// One unpunctuated sentence, as a pasted list or a stream of consciousness
// gives: the hedge search must stay linear in the sentence's length.
void hedgesInOneLongSentence(benchmark::State &state)
{
    QString sentence = manuscriptOf(state.range(0));
    // Line breaks go without a space in their place, so the last word of one paragraph joins the
    // first of the next. Apostrophes, dashes and quotation marks stay.
    sentence.removeIf([](QChar c) { return QStringView(u".?!;:,\n").contains(c); });
    for (auto _ : state)
        benchmark::DoNotOptimize(VoiceDetectors::hedgePhrases(sentence));
    state.SetComplexityN(state.range(0));
}

// Scans a single word, so the time is close to what a scan costs whatever the text's length;
// fetching the lexicon falls outside the loop.
void lexiconCompileOnly(benchmark::State &state)
{
    const AITells::Lexicon *lexicon = AITells::lexicon();
    for (auto _ : state)
        benchmark::DoNotOptimize(AITells::scan(QStringLiteral("delve"), *lexicon, {}));
}

} // namespace

// Begins with an arrow so that it can follow BENCHMARK(...) directly. Each size doubles the last,
// and the fit needs the N that each of these benchmarks sets.
#define WORD_COUNTS ->Arg(50'000)->Arg(100'000)->Arg(200'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN)
BENCHMARK(detectors) WORD_COUNTS;
BENCHMARK(lexiconScan) WORD_COUNTS;
BENCHMARK(lexiconRescanAfterOneEdit) WORD_COUNTS;
BENCHMARK(lexiconScanWithoutHits) WORD_COUNTS;
BENCHMARK(sentenceSplitting) WORD_COUNTS;
BENCHMARK(compositeElevation) WORD_COUNTS;
BENCHMARK(hedgesInOneLongSentence)->Arg(40'000)->Arg(80'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
// No complexity fit, as this benchmark has one fixed text and sets no N.
BENCHMARK(lexiconCompileOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
