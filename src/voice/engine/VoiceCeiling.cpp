/*
 * Scores how elevated a text sounds and decides what to do with a generated draft. A Scorer blends
 * the mean rarity of content words with a sentence and word length score; registerBaseline applies
 * it to the writer's own answers, and decide judges attempts by their distance from that baseline.
 * The scorer is read on the work pool and shared through one mutex-guarded state, which the
 * functions in the detail namespace can restart or reset.
 */
#include "voice/engine/VoiceCeiling.h"

#include "core/WorkPool.h"
#include "voice/engine/TextScan.h"
#include "voice/engine/VoiceCeiling_p.h"

#include <QCoreApplication>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <QtGlobal>
#include <cmath>
#include <memory>
#include <mutex>
#include <vector>

namespace scrivet::VoiceCeiling {

namespace {

// Marks count so that a letter written as a base plus a combining accent does not break its word
// in two.
bool isLetterOrMark(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c);
}

// Letters counted as user-perceived characters: marks ride on their base.
qsizetype letterCount(QStringView token)
{
    qsizetype count = 0;
    textscan::CodePoints it(token);
    while (it.hasNext()) {
        if (!QChar::isMark(it.next()))
            ++count;
    }
    return count;
}

// The process-wide read of the word list, and every scorer a read has made:
// a scorer lives as long as the process, so a pointer handed out stays good
// after a later read. It is never destroyed, so a read the end of the work
// pool left running cannot outlive it.
struct SharedScorerRead {
    std::mutex mutex;
    bool started = false;
    QFuture<const Scorer *> current;
    std::vector<std::unique_ptr<const Scorer>> scorers;
};

SharedScorerRead &sharedScorerState()
{
    static auto *shared = new SharedScorerRead;
    return *shared;
}

// Both callers hold the shared mutex while they start the task. The task takes that mutex only
// after the slow read, so others are not blocked while the list loads.
QFuture<const Scorer *> startScorerRead(std::function<std::optional<Scorer>()> read)
{
    return QtConcurrent::run(workPool(), [read = std::move(read)]() -> const Scorer * {
        std::optional<Scorer> scorer = read();
        if (!scorer)
            return nullptr;
        auto kept = std::make_unique<const Scorer>(std::move(*scorer));
        // The address is taken before ownership moves into the vector. It stays good when the
        // vector grows, because only the unique_ptrs move, not the scorers they own.
        const Scorer *given = kept.get();
        SharedScorerRead &shared = sharedScorerState();
        const std::lock_guard lock(shared.mutex);
        shared.scorers.push_back(std::move(kept));
        return given;
    });
}

bool holdsLetter(QStringView text)
{
    textscan::CodePoints it(text);
    while (it.hasNext()) {
        if (isLetterOrMark(it.next()))
            return true;
    }
    return false;
}

double unitClamp(double x)
{
    if (x < 0)
        return 0;
    if (x >= 1)
        return 1;
    return x;
}

} // namespace

const QSet<QString> &stopWords()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char *word :
             {"the",   "a",     "an",   "and",   "or",    "but",    "nor",   "of",   "to",   "in",    "on",    "at",
              "by",    "for",   "with", "as",    "is",    "am",     "are",   "was",  "were", "be",    "been",  "being",
              "it",    "its",   "this", "that",  "these", "those",  "i",     "you",  "he",   "she",   "we",    "they",
              "me",    "him",   "her",  "us",    "them",  "my",     "your",  "his",  "our",  "their", "what",  "which",
              "who",   "whom",  "when", "where", "why",   "how",    "not",   "no",   "so",   "if",    "then",  "than",
              "too",   "very",  "can",  "will",  "would", "should", "could", "just", "do",   "does",  "did",   "done",
              "have",  "has",   "had",  "from",  "up",    "out",    "about", "into", "over", "off",   "after", "before",
              "again", "there", "here", "all",   "any",   "some",   "such",  "ll",   "ve",   "re",    "em"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

// Anything but a letter or mark ends a word, so "We'll see 3 cats" gives "We", "ll", "see" and
// "cats", of which "see" and "cats" remain. That is why the stop words include contraction endings
// such as "ll" and "ve".
QStringList contentWords(QStringView text)
{
    const QSet<QString> &stops = stopWords();
    QStringList words;
    qsizetype tokenStart = -1;
    const auto endToken = [&](qsizetype end) {
        if (tokenStart < 0)
            return;
        const QStringView token = text.sliced(tokenStart, end - tokenStart);
        tokenStart = -1;
        if (letterCount(token) <= 1)
            return;
        QString word = token.toString().toLower();
        if (!stops.contains(word))
            words.append(std::move(word));
    };
    textscan::CodePoints it(text);
    while (it.hasNext()) {
        // The offset must be read before next() moves past the character, as it becomes the start
        // or the exclusive end of a word.
        const qsizetype at = it.index();
        if (isLetterOrMark(it.next())) {
            if (tokenStart < 0)
                tokenStart = at;
        } else {
            endToken(at);
        }
    }
    // A word that runs to the end of the text has no separator after it to close it.
    endToken(text.size());
    return words;
}

Rarity lexicalRarity(QStringView text, const FrequencyCorpus &corpus)
{
    const QStringList words = contentWords(text);
    if (words.isEmpty())
        return {};
    const qint64 v = corpus.size();
    // A list of one word would give a divisor of log 1, which is zero, and an empty list has no
    // usable logarithm, so small lists use log 2.
    const double denominator = v >= 3 ? std::log(double(v)) : std::log(2.0);
    double sum = 0;
    for (const QString &word : words) {
        const qint64 rank = corpus.rank(word, v);
        const qint64 n = std::min(v, rank);
        // The scale is logarithmic: in a list of 1,000 words, rank 1 scores 0, rank 10 scores one
        // third and rank 1,000 scores 1. The lower bound of 1 keeps the logarithm from being taken
        // of zero. Repeated words count each time.
        sum += std::log(double(std::max<qint64>(n, 1))) / denominator;
    }
    return {words.size(), sum / double(words.size())};
}

// This is a plainer cut than splitIntoSentences: each mark ends a sentence, even inside "e.g.". In
// "Wait..." the first dot closes "Wait." and the other two form pieces without letters, which are
// dropped.
QStringList splitSentences(QStringView text)
{
    QStringList sentences;
    qsizetype start = 0;
    const auto endSentence = [&](qsizetype end) {
        const QStringView sentence = text.sliced(start, end - start).trimmed();
        start = end;
        if (holdsLetter(sentence))
            sentences.append(sentence.toString());
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == u'.' || c == u'!' || c == u'?')
            endSentence(i + 1);
    }
    endSentence(text.size());
    return sentences;
}

double syntacticScore(QStringView text)
{
    qint64 sentencesWithWords = 0;
    qint64 totalWords = 0;
    qint64 totalLetters = 0;
    for (const QString &sentence : splitSentences(text)) {
        qint64 words = 0;
        qint64 letters = 0;
        // White space alone separates words here, so "well-known" is one word of nine letters, and
        // a piece without letters, such as "42", is not counted.
        const auto endPiece = [&] {
            if (letters > 0) {
                ++words;
                totalLetters += letters;
            }
            letters = 0;
        };
        textscan::CodePoints it(sentence);
        while (it.hasNext()) {
            const char32_t c = it.next();
            if (QChar::isSpace(c))
                endPiece();
            else if (isLetterOrMark(c))
                ++letters;
        }
        endPiece();
        if (words > 0) {
            ++sentencesWithWords;
            totalWords += words;
        }
    }
    if (sentencesWithWords == 0)
        return 0;
    const double meanSentence = double(totalWords) / double(sentencesWithWords);
    const double meanWord = double(totalLetters) / double(totalWords);
    // Both parts weigh the same. A mean of 20 words per sentence gives (20 - 8) / 24 = 0.5 and a
    // mean of 5.5 letters gives 1.5 / 3 = 0.5, so the score is 0.5.
    return (unitClamp((meanSentence - 8) / 24) + unitClamp((meanWord - 4) / 3)) * 0.5;
}

Composite Scorer::composite(QStringView text) const
{
    const Rarity rarity = lexicalRarity(text, corpus);
    const double weights = lexicalWeight + syntacticWeight;
    // Without a positive total weight there is nothing to divide by, so the elevation is 0, but
    // the word count is still reported.
    if (!(weights > 0))
        return {rarity.contentWordCount, 0};
    const double syntax = syntacticWeight != 0 ? syntacticScore(text) : 0;
    return {rarity.contentWordCount, (rarity.meanRarity * lexicalWeight + syntax * syntacticWeight) / weights};
}

QFuture<const Scorer *> sharedScorerRead()
{
    SharedScorerRead &shared = sharedScorerState();
    // Checking and starting under one lock keeps two first callers from each starting a read.
    const std::lock_guard lock(shared.mutex);
    if (!shared.started) {
        shared.current = startScorerRead(detail::readShippedScorer);
        shared.started = true;
    }
    return shared.current;
}

const Scorer *sharedScorer()
{
    // The mutex is already released when this returns. Waiting below while holding it would
    // deadlock, because the read needs it to store its scorer.
    const QFuture<const Scorer *> read = sharedScorerRead();
    const QCoreApplication *application = QCoreApplication::instance();
    if (application && QThread::currentThread() == application->thread() && !read.isFinished())
        return nullptr;
    return read.result();
}

std::optional<double> registerBaseline(const QList<Turn> &turns, qint64 minimumContentWords, const Scorer *scorer)
{
    if (!scorer)
        return std::nullopt;
    QStringList answers;
    for (const Turn &turn : turns) {
        if (turn.speaker == InterviewSpeaker::writer)
            answers.append(turn.text);
    }
    // The answers are measured as one text, so a long answer weighs more than a short one. The
    // blank line keeps the last word of one answer apart from the first word of the next.
    const Composite measured = scorer->composite(answers.join(QStringLiteral("\n\n")));
    if (measured.contentWordCount < minimumContentWords)
        return std::nullopt;
    return measured.elevation;
}

// Meant to be called after each attempt, which is why only the newest is tested for acceptance.
// With elevations 0.20, 0.12 and 0.15 it asks for another draft twice, then falls back to the
// second.
Decision decide(const QList<Attempt> &attempts)
{
    if (attempts.isEmpty())
        return {Decision::Kind::accept, {}};
    if (attempts.last().elevation <= acceptableElevation)
        return {Decision::Kind::accept, attempts.last().paragraphs};
    if (attempts.size() < maximumAttempts)
        return {Decision::Kind::regenerate, {}};
    // Among equal elevations min_element picks the first, so the earlier attempt wins.
    const auto lowest = std::min_element(attempts.begin(), attempts.end(),
                                         [](const Attempt &a, const Attempt &b) { return a.elevation < b.elevation; });
    return {Decision::Kind::fallBack, lowest->paragraphs};
}

} // namespace scrivet::VoiceCeiling

namespace scrivet::detail {

std::optional<VoiceCeiling::Scorer> readShippedScorer()
{
    try {
        // With a syntactic weight of 0, composite skips the syntactic score and the elevation is
        // the mean rarity alone.
        return VoiceCeiling::Scorer{FrequencyCorpus::load(), 1.0, 0.0};
    } catch (const FrequencyCorpus::CorpusError &error) {
        qWarning("[VoiceCeiling] no word-frequency list: %s", qPrintable(error.detail()));
        return std::nullopt;
    }
}

// An earlier read still running is not stopped: it stores its scorer when done, and holders of its
// future still get that result.
void restartSharedScorerRead(std::function<std::optional<VoiceCeiling::Scorer>()> read)
{
    VoiceCeiling::SharedScorerRead &shared = VoiceCeiling::sharedScorerState();
    const std::lock_guard lock(shared.mutex);
    shared.current = VoiceCeiling::startScorerRead(std::move(read));
    shared.started = true;
}

void forgetSharedScorerRead()
{
    VoiceCeiling::SharedScorerRead &shared = VoiceCeiling::sharedScorerState();
    const std::lock_guard lock(shared.mutex);
    shared.current = {};
    // The flag must be cleared together with the future, or sharedScorerRead would hand out an
    // empty one that has no result.
    shared.started = false;
}

// Stays true after the read has finished, even when it gave no scorer.
bool sharedScorerReadStarted()
{
    VoiceCeiling::SharedScorerRead &shared = VoiceCeiling::sharedScorerState();
    const std::lock_guard lock(shared.mutex);
    return shared.started;
}

} // namespace scrivet::detail
