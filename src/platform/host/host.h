#pragma once
// What differs between the platforms the game runs on: the desktop (a blocking loop, worker
// threads, the XDG data folder, assets beside the binary) and a browser page (the browser's frame
// callback, no threads, a data folder kept in IndexedDB, assets preloaded at fixed paths). Each
// platform has its back-end in a folder of its own beside this header; CMake builds one of them.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace polyx::host {

/// What the platform lets the app do.
struct Capabilities {
  bool canQuit = true;           ///< the app may end itself (a page cannot close its tab)
  bool quitHandlingRuns = true;  ///< the app's quit handling runs before it ends (not when a tab goes)
};
Capabilities GetCapabilities();

/// The per-user data folder (created when missing); empty with `error` when none can be had.
std::string DefaultDataDir(std::string& error);
/// The folder of the scene data, sounds and levels when none is given.
std::string DefaultAssetsDir();
/// The folder holding the game's TrueType faces.
std::string FontFolder();

/// Calls job(0) … job(count - 1), each once, spread over at most `maxThreads` threads (0: one
/// per core) where the platform has threads, else one after another on the calling thread.
/// Returns when all are done. Jobs must not depend on each other's order.
void RunJobs(std::size_t count, unsigned maxThreads, const std::function<void(std::size_t)>& job);

/// A job run beside the caller: on a thread of its own where the platform has threads, else at
/// once on the calling thread, before the constructor returns. Wait returns once the job has run
/// and throws again what the job threw; the destructor waits too (and drops what it threw).
class Background {
 public:
  explicit Background(std::function<void()> job);
  ~Background();
  Background(const Background&) = delete;
  Background& operator=(const Background&) = delete;
  void Wait();

  struct State;  ///< the platform's own: a thread, or nothing

 private:
  std::unique_ptr<State> state_;
};

/// Calls `frame` until `done` says so. On the desktop this returns then; in a page the browser
/// calls `frame` once per display frame and this never returns, so what `frame` uses must not
/// live on the caller's stack.
void RunMainLoop(std::function<void()> frame, std::function<bool()> done);

/// A file in the data folder was replaced (atomically): make it durable now. Nothing to do where
/// the file system itself is durable.
void DataFolderChanged();

/// What the page around the game may ask of the app (the web only; never called on the desktop).
struct PageHooks {
  std::function<void(bool)> focus;  ///< the page was hidden (false) or shown again (true)
  /// Runs scenario commands, returns what they printed; false with the error line added.
  std::function<bool(const std::string& commands, std::string& output)> run;
};
void SetPageHooks(PageHooks hooks);

}  // namespace polyx::host
