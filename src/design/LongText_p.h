#pragma once

#include <QtGlobal>

namespace scrivet::detail {

// Where a page of a long text lies in the text: its start, its length, how
// many paragraphs it holds, the index of its first paragraph and whether that
// one began on the page before, and whether a line break (belonging to no
// page) follows it or its last paragraph goes on in the next page.
struct LongTextPageBounds {
    qsizetype from = 0;
    qsizetype length = 0;
    qsizetype paragraphs = 1;
    qsizetype firstParagraph = 0;
    bool goesOn = false;
    bool breakAfter = false;
};

} // namespace scrivet::detail
