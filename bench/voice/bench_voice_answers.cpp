// How long checking one model answer against the writer's piece takes: every
// quote and note is anchored in a piece folded once, so the time grows with
// the piece's length and no faster.

#include "voice/engine/VoiceReadingService_p.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <benchmark/benchmark.h>

using namespace scrivet;

namespace {

QString draft(qint64 wordCount)
{
    static const QStringList vocabulary =
        QStringLiteral("the river ran past our house and into a town where people kept small gardens, which "
                       "flooded every spring because the banks were \u201Clow\u201D \u2014 it\u2019s hard to leave")
            .split(u' ', Qt::SkipEmptyParts);
    QRandomGenerator random(2024);
    QString text;
    for (qint64 word = 0; word < wordCount; ++word) {
        text += vocabulary.at(random.bounded(vocabulary.size()));
        text += (word % 17 == 16) ? QStringLiteral(".\n") : QStringLiteral(" ");
    }
    return text + QStringLiteral("The last line says \u201Cgoodbye\u201D to the garden.");
}

const QString &draftOf(qint64 words)
{
    static QHash<qint64, QString> cache;
    auto it = cache.find(words);
    if (it == cache.end())
        it = cache.insert(words, draft(words));
    return *it;
}

// Ten axes whose quotes sit at the very end or nowhere, and four notes each
// quoting two spans: every lookup crosses the whole piece.
QString readingAnswer()
{
    static const QStringList axes = QStringLiteral("plainOrnate hedgedCommitted clippedRolling coolWarm "
                                                   "concreteAbstract absentPresent earnestWry directOblique "
                                                   "formalConversational compressedUnfolded")
                                        .split(u' ');
    QJsonArray axisArray;
    for (qsizetype i = 0; i < axes.size(); ++i) {
        axisArray.append(QJsonObject{
            {QStringLiteral("axis"), axes.at(i)},
            {QStringLiteral("position"), 50},
            {QStringLiteral("confidence"), QStringLiteral("high")},
            {QStringLiteral("quote"),
             i % 2 ? QStringLiteral("says \"goodbye\" to the garden")
                   : QStringLiteral("a phrase the writer never wrote")},
            {QStringLiteral("observation"), QStringLiteral("You end on the garden.")},
        });
    }
    QJsonArray notes;
    for (int i = 0; i < 4; ++i)
        notes.append(QStringLiteral("You write \u201Cthe last line\u201D and \u201Cnot in the piece\u201D."));
    return QString::fromUtf8(
        QJsonDocument(QJsonObject{{QStringLiteral("notes"), notes}, {QStringLiteral("axes"), axisArray}}).toJson());
}

void readingRepair(benchmark::State &state)
{
    const VoicePiece piece{VoicePiece::Draft{}, draftOf(state.range(0)), std::nullopt};
    const QString answer = readingAnswer();
    for (auto _ : state)
        benchmark::DoNotOptimize(detail::voiceReading::parseReading(answer, piece));
    state.SetComplexityN(state.range(0));
}

} // namespace

BENCHMARK(readingRepair)->Arg(25'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

BENCHMARK_MAIN();
