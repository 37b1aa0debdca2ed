/*
 * Looks through a PaperOutline for leftover placeholders and for faults in the numbering and
 * format of its headings, and reports each as a SubmissionIssue. headingNumberingIssues turns
 * labelled blocks into NumberedEntry values, sorts them into plain and lettered ones, and hands
 * each group to the checks for repeats, order, gaps and format. The entries point into the
 * outline's blocks, so the outline must outlive them. Keys with a point, such as "2.1", take no
 * part in the numbering checks.
 */
#include "papercheck/core/PaperCheck.h"

#include "papercheck/core/PaperCheckPattern.h"
#include "papercheck/core/PaperCheckRowText.h"
#include "papercheck/core/PaperCheck_p.h"

#include <QHash>
#include <map>

namespace scrivet {

namespace detail {

namespace {

// The run of letters that ends just before `end`, or starts at `start`.
QString lastLetterRun(QStringView text)
{
    // Anything that is not a letter is skipped first, so for "Article XX" the text before the
    // match, "Article ", gives "article". Text without letters gives an empty string.
    qsizetype end = text.size();
    while (end > 0 && !text[end - 1].isLetter())
        --end;
    qsizetype start = end;
    while (start > 0 && text[start - 1].isLetter())
        --start;
    return text.sliced(start, end - start).toString().toLower();
}

QString firstLetterRun(QStringView text)
{
    qsizetype start = 0;
    while (start < text.size() && !text[start].isLetter())
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isLetter())
        ++end;
    return text.sliced(start, end - start).toString().toLower();
}

} // namespace

bool isNumeralContext(const QString &text, qsizetype start, qsizetype end)
{
    static const QSet<QString> words{
        QStringLiteral("article"),  QStringLiteral("chapter"),  QStringLiteral("part"),      QStringLiteral("title"),
        QStringLiteral("annex"),    QStringLiteral("appendix"), QStringLiteral("volume"),    QStringLiteral("vol"),
        QStringLiteral("book"),     QStringLiteral("section"),  QStringLiteral("amendment"), QStringLiteral("corps"),
        QStringLiteral("century"),  QStringLiteral("pope"),     QStringLiteral("king"),      QStringLiteral("louis"),
        QStringLiteral("olympiad"), QStringLiteral("bomber"),   QStringLiteral("air"),       QStringLiteral("army"),
    };
    // Only the nearest word on each side is tested, in lower case like the list. "the XX century"
    // passes through the word after the match, while "XX participants" passes on neither side.
    const QString before = lastLetterRun(QStringView(text).first(start));
    const QString after = firstLetterRun(QStringView(text).sliced(end));
    return (!before.isEmpty() && words.contains(before)) || (!after.isEmpty() && words.contains(after));
}

} // namespace detail

namespace PaperCheck {

namespace {

using Block = PaperOutline::Block;
using Kind = SubmissionIssue::Kind;
using Severity = SubmissionIssue::Severity;

// One numbered heading or run-in head, split for comparison. "3a" has key "3", majors {3} and
// letter "a"; "3&4" has majors {3, 4} and no letter. An entry from numberedEntry has at least one
// major, which is why the checks call front() without a test.
struct NumberedEntry {
    const Block *block = nullptr;
    PaperOutline::Label label;
    QString key;
    std::vector<qint64> majors;
    std::optional<QChar> letter;

    bool isRunIn() const { return block->is(Block::Kind::runInParagraph); }
    // The number as written, else the key.
    QString written() const { return label.rawNumber.value_or(label.key.value_or(key)); }
};

std::optional<NumberedEntry> numberedEntry(const Block &block)
{
    if (!block.label || !block.label->key || block.label->key->isEmpty() || block.label->key->contains(u'.'))
        return std::nullopt;
    NumberedEntry entry{&block, *block.label, *block.label->key, {}, std::nullopt};
    // With a joiner in the key the letter is left alone, so a lettered entry has exactly one
    // major, its parent's number.
    if (entry.key.back().isLetter() && !entry.key.contains(u'&')) {
        entry.letter = entry.key.back();
        entry.key.chop(1);
    }
    // Empty parts are skipped because normalizedKey turns "3, and 4" into "3&&4". A part that is
    // no whole number is passed over, and with none left the block is no entry: the key "a" loses
    // its letter and leaves nothing.
    for (const QString &part : entry.key.split(u'&', Qt::SkipEmptyParts)) {
        if (const auto number = detail::wholeNumber(part))
            entry.majors.push_back(*number);
    }
    if (entry.majors.empty())
        return std::nullopt;
    return entry;
}

QString joined(const std::vector<NumberedEntry> &entries)
{
    QStringList labels;
    for (const NumberedEntry &entry : entries)
        labels.append(entry.written());
    return labels.join(QStringLiteral(", "));
}

// Two entries share a format when these strings are equal. A heading's string starts with its
// level and a run-in's with "run-in", so the two kinds never compare equal.
QString signature(const NumberedEntry &entry)
{
    if (entry.isRunIn())
        return QStringLiteral("run-in|") + entry.label.emphasis + u'|' + entry.label.numberPunctuation;
    return QString::number(entry.block->kind.level) + u'|' + entry.label.numberPunctuation;
}

bool formatsDiffer(const std::vector<NumberedEntry> &entries)
{
    QSet<QString> signatures;
    for (const NumberedEntry &entry : entries)
        signatures.insert(signature(entry));
    return signatures.size() >= 2;
}

QString formatDescription(const NumberedEntry &entry)
{
    const QString punctuation = entry.label.numberPunctuation.isEmpty()
        ? QStringLiteral("no point after the number")
        : QStringLiteral("“") + entry.label.numberPunctuation + QStringLiteral("” after the number");
    if (entry.isRunIn()) {
        return QStringLiteral("as ") +
            (entry.label.emphasis == u"**" ? QStringLiteral("bold") : QStringLiteral("italic")) +
            QStringLiteral(" run-in labels with ") + punctuation;
    }
    return QStringLiteral("as level-") + QString::number(entry.block->kind.level) + QStringLiteral(" headings with ") +
        punctuation;
}

QString formatSummary(const std::vector<NumberedEntry> &entries)
{
    // The hash has no fixed order, so this list keeps the descriptions in order of first
    // appearance. A result reads "1, 2 as level-2 headings with “.” after the number; 3 as level-2
    // headings with no point after the number".
    QStringList order;
    QHash<QString, QStringList> labels;
    for (const NumberedEntry &entry : entries) {
        const QString description = formatDescription(entry);
        if (!labels.contains(description))
            order.append(description);
        labels[description].append(entry.written());
    }
    QStringList groups;
    for (const QString &description : order)
        groups.append(labels.value(description).join(QStringLiteral(", ")) + u' ' + description);
    return groups.join(QStringLiteral("; "));
}

SubmissionIssue issue(Kind kind, Severity severity, const QString &message, std::optional<int> paragraph)
{
    return {kind, severity, message, paragraph};
}

void mainHeadingIssues(const std::vector<NumberedEntry> &mains, std::vector<SubmissionIssue> &issues)
{
    // Holds the first entry for each number, so a third "2" is reported against the first one and
    // not the second. The pointers stay good because mains is not changed here.
    std::map<qint64, const NumberedEntry *> firstOf;
    qint64 highest = 0;
    for (const NumberedEntry &entry : mains) {
        const int index = entry.block->index;
        for (const qint64 n : entry.majors) {
            const auto first = firstOf.find(n);
            if (first != firstOf.end()) {
                issues.push_back(
                    issue(Kind::numberingDuplicate, Severity::warning,
                          QStringLiteral("Section %1 is numbered twice (%2 and %3).")
                              .arg(QString::number(n), PaperCheckRowText::paragraphSign(first->second->block->index),
                                   PaperCheckRowText::paragraphSign(index)),
                          index));
            } else {
                firstOf.emplace(n, &entry);
            }
        }
        // Compares the entry's first number with the highest so far, which never drops: in 1, 4,
        // 2, 3 both 2 and 3 are reported. A "4" after "3&4" is not below 4, so it is only a
        // duplicate.
        if (entry.majors.front() < highest) {
            issues.push_back(issue(
                Kind::numberingOrder, Severity::warning,
                QStringLiteral("Section %1 comes after section %2.").arg(entry.written(), QString::number(highest)),
                index));
        }
        highest = std::max(highest, *std::max_element(entry.majors.begin(), entry.majors.end()));
    }
    // A heading number past any section count (a year such as 2024, a huge
    // number) names no section, and a run missing more than twenty numbers
    // is no sequence; any smaller gap counts, however few headings there
    // are.
    constexpr qint64 largestSectionNumber = 999;
    constexpr qint64 mostMissingSections = 20;
    QSet<qint64> present;
    qint64 smallest = 0;
    qint64 end = 0;
    for (const auto &[n, entry] : firstOf) {
        if (n > largestSectionNumber)
            continue;
        smallest = present.isEmpty() ? n : std::min(smallest, n);
        end = present.isEmpty() ? n : std::max(end, n);
        present.insert(n);
    }
    if (present.isEmpty())
        return;
    // A run that begins at 3 or later is taken to start there, while one that begins at 2 is
    // missing its 1. Headings 2, 3, 5 lack 1 and 4; headings 4, 5, 7 lack only 6.
    const qint64 start = smallest >= 3 ? smallest : 1;
    const std::vector<qint64> missing = detail::missingNumbers(present, start, end, mostMissingSections);
    if (missing.empty())
        return;
    QStringList numbers;
    for (const qint64 n : missing)
        numbers.append(QString::number(n));
    // A missing section has no paragraph to point to, so the issue carries none.
    issues.push_back(issue(Kind::numberingGap, Severity::warning,
                           QStringLiteral("Section %1 is missing (the headings run %2).")
                               .arg(numbers.join(QStringLiteral(", ")), joined(mains)),
                           std::nullopt));
}

// Checks the lettered entries parent by parent, taking parents in order of first appearance.
// Headings and run-in heads under the same number form one group, so they share one run of letters
// and are compared for format together.
void subPartIssues(const std::vector<NumberedEntry> &lettered, std::vector<SubmissionIssue> &issues)
{
    std::vector<qint64> parents;
    for (const NumberedEntry &entry : lettered) {
        if (std::find(parents.begin(), parents.end(), entry.majors.front()) == parents.end())
            parents.push_back(entry.majors.front());
    }
    for (const qint64 parent : parents) {
        std::vector<NumberedEntry> group;
        for (const NumberedEntry &entry : lettered) {
            if (entry.majors.front() == parent)
                group.push_back(entry);
        }
        const QString p = QString::number(parent);
        const int first = group.front().block->index;
        QString letters;
        QSet<QChar> seen;
        for (const NumberedEntry &entry : group) {
            const QChar letter = entry.letter->toLower();
            if (seen.contains(letter)) {
                issues.push_back(issue(Kind::numberingDuplicate, Severity::warning,
                                       p + letter + QStringLiteral(" appears twice."), entry.block->index));
            }
            seen.insert(letter);
            letters.append(letter);
        }
        // Repeated letters stay in the string, so "a, a, b" is only a duplicate, while "a, b, a"
        // sorts to "aab" and is reported as out of order too.
        QString sorted = letters;
        std::sort(sorted.begin(), sorted.end());
        if (sorted != letters) {
            issues.push_back(issue(Kind::numberingOrder, Severity::warning,
                                   QStringLiteral("Sub-parts of %1 run out of order (%2).").arg(p, joined(group)),
                                   first));
        }
        const QChar greatest = *std::max_element(letters.begin(), letters.end());
        // Gaps are looked for only when the greatest letter is within a to z, which bounds the
        // loop below. The run always starts at "a": with 3b and 3d present, 3a and 3c are missing.
        if (greatest.unicode() < 128 && greatest >= u'a') {
            QStringList missing;
            for (char16_t c = u'a'; c <= greatest.unicode(); ++c) {
                if (!seen.contains(QChar(c)))
                    missing.append(p + QChar(c));
            }
            if (!missing.isEmpty()) {
                issues.push_back(
                    issue(Kind::numberingGap, Severity::warning,
                          QStringLiteral("%1 is missing (%2).").arg(missing.join(QStringLiteral(", ")), joined(group)),
                          first));
            }
        }
        if (formatsDiffer(group)) {
            issues.push_back(issue(
                Kind::headingFormat, Severity::info,
                QStringLiteral("Sub-parts of %1 are formatted differently: %2.").arg(p, formatSummary(group)), first));
        }
    }
}

void crossParentIssue(const std::vector<NumberedEntry> &entries, const QString &lead,
                      std::vector<SubmissionIssue> &issues)
{
    QSet<qint64> parents;
    for (const NumberedEntry &entry : entries)
        parents.insert(entry.majors.front());
    // With a single parent subPartIssues has already compared these entries. Two parents also
    // prove that the list is not empty, which front() below relies on.
    if (parents.size() >= 2 && formatsDiffer(entries)) {
        issues.push_back(issue(Kind::headingFormat, Severity::info, lead + formatSummary(entries) + u'.',
                               entries.front().block->index));
    }
}

} // namespace

// Reports each occurrence separately, so a placeholder used twice in a paragraph gives two issues.
// Within a block the bracketed ones come first, whatever their place in the text.
std::vector<SubmissionIssue> placeholderIssues(const PaperOutline &outline)
{
    std::vector<SubmissionIssue> issues;
    for (const Block &block : outline.blocks) {
        QStringList found;
        auto bracketed = PaperCheckPattern::bracketPlaceholder().regex.globalMatch(block.text);
        while (bracketed.hasNext())
            found.append(bracketed.next().captured(0));
        auto bare = PaperCheckPattern::barePlaceholder().regex.globalMatch(block.text);
        while (bare.hasNext()) {
            const auto match = bare.next();
            // Only matches that begin with "XX" can be numerals, so the neighbouring words are not
            // asked about for the others.
            if (match.captured(0).startsWith(QStringLiteral("XX")) &&
                detail::isNumeralContext(block.text, match.capturedStart(0), match.capturedEnd(0)))
                continue;
            found.append(match.captured(0));
        }
        if (found.isEmpty())
            continue;
        // A note is named by its label, which the writer can see, but the issue still carries the
        // block's index like the others.
        const QString place = block.is(Block::Kind::noteDefinition)
            ? QStringLiteral("in note ") + block.kind.label
            : QStringLiteral("in ") + PaperCheckRowText::paragraphSign(block.index);
        for (const QString &text : found) {
            issues.push_back(issue(Kind::placeholder, Severity::problem,
                                   QStringLiteral("Placeholder “%1” left %2.").arg(text, place), block.index));
        }
    }
    return issues;
}

std::vector<SubmissionIssue> headingNumberingIssues(const PaperOutline &outline)
{
    std::vector<NumberedEntry> entries;
    for (const Block &block : outline.blocks) {
        if (auto entry = numberedEntry(block))
            entries.push_back(std::move(*entry));
    }
    std::vector<SubmissionIssue> issues;
    if (entries.empty())
        return issues;

    std::vector<NumberedEntry> mains;
    std::vector<NumberedEntry> lettered;
    std::vector<NumberedEntry> letteredHeadings;
    std::vector<NumberedEntry> letteredRunIns;
    for (const NumberedEntry &entry : entries) {
        // An entry without a letter is checked only if it is a heading; a run-in head with a plain
        // number enters none of the groups.
        if (!entry.letter) {
            if (!entry.isRunIn())
                mains.push_back(entry);
            continue;
        }
        lettered.push_back(entry);
        (entry.isRunIn() ? letteredRunIns : letteredHeadings).push_back(entry);
    }
    // The order of these calls is the order of the issues returned. Both functions accept an empty
    // list, but the format check below needs its own test because it reads mains.front().
    mainHeadingIssues(mains, issues);
    subPartIssues(lettered, issues);
    if (!mains.empty() && formatsDiffer(mains)) {
        issues.push_back(
            issue(Kind::headingFormat, Severity::info,
                  QStringLiteral("Numbered headings are formatted differently: ") + formatSummary(mains) + u'.',
                  mains.front().block->index));
    }
    crossParentIssue(letteredHeadings, QStringLiteral("Lettered headings are formatted differently: "), issues);
    crossParentIssue(letteredRunIns, QStringLiteral("Run-in labels are formatted differently: "), issues);
    return issues;
}

} // namespace PaperCheck

} // namespace scrivet
