#pragma once

#include <QString>

class QWidget;

namespace scrivet {

// Speaks `message` through the accessibility services, on the window that
// holds `from`, as the platform's high-priority announcement.
void announce(QWidget *from, const QString &message);

} // namespace scrivet
