#pragma once

#include "model/project/Phase.h"
#include "model/project/ProjectStatus.h"

#include <QWidget>

namespace scrivet {

// A small capsule naming where a piece stands, in capitals, in the colour of
// its status on a faint fill of that colour.
class PhasePill final : public QWidget {
    Q_OBJECT

public:
    PhasePill(Phase phase, ProjectStatus status, QWidget *parent = nullptr);

    void setStage(Phase phase, ProjectStatus status);
    QString text() const { return m_text; }
    QColor color() const { return m_color; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
};

} // namespace scrivet
