// The desktop back-end: a blocking frame loop, worker threads, the XDG data folder.
#include "platform/host/host.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <unistd.h>
#include <vector>

namespace polyx::host {

Capabilities GetCapabilities() { return Capabilities{.canQuit = true, .quitHandlingRuns = true}; }

std::string DefaultDataDir(std::string& error) {
  // The per-user data folder's standard rule: a data home that is unset, empty or not an
  // absolute path counts as unset, so the folder goes under ~/.local/share and never at the
  // filesystem's root or wherever the game happened to be started.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] != '/') ::unsetenv("XDG_DATA_HOME");
  char* p = SDL_GetPrefPath("Polyx", "Polyx");
  if (!p) {
    error = std::string("no per-user data folder: ") + SDL_GetError();
    return {};
  }
  std::string dir(p);
  SDL_free(p);
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir;
}

std::string DefaultAssetsDir() {
  if (const char* env = std::getenv("POLYX_ASSETS"); env && *env) return env;
  char buf[4096];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n > 0) {
    std::string exe(buf, static_cast<size_t>(n));
    const std::string dir = exe.substr(0, exe.rfind('/'));
    struct stat st{};
    for (const std::string& cand : {dir + "/assets", dir + "/../assets"})
      if (::stat((cand + "/scene").c_str(), &st) == 0) return cand;
  }
  return POLYX_SOURCE_ASSETS;
}

std::string FontFolder() { return "/usr/share/fonts/truetype/comfortaa"; }

void RunJobs(std::size_t count, unsigned maxThreads, const std::function<void(std::size_t)>& job) {
  unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  if (maxThreads > 0) threads = std::min(threads, maxThreads);
  threads = static_cast<unsigned>(std::min<std::size_t>(threads, std::max<std::size_t>(count, 1)));
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k = next++; k < count; k = next++) job(k);
  };
  std::vector<std::jthread> pool;
  for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
  work();
}

struct Background::State {
  std::thread thread;
  std::exception_ptr failure;
};

Background::Background(std::function<void()> job) : state_(std::make_unique<State>()) {
  state_->thread = std::thread([state = state_.get(), job = std::move(job)] {
    try {
      job();
    } catch (...) {
      state->failure = std::current_exception();
    }
  });
}

Background::~Background() {
  if (state_->thread.joinable()) state_->thread.join();
}

void Background::Wait() {
  if (state_->thread.joinable()) state_->thread.join();
  if (state_->failure) std::rethrow_exception(std::exchange(state_->failure, nullptr));
}

void RunMainLoop(std::function<void()> frame, std::function<bool()> done) {
  while (!done()) frame();
}

void DataFolderChanged() {}

void SetPageHooks(PageHooks) {}

}  // namespace polyx::host
