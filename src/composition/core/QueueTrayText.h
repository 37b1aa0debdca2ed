#pragma once

#include <QString>
#include <optional>

namespace scrivet {

class CompositionViewModel;
class DiscussionQueueItem;

// The words and enable rules of the discussion queue tray. Pure, or reading
// the view model only.
namespace QueueTrayText {

inline const QString title = QStringLiteral("Discussion queue");
// "Show queued items" while folded, "Hide queued items" while open.
QString headerToolTip(bool collapsed);
// "Deselect" or "Select to discuss together with others".
QString checkboxToolTip(bool selected);
// The label line's category (as stored) and paragraph ("¶ 1"), each when present.
std::optional<QString> categoryLabel(const DiscussionQueueItem &item);
std::optional<QString> paragraphLabel(const DiscussionQueueItem &item);
// "Your note: …" when the item has a note.
std::optional<QString> noteLine(const DiscussionQueueItem &item);
// "2 selected".
QString selectionCount(qsizetype selected);
// Both Discuss actions wait while a reply arrives.
bool canDiscuss(const CompositionViewModel &model);

inline const QString removeToolTip = QStringLiteral("Remove from the queue without discussing");
inline const QString discussToolTip = QStringLiteral("Drop this into Discussion");
inline const QString discussTogetherToolTip =
    QStringLiteral("Drop the selected items into Discussion as one coordinated message");

} // namespace QueueTrayText

} // namespace scrivet
