/*
 * Builds a frameless scroll area whose page follows the width of the viewport, and adds a focus
 * ring overlay to it.
 */
#include "design/PlainScrollArea.h"

#include "design/FocusRingOverlay.h"

namespace scrivet {

QScrollArea *plainScrollArea(const QString &objectName, QWidget *parent)
{
    auto *scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the page take the viewport's width, which matters because no horizontal bar is shown.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    new FocusRingOverlay(scroll, 0);
    return scroll;
}

} // namespace scrivet
