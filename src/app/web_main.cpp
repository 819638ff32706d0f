// The game in a browser page: the same app as build/polyx, started with the page's defaults, its
// frames run by the browser, and the scenario runner offered to the page (window.polyx.run) so a
// browser test can read the game's state and then touch the screen for real.
#include "app/command_line.h"
#include "app/game_hooks.h"
#include "app/scenario_runner.h"
#include "platform/app/app.h"
#include "platform/host/host.h"

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace polyx;

/// Runs each line of `commands`; what they print is `output`. Stops at the first failing line,
/// whose error ends the output.
bool RunCommands(ScenarioRunner& runner, const std::string& commands, std::string& output) {
  std::ostringstream printed;
  std::streambuf* const console = std::cout.rdbuf(printed.rdbuf());
  std::istringstream lines(commands);
  std::string line, error;
  bool ok = true;
  for (int n = 1; ok && std::getline(lines, line); ++n) {
    if (!runner.RunLine(line, error)) {
      printed << "line " << n << ": " << error << "\n";
      ok = false;
    }
  }
  std::cout.rdbuf(console);
  output = printed.str();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The page passes a seed when its address asks for one (index.html checks it is a number).
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cl, error)) {
    std::cerr << "polyx: " << error << "\n";
    return 2;
  }
  // The app and the runner live as long as the page: the browser's frame loop outlives main.
  auto* app = new App;
  if (!app->Init(cl.app, RegisterGame, error)) {
    std::cerr << "polyx: " << error << "\n";
    return 1;
  }
  auto* runner = new ScenarioRunner(*app);
  InstallGameCommands(*runner);
  host::SetPageHooks({.focus = [app](bool focused) { app->SetFocus(focused); },
                      .run = [runner](const std::string& commands, std::string& output) {
                        return RunCommands(*runner, commands, output);
                      }});
  app->Run();
  return 0;
}
