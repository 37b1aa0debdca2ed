#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace scrivet {

// What the brief import reads of a Word document: the lines set apart before
// the body, the blocks in document order and the notes. The Word reader's
// own document is turned into this by the reading it is given through
// WordBriefReading.
struct BriefWordDocument {
    struct ListMarker {
        enum class Format { bullet, decimal, lowerLetter, upperLetter };
        qint64 level = 0;
        Format format = Format::bullet;
        qint64 ordinal = 1;

        // "- ", "3. ", "c. " or "C. "; the level does not change it.
        QString text() const;
        friend bool operator==(const ListMarker &, const ListMarker &) = default;
    };

    struct Block {
        enum class Kind { heading, table, paragraph };
        Kind kind = Kind::paragraph;
        // The heading's level; unused for other kinds.
        qint64 level = 0;
        QString markdown;
        std::optional<ListMarker> list;
        friend bool operator==(const Block &, const Block &) = default;
    };

    struct Note {
        qint64 number = 0;
        QString markdown;
        friend bool operator==(const Note &, const Note &) = default;
    };

    QStringList frontMatter;
    std::vector<Block> blocks;
    std::vector<Note> notes;
};

} // namespace scrivet
