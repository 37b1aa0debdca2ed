/*
 * Builds the whole list once, in the constructor, from the audit's groups: a vertical stack per
 * group, holding an optional heading and one AuditRequirementRow per requirement. Verdicts are
 * looked up by requirement id, so a requirement without one still gets its row.
 */
#include "papercheck/RequirementsList.h"

#include "design/core/Palette.h"
#include "papercheck/AuditRequirementRow.h"
#include "papercheck/FormattedText.h"
#include "papercheck/PanelWidgets_p.h"

#include <QVBoxLayout>

namespace scrivet {

RequirementsList::RequirementsList(const RequirementsAudit &audit, bool inProgress,
                                   std::function<void(int)> onSelectParagraph, const QSet<QString> &arriving,
                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("requirementsList"));
    auto *groups = new QVBoxLayout(this);
    groups->setContentsMargins(0, 0, 0, 0);
    groups->setSpacing(14);
    for (const RequirementsAudit::RequirementGroup &group : audit.groups()) {
        auto *stack = new QVBoxLayout;
        stack->setSpacing(8);
        // Requirements with an empty group name appear without a heading, in the same spacing as
        // the rest.
        if (!group.group.isEmpty()) {
            auto *name = new FormattedText(group.group, detail::panelFont(11.5, QFont::Medium), Palette::inkSecondary(),
                                           FormattedText::Markup::none, this);
            name->setObjectName(QStringLiteral("requirementGroup"));
            stack->addWidget(name);
        }
        for (const BriefChecklist::Requirement &requirement : group.requirements) {
            const RequirementsAudit::Item *item = audit.item(requirement.id);
            // A null item becomes an empty optional, and a found one is copied, so the row is not
            // handed a pointer into the audit.
            stack->addWidget(new AuditRequirementRow(requirement, item ? std::optional(*item) : std::nullopt,
                                                     inProgress, onSelectParagraph, arriving.contains(requirement.id),
                                                     this));
        }
        // The stack was made without a parent; adding it here hands its ownership to the outer
        // layout.
        groups->addLayout(stack);
    }
}

} // namespace scrivet
