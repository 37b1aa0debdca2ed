#pragma once

#include "design/PaintedButton.h"

namespace scrivet {

// A quiet framed button: a panel fill and a hairline that darkens under the
// pointer.
class SecondaryButton final : public PaintedButton {
    Q_OBJECT

public:
    explicit SecondaryButton(const QString &text, QWidget *parent = nullptr);

    QColor currentFill() const;
    Stroke currentBorder() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace scrivet
