#pragma once
#include <QAbstractButton>
#include <QColor>

namespace scrivet {

// A small on/off switch with its label before it: a capsule track filled
// with the tint when on and the hairline colour when off, and a round knob.
// A click anywhere on it flips it; its accessible value reads "on" or "off".
//
//   auto *edit = new Switch(u"Edit text"_s);
//   connect(edit, &QAbstractButton::toggled, model, &Model::setEditing);
class Switch final : public QAbstractButton {
    Q_OBJECT
public:
    explicit Switch(const QString &text, QWidget *parent = nullptr);
    void setTint(const QColor &tint);
    QColor tint() const { return m_tint; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the track is drawn, in the widget.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    QColor m_tint;
};

} // namespace scrivet
