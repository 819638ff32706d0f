/*
 * Runs the real game in a child process and carries the answer back as text, which the parent
 * parses or compares. A child that yields no text becomes default bounds in one check and an error
 * message in the other.
 */
#include "level_checks.h"

#include "child_process.h"
#include "game_session.h"

#include <sstream>

namespace polyx {

BoardArea ReadBoardArea(const std::string& levelsDir) {
  BoardArea area;
  const std::optional<std::string> text = RunInChild([&]() -> std::string {
    GameSession g;
    std::string error;
    if (!g.Init(levelsDir, 1, error)) return "";
    g.Frames(1);
    const BoardBounds b = g.Bounds();
    std::ostringstream o;
    // Nine significant digits bring a float back unchanged from its decimal text.
    o.precision(9);
    o << b.minX << " " << b.maxX << " " << b.minZ << " " << b.maxZ;
    return o.str();
  });
  if (text) {
    std::istringstream in(*text);
    BoardArea a;
    // Empty text from a failed start does not parse, so area keeps the BoardArea defaults, as it
    // does for inverted bounds.
    if (in >> a.minX >> a.maxX >> a.minZ >> a.maxZ && a.minX < a.maxX && a.minZ < a.maxZ) area = a;
  }
  return area;
}

std::string IdleCheck(int level, std::uint64_t seed, const std::string& levelsDir) {
  const std::optional<std::string> text = RunInChild([&]() -> std::string {
    GameSession g;
    std::string error;
    if (!g.Init(levelsDir, seed, error) || !g.Start(level, error)) return "cannot start: " + error;
    const int start = g.ActiveCount();
    while (g.Running() && g.TimeLeft() > 0.f) {
      g.Frames(1);
      if (g.ActiveCount() != start)
        return "with no touch the board went from " + std::to_string(start) + " to " + std::to_string(g.ActiveCount()) +
               " shapes";
      for (const ShapeView& s : g.ActiveShapes())
        if (s.removed) return "with no touch " + s.name + " was cleared";
    }
    // Running out of time also ends the loop, so only time still left marks an early end.
    if (!g.Running() && g.TimeLeft() > 0.f) return "with no touch the level ended: " + g.State();
    return "ok";
  });
  if (!text) return "the idle check died";
  return *text == "ok" ? "" : *text;
}

}  // namespace polyx
