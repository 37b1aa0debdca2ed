#pragma once

#include <QColor>
#include <QWidget>

class QVariantAnimation;

namespace scrivet {

// The smallest indeterminate indicator: twelve short spokes that fade round
// the circle, one turn a second, while it is shown (a hidden one wakes
// nothing); it stands still when motion is reduced.
class BusyIndicator final : public QWidget {
    Q_OBJECT

public:
    // `diameter` in points; the spokes take the colour, fading behind the
    // leading one.
    explicit BusyIndicator(QWidget *parent = nullptr, int diameter = 12, const QColor &color = {});

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QVariantAnimation *m_turn = nullptr;
    QColor m_color;
    int m_step = 0;
};

} // namespace scrivet
