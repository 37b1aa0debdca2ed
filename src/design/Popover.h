#pragma once

#include <QWidget>

namespace scrivet {

// A small floating panel with an arrow that points at the control that
// opened it. It closes when the writer clicks elsewhere or presses Escape.
class Popover final : public QWidget {
    Q_OBJECT

public:
    explicit Popover(QWidget *content, QWidget *parent = nullptr);

    QWidget *content() const { return m_content; }
    // Whether the arrow points up (the popover below its anchor).
    bool arrowUp() const { return m_arrowUp; }

    // Shows the popover below the anchor, centred on it (above it when the
    // screen has no room below), with the arrow at the anchor's centre.
    void popUp(QWidget *anchor);
    // Places the popover as `popUp` would, without showing it.
    void placeAt(const QRect &anchorGlobal, const QRect &screen);

signals:
    // The popover was hidden: closed by its owner, a click elsewhere or
    // Escape. Not sent while it is being destroyed.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void setArrow(bool up, double x);

    QWidget *m_content;
    bool m_arrowUp = true;
    double m_arrowX = 0;
};

} // namespace scrivet
