#pragma once

#include <QString>
#include <optional>

namespace scrivet {

// Makes `path` a folder that only the current user can enter: created with
// mode 0700 when missing (parents as needed). An existing one must be a real
// folder, not a link, owned by the current user, holding nothing of another
// user's; it is closed to everybody else when it is not already. Gives the problem as a sentence, or nothing
// when the folder is ready.
std::optional<QString> ensurePrivateFolder(const QString &path);

} // namespace scrivet
