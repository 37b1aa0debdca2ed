#pragma once

#include "composition/text/ParagraphPieces_p.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// A draft split into its paragraphs as text::splitIntoParagraphs splits it,
// kept from one text to the next: told where a new text differs from the
// last one, only that stretch is split again. The paragraphs outside it are
// the same strings as before, so a caller that gave them its own copies
// (`adopt`) compares them with those at once. No copy of the text is kept:
// a text changed in place after it is followed costs no copy of it.
class ParagraphSplit {
public:
    // Splits `text`, again only where `changed` (from the last text) says
    // it differs; all of it when that is not known.
    void follow(QStringView text, const std::optional<text::ChangedStretch> &changed);
    // The paragraphs of the last text, in order.
    QStringList paragraphs() const;
    // Takes `paragraphs` (equal to `paragraphs()`, in order) as the strings
    // to hand out from now on.
    void adopt(const QStringList &paragraphs);
    // How many paragraphs the last `follow` had to make afresh.
    qsizetype lastResplit() const { return m_lastResplit; }

private:
    // Each piece's paragraph: its text trimmed, empty when nothing is left.
    using Piece = text::detail::ParagraphPiece<QString>;

    qsizetype m_length = 0;
    std::vector<Piece> m_pieces;
    qsizetype m_lastResplit = 0;
};

} // namespace scrivet
