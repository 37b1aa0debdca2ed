#pragma once

#include "word/reader/DocxStyleSheet.h"
#include "word/reader/ImportForm.h"
#include "word/reader/ImportedDocument.h"
#include "word/reader/Numbering.h"
#include "word/reader/SourceElement.h"

#include <QHash>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

namespace scrivet {

// Turns the parsed body, styles, notes and numbering of a Word document into
// an ImportedDocument: decides headings and their levels, where the front
// matter ends, how list items are numbered, how emphasis and tables are
// written in the draft dialect, and how notes are numbered (in order of
// first reference, footnotes and endnotes in one sequence).
class DocumentAssembler {
public:
    struct HeadingCandidate {
        int level = 0;
        bool fromStyle = false;
        bool numbered = false;
        bool operator==(const HeadingCandidate &) const = default;
    };

    DocumentAssembler(std::vector<SourceElement> elements, DocxStyleSheet styles,
                      QHash<QString, QList<ParsedParagraph>> notes, Numbering numbering,
                      ImportForm form = ImportForm::current);

    // Builds the document once; the body elements are consumed on the way so
    // that a long document is not held twice.
    ImportedDocument assemble();

    // Note key → number, filled by assemble().
    const QHash<QString, int> &noteNumbers() const { return m_noteNumbers; }
    const QStringList &noteSequence() const { return m_noteSequence; }

    // The heading level a paragraph style gives: "Title" is 1, "heading N" is
    // N + 1 up to "heading 4", 6 beyond.
    static std::optional<int> styleHeadingLevel(const DocxStyleSheet &styles, const std::optional<QString> &styleID);
    // 3 for "2.1" or "2a.", 2 for "2. " or "1 & 2.", else nothing.
    static std::optional<int> numberedHeadingLevel(const QString &text);
    static std::optional<HeadingCandidate> headingCandidate(const DocxStyleSheet &styles,
                                                            const ParsedParagraph &paragraph);

private:
    int frontMatterEnd(const std::vector<std::optional<HeadingCandidate>> &candidates) const;
    std::optional<ImportedBlock::ListMarker> listMarker(const ParsedParagraph &paragraph);
    std::optional<QString> noteMarker(const QString &key);
    QString renderInline(const QList<Segment> &segments, bool inNote);
    // Whether the first segment that shows anything is running text.
    bool opensWithText(const QList<Segment> &segments) const;
    QString headingText(const ParsedParagraph &paragraph);
    std::optional<ImportedBlock> renderTable(const ParsedTable &table, int sourceIndex);
    static QString frontMatterLine(const SourceElement &element);

    std::vector<SourceElement> m_elements;
    DocxStyleSheet m_styles;
    QHash<QString, QList<ParsedParagraph>> m_notes;
    Numbering m_numbering;
    QHash<QString, int> m_noteNumbers;
    QStringList m_noteSequence;
    QHash<QString, std::array<int, 9>> m_listCounters;
    ImportForm m_form = ImportForm::current;
};

} // namespace scrivet
