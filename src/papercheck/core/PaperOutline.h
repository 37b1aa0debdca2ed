#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// A paper read without a model: its paragraphs as typed blocks with their
// words and note markers, the labels of its headings and run-in heads, the
// sections they open, the opening before the first numbered heading, and the
// body's word count. A pure function of the text.
struct PaperOutline {
    // The parsed number and title of a heading or run-in head.
    struct Label {
        std::optional<QString> key; // the normalised number, such as "2.1" or "3&4"
        std::optional<QString> rawNumber; // the number as written
        QString title;
        QString numberPunctuation; // ".", ")", ":" or empty
        QString emphasis; // "**", "*" or "_" for a run-in head; empty for a heading

        friend bool operator==(const Label &, const Label &) = default;
    };

    struct Block {
        struct Kind {
            enum Case { heading, noteDefinition, title, runInParagraph, table, paragraph };
            Case kind = paragraph;
            int level = 0; // heading
            QString label; // noteDefinition

            friend bool operator==(const Kind &, const Kind &) = default;
        };

        int index = 0;
        QString text;
        Kind kind;
        qsizetype words = 0;
        QStringList markers;
        std::optional<Label> label;
        qsizetype labelWords = 0;

        bool is(Kind::Case c) const { return kind.kind == c; }
        // The words that belong to the text under the label, never below 0.
        qsizetype wordsWithoutLabel() const { return std::max<qsizetype>(words - labelWords, 0); }

        friend bool operator==(const Block &, const Block &) = default;
    };

    struct Section {
        enum class Kind { heading, opening, runIn };
        Kind kind = Kind::heading;
        int level = 0; // heading
        std::optional<QString> key;
        std::optional<QString> number;
        QString title;
        int firstBlock = 0;
        std::vector<int> blocks;
        qsizetype words = 0;
        int rank = 0;

        // "Opening", else the number (or key) and ". " and the title, the
        // number or key alone without a title, the title alone without either.
        QString displayTitle() const;

        friend bool operator==(const Section &, const Section &) = default;
    };

    std::vector<Block> blocks;
    std::vector<Section> sections;
    std::optional<Section> opening;
    qsizetype bodyWordCount = 0;

    PaperOutline() = default;
    explicit PaperOutline(const QString &body);

    // The paragraphs of a text: "\r\n" made "\n", split at every "\n\n",
    // each piece trimmed, empty pieces dropped. Positions are the paragraph
    // numbers of every paper check.
    static QStringList splitParagraphs(const QString &text);

    // A section number or name as a key: lower case, "section ", "part ",
    // "step " and "§" dropped, joiners made "&", blanks and closing
    // punctuation removed.
    static QString normalizedKey(const QString &text);

    friend bool operator==(const PaperOutline &, const PaperOutline &) = default;
};

} // namespace scrivet
