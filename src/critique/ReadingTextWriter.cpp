/*
 * Turns a letter's blocks, each a paragraph with a heading flag, into formatted documents. For
 * paging, the blocks are flattened into one text with a line for each and a list of flags in the
 * same order. A page of that text is later split back into blocks, each finding its flag by
 * paragraph index, and written through a cursor. Line breaks inside a block travel as line
 * separators, because a newline marks the end of a paragraph.
 */
#include "critique/ReadingTextWriter.h"

#include "design/core/WorkerFont.h"
#include "papercheck/core/InlineMarkdown.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace scrivet {

// `headings` must follow the paragraphs of the joined text one for one, as headingsOf gives them.
ReadingTextWriter::ReadingTextWriter(const Look &look, QList<bool> headings)
    : m_look(look)
    , m_headings(std::move(headings))
{
}

void ReadingTextWriter::write(QTextCursor &cursor, const QList<ClosingLetterBlock> &paragraphs, const Look &look,
                              bool first)
{
    bool began = false;
    for (const ClosingLetterBlock &paragraph : paragraphs) {
        QTextBlockFormat format;
        format.setTopMargin(first ? 0 : (paragraph.isHeading ? look.headingGap : look.paragraphGap));
        format.setLineHeight(paragraph.isHeading ? 100 : look.lineGap,
                             paragraph.isHeading ? QTextBlockFormat::ProportionalHeight
                                                 : QTextBlockFormat::LineDistanceHeight);
        // An empty first paragraph leaves the cursor at the start. Without `began` the second
        // would take over its block, and the empty one would be lost.
        if (!began && cursor.atStart())
            cursor.setBlockFormat(format);
        else
            cursor.insertBlock(format);
        began = true;
        first = false;
        // Line breaks inside a paragraph stay line breaks, not new blocks.
        const auto insert = [&cursor](const QString &text, const QTextCharFormat &chars) {
            QString kept = text;
            kept.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(kept, chars);
        };
        QTextCharFormat plain;
        plain.setFont(paragraph.isHeading ? look.heading : look.body);
        plain.setForeground(look.color);
        // A heading is not read for emphasis, so its marks stay as written.
        if (paragraph.isHeading || !look.inlineMarkdown) {
            insert(paragraph.text, plain);
            continue;
        }
        for (const InlineMarkdown::Run &run : InlineMarkdown::runs(paragraph.text)) {
            QTextCharFormat chars = plain;
            if (run.code)
                chars.setFontFamilies({QStringLiteral("monospace")});
            // Set for every run, so it overrides an italic body font; the weight is touched only
            // for bold runs.
            chars.setFontItalic(run.italic);
            if (run.bold)
                chars.setFontWeight(QFont::Bold);
            insert(run.text, chars);
        }
    }
}

// Blocks "A" and "b\nc" give "A", a newline, "b", a line separator and "c": two lines for two
// paragraphs.
QString ReadingTextWriter::joinedText(const QList<ClosingLetterBlock> &paragraphs)
{
    qsizetype length = 0;
    for (const ClosingLetterBlock &paragraph : paragraphs)
        length += paragraph.text.size() + 1;
    QString text;
    text.reserve(length);
    for (const ClosingLetterBlock &paragraph : paragraphs) {
        if (&paragraph != paragraphs.constData())
            text += u'\n';
        // Only the part just added is searched, so the newlines between paragraphs survive.
        const qsizetype at = text.size();
        text += paragraph.text;
        for (qsizetype i = at; i < text.size(); ++i) {
            if (text[i] == u'\n')
                text[i] = QChar::LineSeparator;
        }
    }
    return text;
}

QList<bool> ReadingTextWriter::headingsOf(const QList<ClosingLetterBlock> &paragraphs)
{
    QList<bool> headings;
    headings.reserve(paragraphs.size());
    for (const ClosingLetterBlock &paragraph : paragraphs)
        headings.append(paragraph.isHeading);
    return headings;
}

QList<ClosingLetterBlock> ReadingTextWriter::paragraphsOf(const LongText::WrittenPage &page) const
{
    QList<ClosingLetterBlock> paragraphs;
    // Flags are counted from the page's first paragraph: if that is 3, two lines take flags 3 and
    // 4. Empty lines count too, and an index past the list reads as no heading.
    qsizetype index = page.firstParagraph;
    for (const QStringView line : page.text.tokenize(u'\n'))
        paragraphs.append({line.toString(), m_headings.value(index++)});
    return paragraphs;
}

// The font and color passed in are ignored, as the look holds both.
void ReadingTextWriter::write(QTextDocument &document, const LongText::WrittenPage &page, const QFont &,
                              const QColor &) const
{
    QTextCursor cursor(&document);
    // The first page and one going on with a paragraph begun on the page
    // before have no gap above.
    write(cursor, paragraphsOf(page), m_look, page.goesOn || page.firstParagraph == 0);
}

// Has to take the same branches as write, so that the text matches the characters the document
// shows, without the emphasis marks.
QString ReadingTextWriter::shownText(const LongText::WrittenPage &page) const
{
    QString text;
    text.reserve(page.text.size());
    bool first = true;
    for (const ClosingLetterBlock &paragraph : paragraphsOf(page)) {
        if (!first)
            text += u'\n';
        first = false;
        if (paragraph.isHeading || !m_look.inlineMarkdown) {
            text += paragraph.text;
            continue;
        }
        for (const InlineMarkdown::Run &run : InlineMarkdown::runs(paragraph.text))
            text += run.text;
    }
    // One character replaces one, so positions stay the same.
    return text.replace(QChar::LineSeparator, u'\n');
}

// Gives a separate writer with both fonts passed through workerFont; this one keeps its own.
std::shared_ptr<const LongText::Writer> ReadingTextWriter::forWorker() const
{
    Look look = m_look;
    look.body = workerFont(m_look.body);
    look.heading = workerFont(m_look.heading);
    return std::make_shared<ReadingTextWriter>(look, m_headings);
}

} // namespace scrivet
