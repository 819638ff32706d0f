// Every screen a player meets, at phone and tablet sizes in both orientations, laid out so that
// nothing to tap or read lies under the bottom banner's strip or off the screen, and no two texts
// overlap. The rects come from the game's own dump: what the renderer draws and the taps hit.
#include "services_game/services_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace polyx::test {
namespace {

using nlohmann::json;

struct Box {
  double x = 0, y = 0, w = 0, h = 0;
  static Box Of(const json& r) { return {r[0].get<double>(), r[1].get<double>(), r[2].get<double>(), r[3].get<double>()}; }
  bool Empty() const { return w <= 0.0 || h <= 0.0; }
  // Overlap deeper than `slack` pixels on both axes (anti-aliased edges may touch).
  bool Overlaps(const Box& o, double slack = 1.0) const {
    const double ox = std::min(x + w, o.x + o.w) - std::max(x, o.x);
    const double oy = std::min(y + h, o.y + o.h) - std::max(y, o.y);
    return ox > slack && oy > slack;
  }
  bool Contains(const Box& o) const { return o.x >= x - 0.5 && o.y >= y - 0.5 && o.x + o.w <= x + w + 0.5 && o.y + o.h <= y + h + 0.5; }
  bool ContainsPoint(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

std::string Describe(const json& w) { return w["name"].get<std::string>() + " (" + w["kind"].get<std::string>() + ")"; }

bool IsInteractive(const json& w) {
  const std::string k = w["kind"];
  return (k == "button" || k == "toggle" || k == "input") && !w["handler"].get<std::string>().empty();
}

// Hidden: an opaque panel drawn later covers it, or (for something to tap) a later tap target
// takes the taps at its centre.
bool Hidden(const json& w, const std::vector<json>& all) {
  const Box own = Box::Of(w.contains("ink") ? w["ink"] : w["rect"]);
  const int order = w["order"];
  const Box rect = Box::Of(w["rect"]);
  for (const json& o : all) {
    if (o["order"].get<int>() <= order) continue;
    const std::string k = o["kind"];
    if (k == "panel" && o["alpha"].get<double>() >= 0.9 && Box::Of(o["rect"]).Contains(own)) return true;
    if (IsInteractive(w) && (k == "button" || k == "toggle" || k == "input") &&
        Box::Of(o["rect"]).ContainsPoint(rect.x + rect.w / 2, rect.y + rect.h / 2))
      return true;
  }
  return false;
}

// The smallest text a phone player reads without effort, in pixels of glyph size.
constexpr double kSmallestTextPx = 11.0;

bool IsBanner(const json& w) { return w["name"].get<std::string>().rfind("AdBanner", 0) == 0; }

// The rect checks of one dump; `where` names the screen and size in failures.
void CheckLayout(const json& d, const std::string& where) {
  SCOPED_TRACE(where);
  const Box screen{0, 0, d["screen"][0].get<double>(), d["screen"][1].get<double>()};
  ASSERT_FALSE(d["banner"]["rect"].is_null()) << "the scene has a bottom banner";
  const Box banner = Box::Of(d["banner"]["rect"]);
  ASSERT_TRUE(screen.Contains(banner));
  std::vector<json> all(d["widgets"].begin(), d["widgets"].end());
  std::vector<std::pair<Box, std::string>> texts, targets;
  int interactive = 0;
  for (const json& w : all) {
    if (IsBanner(w) || w["alpha"].get<double>() < 0.05 || Hidden(w, all)) continue;
    const bool underBanner = w["layer"].get<int>() < 900;  // the overlays above it hide the banner
    if (IsInteractive(w)) {
      ++interactive;
      const Box r = Box::Of(w["rect"]);
      EXPECT_TRUE(screen.Contains(r)) << Describe(w) << " is not wholly on the screen";
      if (underBanner) {
        EXPECT_FALSE(r.Overlaps(banner, 0.0)) << Describe(w) << " lies under the banner's strip";
      }
      for (const auto& [other, name] : targets)
        EXPECT_FALSE(r.Overlaps(other)) << Describe(w) << " overlaps the tap target " << name;
      targets.emplace_back(r, w["name"].get<std::string>());
    } else if (w["kind"] == "text") {
      const Box ink = Box::Of(w["ink"]);
      if (ink.Empty()) continue;
      EXPECT_GE(w["size"].get<double>(), kSmallestTextPx) << Describe(w) << " is too small to read";
      EXPECT_TRUE(screen.Contains(ink)) << Describe(w) << " is not wholly on the screen";
      if (underBanner) {
        EXPECT_FALSE(ink.Overlaps(banner, 0.0)) << Describe(w) << " lies under the banner's strip";
      }
      for (const auto& [other, name] : texts)
        EXPECT_FALSE(ink.Overlaps(other)) << Describe(w) << " overlaps the text " << name;
      texts.emplace_back(ink, w["name"].get<std::string>());
    }
  }
  if (where.rfind("welcome", 0) != 0) {
    EXPECT_GT(interactive, 0) << "every screen but the welcome has something to tap";
  }
}

class ScreenLayout : public ServicesGameTest {};

TEST_F(ScreenLayout, NothingToTapOrReadUnderTheBannerOrOffScreenAndNoTextsOverlap) {
  const std::vector<std::string> sizes = {"360x640", "540x960", "720x1280", "1080x1920", "1280x720", "2048x1536"};
  const std::string menus = " --pref showtutor=0";
  // The first start: the welcome panel, then the tutorial.
  const std::string firstStart = "frames 20\ndump\nseconds 3\ndump\n";
  const std::vector<std::string> firstNames = {"welcome", "tutorial"};
  // Menus, a level, its pause, leaving it (the banner stays up over the level selection), a win
  // and the sharing dialogs from the win panel.
  const std::string play = "seconds 3\ndump\npress startClick\nframes 20\ndump\nstart 5\nseconds 1\ndump\n"
                           "press doPause\nseconds 2\ndump\npress pauseMenuExitClick\nseconds 2\ndump\n"
                           "start 5\nseconds 1\n";
  const std::vector<std::string> playNames = {"menu", "level selection", "play", "pause", "level selection after a level"};
  // Four losses in a row: the lost panel, then the award panel, then the video.
  std::string losses = "start 1\nuntil lost 5\nseconds 3\ndump\n";
  for (int i = 0; i < 3; ++i) losses += "press LostWinRestartClick\nuntil lost 5\nseconds 3\n";
  losses += "dump\npress OnAwardPanelAwardClick\nseconds 1\ndump\n";
  const std::vector<std::string> lossNames = {"lost", "award", "video"};

  const std::vector<std::string> shapes = ActiveShapes(play, {1.0, menus});
  ASSERT_EQ(shapes.size(), 2u);
  const std::string win = play + "launch " + shapes[0] + " at " + shapes[1] +
                          " 10\nuntil winning 10\nseconds 1.3\ndump\nseconds 6\ndump\n"
                          "press FBClickWinnerPanel\nframes 3\ndump\npress SocialAllowLogin\nframes 4\ndump\n";
  const std::vector<std::string> winNames = {"win (tally)", "win", "login dialog", "share dialog"};

  // Two losses in a row of a level that stays in play (one move, wasted on a weak shot into the
  // wall): the play screen then offers the hint.
  const std::vector<std::string> pair = ActiveShapes("start 4\nframes 60\n", {1.0, menus});
  ASSERT_EQ(pair.size(), 2u);
  std::string hint = "start 4\nframes 60\n";
  for (int i = 0; i < 2; ++i)
    hint += "launch " + pair[0] + " dir -1 0 3\nuntil lost 10\nseconds 3\npress LostWinRestartClick\nuntil running 5\nframes 60\n";
  hint += "dump\nbanner show\nframes 1\ndump\n";
  const std::vector<std::string> hintNames = {"play with the hint", "play with the hint (banner forced)"};

  // Where the banner is hidden by design, the same screens with it put up: nothing there would
  // lie under it were it shown.
  const std::string forcedFirst = "frames 70\nbanner show\nframes 1\ndump\nseconds 3\ndump\n";
  const std::vector<std::string> forcedFirstNames = {"welcome (banner forced)", "tutorial (banner forced)"};
  const std::string forcedPlay = "seconds 3\nbanner show\nframes 1\ndump\npress startClick\nframes 20\ndump\n"
                                 "start 5\nseconds 1\nbanner show\nframes 1\ndump\n";
  const std::vector<std::string> forcedPlayNames = {"menu (banner forced)", "level selection (banner forced)",
                                                    "play (banner forced)"};

  struct Flow {
    std::string script, args;
    std::vector<std::string> names;
  };
  std::vector<std::string> names = playNames;
  names.insert(names.end(), winNames.begin(), winNames.end());
  const std::vector<Flow> flows = {{firstStart, "", firstNames},        {win, menus, names},
                                   {losses, menus, lossNames},          {hint, menus, hintNames},
                                   {forcedFirst, "", forcedFirstNames}, {forcedPlay, menus, forcedPlayNames}};
  for (const std::string& size : sizes) {
    for (const Flow& f : flows) {
      std::filesystem::remove_all(data_);  // each flow starts as a new player
      std::filesystem::create_directories(data_);
      const ServicesRun r = Run(f.script, {1.0, f.args + " --size " + size});
      ASSERT_EQ(r.code, 0) << size << ": " << r.err;
      const std::vector<json> d = r.dumps();
      ASSERT_EQ(d.size(), f.names.size()) << size;
      for (size_t i = 0; i < d.size(); ++i) {
        CheckLayout(d[i], f.names[i] + " at " + size);
        const std::string& n = f.names[i];
        // The banner shows exactly where the game puts it up.
        const bool bannerUp = n == "pause" || n == "level selection after a level" || n.rfind("win", 0) == 0 ||
                              n == "lost" || n == "award" || n == "video" || n.find("dialog") != std::string::npos ||
                              n.find("forced") != std::string::npos;
        EXPECT_EQ(d[i]["banner"]["visible"].get<bool>(), bannerUp) << n << " at " << size;
        if (n.rfind("play with the hint", 0) == 0) {
          const bool offered = std::any_of(d[i]["widgets"].begin(), d[i]["widgets"].end(), [](const json& w) {
            return w["name"] == "hintButton" && w["kind"] == "button" && w["interactable"].get<bool>();
          });
          EXPECT_TRUE(offered) << n << " at " << size << ": the hint button is laid out with the rest";
        }
      }
    }
  }
}

}  // namespace
}  // namespace polyx::test
