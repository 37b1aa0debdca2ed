#pragma once

#include <QCheckBox>

namespace scrivet {

// A small painted box before the label: accent fill and a check mark when
// on, a surface fill and a muted border when off. A click on the box or the
// label toggles it; its accessible value reads "on" or "off".
class CheckBox final : public QCheckBox {
    Q_OBJECT

public:
    explicit CheckBox(const QString &text, QWidget *parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Where the box is drawn, in the widget.
    QRectF boxRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    double baseline() const;
};

} // namespace scrivet
