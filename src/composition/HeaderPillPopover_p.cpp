/*
 * Builds a scrolling card of fixed size around a widget, and pops such content up at a header
 * pill. card() fixes the size before the content is shown; popUp() ties the label's open state to
 * the popover's life and limits where it may appear.
 */
#include "composition/HeaderPillPopover_p.h"

#include "composition/CompositionLook_p.h"
#include "composition/EditorPane.h"
#include "composition/HeaderPillLabel.h"
#include "design/FocusRingOverlay.h"
#include "design/Popover.h"

#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace scrivet::detail::headerPillPopover {

namespace {
constexpr int pillCardWidth = 420;
}

QWidget *card(QWidget *inner, int maximumHeight)
{
    // Has no parent yet, so it is the caller's to hand on, while `inner` passes to the scroll
    // area.
    auto *content = new QWidget;
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    palette.setColor(QPalette::Window, roomLook::lightPaper());
    content->setPalette(palette);
    auto *outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setWidget(inner);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    new FocusRingOverlay(scroll, Popover::cornerRadius);
    outer->addWidget(scroll);
    content->setFixedWidth(pillCardWidth);
    // Fixed before measuring, because the height below is worked out from inner->width().
    inner->setFixedWidth(pillCardWidth - 2);
    // Measured in the fonts the style gives, which the parts of `inner` only
    // take once polished.
    inner->ensurePolished();
    int needed = inner->sizeHint().height();
    if (inner->hasHeightForWidth()) {
        needed = inner->heightForWidth(inner->width());
        // Its wrapped texts ask, as a minimum, for their height at their
        // narrowest, which the scroll area would keep room for below them.
        inner->setMinimumHeight(needed);
    }
    // With a maximum of 500, a need of 60 gives 120, 300 gives 302, and 900 gives 500 and scrolls.
    // `maximumHeight` must be at least 120, as std::clamp needs its bounds in order.
    content->setFixedHeight(std::clamp(needed + 2, 120, maximumHeight));
    return content;
}

Popover *popUp(QWidget *content, HeaderPillLabel *label, QWidget *owner, const QString &objectName)
{
    auto *popover = new Popover(content, owner);
    popover->setObjectName(objectName);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    // With the label as context, the connection goes away if the label is destroyed before the
    // popover closes.
    QObject::connect(popover, &Popover::closed, label, [label] { label->setOpen(false); });
    label->setOpen(true);
    // The bounds are those of the nearest editor pane above the label, or of the whole window when
    // there is none.
    QWidget *within = label->window();
    for (QWidget *parent = label->parentWidget(); parent; parent = parent->parentWidget()) {
        if (qobject_cast<EditorPane *>(parent)) {
            within = parent;
            break;
        }
    }
    popover->popUp(label, QRect(within->mapToGlobal(QPoint(0, 0)), within->size()));
    return popover;
}

} // namespace scrivet::detail::headerPillPopover
