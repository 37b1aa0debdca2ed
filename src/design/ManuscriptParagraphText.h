#pragma once

#include "design/core/ManuscriptDisplay.h"

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>
#include <memory>

namespace scrivet {

class ManuscriptTextSelection;

// One block of manuscript text drawn with the manuscript typography: the
// block's size and fonts, raised note labels, highlights, wrapped to the
// width and never cut short. A heading has space above it; a block quote is
// indented beside a thin bar. A block that joins a selection can be
// selected with the mouse and the keyboard and copied.
class ManuscriptParagraphText final : public QWidget {
    Q_OBJECT

public:
    explicit ManuscriptParagraphText(QWidget *parent = nullptr);

    void setDisplay(ManuscriptDisplay display, double baseSize, double lineSpacing,
                    std::vector<TextRange> highlights = {}, QColor highlightColor = {});
    const ManuscriptDisplay &display() const { return m_display; }

    // Joins a selection as its paragraph at `index` (see
    // ManuscriptTextSelection::attach); the text then takes clicks and keys.
    void setSelection(ManuscriptTextSelection *selection, int index);
    ManuscriptTextSelection *selection() const;
    int selectionIndex() const { return m_selectionIndex; }
    // The position in the display text nearest a point of this widget.
    qsizetype cursorPositionAt(QPointF point) const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    double leadingInset() const;
    double topSpace() const;
    double lineGap() const;
    // Lays the text out at a width; gives the height of the lines.
    double layOut(QTextLayout &layout, double width) const;
    std::unique_ptr<QTextLayout> makeLayout() const;
    // The text laid out at a width, kept until the width or the text changes.
    QTextLayout &laidOut(double width) const;

    ManuscriptDisplay m_display;
    double m_baseSize = 16;
    double m_lineSpacing = 0;
    std::vector<TextRange> m_highlights;
    QColor m_highlightColor;
    QPointer<ManuscriptTextSelection> m_selection;
    int m_selectionIndex = -1;
    // Layouts ask the height at a few widths, many times over: each width's
    // height is kept, and the last layout made, until setDisplay().
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable double m_layoutWidth = -1;
    mutable double m_layoutHeight = 0;
    mutable QHash<int, int> m_heights;
};

} // namespace scrivet
