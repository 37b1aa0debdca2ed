#pragma once

#include "papercheck/core/NoteFlag.h"
#include "papercheck/core/PaperOutline.h"

#include <vector>

namespace scrivet::ChicagoNoteCheck {

// One footnote: its label, its text after "[^label]:", its definition's
// paragraph.
struct Note {
    QString label;
    QString text;
    int paragraph = 0;

    friend bool operator==(const Note &, const Note &) = default;
};

// The note-form flags of a paper, grouped by note in the order of first
// reference (unreferenced notes last); within a note: ibid, locator,
// repeated citation, title. Empty without note definitions.
std::vector<PaperCheck::NoteFlag> flags(const PaperOutline &outline);

// The notes in the order of their first reference, unreferenced ones last;
// the first definition of a label wins.
std::vector<Note> notes(const PaperOutline &outline);

// A note's citations: its text split at semicolons outside parentheses and
// brackets, trimmed, empty ones dropped.
QStringList splitCitations(const QString &text);

// The short form of a citation inside a message: its italic title with the
// asterisks, else its first six words in curly quotes.
QString citationLabel(const QString &citation);

} // namespace scrivet::ChicagoNoteCheck
