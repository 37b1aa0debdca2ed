/*
 * Holds the material map's wording in one place: functions that build a text from a number or
 * title, and fixed strings that need no values. The strings are inline constants, so the sources
 * that include them share one object of each; they are built at program start, so another global's
 * initializer should not read them.
 */
#pragma once

#include <QString>

namespace scrivet::MaterialMapText {

// The value times 100, rounded to the nearest whole number, halves away from
// zero.
qint64 percent(double value);
// The title trimmed, or "Untitled project" when nothing is left.
QString projectTitle(const QString &title);
// "Surprise 63%".
QString surpriseBadge(double surpriseScore);
// "Best fit · Prompt 2".
QString bestFitBadge(qsizetype promptNumber);
// "Prompt 2".
QString promptChip(qsizetype promptNumber);

inline const QString eyebrow = QStringLiteral("Material Map");
inline const QString recompute = QStringLiteral("Recompute");
inline const QString mapping = QStringLiteral("Mapping\u2026");
inline const QString close = QStringLiteral("Close");
inline const QString retry = QStringLiteral("Retry");
inline const QString openSettings = QStringLiteral("Open Settings");
inline const QString staleSentence = QStringLiteral("You've added material since this map was last computed.");
inline const QString emptyTitle = QStringLiteral("Nothing to map yet");
// States the condition canMap() tests, two prompts and at least one working note, so the two must
// change together.
inline const QString emptyBody =
    QStringLiteral("The Material Map compares working notes across two or more prompts. Add a second prompt and "
                   "capture some Discovery notes first.");
inline const QString introTitle = QStringLiteral("Map your material");
inline const QString introBody = QStringLiteral(
    "See which working notes are strongest for which prompt \u2014 so the same story doesn't anchor two answers.");
inline const QString introStart = QStringLiteral("Map material across prompts");
inline const QString introMapping = QStringLiteral("Mapping your material\u2026");
inline const QString allNotes = QStringLiteral("All notes");
inline const QString splitDecision = QStringLiteral("Split decision");
// Goes with a note for which cells() returns nothing because it has no stored fits.
inline const QString notYetMapped = QStringLiteral("Not yet mapped \u2014 recompute to score this note.");

} // namespace scrivet::MaterialMapText
