#pragma once

#include <QRegularExpression>

namespace scrivet {

// One constant expression of the paper checks, the outline and the redraft
// scope: compiled once, on first use, and kept for the life of the process.
// Every query runs over the whole string.
struct PaperCheckPattern {
    QRegularExpression regex;

    // The outline's heading blocks: the "#" marks and the text after them.
    static const PaperCheckPattern &heading();
    // A heading's number, its punctuation and its title (case-insensitive).
    static const PaperCheckPattern &numberedLabel();
    // An emphasised number and title that open a paragraph (case-insensitive).
    static const PaperCheckPattern &runInHead();
    // "[^label]" not followed by ":".
    static const PaperCheckPattern &noteReference();
    // "[^label]:" at the start of a paragraph.
    static const PaperCheckPattern &noteDefinition();
    // "[^label]:" and the white space after it.
    static const PaperCheckPattern &noteDefinitionPrefix();
    // "Ibid" opening a text, after white space, asterisks or underscores.
    static const PaperCheckPattern &ibid();
    // A parenthesis that ends in a year from 1500 to 2099.
    static const PaperCheckPattern &parentheticalYear();
    // A web address or a DOI link.
    static const PaperCheckPattern &url();
    // A comma or colon, an optional locator word, then a digit or roman numeral.
    static const PaperCheckPattern &locatorAfterParenthesis();
    // A locator word followed by a number anywhere.
    static const PaperCheckPattern &locator();
    // Text between single asterisks.
    static const PaperCheckPattern &italic();
    static const PaperCheckPattern &bracketPlaceholder();
    static const PaperCheckPattern &barePlaceholder();
    // A paragraph or range named with "¶".
    static const PaperCheckPattern &paragraphSign();
    // A paragraph or range named in words.
    static const PaperCheckPattern &paragraphWord();
    // A section named by number.
    static const PaperCheckPattern &sectionWord();
};

} // namespace scrivet
