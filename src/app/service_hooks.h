#pragma once
// The runner's view of the advertising and sharing managers: their dump keys and the command
// that takes either network off line or back.

namespace polyx {

class ScenarioRunner;

/// Adds the `network` and `banner show` commands and the dump keys `rew` and `share`.
void InstallServiceCommands(ScenarioRunner& runner);

}  // namespace polyx
