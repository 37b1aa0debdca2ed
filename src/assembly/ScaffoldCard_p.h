#pragma once

#include <QColor>
#include <QWidget>

class QVBoxLayout;

namespace scrivet::detail {

// The card under a prompt or a fragment block: a rounded fill with a thin bar
// along its leading edge, padded 20 points left and right and 16 top and
// bottom.
class ScaffoldCard : public QWidget {
public:
    ScaffoldCard(const QColor &fill, const QColor &bar, int spacing, QWidget *parent);

    QVBoxLayout *column() const { return m_column; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_fill;
    QColor m_bar;
    QVBoxLayout *m_column;
};

} // namespace scrivet::detail
