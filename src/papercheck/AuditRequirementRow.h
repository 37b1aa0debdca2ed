#pragma once

#include "brief/engine/RequirementsAudit.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace scrivet {

// One requirement as the audit judged it: the verdict mark, the requirement
// (faint until its verdict arrives), and the reason with its paragraph chips.
// A row whose verdict is `arriving` eases from faint to full over 0.2 s.
class AuditRequirementRow final : public QWidget {
    Q_OBJECT

public:
    AuditRequirementRow(const BriefChecklist::Requirement &requirement,
                        const std::optional<RequirementsAudit::Item> &item, bool pending,
                        std::function<void(int)> onSelectParagraph, bool arriving = false, QWidget *parent = nullptr);

private:
    void fadeIn();
};

} // namespace scrivet
