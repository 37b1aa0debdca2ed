#pragma once

#include <QString>
#include <QStringList>

namespace scrivet {

// What a Word export did to the document: paragraphs, notes and tables
// kept, rewritten, added and removed, and what could not be carried over.
struct DocxWriteSummary {
    bool isFresh = false;
    int paragraphsKept = 0;
    int paragraphsRevised = 0;
    int paragraphsAdded = 0;
    int paragraphsRemoved = 0;
    int notesKept = 0;
    int notesRevised = 0;
    int notesAdded = 0;
    int notesRemoved = 0;
    int tablesKept = 0;
    int tablesUpdated = 0;
    int tablesSkipped = 0;
    int tablesAdded = 0;
    int tablesRemoved = 0;
    QStringList warnings;

    // The report's lines, warnings not among them.
    QStringList text() const;
    // "12 kept as they were, 3 rewritten, 1 added."
    static QString changeCounts(int kept, int revised, int added, int removed);

    bool operator==(const DocxWriteSummary &) const = default;
};

} // namespace scrivet
