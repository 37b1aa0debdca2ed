#pragma once

#include <QAbstractButton>

namespace scrivet {

// A plain link in the accent colour with a small painted symbol before it:
// the desk's Word link and the prompt sidebar's two foot actions.
class DeskLink final : public QAbstractButton {
    Q_OBJECT

public:
    enum class Glyph { document, grid, plus };

    DeskLink(Glyph glyph, const QString &text, double textSize, QWidget *parent = nullptr);

    // Padding around the symbol and text; the link stretches when asked.
    void setPadding(const QMargins &padding);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QFont textFont() const;

    Glyph m_glyph;
    double m_textSize;
    QMargins m_padding;
    bool m_hovered = false;
};

} // namespace scrivet
