#pragma once

#include <QString>
#include <QStringView>
#include <optional>
#include <utility>

// The escapes of a draft's text. A backslash before one of the characters
// the draft's markup is made of ("\", "*", "[", "#", ">" or "|") makes it
// that plain character. The Word import writes them so that imported text
// keeps its characters; what shows a draft as the writer reads it undoes
// them.
namespace scrivet::draftEscapes {

// Whether a backslash before `unit` makes it plain.
bool isEscapable(QChar unit);

// Literal text with the inline markers escaped: a backslash before every
// "\" and "*" and before a "[" that opens "[^", so that the text reads back
// as the same characters, none of them emphasis or a note reference.
QString escapingInlineMarkers(QStringView text);

// A paragraph's text with a leading "#", ">", "|" or "[^" escaped, so that
// text that merely looks like a heading, quotation, table or note
// definition stays a plain paragraph.
QString escapingLeadingMarker(QString paragraph);

// The characters a draft's text stands for: every escape gives its
// character, and the characters of `dropped` that no backslash escapes
// (markup) are left out.
QString unescaped(QStringView text, QStringView dropped = {});

// Where a quoted passage stands in a draft's text, as a start and a length in
// `text`: the quote as it stands there, else the characters it quotes among
// those the text stands for (every escape undone), the range then taking in
// their escapes. A model that was sent the stored text may quote either.
// None for an empty quote or one not found.
std::optional<std::pair<qsizetype, qsizetype>> quoteRange(QStringView text, QStringView quote);

} // namespace scrivet::draftEscapes
