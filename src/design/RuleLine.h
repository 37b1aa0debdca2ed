#pragma once

#include <QColor>
#include <QWidget>

namespace scrivet {

// A one-point line in one colour across its parent's layout.
class RuleLine final : public QWidget {
public:
    explicit RuleLine(QColor color, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace scrivet
