#pragma once

#include "composition/text/ParagraphPieces_p.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace scrivet {

// A draft split into its paragraphs as text::splitIntoParagraphs splits it,
// kept from one text to the next: a new text is compared with the last one
// and only the stretch that changed is split again. The paragraphs outside
// it are the same strings as before, so a caller that gave them its own
// copies (`adopt`) compares them with those at once.
class ParagraphSplit {
public:
    // Splits `text`, again only where it differs from the last text.
    void follow(const QString &text);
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

    QString m_text;
    std::vector<Piece> m_pieces;
    qsizetype m_lastResplit = 0;
};

} // namespace scrivet
