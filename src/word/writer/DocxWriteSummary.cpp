/*
 * Turns the counts of a Word export into short English sentences. text() chooses between one
 * sentence for a new file and separate lines for paragraphs, notes and tables in an existing one.
 * Paragraphs and notes share changeCounts(), while tables have wording of their own.
 */
#include "word/writer/DocxWriteSummary.h"

namespace scrivet {

namespace {

QString counted(int count, const QString &noun)
{
    // Only 1 is singular, so 0 gives "0 paragraphs". The plural just adds an "s", which suits the
    // nouns passed here.
    return QString::number(count) + u' ' + noun + (count == 1 ? QString() : QStringLiteral("s"));
}

} // namespace

QString DocxWriteSummary::changeCounts(int kept, int revised, int added, int removed)
{
    // The kept count is stated even when it is 0, so the sentence is never empty: (0, 0, 2, 0)
    // gives "0 kept as they were, 2 added."
    QStringList parts{QString::number(kept) + QStringLiteral(" kept as they were")};
    if (revised > 0)
        parts.append(QString::number(revised) + QStringLiteral(" rewritten"));
    if (added > 0)
        parts.append(QString::number(added) + QStringLiteral(" added"));
    if (removed > 0)
        parts.append(QString::number(removed) + QStringLiteral(" removed"));
    return parts.join(QStringLiteral(", ")) + u'.';
}

QStringList DocxWriteSummary::text() const
{
    // A new file has nothing to compare with, so only the added counts are read: 1 paragraph and 2
    // notes give "A new Word file with 1 paragraph, 2 notes."
    if (isFresh) {
        QStringList parts{counted(paragraphsAdded, QStringLiteral("paragraph"))};
        if (notesAdded > 0)
            parts.append(counted(notesAdded, QStringLiteral("note")));
        if (tablesAdded > 0)
            parts.append(counted(tablesAdded, QStringLiteral("table")));
        return {QStringLiteral("A new Word file with ") + parts.join(QStringLiteral(", ")) + u'.'};
    }
    QStringList lines{QStringLiteral("Paragraphs: ") +
                      changeCounts(paragraphsKept, paragraphsRevised, paragraphsAdded, paragraphsRemoved)};
    if (notesKept + notesRevised + notesAdded + notesRemoved > 0)
        lines.append(QStringLiteral("Notes: ") + changeCounts(notesKept, notesRevised, notesAdded, notesRemoved));
    // At least one count must be above zero, so the joined list below has something to show.
    if (tablesKept + tablesUpdated + tablesSkipped + tablesAdded + tablesRemoved > 0) {
        const std::pair<int, const char *> parts[] = {{tablesKept, " unchanged"},
                                                      {tablesUpdated, " updated cell by cell"},
                                                      {tablesSkipped, " left as in the original"},
                                                      {tablesAdded, " added"},
                                                      {tablesRemoved, " removed"}};
        QStringList shown;
        for (const auto &[count, label] : parts)
            if (count > 0)
                shown.append(QString::number(count) + QLatin1String(label));
        lines.append(QStringLiteral("Tables: ") + shown.join(QStringLiteral(", ")) + u'.');
    }
    return lines;
}

} // namespace scrivet
