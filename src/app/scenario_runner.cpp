/*
 * Runs a script line by line against a live App and prints what a test can observe as JSON.
 * RunLine cuts a line into words and looks the first up in a table of commands; the constructor
 * fills in the general ones and callers add or replace others. Commands that need time to pass go
 * through Frames or FramesUntil, which share one Frame step so that the observer sees each frame.
 * Input commands only hand their event to the app, so a script has to run frames afterwards for
 * the game to react.
 */
#include "app/scenario_runner.h"

#include "app/widget_rects.h"

#include "platform/app/app.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/render_components.h"
#include "platform/services/services.h"
#include "platform/storage/prefs.h"
#include "platform/ui/widgets.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace polyx {

using nlohmann::json;

namespace {

// Any run of white space separates words and there is no quoting, so a single argument cannot
// contain a space.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool WantArgs(const std::vector<std::string>& a, size_t n, const char* usage, std::string& error) {
  if (a.size() == n) return true;
  error = std::string("usage: ") + usage;
  return false;
}

// The first active, interactable button or toggle whose click calls `handler` (all null: none).
struct Pressable {
  // A null object means nothing was found; otherwise exactly one of the two pointers below is set.
  GameObject* object = nullptr;
  Button* button = nullptr;
  Toggle* toggle = nullptr;
};
// Goes through the world's objects in their order and, on one object, tries the button before the
// toggle. When several controls share a handler, the first usable one is taken.
Pressable FindPressable(World& world, const std::string& handler) {
  for (GameObject* o : world.objects()) {
    if (!o->activeInHierarchy()) continue;
    if (auto* b = o->GetComponent<Button>(); b && b->enabled() && b->interactable && b->handler == handler)
      return {o, b, nullptr};
    if (auto* t = o->GetComponent<Toggle>(); t && t->enabled() && t->interactable && t->handler == handler)
      return {o, nullptr, t};
  }
  return {};
}

// Rounded for JSON: keeps dumps short and free of float noise.
double R(double v) { return std::isfinite(v) ? std::round(v * 1e4) / 1e4 : 0.0; }

}  // namespace

// The whole word must be a decimal number inside lo to hi, both included: "12x" fails because
// parsing stops at the x. On failure `out` is left as it was.
bool ScenarioRunner::ParseLong(const std::string& s, long lo, long hi, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol reports overflow through errno but never clears it, so an ERANGE left by an earlier
  // call would make a good number fail.
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (*end != '\0' || errno == ERANGE || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool ScenarioRunner::ParseFloat(const std::string& s, double lo, double hi, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  // The finite test is needed besides the range: NaN compares false with both limits and would
  // slip through. It also catches "1e999", which strtod turns into infinity. A word with no number
  // in it leaves `end` at its first character, so it fails here too.
  if (*end != '\0' || !std::isfinite(v) || v < lo || v > hi) return false;
  out = v;
  return true;
}

// The built-in commands capture `this`, so a copied runner would hold commands that still act on
// the original.
ScenarioRunner::ScenarioRunner(App& app) : app_(app) {
  AddCommand("frames", [this](const std::vector<std::string>& a, std::string& e) {
    long n = 0;
    if (!WantArgs(a, 1, "frames N", e)) return false;
    if (!ParseLong(a[0], 0, 10'000'000, n)) { e = "frames takes a whole number from 0 to 10000000, not '" + a[0] + "'"; return false; }
    Frames(n);
    return true;
  });
  AddCommand("seconds", [this](const std::vector<std::string>& a, std::string& e) {
    double s = 0;
    if (!WantArgs(a, 1, "seconds S", e)) return false;
    if (!ParseFloat(a[0], 0.0, 100000.0, s)) { e = "seconds takes a number from 0 to 100000, not '" + a[0] + "'"; return false; }
    // Rounds up to whole frames: 0.05 s at a dt of 0.02 is 2.5, so 3 frames. The small subtraction
    // absorbs division noise, as a quotient of 3.0000000000000004 would otherwise cost a fourth
    // frame.
    Frames(static_cast<long>(std::ceil(s / app_.config().dt - 1e-9)));
    return true;
  });
  AddCommand("touch", [this](const std::vector<std::string>& a, std::string& e) {
    if (!WantArgs(a, 4, "touch down|move|stay|up|cancel FINGER X Y", e)) return false;
    long f = 0;
    double x = 0, y = 0;
    if (!ParseLong(a[1], 0, 1000, f)) { e = "touch: finger must be a whole number from 0 to 1000, not '" + a[1] + "'"; return false; }
    if (!ParseFloat(a[2], -100000, 100000, x) || !ParseFloat(a[3], -100000, 100000, y)) {
      e = "touch: X and Y must be numbers (pixels)";
      return false;
    }
    const glm::vec2 p(static_cast<float>(x), static_cast<float>(y));
    TouchTracker& t = app_.touches();
    const int fi = static_cast<int>(f);
    // The finger and coordinates are checked before this point, so a bad line sends no touch at
    // all. Points outside the screen are accepted, as only the wide numeric range is checked.
    if (a[0] == "down") t.Down(fi, p);
    else if (a[0] == "move") t.Move(fi, p);
    else if (a[0] == "stay") t.Stay(fi, p);
    else if (a[0] == "up") t.Up(fi, p);
    else if (a[0] == "cancel") t.Cancel(fi, p);
    else { e = "touch: phase must be down, move, stay, up or cancel, not '" + a[0] + "'"; return false; }
    return true;
  });
  AddCommand("key", [this](const std::vector<std::string>& a, std::string& e) {
    if (!WantArgs(a, 1, "key back", e)) return false;
    if (a[0] != "back") { e = "key: only 'back' is known, not '" + a[0] + "'"; return false; }
    // Only arms the key for the next frame; a script must run at least one frame before the press
    // has an effect.
    app_.PressBackNextFrame();
    return true;
  });
  AddCommand("focus", [this](const std::vector<std::string>& a, std::string& e) {
    if (!WantArgs(a, 1, "focus true|false", e)) return false;
    if (a[0] != "true" && a[0] != "false") { e = "focus takes true or false, not '" + a[0] + "'"; return false; }
    app_.SetFocus(a[0] == "true");
    return true;
  });
  AddCommand("press", [this](const std::vector<std::string>& a, std::string& e) {
    if (!WantArgs(a, 1, "press HANDLER", e)) return false;
    const Pressable p = FindPressable(app_.world(), a[0]);
    // Calls the control directly, without a touch, so its place on the screen plays no part. To
    // test the tap itself, take the rectangle from `where` and send touches.
    if (p.button) p.button->Click();
    else if (p.toggle) p.toggle->Click();
    else e = "press: no active, interactable button or toggle calls " + a[0];
    return p.object != nullptr;
  });
  // Where press would tap: {"name", "rect":[x,y,w,h]} in pixels, origin lower-left.
  AddCommand("where", [this](const std::vector<std::string>& a, std::string& e) {
    if (!WantArgs(a, 1, "where HANDLER", e)) return false;
    const Pressable p = FindPressable(app_.world(), a[0]);
    if (!p.object) {
      e = "where: no active, interactable button or toggle calls " + a[0];
      return false;
    }
    const glm::vec4 r = ScreenRectOf(p.object, app_.world().input().screenSize());
    std::cout << json{{"name", p.object->name()}, {"rect", {R(r.x), R(r.y), R(r.z), R(r.w)}}}.dump() << std::endl;
    return true;
  });
  AddCommand("type", [this](const std::vector<std::string>& a, std::string& e) {
    if (a.empty()) { e = "usage: type HANDLER TEXT"; return false; }
    std::string text;
    // Joins the words again with single spaces, so a wider gap in the script shrinks to one. With
    // only a handler given, the text is empty and the field is set to that.
    for (size_t i = 1; i < a.size(); ++i) text += (i > 1 ? " " : "") + a[i];
    for (GameObject* o : app_.world().objects()) {
      auto* f = o->GetComponent<InputField>();
      if (f && f->isActiveAndEnabled() && f->handler == a[0]) {
        // The text has to be in place before the edit ends, as it would be after real typing.
        f->SetText(text);
        f->EndEdit();
        return true;
      }
    }
    e = "type: no active input field calls " + a[0];
    return false;
  });
  AddCommand("dump", [this](const std::vector<std::string>& a, std::string& e) {
    if (!WantArgs(a, 0, "dump", e)) return false;
    std::cout << Dump().dump() << std::endl;
    return true;
  });
  AddCommand("screenshot", [this](const std::vector<std::string>& a, std::string& e) {
    if (!WantArgs(a, 1, "screenshot FILE", e)) return false;
    return app_.Screenshot(a[0], e);
  });
  AddCommand("quit", [this](const std::vector<std::string>& a, std::string& e) {
    if (!WantArgs(a, 0, "quit", e)) return false;
    app_.Quit();
    // Run tests this flag before it reads another line, so nothing after `quit` is executed.
    finished_ = true;
    return true;
  });
}

// Assignment by name means a later registration replaces an earlier one, built-in commands
// included.
void ScenarioRunner::AddCommand(const std::string& name, Command fn) { commands_[name] = std::move(fn); }

void ScenarioRunner::AddDumpSection(std::function<void(json&)> fn) { dumpSections_.push_back(std::move(fn)); }

// Quitting is tested before each frame, so no further frame runs once the app has asked to stop. A
// count of 0 does nothing.
void ScenarioRunner::Frames(long n) {
  for (long i = 0; i < n && !app_.quitting(); ++i) Frame();
}

void ScenarioRunner::Frame() {
  app_.Frame();
  if (afterFrame_) afterFrame_();
}

// The condition is tested before each frame and once more after the last. With dt 0.25 and 1 s,
// `limit` is 4 and up to 5 frames run; with 0 s one frame may still run. If the app quits, the
// result is false unless the condition already holds.
bool ScenarioRunner::FramesUntil(const std::function<bool()>& pred, double seconds) {
  const long limit = static_cast<long>(std::ceil(seconds / app_.config().dt));
  for (long i = 0; i <= limit; ++i) {
    if (pred()) return true;
    if (app_.quitting()) return false;
    Frame();
  }
  return pred();
}

bool ScenarioRunner::RunLine(const std::string& raw, std::string& error) {
  // Everything from the first '#' is dropped, wherever it stands, so text given to `type` cannot
  // contain one. Without a '#', find returns npos and the whole line is kept.
  std::string line = raw.substr(0, raw.find('#'));
  std::vector<std::string> words = Split(line);
  // Blank and comment-only lines count as successes, so they do not end the script.
  if (words.empty()) return true;
  auto it = commands_.find(words[0]);
  if (it == commands_.end()) {
    error = "unknown command '" + words[0] + "'";
    return false;
  }
  // Removes the command's name, so each command finds its first argument at index 0.
  words.erase(words.begin());
  return it->second(words, error);
}

int ScenarioRunner::Run(std::istream& in) {
  std::string line;
  int n = 0;
  while (!finished_ && std::getline(in, line)) {
    // Counts blank and comment lines too, so the number in an error matches the line in the script
    // file.
    ++n;
    if (line.size() > 10000) {
      std::cerr << "scenario line " << n << ": line too long" << std::endl;
      return 1;
    }
    std::string error;
    if (!RunLine(line, error)) {
      std::cerr << "scenario line " << n << ": " << error << std::endl;
      return 1;
    }
    // The app may also stop for a reason other than the `quit` command. The remaining lines are
    // then skipped and the result is still 0.
    if (app_.quitting()) finished_ = true;
  }
  return 0;
}

// Most entries are keyed by object name, so when two objects share a name the later one in world
// order overwrites the earlier.
json ScenarioRunner::Dump() {
  World& w = app_.world();
  json d;
  d["frame"] = w.time().frameCount;
  d["time"] = R(w.time().time);
  d["realtime"] = R(w.time().realtimeSinceStartup);
  d["timeScale"] = R(w.time().timeScale);
  json active = json::array(), texts = json::object(), buttons = json::object(), toggles = json::object(),
       images = json::object(), materials = json::object(), audio = json::object();
  for (GameObject* o : w.objects()) {
    if (o->destroyed()) continue;
    // Done before the active test below, so audio sources on inactive objects are reported as
    // well.
    for (const auto& c : o->components())
      if (auto* s = dynamic_cast<AudioSource*>(c.get()))
        audio[o->name()] = {{"playing", s->isPlaying()}, {"paused", s->isPaused()}, {"volume", R(s->volume())}};
    if (!o->activeInHierarchy()) continue;
    if (!isShape_ || !isShape_(o)) active.push_back(o->name());
    for (const auto& c : o->components()) {
      Component* comp = c.get();
      // The chain sorts one component at a time, so an object with both a Button and a UiImage
      // appears under "buttons" and under "images". Text, InputField and TextMesh share "texts",
      // where the last such component on an object wins.
      if (auto* t = dynamic_cast<Text*>(comp)) texts[o->name()] = t->text;
      else if (auto* f = dynamic_cast<InputField*>(comp)) texts[o->name()] = f->text;
      else if (auto* m = dynamic_cast<TextMesh*>(comp)) texts[o->name()] = m->text;
      else if (auto* b = dynamic_cast<Button*>(comp)) buttons[o->name()] = b->interactable;
      else if (auto* g = dynamic_cast<Toggle*>(comp)) toggles[o->name()] = g->isOn;
      else if (auto* im = dynamic_cast<UiImage*>(comp)) images[o->name()] = im->sprite;
      else if (auto* mr = dynamic_cast<MeshRenderer*>(comp)) materials[o->name()] = mr->material;
    }
  }
  d["active"] = active;
  d["texts"] = texts;
  d["buttons"] = buttons;
  d["toggles"] = toggles;
  d["images"] = images;
  d["materials"] = materials;
  d["audio"] = audio;
  float db = 0.f;
  app_.audio().GetFloat("volume", db);
  d["sfxVolumeDb"] = R(db);
  json sounds = json::array();
  for (const std::string& s : app_.audio().TakeStarted()) sounds.push_back(s);
  d["sounds"] = sounds;
  json prefs = json::object();
  for (const auto& [k, v] : app_.prefs().values()) prefs[k] = v;
  d["prefs"] = prefs;
  // Taken once, so the ads, the dialog and the banner rectangle below all describe the same
  // moment.
  const ServicesState ss = app_.services().state();
  d["ads"] = {{"bannerVisible", ss.bannerVisible}, {"videoLoaded", ss.videoLoaded}, {"videoShowing", ss.videoShowing}};
  d["dialog"] = SocialDialogName(ss.dialog);
  d["screen"] = {w.input().screenSize().x, w.input().screenSize().y};
  d["widgets"] = WidgetRects(w, w.input().screenSize());
  d["banner"] = BannerRect(w, w.input().screenSize(), ss.bannerVisible);
  // Added sections run last and receive the full document, so they can also replace a key written
  // above.
  for (auto& fn : dumpSections_) fn(d);
  return d;
}

}  // namespace polyx
