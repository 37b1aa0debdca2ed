/*
 * Reads a draft's Markdown into blocks and sections by fixed text rules. The constructor splits
 * the body into paragraphs, lets makeBlock give each its kind, words and label, and only then
 * builds sections, because a section is found by scanning forward over finished blocks. A block's
 * index is its position in the list from splitParagraphs, and sections refer to blocks by that
 * number. Where a section ends depends on rank, which joins a heading's level with the depth of
 * the key that normalizedKey makes. Sections can contain one another, so their words do not add up
 * to the body's count.
 */
#include "papercheck/core/PaperOutline.h"

#include "core/DraftEscapes.h"
#include "core/Text.h"
#include "papercheck/core/PaperCheckPattern.h"
#include "papercheck/core/PaperOutline_p.h"
#include "word/markdown/DocxMarkdown.h"

namespace scrivet {

namespace detail {

namespace {

QString captured(const QRegularExpressionMatch &match, int group)
{
    return match.capturedStart(group) >= 0 ? match.captured(group) : QString();
}

bool hasGroup(const QRegularExpressionMatch &match, int group)
{
    return match.capturedStart(group) >= 0;
}

} // namespace

PaperOutline::Label headingLabel(const QString &text)
{
    QString cleaned = text;
    // Note references go before the number is looked for, so "Method[^4]" is read as "Method".
    if (cleaned.contains(QStringLiteral("[^"))) {
        static const QRegularExpression references(QStringLiteral("\\[\\^[^\\]\\s]+\\]"),
                                                   QRegularExpression::UseUnicodePropertiesOption);
        cleaned.remove(references);
    }
    cleaned = text::trimmedWithinLine(draftEscapes::unescaped(cleaned, u"*")).toString();

    PaperOutline::Label label;
    const auto match = PaperCheckPattern::numberedLabel().regex.match(cleaned);
    if (!match.hasMatch()) {
        label.title = cleaned;
        return label;
    }
    label.rawNumber = match.captured(1);
    label.key = PaperOutline::normalizedKey(match.captured(1));
    label.numberPunctuation = captured(match, 2);
    label.title = text::trimmedWithinLine(captured(match, 3)).toString();
    return label;
}

// The cap of 7 keeps the depth from carrying a rank into the next level: level 2 gives 16 to 23,
// and level 3 starts at 24. At level 2 the key "2" ranks 16, "2.1" ranks 17 for its point, and
// "3a" also 17 for its closing letter.
int headingRank(int level, const std::optional<QString> &key)
{
    int depth = 0;
    if (key && !key->isEmpty()) {
        depth = static_cast<int>(std::min<qsizetype>(key->count(u'.'), 7));
        if (key->back().isLetter())
            ++depth;
    }
    return 8 * level + std::min(depth, 7);
}

} // namespace detail

namespace {

using Block = PaperOutline::Block;
using Section = PaperOutline::Section;

Block makeBlock(int index, const QString &text, bool isFirst, bool isLastBody)
{
    Block block;
    block.index = index;
    block.text = text;

    // A definition returns before markers and words are read, so it adds nothing to the body's
    // count and its own "[^" is not taken for a citation.
    if (text.startsWith(QStringLiteral("[^"))) {
        const auto definition = PaperCheckPattern::noteDefinition().regex.match(text);
        if (definition.hasMatch()) {
            block.kind = {Block::Kind::noteDefinition, 0, definition.captured(1)};
            return block;
        }
    }
    if (text.contains(QStringLiteral("[^"))) {
        auto it = PaperCheckPattern::noteReference().regex.globalMatch(text);
        while (it.hasNext())
            block.markers.append(it.next().captured(1));
    }
    block.words = DocxMarkdown::wordCount(text, isLastBody, false);

    if (!text.contains(u'\n') && text.startsWith(u'#')) {
        const auto heading = PaperCheckPattern::heading().regex.match(text);
        if (heading.hasMatch() && heading.capturedStart(2) >= 0) {
            const QString marks = heading.captured(1);
            // Only the very first block can be the title. Its words are set back to 0 so that
            // neither the body nor the opening counts them; a single "#" further down is a heading
            // of level 1.
            if (isFirst && marks.size() == 1) {
                block.kind = {Block::Kind::title};
                block.words = 0;
                return block;
            }
            block.kind = {Block::Kind::heading, static_cast<int>(marks.size())};
            block.label = detail::headingLabel(heading.captured(2));
            // All words of a heading belong to its label, so wordsWithoutLabel gives 0 and a
            // section counts only the text below its headings.
            block.labelWords = block.words;
            return block;
        }
    }

    const QStringList lines = text.split(u'\n');
    const bool table = std::all_of(lines.begin(), lines.end(),
                                   [](const QString &line) { return text::trimmedWithinLine(line).startsWith(u'|'); });
    if (table) {
        block.kind = {Block::Kind::table};
        return block;
    }
    if (text.startsWith(u'*') || text.startsWith(u'_')) {
        const auto head = PaperCheckPattern::runInHead().regex.match(text);
        // Group 5 must have matched and must equal the opening emphasis in group 1; otherwise the
        // block falls through to a plain paragraph.
        if (head.hasMatch() && head.capturedStart(5) >= 0 && head.captured(5) == head.captured(1)) {
            PaperOutline::Label label;
            label.key = PaperOutline::normalizedKey(head.captured(2));
            label.rawNumber = head.captured(2);
            label.title = text::trimmedWithinLine(head.captured(4)).toString();
            label.numberPunctuation = head.capturedStart(3) >= 0 ? head.captured(3) : QString();
            label.emphasis = head.captured(1);
            block.kind = {Block::Kind::runInParagraph};
            block.label = label;
            // The head is counted apart from the block, so the minimum keeps labelWords from
            // exceeding the block's own words.
            block.labelWords = std::min(DocxMarkdown::wordCount(head.captured(0), false, false), block.words);
            return block;
        }
    }
    block.kind = {Block::Kind::paragraph};
    return block;
}

bool isNumberedHeading(const Block &block)
{
    return block.is(Block::Kind::heading) && block.label && block.label->key;
}

// Points, colons and blanks are trimmed from both ends, so "Introduction:" passes, but the rest
// must equal a name in full: "Introduction and aims" does not pass.
bool isOpeningTitle(const Block &block)
{
    if (!block.is(Block::Kind::heading) || !block.label)
        return false;
    QString title = block.label->title.toLower();
    const auto trimmable = [](QChar c) { return c == u'.' || c == u':' || c == u' '; };
    qsizetype start = 0;
    qsizetype end = title.size();
    while (start < end && trimmable(title[start]))
        ++start;
    while (end > start && trimmable(title[end - 1]))
        --end;
    title = title.sliced(start, end - start);
    return title == u"introduction" || title == u"intro" || title == u"opening" || title == u"overview";
}

// The range runs from s, past a title, up to j: the first numbered heading, else the first note
// definition, else the end. A heading such as "Introduction" moves the start to itself. Without
// one, and without numbered headings, the first heading ends the range, so a paper whose title is
// followed directly by a heading has no opening.
std::optional<Section> openingSection(const std::vector<Block> &blocks)
{
    const int count = static_cast<int>(blocks.size());
    int j = count;
    bool unnumbered = true;
    for (const Block &block : blocks) {
        if (isNumberedHeading(block)) {
            j = block.index;
            unnumbered = false;
            break;
        }
    }
    if (unnumbered) {
        for (const Block &block : blocks) {
            if (block.is(Block::Kind::noteDefinition)) {
                j = block.index;
                break;
            }
        }
    }
    const int s = count > 0 && blocks.front().is(Block::Kind::title) ? 1 : 0;
    if (j <= s)
        return std::nullopt;

    int from = s;
    int to = j;
    bool narrowed = false;
    for (int i = s; i < j; ++i) {
        if (isOpeningTitle(blocks[i])) {
            from = i;
            narrowed = true;
            break;
        }
    }
    if (!narrowed && unnumbered) {
        for (int i = s; i < j; ++i) {
            if (blocks[i].is(Block::Kind::heading)) {
                to = i;
                break;
            }
        }
    }

    Section opening;
    opening.kind = Section::Kind::opening;
    opening.key = QStringLiteral("opening");
    opening.title = QStringLiteral("Opening");
    opening.firstBlock = from;
    bool hasWords = false;
    for (int i = from; i < to; ++i) {
        opening.blocks.push_back(i);
        opening.words += blocks[i].wordsWithoutLabel();
        hasWords = hasWords || blocks[i].words > 0;
    }
    // The test looks at words with labels included, while opening.words leaves labels out, so an
    // opening can exist with a count of 0.
    if (!hasWords)
        return std::nullopt;
    return opening;
}

int blockRank(const Block &block)
{
    return detail::headingRank(block.kind.level, block.label ? block.label->key : std::nullopt);
}

// Needs a heading or run-in block, because the label is read without a test. Blocks are taken in
// until a heading of equal or smaller rank: "## 2" (16) keeps "## 2.1" (17) although both have the
// same level, and ends at "## 3" (16).
Section sectionAt(const std::vector<Block> &blocks, const Block &first)
{
    Section section;
    const bool runIn = first.is(Block::Kind::runInParagraph);
    section.kind = runIn ? Section::Kind::runIn : Section::Kind::heading;
    section.level = runIn ? 0 : first.kind.level;
    // 1000 lies above the 55 of a level-6 heading at full depth, so such a heading always ends a
    // run-in section.
    section.rank = runIn ? 1000 : blockRank(first);
    section.key = first.label->key;
    section.number = first.label->rawNumber;
    section.title = first.label->title;
    section.firstBlock = first.index;
    section.blocks.push_back(first.index);
    section.words = first.wordsWithoutLabel();
    for (size_t i = static_cast<size_t>(first.index) + 1; i < blocks.size(); ++i) {
        const Block &block = blocks[i];
        // The first note definition ends the section even when body text follows it.
        if (block.is(Block::Kind::noteDefinition))
            break;
        if (block.is(Block::Kind::heading) && blockRank(block) <= section.rank)
            break;
        if (runIn && block.is(Block::Kind::runInParagraph))
            break;
        section.blocks.push_back(block.index);
        section.words += block.wordsWithoutLabel();
    }
    return section;
}

} // namespace

QString PaperOutline::Section::displayTitle() const
{
    if (kind == Kind::opening)
        return QStringLiteral("Opening");
    const std::optional<QString> &lead = number ? number : key;
    if (!lead)
        return title;
    if (title.isEmpty())
        return *lead;
    return *lead + QStringLiteral(". ") + title;
}

PaperOutline::PaperOutline(const QString &body)
{
    const QStringList paragraphs = splitParagraphs(body);
    // The search runs backwards past closing note definitions, so the last paragraph of real text
    // gets the flag. With nothing but definitions the value stays -1, which no index equals.
    int lastBody = -1;
    for (qsizetype i = paragraphs.size() - 1; i >= 0; --i) {
        if (!PaperCheckPattern::noteDefinition().regex.match(paragraphs[i]).hasMatch()) {
            lastBody = static_cast<int>(i);
            break;
        }
    }
    blocks.reserve(paragraphs.size());
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const int index = static_cast<int>(i);
        blocks.push_back(makeBlock(index, paragraphs[i], index == 0, index == lastBody));
    }
    for (const Block &block : blocks) {
        // Headings from level 2 down count towards the body with their labels, though their
        // sections leave those labels out.
        if (!(block.is(Block::Kind::heading) && block.kind.level == 1))
            bodyWordCount += block.words;
    }

    opening = openingSection(blocks);
    if (opening)
        sections.push_back(*opening);
    // A heading inside the opening still gets a section of its own, so the same blocks can appear
    // in both.
    for (const Block &block : blocks) {
        if (block.is(Block::Kind::heading) || block.is(Block::Kind::runInParagraph))
            sections.push_back(sectionAt(blocks, block));
    }
}

QStringList PaperOutline::splitParagraphs(const QString &text)
{
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList paragraphs;
    qsizetype start = 0;
    // "a\n\n\nb" splits at the first pair, and the newline left before "b" is trimmed away. A line
    // holding only blanks does not split: "a\n \nb" is one paragraph here but two in
    // PaperWords::wordCount.
    while (start <= normalized.size()) {
        qsizetype end = normalized.indexOf(QStringLiteral("\n\n"), start);
        if (end < 0)
            end = normalized.size();
        const QString piece = QStringView(normalized).sliced(start, end - start).trimmed().toString();
        if (!piece.isEmpty())
            paragraphs.append(piece);
        start = end + 2;
    }
    return paragraphs;
}

QString PaperOutline::normalizedKey(const QString &text)
{
    QString key = text::trimmedWithinLine(text.toLower()).toString();
    // Each prefix is tried once, in this order, so "Section §2" loses both and becomes "2".
    for (const QString &prefix :
         {QStringLiteral("section "), QStringLiteral("part "), QStringLiteral("step "), QStringLiteral("§")}) {
        if (key.startsWith(prefix))
            key.remove(0, prefix.size());
    }
    static const QRegularExpression andWord(QStringLiteral("\\s+and\\s+"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    // A plain hyphen joins only when digits touch it on both sides: "3-4" becomes "3&4", while
    // "follow-up" keeps its hyphen.
    static const QRegularExpression joiner(QStringLiteral("[,–—/]|(?<=\\d)-(?=\\d)"),
                                           QRegularExpression::UseUnicodePropertiesOption);
    static const QRegularExpression blanks(QStringLiteral("\\s+"), QRegularExpression::UseUnicodePropertiesOption);
    // This must run before the blanks are removed, since the pattern needs them: "3 and 4" would
    // otherwise end as "3and4".
    key.replace(andWord, QStringLiteral("&"));
    key.replace(joiner, QStringLiteral("&"));
    key.remove(blanks);
    // Only closing marks go, so "2.1." becomes "2.1" and keeps the inner point that headingRank
    // counts.
    while (!key.isEmpty() && (key.back() == u'.' || key.back() == u')' || key.back() == u':'))
        key.chop(1);
    return key;
}

} // namespace scrivet
