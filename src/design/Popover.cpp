/*
 * Shows a content widget in a frameless popup window with an arrow pointing at its anchor. popUp
 * and popUpBeside first place the window, then show it and give the content focus. Placing
 * measures the window with a provisional arrow, moves it, then sets the arrow's final position.
 * setArrow stores the edge and position from which shape builds the outline, used both for
 * painting and, where the screen doesn't composite, for the window mask.
 */
#include "design/Popover.h"

#include "design/MenuPlacement.h"
#include "design/core/Palette.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#if SCRIVET_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace scrivet {

namespace {

constexpr int arrowHeight = 8;
constexpr double arrowHalfWidth = 9;
constexpr double radius = Popover::cornerRadius;
// Room around the panel for its soft shadow.
constexpr int shadow = 6;

// Whether a compositing manager owns the screen's _NET_WM_CM_Sn selection.
bool x11Composites()
{
#if SCRIVET_HAVE_XCB
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *connection = x11 ? x11->connection() : nullptr;
    if (!connection)
        return false;
    // The screen number is the one after the display's dot, 0 when none.
    const QString display = qEnvironmentVariable("DISPLAY");
    const qsizetype dot = display.lastIndexOf(QLatin1Char('.'));
    const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
    // For ":0.1" the dot follows the colon, giving screen 1 and the name _NET_WM_CM_S1. A dot
    // inside a host name, as in "my.host:0", comes before the colon and gives 0.
    const int screen = dot > colon ? display.mid(dot + 1).toInt() : 0;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(screen);
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(name.size()), name.constData()), nullptr);
    if (!atom)
        return false;
    xcb_get_selection_owner_reply_t *owner =
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr);
    // Read before the replies are released: xcb hands both over to the caller, who must free them.
    // Freeing a null owner does nothing.
    const bool owned = owner && owner->owner != XCB_NONE;
    free(owner);
    free(atom);
    return owned;
#else
    return false;
#endif
}

} // namespace

Popover::Popover(QWidget *content, QWidget *parent)
    : QWidget(parent, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_content(content)
    , m_translucent(screenComposites())
{
    // Without a compositor a see-through window is drawn black: the panel is
    // then opaque and its rounded shape is cut by a mask.
    setAttribute(Qt::WA_TranslucentBackground, m_translucent);
    setAccessibleName(content->accessibleName());
    // The popover becomes the content's parent and so deletes it with itself. The content must not
    // be null.
    content->setParent(this);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->addWidget(content);
    // Has to follow the creation of the layout, whose margins it sets.
    setArrow(ArrowEdge::top, 0);
}

bool Popover::screenComposites()
{
    // Wayland always composites, and X11 is asked whether a compositor is running. Elsewhere the
    // answer is no, which leads to the opaque, masked window.
    const QString platform = QGuiApplication::platformName();
    if (platform.startsWith(QLatin1String("wayland")))
        return true;
    if (platform == QLatin1String("xcb"))
        return x11Composites();
    return false;
}

void Popover::setArrow(ArrowEdge edge, double at)
{
    m_arrowEdge = edge;
    // Measured from the window's left or top edge along the arrow's side; 0 stands for the middle
    // of the panel.
    m_arrowAt = at;
    // The side with the arrow gets 6 + 8 = 14, the others 6. shape takes off the same amounts to
    // find the panel, so both must change together.
    layout()->setContentsMargins(shadow + (edge == ArrowEdge::leading ? arrowHeight : 0),
                                 shadow + (edge == ArrowEdge::top ? arrowHeight : 0), shadow,
                                 shadow + (edge == ArrowEdge::bottom ? arrowHeight : 0));
    if (!m_translucent)
        setMask(maskRegion());
    update();
}

void Popover::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The outline depends on the window's size, so a mask cut for the old size would no longer
    // fit.
    if (!m_translucent)
        setMask(maskRegion());
}

void Popover::placeAt(const QRect &anchor, const QRect &bounds)
{
    // The size is measured with the arrow on top. An arrow at the bottom takes the same height, so
    // the result holds for both sides.
    setArrow(ArrowEdge::top, 0);
    adjustSize();
    const QSize size = sizeHint();
    // Below is used when it fits, and also when above has no room either. With bounds from 0 to
    // 799, an anchor from 680 to 700 and a height of 200, below would end at 900 and above starts
    // at 480, so it opens above.
    const bool below =
        anchor.bottom() + size.height() <= bounds.bottom() || anchor.top() - size.height() < bounds.top();
    setArrow(below ? ArrowEdge::top : ArrowEdge::bottom, 0);
    adjustSize();
    // The shadow's margin may stand outside the bounds; the panel may not.
    int x = anchor.center().x() - size.width() / 2;
    // For bounds from 0 to 799 and a window 300 wide, x stays between -6 and 506.
    x = std::clamp(x, bounds.left() - shadow,
                   std::max(bounds.left() - shadow, bounds.right() + 1 + shadow - size.width()));
    // The window overlaps the anchor by the shadow's margin, which brings the arrow's tip right to
    // the anchor's edge.
    const int y = below ? anchor.bottom() + 1 - shadow : anchor.top() - size.height() + shadow;
    move(x, y);
    // The arrow keeps pointing at the anchor's centre after the window was moved in, but stops
    // short of the rounded corners, where its base would have no straight edge to stand on.
    const double arrowX = std::clamp<double>(anchor.center().x() - x, shadow + radius + arrowHalfWidth,
                                             size.width() - shadow - radius - arrowHalfWidth);
    setArrow(below ? ArrowEdge::top : ArrowEdge::bottom, arrowX);
}

void Popover::placeBeside(const QRect &anchor, const QRect &bounds)
{
    setArrow(ArrowEdge::leading, 0);
    adjustSize();
    const QSize size = sizeHint();
    // The arrow's tip touches the anchor's trailing edge.
    int x = anchor.right() + 1 - shadow;
    // Unlike placeAt, this keeps the shadow's margin inside the bounds as well. With bounds ending
    // at 799 and a width of 300, a wanted x of 595 becomes 500.
    x = std::clamp(x, bounds.left(), std::max(bounds.left(), bounds.right() + 1 - size.width()));
    int y = anchor.center().y() - size.height() / 2;
    y = std::clamp(y, bounds.top(), std::max(bounds.top(), bounds.bottom() + 1 - size.height()));
    move(x, y);
    const double arrowY = std::clamp<double>(anchor.center().y() - y, shadow + radius + arrowHalfWidth,
                                             size.height() - shadow - radius - arrowHalfWidth);
    setArrow(ArrowEdge::leading, arrowY);
}

void Popover::popUpBeside(const QRect &anchorGlobal, QRect bounds)
{
    // A null rectangle means no limits were given: the parent's window is used, or a fixed area
    // when there is no parent.
    if (bounds.isNull())
        bounds = parentWidget() ? windowBounds(parentWidget()) : QRect(0, 0, 4096, 4096);
    placeBeside(anchorGlobal, bounds);
    show();
    m_content->setFocus();
}

void Popover::popUp(QWidget *anchor, QRect bounds)
{
    const QRect anchorGlobal(anchor->mapToGlobal(QPoint(0, 0)), anchor->size());
    placeAt(anchorGlobal, bounds.isNull() ? windowBounds(anchor) : bounds);
    show();
    m_content->setFocus();
}

void Popover::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Sent from the hide event, so a click outside, which closes a Qt popup, is reported just like
    // a hide from code.
    emit closed();
}

QRegion Popover::maskRegion() const
{
    // The shape and the whole width of its outline.
    QPainterPathStroker outline;
    // A stroke of 2 reaches 1 beyond the path, enough for the outer half of the outline that
    // paintEvent draws 1 wide.
    outline.setWidth(2);
    const QPainterPath path = shape();
    return QRegion(path.united(outline.createStroke(path)).toFillPolygon().toPolygon());
}

QPainterPath Popover::shape() const
{
    const bool top = m_arrowEdge == ArrowEdge::top;
    const bool bottom = m_arrowEdge == ArrowEdge::bottom;
    const bool leading = m_arrowEdge == ArrowEdge::leading;
    const QRectF panel = QRectF(rect()).adjusted(shadow + (leading ? arrowHeight : 0), shadow + (top ? arrowHeight : 0),
                                                 -shadow, -shadow - (bottom ? arrowHeight : 0));
    QPainterPath shape;
    shape.addRoundedRect(panel, radius, radius);
    QPainterPath arrow;
    if (leading) {
        const double y = m_arrowAt > 0 ? m_arrowAt : panel.center().y();
        // The arrow's base lies 0.5 inside the panel so the two shapes overlap and join without a
        // gap.
        arrow.moveTo(panel.left() + 0.5, y - arrowHalfWidth);
        arrow.lineTo(panel.left() - arrowHeight, y);
        arrow.lineTo(panel.left() + 0.5, y + arrowHalfWidth);
    } else {
        const double x = m_arrowAt > 0 ? m_arrowAt : panel.center().x();
        const double edge = top ? panel.top() + 0.5 : panel.bottom() - 0.5;
        const double tip = top ? panel.top() - arrowHeight : panel.bottom() + arrowHeight;
        arrow.moveTo(x - arrowHalfWidth, edge);
        arrow.lineTo(x, tip);
        arrow.lineTo(x + arrowHalfWidth, edge);
    }
    arrow.closeSubpath();
    // Merged into one outline, so the border isn't drawn across the arrow's base.
    return shape.united(arrow).simplified();
}

void Popover::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath outline = shape();
    if (m_translucent) {
        // A soft shadow: a few widening, fading outlines.
        for (int i = shadow; i >= 1; --i) {
            // Runs from a stroke 12 wide at opacity 0.018 to one 2 wide at 0.108, so the shade
            // builds up towards the panel.
            painter.strokePath(outline.translated(0, 1.5),
                               QPen(withOpacity(Palette::ink(), 0.018 * (shadow - i + 1)), i * 2.0));
        }
    } else {
        painter.fillRect(rect(), Palette::surface());
    }
    // Covers the inner halves of the shadow strokes, leaving the shadow only outside the panel.
    painter.fillPath(outline, Palette::surface());
    painter.strokePath(outline, QPen(m_translucent ? Palette::hairline() : withOpacity(Palette::inkMuted(), 0.7), 1));
}

} // namespace scrivet
