#pragma once

#include <QByteArray>
#include <vector>

namespace scrivet {

// Byte-range replacements and insertions over one XML part, applied in one
// forward pass so that every byte outside the edited ranges is copied as it
// was.
class XMLByteEditor {
public:
    // A half-open range of byte offsets in the original bytes; an empty
    // range is an insertion point.
    struct Range {
        qsizetype lower = 0;
        qsizetype upper = 0;
    };

    void replace(Range range, const QByteArray &bytes);
    void insert(qsizetype offset, const QByteArray &bytes);
    bool isEmpty() const { return m_edits.empty(); }

    // Insertions at one offset land in the order they were recorded and
    // before a replacement starting there; overlapping replacements are all
    // written, in order, and the bytes under either are dropped once.
    // Ranges outside the original are clamped to it.
    QByteArray apply(const QByteArray &original) const;

private:
    struct Edit {
        Range range;
        QByteArray replacement;
        qsizetype order = 0;
    };
    std::vector<Edit> m_edits;
};

} // namespace scrivet
