#pragma once

#include "design/AlertSheet.h"

#include <memory>

namespace scrivet {

// The alert shown, before any window, when Scrivet cannot start (its lock
// file cannot be taken): the sentence and a "Quit" button, centred on the
// primary screen.
std::unique_ptr<AlertSheet> startFailureAlert(const QString &sentence);

} // namespace scrivet
