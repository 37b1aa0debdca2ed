#pragma once

#include <QString>
#include <optional>

class QWidget;

namespace scrivet {

// The open panel through which the writer picks the backup folder: the
// desktop's own folder chooser where it has one, folders only, one of them,
// new folders allowed, starting in Documents, confirmed with "Keep Copies
// Here". None when the writer cancels.
std::optional<QString> promptForBackupFolder(QWidget *parent);

} // namespace scrivet
