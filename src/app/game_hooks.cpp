#include "app/game_hooks.h"

#include "app/scenario_runner.h"
#include "platform/scene/scene_loader.h"

namespace polyx {

void RegisterGame(ComponentRegistry& registry) {}

void InstallGameCommands(ScenarioRunner& runner) {}

}  // namespace polyx
