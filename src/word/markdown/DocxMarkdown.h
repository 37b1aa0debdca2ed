#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace scrivet {

// The Markdown-like dialect a draft's body is kept in: paragraphs separated
// by blank lines, headings of one to six "#", pipe tables, note references
// "[^N]" and definitions "[^id]:", emphasis made of "*" runs, and a
// backslash before punctuation or a symbol to make it literal. Pure
// functions over text; nothing here fails.
class DocxMarkdown {
public:
    DocxMarkdown() = delete;

    // One styled piece of a paragraph.
    struct Piece {
        enum class Kind { text, note, placeholder };
        Kind kind = Kind::text;
        QString text; // text and placeholder
        bool bold = false;
        bool italic = false;
        int note = 0; // note

        static Piece plain(QString text, bool bold = false, bool italic = false)
        {
            return {Kind::text, std::move(text), bold, italic, 0};
        }
        static Piece noteReference(int number) { return {Kind::note, {}, false, false, number}; }
        static Piece placeholder(QString text) { return {Kind::placeholder, std::move(text), false, false, 0}; }
        bool operator==(const Piece &) const = default;
    };

    struct Heading {
        int level = 0;
        QString text;
        bool operator==(const Heading &) const = default;
    };

    // The paragraphs of a body in order: runs of lines separated by lines
    // that are empty or hold only horizontal white space, each run joined
    // with line feeds and trimmed; empty runs are dropped.
    static QStringList paragraphs(const QString &text);

    // Whether a paragraph begins "[^" + an id without spaces or "]" + "]:".
    static bool isNoteDefinition(QStringView paragraph);

    // A paragraph "[^N]: text" as the writers take a note's definition: its
    // number and its text trimmed, line breaks as spaces; none for any other
    // paragraph.
    struct NoteDefinition {
        int number = 0;
        QString text;
    };
    static std::optional<NoteDefinition> noteDefinition(const QString &paragraph);

    // `text` with every note reference, and text that looks like one, read
    // as "[^]": a paragraph is known whatever its notes are numbered.
    static QString withoutNoteNumbers(QString text);
    // `current` with the number of each of its note references (and of text
    // that looks like one) taken from the same place in `drafted`, a text
    // that is the same but for those numbers; `current` when they do not
    // pair up.
    static QString withNoteNumbersOf(const QString &current, const QString &drafted);

    // The words of a body. Note definitions never count; with
    // `dropWordCountLine` a closing "Word count: …" paragraph does not
    // either, and with `skipTitle` neither do paragraphs beginning "# ".
    static qsizetype wordCount(const QString &text, bool dropWordCountLine, bool skipTitle);
    // The runs of characters between white space, taking the text as it
    // stands.
    static qsizetype plainWordCount(QStringView text);
    // The words of one plain paragraph, markers, note references and
    // placeholders left out.
    static qsizetype textWordCount(QStringView paragraph);
    // The words of one table paragraph; separator rows count nothing and
    // cell boundaries separate words.
    static qsizetype tableWordCount(QStringView paragraph);

    // The cells of one table row as counted: at least one cell.
    static QStringList tableCells(QStringView row);
    // The cells of one table row as the writers take them; may be empty.
    static QStringList tableRowCells(QStringView row);
    // The rows of a table paragraph (separator row left out), or nothing when
    // the paragraph is not a table.
    static std::optional<QList<QStringList>> tableRows(const QString &paragraph);

    static std::optional<Heading> heading(QStringView line);

    static QList<Piece> pieces(QStringView paragraph);
    // The numbers of the note references of a paragraph, in order.
    static QList<int> noteNumbers(QStringView paragraph);

    // The placeholders that stand for content that was not imported.
    static QString figurePlaceholder() { return QStringLiteral("[figure omitted]"); }
    static QString equationPlaceholder() { return QStringLiteral("[equation omitted]"); }
};

} // namespace scrivet
