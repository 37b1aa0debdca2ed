#pragma once

class QWidget;

namespace scrivet {

// The Concept and Assembly rooms' workbench: the header above a hairline,
// then the main pane beside a hairline and the side pane, `sideWidth` wide.
// The panes are reparented into the workbench, which is made a child of
// `parent`.
QWidget *makeRoomWorkbench(QWidget *header, QWidget *main, QWidget *side, int sideWidth, QWidget *parent);

} // namespace scrivet
