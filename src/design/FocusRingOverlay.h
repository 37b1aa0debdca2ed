#pragma once

#include <QWidget>

namespace scrivet {

// The focus ring (paintFocusRing) of a control whose child widgets cover it,
// so that nothing it paints itself shows: a scroll area under its page. The
// ring is a widget of its own laid over the whole control, on top of its
// children, shown while the control has the focus; it takes no pointer and
// no keys, and goes with the control.
class FocusRingOverlay final : public QWidget {
    Q_OBJECT

public:
    // Rings `control` along its edge, with corner `radius`.
    FocusRingOverlay(QWidget *control, double radius);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *m_control;
    double m_radius;
};

} // namespace scrivet
