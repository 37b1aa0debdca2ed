#pragma once

#include <QTextEdit>

namespace scrivet::detail {

// A card's text: plain text in one font and colour, wrapped to the card with
// `lineSpacing` extra points between its lines, as tall as its lines and
// never scrolling. It can be selected and copied, not changed.
class ScaffoldText final : public QTextEdit {
public:
    ScaffoldText(const QString &text, const QFont &font, const QColor &color, double lineSpacing,
                 QWidget *parent = nullptr);

    QString text() const { return toPlainText(); }
    double lineSpacing() const { return m_lineSpacing; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;
    // The wheel scrolls the pane around the card, never the text inside it.
    void wheelEvent(QWheelEvent *event) override;

private:
    double m_lineSpacing;
};

} // namespace scrivet::detail
