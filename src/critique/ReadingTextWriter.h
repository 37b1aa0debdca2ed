#pragma once

#include "critique/core/CritiqueScreenText.h"
#include "design/LongText.h"

#include <QColor>
#include <QFont>
#include <QList>

class QTextCursor;

namespace scrivet {

// Writes a reading's text as the Critique room shows it: headings in their
// own face, paragraphs apart, and a letter's inline emphasis. As a
// `LongText::Writer` it writes the pages of the paragraphs joined by
// `joinedText`, knowing which of them are headings.
class ReadingTextWriter final : public LongText::Writer {
public:
    // How the paragraphs are written: headings in their own face, and the
    // inline emphasis of a letter read when `inlineMarkdown` is set (else the
    // text is plain). `paragraphGap` stands between paragraphs and
    // `headingGap` above a heading; a paragraph's lines are `lineGap` apart.
    struct Look {
        QFont body;
        QFont heading;
        QColor color;
        int paragraphGap = 12;
        int headingGap = 16;
        int lineGap = 4;
        bool inlineMarkdown = false;
    };

    // `headings`: whether each paragraph of the joined text is a heading.
    ReadingTextWriter(const Look &look, QList<bool> headings);

    // Writes `paragraphs` at `cursor` as the text shows them; `first` drops
    // the gap above the first of them.
    static void write(QTextCursor &cursor, const QList<ClosingLetterBlock> &paragraphs, const Look &look,
                      bool first = true);
    // The paragraphs as one text for a `LongText`: parted by line breaks,
    // the line breaks within a paragraph kept as line separators.
    static QString joinedText(const QList<ClosingLetterBlock> &paragraphs);
    static QList<bool> headingsOf(const QList<ClosingLetterBlock> &paragraphs);

    void write(QTextDocument &document, const LongText::WrittenPage &page, const QFont &font,
               const QColor &ink) const override;
    QString shownText(const LongText::WrittenPage &page) const override;
    std::shared_ptr<const LongText::Writer> forWorker() const override;

private:
    QList<ClosingLetterBlock> paragraphsOf(const LongText::WrittenPage &page) const;

    Look m_look;
    QList<bool> m_headings;
};

} // namespace scrivet
