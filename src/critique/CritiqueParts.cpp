#include "critique/CritiqueParts.h"

#include "design/SymbolPainter.h"
#include "design/core/Palette.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>

namespace scrivet {

namespace CritiqueParts {

TextStyle sans(double size, QFont::Weight weight, FontDesign fallback, double tracking)
{
    return {QStringLiteral("Pontano Sans"), size, weight, fallback, tracking};
}

TextStyle glyphic(double size)
{
    return {QStringLiteral("Faculty Glyphic"), size, QFont::Normal, FontDesign::serif};
}

QLabel *label(const QString &text, const TextStyle &style, const QColor &color, bool wraps)
{
    auto *l = new QLabel(text);
    l->setTextFormat(Qt::PlainText);
    QFont font = style.font();
    if (style.tracking != 0)
        font.setLetterSpacing(QFont::AbsoluteSpacing, style.tracking);
    l->setFont(font);
    QPalette palette = l->palette();
    palette.setColor(QPalette::WindowText, color);
    l->setPalette(palette);
    l->setWordWrap(wraps);
    if (wraps)
        l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    return l;
}

QString categoryLabel(FindingCategory category)
{
    switch (category) {
    case FindingCategory::structural: return QStringLiteral("Structural");
    case FindingCategory::argumentative: return QStringLiteral("Argumentative");
    case FindingCategory::tonal: return QStringLiteral("Tonal");
    case FindingCategory::audience: return QStringLiteral("Audience");
    }
    return QStringLiteral("Structural");
}

QColor categoryColor(FindingCategory category)
{
    switch (category) {
    case FindingCategory::structural: return Palette::categoryStructural();
    case FindingCategory::argumentative: return Palette::categoryArgumentative();
    case FindingCategory::tonal: return Palette::categoryTonal();
    case FindingCategory::audience: return Palette::categoryAudience();
    }
    return Palette::categoryStructural();
}

void paintOnPaper(QScrollArea *scroll)
{
    QPalette palette = scroll->viewport()->palette();
    palette.setColor(QPalette::Window, Palette::paper());
    scroll->viewport()->setPalette(palette);
    scroll->viewport()->setAutoFillBackground(true);
    if (QWidget *page = scroll->widget())
        page->setAutoFillBackground(false);
}

QWidget *slot(const QString &name, QWidget *parent)
{
    auto *w = new QWidget(parent);
    w->setObjectName(name);
    w->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    w->setFixedHeight(0);
    return w;
}

} // namespace CritiqueParts

CritiqueButton::CritiqueButton(const QString &text, const TextStyle &style, const QColor &textColor, const QColor &fill,
                               const QMarginsF &padding, QWidget *parent)
    : QAbstractButton(parent)
    , m_text(textColor)
    , m_fill(fill)
    , m_padding(padding)
{
    setText(text);
    setFont(style.font());
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text);
}

QSize CritiqueButton::sizeHint() const
{
    const QFontMetricsF metrics(font());
    double width = metrics.horizontalAdvance(text()) + m_padding.left() + m_padding.right();
    if (m_symbol != Symbol::none)
        width += 7 + m_symbolSize;
    return QSizeF(width, metrics.height() + m_padding.top() + m_padding.bottom()).toSize();
}

void CritiqueButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? 1.0 : 0.4);
    if (m_fill.isValid()) {
        QColor fill = m_fill;
        if (isDown())
            fill = fill.darker(112);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), 4, 4);
        painter.fillPath(path, fill);
    }
    const QRectF inner = QRectF(rect()).marginsRemoved(m_padding);
    painter.setPen(m_text);
    painter.setFont(font());
    painter.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter, text());
    if (m_symbol != Symbol::none) {
        const QRectF box(inner.right() - m_symbolSize, inner.center().y() - m_symbolSize / 2, m_symbolSize,
                         m_symbolSize);
        paintSymbol(painter, m_symbol, box, m_text);
    }
}

NumberMarker::NumberMarker(qint64 number, QWidget *parent) : QWidget(parent), m_number(number)
{
    setFixedSize(16, 16);
    setAccessibleName(QStringLiteral("Finding %1").arg(number));
}

void NumberMarker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setBrush(Palette::surface());
    painter.setPen(QPen(withOpacity(Palette::ochre(), 0.55), 1));
    painter.drawEllipse(disc);
    painter.setPen(Palette::ochreDeep());
    painter.setFont(CritiqueParts::sans(9, QFont::DemiBold).font());
    painter.drawText(rect(), Qt::AlignCenter, QString::number(m_number));
}

LeadingBarFrame::LeadingBarFrame(const QColor &bar, QWidget *parent) : QWidget(parent), m_bar(bar)
{
}

void LeadingBarFrame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(0, 0, 2, height()), 1, 1);
    painter.fillPath(path, m_bar);
}

} // namespace scrivet
