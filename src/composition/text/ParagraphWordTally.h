#pragma once

#include "composition/text/ParagraphPieces_p.h"

#include <QHash>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>
#include <vector>

namespace scrivet {

// The words of a draft as the sum of its paragraphs' counts, each paragraph
// counted once and kept by its text. A new count compares the text with the
// last one: only the paragraphs in the stretch that changed are looked at,
// and of those only the ones whose text was never counted are counted. The
// draft is cut at its blank lines ("\n\n"), which no word spans, so the sum
// equals a count of the whole text for any counter that treats white space
// as a separator. Told where the text changed (`count` with a stretch), the
// tally keeps no copy of the text: a text changed in place after it is
// counted costs no copy of it.
class ParagraphWordTally {
public:
    using Counter = std::function<qsizetype(QStringView)>;

    // Counts with text::splitIntoWords.
    ParagraphWordTally();
    explicit ParagraphWordTally(Counter counter);

    // The words of `text`, found changed by comparing it with the last text.
    qsizetype count(const QString &text);
    // The words of `text`, which differs from the last text only within
    // `changed`; all of it is looked at when that is not known.
    qsizetype count(QStringView text, const std::optional<text::ChangedStretch> &changed);
    // How many paragraphs the last count had to count afresh.
    qsizetype lastRecounted() const { return m_lastRecounted; }
    // The breaks ("\n\n") of the last text, which no paragraph's count holds.
    qsizetype breakCount() const { return m_pieces.empty() ? 0 : qsizetype(m_pieces.size()) - 1; }

private:
    // Each piece's payload is its words and its text, shared with its entry
    // among the counted texts.
    struct Counting {
        qsizetype words = 0;
        QString text;
    };
    using Piece = text::detail::ParagraphPiece<Counting>;
    struct Counted {
        qsizetype words = 0;
        // The pieces of the current text with this text.
        int uses = 0;
    };

    qsizetype recount(QStringView text, const std::optional<text::ChangedStretch> &changed);
    Counting countingOf(QStringView piece);
    void use(const QString &piece, int change);

    Counter m_counter;
    // The last text, when it was given to compare the next one with.
    QString m_text;
    qsizetype m_length = 0;
    std::vector<Piece> m_pieces;
    qsizetype m_total = 0;
    QHash<QString, Counted> m_counted;
    qsizetype m_lastRecounted = 0;
};

} // namespace scrivet
