#pragma once

#include "brief/engine/RequirementsAudit.h"

#include <QWidget>
#include <functional>
#include <optional>

namespace scrivet {

// The join between two steps of the traceability chain: a line under the
// step dots, solid or dashed by how the paper links them, and beside it the
// verdict, its reason and its paragraph chips ("checking…" or "not
// returned" while there is no verdict).
class ChainConnector final : public QWidget {
    Q_OBJECT

public:
    ChainConnector(const std::optional<RequirementsAudit::Link> &link, bool pending,
                   std::function<void(int)> onSelectParagraph, QWidget *parent = nullptr);
};

} // namespace scrivet
