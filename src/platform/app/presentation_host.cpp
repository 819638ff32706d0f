/*
 * Runs the windowed half of a frame over SDL. Create opens the window and renderer, SceneLoaded
 * passes the scene's materials on, Pump turns queued events into touches and text edits, and Draw
 * collects the world into a render frame, renders it and swaps. That frame stays in last_, so
 * Screenshot can draw it again. Open has to succeed before the other methods are called, because
 * they use the window and renderer without checking them. Touch positions are in drawable pixels
 * with y going up from the bottom, the same size the frame is collected for.
 */
#include "platform/app/presentation_host.h"

#include "platform/app/app.h"
#include "platform/app/render_collect.h"
#include "platform/core/world.h"
#include "platform/host/host.h"
#include "platform/render/renderer.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/widgets.h"
#include "platform/window/window.h"

#include <SDL.h>

#include <cstdlib>

namespace polyx {

namespace {

// Takes three or four elements; any other shape gives the whole fallback. An element that is not a
// number stays at 1 rather than taking the fallback's value: [0.2, "x", 0.4] gives (0.2, 1, 0.4,
// 1).
glm::vec4 ColourOf(const nlohmann::json& j, glm::vec4 fallback) {
  if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return fallback;
  glm::vec4 c(1.f);
  for (size_t i = 0; i < j.size(); ++i)
    if (j[i].is_number()) c[static_cast<int>(i)] = j[i].get<float>();
  return c;
}

class WindowHost final : public PresentationHost {
 public:
  bool Open(const AppConfig& config, std::string& error) {
    try {
      RendererOptions ro;
      ro.baked = BakedPlaces::Default(config.dataDir);
      // The atlases need no GL context: they are read, and their mip levels made, while the
      // window and its context open, which is mostly waiting on the display and the driver.
      std::unique_ptr<RendererAssets> assets;
      // The job holds references to assets and ro, so both are declared before it, and assets is
      // not touched here until Wait has returned.
      host::Background making([&assets, &ro] { assets = std::make_unique<RendererAssets>(ro); });
      WindowOptions wo;
      wo.width = config.size.x;
      wo.height = config.size.y;
      // Scripted runs do not wait for the display's refresh, so the screen does not set their
      // pace.
      wo.vsync = !config.scripted;
      window_ = std::make_unique<Window>(wo);
      making.Wait();
      renderer_ = std::make_unique<Renderer>(ro, std::move(assets));
    } catch (const std::exception& e) {
      error = std::string("no window: ") + e.what();
      return false;
    }
    return true;
  }

  void SceneLoaded(const SceneData& scene) override {
    // Materials of the scene data replace or add to the built-in ones.
    for (const auto& m : scene.materials) {
      // An entry without a string name is skipped and the rest still load.
      if (!m.is_object() || !m.contains("name") || !m["name"].is_string()) continue;
      Material mat;
      // Starting from a copy of the material with this name lets an entry give only the keys it
      // changes; the others keep their values.
      if (const Material* base = renderer_->FindMaterial(m["name"].get<std::string>())) mat = *base;
      mat.name = m["name"].get<std::string>();
      if (m.value("kind", std::string()) == "checker") mat.kind = Material::Checker;
      if (m.value("kind", std::string()) == "solid") mat.kind = Material::Solid;
      if (m.contains("colour")) mat.colour = ColourOf(m["colour"], mat.colour);
      if (m.contains("colour2")) mat.colour2 = ColourOf(m["colour2"], mat.colour2);
      // Zero and negative values are ignored here and for the shininess, which leaves the base's
      // value in place.
      if (m.contains("tileSize") && m["tileSize"].is_number() && m["tileSize"].get<float>() > 0.f) mat.tileSize = m["tileSize"].get<float>();
      if (m.contains("shininess") && m["shininess"].is_number() && m["shininess"].get<float>() > 0.f) mat.shininess = m["shininess"].get<float>();
      if (m.contains("specular") && m["specular"].is_number()) mat.specular = m["specular"].get<float>();
      renderer_->RegisterMaterial(mat);
    }
  }

  PumpedEvents Pump(World& world, TouchTracker& touches, UiEvents& ui, bool interactive) override {
    PumpedEvents out;
    SDL_Event e;
    const glm::ivec2 size = ScreenSize();
    const glm::ivec2 win = window_->Size();
    // Mouse events come in window units, which can be coarser than drawable pixels. With a 540x960
    // window and a 1080x1920 drawable both factors are 2, so a click at (100, 200) becomes (200,
    // 1520) once y is flipped. The max avoids dividing by zero for a window without size.
    const float sx = static_cast<float>(size.x) / static_cast<float>(std::max(win.x, 1));
    const float sy = static_cast<float>(size.y) / static_cast<float>(std::max(win.y, 1));
    auto pixel = [&](int x, int y) { return glm::vec2(x * sx, static_cast<float>(size.y) - y * sy); };
    while (window_->PollEvent(e)) {
      switch (e.type) {
        // Closing the window counts in scripted runs too, unlike the input cases below.
        case SDL_QUIT: out.quit = true; break;
        case SDL_WINDOWEVENT:
          // When several focus events arrive in one pump, the last one decides.
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED && interactive) out.focusChange = 1;
          if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST && interactive) out.focusChange = -1;
          break;
        case SDL_KEYDOWN:
          // Auto-repeats are dropped, so holding Backspace deletes once per press.
          if (!interactive || e.key.repeat) break;
          // A focused field takes the keys for itself: Escape then leaves the field and does not
          // also count as the back key.
          if (ui.focused()) {
            if (e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) ui.Submit();
            else if (e.key.keysym.sym == SDLK_BACKSPACE) ui.Backspace();
            else if (e.key.keysym.sym == SDLK_ESCAPE) ui.Blur();
            break;
          }
          if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) out.backKey = true;
          break;
        case SDL_TEXTINPUT:
          if (interactive) ui.Type(e.text.text);
          break;
        case SDL_MOUSEBUTTONDOWN:
          // SDL can make mouse events out of touches and marks them with SDL_TOUCH_MOUSEID.
          // Dropping those keeps one finger from arriving twice, as the mouse's 0 and under its
          // own id.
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
          // Touch fingers take ids above the mouse's 0.
          const int id = 1 + static_cast<int>(static_cast<unsigned long long>(e.tfinger.fingerId) % 1000u);
          // Finger coordinates run from 0 to 1 with y down, so they scale by the drawable size
          // without sx and sy: y 0.25 on a height of 1920 gives 1440.
          const glm::vec2 p(e.tfinger.x * static_cast<float>(size.x), (1.f - e.tfinger.y) * static_cast<float>(size.y));
          if (e.type == SDL_FINGERDOWN) touches.Down(id, p);
          else if (e.type == SDL_FINGERMOTION) touches.Move(id, p);
          else touches.Up(id, p);
          break;
        }
        default: break;
      }
    }
    // The on-screen keyboard follows the edited field.
    if (ui.focused() && !window_->TextInputActive()) window_->StartTextInput();
    if (!ui.focused() && window_->TextInputActive()) window_->StopTextInput();
    (void)world;
    return out;
  }

  void Draw(World& world) override {
    CollectRenderFrame(world, ScreenSize(), last_);
    renderer_->Render(last_);
    window_->Swap();
  }

  bool Screenshot(const std::string& path, std::string& error) override {
    // The back buffer is undefined after a swap: draw the last frame again, then read it.
    renderer_->Render(last_);
    std::string e;
    if (!window_->SavePng(path, &e)) {
      error = "cannot write screenshot " + path + ": " + e;
      return false;
    }
    return true;
  }

  glm::ivec2 ScreenSize() const override { return window_->DrawableSize(); }
  float ScreenDpi() const override { return window_->DisplayDpi(); }

 private:
  std::unique_ptr<Window> window_;
  std::unique_ptr<Renderer> renderer_;  ///< needs the window's GL context: made after it, dropped before it
  RenderFrame last_;

 public:
  ~WindowHost() override { renderer_.reset(); }
};

}  // namespace

std::unique_ptr<PresentationHost> PresentationHost::Create(const AppConfig& config, std::string& error) {
  auto host = std::make_unique<WindowHost>();
  // When Open fails, the host is destroyed on return, together with a window it may already have
  // opened.
  if (!host->Open(config, error)) return nullptr;
  return host;
}

}  // namespace polyx
