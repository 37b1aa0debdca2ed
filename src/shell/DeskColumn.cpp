/*
 * Sets a width-capped column between two springs of no stretch, so the column takes the room first
 * and only what exceeds its cap is shared out: a page 1400 wide leaves 1208 inside the margins,
 * and 64 goes to each side.
 */
#include "shell/DeskColumn.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

namespace scrivet {

QVBoxLayout *addDeskColumn(QWidget *page)
{
    auto *outer = new QHBoxLayout(page);
    outer->setContentsMargins(96, 120, 96, 64);
    outer->setSpacing(0);
    auto *columnHost = new QWidget;
    columnHost->setMaximumWidth(1080);
    outer->addStretch(0);
    outer->addWidget(columnHost, 1);
    outer->addStretch(0);
    auto *column = new QVBoxLayout(columnHost);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

} // namespace scrivet
