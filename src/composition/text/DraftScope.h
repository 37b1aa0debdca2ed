#pragma once

#include "composition/text/ParagraphRange.h"
#include "design/core/TextRange.h"

#include <QLocale>
#include <QString>
#include <optional>

namespace scrivet {

// The part of a draft that a redraft or a reading covers: a highlighted
// passage, a run of whole paragraphs (possibly a titled section), or the whole
// piece. Paragraph numbers are 1-based.
class DraftScope {
public:
    enum class Kind { passage, span, wholePiece };

    // A highlighted passage: its trimmed text, the first paragraph holding it
    // (absent when none does) and its word count.
    static DraftScope passage(QString text, std::optional<int> paragraph, qsizetype words);
    // A run of whole paragraphs, titled when it is a section.
    static DraftScope span(std::optional<QString> title, ParagraphRange paragraphs, qsizetype words);
    static DraftScope wholePiece(qsizetype words);

    Kind kind() const { return m_kind; }
    // passage: the trimmed highlighted text; empty otherwise.
    const QString &text() const { return m_text; }
    // passage: the paragraph that holds the text, when one does.
    std::optional<int> paragraph() const { return m_paragraph; }
    // span: the section's display title, absent for a bare run.
    const std::optional<QString> &title() const { return m_title; }
    // span: the paragraphs; {1, 1} otherwise.
    ParagraphRange paragraphs() const { return m_paragraphs; }
    qsizetype words() const { return m_words; }

    // The scope as a phrase for the writer, such as "the whole piece (1,204
    // words)" or "2.1. Methods (¶4–¶9, 812 words)", the count grouped the
    // way `locale` writes numbers.
    QString summary(const QLocale &locale = QLocale()) const;

    friend bool operator==(const DraftScope &, const DraftScope &) = default;

private:
    DraftScope() = default;

    Kind m_kind = Kind::wholePiece;
    QString m_text;
    std::optional<int> m_paragraph;
    std::optional<QString> m_title;
    ParagraphRange m_paragraphs;
    qsizetype m_words = 0;
};

// "¶3" or "¶3–¶5": the one written form of a paragraph range. Writes the
// numbers it is given.
QString paragraphRangeLabel(ParagraphRange range);

// The span of the paragraph counted `index` (from 0, blank chunks skipped) in
// `text` cut at every "\n\n", narrowed to the trimmed `quote` when the quote
// occurs in it. Nothing for a negative index or one past the last paragraph.
std::optional<TextRange> paragraphTextRange(int index, const std::optional<QString> &quote, const QString &text);

} // namespace scrivet
