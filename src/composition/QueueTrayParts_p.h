#pragma once

#include "design/PaintedButton.h"

#include <QColor>
#include <QWidget>

namespace scrivet::detail {

// Shows or hides a part its parent places. A part without a parent yet is
// only hidden: shown now it would open as a window of its own, so it shows
// with the parent it gets (call again on QEvent::ParentChange).
void showAsPart(QWidget *part, bool shown);

// A borderless text button of the margin's small parts: the title in its
// font and colour, over an optional rounded fill and hairline. A disabled
// button stays visible and dims; the pointer lightens the fill.
class QueueTrayButton final : public PaintedButton {
    Q_OBJECT

public:
    QueueTrayButton(const QString &text, const QFont &font, const QColor &textColor, QWidget *parent = nullptr);

    // A filled face: `fill` behind the title, `outline` around it (none when
    // invalid), corners of `radius`; `padding` around the title.
    void setFace(const QColor &fill, const QColor &outline, double radius, const QMarginsF &padding);
    // A small "chevron.down" after the title, for a button that opens a menu.
    void setMenuChevron(bool shown);
    QColor textColor() const { return m_textColor; }
    QColor fill() const { return m_fill; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_textColor;
    QColor m_fill;
    QColor m_outline;
    double m_radius = 0;
    bool m_menuChevron = false;
    // A plain title keeps a little room at its sides for the focus ring.
    QMarginsF m_facePadding{3, 2, 3, 2};
};

} // namespace scrivet::detail
