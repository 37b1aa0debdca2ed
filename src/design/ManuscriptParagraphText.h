#pragma once

#include "design/core/ManuscriptDisplay.h"

#include <QColor>
#include <QHash>
#include <QTextLayout>
#include <QWidget>
#include <memory>

namespace scrivet {

// One block of manuscript text drawn with the manuscript typography: the
// block's size and fonts, raised note labels, highlights, wrapped to the
// width and never cut short. A heading has space above it; a block quote is
// indented beside a thin bar.
class ManuscriptParagraphText final : public QWidget {
    Q_OBJECT

public:
    explicit ManuscriptParagraphText(QWidget *parent = nullptr);

    void setDisplay(ManuscriptDisplay display, double baseSize, double lineSpacing,
                    std::vector<TextRange> highlights = {}, QColor highlightColor = {});
    const ManuscriptDisplay &display() const { return m_display; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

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
    // Layouts ask the height at a few widths, many times over: each width's
    // height is kept, and the last layout made, until setDisplay().
    mutable std::unique_ptr<QTextLayout> m_layout;
    mutable double m_layoutWidth = -1;
    mutable double m_layoutHeight = 0;
    mutable QHash<int, int> m_heights;
};

} // namespace scrivet
