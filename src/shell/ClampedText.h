#pragma once

#include <QWidget>

namespace scrivet {

// Plain text wrapped at word boundaries, or anywhere in a long word such as
// a path, shown on at most `maxLines` lines; text beyond the last line is
// cut with an ellipsis. The whole text is the accessible description.
class ClampedText final : public QWidget {
    Q_OBJECT

public:
    ClampedText(const QString &text, const QFont &font, const QColor &color, int maxLines, QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    // The lines shown at the current width.
    QStringList visibleLines() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QStringList layoutLines(int width) const;

    QString m_text;
    QColor m_color;
    int m_maxLines;
};

} // namespace scrivet
