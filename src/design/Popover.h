#pragma once

#include <QPainterPath>
#include <QWidget>

namespace scrivet {

// A small floating panel with an arrow that points at the control that
// opened it. It closes when the writer clicks elsewhere or presses Escape.
class Popover final : public QWidget {
    Q_OBJECT

public:
    explicit Popover(QWidget *content, QWidget *parent = nullptr);

    // The panel's corner radius: content that fills the panel rings its edge
    // with it.
    static constexpr double cornerRadius = 8;

    // The edge of the panel that carries the arrow.
    enum class ArrowEdge { top, bottom, leading };

    QWidget *content() const { return m_content; }
    ArrowEdge arrowEdge() const { return m_arrowEdge; }
    // Whether the arrow points up (the popover below its anchor).
    bool arrowUp() const { return m_arrowEdge == ArrowEdge::top; }
    // Whether the panel is drawn with a soft shadow on a see-through window
    // (a compositor runs), rather than opaque and shaped by a mask.
    bool isTranslucent() const { return m_translucent; }

    // Shows the popover below the anchor, centred on it (above it when there
    // is no room below), with the arrow at the anchor's centre, kept inside
    // `bounds` (global coordinates, the anchor's window when none is given).
    void popUp(QWidget *anchor, QRect bounds = {});
    // Places the popover as `popUp` would, without showing it.
    void placeAt(const QRect &anchorGlobal, const QRect &bounds);
    // Shows the popover on the anchor's trailing side, its arrow on its
    // leading edge at the anchor's middle, kept inside `bounds` (global
    // coordinates, the anchor's window when none is given).
    void popUpBeside(const QRect &anchorGlobal, QRect bounds = {});
    // Places the popover as `popUpBeside` would, without showing it.
    void placeBeside(const QRect &anchorGlobal, const QRect &bounds);

    // Whether the screen composites windows, so a see-through window shows
    // what lies behind it instead of black.
    static bool screenComposites();

signals:
    // The popover was hidden: closed by its owner, a click elsewhere or
    // Escape. Not sent while it is being destroyed.
    void closed();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void setArrow(ArrowEdge edge, double at);
    QPainterPath shape() const;
    QRegion maskRegion() const;

    QWidget *m_content;
    ArrowEdge m_arrowEdge = ArrowEdge::top;
    // Along the arrow's edge, from the popover's left or top.
    double m_arrowAt = 0;
    bool m_translucent;
};

} // namespace scrivet
