/*
 * Compares two readings of one Word original, index by index, to recognise a draft stored in the
 * earlier form and to rewrite it. The constructor fills two parallel lists, or leaves both empty
 * when the readings differ in structure. Note numbers are set aside in the comparisons, so a
 * renumbered draft still matches. Conversion does not itself test whether the draft is in the
 * earlier form.
 */
#include "word/reader/EarlierImportDraft.h"

#include "design/core/ManuscriptMarkup.h"
#include "library/diff/ParagraphDiff.h"
#include "word/markdown/DocxMarkdown.h"
#include "word/reader/DocxReader.h"

#include <QSet>

namespace scrivet {

namespace {

// The paragraphs a reading puts in the draft: every block's text, then
// "[^n]: " and each note's text.
QStringList draftParagraphs(const ImportedDocument &document)
{
    // Definitions must follow all the blocks: isEarlierForm finds them by counting back from the
    // end.
    QStringList paragraphs;
    paragraphs.reserve(document.blocks.size() + document.notes.size());
    for (const ImportedBlock &block : document.blocks)
        paragraphs.append(block.markdown);
    for (const ImportedNote &note : document.notes)
        paragraphs.append(QStringLiteral("[^%1]: ").arg(note.number) + note.markdown);
    return paragraphs;
}

// Text is not compared, only what lets index i mean the same block or note in both readings. Kind
// includes the heading level and the table's rows and columns.
bool sameStructure(const ImportedDocument &a, const ImportedDocument &b)
{
    if (a.blocks.size() != b.blocks.size() || a.notes.size() != b.notes.size())
        return false;
    for (qsizetype i = 0; i < a.blocks.size(); ++i) {
        if (a.blocks.at(i).sourceIndex != b.blocks.at(i).sourceIndex || a.blocks.at(i).kind != b.blocks.at(i).kind)
            return false;
    }
    for (qsizetype i = 0; i < a.notes.size(); ++i) {
        const ImportedNote &x = a.notes.at(i);
        const ImportedNote &y = b.notes.at(i);
        if (x.number != y.number || x.kind != y.kind || x.sourceID != y.sourceID)
            return false;
    }
    return true;
}

QStringList withoutNoteNumbers(const QStringList &paragraphs)
{
    QStringList neutral;
    neutral.reserve(paragraphs.size());
    for (const QString &paragraph : paragraphs)
        neutral.append(DocxMarkdown::withoutNoteNumbers(paragraph));
    return neutral;
}

} // namespace

EarlierImportDraft::EarlierImportDraft(const QByteArray &original)
    : EarlierImportDraft(DocxReader::read(original, QStringLiteral("the original"), ImportForm::beforeLiteralEscapes),
                         DocxReader::read(original, QStringLiteral("the original")))
{
}

EarlierImportDraft::EarlierImportDraft(const ImportedDocument &earlier, const ImportedDocument &current)
{
    if (!sameStructure(earlier, current))
        return;
    // Reached only for matching structures, so both lists have the same length and share indexes.
    m_earlier = draftParagraphs(earlier);
    m_current = draftParagraphs(current);
    m_notes = current.notes.size();
}

bool EarlierImportDraft::isEarlierForm(const QStringList &paragraphs) const
{
    QSet<QString> blocks;
    QSet<QString> definitions;
    for (const QString &paragraph : paragraphs) {
        if (auto definition = DocxMarkdown::noteDefinition(paragraph))
            definitions.insert(std::move(definition->text));
        else
            blocks.insert(DocxMarkdown::withoutNoteNumbers(paragraph));
    }
    // With five blocks and two notes, firstNote is 7 - 2 = 5, so indexes 5 and 6 are looked up as
    // definitions. Dereferencing the parsed definition relies on the prefix draftParagraphs
    // writes.
    const qsizetype firstNote = m_earlier.size() - m_notes;
    const auto drafted = [&](qsizetype i, const QString &reading) {
        return i < firstNote ? blocks.contains(DocxMarkdown::withoutNoteNumbers(reading))
                             : definitions.contains(DocxMarkdown::noteDefinition(reading)->text);
    };
    qsizetype earlierOnly = 0;
    qsizetype current = 0;
    for (qsizetype i = 0; i < m_earlier.size(); ++i) {
        if (m_earlier.at(i) == m_current.at(i))
            continue;
        // The current reading is tested first, so a paragraph whose two readings both stand in the
        // draft counts as current.
        if (drafted(i, m_current.at(i)))
            ++current;
        else if (drafted(i, m_earlier.at(i)))
            ++earlierOnly;
    }
    // A tie is not enough: 3 against 2 is the earlier form, 2 against 2 is not, nor is a draft
    // with no matches.
    return earlierOnly > current;
}

QStringList EarlierImportDraft::currentForm(const QStringList &paragraphs, Edits edits) const
{
    QStringList brought;
    if (edits == Edits::current) {
        brought = paragraphs;
    } else {
        brought.reserve(paragraphs.size());
        for (const QString &paragraph : paragraphs)
            brought.append(ManuscriptMarkup::escapingUnescapedBlock(paragraph));
    }
    // Both neutral lists keep the order and length of their sources, so the aligned indexes also
    // apply to m_earlier, `paragraphs` and `brought`.
    const QStringList earlier = withoutNoteNumbers(m_earlier);
    const QStringList drafted = withoutNoteNumbers(paragraphs);
    for (const ParagraphDiff::AlignedPair &pair : ParagraphDiff::align(earlier, drafted)) {
        if (pair.kind != ParagraphDiff::HunkKind::identical || !pair.leftIndex || !pair.rightIndex)
            continue;
        const qsizetype from = *pair.leftIndex;
        const qsizetype to = *pair.rightIndex;
        // Being paired as identical does not suffice; the text must match exactly before an edited
        // paragraph could be replaced.
        if (drafted.at(to) != earlier.at(from))
            continue;
        // When both readings agree, the draft's own paragraph is put back, undoing any escaping
        // applied above. Otherwise the current reading is used, and a reference the draft numbers
        // 4 where the import had 3 stays 4.
        brought[to] = m_earlier.at(from) == m_current.at(from)
            ? paragraphs.at(to)
            : DocxMarkdown::withNoteNumbersOf(m_current.at(from), paragraphs.at(to));
    }
    return brought;
}

} // namespace scrivet
