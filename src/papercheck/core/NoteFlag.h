#pragma once

#include <QString>

namespace scrivet::PaperCheck {

// One departure of a footnote from the notes style, with the sentence shown
// to the writer and the paragraph of the note's definition.
struct NoteFlag {
    enum class Kind { ibidFirst, ibidAfterMultipleSources, missingLocator, repeatedFullCitation, unitalicizedTitle };

    Kind kind = Kind::ibidFirst;
    QString note;
    QString message;
    int paragraph = 0;

    // The kind's name, such as "missingLocator".
    static QString rawValue(Kind kind);
    // Kind, "-", label, "-", message.
    QString identity() const;

    friend bool operator==(const NoteFlag &, const NoteFlag &) = default;
};

} // namespace scrivet::PaperCheck
