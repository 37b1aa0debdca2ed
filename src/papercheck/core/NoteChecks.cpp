/*
 * Finds notes whose markers and definitions do not pair up, and shows which notes support each
 * section. For the first job it collects references, then definitions, compares the two both ways
 * and finally looks for gaps in the numbering; the issues come out in that order. For the second
 * it goes through each section's own blocks, gathering their notes and the long prose blocks that
 * have none. Both jobs only read the outline and report places as block indexes.
 */
#include "papercheck/core/PaperCheck.h"

#include "core/DraftEscapes.h"
#include "core/Text.h"
#include "papercheck/core/PaperCheckRowText.h"
#include "papercheck/core/PaperCheck_p.h"

#include <QHash>

namespace scrivet {

namespace detail {

QString preview(const QString &text)
{
    QString cleaned = draftEscapes::unescaped(text, u"*");
    cleaned.replace(u'\n', u' ');
    // Characters are grapheme clusters: the cut never splits one.
    if (cleaned.size() <= 70 || text::graphemeCount(cleaned) <= 70)
        return cleaned;
    QString cut = text::graphemePrefix(cleaned, 70);
    // Going back to the last space avoids ending on half a word. A text with no space in its first
    // 70 characters is cut right there.
    const qsizetype blank = cut.lastIndexOf(u' ');
    if (blank >= 0)
        cut.truncate(blank);
    return cut + QStringLiteral("…");
}

} // namespace detail

namespace PaperCheck {

namespace {

using Block = PaperOutline::Block;
using Kind = SubmissionIssue::Kind;
using Severity = SubmissionIssue::Severity;

void numberingGap(const QStringList &labels, std::vector<SubmissionIssue> &issues)
{
    if (labels.isEmpty())
        return;
    QSet<qint64> numbers;
    for (const QString &label : labels) {
        const auto number = detail::wholeNumber(label);
        if (!number)
            return; // a label that is no whole number (or overflows) turns the check off
        numbers.insert(*number);
    }
    // With the labels 1, 2 and 5 the limit is 5 / 2 = 2, which the missing 3 and 4 just meet, so
    // both are listed. With 1 and 9 seven numbers are missing against a limit of 4, and nothing is
    // reported.
    const qint64 highest = *std::max_element(numbers.begin(), numbers.end());
    if (highest < 1)
        return;
    // The missing count comes from the labels present; only a gap of at most
    // half the highest number is listed, so the list never outgrows them.
    const std::vector<qint64> missing = detail::missingNumbers(numbers, 1, highest, highest / 2);
    if (missing.empty())
        return;
    QStringList written;
    for (const qint64 n : missing)
        written.append(QString::number(n));
    issues.push_back({Kind::noteNumberingGap, Severity::warning,
                      QStringLiteral("Note numbers skip ") + written.join(QStringLiteral(", ")) + u'.', std::nullopt});
}

// Collects each note once, in the order of its first marker. Markers count from every kind of
// block, but only paragraphs and run-in paragraphs can be listed as unsupported, and only above 80
// words: a block of exactly 80 is not listed.
SectionSupport supportOfSection(const QString &title, int firstBlock, const std::vector<int> &blocks,
                                const PaperOutline &outline)
{
    SectionSupport support;
    support.title = title;
    support.paragraph = firstBlock;
    for (const int index : blocks) {
        const Block &block = outline.blocks[static_cast<size_t>(index)];
        for (const QString &marker : block.markers) {
            if (!support.notes.contains(marker))
                support.notes.append(marker);
        }
        const bool prose = block.is(Block::Kind::paragraph) || block.is(Block::Kind::runInParagraph);
        if (prose && block.markers.isEmpty() && block.words > 80)
            support.unsupported.push_back({block.index, block.words, detail::preview(block.text)});
    }
    return support;
}

// The blocks from the first up to, not including, the next heading block.
std::vector<int> ownBlocks(const std::vector<int> &blocks, const PaperOutline &outline)
{
    std::vector<int> own;
    for (size_t i = 0; i < blocks.size(); ++i) {
        // The first block is exempt because it is normally the section's own heading, which would
        // otherwise end the list at once.
        if (i > 0 && outline.blocks[static_cast<size_t>(blocks[i])].is(Block::Kind::heading))
            break;
        own.push_back(blocks[i]);
    }
    return own;
}

} // namespace

std::vector<SubmissionIssue> noteIssues(const PaperOutline &outline)
{
    std::vector<SubmissionIssue> issues;
    // The hash finds a label's first block, while the list beside it keeps the reading order that
    // a hash would lose. The set limits each label to one warning: a note marked in blocks 2, 5
    // and 9 is reported once, naming 2 and 5.
    QHash<QString, int> firstMarker;
    QStringList referenced;
    QSet<QString> reported;
    for (const Block &block : outline.blocks) {
        for (const QString &label : block.markers) {
            const auto first = firstMarker.constFind(label);
            if (first == firstMarker.cend()) {
                firstMarker.insert(label, block.index);
                referenced.append(label);
            } else if (!reported.contains(label)) {
                reported.insert(label);
                issues.push_back({Kind::duplicateNote, Severity::warning,
                                  QStringLiteral("Note %1 is referenced twice (%2 and %3). Each reference needs its "
                                                 "own note.")
                                      .arg(label, PaperCheckRowText::paragraphSign(*first),
                                           PaperCheckRowText::paragraphSign(block.index)),
                                  block.index});
            }
        }
    }

    QHash<QString, int> firstDefinition;
    QStringList defined;
    for (const Block &block : outline.blocks) {
        if (!block.is(Block::Kind::noteDefinition))
            continue;
        const QString &label = block.kind.label;
        const auto first = firstDefinition.constFind(label);
        if (first != firstDefinition.cend()) {
            // Unlike repeated references, every further definition is reported, each against the
            // first one: three definitions of a label give two problems.
            issues.push_back({Kind::duplicateNote, Severity::problem,
                              QStringLiteral("Note %1 is defined twice (%2 and %3).")
                                  .arg(label, PaperCheckRowText::paragraphSign(*first),
                                       PaperCheckRowText::paragraphSign(block.index)),
                              block.index});
            continue;
        }
        firstDefinition.insert(label, block.index);
        defined.append(label);
    }

    // Going through the ordered lists rather than the hashes keeps the issues in document order
    // from one call to the next.
    for (const QString &label : referenced) {
        if (firstDefinition.contains(label))
            continue;
        const int paragraph = firstMarker.value(label);
        issues.push_back({Kind::noteWithoutDefinition, Severity::problem,
                          QStringLiteral("Note %1 is marked in %2 but has no note text.")
                              .arg(label, PaperCheckRowText::paragraphSign(paragraph)),
                          paragraph});
    }
    for (const QString &label : defined) {
        if (firstMarker.contains(label))
            continue;
        issues.push_back({Kind::definitionWithoutNote, Severity::warning,
                          QStringLiteral("Note %1 has text but no marker in the body.").arg(label),
                          firstDefinition.value(label)});
    }

    // A number counts as present if it is either cited or defined. With 1 and 3 cited and 2 only
    // defined there is no gap, just the warning about the missing marker.
    QStringList labels = referenced;
    for (const QString &label : defined) {
        if (!firstMarker.contains(label))
            labels.append(label);
    }
    numberingGap(labels, issues);
    return issues;
}

std::vector<SectionSupport> sectionSupport(const PaperOutline &outline)
{
    std::vector<SectionSupport> map;
    QSet<int> openingBlocks;
    if (outline.opening) {
        const auto &opening = *outline.opening;
        map.push_back(supportOfSection(QStringLiteral("Opening"), opening.firstBlock,
                                       ownBlocks(opening.blocks, outline), outline));
        // Remembered so that a heading section starting inside the opening is not listed a second
        // time below.
        openingBlocks = QSet<int>(opening.blocks.begin(), opening.blocks.end());
    }
    for (const PaperOutline::Section &section : outline.sections) {
        // Sections of any other kind get no entry of their own.
        if (section.kind != PaperOutline::Section::Kind::heading || openingBlocks.contains(section.firstBlock))
            continue;
        map.push_back(
            supportOfSection(section.displayTitle(), section.firstBlock, ownBlocks(section.blocks, outline), outline));
    }
    return map;
}

} // namespace PaperCheck

} // namespace scrivet
