#pragma once

#include <QHash>
#include <QTextEdit>
#include <memory>

class QTextDocument;

namespace scrivet {

// Text the writer can select and copy but not change: plain text (markup
// shows as written) in one font and colour, wrapped to the widget's width
// with `lineSpacing` extra points between its lines, as tall as its lines
// and never scrolling; the wheel scrolls the pane around it. No frame, no
// background. Its height at a width is laid out once and kept until the
// text, its formats, the font, the line spacing or the space below change;
// at the width it has, it is the layout it paints.
class SelectableText final : public QTextEdit {
    Q_OBJECT

public:
    explicit SelectableText(QWidget *parent = nullptr);
    SelectableText(const QString &text, const QFont &font, const QColor &color, double lineSpacing = 0,
                   QWidget *parent = nullptr);
    ~SelectableText() override;

    // The text, taken as plain text whatever it holds.
    QString text() const { return toPlainText(); }
    void setText(const QString &text);
    QColor color() const;
    void setColor(const QColor &color);
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double lineSpacing);
    // Room kept under the last line, in pixels, part of the widget's height.
    int spaceBelow() const { return m_spaceBelow; }
    void setSpaceBelow(int pixels);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void spaceLines();
    void forgetHeights();
    // Lays its own text out at `width`, unless it is laid out there already.
    void layOutAt(int width) const;

    double m_lineSpacing = 0;
    int m_spaceBelow = 0;
    mutable QHash<int, int> m_heights;
    // A copy of the document laid out at the widths asked about, made at the
    // first question after a change.
    mutable std::unique_ptr<QTextDocument> m_measure;
};

} // namespace scrivet
