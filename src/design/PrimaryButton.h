#pragma once

#include "design/PaintedButton.h"

namespace scrivet {

// A button filled with the accent: hover lightens it, pressing deepens it.
class PrimaryButton final : public PaintedButton {
    Q_OBJECT

public:
    explicit PrimaryButton(const QString &text, QWidget *parent = nullptr);

    QColor currentFill() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace scrivet
