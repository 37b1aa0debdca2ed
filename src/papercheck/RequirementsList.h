#pragma once

#include "brief/engine/RequirementsAudit.h"

#include <QWidget>
#include <functional>

namespace scrivet {

// The requirements an audit checks, under their group names in order of
// first appearance, each with its verdict or its pending mark.
class RequirementsList final : public QWidget {
    Q_OBJECT

public:
    RequirementsList(const RequirementsAudit &audit, bool inProgress, std::function<void(int)> onSelectParagraph,
                     QWidget *parent = nullptr);
};

} // namespace scrivet
