/*
 * Places a text on up to six style axes by counting words, phrases and punctuation. measure()
 * drops quotations, splits each paragraph into sentences and hands the same sentence list to one
 * detector after another. Five detectors sum a count per sentence into an average or rate, while
 * measureOrnament() rates the whole text against a corpus; each then maps its raw number onto 0 to
 * 100 and lets driverSentences() pick the sentences that explain it. The detectors divide by the
 * sentence or word count without checking it, so measure() has to turn away empty input first. The
 * word lists are built once, on first use, and stay constant.
 */
#include "voice/engine/VoiceDetectors.h"

#include "voice/engine/SentenceSplit.h"
#include "voice/engine/TextScan.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace scrivet::VoiceDetectors {

namespace {

QSet<QString> setOf(std::initializer_list<const char *> words)
{
    QSet<QString> set;
    for (const char *word : words)
        set.insert(QString::fromUtf8(word));
    return set;
}

// Limits x to 0..100. The test is written as a negation so that NaN, which fails every comparison,
// also ends up as 0.
double clamp(double x)
{
    if (!(x >= 0))
        return 0;
    if (x >= 100)
        return 100;
    return x;
}

// Counts occurrences, not distinct words: a word used three times adds three.
qint64 countIn(const QStringList &words, const QSet<QString> &set)
{
    return std::count_if(words.begin(), words.end(), [&](const QString &w) { return set.contains(w); });
}

double sum(const QList<double> &numbers)
{
    double total = 0;
    for (double n : numbers)
        total += n;
    return total;
}

// Used where the right pole means having less of what was counted. driverSentences() takes the
// highest numbers first at 50 or above, so flipping the sign makes the sentences with the fewest
// markers come first there.
QList<double> negated(QList<double> numbers)
{
    for (double &n : numbers)
        n = -n;
    return numbers;
}

Measurement measured(VoiceAxis axis, double position, double raw, const QStringList &sentences,
                     const QList<double> &driverNumbers)
{
    return {axis, position, raw, driverSentences(sentences, driverNumbers, position)};
}

} // namespace

const QStringList &hedgePhraseList()
{
    static const QStringList phrases{
        QStringLiteral("it seems"),    QStringLiteral("seems like"),  QStringLiteral("seems"),
        QStringLiteral("seem"),        QStringLiteral("seemed"),      QStringLiteral("appears"),
        QStringLiteral("apparently"),  QStringLiteral("might"),       QStringLiteral("may"),
        QStringLiteral("possibly"),    QStringLiteral("perhaps"),     QStringLiteral("probably"),
        QStringLiteral("maybe"),       QStringLiteral("arguably"),    QStringLiteral("likely"),
        QStringLiteral("i think"),     QStringLiteral("i suspect"),   QStringLiteral("i believe"),
        QStringLiteral("i guess"),     QStringLiteral("i feel like"), QStringLiteral("sort of"),
        QStringLiteral("kind of"),     QStringLiteral("somewhat"),    QStringLiteral("could suggest"),
        QStringLiteral("suggests"),    QStringLiteral("tend to"),     QStringLiteral("presumably"),
        QStringLiteral("conceivably"),
    };
    return phrases;
}

// Entries are lower case and hold no apostrophes, so no word is counted both here and by
// isContraction() in measureFormality().
const QSet<QString> &informalWords()
{
    static const QSet<QString> words = setOf({"gonna", "kinda", "yeah", "okay", "ok", "stuff", "guess", "pretty",
                                              "really", "honestly", "anyway", "totally", "basically", "super", "lots"});
    return words;
}

// Entries use the straight apostrophe and lower case because words() yields that form; an entry
// with a curly apostrophe would not match.
const QSet<QString> &firstPersonWords()
{
    static const QSet<QString> words = setOf({"i", "me", "my", "mine", "myself", "i'm", "i've", "i'd", "i'll", "we",
                                              "us", "our", "ours", "ourselves", "we're", "we've", "we'd", "we'll"});
    return words;
}

const QSet<QString> &subordinators()
{
    static const QSet<QString> words = setOf(
        {"which", "that", "who", "because", "although", "though", "while", "whereas", "since", "unless", "if", "when"});
    return words;
}

QString stripQuotations(QStringView text)
{
    QString kept;
    kept.reserve(text.size());
    bool inside = false;
    for (const QChar c : text) {
        // Curly marks set the state outright, while the straight mark looks the same at both ends
        // and can just toggle it. Line breaks inside a quotation are dropped too, so one that
        // spans a blank line joins the paragraphs around it.
        if (c == u'\u201C')
            inside = true;
        else if (c == u'\u201D')
            inside = false;
        else if (c == u'"')
            inside = !inside;
        else if (!inside)
            kept += c;
    }
    // Cutting a quotation leaves stray spaces, which this second pass repairs: 'He said "no", then
    // left' first becomes 'He said , then left' and then 'He said, then left'. Just the plain
    // space is treated this way; line breaks stay, since measure() needs them to find paragraphs.
    QString result;
    result.reserve(kept.size());
    for (qsizetype i = 0; i < kept.size(); ++i) {
        const QChar c = kept.at(i);
        if (c != u' ') {
            result += c;
            continue;
        }
        while (i + 1 < kept.size() && kept.at(i + 1) == u' ')
            ++i;
        const bool beforePunctuation = i + 1 < kept.size() && QStringView(u",.;:!?").contains(kept.at(i + 1));
        if (!beforePunctuation)
            result += c;
    }
    return result;
}

// Matching in the phrase and word lists relies on this form, so the detectors go through here
// before looking a word up. "Don’t stop—the dogs' bowl" gives don't, stop, the, dogs, bowl.
QStringList words(QStringView text)
{
    const QString lowered = text.toString().toLower();
    QStringList result;
    QString current;
    bool lastKept = false;
    // Closes the word collected so far. Runs of separators and words made of nothing but
    // apostrophes leave an empty range and add no entry.
    const auto endWord = [&] {
        qsizetype begin = 0;
        qsizetype end = current.size();
        while (begin < end && current.at(begin) == u'\'')
            ++begin;
        while (end > begin && current.at(end - 1) == u'\'')
            --end;
        if (end > begin)
            result.append(current.sliced(begin, end - begin));
        current.clear();
    };
    textscan::CodePoints it(lowered);
    while (it.hasNext()) {
        const qsizetype at = it.index();
        const char32_t c = it.next();
        bool keep;
        // Both apostrophes count as word characters, so a contraction stays in one piece; the
        // curly one is stored as the straight one further down.
        if (c == U'\'' || c == U'\u2019')
            keep = true;
        else if (QChar::isMark(c) || c == U'\u200D')
            keep = lastKept; // part of the character before it
        else
            keep = QChar::isLetterOrNumber(c);
        lastKept = keep;
        if (!keep) {
            endWord();
            continue;
        }
        // The slice between the two iterator positions takes the whole code point, which may be
        // two UTF-16 units.
        if (c == U'\u2019')
            current += u'\'';
        else
            current += QStringView(lowered).sliced(at, it.index() - at);
    }
    // The text may end without a separator, so the last word has to be closed here.
    endWord();
    return result;
}

QString normalizedText(QStringView text)
{
    return words(text).join(u' ');
}

QStringList hedgePhrases(QStringView sentence)
{
    struct Phrase {
        QString text;
        QStringList words;
    };
    // Built once. Longer phrases must be tried first because a match uses up its words: in "it
    // seems like rain", "seems like" (10 characters) is found before "it seems" (8), which then
    // fails on the used "seems", so the sentence counts one hedge instead of several.
    static const QList<Phrase> longestFirst = [] {
        QStringList phrases = hedgePhraseList();
        std::stable_sort(phrases.begin(), phrases.end(),
                         [](const QString &a, const QString &b) { return a.size() > b.size(); });
        QList<Phrase> split;
        for (const QString &phrase : phrases)
            split.append({phrase, phrase.split(u' ')});
        return split;
    }();
    // One left-to-right pass per phrase over the sentence's words; a word
    // that belongs to a phrase already found is used up.
    const QStringList tokens = words(sentence);
    std::vector<bool> used(size_t(tokens.size()), false);
    // Compares whole words, so "may" is not found in "maybe". The caller's loop bound keeps at + i
    // inside the token list.
    const auto matchesAt = [&](const QStringList &phrase, qsizetype at) {
        for (qsizetype i = 0; i < phrase.size(); ++i) {
            if (used[size_t(at + i)] || tokens.at(at + i) != phrase.at(i))
                return false;
        }
        return true;
    };
    // Results come out in phrase order, longest phrase first, not in the order they stand in the
    // sentence.
    QStringList found;
    for (const Phrase &phrase : longestFirst) {
        const qsizetype length = phrase.words.size();
        for (qsizetype at = 0; at + length <= tokens.size();) {
            if (!matchesAt(phrase.words, at)) {
                ++at;
                continue;
            }
            found.append(phrase.text);
            std::fill_n(used.begin() + at, length, true);
            at += length;
        }
    }
    return found;
}

bool isContraction(QStringView word)
{
    // The ending 's is shared by contractions and possessives, so it is decided by this list
    // alone, before the other endings are looked at. The word must already be in the form words()
    // gives.
    static const QSet<QString> apostropheS =
        setOf({"it's", "that's", "there's", "here's", "what's", "he's", "she's", "who's", "let's"});
    if (word.endsWith(u"'s"))
        return apostropheS.contains(word.toString());
    for (const char16_t *ending : {u"n't", u"'re", u"'ve", u"'ll", u"'d", u"'m"}) {
        if (word.endsWith(QStringView(ending)))
            return true;
    }
    return false;
}

QStringList driverSentences(const QStringList &sentences, const QList<double> &numbers, double position)
{
    // Sorts indices rather than the sentences, so each sentence stays paired with its number;
    // numbers must therefore have an entry for each sentence. With numbers 0, 3, 1, 3 and position
    // 80 the result is the second, fourth and third sentence.
    QList<qsizetype> order(sentences.size());
    std::iota(order.begin(), order.end(), 0);
    const bool highFirst = position >= 50;
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) {
        return highFirst ? numbers.at(a) > numbers.at(b) : numbers.at(a) < numbers.at(b);
    });
    QStringList drivers;
    for (qsizetype i = 0; i < order.size() && i < 3; ++i)
        drivers.append(sentences.at(order.at(i)));
    return drivers;
}

// Averages hedge phrases per sentence, where 0.8 or more is the fully hedged end. Two hedges in
// five sentences give raw 0.4, p 50 and position 50; no hedges give 100.
Measurement measureHedging(const QStringList &sentences)
{
    QList<double> counts;
    for (const QString &sentence : sentences)
        counts.append(double(hedgePhrases(sentence).size()));
    const double raw = sum(counts) / double(sentences.size());
    const double p = raw / 0.8 * 100;
    double position;
    if (p >= 0 && p < 100)
        position = 100 - p;
    else if (p >= 100)
        position = 0;
    else
        position = 100;
    return measured(VoiceAxis::hedgedCommitted, position, raw, sentences, negated(counts));
}

// Maps the mean words per sentence linearly: 8 or fewer is 0, 30 or more is 100, and 19 gives (19
// - 8) / 22 * 100 = 50.
Measurement measureSentenceLength(const QStringList &sentences)
{
    QList<double> lengths;
    for (const QString &sentence : sentences)
        lengths.append(double(words(sentence).size()));
    const double raw = sum(lengths) / double(sentences.size());
    return measured(VoiceAxis::clippedRolling, clamp((raw - 8) / 22 * 100), raw, sentences, lengths);
}

// The raw number is contractions plus informal words per 100 words, and 4 or more reaches 100.
// Three such words in 150 give raw 2 and position 50. totalWordCount must not be zero.
Measurement measureFormality(const QStringList &sentences, qint64 totalWordCount)
{
    QList<double> counts;
    for (const QString &sentence : sentences) {
        const QStringList sentenceWords = words(sentence);
        const qint64 contractions = std::count_if(sentenceWords.begin(), sentenceWords.end(),
                                                  [](const QString &w) { return isContraction(w); });
        counts.append(double(contractions + countIn(sentenceWords, informalWords())));
    }
    const double raw = sum(counts) / double(totalWordCount) * 100;
    return measured(VoiceAxis::formalConversational, clamp(raw * 0.25 * 100), raw, sentences, counts);
}

Measurement measureFirstPerson(const QStringList &sentences, qint64 totalWordCount)
{
    QList<double> counts;
    for (const QString &sentence : sentences)
        counts.append(double(countIn(words(sentence), firstPersonWords())));
    const double raw = sum(counts) / double(totalWordCount) * 100;
    return measured(VoiceAxis::absentPresent, clamp(raw / 5 * 100), raw, sentences, counts);
}

// Averages two signs of unfolding: many sentences per paragraph (1.5 gives 0, 6 gives 100) and few
// commas, semicolons, colons and subordinators per sentence (0.5 gives 100, 3 gives 0). Six
// sentences in two paragraphs with six markers have spp 3 and mps 1, so a is 33.3, b is 80 and the
// position is about 56.7.
Measurement measureCompression(const QStringList &sentences, qint64 paragraphCount)
{
    QList<double> markers;
    for (const QString &sentence : sentences) {
        const qint64 punctuation = std::count_if(sentence.begin(), sentence.end(),
                                                 [](QChar c) { return c == u',' || c == u';' || c == u':'; });
        markers.append(double(punctuation + countIn(words(sentence), subordinators())));
    }
    const double sentenceCount = double(sentences.size());
    const double spp = sentenceCount / double(paragraphCount > 0 ? paragraphCount : 1);
    const double mps = sum(markers) / sentenceCount;
    const double a = clamp((spp - 1.5) / 4.5 * 100);
    const double b = 100 - clamp((mps - 0.5) / 2.5 * 100);
    const double position = (a + b) * 0.5;
    // The floor of 0.25 keeps the ratio finite when no sentence has a marker.
    const double raw = spp / std::max(mps, 0.25);
    return measured(VoiceAxis::compressedUnfolded, position, raw, sentences, negated(markers));
}

Measurement measureOrnament(const QStringList &sentences, QStringView text, const FrequencyCorpus &corpus)
{
    QList<double> rarities;
    for (const QString &sentence : sentences)
        rarities.append(VoiceCeiling::lexicalRarity(sentence, corpus).meanRarity);
    const double raw = VoiceCeiling::lexicalRarity(text, corpus).meanRarity;
    static const double span = 0.9 - 0.7;
    return measured(VoiceAxis::plainOrnate, clamp((raw - 0.7) / span * 100), raw, sentences, rarities);
}

Measurements measure(const QString &text, const VoiceCeiling::Scorer *scorer, qint64 minimumWordCount)
{
    const QString prepared = stripQuotations(text);
    qint64 paragraphCount = 0;
    QStringList sentences;
    // Splitting into paragraphs first keeps a sentence from running across a blank line, as a
    // heading without a full stop otherwise might. The pieces are views into prepared, which must
    // outlive the loop. Extra line breaks give blank pieces, which are not counted as paragraphs.
    for (const QStringView paragraph : QStringView(prepared).split(u"\n\n")) {
        const QStringView trimmed = paragraph.trimmed();
        if (trimmed.isEmpty())
            continue;
        ++paragraphCount;
        sentences += splitIntoSentences(trimmed).sentences;
    }
    qint64 totalWords = 0;
    for (const QString &sentence : std::as_const(sentences))
        totalWords += words(sentence).size();
    // The zero checks stand apart from the minimum because a caller may pass a minimum of 0, and
    // the detectors would then divide by zero.
    if (sentences.isEmpty() || totalWords == 0 || totalWords < minimumWordCount)
        return {};

    Measurements result;
    const auto store = [&](Measurement m) { result.insert_or_assign(m.axis, std::move(m)); };
    store(measureHedging(sentences));
    store(measureSentenceLength(sentences));
    store(measureFormality(sentences, totalWords));
    store(measureFirstPerson(sentences, totalWords));
    store(measureCompression(sentences, paragraphCount));
    if (scorer)
        store(measureOrnament(sentences, prepared, scorer->corpus));
    return result;
}

} // namespace scrivet::VoiceDetectors
