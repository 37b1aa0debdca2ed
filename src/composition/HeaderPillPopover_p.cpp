#include "composition/HeaderPillPopover_p.h"

#include "composition/CompositionLook_p.h"
#include "composition/HeaderPillLabel.h"
#include "design/Popover.h"

#include <QScrollArea>
#include <QVBoxLayout>

namespace scrivet::detail::headerPillPopover {

namespace {
constexpr int pillCardWidth = 420;
}

QWidget *card(QWidget *inner)
{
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
    outer->addWidget(scroll);
    content->setFixedWidth(pillCardWidth);
    inner->setFixedWidth(pillCardWidth - 2);
    return content;
}

Popover *popUp(QWidget *content, HeaderPillLabel *label, QWidget *owner, const QString &objectName)
{
    auto *popover = new Popover(content, owner);
    popover->setObjectName(objectName);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(popover, &Popover::closed, label, [label] { label->setOpen(false); });
    label->setOpen(true);
    popover->popUp(label);
    return popover;
}

} // namespace scrivet::detail::headerPillPopover
