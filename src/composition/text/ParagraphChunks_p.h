#pragma once

#include <QStringView>

namespace scrivet::text::detail {

// Walks the pieces of `text` cut at every "\n\n" (left to right, without
// overlap), untrimmed, each with its UTF-16 start; `visit` returns false to
// stop. The one walk behind the caret's paragraph and a paragraph's range.
template <typename Visit>
void forEachParagraphChunk(QStringView text, Visit visit)
{
    qsizetype position = 0;
    while (true) {
        qsizetype end = text.indexOf(u"\n\n", position);
        const bool last = end < 0;
        if (last)
            end = text.size();
        if (!visit(text.mid(position, end - position), position) || last)
            return;
        position = end + 2;
    }
}

} // namespace scrivet::text::detail
