#pragma once

#include "composition/core/CompositionViewModel.h"

#include <QList>
#include <QString>
#include <optional>

namespace scrivet {

// The margin's tab bar: its four slots with their labels and badges, which
// slot shows selected, the "Ask the mentor" invocation and the unread count
// of the discussion tab. Reads and writes the view model only.
namespace MarginTabs {

using Tab = CompositionViewModel::MarginTab;

struct Slot {
    Tab tab = Tab::discussion;
    QString label;
    // Shown when at least 1.
    std::optional<qsizetype> badge;
    friend bool operator==(const Slot &, const Slot &) = default;
};

// Discussion (queue and unread notes), Critique (cards), Rubric or
// Assignment for an academic paper else Discovery, Material.
QList<Slot> tabSlots(const CompositionViewModel &model);
// Slot 3 shows selected for discovery and rubric alike.
bool isSelected(const Slot &slot, Tab marginTab);
// "Ask the mentor" and the presence row: the discussion tab, not
// remembered; the unread count clears.
void askTheMentor(CompositionViewModel &model);
// Whenever the discussion tab shows, its unread count clears.
void discussionShown(CompositionViewModel &model);

} // namespace MarginTabs

} // namespace scrivet
