#pragma once

#include <QString>

namespace scrivet {

class Preferences;

// A Boolean preference of the workspace, read strictly: a stored Boolean, or
// exactly the text "true" or "false" (the settings file gives Booleans back
// as text). Anything else, absent included, gives `otherwise`, so a value of
// an unexpected kind never turns a setting on or off by accident.
bool booleanPreference(const Preferences &preferences, const QString &key, bool otherwise);

} // namespace scrivet
