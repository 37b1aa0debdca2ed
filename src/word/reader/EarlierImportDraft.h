#pragma once

#include <QByteArray>
#include <QStringList>

namespace scrivet {

struct ImportedDocument;

// The two readings of a Word original, paragraph by paragraph: as an import
// before literal escapes stored it (ImportForm::beforeLiteralEscapes) and as
// the import reads it now. A draft that import stored is known by them, and
// brought to the current reading, so that the writer sees, edits and exports
// the document's characters.
class EarlierImportDraft {
public:
    // Reads `original` both ways. Throws DocxReader::ReadError.
    explicit EarlierImportDraft(const QByteArray &original);
    // The two readings of one original. When they do not keep the same
    // blocks and notes, nothing reads differently and no draft is taken for
    // an earlier one.
    EarlierImportDraft(const ImportedDocument &earlier, const ImportedDocument &current);

    // Whether `paragraphs` (a draft's, note definitions included) were
    // stored by the earlier import: of the blocks and notes that read
    // differently, more stand in the draft in their earlier reading alone
    // than in their current one. A block is known whatever its notes are
    // numbered, a note by its definition's text.
    bool isEarlierForm(const QStringList &paragraphs) const;

    // How the paragraphs of a draft that are not the import's were written:
    // when a backslash was text, or in the current form (by this build).
    enum class Edits { earlier, current };

    // `paragraphs` of a draft the earlier import stored, in the current
    // form: each one that still equals the earlier reading of the block or
    // note definition it aligns with (its note numbers aside) takes the
    // current reading, with its own note numbers. Each other one, written
    // when a backslash was text, keeps the characters and emphasis that
    // showed then (ManuscriptMarkup::escapingUnescapedBlock); written in the
    // current form, it stays as it is.
    QStringList currentForm(const QStringList &paragraphs, Edits edits = Edits::earlier) const;

private:
    // The body's blocks, then one definition per note ("[^n]: text"), in
    // both readings; the same length. m_notes counts the definitions.
    QStringList m_earlier;
    QStringList m_current;
    qsizetype m_notes = 0;
};

} // namespace scrivet
