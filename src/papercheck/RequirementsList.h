#pragma once

#include "brief/engine/RequirementsAudit.h"

#include <QSet>
#include <QWidget>
#include <functional>

namespace scrivet {

// The requirements an audit checks, under their group names in order of
// first appearance, each with its verdict or its pending mark. The rows of
// `arriving` requirements fade their verdicts in.
class RequirementsList final : public QWidget {
    Q_OBJECT

public:
    RequirementsList(const RequirementsAudit &audit, bool inProgress, std::function<void(int)> onSelectParagraph,
                     const QSet<QString> &arriving = {}, QWidget *parent = nullptr);
};

} // namespace scrivet
