/*
 * Keeps a bounded list of question ids under one preference key, oldest first. Each call reads the
 * stored list afresh, and all of them build the id through the same helper, so that a stored id
 * and a looked-up one compare equal.
 */
#include "composition/core/StoppedReplies.h"

#include "core/Preferences.h"

#include <QStringList>

namespace scrivet {

namespace {

QString stoppedRepliesKey()
{
    return QString::fromLatin1(StoppedReplies::preferenceKey);
}

QString stoppedReplyID(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces);
}

QStringList storedStoppedReplies(const Preferences &preferences)
{
    return preferences.value(stoppedRepliesKey()).toStringList();
}

void keepStoppedReplies(Preferences &preferences, const QStringList &ids)
{
    if (ids.isEmpty())
        preferences.remove(stoppedRepliesKey());
    else
        preferences.setValue(stoppedRepliesKey(), ids);
}

} // namespace

void StoppedReplies::remember(Preferences &preferences, const QUuid &writerTurnID)
{
    QStringList ids = storedStoppedReplies(preferences);
    // Taking the id out first moves a repeated one to the newest end instead of storing it twice.
    ids.removeAll(stoppedReplyID(writerTurnID));
    ids.append(stoppedReplyID(writerTurnID));
    // A 51st id pushes out the oldest.
    while (ids.size() > kept)
        ids.removeFirst();
    keepStoppedReplies(preferences, ids);
}

void StoppedReplies::forget(Preferences &preferences, const QUuid &writerTurnID)
{
    QStringList ids = storedStoppedReplies(preferences);
    // Writes only when something was removed.
    if (ids.removeAll(stoppedReplyID(writerTurnID)) > 0)
        keepStoppedReplies(preferences, ids);
}

bool StoppedReplies::isStopped(const Preferences &preferences, const QUuid &writerTurnID)
{
    return storedStoppedReplies(preferences).contains(stoppedReplyID(writerTurnID));
}

} // namespace scrivet
