#include "papercheck/PanelWidgets_p.h"

#include "design/core/TextStyles.h"

#include <QEvent>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

namespace scrivet::detail {

QLabel *panelLabel(const QString &text, const QFont &font, const QColor &color, bool wrap, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setFont(font);
    label->setWordWrap(wrap);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, color);
    label->setPalette(colors);
    if (wrap) {
        label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    }
    return label;
}

QFont panelFont(double size, QFont::Weight weight)
{
    return TextStyles::sans(size, weight).font();
}

QFont monospacedFont(double size, QFont::Weight weight)
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    setFontSize(font, size);
    font.setWeight(weight);
    return font;
}

void paintPanelGlyph(QPainter &painter, PanelGlyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = box.width();
    const QPointF c = box.center();
    if (glyph == PanelGlyph::chevronRight) {
        QPen pen(color, s * 0.16, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        painter.setPen(pen);
        QPainterPath path;
        path.moveTo(c.x() - s * 0.15, c.y() - s * 0.35);
        path.lineTo(c.x() + s * 0.2, c.y());
        path.lineTo(c.x() - s * 0.15, c.y() + s * 0.35);
        painter.drawPath(path);
        painter.restore();
        return;
    }
    const double r = s * 0.44;
    painter.setPen(QPen(color, std::max(1.0, s * 0.09)));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, r, r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const double dot = s * 0.075;
    QPen stroke(color, s * 0.11, Qt::SolidLine, Qt::RoundCap);
    switch (glyph) {
    case PanelGlyph::infoCircle:
        painter.drawEllipse(QPointF(c.x(), c.y() - r * 0.48), dot, dot);
        painter.setPen(stroke);
        painter.drawLine(QPointF(c.x(), c.y() - r * 0.1), QPointF(c.x(), c.y() + r * 0.5));
        break;
    case PanelGlyph::exclamationCircle:
        painter.drawEllipse(QPointF(c.x(), c.y() + r * 0.5), dot, dot);
        painter.setPen(stroke);
        painter.drawLine(QPointF(c.x(), c.y() - r * 0.5), QPointF(c.x(), c.y() + r * 0.12));
        break;
    case PanelGlyph::questionCircle: {
        painter.drawEllipse(QPointF(c.x(), c.y() + r * 0.52), dot, dot);
        painter.setPen(stroke);
        painter.setBrush(Qt::NoBrush);
        QPainterPath hook;
        const QRectF arc(c.x() - r * 0.3, c.y() - r * 0.55, r * 0.6, r * 0.55);
        hook.arcMoveTo(arc, 160);
        hook.arcTo(arc, 160, -230);
        hook.lineTo(c.x(), c.y() + r * 0.18);
        painter.drawPath(hook);
        break;
    }
    case PanelGlyph::chevronRight: break;
    }
    painter.restore();
}

GlyphColumn::GlyphColumn(PanelGlyph glyph, double size, const QColor &color, double top, QWidget *parent)
    : QWidget(parent)
    , m_glyph(glyph)
    , m_size(size)
    , m_color(color)
    , m_top(top)
{
    setFixedSize(14, static_cast<int>(std::ceil(top + size + 1)));
}

void GlyphColumn::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintPanelGlyph(painter, m_glyph, QRectF((14 - m_size) / 2, m_top, m_size, m_size), m_color);
}

TextButton::TextButton(const QString &text, const QFont &font, const QColor &color, QWidget *parent)
    : QAbstractButton(parent)
    , m_color(color)
{
    setText(text);
    setFont(font);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QSize TextButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSizeF(std::ceil(metrics.horizontalAdvance(text())) + 1, std::ceil(metrics.height())).toSize();
}

QSize TextButton::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    return QSizeF(std::min<double>(sizeHint().width(), metrics.averageCharWidth() * 6), std::ceil(metrics.height()))
        .toSize();
}

void TextButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(!isEnabled() ? 0.6 : isDown() ? 0.65 : 1.0);
    painter.setFont(font());
    painter.setPen(m_color);
    const QFontMetricsF metrics(font());
    painter.drawText(QRectF(rect()), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(text(), Qt::ElideRight, width()));
    if (hasFocus()) {
        painter.setPen(QPen(m_color, 1, Qt::DotLine));
        painter.drawLine(QPointF(0, height() - 0.5),
                         QPointF(std::min<double>(width(), metrics.horizontalAdvance(text())), height() - 0.5));
    }
}

void TextButton::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QAbstractButton::changeEvent(event);
}

} // namespace scrivet::detail
