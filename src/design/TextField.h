#pragma once

#include "design/core/ControlLook.h"

#include <QLineEdit>
#include <QVariantAnimation>

namespace scrivet {

// A framed text field: surface fill, a hairline at rest and a deeper,
// wider border while it has focus, changing with a short ease-out (skipped
// under reduce motion). The platform's own frame and focus ring are off.
class TextField : public QLineEdit {
    Q_OBJECT

public:
    explicit TextField(QWidget *parent = nullptr);

    // The border drawn now (mid-animation, a blend of the two).
    Stroke currentBorder() const { return m_border; }
    bool isFocusedLook() const { return m_focused; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void showFocus(bool focused);
    void applyPalette();

    bool m_focused = false;
    Stroke m_border;
    QVariantAnimation m_animation;
};

} // namespace scrivet
