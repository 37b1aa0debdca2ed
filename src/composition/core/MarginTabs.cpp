/*
 * Derives the margin's tab row from the view model on each call and keeps no copy of it. The third
 * slot stands for two tabs, discovery and rubric, and the selection test treats them as one.
 * Opening the discussion tab clears the unread count that feeds its badge.
 */
#include "composition/core/MarginTabs.h"

#include "brief/engine/ProjectBriefLookups.h"
#include "composition/core/CompositionMargin_p.h"
#include "model/project/Project.h"

namespace scrivet {

namespace {

// A count of 0 becomes none, so an empty tab has no badge instead of a "0".
std::optional<qsizetype> badge(qsizetype count)
{
    return count >= 1 ? std::optional(count) : std::nullopt;
}

bool isThird(MarginTabs::Tab tab)
{
    return tab == MarginTabs::Tab::discovery || tab == MarginTabs::Tab::rubric;
}

} // namespace

QList<MarginTabs::Slot> MarginTabs::tabSlots(const CompositionViewModel &model)
{
    // May be null; an academic piece's slot then falls back to "Assignment".
    const Project *project = detail::activeProjectOf(model);
    const bool academic = model.isAcademicPaper();
    return {
        {Tab::discussion, QStringLiteral("Discussion"),
         badge(model.discussionQueue().size() + model.unreadAmbientCount())},
        {Tab::critique, QStringLiteral("Critique"),
         badge(model.critiqueFindings().size() + model.critiqueConfirmations().size())},
        academic ? Slot{Tab::rubric, project ? briefLookups::briefKindLabel(*project) : QStringLiteral("Assignment"),
                        std::nullopt}
                 : Slot{Tab::discovery, QStringLiteral("Discovery"), std::nullopt},
        {Tab::material, QStringLiteral("Material"), std::nullopt},
    };
}

bool MarginTabs::isSelected(const Slot &slot, Tab marginTab)
{
    // The model's tab can be discovery while the slot is rubric; plain equality would then show no
    // slot selected.
    if (isThird(slot.tab))
        return isThird(marginTab);
    return slot.tab == marginTab;
}

void MarginTabs::askTheMentor(CompositionViewModel &model)
{
    // The tab has to change first: discussionShown() clears nothing while another tab is set.
    model.setMarginTab(Tab::discussion);
    discussionShown(model);
}

void MarginTabs::discussionShown(CompositionViewModel &model)
{
    if (model.marginTab() == Tab::discussion && model.unreadAmbientCount() != 0)
        model.setUnreadAmbientCount(0);
}

} // namespace scrivet
