/*
 * Checks the stored type before converting, because QVariant::toBool alone would turn the number 1
 * or the text "yes" into true; here both give `otherwise`, as does "True".
 */
#include "workspace/BooleanPreference.h"

#include "core/Preferences.h"

namespace scrivet {

bool booleanPreference(const Preferences &preferences, const QString &key, bool otherwise)
{
    const QVariant value = preferences.value(key);
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true")
            return true;
        if (text == u"false")
            return false;
    }
    return otherwise;
}

} // namespace scrivet
