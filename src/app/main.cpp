// build/polyx: the game, and its scenario runner for tests and tools.
#include "app/command_line.h"
#include "app/game_hooks.h"
#include "app/scenario_runner.h"
#include "app/soak.h"
#include "platform/app/app.h"

#include <sys/stat.h>

#include <fstream>
#include <iostream>

int main(int argc, char** argv) {
  using namespace polyx;
  CommandLine cl;
  std::string error;
  if (!ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cl, error)) {
    std::cerr << "polyx: " << error << "\n" << Usage();
    return 2;
  }
  if (cl.help) {
    std::cout << Usage();
    return 0;
  }
  if (cl.soakSeconds > 0.0) return RunSoak(cl, std::cout, std::cerr);

  std::ifstream file;
  std::istream* script = nullptr;
  if (cl.scenario == "-") {
    script = &std::cin;
  } else if (!cl.scenario.empty()) {
    // A folder opens as a stream that reads nothing, which would run an empty script and pass.
    if (struct stat st {}; ::stat(cl.scenario.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      std::cerr << "polyx: scenario " << cl.scenario << " is a folder, not a scenario file\n";
      return 2;
    }
    file.open(cl.scenario);
    if (!file) {
      std::cerr << "polyx: cannot open scenario file " << cl.scenario << "\n";
      return 2;
    }
    script = &file;
  }

  App app;
  if (!app.Init(cl.app, RegisterGame, error)) {
    std::cerr << "polyx: " << error << "\n";
    return 1;
  }
  if (!script) {
    app.Run();
  } else {
    ScenarioRunner runner(app);
    InstallGameCommands(runner);
    const int rc = runner.Run(*script);
    if (!app.quitting()) app.Quit();
    if (rc != 0) return rc;
  }
  // A game that had to stop because it could not draw did not end well: say why, and say so.
  if (!app.failure().empty()) {
    std::cerr << "polyx: " << app.failure() << "\n";
    return 1;
  }
  return 0;
}
