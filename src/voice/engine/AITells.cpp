/*
 * Finds lexicon phrases in a draft by turning patterns into regular expressions and trying them on
 * the paragraphs that hold their literal words. A scan splits the text at empty lines and reuses
 * the hits of a paragraph already seen with the same lexicon and ledger. For a new paragraph it
 * gathers the matches, drops overlapping ones, and gives the rest their sentence and its author.
 * The lexicon itself is read from JSON and can be written back to it.
 */
#include "voice/engine/AITells.h"

#include "core/Json.h"
#include "core/JsonRead.h"
#include "voice/engine/SentenceSplit.h"
#include "voice/engine/TextScan.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <optional>

namespace scrivet::AITells {

namespace {

// One word and up to two more. Apostrophes and hyphens belong to a word, so "well-known" counts as
// one here.
const QString wildcardExpression = QStringLiteral("[\\w'\u2019-]+(?:\\s+[\\w'\u2019-]+){0,2}");
// At least one space, line break, comma, semicolon or colon has to stand between two tokens. A
// full stop does not qualify, so a phrase does not run on past one unless a token contains it.
const QString separatorExpression = QStringLiteral("[\\s,;:]+");

// Escapes a token so that its punctuation is matched literally; "don't" becomes "don['’]t", which
// accepts either apostrophe.
QString literalExpression(QStringView token)
{
    static const QString metacharacters = QStringLiteral("\\^$.|?*+()[]{}#-/");
    QString expression;
    for (const QChar c : token) {
        if (c == u'\'')
            expression += QStringLiteral("['\u2019]");
        else if (metacharacters.contains(c))
            expression += u'\\' + c;
        else
            expression += c;
    }
    return expression;
}

// The Unicode option makes \w and \b recognise letters beyond ASCII. The word filter in
// CompiledLexicon also works with Unicode words and would disagree with the matches without it.
QRegularExpression compiled(const QString &expression)
{
    return QRegularExpression(
        expression, QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
}

// A regular-expression word character: letters, numbers, marks and
// connector punctuation such as "_".
bool isWordCharacter(char32_t c)
{
    return QChar::isLetterOrNumber(c) || QChar::isMark(c) || QChar::category(c) == QChar::Punctuation_Connector;
}

// The runs of word characters in a text, in order.
QList<QStringView> wordRuns(QStringView text)
{
    // These are views into the caller's text, which has to outlive them.
    QList<QStringView> runs;
    qsizetype runStart = -1;
    const auto endRun = [&](qsizetype end) {
        if (runStart >= 0)
            runs.append(text.sliced(runStart, end - runStart));
        runStart = -1;
    };
    // Going by code points judges a letter stored as a surrogate pair as one character.
    textscan::CodePoints it(text);
    while (it.hasNext()) {
        // Taken before next() moves on, so that a run ends just before the character that breaks
        // it.
        const qsizetype at = it.index();
        if (!isWordCharacter(it.next()))
            endRun(at);
        else if (runStart < 0)
            runStart = at;
    }
    // A run reaching the end of the text has no later character to close it.
    endRun(text.size());
    return runs;
}

// The words a match of the pattern must contain as whole words: every run of
// word characters in its literal tokens. Tokens are separated in the text by
// non-word characters and the phrase is bounded by word boundaries, so each
// such run stands alone in the matched text.
QStringList requiredWords(const QString &pattern)
{
    QStringList words;
    for (const QStringView token : QStringView(pattern).split(u' ', Qt::SkipEmptyParts)) {
        if (token == u"_")
            continue;
        // Folded just as entriesFor() folds the paragraph, so the word lookup ignores case as the
        // expression does. "Don't" yields the two words "don" and "t".
        const QString folded = token.toString().toCaseFolded();
        for (const QStringView run : wordRuns(folded))
            words.append(run.toString());
    }
    return words;
}

// The entries' expressions, compiled on first use within one scan, and an
// index from each entry's longest required word (the rarest, as a rule) to
// the entries, so that a paragraph is tried only with the entries whose
// required words it holds.
class CompiledLexicon {
public:
    explicit CompiledLexicon(const Lexicon &lexicon) : m_regexes(lexicon.entries.size())
    {
        // An expression and a word list are appended for every entry, even one skipped below, so
        // that both lists stay aligned with the lexicon's indexes.
        for (qsizetype i = 0; i < lexicon.entries.size(); ++i) {
            const QString &pattern = lexicon.entries.at(i).pattern;
            m_expressions.append(patternExpression(pattern));
            m_required.append(requiredWords(pattern));
            // An entry without tokens goes into neither index and is therefore not tried on any
            // paragraph.
            if (m_expressions.last().isEmpty())
                continue;
            const QStringList &words = m_required.last();
            // A pattern such as "_" alone has no word to look up, so it has to be tried
            // everywhere.
            if (words.isEmpty()) {
                m_alwaysTried.append(i);
                continue;
            }
            // The first of equally long words wins: "not just _ but also" is filed under "just",
            // not "also".
            const auto longest = std::max_element(
                words.begin(), words.end(), [](const QString &a, const QString &b) { return a.size() < b.size(); });
            m_byKeyWord[*longest].append(i);
        }
    }

    // The entries that can match somewhere in the paragraph, in lexicon order.
    QList<qsizetype> entriesFor(QStringView paragraph) const
    {
        const QString folded = paragraph.toString().toCaseFolded();
        const QList<QStringView> words = wordRuns(folded);
        QList<qsizetype> keyed;
        for (const QStringView word : words) {
            // The key borrows the characters of `folded` without copying them, which is enough for
            // a lookup that stores nothing.
            const auto it = m_byKeyWord.constFind(QString::fromRawData(word.data(), word.size()));
            if (it != m_byKeyWord.cend())
                keyed += *it;
        }
        QList<qsizetype> found = m_alwaysTried;
        if (!keyed.isEmpty()) {
            // A key word occurring twice in the paragraph brings its entries twice, and unique()
            // removes just neighbouring duplicates, hence the sort. Without this step the same
            // match would be collected repeatedly.
            std::sort(keyed.begin(), keyed.end());
            keyed.erase(std::unique(keyed.begin(), keyed.end()), keyed.end());
            // The key word is one of several required words; the others are checked here before
            // the costlier expression is run.
            const QSet<QStringView> present(words.begin(), words.end());
            for (const qsizetype entryIndex : std::as_const(keyed)) {
                const QStringList &required = m_required.at(entryIndex);
                if (std::all_of(required.begin(), required.end(),
                                [&](const QString &word) { return present.contains(word); }))
                    found.append(entryIndex);
            }
        }
        // Merges the two sources back into lexicon order, on which retainedMatches() relies to
        // settle ties.
        std::sort(found.begin(), found.end());
        return found;
    }

    // Null when the entry's expression does not compile.
    const QRegularExpression *regex(qsizetype entryIndex)
    {
        // An invalid expression stays in its slot too, so it is not compiled again for the next
        // paragraph. The vector keeps its size after construction, so the returned pointer holds
        // as long as this object does.
        std::optional<QRegularExpression> &slot = m_regexes[std::size_t(entryIndex)];
        if (!slot)
            slot = compiled(m_expressions.at(entryIndex));
        return slot->isValid() ? &*slot : nullptr;
    }

private:
    // Indexed by the entry's position in the lexicon, as are m_required and m_regexes.
    QStringList m_expressions;
    QList<QStringList> m_required;
    // Keys are case-folded; each entry is filed under one word at most.
    QHash<QString, QList<qsizetype>> m_byKeyWord;
    QList<qsizetype> m_alwaysTried;
    std::vector<std::optional<QRegularExpression>> m_regexes;
};

// A match as a range of UTF-16 code units in its paragraph, with the position of its entry in the
// lexicon.
struct Candidate {
    qsizetype start;
    qsizetype length;
    qsizetype entryIndex;
};

// The range excludes `end`, so a match starting there belongs to what follows.
struct LocatedSentence {
    qsizetype start;
    qsizetype end;
    QString text;
};

// Matches of one entry do not overlap each other, but those of different entries can; this picks
// the ones that become hits.
QList<Candidate> retainedMatches(QStringView paragraph, CompiledLexicon &compiledLexicon)
{
    QList<Candidate> candidates;
    for (const qsizetype entryIndex : compiledLexicon.entriesFor(paragraph)) {
        const QRegularExpression *regex = compiledLexicon.regex(entryIndex);
        if (!regex)
            continue;
        QRegularExpressionMatchIterator it = regex->globalMatch(paragraph);
        while (it.hasNext()) {
            const QRegularExpressionMatch match = it.next();
            candidates.append({match.capturedStart(), match.capturedLength(), entryIndex});
        }
    }
    // The earliest start goes first, then the longest match, and the stable sort leaves full ties
    // in lexicon order. Of the ranges 5-10, 5-15, 12-20 and 15-18, the loop below keeps 5-15 and
    // 15-18.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate &a, const Candidate &b) {
        return a.start != b.start ? a.start < b.start : a.length > b.length;
    });
    QList<Candidate> retained;
    for (const Candidate &candidate : std::as_const(candidates)) {
        // Retained ranges are disjoint and in start order, so only the last
        // one can reach past this start.
        if (!retained.isEmpty() && candidate.start < retained.last().start + retained.last().length)
            continue;
        retained.append(candidate);
    }
    return retained;
}

// Finds where the split sentences lie by searching for their text. Each search begins after the
// sentence found before, so if "No. No." is split into two equal sentences, the second is placed
// at 4 and not at 0 again. A sentence whose text does not occur verbatim is left out.
QList<LocatedSentence> locatedSentences(const QString &paragraph)
{
    QList<LocatedSentence> located;
    qsizetype from = 0;
    for (const QString &sentence : splitIntoSentences(paragraph).sentences) {
        const qsizetype at = paragraph.indexOf(sentence, from);
        if (at < 0)
            continue;
        located.append({at, at + sentence.size(), sentence});
        from = at + sentence.size();
    }
    return located;
}

void scanParagraph(const QString &paragraph, qint64 index, const Lexicon &lexicon, CompiledLexicon &compiledLexicon,
                   const AuthorshipLedger &ledger, QList<Hit> &hits)
{
    const QList<Candidate> retained = retainedMatches(paragraph, compiledLexicon);
    // Most of the remaining work is splitting sentences, which a paragraph without matches does
    // not need.
    if (retained.isEmpty())
        return;
    const QList<LocatedSentence> sentences = locatedSentences(paragraph);
    for (const Candidate &match : retained) {
        // The start of the match decides, so a phrase running into the next sentence belongs to
        // the first. A start outside the located sentences falls back to the whole paragraph,
        // which is then also what the ledger is asked about.
        const auto holder = std::find_if(sentences.begin(), sentences.end(), [&](const LocatedSentence &s) {
            return s.start <= match.start && match.start < s.end;
        });
        const QString sentence = holder != sentences.end() ? holder->text : paragraph.trimmed();
        const bool mentorWrote = ledger.sentences.count(AuthorshipLedger::normalize(sentence)) > 0;
        hits.append({index, match.start, paragraph.sliced(match.start, match.length), sentence,
                     lexicon.entries.at(match.entryIndex), mentorWrote ? Authorship::scrivet : Authorship::writer});
    }
}

// Counts the steps from space to non-space, so repeated spaces add nothing, "well-known" is one
// word and a dash between spaces is one too.
qint64 countWords(QStringView text)
{
    qint64 count = 0;
    bool inWord = false;
    for (const QChar c : text) {
        const bool space = c.isSpace();
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

Category categoryFromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    return {json::requireString(object, QStringLiteral("id")), json::requireString(object, QStringLiteral("name")),
            json::requireString(object, QStringLiteral("explain"))};
}

Entry entryFromJson(const QJsonValue &value)
{
    const QJsonObject object = json::asObject(value);
    return {
        json::requireString(object, QStringLiteral("pattern")), json::requireString(object, QStringLiteral("category")),
        json::requireString(object, QStringLiteral("source")), json::optionalDouble(object, QStringLiteral("ratio")),
        json::optionalString(object, QStringLiteral("ratioBasis"))};
}

// A resource that cannot be opened and one that cannot be decoded give the same empty result; the
// JsonError goes no further.
std::optional<Lexicon> loadLexicon()
{
    QFile file(QStringLiteral(":/ai-tells.json"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    try {
        return Lexicon::decode(file.readAll());
    } catch (const JsonError &) {
        return std::nullopt;
    }
}

} // namespace

size_t qHash(const Entry &entry, size_t seed)
{
    return qHashMulti(seed, entry.pattern, entry.category, entry.source, entry.ratio.value_or(-1.0),
                      entry.ratio.has_value(), entry.ratioBasis.value_or(QString()), entry.ratioBasis.has_value());
}

Lexicon Lexicon::decode(QByteArrayView bytes)
{
    const QJsonObject object = json::asObject(json::parse(bytes));
    Lexicon lexicon;
    lexicon.version = json::requireInteger(object, QStringLiteral("version"));
    for (Category &category :
         json::arrayOf<Category>(json::required(object, QStringLiteral("categories")), categoryFromJson))
        lexicon.categories.append(std::move(category));
    for (Entry &entry : json::arrayOf<Entry>(json::required(object, QStringLiteral("entries")), entryFromJson))
        lexicon.entries.append(std::move(entry));
    return lexicon;
}

// Writes the keys decode() reads and keeps the order of both lists, since that order carries
// meaning.
QByteArray Lexicon::encode() const
{
    Json::Array categoryItems;
    for (const Category &category : categories)
        categoryItems.push_back(Json::object({{QStringLiteral("id"), category.id},
                                              {QStringLiteral("name"), category.name},
                                              {QStringLiteral("explain"), category.explain}}));
    Json::Array entryItems;
    for (const Entry &entry : entries) {
        Json item = Json::object({{QStringLiteral("pattern"), entry.pattern},
                                  {QStringLiteral("category"), entry.category},
                                  {QStringLiteral("source"), entry.source}});
        item.insertIfPresent(QStringLiteral("ratio"), entry.ratio);
        item.insertIfPresent(QStringLiteral("ratioBasis"), entry.ratioBasis);
        entryItems.push_back(std::move(item));
    }
    return writeJson(Json::object({{QStringLiteral("version"), version},
                                   {QStringLiteral("categories"), Json::array(std::move(categoryItems))},
                                   {QStringLiteral("entries"), Json::array(std::move(entryItems))}}));
}

QString Hit::id() const
{
    return QString::number(paragraphIndex) + u'-' + QString::number(offset);
}

const Lexicon *lexicon()
{
    // Initialised once, even when threads arrive together, and a failed load is remembered as
    // well. The address stays the same between calls, which lets scan() recognise the lexicon.
    static const std::optional<Lexicon> loaded = loadLexicon();
    return loaded ? &*loaded : nullptr;
}

// The outer \b keeps "art" from matching inside "start", and the separator between the tokens lets
// "not just" also match "not, just".
QString patternExpression(const QString &pattern)
{
    QStringList parts;
    for (const QStringView token : QStringView(pattern).split(u' ', Qt::SkipEmptyParts))
        parts.append(token == u"_" ? wildcardExpression : literalExpression(token));
    // Two bare word boundaries would otherwise match the empty string at the edges of words.
    if (parts.isEmpty())
        return {};
    return QStringLiteral("\\b") + parts.join(separatorExpression) + QStringLiteral("\\b");
}

Result scan(const QString &text, const Lexicon &lexicon, const AuthorshipLedger &ledger)
{
    // The empty ParagraphHits has a null lexicon, which equals no real one, so every paragraph is
    // scanned afresh.
    ParagraphHits kept;
    return scan(text, lexicon, ledger, ParagraphHits{}, kept);
}

// `known` and `kept` have to be different objects, because `kept` is overwritten before `known` is
// searched.
Result scan(const QString &text, const Lexicon &lexicon, const AuthorshipLedger &ledger, const ParagraphHits &known,
            ParagraphHits &kept)
{
    // The lexicon is compared by address, so its contents must not change between scans that share
    // hits. The ledger matters because stored hits already carry their authorship.
    const bool reusable = known.lexicon == &lexicon && known.ledger.sentences == ledger.sentences;
    kept = ParagraphHits{&lexicon, ledger, {}};
    // Entries are compiled afresh for every scan that meets a new paragraph,
    // and only those whose leading word a paragraph holds are tried on it.
    std::optional<CompiledLexicon> compiledLexicon;
    Result result;
    qint64 paragraphIndex = 0;
    for (const QStringView piece : QStringView(text).split(u"\n\n")) {
        // Blank pieces take no number: in "A", four line feeds and "B", B is paragraph 1. A piece
        // is not trimmed, so offsets count any leading line feed.
        if (piece.trimmed().isEmpty())
            continue;
        const QString paragraph = piece.toString();
        QList<Hit> hits;
        if (const auto found = reusable ? known.byText.constFind(paragraph) : known.byText.cend();
            found != known.byText.cend()) {
            hits = *found;
        } else {
            if (!compiledLexicon)
                compiledLexicon.emplace(lexicon);
            // The 0 is provisional: hits are stored by text, and the same text may stand elsewhere
            // in the next scan.
            scanParagraph(paragraph, 0, lexicon, *compiledLexicon, ledger, hits);
        }
        kept.byText.insert(paragraph, hits);
        // Numbers this scan's own list after the insertion above; the stored list is detached by
        // the write and keeps its old indexes.
        for (Hit &hit : hits)
            hit.paragraphIndex = paragraphIndex;
        result.hits.append(hits);
        ++paragraphIndex;
    }
    result.wordCount = countWords(text);
    result.emDashCount = text.count(QChar(u'\u2014'));
    return result;
}

} // namespace scrivet::AITells
