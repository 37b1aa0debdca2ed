/*
 * Turns critique findings, confirmations and quoted passages into queued discussion items, lets
 * the writer select or drop them, and composes the messages that put them to the mentor. A change
 * to the queue's content goes into the model context, is saved, and is followed by a reload that
 * rebuilds the visible list from the active project. That reload also prunes the selection, so
 * list and selection are kept in step there. Discussing items runs the other way: the text is
 * built first, the turn is sent, and the items are removed only if sending succeeded. Pins,
 * dismissals and notes are written straight to the finding or confirmation and saved, without
 * touching the queue.
 */
#include "composition/core/CompositionDiscussionQueue.h"

#include "composition/core/CompositionMargin.h"
#include "composition/core/CompositionMargin_p.h"
#include "composition/core/CompositionObserved_p.h"
#include "composition/core/CompositionViewModel.h"

#include "core/Text.h"
#include "model/conversation/DiscussionQueueItem.h"
#include "model/critique/CritiqueConfirmation.h"
#include "model/critique/CritiqueFinding.h"
#include "model/project/Project.h"
#include "workspace/WorkspaceStore.h"

// The margin's operations on the discussion queue live here beside the
// queue's own class.
namespace scrivet {

namespace {

// For callers that hold no project themselves; with no active project the list is left as it is.
void reloadQueue(CompositionViewModel &model)
{
    if (Project *project = detail::activeProjectOf(model))
        model.reloadDiscussionQueue(*project);
}

// Serves findings and confirmations alike: the source's type picks the matching `queued` and
// `entryFor` overloads. Whether the source already has an item in the active project decides the
// direction, so a first call adds an entry and a second removes it. Without an active project
// nothing changes.
template <typename Source>
void toggleInQueue(CompositionViewModel &model, const Source &source)
{
    Project *project = detail::activeProjectOf(model);
    if (!project)
        return;
    if (DiscussionQueueItem *item = DiscussionQueueItem::queued(*project, source)) {
        // The selection is worked on as a copy and handed back through the view model's setter.
        // The id is taken out while the item is still in the context.
        QSet<QUuid> selected = model.selectedQueueItemIDs();
        selected.remove(item->id());
        model.setSelectedQueueItemIDs(selected);
        model.modelContext().remove(item);
    } else {
        auto *added = model.modelContext().insert(
            std::make_unique<DiscussionQueueItem>(DiscussionQueueItem::entryFor(source), model.workspace()->clock()));
        // The item must belong to the project before the reload below, which reads the project's
        // own queue.
        added->project.set(project);
    }
    detail::saveOrLog(model.modelContext(), "the discussion queue");
    model.reloadDiscussionQueue(*project);
}

// Text that trims to nothing becomes no note at all, so emptying the field clears a stored note
// instead of leaving an empty string behind.
std::optional<QString> noteOrNone(const QString &text)
{
    const QString trimmed = text::trimmed(text);
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// Shared by the single and the combined message, so an item reads the same in both. The empty
// string becomes a blank line once the lines are joined, setting the writer's note apart from the
// context.
void appendItemBody(QStringList &lines, const DiscussionQueueItem &item)
{
    lines.append(item.fullContext());
    if (item.writerNote() && !item.writerNote()->isEmpty()) {
        lines.append(QString());
        lines.append(QStringLiteral("My note: ") + *item.writerNote());
    }
}

} // namespace

CompositionDiscussionQueue::CompositionDiscussionQueue(CompositionViewModel &model) : m_model(model)
{
}

bool CompositionDiscussionQueue::setDiscussionQueue(const QList<DiscussionQueueItem *> &value)
{
    return detail::assignChanged(m_discussionQueue, value);
}

bool CompositionDiscussionQueue::setSelectedQueueItemIDs(const QSet<QUuid> &value)
{
    return detail::assignChanged(m_selectedQueueItemIDs, value);
}

bool CompositionDiscussionQueue::setQueueTrayCollapsed(const bool &value)
{
    return detail::assignChanged(m_queueTrayCollapsed, value);
}

// Rebuilds the list from the project, oldest item first, and then narrows the selection to it.
void CompositionDiscussionQueue::reloadDiscussionQueue(const Project &project)
{
    QList<DiscussionQueueItem *> queue = project.discussionQueue();
    // A stable sort keeps items with the same creation time in the order the project gave them.
    std::stable_sort(queue.begin(), queue.end(), [](const DiscussionQueueItem *a, const DiscussionQueueItem *b) {
        return a->createdAt() < b->createdAt();
    });
    m_model.setDiscussionQueue(queue);
    QSet<QUuid> queued;
    for (const DiscussionQueueItem *item : queue)
        queued.insert(item->id());
    // The intersection drops ids whose items are gone: with A and B selected and B and C queued,
    // only B stays selected. A newly queued item does not become selected.
    m_model.setSelectedQueueItemIDs(m_selectedQueueItemIDs & queued);
}

// Returns false, with nothing inserted, when there is no active project or the passage and note
// yield no entry. True means an item was inserted; the outcome of the save is not part of the
// answer.
bool CompositionMargin::queuePassage(CompositionViewModel &model, const QString &passage, const QString &note)
{
    Project *project = detail::activeProjectOf(model);
    if (!project)
        return false;
    std::optional<DiscussionQueueItem::Entry> entry = DiscussionQueueItem::entryForPassage(passage, note);
    if (!entry)
        return false;
    auto *item = model.modelContext().insert(
        std::make_unique<DiscussionQueueItem>(std::move(*entry), model.workspace()->clock()));
    item->project.set(project);
    detail::saveOrLog(model.modelContext(), "the discussion queue");
    model.reloadDiscussionQueue(*project);
    return true;
}

void CompositionDiscussionQueue::addPassageToDiscussion(const QString &passage, const QString &note)
{
    CompositionMargin::queuePassage(m_model, passage, note);
}

void CompositionDiscussionQueue::toggleFindingInDiscussion(CritiqueFinding &finding)
{
    toggleInQueue(m_model, finding);
}

void CompositionDiscussionQueue::toggleConfirmationInDiscussion(CritiqueConfirmation &confirmation)
{
    toggleInQueue(m_model, confirmation);
}

bool CompositionMargin::isFindingQueued(const CompositionViewModel &model, const CritiqueFinding &finding)
{
    const Project *project = detail::activeProjectOf(model);
    return project && DiscussionQueueItem::queued(*project, finding);
}

bool CompositionMargin::isConfirmationQueued(const CompositionViewModel &model,
                                             const CritiqueConfirmation &confirmation)
{
    const Project *project = detail::activeProjectOf(model);
    return project && DiscussionQueueItem::queued(*project, confirmation);
}

void CompositionDiscussionQueue::toggleQueueSelection(const DiscussionQueueItem &item)
{
    QSet<QUuid> selected = m_selectedQueueItemIDs;
    // `QSet::remove` reports whether the id was present, so one call both deselects a selected
    // item and detects one that must be added.
    if (!selected.remove(item.id()))
        selected.insert(item.id());
    m_model.setSelectedQueueItemIDs(selected);
}

void CompositionMargin::clearQueueSelection(CompositionViewModel &model)
{
    model.setSelectedQueueItemIDs({});
}

void CompositionDiscussionQueue::removeQueueItem(DiscussionQueueItem &item)
{
    QSet<QUuid> selected = m_selectedQueueItemIDs;
    selected.remove(item.id());
    m_model.setSelectedQueueItemIDs(selected);
    m_model.modelContext().remove(&item);
    detail::saveOrLog(m_model.modelContext(), "the discussion queue");
    reloadQueue(m_model);
}

// Puts the category and paragraph in brackets before the summary, leaving out whichever is
// missing. The stored index counts from zero, so category "Pacing" with index 2 gives "[Pacing · ¶
// 3] " and then the summary; with neither label the summary stands alone, without empty brackets.
QString CompositionDiscussionQueue::queueItemHeadline(const DiscussionQueueItem &item)
{
    QStringList labels;
    if (item.displayCategory() && !item.displayCategory()->isEmpty())
        labels.append(*item.displayCategory());
    if (item.anchorParagraphIndex())
        labels.append(QStringLiteral("\u00B6 ") + QString::number(*item.anchorParagraphIndex() + 1));
    if (labels.isEmpty())
        return item.displaySummary();
    return QStringLiteral("[") + labels.join(QStringLiteral(" \u00B7 ")) + QStringLiteral("] ") + item.displaySummary();
}

QString CompositionDiscussionQueue::queueItemMessage(const DiscussionQueueItem &item)
{
    QStringList lines{queueItemHeadline(item), QString()};
    appendItemBody(lines, item);
    return lines.join(QLatin1Char('\n'));
}

// Numbers the items from 1 in the order given. With two items the dash appears once, after the
// first, because the last is followed by the closing question instead.
QString CompositionMargin::queueItemsTogetherMessage(const QList<DiscussionQueueItem *> &items)
{
    QStringList lines{QStringLiteral("I'd like your read on these together:"), QString()};
    for (qsizetype i = 0; i < items.size(); ++i) {
        const DiscussionQueueItem &item = *items.at(i);
        lines.append(QString::number(i + 1) + QStringLiteral(". ") + CompositionViewModel::queueItemHeadline(item));
        lines.append(QString());
        appendItemBody(lines, item);
        if (i + 1 < items.size())
            lines.append({QString(), QStringLiteral("\u2014"), QString()});
    }
    lines.append(QString());
    lines.append(QStringLiteral("What's your overall sense of them?"));
    return lines.join(QLatin1Char('\n'));
}

// Refuses while a reply is streaming or when there is no conversation service; false leaves the
// item queued and the margin tab unchanged.
bool CompositionMargin::discussQueueItem(CompositionViewModel &model, DiscussionQueueItem &item)
{
    if (model.conversationStreaming() || !model.services().conversationService)
        return false;
    const QString message = CompositionViewModel::queueItemMessage(item);
    // The item leaves the queue only once its message is a stored turn.
    if (!sendTurn(model, message, std::nullopt, false, std::nullopt))
        return false;
    model.setMarginTab(CompositionViewModel::MarginTab::discussion);
    model.removeQueueItem(item);
    return true;
}

bool CompositionMargin::discussSelectedQueueItems(CompositionViewModel &model)
{
    if (model.conversationStreaming() || !model.services().conversationService)
        return false;
    QList<DiscussionQueueItem *> items;
    // Walking the queue rather than the id set gives the message the queue's order, since a `QSet`
    // has none. The matches are gathered in a separate list that stays fixed while items are
    // removed further down.
    for (DiscussionQueueItem *item : model.discussionQueue()) {
        if (model.selectedQueueItemIDs().contains(item->id()))
            items.append(item);
    }
    if (items.isEmpty())
        return false;
    // A failed send returns before anything is removed, so both queue and selection survive for
    // another attempt.
    if (!sendTurn(model, queueItemsTogetherMessage(items), std::nullopt, false, std::nullopt))
        return false;
    model.setMarginTab(CompositionViewModel::MarginTab::discussion);
    // The items are removed directly, not through `removeQueueItem`, so the whole batch needs one
    // save and one reload.
    for (DiscussionQueueItem *item : items)
        model.modelContext().remove(item);
    model.setSelectedQueueItemIDs({});
    detail::saveOrLog(model.modelContext(), "the discussion queue");
    reloadQueue(model);
    return true;
}

// ---- Card actions -------------------------------------------------------------

void CompositionDiscussionQueue::toggleFindingPin(CritiqueFinding &finding)
{
    finding.isPinned.set(!finding.isPinned());
    detail::saveOrLog(m_model.modelContext(), "the finding's pin");
    // The flagged paragraphs are recomputed after a finding's pin changes; a confirmation's pin
    // needs no such step.
    if (Project *project = detail::activeProjectOf(m_model))
        m_model.refreshFlaggedParagraphs(*project);
}

void CompositionMargin::dismissFinding(CompositionViewModel &model, CritiqueFinding &finding)
{
    // The workspace's clock gives the time when there is a workspace, otherwise the system's
    // current UTC time. The dismissal is recorded and saved even without an active project; only
    // the refresh of the feedback and flagged paragraphs depends on one.
    finding.dismissedAt.set(model.workspace() ? model.workspace()->clock().now() : QDateTime::currentDateTimeUtc());
    detail::saveOrLog(model.modelContext(), "the dismissed finding");
    if (Project *project = detail::activeProjectOf(model)) {
        model.reloadCritiqueFeedback(*project);
        model.refreshFlaggedParagraphs(*project);
    }
}

void CompositionDiscussionQueue::setFindingNote(CritiqueFinding &finding, const QString &text)
{
    finding.writerNote.set(noteOrNone(text));
    detail::saveOrLog(m_model.modelContext(), "the finding's note");
}

void CompositionDiscussionQueue::toggleConfirmationPin(CritiqueConfirmation &confirmation)
{
    confirmation.isPinned.set(!confirmation.isPinned());
    detail::saveOrLog(m_model.modelContext(), "the confirmation's pin");
}

// Works like dismissing a finding, except that the flagged paragraphs are not refreshed.
void CompositionMargin::dismissConfirmation(CompositionViewModel &model, CritiqueConfirmation &confirmation)
{
    confirmation.dismissedAt.set(model.workspace() ? model.workspace()->clock().now()
                                                   : QDateTime::currentDateTimeUtc());
    detail::saveOrLog(model.modelContext(), "the dismissed confirmation");
    if (Project *project = detail::activeProjectOf(model))
        model.reloadCritiqueFeedback(*project);
}

void CompositionDiscussionQueue::setConfirmationNote(CritiqueConfirmation &confirmation, const QString &text)
{
    confirmation.writerNote.set(noteOrNone(text));
    detail::saveOrLog(m_model.modelContext(), "the confirmation's note");
}

} // namespace scrivet
