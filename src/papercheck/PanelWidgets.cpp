#include "papercheck/PanelWidgets_p.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"
#include "papercheck/FormattedText.h"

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

int baselineDrop(const QFont &reference, const QFont &font, double padding)
{
    const double drop = QFontMetricsF(reference).ascent() - QFontMetricsF(font).ascent() - padding;
    return std::max(0, static_cast<int>(std::lround(drop)));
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

QWidget *quietLine(const QString &text, QWidget *parent)
{
    auto *line = new FormattedText(text, panelFont(12), Palette::inkMuted(), FormattedText::Markup::none, parent);
    line->setObjectName(QStringLiteral("quietLine"));
    return line;
}

namespace {

// The symbols of an audit's verdicts: rings that are filled, half filled,
// dashed, dotted or empty.
void paintVerdictGlyph(QPainter &painter, PanelGlyph glyph, const QRectF &box, const QColor &color)
{
    const double s = box.width();
    const QPointF c = box.center();
    const double r = s * 0.44;
    const double ring = std::max(1.0, s * 0.085);
    switch (glyph) {
    case PanelGlyph::checkmarkCircleFill: {
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(c, r + ring / 2, r + ring / 2);
        QPainterPath tick;
        tick.moveTo(c.x() - r * 0.45, c.y() + r * 0.02);
        tick.lineTo(c.x() - r * 0.12, c.y() + r * 0.36);
        tick.lineTo(c.x() + r * 0.48, c.y() - r * 0.34);
        painter.setPen(QPen(Palette::surface(), s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
        return;
    }
    case PanelGlyph::circleLeftHalfFilled: {
        painter.setPen(QPen(color, ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, r, r);
        QPainterPath half;
        half.moveTo(c);
        half.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 90, 180);
        half.closeSubpath();
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawPath(half);
        return;
    }
    case PanelGlyph::circleDashed: {
        // Ten short arcs with equal gaps between them.
        QPen pen(color, ring, Qt::SolidLine, Qt::FlatCap);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const QRectF bounds(c.x() - r, c.y() - r, 2 * r, 2 * r);
        for (int i = 0; i < 10; ++i)
            painter.drawArc(bounds, (i * 36 + 9) * 16, 20 * 16);
        return;
    }
    case PanelGlyph::ellipsisCircle: {
        painter.setPen(QPen(color, ring));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(c, r, r);
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        const double dot = s * 0.065;
        for (const double dx : {-r * 0.48, 0.0, r * 0.48})
            painter.drawEllipse(QPointF(c.x() + dx, c.y()), dot, dot);
        return;
    }
    default: break;
    }
    painter.setPen(QPen(color, ring));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(c, r, r);
}

// A warning triangle with rounded corners and an exclamation mark.
void paintWarningTriangle(QPainter &painter, const QRectF &box, const QColor &color)
{
    const double s = box.width();
    const QPointF c = box.center();
    QPainterPath triangle;
    triangle.moveTo(c.x(), box.top() + s * 0.08);
    triangle.lineTo(box.right() - s * 0.04, box.bottom() - s * 0.1);
    triangle.lineTo(box.left() + s * 0.04, box.bottom() - s * 0.1);
    triangle.closeSubpath();
    painter.setPen(QPen(color, std::max(1.0, s * 0.09), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(triangle);
    painter.setPen(QPen(color, s * 0.11, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(QPointF(c.x(), box.top() + s * 0.38), QPointF(c.x(), box.top() + s * 0.6));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QPointF(c.x(), box.top() + s * 0.74), s * 0.065, s * 0.065);
}

} // namespace

void paintPanelGlyph(QPainter &painter, PanelGlyph glyph, const QRectF &box, const QColor &color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double s = box.width();
    const QPointF c = box.center();
    switch (glyph) {
    case PanelGlyph::checkmarkCircleFill:
    case PanelGlyph::circleLeftHalfFilled:
    case PanelGlyph::circleDashed:
    case PanelGlyph::ellipsisCircle:
    case PanelGlyph::circle:
        paintVerdictGlyph(painter, glyph, box, color);
        painter.restore();
        return;
    case PanelGlyph::exclamationTriangle:
        paintWarningTriangle(painter, box, color);
        painter.restore();
        return;
    default: break;
    }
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
    default: break;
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
