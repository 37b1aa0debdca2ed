#pragma once

#include <QString>

namespace scrivet {

// A note of an imported document, numbered in order of first reference.
struct ImportedNote {
    enum class Kind { footnote, endnote };

    int number = 0;
    Kind kind = Kind::footnote;
    // The note's id in its note part.
    QString sourceID;
    QString markdown;

    // "footnote" or "endnote": the kind word of a note key.
    static QString kindWord(Kind kind)
    {
        return kind == Kind::endnote ? QStringLiteral("endnote") : QStringLiteral("footnote");
    }
    bool operator==(const ImportedNote &) const = default;
};

} // namespace scrivet
