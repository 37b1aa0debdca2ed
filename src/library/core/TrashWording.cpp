/*
 * Builds the texts for trashed pieces and drafts: titles, subtitles, the countdown, the notice and
 * the ids of delete targets. Records with missing or unknown values still get a text through
 * fallbacks. The caller passes in the time and the auto-empty setting, so nothing here reads the
 * clock or the preferences.
 */
#include "library/core/TrashWording.h"

#include "library/core/LibraryWording.h"
#include "library/core/VersionsTimeline.h"
#include "model/project/Draft.h"
#include "model/project/Project.h"
#include "model/project/WritingType.h"
#include "workspace/WorkspaceTrash.h"

namespace scrivet::TrashWording {

std::optional<QString> countdownText(const std::optional<QDateTime> &deletedAt, const QDateTime &now, bool autoEmptyOn)
{
    if (!autoEmptyOn || !deletedAt)
        return std::nullopt;
    const qint64 days = trashDaysRemaining(*deletedAt, now);
    // An item already past its time gives zero or less and reads as today, so no negative count is
    // shown.
    if (days <= 0)
        return QStringLiteral("Auto-removes today");
    if (days == 1)
        return QStringLiteral("Auto-removes tomorrow");
    return QStringLiteral("Auto-removes in %1 days").arg(days);
}

QString autoCleanNotice(bool autoEmptyOn)
{
    // The 30 is fixed in this text, while the countdown comes from trashDaysRemaining; change the
    // period in both together.
    if (autoEmptyOn)
        return QStringLiteral("Items auto-remove %1 days after deletion. Change this in Settings (Ctrl+,).").arg(30);
    return QStringLiteral(
        "Auto-clean is off \u2014 items stay in the Trash until you remove them. Change this in Settings (Ctrl+,).");
}

QString itemCount(qsizetype count)
{
    return QStringLiteral("%1 %2").arg(QString::number(count),
                                       count == 1 ? QStringLiteral("item") : QStringLiteral("items"));
}

QString projectTitle(const Project &project)
{
    return LibraryWording::displayTitle(project.title());
}

QString projectSubtitle(const Project &project)
{
    // An unknown raw value reads as an application, the same fallback the library's meta lines
    // use.
    return displayName(enumFromRaw<WritingType>(project.writingTypeRaw()).value_or(WritingType::studentApplication));
}

QString draftTitle(const Draft &draft)
{
    QString title = label(draft.draftKind().value_or(DraftKind::fullDraft));
    // A missing project and an empty title are both left out, so the title is never followed by a
    // bare dash or "Untitled".
    if (const Project *project = draft.project(); project && !project->title().isEmpty())
        title += QStringLiteral(" \u2014 ") + project->title();
    return title;
}

QString draftSubtitle(const Draft &draft)
{
    const qsizetype words = VersionsTimeline::wordCount(draft.body());
    return QStringLiteral("%1 %2").arg(QString::number(words),
                                       words == 1 ? QStringLiteral("word") : QStringLiteral("words"));
}

QString deleteTargetID(bool isProject, const QUuid &id)
{
    // toUpper applies to the id alone, so the prefix stays in lower case. The prefix keeps pieces
    // and drafts apart.
    return (isProject ? QStringLiteral("project-") : QStringLiteral("draft-")) +
        id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace scrivet::TrashWording
