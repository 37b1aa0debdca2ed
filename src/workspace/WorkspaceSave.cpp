/*
 * Runs one save of the context and turns its outcome into a bool, logging the category and the
 * store's error detail on failure.
 */
#include "workspace/WorkspaceSave.h"

#include "store/Context.h"

Q_LOGGING_CATEGORY(lcWorkspaceSave, "scrivet.workspace.save")

namespace scrivet {

bool saveWorkspace(store::Context &context, QStringView category)
{
    if (context.save())
        return true;
    // The error is optional; without one the log line ends in an empty detail.
    const std::optional<store::StoreError> error = context.lastSaveError();
    qCWarning(lcWorkspaceSave, "[Workspace] A save failed (%s); the changes stay pending for the next save: %s",
              qPrintable(category.toString()), qPrintable(error ? error->detail : QString()));
    return false;
}

} // namespace scrivet
