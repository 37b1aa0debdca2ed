#pragma once

#include "brief/engine/RequirementsAudit.h"

#include <QWidget>
#include <optional>

namespace scrivet {

// The verdict glyph of an audited requirement, 12 pt in the rows' 14 pt
// leading column, 2 pt from the top; its accessible name is the verdict.
class AuditStatusMark final : public QWidget {
    Q_OBJECT

public:
    AuditStatusMark(std::optional<RequirementsAudit::Status> status, bool pending, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::optional<RequirementsAudit::Status> m_status;
    bool m_pending;
};

} // namespace scrivet
