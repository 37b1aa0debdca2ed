#pragma once

#include "composition/CompositionLook_p.h"

#include <QColor>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace scrivet::detail {

// The margin's own colours, beside the room's.
namespace marginLook {

// The area around the card.
inline QColor area()
{
    return QColor(0xF3, 0xF0, 0xEA);
}
// The tab bar.
inline QColor bar()
{
    return QColor(0xED, 0xEA, 0xE3);
}
// The content below the bar, and the selected tab joined to it.
inline QColor content()
{
    return QColor(0xFC, 0xFA, 0xF5);
}

} // namespace marginLook

// Plain text that wraps to its width with `lineSpacing` extra points between
// lines and takes its full height.
class MarginText final : public QWidget {
public:
    MarginText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
               QWidget *parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString &text);
    QColor color() const { return m_color; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    QColor m_color;
    double m_lineSpacing;
};

// A vertical scroll area over the content colour whose page is a
// leading-aligned column `spacing` apart, padded 22 points; the column is
// returned through `column`.
QScrollArea *marginScrollArea(double spacing, QVBoxLayout *&column, QWidget *parent = nullptr);

} // namespace scrivet::detail
