#pragma once

#include <QAbstractButton>

namespace scrivet {

// A button that paints itself again as the pointer comes and goes, for
// buttons that draw their hover look from `underMouse()`.
class HoverButton : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
};

} // namespace scrivet
