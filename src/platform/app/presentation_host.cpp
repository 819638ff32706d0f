#include "platform/app/presentation_host.h"

#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/scene/scene_loader.h"

#include <SDL.h>
#include <GLES3/gl3.h>

namespace polyx {

namespace {

class SdlHost final : public PresentationHost {
 public:
  ~SdlHost() override {
    if (gl_) SDL_GL_DeleteContext(gl_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool Open(const AppConfig& config, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      error = std::string("no window: ") + SDL_GetError();
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    window_ = SDL_CreateWindow("Polyx", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.size.x, config.size.y,
                               SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = std::string("no window: ") + SDL_GetError();
      return false;
    }
    gl_ = SDL_GL_CreateContext(window_);
    if (!gl_) {
      error = std::string("no OpenGL ES 3 context: ") + SDL_GetError();
      return false;
    }
    SDL_GL_SetSwapInterval(config.scripted ? 0 : 1);
    return true;
  }

  PumpedEvents Pump(World& world, TouchTracker& touches, bool interactive) override {
    PumpedEvents out;
    SDL_Event e;
    const glm::ivec2 size = ScreenSize();
    int ww = 1, wh = 1;
    SDL_GetWindowSize(window_, &ww, &wh);
    const float sx = static_cast<float>(size.x) / static_cast<float>(ww);
    const float sy = static_cast<float>(size.y) / static_cast<float>(wh);
    auto pixel = [&](int x, int y) { return glm::vec2(x * sx, static_cast<float>(size.y) - y * sy); };
    while (SDL_PollEvent(&e)) {
      switch (e.type) {
        case SDL_QUIT: out.quit = true; break;
        case SDL_WINDOWEVENT:
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) out.focusChange = 1;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) out.focusChange = -1;
          break;
        case SDL_KEYDOWN:
          if (!interactive || e.key.repeat) break;
          if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) out.backKey = true;
          if (e.key.keysym.sym == SDLK_F11) {
            const bool full = SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP;
            SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
          }
          break;
        case SDL_MOUSEBUTTONDOWN:
          if (interactive && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            touches.Down(0, pixel(e.button.x, e.button.y));
          break;
        case SDL_MOUSEMOTION:
          if (interactive && (e.motion.state & SDL_BUTTON_LMASK) && e.motion.which != SDL_TOUCH_MOUSEID)
            touches.Move(0, pixel(e.motion.x, e.motion.y));
          break;
        case SDL_MOUSEBUTTONUP:
          if (interactive && e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID)
            touches.Up(0, pixel(e.button.x, e.button.y));
          break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
          if (!interactive) break;
          // Touch fingers get ids above the mouse's 0.
          const int id = 1 + static_cast<int>(e.tfinger.fingerId % 1000);
          const glm::vec2 p(e.tfinger.x * size.x, (1.f - e.tfinger.y) * size.y);
          if (e.type == SDL_FINGERDOWN) touches.Down(id, p);
          else if (e.type == SDL_FINGERMOTION) touches.Move(id, p);
          else touches.Up(id, p);
          break;
        }
        default: break;
      }
    }
    (void)world;
    return out;
  }

  void Draw(World& world) override {
    const glm::ivec2 s = ScreenSize();
    glViewport(0, 0, s.x, s.y);
    glClearColor(0.80f, 0.90f, 0.97f, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SDL_GL_SwapWindow(window_);
  }

  bool Screenshot(const std::string& path, std::string& error) override {
    error = "screenshots are not available in this build";
    return false;
  }

  glm::ivec2 ScreenSize() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {w, h};
  }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext gl_ = nullptr;
};

}  // namespace

std::unique_ptr<PresentationHost> PresentationHost::Create(const AppConfig& config, const SceneData&, std::string& error) {
  auto host = std::make_unique<SdlHost>();
  if (!host->Open(config, error)) return nullptr;
  return host;
}

}  // namespace polyx
