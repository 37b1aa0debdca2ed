#pragma once

#include "word/reader/DocxStyleSheet.h"
#include "word/reader/ImportedNote.h"
#include "word/reader/SourceElement.h"
#include "word/reader/WordXmlParser.h"

#include <QHash>
#include <QStringList>
#include <vector>

namespace scrivet {

// Reads the body of "word/document.xml", or the notes of a note part, into
// paragraphs and tables. Tracked changes read as accepted (deleted and
// moved-away content, deleted table rows and old properties are dropped),
// field codes and content-control properties are ignored, drawings and
// equations become placeholders, note references become note keys
// ("footnote:2"). One parser serves one part.
class WordContentParser final : public WordXmlHandler {
public:
    struct Mode {
        bool notes = false;
        ImportedNote::Kind kind = ImportedNote::Kind::footnote;
        static Mode document() { return {}; }
        static Mode notesOf(ImportedNote::Kind kind) { return {true, kind}; }
    };

    WordContentParser(Mode mode, const DocxStyleSheet &styles);

    // Runs the parser over one part; false when it is not well-formed.
    bool parse(const QByteArray &bytes);

    std::vector<SourceElement> &elements() { return m_elements; }
    QHash<QString, QList<ParsedParagraph>> &notes() { return m_notes; }
    const QStringList &noteOrder() const { return m_noteOrder; }
    int figureCount() const { return m_figureCount; }
    int equationCount() const { return m_equationCount; }
    bool sawTrackedChanges() const { return m_sawTrackedChanges; }

    void startElement(QStringView qualifiedName, const QXmlStreamAttributes &attributes) override;
    void endElement(QStringView qualifiedName) override;
    void characters(QStringView text) override;

private:
    QStringView ancestor(qsizetype generation) const;
    void skip() { m_skipDepth = m_stack.size(); }
    void appendText(QStringView text);
    void addPlaceholder(const QString &text);
    void markPageBreak();
    bool effective(std::optional<bool> run, std::optional<bool> DocxStyleSheet::Style::*property) const;
    void closeParagraph();

    Mode m_mode;
    const DocxStyleSheet &m_styles;
    std::vector<SourceElement> m_elements;
    QHash<QString, QList<ParsedParagraph>> m_notes;
    QStringList m_noteOrder;
    int m_figureCount = 0;
    int m_equationCount = 0;
    bool m_sawTrackedChanges = false;
    QStringList m_stack;
    std::optional<qsizetype> m_skipDepth;
    std::optional<ParsedParagraph> m_paragraph;
    bool m_inText = false;
    std::optional<bool> m_runBold;
    std::optional<bool> m_runItalic;
    std::optional<QString> m_runStyle;
    int m_tableDepth = 0;
    ParsedTable m_table;
    // The outer table's open row carries a deletion mark.
    bool m_rowDeleted = false;
    std::optional<QString> m_noteKey;
    QList<ParsedParagraph> m_noteParagraphs;
};

} // namespace scrivet
