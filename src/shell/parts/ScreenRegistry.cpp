/*
 * Builds screens and rooms on request by finding the factory kept for a place or phase and calling
 * it with the caller's arguments; the widget it returns is not remembered here.
 */
#include "shell/parts/ScreenRegistry.h"

#include "shell/parts/ScreenWidget.h"

namespace scrivet {

void ScreenRegistry::setScreen(ContentScreen screen, ScreenFactory factory)
{
    // Plain insert would keep the earlier factory.
    m_screens.insert_or_assign(screen, std::move(factory));
}

void ScreenRegistry::setRoom(Phase phase, RoomFactory factory)
{
    m_rooms.insert_or_assign(phase, std::move(factory));
}

ScreenWidget *ScreenRegistry::makeScreen(ContentScreen screen, const ScreenContext &context) const
{
    const auto found = m_screens.find(screen);
    return found == m_screens.end() ? nullptr : found->second(context);
}

ScreenWidget *ScreenRegistry::makeRoom(Phase phase, const ScreenContext &context, Project &project) const
{
    const auto found = m_rooms.find(phase);
    return found == m_rooms.end() ? nullptr : found->second(context, project);
}

} // namespace scrivet
