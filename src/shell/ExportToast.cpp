/*
 * Draws a one-line message beside a check mark and keeps the widget sized to that message.
 * setMessage stores the text and resizes to sizeHint, whose paddings paintEvent repeats when it
 * places the symbol and text, so a change to one needs the same change in the other.
 */
#include "shell/ExportToast.h"

#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {

// Room around the capsule for its shadow.
constexpr int shadowMargin = 10;

QFont toastFont()
{
    return TextStyles::sans(13, QFont::Medium).font();
}

} // namespace

ExportToast::ExportToast(QWidget *parent) : QWidget(parent)
{
    // Clicks fall through to whatever lies beneath, shadow margin included.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void ExportToast::setMessage(const QString &message)
{
    m_message = message;
    setAccessibleName(message);
    resize(sizeHint());
    update();
}

QSize ExportToast::sizeHint() const
{
    const QFontMetricsF metrics(toastFont());
    // Padding, symbol, gap, text, padding: a message 100 wide gives 154, or 174 with the shadow
    // margins.
    const double width = 16 + 14 + 8 + metrics.horizontalAdvance(m_message) + 16;
    const double height = 10 + std::max(metrics.height(), 14.0) + 10;
    return QSize(qCeil(width) + 2 * shadowMargin, qCeil(height) + 2 * shadowMargin);
}

void ExportToast::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = QRectF(rect()).adjusted(shadowMargin, shadowMargin, -shadowMargin, -shadowMargin);
    // The shadow: black at 15 %, radius 8, 2 pt down, as a few soft rings.
    painter.setPen(Qt::NoPen);
    for (int ring = 8; ring >= 1; --ring) {
        // The rings add up under the capsule: the weights (9 - ring) / 4.5 average 1 over the
        // eight rings, so the alphas sum to about 38, 15 % of 255. The outermost ring gets 1.
        painter.setBrush(QColor(0, 0, 0, qRound(255 * 0.15 / 8 * (9 - ring) / 4.5)));
        painter.drawRoundedRect(capsule.translated(0, 2).adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0),
                                8 + ring / 2.0, 8 + ring / 2.0);
    }
    painter.setBrush(Palette::accent());
    painter.drawRoundedRect(capsule, 8, 8);
    const QRectF symbol(capsule.left() + 16, capsule.center().y() - 7, 14, 14);
    paintSymbol(painter, Symbol::checkmarkCircleFill, symbol, Palette::paper());
    painter.setFont(toastFont());
    painter.setPen(Palette::paper());
    painter.drawText(capsule.adjusted(16 + 14 + 8, 0, -16, 0), Qt::AlignVCenter | Qt::AlignLeft, m_message);
}

} // namespace scrivet
