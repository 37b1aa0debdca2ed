#pragma once

#include "papercheck/core/NoteAnchorMap.h"

#include <QList>
#include <QString>
#include <QUuid>
#include <optional>
#include <vector>

namespace scrivet {

// A critique finding anchored to a footnote, as the editor shows it.
struct EditorNoteFinding {
    QUuid id;
    // The finding's number in its reading.
    int number = 0;
    // The footnote it is anchored to.
    int note = 0;
    QString summary;
    QString recommendation;

    friend bool operator==(const EditorNoteFinding &, const EditorNoteFinding &) = default;
};

// One footnote with findings that the text cites or defines.
struct EditorNoteMark {
    int note = 0;
    // Ordered by number; equal numbers keep their order.
    QList<EditorNoteFinding> findings;
    std::vector<NoteAnchorMap::Citation> citations;
    std::optional<NoteAnchorMap::Definition> definition;

    friend bool operator==(const EditorNoteMark &, const EditorNoteMark &) = default;
};

// The marks of the findings' notes that `text` cites or defines, by
// ascending note; findings of other notes are not shown.
std::vector<EditorNoteMark> editorNoteMarks(const QList<EditorNoteFinding> &findings, const QString &text);

// "Note 2 — Critique:" then one "3. summary" line per finding, in the given
// order, no line feed at the end.
QString noteFindingSummary(int note, const QList<EditorNoteFinding> &findings);

} // namespace scrivet
