#pragma once

#include <QString>

namespace scrivet {

// Shows the item in the desktop's file manager, selected in its folder,
// through the freedesktop FileManager1 call; opens the containing folder
// when no file manager answers that call. Reports nothing.
void revealInFileManager(const QString &path);

} // namespace scrivet
