#include "composition/QueueTrayParts_p.h"

#include "design/SymbolPainter.h"
#include "design/core/ControlLook.h"
#include "design/core/Palette.h"
#include "shell/core/LineClamp.h"

#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <cmath>

namespace scrivet::detail {

namespace {

constexpr double chevronSize = 7;
constexpr double chevronGap = 4;

} // namespace

void showAsPart(QWidget *part, bool shown)
{
    if (part->parentWidget())
        part->setVisible(shown);
    else if (!shown)
        part->hide();
    else if (part->isHidden())
        part->setAttribute(Qt::WA_WState_ExplicitShowHide, false);
}

QueueTrayButton::QueueTrayButton(const QString &text, const QFont &font, const QColor &textColor, QWidget *parent)
    : PaintedButton(text, QMarginsF(0, 2, 0, 2), parent)
    , m_textColor(textColor)
{
    setFont(font);
    setCursor(Qt::PointingHandCursor);
}

void QueueTrayButton::setFace(const QColor &fill, const QColor &outline, double radius, const QMarginsF &padding)
{
    m_fill = fill;
    m_outline = outline;
    m_radius = radius;
    m_facePadding = padding;
    updateGeometry();
    update();
}

void QueueTrayButton::setMenuChevron(bool shown)
{
    m_menuChevron = shown;
    updateGeometry();
    update();
}

QSize QueueTrayButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    const double chevron = m_menuChevron ? chevronGap + chevronSize : 0;
    return QSizeF(metrics.horizontalAdvance(text()) + chevron + m_facePadding.left() + m_facePadding.right(),
                  metrics.height() + m_facePadding.top() + m_facePadding.bottom())
        .toSize()
        .expandedTo(QSize(1, 1));
}

void QueueTrayButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : ControlLook::disabledButtonOpacity);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_fill.isValid()) {
        QColor fill = m_fill;
        if (isEnabled() && isDown())
            fill = fill.darker(110);
        else if (isEnabled() && isHovering())
            fill = fill.lighter(m_fill.alphaF() < 1 ? 100 : 112);
        QPainterPath shape;
        shape.addRoundedRect(box, m_radius, m_radius);
        painter.fillPath(shape, fill);
        if (m_outline.isValid())
            painter.strokePath(shape, QPen(m_outline, 0.5));
    }
    QColor text = m_textColor;
    if (!m_fill.isValid() && isEnabled() && isHovering())
        text.setAlphaF(std::min(1.0, text.alphaF() + 0.25));
    painter.setFont(font());
    QRectF label = QRectF(rect()).marginsRemoved(m_facePadding);
    if (m_menuChevron) {
        label.setWidth(label.width() - chevronGap - chevronSize);
        paintSymbol(
            painter, Symbol::chevronDown,
            QRectF(label.right() + chevronGap, label.center().y() - chevronSize / 2 + 1, chevronSize, chevronSize),
            text);
    }
    painter.setPen(text);
    painter.drawText(label, Qt::AlignCenter, this->text());
}

QueueTrayClampedText::QueueTrayClampedText(const QFont &font, const QColor &color, int maxLines, double lineGap,
                                           QWidget *parent)
    : QWidget(parent)
    , m_color(color)
    , m_maxLines(maxLines)
    , m_lineGap(lineGap)
{
    setFont(font);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void QueueTrayClampedText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    setAccessibleDescription(text);
    updateGeometry();
    update();
}

QString QueueTrayClampedText::clamped(int width) const
{
    return LineClamp::clamp(m_text, font(), std::max(1, width), m_maxLines, QStringLiteral("\u2026"));
}

QString QueueTrayClampedText::shownText() const
{
    return clamped(width());
}

int QueueTrayClampedText::lineCount(const QString &text, int width) const
{
    int lines = 0;
    for (const QString &paragraph : text.split(u'\n')) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        int here = 0;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1, width));
            ++here;
        }
        layout.endLayout();
        lines += std::max(1, here);
    }
    return std::min(lines, m_maxLines);
}

int QueueTrayClampedText::heightForWidth(int width) const
{
    if (m_text.isEmpty())
        return 0;
    const QFontMetricsF metrics(font());
    const int lines = lineCount(clamped(width), width);
    return int(std::ceil(metrics.lineSpacing() * lines + m_lineGap * (lines - 1)));
}

QSize QueueTrayClampedText::sizeHint() const
{
    const int width = 260;
    return {width, heightForWidth(width)};
}

QSize QueueTrayClampedText::minimumSizeHint() const
{
    return {40, m_text.isEmpty() ? 0 : QFontMetrics(font()).lineSpacing()};
}

void QueueTrayClampedText::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(m_color);
    const QFontMetricsF metrics(font());
    double y = 0;
    int shown = 0;
    for (const QString &paragraph : shownText().split(u'\n')) {
        QTextLayout layout(paragraph, font());
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        while (shown < m_maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width());
            line.setPosition(QPointF(0, y));
            y += metrics.lineSpacing() + m_lineGap;
            ++shown;
        }
        layout.endLayout();
        layout.draw(&painter, QPointF(0, 0));
        if (paragraph.isEmpty()) {
            y += metrics.lineSpacing() + m_lineGap;
            ++shown;
        }
        if (shown >= m_maxLines)
            break;
    }
}

} // namespace scrivet::detail
