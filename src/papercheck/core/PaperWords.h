#pragma once

#include <QString>

namespace scrivet::PaperWords {

// The words of a draft's Markdown text: runs separated by lines that hold
// only white space are paragraphs; note definitions count nothing; with
// `dropWordCountLine` a closing "Word count:" paragraph (any case, asterisks
// ignored) counts nothing; a table counts the words of its cells, not its
// separator rows; prose leaves out note references, heading and quotation
// marks at line starts, omitted-figure and -equation markers and asterisks.
qsizetype wordCount(const QString &text, bool dropWordCountLine);

} // namespace scrivet::PaperWords
