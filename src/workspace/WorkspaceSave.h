#pragma once

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcWorkspaceSave)

namespace scrivet {

namespace store {
class Context;
}

// Saves the context for one kind of change (`category`, such as "rename" or
// "mentor-context"). A failed save is logged with its category; the context
// keeps the changes pending, so the next save writes them, and reports the
// failure through its saveFailed() signal. True when the save succeeded.
bool saveWorkspace(store::Context &context, QStringView category);

} // namespace scrivet
