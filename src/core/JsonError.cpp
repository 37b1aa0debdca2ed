/*
 * Maps each error kind to a fixed sentence for the screen; the detail text plays no part in it.
 */
#include "core/JsonError.h"

namespace scrivet {

QString JsonError::description() const
{
    switch (m_kind) {
    case Kind::notJson: return QStringLiteral("The saved data could not be read.");
    case Kind::wrongShape: return QStringLiteral("The saved data is not in the form expected.");
    case Kind::notWritable: return QStringLiteral("The data could not be saved.");
    }
    return {};
}

} // namespace scrivet
