#pragma once

#include "brief/engine/RequirementsAudit.h"

#include <QWidget>
#include <functional>

namespace scrivet {

// The audit's traceability chain: each step as a dot and its text, joined
// to the next by a connector that shows how the paper links the two.
class TraceabilityChainList final : public QWidget {
    Q_OBJECT

public:
    TraceabilityChainList(const RequirementsAudit &audit, bool inProgress, std::function<void(int)> onSelectParagraph,
                          QWidget *parent = nullptr);
};

} // namespace scrivet
