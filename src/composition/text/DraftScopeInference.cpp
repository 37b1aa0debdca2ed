/*
 * Works out which stretch of a draft is meant, trying the highlight first, then the recent turns
 * from the newest back, then the whole piece. Within a turn, paragraph numbers outrank section
 * names, and a section is sought by its number, then by its whole heading, then by a capitalised
 * word. scope settles on one answer; infer takes that answer and walks the same turns again to see
 * whether it needs confirming. Both walks rest on recentTurns, paragraphNumbers and matchSections,
 * so a change to one of these moves both results.
 */
#include "composition/text/DraftScopeInference.h"

#include "core/CharacterRuns.h"
#include "core/Text.h"
#include "papercheck/core/PaperOutline.h"
#include "word/markdown/DocxMarkdown.h"

#include <QRegularExpression>
#include <QSet>
#include <algorithm>

namespace scrivet::DraftScopeInference {

namespace {

constexpr int maxRangeSpan = 199;
constexpr qsizetype minMatchLength = 4;
constexpr qsizetype passageLookupLength = 40;

// Takes "¶4", "¶4–¶6" and "¶4 to 6", the second pilcrow being optional. "and" does not join here,
// so "¶2 and ¶5" is two matches with nothing between them. The Unicode option lets \d match digits
// of other scripts, which readNumber then turns down.
const QRegularExpression &pilcrowPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\u00b6\\s*(\\d+)(?:\\s*(?:-|\u2013|\u2014|to|through)\\s*\u00b6?\\s*(\\d+))?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Unlike the pilcrow form, "and" and "&" join two numbers here as a dash does: "paragraphs 2 and
// 5" reads as the run 2 to 5.
const QRegularExpression &wordPattern()
{
    static const QRegularExpression pattern(
        QStringLiteral("\\bparagraphs?\\s+(\\d+)(?:\\s*(?:-|\u2013|\u2014|to|through|and|&)\\s*(\\d+))?"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

const QRegularExpression &sectionPattern()
{
    static const QRegularExpression pattern(QStringLiteral("\\bsection\\s+(\\d+(?:\\.\\d+)*[a-z]?)\\b"),
                                            QRegularExpression::CaseInsensitiveOption |
                                                QRegularExpression::UseUnicodePropertiesOption);
    return pattern;
}

// Title words too general to point at a section by themselves. They are held back only in the
// single-word step of matchSections; a heading that is just "Discussion" is still found there by
// its whole title.
const QSet<QString> &scopeStopWords()
{
    static const QSet<QString> words{
        QStringLiteral("introduction"), QStringLiteral("conclusion"), QStringLiteral("section"),
        QStringLiteral("part"),         QStringLiteral("analysis"),   QStringLiteral("background"),
        QStringLiteral("overview"),     QStringLiteral("summary"),    QStringLiteral("discussion"),
        QStringLiteral("the"),          QStringLiteral("and"),        QStringLiteral("with"),
        QStringLiteral("from"),         QStringLiteral("into"),
    };
    return words;
}

// A run of ASCII digits as an int; nothing when it has other characters or
// does not fit.
std::optional<int> readNumber(QStringView digits)
{
    if (digits.isEmpty())
        return std::nullopt;
    qint64 value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
        // Checked after each digit, so the value going into the next multiplication is at most the
        // int maximum and the qint64 cannot overflow, however long the run of digits.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return int(value);
}

// Paragraph, section and passage counts all come through here with the same flags, so they can be
// compared and added up.
qsizetype textWords(const QString &text)
{
    return DocxMarkdown::wordCount(text, false, false);
}

// Expects the turns oldest first and hands them back newest first: of eight turns it gives
// positions 7 down to 2.
QStringList recentTurns(const QStringList &turnTexts)
{
    QStringList recent;
    for (qsizetype i = turnTexts.size() - 1; i >= 0 && recent.size() < recentTurnCount; --i)
        recent.append(turnTexts.at(i));
    return recent;
}

DraftScope spanOf(const Section &section)
{
    return DraftScope::span(section.title, section.paragraphs, section.words);
}

// First looks for a paragraph that contains the passage or lies wholly inside it. The paragraphs
// must not be empty strings, since an empty string is contained in every passage.
std::optional<int> passageParagraph(const QString &passage, const QStringList &paragraphs)
{
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (paragraphs.at(i).contains(passage) || passage.contains(paragraphs.at(i)))
            return int(i + 1);
    }
    // A highlight that runs from the middle of one paragraph into the middle of the next is inside
    // neither, so its first 40 UTF-16 units alone are tried, which finds the paragraph it starts
    // in.
    const QString head = passage.left(passageLookupLength);
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (paragraphs.at(i).contains(head))
            return int(i + 1);
    }
    return std::nullopt;
}

} // namespace

qsizetype wordCount(const QStringList &paragraphs, std::optional<ParagraphRange> range)
{
    qsizetype first = 1;
    qsizetype last = paragraphs.size();
    // Clamping keeps the index below within the list. With six paragraphs, 4 to 9 counts 4 to 6,
    // while 8 to 9 becomes 8 to 6 and counts nothing.
    if (range) {
        first = std::max<qsizetype>(first, range->first);
        last = std::min<qsizetype>(last, range->last);
    }
    qsizetype words = 0;
    for (qsizetype n = first; n <= last; ++n)
        words += textWords(paragraphs.at(n - 1));
    return words;
}

QList<Section> sections(const QStringList &paragraphs)
{
    if (paragraphs.isEmpty())
        return {};
    // The outline's block numbers are used as positions in `paragraphs`, so the text has to be
    // joined with the same break that separates paragraphs.
    const PaperOutline outline(paragraphs.join(QStringLiteral("\n\n")));
    QList<Section> result;
    bool anyHeading = false;
    for (const PaperOutline::Section &outlineSection : outline.sections) {
        // minmax_element would return the end iterator for an empty list, and the lines below
        // dereference it.
        if (outlineSection.blocks.empty())
            continue;
        const auto [low, high] = std::minmax_element(outlineSection.blocks.begin(), outlineSection.blocks.end());
        Section section;
        // Blocks count from 0 and paragraphs from 1: blocks 3, 4 and 5 become ¶4–¶6.
        section.paragraphs = {*low + 1, *high + 1};
        section.isOpening = outlineSection.kind == PaperOutline::Section::Kind::opening;
        section.title = outlineSection.displayTitle();
        if (!section.isOpening) {
            section.matchTitle = outlineSection.title.toLower();
            section.key = outlineSection.key;
            anyHeading = true;
        }
        section.words = wordCount(paragraphs, section.paragraphs);
        result.append(section);
    }
    // Without a heading the opening is the whole draft, so an empty list is returned and callers
    // treat the draft as having no sections.
    return anyHeading ? result : QList<Section>{};
}

// Closes a run as soon as its sum reaches `minWords`. With 600 asked and paragraphs of 250, 400
// and 100 words, the sum reaches 650 at the second, giving ¶1–¶2 and then ¶3 with 100 words. The
// runs carry no key or match title, so matchSections passes over them.
QList<Section> chunkSections(const QStringList &paragraphs, qsizetype minWords)
{
    QList<Section> runs;
    int start = 1;
    qsizetype sum = 0;
    for (int n = 1; n <= paragraphs.size(); ++n) {
        sum += textWords(paragraphs.at(n - 1));
        if (sum >= minWords || n == paragraphs.size()) {
            Section run;
            run.paragraphs = {start, n};
            run.title = QStringLiteral("Paragraphs ") + paragraphRangeLabel(run.paragraphs);
            run.words = sum;
            runs.append(run);
            start = n + 1;
            sum = 0;
        }
    }
    return runs;
}

QList<int> paragraphNumbers(const QString &text, int paragraphCount)
{
    QList<int> numbers;
    // All pilcrow matches come before the word matches, whatever their place in the text:
    // "paragraph 2 and ¶5" gives 5, then 2. Callers that need the extent must take the minimum and
    // maximum, as scopeFromTurns does.
    for (const QRegularExpression *pattern : {&pilcrowPattern(), &wordPattern()}) {
        auto matches = pattern->globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            const std::optional<int> start = readNumber(match.capturedView(1));
            if (!start)
                continue;
            const std::optional<int> end =
                match.hasCaptured(2) ? readNumber(match.capturedView(2)) : std::optional<int>();
            // A range is filled in only when it runs forward and its ends are at most 199 apart.
            // "¶1–¶200" gives 200 numbers, while "¶1–¶201" and the reversed "¶5–¶3" give only
            // their first number.
            if (end && *end >= *start && qint64(*end) - *start <= maxRangeSpan) {
                for (int n = *start; n <= *end; ++n)
                    numbers.append(n);
            } else {
                numbers.append(*start);
            }
        }
    }
    // Filtering comes after the ranges are filled in, so "¶3–¶9" in a draft of five paragraphs
    // still gives 3, 4 and 5. When nothing is left, the turn counts as naming no paragraph and its
    // section names are tried.
    numbers.removeIf([paragraphCount](int n) { return n < 1 || n > paragraphCount; });
    return numbers;
}

// A capital at the start of a sentence says nothing, so such words are passed over. "Please
// tighten Methods. Then Results" gives "methods" and "results", but not "please" or "then".
QStringList capitalizedTerms(const QString &text)
{
    static const QRegularExpression space(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    QStringList terms;
    bool sentenceStart = true;
    for (const QString &word : text.split(space, Qt::SkipEmptyParts)) {
        qsizetype from = 0;
        qsizetype to = word.size();
        while (from < to && word.at(from).isPunct())
            ++from;
        while (to > from && word.at(to - 1).isPunct())
            --to;
        const QString stripped = word.mid(from, to - from);
        if (!stripped.isEmpty() && stripped.at(0).isUpper() && stripped.size() >= minMatchLength && !sentenceStart)
            terms.append(stripped.toLower());
        // Looks at the word before stripping, since the mark that ends the sentence has been cut
        // from `stripped`. Skipping empty parts in the split guarantees a last character.
        const QChar end = word.back();
        sentenceStart = end == u'.' || end == u'?' || end == u'!' || end == u':';
    }
    return terms;
}

// Tries three kinds of evidence, strongest first, and stops at the first that finds a section.
// Openings, and entries with neither key nor title, cannot be matched.
std::optional<SectionMatch> matchSections(const QString &text, const QList<Section> &sections)
{
    QList<Section> candidates;
    for (const Section &section : sections) {
        if (!section.isOpening && (section.key || !section.matchTitle.isEmpty()))
            candidates.append(section);
    }

    // Only the first "section N" in the text is looked up. If no heading has that number, the
    // search goes on with titles instead of giving up.
    const QRegularExpressionMatch numbered = sectionPattern().match(text);
    if (numbered.hasMatch()) {
        const QString key = PaperOutline::normalizedKey(numbered.captured(1));
        for (const Section &candidate : std::as_const(candidates)) {
            if (candidate.key == key)
                return SectionMatch{{candidate}, false, false};
        }
    }

    const QString lower = text.toLower();
    QList<Section> byHeading;
    for (const Section &candidate : std::as_const(candidates)) {
        if (candidate.matchTitle.size() >= minMatchLength && lower.contains(candidate.matchTitle))
            byHeading.append(candidate);
    }
    if (byHeading.size() == 1)
        return SectionMatch{byHeading, false, false};
    if (byHeading.size() > 1) {
        // Longer titles first, because a short one may match merely as part of a long one: "data
        // analysis" in the text also contains "data". The stable sort leaves titles of equal
        // length in draft order.
        std::stable_sort(byHeading.begin(), byHeading.end(),
                         [](const Section &a, const Section &b) { return a.matchTitle.size() > b.matchTitle.size(); });
        return SectionMatch{byHeading, true, false};
    }

    const QStringList termList = capitalizedTerms(text);
    const QSet<QString> terms(termList.begin(), termList.end());
    if (terms.isEmpty())
        return std::nullopt;
    QList<Section> byWord;
    for (const Section &candidate : std::as_const(candidates)) {
        const QStringList runs = text::runs(candidate.matchTitle, [](QChar c) { return c.isLetter(); });
        const bool named = std::any_of(runs.begin(), runs.end(), [&terms](const QString &run) {
            return run.size() >= minMatchLength && !scopeStopWords().contains(run) && terms.contains(run);
        });
        if (named)
            byWord.append(candidate);
    }
    if (byWord.isEmpty())
        return std::nullopt;
    // Marked ambiguous even with a single section, since one shared word is weak evidence; infer
    // then asks for confirmation.
    return SectionMatch{byWord, true, true};
}

std::optional<Section> matchedSection(const QString &text, const QList<Section> &sections)
{
    const std::optional<SectionMatch> match = matchSections(text, sections);
    if (!match || match->matches.isEmpty())
        return std::nullopt;
    // Several whole headings still yield the longest, but several sections that share only a
    // capitalised word yield nothing, and scopeFromTurns moves on to an older turn.
    if (match->byCapitalizedWord && match->matches.size() != 1)
        return std::nullopt;
    return match->matches.first();
}

std::optional<Section> smallestSection(ParagraphRange range, const QList<Section> &sections)
{
    std::optional<Section> best;
    for (const Section &section : sections) {
        // The strict comparison keeps the earlier section when two are equally long.
        if (section.paragraphs.contains(range) && (!best || section.paragraphs.count() < best->paragraphs.count()))
            best = section;
    }
    return best;
}

std::optional<DraftScope> scopeFromTurns(const QStringList &turnTexts, const QStringList &paragraphs)
{
    if (paragraphs.isEmpty())
        return std::nullopt;
    const QList<Section> all = sections(paragraphs);
    for (const QString &turn : recentTurns(turnTexts)) {
        const QList<int> numbers = paragraphNumbers(turn, int(paragraphs.size()));
        if (!numbers.isEmpty()) {
            const auto [low, high] = std::minmax_element(numbers.begin(), numbers.end());
            const ParagraphRange range{*low, *high};
            // Numbers are widened to the section around them: "¶5" inside a section covering ¶4–¶9
            // gives all of ¶4–¶9. A range that crosses sections, or a draft without headings,
            // stays an untitled run from the lowest number to the highest.
            if (const std::optional<Section> section = smallestSection(range, all))
                return spanOf(*section);
            return DraftScope::span(std::nullopt, range, wordCount(paragraphs, range));
        }
        if (const std::optional<Section> section = matchedSection(turn, all))
            return spanOf(*section);
    }
    return std::nullopt;
}

DraftScope scope(const std::optional<QString> &selection, const QStringList &turnTexts, const QStringList &paragraphs)
{
    const qsizetype total = wordCount(paragraphs);
    // A selection of blanks only is trimmed to nothing and treated like no selection.
    const QString passage = selection ? text::trimmed(*selection) : QString();
    if (!passage.isEmpty())
        return DraftScope::passage(passage, passageParagraph(passage, paragraphs), textWords(passage));
    if (std::optional<DraftScope> named = scopeFromTurns(turnTexts, paragraphs))
        return *named;
    return DraftScope::wholePiece(total);
}

Inference infer(const std::optional<QString> &selection, const QStringList &turnTexts, const QStringList &paragraphs)
{
    const DraftScope plain = scope(selection, turnTexts, paragraphs);
    const bool hasSelection = selection && !text::trimmed(*selection).isEmpty();
    if (hasSelection || paragraphs.isEmpty())
        return {plain, false, {}};
    const QList<Section> all = sections(paragraphs);
    for (const QString &turn : recentTurns(turnTexts)) {
        if (!paragraphNumbers(turn, int(paragraphs.size())).isEmpty())
            return {plain, false, {}};
        const std::optional<SectionMatch> match = matchSections(turn, all);
        if (!match)
            continue;
        // The guess is built from this turn's best match, not from `plain`. They can differ: when
        // several sections share only a capitalised word, scopeFromTurns skips the turn and may
        // settle on an older one.
        if (match->ambiguous)
            return {spanOf(match->matches.first()), true, match->matches};
        return {plain, false, {}};
    }
    return {plain, false, {}};
}

} // namespace scrivet::DraftScopeInference
