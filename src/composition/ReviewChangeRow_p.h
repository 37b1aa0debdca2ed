#pragma once

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <cmath>
#include <functional>

namespace scrivet::detail {

// A button without chrome drawn by a function: the sheet's close mark, its
// footer buttons. While it has the keyboard the focus ring runs along its
// edge, with corners of `ringRadius`.
class ReviewSheetButton final : public QAbstractButton {
public:
    using Painter = std::function<void(QPainter &, const QAbstractButton &)>;

    ReviewSheetButton(const QString &text, QSize size, double ringRadius, Painter paint, QWidget *parent = nullptr)
        : QAbstractButton(parent)
        , m_size(size)
        , m_ringRadius(ringRadius)
        , m_paint(std::move(paint))
    {
        setText(text);
        setAccessibleName(text);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::TabFocus);
    }
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        if (!isEnabled())
            painter.setOpacity(0.4);
        else if (isDown())
            painter.setOpacity(0.75);
        m_paint(painter, *this);
        paintFocusRing(painter, *this, QRectF(rect()), m_ringRadius);
    }

private:
    QSize m_size;
    double m_ringRadius;
    Painter m_paint;
};

// A rounded rectangle of a colour behind what it holds: the sheet's banner and
// dropped block, a row's text fields.
class ReviewTint : public QWidget {
public:
    ReviewTint(const QColor &fill, double radius, QWidget *parent = nullptr)
        : QWidget(parent)
        , m_fill(fill)
        , m_radius(radius)
    {
    }
    void setFill(const QColor &fill)
    {
        if (fill != m_fill) {
            m_fill = fill;
            update();
        }
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(m_fill);
        painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
    }

private:
    QColor m_fill;
    double m_radius;
};

// Plain text whose lines stop after `maximumLines`, the last one ending in
// "…" when the text runs on. Selectable with the mouse.
class ReviewRowText final : public QLabel {
public:
    explicit ReviewRowText(int maximumLines = 0, QWidget *parent = nullptr);
    void setFullText(const QString &text);
    void setMaximumLines(int lines);
    const QString &fullText() const { return m_full; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QString shownText(int width) const;
    QString m_full;
    int m_maximumLines;
    int m_laidOutWidth = -1;
};

} // namespace scrivet::detail
