#pragma once

#include <QByteArray>
#include <QStringList>

namespace scrivet {

// The two readings of a Word original, paragraph by paragraph: as an import
// before literal escapes stored it (ImportForm::beforeLiteralEscapes) and as
// the import reads it now. A draft that import stored is brought to the
// current reading with them, so that the writer sees and edits the
// document's characters.
class EarlierImportDraft {
public:
    // Reads `original` both ways. Throws DocxReader::ReadError. When the two
    // readings do not keep the same blocks and notes, nothing reads
    // differently and the draft is never taken for an earlier one.
    explicit EarlierImportDraft(const QByteArray &original);

    // Whether `paragraphs` were stored by the earlier import: of the blocks
    // and note definitions that read differently, more stand in the draft
    // in their earlier reading alone than in their current one.
    bool isEarlierForm(const QStringList &paragraphs) const;

    // `paragraphs` with each one that still equals the earlier reading of
    // the block or note definition it aligns with given its current reading;
    // a paragraph the writer changed since stays as it is.
    QStringList currentForm(const QStringList &paragraphs) const;

private:
    // The body's blocks, then one definition per note, in both readings;
    // the same length.
    QStringList m_earlier;
    QStringList m_current;
};

} // namespace scrivet
