#pragma once
// Where the app meets the game: its component types and its scenario commands.

namespace polyx {

class ComponentRegistry;
class ScenarioRunner;

/// Registers every component type of the game with the scene loader.
void RegisterGame(ComponentRegistry& registry);
/// Adds the game's runner commands (start, launch, until) and dump keys.
void InstallGameCommands(ScenarioRunner& runner);

}  // namespace polyx
