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
    // The mini size: a smaller track and knob for dense rows.
    void setMini(bool mini);
    bool isMini() const { return m_mini; }
    // The label's colour; ink when none is set.
    void setTextColor(const QColor &color);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the track is drawn, in the widget.
    QRectF trackRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    double trackWidth() const;
    double trackHeight() const;

    QColor m_tint;
    QColor m_textColor;
    bool m_mini = false;
};

} // namespace scrivet
