/*
 * Breaks a text into a limited number of lines for a given width and paints them one below
 * another. Painting, visibleLines() and the height calculation share layoutLines(), so the height
 * asked for matches what is drawn. Nothing is cached: each call lays the text out again.
 */
#include "shell/ClampedText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

namespace scrivet {

ClampedText::ClampedText(const QString &text, const QFont &font, const QColor &color, int maxLines, QWidget *parent)
    : QWidget(parent)
    , m_text(text)
    , m_color(color)
    , m_maxLines(maxLines)
{
    setFont(font);
    setAccessibleDescription(text);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

QStringList ClampedText::layoutLines(int width) const
{
    QStringList lines;
    const QFontMetricsF metrics(font());
    // QTextLayout handles one paragraph and does not break at '\n', so each piece gets its own
    // layout.
    for (const QString &paragraph : m_text.split(u'\n')) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            // With m_maxLines of 3, this holds once two lines are stored; elidedText() leaves a
            // rest that fits unchanged.
            if (lines.size() == m_maxLines - 1) {
                // The last line shown takes the rest, cut with an ellipsis.
                lines.append(metrics.elidedText(paragraph.mid(line.textStart()), Qt::ElideRight, width));
                layout.endLayout();
                return lines;
            }
            lines.append(paragraph.mid(line.textStart(), line.textLength()));
        }
        layout.endLayout();
        if (paragraph.isEmpty())
            lines.append(QString());
    }
    if (lines.size() > m_maxLines) {
        lines = lines.mid(0, m_maxLines);
        // The mark is appended first because elidedText() alone would leave a short line without
        // any sign of the cut.
        lines.last() = metrics.elidedText(lines.last() + QStringLiteral(" …"), Qt::ElideRight, width);
    }
    return lines;
}

QStringList ClampedText::visibleLines() const
{
    return layoutLines(width());
}

int ClampedText::heightForWidth(int width) const
{
    const QFontMetricsF metrics(font());
    // Rounded up so that the last line is not clipped: three lines of 17.5 give 53, not 52.
    return static_cast<int>(std::ceil(metrics.lineSpacing() * std::max<qsizetype>(1, layoutLines(width).size())));
}

QSize ClampedText::sizeHint() const
{
    const int width = 400;
    return {width, heightForWidth(width)};
}

QSize ClampedText::minimumSizeHint() const
{
    return {80, QFontMetrics(font()).lineSpacing()};
}

void ClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetricsF metrics(font());
    // drawText() places text by its baseline, so the first line starts one ascent below the top
    // edge.
    double y = metrics.ascent();
    for (const QString &line : visibleLines()) {
        painter.drawText(QPointF(0, y), line);
        y += metrics.lineSpacing();
    }
}

} // namespace scrivet
