#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>
#include <vector>

namespace scrivet {

// Lays a brief's text out for reading: headings with a level, lists, tables,
// page breaks and paragraphs, and the outline of the headings. Pure; any
// thread.
class BriefTextLayout {
public:
    BriefTextLayout() = delete;

    struct ListItem {
        qint64 level = 0;
        QString marker;
        QString text;
        friend bool operator==(const ListItem &, const ListItem &) = default;
    };

    struct Block {
        struct Heading {
            qint64 level = 1;
            friend bool operator==(const Heading &, const Heading &) = default;
        };
        struct List {
            std::vector<ListItem> items;
            friend bool operator==(const List &, const List &) = default;
        };
        struct Table {
            std::vector<QStringList> rows;
            friend bool operator==(const Table &, const Table &) = default;
        };
        struct PageBreak {
            qint64 page = 2;
            friend bool operator==(const PageBreak &, const PageBreak &) = default;
        };
        struct Paragraph {
            friend bool operator==(const Paragraph &, const Paragraph &) = default;
        };
        using Kind = std::variant<Heading, List, Table, PageBreak, Paragraph>;

        qint64 id = 0;
        Kind kind;
        QString text;
        friend bool operator==(const Block &, const Block &) = default;
    };

    struct OutlineEntry {
        qint64 blockID = 0;
        qint64 level = 1;
        QString title;
        friend bool operator==(const OutlineEntry &, const OutlineEntry &) = default;
    };

    struct MarkdownHeading {
        qint64 level = 1;
        QString title;
        friend bool operator==(const MarkdownHeading &, const MarkdownHeading &) = default;
    };

    static std::vector<Block> blocks(const QString &text);
    static std::vector<OutlineEntry> outline(const std::vector<Block> &blocks);
    static QStringList paragraphChunks(const QString &pageText);
    // Every maximal run of lines that are not blank (empty after trimming
    // spaces and tabs), in order; blank lines belong to no run.
    static QList<QStringList> splitAtBlankLines(const QStringList &lines);
    static Block classifyChunk(qint64 id, const QString &chunk);
    static std::optional<MarkdownHeading> markdownHeading(const QString &line);
    // 1, 2 or 3 for a line that reads as a heading by its form.
    static std::optional<qint64> headingLevel(const QString &line);
    // None for a separator row ("|---|:-:|").
    static std::optional<QStringList> tableCells(const QString &line);
    static std::vector<QStringList> tableRows(const QStringList &lines);
};

} // namespace scrivet
