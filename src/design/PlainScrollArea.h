#pragma once

#include <QScrollArea>

namespace scrivet {

// A scroll area without a frame or a horizontal bar that sizes its page to
// its width, with its viewport showing what lies behind it. It takes the
// keyboard, for scrolling, and then shows the focus ring along its edge.
QScrollArea *plainScrollArea(const QString &objectName, QWidget *parent);

} // namespace scrivet
