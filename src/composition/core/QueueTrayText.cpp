/*
 * Gives the queue tray its labels and tool tips and decides whether discussing is possible. Each
 * function reads its argument afresh and changes nothing; optional labels are none when the item
 * has nothing for them.
 */
#include "composition/core/QueueTrayText.h"

#include "composition/core/CompositionViewModel.h"
#include "model/conversation/DiscussionQueueItem.h"

namespace scrivet {

QString QueueTrayText::headerToolTip(bool collapsed)
{
    return collapsed ? QStringLiteral("Show queued items") : QStringLiteral("Hide queued items");
}

QString QueueTrayText::checkboxToolTip(bool selected)
{
    return selected ? QStringLiteral("Deselect") : QStringLiteral("Select to discuss together with others");
}

std::optional<QString> QueueTrayText::categoryLabel(const DiscussionQueueItem &item)
{
    return item.displayCategory();
}

std::optional<QString> QueueTrayText::paragraphLabel(const DiscussionQueueItem &item)
{
    if (!item.anchorParagraphIndex())
        return std::nullopt;
    // The stored index counts from 0, so 4 reads "¶ 5", with a space that the feedback cards'
    // label doesn't have.
    return QStringLiteral("\u00B6 ") + QString::number(*item.anchorParagraphIndex() + 1);
}

std::optional<QString> QueueTrayText::noteLine(const DiscussionQueueItem &item)
{
    // An empty note counts as no note, so the prefix never stands alone.
    if (!item.writerNote() || item.writerNote()->isEmpty())
        return std::nullopt;
    return QStringLiteral("Your note: ") + *item.writerNote();
}

QString QueueTrayText::selectionCount(qsizetype selected)
{
    return QString::number(selected) + QStringLiteral(" selected");
}

bool QueueTrayText::canDiscuss(const CompositionViewModel &model)
{
    // Both are needed: no reply still streaming, and a conversation service present.
    return !model.conversationStreaming() && model.services().conversationService;
}

} // namespace scrivet
