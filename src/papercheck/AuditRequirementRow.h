#pragma once

#include "brief/engine/RequirementsAudit.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace scrivet {

// One requirement as the audit judged it: the verdict mark, the requirement
// (faint until its verdict arrives), and the reason with its paragraph chips.
class AuditRequirementRow final : public QWidget {
    Q_OBJECT

public:
    AuditRequirementRow(const BriefChecklist::Requirement &requirement,
                        const std::optional<RequirementsAudit::Item> &item, bool pending,
                        std::function<void(int)> onSelectParagraph, QWidget *parent = nullptr);
};

} // namespace scrivet
