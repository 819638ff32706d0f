#pragma once
// The scenario runner: drives the app from a script of commands, one a line, and prints the
// observable state as JSON. It is how the game is tested from outside, so every value it prints
// is read from the live objects.
#include <nlohmann/json.hpp>

#include <functional>
#include <istream>
#include <map>
#include <string>
#include <vector>

namespace polyx {

class App;
class GameObject;

class ScenarioRunner {
 public:
  explicit ScenarioRunner(App& app);

  /// A command's work: the words after the command name. Returns false with `error` set.
  using Command = std::function<bool(const std::vector<std::string>& args, std::string& error)>;
  /// Adds (or replaces) a command; the game adds its own (start, launch, until).
  void AddCommand(const std::string& name, Command fn);
  /// Adds keys to every dump.
  void AddDumpSection(std::function<void(nlohmann::json&)> fn);
  /// Objects for which this returns true are left out of the dump's "active" list (shapes).
  void SetShapePredicate(std::function<bool(const GameObject*)> fn) { isShape_ = std::move(fn); }
  /// Called after every frame the runner runs (the soak checks the game there); none by default.
  void SetFrameObserver(std::function<void()> fn) { afterFrame_ = std::move(fn); }

  /// Runs every line; returns the exit code (0: all ran). Errors go to stderr as
  /// "scenario line N: …".
  int Run(std::istream& in);
  /// Runs one line (no comment handling beyond '#'); false with `error`.
  bool RunLine(const std::string& line, std::string& error);
  /// The observable state now.
  nlohmann::json Dump();
  /// Runs n frames (stops early when the app quits).
  void Frames(long n);
  /// Runs frames until pred() or `seconds` of frame time pass; false on time-out.
  bool FramesUntil(const std::function<bool()>& pred, double seconds);

  App& app() { return app_; }
  bool finished() const { return finished_; }

  /// Parsers for arguments, with errors naming the value.
  static bool ParseLong(const std::string& s, long lo, long hi, long& out);
  static bool ParseFloat(const std::string& s, double lo, double hi, double& out);

 private:
  void Frame();

  App& app_;
  std::map<std::string, Command> commands_;
  std::vector<std::function<void(nlohmann::json&)>> dumpSections_;
  std::function<bool(const GameObject*)> isShape_;
  std::function<void()> afterFrame_;  ///< may be empty
  bool finished_ = false;  ///< quit ran: the remaining lines are not run
};

}  // namespace polyx
