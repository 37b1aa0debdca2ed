/*
 * Nests a row inside a column, both without gaps, so that one-pixel child widgets are all that
 * separates the panes.
 */
#include "shell/parts/RoomWorkbench.h"

#include "shell/parts/RoomColors.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <QWidget>

namespace scrivet {

namespace {

// A one-point line of the rooms' light border colour.
class Hairline final : public QWidget {
public:
    Hairline(Qt::Orientation orientation, QWidget *parent) : QWidget(parent)
    {
        if (orientation == Qt::Horizontal)
            setFixedHeight(1);
        else
            setFixedWidth(1);
    }

protected:
    // The temporary painter lasts until the end of the statement, so painting has ended before the
    // handler returns.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), detail::RoomColors::lightBorder()); }
};

} // namespace

QWidget *makeRoomWorkbench(QWidget *header, QWidget *main, QWidget *side, int sideWidth, QWidget *parent)
{
    auto *workbench = new QWidget(parent);
    auto *column = new QVBoxLayout(workbench);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(header);
    column->addWidget(new Hairline(Qt::Horizontal, workbench));
    auto *row = new QHBoxLayout;
    row->setSpacing(0);
    row->addWidget(main, 1);
    row->addWidget(new Hairline(Qt::Vertical, workbench));
    side->setFixedWidth(sideWidth);
    row->addWidget(side);
    // Adding the row to the column also makes its widgets children of the workbench. At 1000 wide
    // with a side of 300, main gets 699.
    column->addLayout(row, 1);
    return workbench;
}

} // namespace scrivet
