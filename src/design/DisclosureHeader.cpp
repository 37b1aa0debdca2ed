#include "design/DisclosureHeader.h"

#include "design/FocusRing.h"
#include "design/SymbolPainter.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QFontMetricsF>
#include <QPainter>

namespace scrivet {

namespace {

constexpr double chevronSize = 9;
constexpr double titleStart = 17;

} // namespace

DisclosureHeader::DisclosureHeader(const QString &title, const QString &summary, bool expanded, QWidget *parent)
    : QAbstractButton(parent)
    , m_title(title.toUpper())
    , m_summary(summary)
    , m_expanded(expanded)
    , m_titleFont(TextStyles::sans(11, QFont::DemiBold).font())
    , m_summaryFont(TextStyles::sans(11).font())
{
    m_titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    setText(m_title);
    setAccessibleName(m_summary.isEmpty() ? title : title + QStringLiteral(", ") + m_summary);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DisclosureHeader::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    update();
}

QSize DisclosureHeader::sizeHint() const
{
    const QFontMetricsF title(m_titleFont);
    const QFontMetricsF summary(m_summaryFont);
    const double width = titleStart + title.horizontalAdvance(m_title) + 8 + summary.horizontalAdvance(m_summary);
    return QSizeF(width, std::ceil(std::max(title.height(), summary.height())) + 2).toSize();
}

void DisclosureHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.7 : 1.0);
    const double mid = height() / 2.0;
    paintSymbol(painter, isExpanded() ? Symbol::chevronDown : Symbol::chevronRight,
                QRectF(0, mid - chevronSize / 2, chevronSize, chevronSize), Palette::inkMuted());
    painter.setFont(m_titleFont);
    painter.setPen(Palette::inkSecondary());
    painter.drawText(QRectF(titleStart, 0, width() - titleStart, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    if (!m_summary.isEmpty()) {
        painter.setFont(m_summaryFont);
        painter.setPen(Palette::inkMuted());
        painter.drawText(QRectF(rect()), Qt::AlignRight | Qt::AlignVCenter, m_summary);
    }
    paintFocusRing(painter, *this, QRectF(rect()), 3);
}

} // namespace scrivet
