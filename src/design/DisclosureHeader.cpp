/*
 * Paints a clickable header row and places its parts by hand from font metrics, without a layout.
 * summaryStart() and summaryRoom() serve both the painting and the placing of the busy indicator,
 * so the two agree on where the summary ends. The indicator is a child widget and does not move
 * with a repaint, so whatever shifts that end, a resize or a new summary, must call
 * placeBusyIndicator() as well.
 */
#include "design/DisclosureHeader.h"

#include "design/BusyIndicator.h"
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
// Between the title, a summary that follows it and the busy indicator.
constexpr double followingGap = 8;
// Kept clear after a summary that follows the title.
constexpr double trailingRoom = 20;
constexpr int busyDiameter = 10;

} // namespace

DisclosureHeader::Look DisclosureHeader::standardLook()
{
    Look look{.titleFont = TextStyles::sans(11, QFont::DemiBold).font(),
              .titleColor = Palette::inkSecondary(),
              .summaryFont = TextStyles::sans(11).font(),
              .summaryColor = Palette::inkMuted()};
    // The spacing is part of the font, so the widths measured with it already include it.
    look.titleFont.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return look;
}

DisclosureHeader::DisclosureHeader(const QString &title, const QString &summary, bool expanded, QWidget *parent)
    : DisclosureHeader(title, summary, expanded, standardLook(), parent)
{
}

DisclosureHeader::DisclosureHeader(const QString &title, const QString &summary, bool expanded, Look look,
                                   QWidget *parent)
    : QAbstractButton(parent)
    , m_givenTitle(title)
    , m_title(title.toUpper())
    , m_summary(summary)
    , m_expanded(expanded)
    , m_look(std::move(look))
{
    setText(m_title);
    setAccessibleName(m_summary.isEmpty() ? title : title + QStringLiteral(", ") + m_summary);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void DisclosureHeader::setExpanded(bool expanded)
{
    // Only a repaint is needed after a change, as both chevrons fill the same square. No signal is
    // sent, so an owner may call this from its clicked() handler.
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    update();
}

void DisclosureHeader::setSummary(const QString &summary)
{
    if (m_summary == summary)
        return;
    m_summary = summary;
    setAccessibleName(m_summary.isEmpty() ? m_givenTitle : m_givenTitle + QStringLiteral(", ") + m_summary);
    // The size hint depends on the summary's width, so the parent layout has to ask again.
    updateGeometry();
    placeBusyIndicator();
    update();
}

void DisclosureHeader::setBusy(bool busy)
{
    // The indicator is made the first time work starts and afterwards only hidden, so
    // busyIndicator() is null until then and keeps its value from there on.
    if (!m_busy) {
        if (!busy)
            return;
        m_busy = new BusyIndicator(this, busyDiameter, Palette::inkMuted());
    }
    m_busy->setVisible(busy);
    placeBusyIndicator();
}

QSize DisclosureHeader::sizeHint() const
{
    const QFontMetricsF title(m_look.titleFont);
    const QFontMetricsF summary(m_look.summaryFont);
    double width = titleStart + title.horizontalAdvance(m_title) + 8 + summary.horizontalAdvance(m_summary);
    // With a title 60.3 wide and a summary 40.2 wide, the sum is 125.5, and with the trailing room
    // 145.5, which becomes 147. summaryRoom() then gives 147 - 85.3 - 20 = 41.7, enough for the
    // whole summary.
    if (m_look.summaryFollowsTitle)
        width = std::ceil(width + trailingRoom) + 1; // room for the whole summary, never cut by rounding
    return QSizeF(width, std::ceil(std::max(title.height(), summary.height())) + 2).toSize();
}

double DisclosureHeader::summaryStart() const
{
    return titleStart + QFontMetricsF(m_look.titleFont).horizontalAdvance(m_title) + followingGap;
}

double DisclosureHeader::summaryRoom() const
{
    // Held at zero when the title alone fills the row, so that callers never get a negative width.
    return std::max(0.0, width() - summaryStart() - trailingRoom);
}

void DisclosureHeader::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    placeBusyIndicator();
}

void DisclosureHeader::placeBusyIndicator()
{
    if (!m_busy)
        return;
    double x = width() - busyDiameter;
    // Starts after the summary as drawn, which is its full width or, when cut, the room it had. In
    // the cut case the gap of 8 and the indicator's 10 fit within the trailing room of 20, so it
    // ends 2 points before the edge.
    if (m_look.summaryFollowsTitle)
        x = summaryStart() + std::min(QFontMetricsF(m_look.summaryFont).horizontalAdvance(m_summary), summaryRoom()) +
            followingGap;
    m_busy->move(static_cast<int>(x), (height() - m_busy->height()) / 2);
}

void DisclosureHeader::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isDown() ? 0.7 : 1.0);
    const double mid = height() / 2.0;
    paintSymbol(painter, isExpanded() ? Symbol::chevronDown : Symbol::chevronRight,
                QRectF(0, mid - chevronSize / 2, chevronSize, chevronSize), Palette::inkMuted());
    if (m_look.summaryFollowsTitle)
        paintSummaryAfterTitle(painter);
    else
        paintSummaryAtEnd(painter);
    paintFocusRing(painter, *this, QRectF(rect()), 3);
}

void DisclosureHeader::paintSummaryAtEnd(QPainter &painter)
{
    painter.setFont(m_look.titleFont);
    painter.setPen(m_look.titleColor);
    painter.drawText(QRectF(titleStart, 0, width() - titleStart, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
    if (!m_summary.isEmpty()) {
        painter.setFont(m_look.summaryFont);
        painter.setPen(m_look.summaryColor);
        painter.drawText(QRectF(rect()), Qt::AlignRight | Qt::AlignVCenter, m_summary);
    }
}

void DisclosureHeader::paintSummaryAfterTitle(QPainter &painter)
{
    // The title and the summary share one baseline, the taller of the two
    // centred in the row.
    const QFontMetricsF title(m_look.titleFont);
    const QFontMetricsF summary(m_look.summaryFont);
    const double tallest = std::max(title.height(), summary.height());
    // In a row 20 high, with a title of height 14 and ascent 11 and a summary of height 16 and
    // ascent 12, the baseline is (20 - 16) / 2 + 12 = 14.
    const double baseline = (height() - tallest) / 2 + std::max(title.ascent(), summary.ascent());
    painter.setFont(m_look.titleFont);
    painter.setPen(m_look.titleColor);
    painter.drawText(QPointF(titleStart, baseline), m_title);
    painter.setFont(m_look.summaryFont);
    painter.setPen(m_look.summaryColor);
    // The summary is shortened to the same room that placeBusyIndicator() measures, so the
    // indicator stays clear of it.
    painter.drawText(QPointF(summaryStart(), baseline), summary.elidedText(m_summary, Qt::ElideRight, summaryRoom()));
}

} // namespace scrivet
