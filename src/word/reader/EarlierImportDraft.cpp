#include "word/reader/EarlierImportDraft.h"

#include "library/diff/ParagraphDiff.h"
#include "word/reader/DocxReader.h"

#include <QSet>

namespace scrivet {

namespace {

// The paragraphs a reading puts in the draft: every block's text, then
// "[^n]: " and each note's text.
QStringList draftParagraphs(const ImportedDocument &document)
{
    QStringList paragraphs;
    paragraphs.reserve(document.blocks.size() + document.notes.size());
    for (const ImportedBlock &block : document.blocks)
        paragraphs.append(block.markdown);
    for (const ImportedNote &note : document.notes)
        paragraphs.append(QStringLiteral("[^%1]: ").arg(note.number) + note.markdown);
    return paragraphs;
}

bool sameStructure(const ImportedDocument &a, const ImportedDocument &b)
{
    if (a.blocks.size() != b.blocks.size() || a.notes.size() != b.notes.size())
        return false;
    for (qsizetype i = 0; i < a.blocks.size(); ++i) {
        if (a.blocks.at(i).sourceIndex != b.blocks.at(i).sourceIndex || a.blocks.at(i).kind != b.blocks.at(i).kind)
            return false;
    }
    for (qsizetype i = 0; i < a.notes.size(); ++i) {
        if (a.notes.at(i).number != b.notes.at(i).number || a.notes.at(i).sourceID != b.notes.at(i).sourceID)
            return false;
    }
    return true;
}

} // namespace

EarlierImportDraft::EarlierImportDraft(const QByteArray &original)
{
    const ImportedDocument earlier =
        DocxReader::read(original, QStringLiteral("the original"), ImportForm::beforeLiteralEscapes);
    const ImportedDocument current = DocxReader::read(original, QStringLiteral("the original"));
    if (!sameStructure(earlier, current))
        return;
    m_earlier = draftParagraphs(earlier);
    m_current = draftParagraphs(current);
}

bool EarlierImportDraft::isEarlierForm(const QStringList &paragraphs) const
{
    const QSet<QString> drafted(paragraphs.cbegin(), paragraphs.cend());
    qsizetype earlierOnly = 0;
    qsizetype current = 0;
    for (qsizetype i = 0; i < m_earlier.size(); ++i) {
        if (m_earlier.at(i) == m_current.at(i))
            continue;
        if (drafted.contains(m_current.at(i)))
            ++current;
        else if (drafted.contains(m_earlier.at(i)))
            ++earlierOnly;
    }
    return earlierOnly > current;
}

QStringList EarlierImportDraft::currentForm(const QStringList &paragraphs) const
{
    QStringList brought = paragraphs;
    for (const ParagraphDiff::AlignedPair &pair : ParagraphDiff::align(m_earlier, paragraphs)) {
        if (pair.kind != ParagraphDiff::HunkKind::identical || !pair.leftIndex || !pair.rightIndex)
            continue;
        const QString &earlier = m_earlier.at(*pair.leftIndex);
        if (paragraphs.at(*pair.rightIndex) == earlier && earlier != m_current.at(*pair.leftIndex))
            brought[*pair.rightIndex] = m_current.at(*pair.leftIndex);
    }
    return brought;
}

} // namespace scrivet
