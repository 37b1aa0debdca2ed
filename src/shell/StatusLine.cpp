#include "shell/StatusLine.h"

#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace scrivet {

namespace {

constexpr double symbolSize = 14;
constexpr double gap = 8;
const QColor confirmationGreen(54, 87, 80);

// A seal: a scalloped disc, outlined or filled, with a check mark.
void paintSeal(QPainter &painter, const QRectF &box, const QColor &color, bool filled)
{
    QPainterPath seal;
    const QPointF centre = box.center();
    const double outer = box.width() / 2, inner = outer * 0.84;
    for (int i = 0; i <= 24; ++i) {
        const double angle = i * M_PI / 12;
        const double radius = i % 2 ? inner : outer;
        const QPointF point = centre + QPointF(std::cos(angle) * radius, std::sin(angle) * radius);
        i == 0 ? seal.moveTo(point) : seal.lineTo(point);
    }
    seal.closeSubpath();
    QPainterPath check;
    check.moveTo(centre + QPointF(-outer * 0.38, 0));
    check.lineTo(centre + QPointF(-outer * 0.08, outer * 0.3));
    check.lineTo(centre + QPointF(outer * 0.4, -outer * 0.3));
    if (filled) {
        painter.fillPath(seal, color);
        painter.setPen(QPen(Palette::surface(), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    } else {
        painter.setPen(QPen(color, 1.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.drawPath(seal);
    }
    painter.drawPath(check);
}

void paintTriangle(QPainter &painter, const QRectF &box, const QColor &color)
{
    QPainterPath triangle;
    triangle.moveTo(box.center().x(), box.top() + 1);
    triangle.lineTo(box.right() - 0.5, box.bottom() - 1);
    triangle.lineTo(box.left() + 0.5, box.bottom() - 1);
    triangle.closeSubpath();
    painter.setPen(QPen(color, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(triangle);
    const double x = box.center().x();
    painter.drawLine(QPointF(x, box.top() + 5), QPointF(x, box.bottom() - 5));
    painter.drawPoint(QPointF(x, box.bottom() - 3));
}

void paintRing(QPainter &painter, const QRectF &box, const QColor &color)
{
    painter.setPen(QPen(withOpacity(color, 0.25), 1.8));
    painter.drawEllipse(box.adjusted(1.5, 1.5, -1.5, -1.5));
    painter.setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(box.adjusted(1.5, 1.5, -1.5, -1.5), 90 * 16, -110 * 16);
}

} // namespace

StatusLine::StatusLine(QWidget *parent) : QWidget(parent)
{
    setFont(TextStyles::sans(13).font());
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void StatusLine::display(const QString &text, SettingsViewModel::Status status, SettingsViewModel::StatusTone tone)
{
    m_text = text;
    m_status = status;
    m_tone = tone;
    setAccessibleName(text);
    setVisible(!text.isEmpty());
    updateGeometry();
    update();
}

QColor StatusLine::color() const
{
    switch (m_tone) {
    case SettingsViewModel::StatusTone::confirmation: return confirmationGreen;
    case SettingsViewModel::StatusTone::warning: return Palette::ochreDeep();
    case SettingsViewModel::StatusTone::secondary: return Palette::inkSecondary();
    }
    return Palette::inkSecondary();
}

QRectF StatusLine::textRect(int width) const
{
    const double left = symbolSize + gap;
    const QFontMetricsF metrics(font());
    const QRectF bounds =
        metrics.boundingRect(QRectF(0, 0, std::max(1.0, width - left), 1000), Qt::TextWordWrap, m_text);
    return {left, 0, std::max(1.0, width - left), std::max(bounds.height(), symbolSize + 2)};
}

int StatusLine::heightForWidth(int width) const
{
    return static_cast<int>(std::ceil(textRect(width).height()));
}

QSize StatusLine::sizeHint() const
{
    return {300, heightForWidth(300)};
}

void StatusLine::paintEvent(QPaintEvent *)
{
    if (m_text.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor ink = color();
    const QFontMetricsF metrics(font());
    const double symbolTop = std::max(0.0, (metrics.height() - symbolSize) / 2);
    const QRectF symbol(0, symbolTop, symbolSize, symbolSize);
    switch (m_status) {
    case SettingsViewModel::Status::idle: paintSeal(painter, symbol, ink, false); break;
    case SettingsViewModel::Status::savedAndValidated: paintSeal(painter, symbol, ink, true); break;
    case SettingsViewModel::Status::validating: paintRing(painter, symbol, ink); break;
    case SettingsViewModel::Status::error: paintTriangle(painter, symbol, ink); break;
    }
    painter.setPen(ink);
    painter.drawText(textRect(width()), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop, m_text);
}

} // namespace scrivet
