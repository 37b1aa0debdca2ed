#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

namespace scrivet {

// A box that paints a rounded rectangle behind its content: a fill and, when
// `strokeWidth` is above 0, an outline drawn inside its edge (a radius of 0
// gives square corners).
class FramedBox : public QWidget {
public:
    FramedBox(double radius, const QColor &fill, const QColor &stroke, double strokeWidth, QWidget *parent = nullptr);
    void setColors(const QColor &fill, const QColor &stroke);
    // Paints such a box over `rect`, for widgets that draw one behind what
    // else they paint.
    static void paint(QPainter &painter, const QRect &rect, double radius, const QColor &fill, const QColor &stroke,
                      double strokeWidth);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_radius;
    QColor m_fill;
    QColor m_stroke;
    double m_strokeWidth;
};

} // namespace scrivet
