#include "design/FocusRingOverlay.h"

#include "design/FocusRing.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QScrollBar>

namespace scrivet {

FocusRingOverlay::FocusRingOverlay(QWidget *control, double radius)
    : QWidget(control)
    , m_control(control)
    , m_radius(radius)
{
    setObjectName(QStringLiteral("focusRingOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(control->rect());
    setVisible(control->hasFocus());
    control->installEventFilter(this);
    // A scroll area raises a scroll bar's holder above its other children as
    // it shows the bar: the ring goes back above it.
    if (auto *area = qobject_cast<QAbstractScrollArea *>(control)) {
        for (QScrollBar *bar : {area->horizontalScrollBar(), area->verticalScrollBar()})
            bar->parentWidget()->installEventFilter(this);
    }
}

bool FocusRingOverlay::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_control) {
        switch (event->type()) {
        case QEvent::Resize: setGeometry(m_control->rect()); break;
        case QEvent::FocusIn:
            // Children the control gained since lie above the ring.
            raise();
            show();
            break;
        case QEvent::FocusOut: hide(); break;
        default: break;
        }
    } else if (isVisible() && (event->type() == QEvent::Show || event->type() == QEvent::ZOrderChange)) {
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRingOverlay::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintFocusRing(painter, *m_control, QRectF(rect()), m_radius);
}

} // namespace scrivet
