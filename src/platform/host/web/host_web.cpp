// The browser back-end: the browser's frame callback instead of a loop, jobs run inline (the page
// has no threads), the data folder on IndexedDB (mounted and read back by pre.js before main
// runs), assets and fonts preloaded at fixed paths, and the page's own events (hidden, back,
// scenario commands) passed to the app.
#include "platform/host/host.h"

#include <SDL.h>
#include <emscripten.h>

#include <exception>
#include <memory>
#include <string>
#include <utility>

extern "C" {
// Implemented in polyx_library.js.
void polyx_sync_data_folder();
void polyx_first_frame_drawn();
}

namespace polyx::host {
namespace {

struct MainLoop {
  std::function<void()> frame;
  std::function<bool()> done;
  bool drawn = false;  ///< the first frame has run (the page was told)
};

PageHooks& Hooks() {
  static PageHooks hooks;
  return hooks;
}

void Tick(void* arg) {
  auto* loop = static_cast<MainLoop*>(arg);
  if (loop->done()) {
    emscripten_cancel_main_loop();
    return;
  }
  loop->frame();
  if (!loop->drawn) {
    loop->drawn = true;
    polyx_first_frame_drawn();
  }
}

}  // namespace

Capabilities GetCapabilities() { return Capabilities{.canQuit = false, .quitHandlingRuns = false}; }

std::string DefaultDataDir(std::string&) { return "/data"; }

std::string DefaultAssetsDir() { return "/assets"; }

std::string FontFolder() { return "/fonts"; }

void RunJobs(std::size_t count, unsigned, const std::function<void(std::size_t)>& job) {
  for (std::size_t k = 0; k < count; ++k) job(k);
}

// No threads in the page: the job runs at once.
struct Background::State {
  std::exception_ptr failure;
};

Background::Background(std::function<void()> job) : state_(std::make_unique<State>()) {
  try {
    job();
  } catch (...) {
    state_->failure = std::current_exception();
  }
}

Background::~Background() = default;

void Background::Wait() {
  if (state_->failure) std::rethrow_exception(std::exchange(state_->failure, nullptr));
}

void RunMainLoop(std::function<void()> frame, std::function<bool()> done) {
  // The loop's state outlives this call: with simulate_infinite_loop the call unwinds the stack.
  auto* loop = new MainLoop{std::move(frame), std::move(done)};
  emscripten_set_main_loop_arg(Tick, loop, 0, 1);
}

void DataFolderChanged() { polyx_sync_data_folder(); }

void SetPageHooks(PageHooks hooks) { Hooks() = std::move(hooks); }

}  // namespace polyx::host

// Called by the page (polyx_page.js).
extern "C" {

EMSCRIPTEN_KEEPALIVE void polyx_page_focus(int focused) {
  if (polyx::host::Hooks().focus) polyx::host::Hooks().focus(focused != 0);
}

/// The browser's back button or gesture: the back key, as a phone's.
EMSCRIPTEN_KEEPALIVE void polyx_page_back() {
  SDL_Event down{};
  down.type = SDL_KEYDOWN;
  down.key.state = SDL_PRESSED;
  down.key.keysym.sym = SDLK_AC_BACK;
  down.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
  SDL_PushEvent(&down);
  SDL_Event up = down;
  up.type = SDL_KEYUP;
  up.key.state = SDL_RELEASED;
  SDL_PushEvent(&up);
}

/// Runs scenario commands; the text printed, prefixed by "ok\n" or "error\n".
EMSCRIPTEN_KEEPALIVE const char* polyx_page_run(const char* commands) {
  static std::string reply;
  std::string output;
  const bool ok = polyx::host::Hooks().run && polyx::host::Hooks().run(commands ? commands : "", output);
  reply = (ok ? "ok\n" : "error\n") + output;
  return reply.c_str();
}
}
