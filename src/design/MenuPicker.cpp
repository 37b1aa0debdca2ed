/*
 * Paints a button with the current entry's title and builds a QMenu from the entries when clicked.
 * A chosen action runs through activate, which sets the current index and then emits the signal.
 * Separators sit in the same list as the entries, so each index, from addEntry to the signal,
 * counts them too.
 */
#include "design/MenuPicker.h"

#include "design/FocusRing.h"
#include "design/MenuPlacement.h"
#include "design/core/Palette.h"
#include "design/core/TextStyles.h"

#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace scrivet {

namespace {
constexpr int padLeft = 8;
// Wider than the left side because the chevrons are drawn in it, centred 11.5 from the right edge.
constexpr int padRight = 22;
} // namespace

MenuPicker::MenuPicker(QWidget *parent) : QAbstractButton(parent)
{
    setFont(TextStyles::sans(12).font());
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    connect(this, &QAbstractButton::clicked, this, &MenuPicker::openMenu);
}

int MenuPicker::addEntry(const QString &title, const QVariant &data)
{
    m_entries.append({title, data, false});
    // The first entry added to an empty picker becomes current by itself, without a signal.
    if (m_current < 0)
        m_current = int(m_entries.size()) - 1;
    updateGeometry();
    update();
    return int(m_entries.size()) - 1;
}

void MenuPicker::addSeparator()
{
    // A separator uses up an index: an entry, a separator and an entry stand at 0, 1 and 2.
    m_entries.append({{}, {}, true});
}

void MenuPicker::clearEntries()
{
    m_entries.clear();
    m_current = -1;
    update();
}

QString MenuPicker::entryTitle(int index) const
{
    // The range check covers -1 as well, so painting can ask for the current title when there is
    // none.
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).title : QString();
}

QVariant MenuPicker::entryData(int index) const
{
    return index >= 0 && index < m_entries.size() ? m_entries.at(index).data : QVariant();
}

int MenuPicker::findData(const QVariant &data) const
{
    for (int i = 0; i < m_entries.size(); ++i) {
        // A separator's data is an invalid QVariant, just like that of an entry added without
        // data. Skipping separators keeps a search for empty data from landing on one.
        if (!m_entries.at(i).separator && m_entries.at(i).data == data)
            return i;
    }
    return -1;
}

void MenuPicker::setCurrentIndex(int index)
{
    // -1 is accepted and clears the choice; a separator or an index out of range leaves the
    // current entry alone.
    if (index < -1 || index >= m_entries.size() || (index >= 0 && m_entries.at(index).separator))
        return;
    m_current = index;
    setAccessibleDescription(entryTitle(index));
    updateGeometry();
    update();
}

void MenuPicker::activate(int index)
{
    // The index is set before the signal, so a slot that reads currentData gets the new entry.
    // Choosing the current entry again still signals.
    setCurrentIndex(index);
    emit activated(index);
}

bool MenuPicker::isMenuOpen() const
{
    return m_menu && m_menu->isVisible();
}

QWidget *MenuPicker::menu() const
{
    return isMenuOpen() ? m_menu : nullptr;
}

void MenuPicker::closeMenu()
{
    if (m_menu)
        m_menu->close();
}

void MenuPicker::openMenu()
{
    if (!m_menu) {
        m_menu = new QMenu(this);
        m_menu->setObjectName(objectName() + QStringLiteral("-menu"));
    }
    // The menu object is kept between openings but refilled each time, so changed entries and the
    // check mark on the current one show at the next opening.
    m_menu->clear();
    m_menu->setFont(font());
    for (int i = 0; i < m_entries.size(); ++i) {
        const Entry &entry = m_entries.at(i);
        if (entry.separator) {
            m_menu->addSeparator();
            continue;
        }
        QAction *action = m_menu->addAction(entry.title);
        action->setCheckable(true);
        action->setChecked(i == m_current);
        // The action carries its index in m_entries, separators counted, as the list stood when
        // the menu was filled.
        connect(action, &QAction::triggered, this, [this, i] { activate(i); });
    }
    popUpMenu(m_menu, this);
}

QSize MenuPicker::sizeHint() const
{
    const QFontMetrics metrics(font());
    int widest = 0;
    // All titles are measured, not just the current one, so the width stays the same whatever is
    // chosen. A widest title of 60 gives 8 + 60 + 22 = 90.
    for (const Entry &entry : m_entries)
        widest = std::max(widest, metrics.horizontalAdvance(entry.title));
    return {padLeft + widest + padRight, metrics.height() + 8};
}

QSize MenuPicker::minimumSizeHint() const
{
    const QFontMetrics metrics(font());
    // Leaves 20 for the title, 50 in all; paintEvent shortens a title that doesn't fit with an
    // ellipsis.
    return {padLeft + padRight + 20, metrics.height() + 8};
}

void MenuPicker::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The half-pixel inset keeps the 0.75 stroke, centred on this path, inside the widget.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(underMouse() ? Palette::inkMuted() : Palette::shade(), 0.75));
    painter.setBrush(isDown() ? Palette::panel() : Palette::surface());
    painter.drawRoundedRect(frame, 4, 4);
    painter.setFont(font());
    painter.setPen(isEnabled() ? Palette::ink() : Palette::inkMuted());
    const QRect textRect = rect().adjusted(padLeft, 0, -padRight, 0);
    const QString title = QFontMetrics(font()).elidedText(entryTitle(m_current), Qt::ElideRight, textRect.width());
    painter.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, title);
    // Up and down chevrons.
    const double cx = width() - 11.5;
    const double cy = height() / 2.0;
    QPen pen(Palette::inkMuted(), 1.2);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Each chevron is 6 wide and 3 high, and their open ends stand 3 apart across the middle line.
    QPainterPath up;
    up.moveTo(cx - 3, cy - 1.5);
    up.lineTo(cx, cy - 4.5);
    up.lineTo(cx + 3, cy - 1.5);
    QPainterPath down;
    down.moveTo(cx - 3, cy + 1.5);
    down.lineTo(cx, cy + 4.5);
    down.lineTo(cx + 3, cy + 1.5);
    painter.drawPath(up);
    painter.drawPath(down);
    paintFocusRing(painter, *this, QRectF(rect()), 4);
}

} // namespace scrivet
