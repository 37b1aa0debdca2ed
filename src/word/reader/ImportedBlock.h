#pragma once

#include <QString>
#include <optional>

namespace scrivet {

// One block of an imported body: a heading, a table or a paragraph, with
// its text in the draft dialect and the index of the element it came from.
struct ImportedBlock {
    struct Kind {
        enum class Case { heading, table, paragraph };
        Case kind = Case::paragraph;
        int level = 0; // heading
        int rows = 0; // table
        int columns = 0; // table

        static Kind heading(int level) { return {Case::heading, level}; }
        static Kind table(int rows, int columns) { return {Case::table, 0, rows, columns}; }
        static Kind paragraph() { return {}; }
        bool operator==(const Kind &) const = default;
    };

    // The place of a paragraph in a Word list.
    struct ListMarker {
        enum class Format { bullet, decimal, lowerLetter, upperLetter };
        int level = 0;
        Format format = Format::bullet;
        int ordinal = 1;

        // "- ", "3. ", "c. ", "C. ": the printed marker.
        QString text() const;
        bool operator==(const ListMarker &) const = default;
    };

    Kind kind;
    QString markdown;
    int sourceIndex = 0;
    std::optional<ListMarker> list;

    bool operator==(const ImportedBlock &) const = default;
};

} // namespace scrivet
