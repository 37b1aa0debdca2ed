/*
 * Queues byte-range edits and splices them into a copy of the original in one pass. Recording an
 * edit changes no bytes, so all ranges refer to original offsets whatever was queued before. apply
 * works on its own copy of the queue and leaves the editor reusable.
 */
#include "word/xml/XMLByteEditor.h"

#include <algorithm>

namespace scrivet {

void XMLByteEditor::replace(Range range, const QByteArray &bytes)
{
    m_edits.push_back({range, bytes, qsizetype(m_edits.size())});
}

void XMLByteEditor::insert(qsizetype offset, const QByteArray &bytes)
{
    replace({offset, offset}, bytes);
}

QByteArray XMLByteEditor::apply(const QByteArray &original) const
{
    const qsizetype size = original.size();
    std::vector<Edit> edits = m_edits;
    for (Edit &edit : edits) {
        edit.range.lower = std::clamp<qsizetype>(edit.range.lower, 0, size);
        edit.range.upper = std::clamp<qsizetype>(edit.range.upper, edit.range.lower, size);
    }
    std::stable_sort(edits.begin(), edits.end(), [](const Edit &a, const Edit &b) {
        if (a.range.lower != b.range.lower)
            return a.range.lower < b.range.lower;
        const bool aInserts = a.range.lower == a.range.upper;
        const bool bInserts = b.range.lower == b.range.upper;
        if (aInserts != bInserts)
            return aInserts;
        return a.order < b.order;
    });

    QByteArray out;
    out.reserve(size + 4096);
    qsizetype cursor = 0;
    for (const Edit &edit : edits) {
        // The cursor never moves back. With edits over 2 to 6 and 4 to 8, the second copies
        // nothing from the original, adds its replacement and moves the cursor from 6 to 8.
        const qsizetype copyEnd = std::max(edit.range.lower, cursor);
        out.append(original.constData() + cursor, copyEnd - cursor);
        out.append(edit.replacement);
        cursor = std::max(copyEnd, edit.range.upper);
    }
    out.append(original.constData() + cursor, size - cursor);
    return out;
}

} // namespace scrivet
