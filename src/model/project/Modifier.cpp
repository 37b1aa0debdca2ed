/*
 * Converts a modifier set to its stored list text and back, leaving the joining and splitting to
 * the json helpers.
 */
#include "model/project/Modifier.h"

#include "core/JsonRead.h"

namespace scrivet {

QString modifierListText(const std::set<Modifier> &modifiers)
{
    return json::joinedRawSet(modifiers);
}

std::set<Modifier> modifiersFromListText(const std::optional<QString> &text)
{
    if (!text)
        return {};
    return json::splitRawSet<Modifier>(*text);
}

} // namespace scrivet
