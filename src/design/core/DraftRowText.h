#pragma once

#include <QString>
#include <QStringView>

namespace scrivet::DraftRowText {

// Runs of characters between white space (spaces, tabs and line ends).
qint64 wordCount(QStringView body);
// "1 word", "0 words", "250 words".
QString words(QStringView body);
// Whether the row shows the versions badge and the trash-all item.
bool hasVersions(qint64 versionCount);
// "3 versions".
QString versions(qint64 versionCount);
// "Move to Trash", or "Move current version to Trash" when there are versions.
QString trashItem(qint64 versionCount);
// "Trash all 3 versions".
QString trashAllItem(qint64 versionCount);

inline const QString versionHistoryItem = QStringLiteral("Version history");
inline const QString versionsTooltip = QStringLiteral("Open this draft's version history");
inline const QString trashTooltip = QStringLiteral("Move the current version to the Trash");
inline const QString trashAccessibleName = QStringLiteral("Move this draft to the Trash");

} // namespace scrivet::DraftRowText
