#pragma once

#include "model/project/Phase.h"
#include "shell/core/ContentScreen.h"

#include <functional>
#include <map>

namespace scrivet {

class Project;
class ScreenWidget;
struct ScreenContext;

// Where each screen folder enters its screens, so the content view builds
// them without knowing them. The application enters every place's screen
// and every phase's room (registerScreens); a test holds it to that.
//
//   void registerCritiqueScreens(ScreenRegistry &registry)
//   {
//       registry.setScreen(ContentScreen::critique,
//                          [](const ScreenContext &context) { return new CritiqueView(context); });
//   }
class ScreenRegistry {
public:
    // A screen of a place; the screens that need a piece read the store's
    // active one.
    using ScreenFactory = std::function<ScreenWidget *(const ScreenContext &)>;
    // The workshop's room of a phase, for the active piece.
    using RoomFactory = std::function<ScreenWidget *(const ScreenContext &, Project &)>;

    // A later entry for the same place or phase replaces the earlier one.
    void setScreen(ContentScreen screen, ScreenFactory factory);
    void setRoom(Phase phase, RoomFactory factory);

    bool hasScreen(ContentScreen screen) const { return m_screens.contains(screen); }
    bool hasRoom(Phase phase) const { return m_rooms.contains(phase); }
    // A new widget without a parent; null without an entry.
    ScreenWidget *makeScreen(ContentScreen screen, const ScreenContext &context) const;
    ScreenWidget *makeRoom(Phase phase, const ScreenContext &context, Project &project) const;

private:
    std::map<ContentScreen, ScreenFactory> m_screens;
    std::map<Phase, RoomFactory> m_rooms;
};

} // namespace scrivet
