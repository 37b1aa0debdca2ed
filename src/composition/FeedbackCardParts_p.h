#pragma once

#include "design/core/Symbol.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QWidget>

namespace scrivet::detail {

// Plain text wrapped to the width with added space between its lines, cut
// to `maximumLines` (0: as many as it needs) with "…" at the end of the last.
// Emits clicked() on a click inside it when it is clickable.
class MarginClampedText final : public QWidget {
    Q_OBJECT

public:
    MarginClampedText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                      int maximumLines = 0, QWidget *parent = nullptr);

    void setText(const QString &text);
    QString text() const { return m_text; }
    void setColor(const QColor &color);
    void setClickable(bool clickable);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Line {
        QString text;
        double y = 0;
    };
    QList<Line> lines(double width, double *height) const;

    QString m_text;
    QFont m_font;
    QColor m_color;
    double m_lineSpacing;
    int m_maximumLines;
    bool m_clickable = false;
    // The last height asked for, by width.
    mutable int m_cachedWidth = -1;
    mutable int m_cachedHeight = 0;
};

// A borderless button whose face is one symbol at a size in a colour.
class FeedbackGlyphButton final : public QAbstractButton {
public:
    FeedbackGlyphButton(Symbol symbol, double size, const QColor &color, QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    double m_size;
    QColor m_color;
};

// A circle with a play triangle in it, drawn like the symbols.
void paintFeedbackPlayCircle(QPainter &painter, const QRectF &box, const QColor &color);

} // namespace scrivet::detail
