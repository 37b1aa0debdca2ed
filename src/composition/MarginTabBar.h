#pragma once

#include "composition/core/MarginTabs.h"

#include <QAbstractButton>
#include <QList>
#include <QWidget>

namespace scrivet {

// One slot of the margin's tab bar, drawn without chrome: the label in
// capitals (shrunk down to 70% of its size when it does not fit, then cut),
// the badge in a capsule beside it, and for the selected slot a folder tab
// in the content's colour joined to the content below.
class MarginTabButton final : public QAbstractButton {
    Q_OBJECT

public:
    explicit MarginTabButton(QWidget *parent = nullptr);

    void setSlot(const MarginTabs::Slot &slot, bool selected);
    const MarginTabs::Slot &slot() const { return m_slot; }
    bool isSelected() const { return m_selected; }
    // The label's point size as drawn at the current width.
    double labelPointSize() const;
    // The label as drawn at the current width: whole, unless it does not fit
    // even at its smallest size.
    QString shownLabel() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont labelFont(double size) const;
    QString badgeText() const;
    double badgeWidth() const;

    MarginTabs::Slot m_slot;
    bool m_selected = false;
};

// The margin's four tabs in a row, 4 points apart, on the bar's colour.
// Clicking a slot asks for its tab; the owner decides what shows.
class MarginTabBar final : public QWidget {
    Q_OBJECT

public:
    explicit MarginTabBar(QWidget *parent = nullptr);

    // The four slots, left to right, and the tab the view model shows.
    void setSlots(const QList<MarginTabs::Slot> &tabSlots, MarginTabs::Tab marginTab);
    MarginTabButton *button(int slot) const { return m_buttons.value(slot); }

signals:
    void tabClicked(scrivet::MarginTabs::Tab tab);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<MarginTabButton *> m_buttons;
};

} // namespace scrivet
