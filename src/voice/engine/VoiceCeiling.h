#pragma once

#include "model/conversation/InterviewSpeaker.h"
#include "voice/engine/FrequencyCorpus.h"

#include <QFuture>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace scrivet {

// How elevated a text's register is, measured without a model, and the
// decision whether a generated draft reaches too far above the writer's own.
namespace VoiceCeiling {

// Words that never count as content words.
const QSet<QString> &stopWords();

// Runs of letters (and their marks), lower case, longer than one character,
// that are not stop words, in text order.
QStringList contentWords(QStringView text);

struct Rarity {
    qint64 contentWordCount = 0;
    // 0 (every word the most frequent) to 1 (every word missing from the list).
    double meanRarity = 0;
};
Rarity lexicalRarity(QStringView text, const FrequencyCorpus &corpus);

// Sentences for the syntactic score: cut after ".", "!" or "?", trimmed,
// kept only when they hold a letter.
QStringList splitSentences(QStringView text);
// 0 to 1 from mean sentence length (8 to 32 words) and mean word length
// (4 to 7 letters).
double syntacticScore(QStringView text);

struct Composite {
    qint64 contentWordCount = 0;
    double elevation = 0;
};

// The register-measuring settings shared by the whole program.
struct Scorer {
    FrequencyCorpus corpus;
    double lexicalWeight = 1.0;
    double syntacticWeight = 0.0;

    Composite composite(QStringView text) const;
};

// The process-wide scorer over the compiled-in word list. The list is read
// once, on the work pool, from the first call of either function: reading
// its 74,000 words takes tens of milliseconds, too long for a frame.
//
// The read; its result is the scorer, or null when the list cannot be read.
QFuture<const Scorer *> sharedScorerRead();
// On a worker, waits for the read and gives its result. On the main thread
// it never waits: while the list is still being read it gives null, as when
// the list cannot be read. A main-thread caller that needs the list waits
// for sharedScorerRead() through whenFinished.
const Scorer *sharedScorer();

struct Turn {
    InterviewSpeaker speaker;
    QString text;
};

// The composite elevation of the writer's interview answers joined by blank
// lines; none without a scorer or with fewer content words than the minimum.
std::optional<double> registerBaseline(const QList<Turn> &turns, qint64 minimumContentWords, const Scorer *scorer);

// One generated draft: its paragraphs' texts as generated, and its composite
// elevation minus the writer's baseline.
struct Attempt {
    QStringList paragraphs;
    double elevation = 0;

    friend bool operator==(const Attempt &, const Attempt &) = default;
};

struct Decision {
    enum class Kind {
        accept, // use these paragraphs
        fallBack, // stop and use the least elevated attempt's paragraphs
        regenerate, // generate again with the register correction
    };
    Kind kind = Kind::accept;
    QStringList paragraphs;

    friend bool operator==(const Decision &, const Decision &) = default;
};

// The elevation at or below which a draft is kept, and the most attempts.
inline constexpr double acceptableElevation = 0.08;
inline constexpr qsizetype maximumAttempts = 3;

// Judges all attempts so far for one draft, oldest first.
Decision decide(const QList<Attempt> &attempts);

} // namespace VoiceCeiling

} // namespace scrivet
