/*
 * Counts the words of a draft body and builds the count labels and menu wording for its row,
 * keeping no state between calls.
 */
#include "design/core/DraftRowText.h"

namespace scrivet::DraftRowText {

qint64 wordCount(QStringView body)
{
    qint64 count = 0;
    bool inWord = false;
    for (const QChar c : body) {
        const bool space = c.isSpace();
        // A word is counted at its first character, so "a  b" gives 2 and white space at either
        // end adds nothing.
        if (!space && !inWord)
            ++count;
        inWord = !space;
    }
    return count;
}

QString words(QStringView body)
{
    const qint64 count = wordCount(body);
    return QString::number(count) + (count == 1 ? QStringLiteral(" word") : QStringLiteral(" words"));
}

bool hasVersions(qint64 versionCount)
{
    return versionCount >= 2;
}

QString versions(qint64 versionCount)
{
    return QString::number(versionCount) + QStringLiteral(" versions");
}

QString trashItem(qint64 versionCount)
{
    return hasVersions(versionCount) ? QStringLiteral("Move current version to Trash")
                                     : QStringLiteral("Move to Trash");
}

QString trashAllItem(qint64 versionCount)
{
    return QStringLiteral("Trash all ") + QString::number(versionCount) + QStringLiteral(" versions");
}

} // namespace scrivet::DraftRowText
