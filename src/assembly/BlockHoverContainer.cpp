/*
 * Lays a delete button over a wrapped widget and ties its visibility to the pointer. Enter and
 * leave events all end in `setHovering`, which alone changes the hover state. Fading in shows the
 * button first; fading out leaves the hiding to the end of the animation. With reduced motion the
 * final state is set at once.
 */
#include "assembly/BlockHoverContainer.h"

#include "design/SymbolPainter.h"
#include "design/core/Motion.h"
#include "shell/parts/RoomColors.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace scrivet {

using namespace detail;

namespace {

// How far the button overhangs the block's top-right corner.
constexpr int overhang = 6;
constexpr int buttonSide = 22;

class DeleteButton final : public QAbstractButton {
public:
    explicit DeleteButton(QWidget *parent) : QAbstractButton(parent)
    {
        setObjectName(QStringLiteral("deleteBlock"));
        setAccessibleName(QStringLiteral("Delete this block"));
        setToolTip(QStringLiteral("Delete this block"));
        setCursor(Qt::PointingHandCursor);
        setFixedSize(buttonSide, buttonSide);
        // Shown only under the pointer and drawing no focus: were it a Tab
        // stop, the space after a Tab would delete the block being written.
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // Half the pen's width is kept free on each side: with a side of 22 the circle runs from
        // 0.25 to 21.75, and its 0.5 stroke just reaches 0 and 22 without being clipped.
        const QRectF circle = QRectF(rect()).adjusted(0.25, 0.25, -0.25, -0.25);
        painter.setPen(QPen(RoomColors::ink(0.18), 0.5));
        painter.setBrush(RoomColors::palePaper());
        painter.drawEllipse(circle);
        paintSymbol(painter, Symbol::xmark,
                    QRectF(QPointF(0, 0), QSizeF(9, 9)).translated(rect().center() - QPointF(4, 4)),
                    RoomColors::ink(0.55));
    }
};

} // namespace

BlockHoverContainer::BlockHoverContainer(QWidget *content, std::function<void()> onDelete, QWidget *parent)
    : QWidget(parent)
    , m_content(content)
    , m_delete(new DeleteButton(this))
    , m_fade(new QGraphicsOpacityEffect(m_delete))
    , m_animation(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("blockHoverContainer"));
    // Makes Qt send hover events besides the plain enter and leave. `event` takes both kinds, and
    // the repeat is dropped in `setHovering`.
    setAttribute(Qt::WA_Hover);
    auto *layout = new QVBoxLayout(this);
    // Room above and to the right for the overhanging button.
    layout->setContentsMargins(0, overhang, overhang, 0);
    // From here the container owns the content and deletes it with itself.
    content->setParent(this);
    layout->addWidget(content);

    m_fade->setOpacity(0);
    m_delete->setGraphicsEffect(m_fade);
    m_delete->hide();
    // The button was created before the content became a child, and later children stack on top,
    // so it has to be lifted above the content.
    m_delete->raise();
    connect(m_delete, &QAbstractButton::clicked, this, [onDelete = std::move(onDelete)] {
        if (onDelete)
            onDelete();
    });
    m_animation->setDuration(120);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_fade->setOpacity(value.toDouble()); });
    // Qt emits this only when a fade runs to its end, not on `stop`. The check tells a finished
    // fade-out from a finished fade-in, after which the button must stay.
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (!m_hovering)
            m_delete->hide();
    });
}

bool BlockHoverContainer::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::HoverEnter: setHovering(true); break;
    case QEvent::Leave:
    case QEvent::HoverLeave: setHovering(false); break;
    default: break;
    }
    return QWidget::event(event);
}

void BlockHoverContainer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The button is in no layout, so it is placed by hand. At a width of 200 it sits at x 178 and
    // ends at 200, while the content ends at 194: the overhang of 6.
    m_delete->move(width() - buttonSide, 0);
}

void BlockHoverContainer::setHovering(bool hovering)
{
    if (m_hovering == hovering)
        return;
    m_hovering = hovering;
    m_animation->stop();
    if (hovering) {
        m_delete->show();
        m_delete->raise();
    }
    const double target = hovering ? 1.0 : 0.0;
    if (reduceMotion()) {
        m_fade->setOpacity(target);
        m_delete->setVisible(hovering);
        return;
    }
    // Starts from the present opacity, so a pointer that leaves at 0.4 fades from 0.4 to 0 with no
    // jump to full.
    m_animation->setStartValue(m_fade->opacity());
    m_animation->setEndValue(target);
    m_animation->start();
}

} // namespace scrivet
