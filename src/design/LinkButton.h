#pragma once

#include "design/PaintedButton.h"

namespace scrivet {

// A button drawn as a text link: the accent (ochre deep for a destructive
// role), underlined under the pointer, the pointing hand while enabled. A
// disabled link is muted, not dimmed.
class LinkButton final : public PaintedButton {
    Q_OBJECT

public:
    explicit LinkButton(const QString &text, ButtonRole role = ButtonRole::none, QWidget *parent = nullptr);

    ButtonRole role() const { return m_role; }
    void setRole(ButtonRole role);

    QColor currentTextColor() const;
    bool isUnderlined() const;
    double currentOpacity() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void updateCursor();

    ButtonRole m_role;
};

} // namespace scrivet
