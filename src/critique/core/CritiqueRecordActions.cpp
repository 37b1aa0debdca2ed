/*
 * Applies the writer's marks to findings and confirmations and saves them through the callback
 * given at construction. Queue toggles, pins and dismissals save at once, while a note goes into
 * its record immediately and is saved after a short quiet spell. Every save passes through save(),
 * which also covers a waiting note. Queue toggles then rebuild two id sets from the project's
 * discussion queue.
 */
#include "critique/core/CritiqueRecordActions.h"

#include "core/Clock.h"
#include "core/Text.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/Project.h"

#include <QTimer>

namespace scrivet {

CritiqueRecordActions::CritiqueRecordActions(store::Context &context, const Clock &clock,
                                             std::function<Project *()> project, std::function<bool()> saveContext,
                                             QObject *parent)
    : QObject(parent)
    , m_context(context)
    , m_clock(clock)
    , m_project(std::move(project))
    , m_save(std::move(saveContext))
{
    // Each start() restarts the 400 ms, so notes set at 0, 300 and 600 ms lead to one save at 1000
    // ms.
    m_noteSaveTimer = new QTimer(this);
    m_noteSaveTimer->setSingleShot(true);
    m_noteSaveTimer->setInterval(400);
    connect(m_noteSaveTimer, &QTimer::timeout, this, [this] { save(); });
}

void CritiqueRecordActions::save()
{
    // The save below covers the waiting note too, so a timer left running would only save a second
    // time.
    cancelPendingNoteSave();
    m_save();
}

void CritiqueRecordActions::toggleDiscussion(CritiqueFinding &finding)
{
    Project *project = m_project();
    // The queue belongs to a project, so without one nothing is toggled or saved.
    if (!project)
        return;
    DiscussionQueueItem::toggle(m_context, *project, finding, m_clock);
    save();
    refreshQueuedIDs();
}

void CritiqueRecordActions::toggleDiscussion(CritiqueConfirmation &confirmation)
{
    Project *project = m_project();
    if (!project)
        return;
    DiscussionQueueItem::toggle(m_context, *project, confirmation, m_clock);
    save();
    refreshQueuedIDs();
}

void CritiqueRecordActions::togglePin(CritiqueFinding &finding)
{
    finding.isPinned.set(!finding.isPinned());
    save();
    emit recordsChanged();
}

void CritiqueRecordActions::togglePin(CritiqueConfirmation &confirmation)
{
    confirmation.isPinned.set(!confirmation.isPinned());
    save();
    emit recordsChanged();
}

void CritiqueRecordActions::dismiss(CritiqueFinding &finding)
{
    finding.dismissedAt.set(m_clock.now());
    save();
    emit recordsChanged();
}

void CritiqueRecordActions::dismiss(CritiqueConfirmation &confirmation)
{
    confirmation.dismissedAt.set(m_clock.now());
    save();
    emit recordsChanged();
}

void CritiqueRecordActions::setNote(const QString &note, CritiqueFinding &finding)
{
    const QString kept = text::trimmed(note);
    // A note of nothing but spaces trims to empty and is stored as no note, which is how the
    // writer clears one.
    finding.writerNote.set(kept.isEmpty() ? std::nullopt : std::optional<QString>(kept));
    scheduleNoteSave();
}

void CritiqueRecordActions::setNote(const QString &note, CritiqueConfirmation &confirmation)
{
    const QString kept = text::trimmed(note);
    confirmation.writerNote.set(kept.isEmpty() ? std::nullopt : std::optional<QString>(kept));
    scheduleNoteSave();
}

void CritiqueRecordActions::scheduleNoteSave()
{
    // The check covers the whole context, so any unsaved change in it starts the timer, not only
    // this note.
    if (m_context.hasChanges())
        m_noteSaveTimer->start();
}

void CritiqueRecordActions::flushNotes()
{
    if (m_noteSaveTimer->isActive())
        save();
}

bool CritiqueRecordActions::hasPendingNoteSave() const
{
    return m_noteSaveTimer->isActive();
}

void CritiqueRecordActions::cancelPendingNoteSave()
{
    if (m_noteSaveTimer->isActive())
        m_noteSaveTimer->stop();
}

void CritiqueRecordActions::refreshQueuedIDs()
{
    QSet<QUuid> findings;
    QSet<QUuid> confirmations;
    // With no project both sets stay empty, so refreshing after the piece is closed clears the old
    // ids.
    if (Project *project = m_project()) {
        for (const DiscussionQueueItem *item : project->discussionQueue()) {
            if (item->sourceFindingID())
                findings.insert(*item->sourceFindingID());
            if (item->sourceConfirmationID())
                confirmations.insert(*item->sourceConfirmationID());
        }
    }
    // Sets compare by content, so a reordered queue emits nothing.
    if (findings == m_queuedFindingIDs && confirmations == m_queuedConfirmationIDs)
        return;
    m_queuedFindingIDs = findings;
    m_queuedConfirmationIDs = confirmations;
    emit queuedIDsChanged();
}

} // namespace scrivet
