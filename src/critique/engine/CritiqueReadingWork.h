#pragma once

#include <QString>
#include <QUuid>
#include <optional>

namespace scrivet {

// The name the workspace's piece work follows a Critique room reading under,
// for one prompt of the piece: any room that shows the piece asks by it
// whether the reading still runs and hears by it when it has landed.
QString critiqueReadingWorkKind(const std::optional<QUuid> &promptID);

} // namespace scrivet
