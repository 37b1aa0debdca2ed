#pragma once

class QWidget;

namespace scrivet {

// Exposes the widget to assistive technology as a heading, named by its
// accessible name (a label's text when it has none). The widget's class
// must be one of ours (declared with Q_OBJECT), since Qt's own widget
// classes keep the roles Qt gives them. Call it before the widget is named:
// naming it may already make its accessible object.
void markAsHeading(QWidget *widget);

} // namespace scrivet
