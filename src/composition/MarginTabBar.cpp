/*
 * Draws the margin's tab bar and reports clicks on it. The owner passes slots and the current tab
 * to setSlots, which hands each button its own slot and whether it is selected; a click only emits
 * that slot's tab and selects nothing here. A button works out its label size from its current
 * width whenever it paints, so resizing needs no stored state. Measuring and painting share the
 * same fonts, paddings and badge width, and these have to change together.
 */
#include "composition/MarginTabBar.h"

#include "composition/MarginSidebarLook_p.h"
#include "design/FocusRing.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

namespace scrivet {

using namespace detail;

namespace {

constexpr double labelSize = 10;
// The label may shrink to this share of labelSize, so from 10 points down to 7.
constexpr double smallestShare = 0.7;
constexpr double sizeStep = 0.1;
constexpr double verticalPadding = 9;
constexpr double sidePadding = 4;
constexpr double badgeGap = 5;
constexpr double folderRadius = 8;

QFont badgeFont()
{
    return roomLook::pontano(10);
}

// An index outside 0 to 3 gives the first or last name instead of reading past the table. The
// third name is neutral because that slot's tab can vary.
const char *objectNameOf(int slot)
{
    static const char *names[] = {"marginTab_discussion", "marginTab_critique", "marginTab_slot3",
                                  "marginTab_material"};
    return names[std::clamp(slot, 0, 3)];
}

} // namespace

MarginTabButton::MarginTabButton(QWidget *parent) : QAbstractButton(parent)
{
    // Reached with the Tab key but not by clicking, so a click on a tab leaves the keyboard focus
    // where it was.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Narrower than its label, it draws the label smaller (labelPointSize).
    setProperty("elidesByDesign", true);
}

void MarginTabButton::setSlot(const MarginTabs::Slot &slot, bool selected)
{
    if (m_slot == slot && m_selected == selected)
        return;
    const bool resized = m_slot.label != slot.label || m_slot.badge.has_value() != slot.badge.has_value();
    // Stored before the accessible name is made, since badgeText reads m_slot. A label with a
    // badge of 3 is announced as the label, a comma and 3.
    m_slot = slot;
    m_selected = selected;
    setText(slot.label);
    setAccessibleName(slot.badge ? QStringLiteral("%1, %2").arg(slot.label, badgeText()) : slot.label);
    setAccessibleDescription(selected ? QStringLiteral("Shown") : QString());
    if (resized)
        updateGeometry();
    update();
}

// Letter spacing shrinks with the size, so a smaller label keeps its proportions: 0.5 at 10
// points, 0.4 at 8.
QFont MarginTabButton::labelFont(double size) const
{
    QFont font = roomLook::pontano(size, QFont::DemiBold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 0.5 * size / labelSize);
    return font;
}

QString MarginTabButton::badgeText() const
{
    return m_slot.badge ? QString::number(*m_slot.badge) : QString();
}

// The digits plus 6 points on either side, or 0 without a badge. The gap before the badge is not
// included; callers add it only when there is one.
double MarginTabButton::badgeWidth() const
{
    if (!m_slot.badge)
        return 0;
    return QFontMetricsF(badgeFont()).horizontalAdvance(badgeText()) + 12;
}

double MarginTabButton::labelPointSize() const
{
    const QString label = m_slot.label.toUpper();
    const double natural = QFontMetricsF(labelFont(labelSize)).horizontalAdvance(label);
    const double room = width() - 2 * sidePadding - (m_slot.badge ? badgeWidth() + badgeGap : 0);
    if (natural <= room || natural <= 0)
        return labelSize;
    const double smallest = labelSize * smallestShare;
    double size = std::max(smallest, labelSize * room / natural);
    // Text narrows less than in proportion to its size (its advances are
    // rounded to pixels), so the size steps down until the label fits.
    while (size > smallest && QFontMetricsF(labelFont(size)).horizontalAdvance(label) > room)
        size = std::max(smallest, size - sizeStep);
    return size;
}

// Cuts the label with an ellipsis only if it is still too wide at the size chosen above. Room can
// be negative in a very narrow button, hence the floor of zero.
QString MarginTabButton::shownLabel() const
{
    const double room = width() - 2 * sidePadding - (m_slot.badge ? badgeWidth() + badgeGap : 0);
    return QFontMetricsF(labelFont(labelPointSize()))
        .elidedText(m_slot.label.toUpper(), Qt::ElideRight, std::max(room, 0.0));
}

QSize MarginTabButton::sizeHint() const
{
    // Measured at full size, so the shrinking in labelPointSize starts only when the bar cannot
    // give a button its preferred width.
    const QFontMetricsF label(labelFont(labelSize));
    const QFontMetricsF badge(badgeFont());
    const double width = label.horizontalAdvance(m_slot.label.toUpper()) + 2 * sidePadding +
        (m_slot.badge ? badgeWidth() + badgeGap : 0);
    // The badge's height counts whether or not it shows, so the bar keeps
    // its height when a count comes or goes.
    const double height = std::max(label.height(), badge.height() + 2) + 2 * verticalPadding;
    return QSize(qCeil(width), qCeil(height));
}

QSize MarginTabButton::minimumSizeHint() const
{
    // Only the width may shrink, down to 24 points; the height stays at the preferred one.
    return QSize(24, sizeHint().height());
}

void MarginTabButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = rect();
    if (m_selected) {
        // Rounded at the top, square at the bottom: the folder tab.
        QPainterPath tab;
        tab.moveTo(box.bottomLeft());
        tab.lineTo(box.left(), box.top() + folderRadius);
        // Qt counts angles counter-clockwise from three o'clock, so a sweep of -90 from 180 runs
        // clockwise from the left edge to the top. The second arc goes on from 90 to 0, down to
        // the right edge.
        tab.arcTo(QRectF(box.left(), box.top(), 2 * folderRadius, 2 * folderRadius), 180, -90);
        tab.lineTo(box.right() - folderRadius, box.top());
        tab.arcTo(QRectF(box.right() - 2 * folderRadius, box.top(), 2 * folderRadius, 2 * folderRadius), 90, -90);
        tab.lineTo(box.bottomRight());
        tab.closeSubpath();
        painter.fillPath(tab, marginLook::content());
    }

    const double size = labelPointSize();
    const QFont font = labelFont(size);
    const QFontMetricsF metrics(font);
    const double badge = badgeWidth();
    const QString label = shownLabel();
    const double labelWidth = metrics.horizontalAdvance(label);
    const double total = labelWidth + (m_slot.badge ? badgeGap + badge : 0);
    // Label, gap and badge are centred as one group. At width 100, a label of 50 and a badge of 18
    // total 73, so the label starts at 13.5 and the badge at 68.5.
    double x = box.left() + (box.width() - total) / 2;
    const double middle = box.top() + verticalPadding + (box.height() - 2 * verticalPadding) / 2;

    painter.setFont(font);
    painter.setPen(m_selected ? roomLook::ink() : roomLook::faintInk());
    // One point of slack, so rounding does not clip the last letter.
    painter.drawText(QRectF(x, middle - metrics.height() / 2, labelWidth + 1, metrics.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, label);
    x += labelWidth + badgeGap;

    if (m_slot.badge) {
        const QFontMetricsF badgeMetrics(badgeFont());
        // Two points taller than the digits, the same allowance sizeHint makes.
        const QRectF capsule(x, middle - badgeMetrics.height() / 2 - 1, badge, badgeMetrics.height() + 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(roomLook::ink(0.06));
        painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
        painter.setFont(badgeFont());
        painter.setPen(roomLook::ink(0.55));
        painter.drawText(capsule, Qt::AlignCenter, badgeText());
    }

    if (hasFocus())
        paintFocusRing(painter, *this, box.adjusted(1.5, 1.5, -1.5, -1.5), folderRadius);
}

MarginTabBar::MarginTabBar(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("marginTabBar"));
    auto *row = new QHBoxLayout(this);
    // No bottom margin, so the selected folder tab touches the content below.
    row->setContentsMargins(12, 16, 12, 0);
    row->setSpacing(4);
    for (int slot = 0; slot < 4; ++slot) {
        auto *button = new MarginTabButton(this);
        button->setObjectName(QString::fromLatin1(objectNameOf(slot)));
        row->addWidget(button, 1);
        m_buttons.append(button);
        // The tab is read at the moment of the click, because setSlots may have given the button
        // another slot since.
        connect(button, &QAbstractButton::clicked, this, [this, button] { emit tabClicked(button->slot().tab); });
    }
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void MarginTabBar::setSlots(const QList<MarginTabs::Slot> &tabSlots, MarginTabs::Tab marginTab)
{
    // Pairs slots with buttons by position. Slots beyond the last button are ignored, and a button
    // without a slot keeps what it had.
    for (int i = 0; i < m_buttons.size() && i < tabSlots.size(); ++i)
        m_buttons[i]->setSlot(tabSlots[i], MarginTabs::isSelected(tabSlots[i], marginTab));
}

void MarginTabBar::paintEvent(QPaintEvent *)
{
    QPainter(this).fillRect(rect(), marginLook::bar());
}

} // namespace scrivet
