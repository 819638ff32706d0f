#pragma once
// The pieces of a search for a winning line of shots that do not depend on where the board runs:
// which shots are worth trying from a board at rest, and which of their outcomes are worth
// following. The level tools' solver and the in-game hint search both take their shots from
// here, so a hint is found the way the stored solutions were found. Rule-free: what a shot leads
// to is always played out by the real game.
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace polyx {

/// Shortest time between the end of one launch and the touch of the next, in seconds: a person
/// watches where a shot went and picks up the next shape.
inline constexpr double kMinGap = 1.5;
/// Longest wait for the board to settle after a launch before the next shot is taken anyway.
inline constexpr double kSettleCap = 4.0;
/// Strongest aimed force (the shapes' largest drag times its factor).
inline constexpr float kMaxShotForce = 30.f;
/// Candidates simulated at one branch point before the best are followed.
inline constexpr std::size_t kEvaluatePerNode = 64;
/// Best outcomes followed deeper at each branch point.
inline constexpr std::size_t kFollowPerNode = 3;
/// Frames the board must stay quiet before a shot is taken (see BranchPoint).
inline constexpr long kQuietFrames = 2;

/// What the search sees of one shape that is on the board (active).
struct BoardShape {
  int index = 0;             ///< place among the level manager's children
  int kind = -1;             ///< kind index
  glm::vec3 pos{0.f};        ///< world position
  bool mature = false;       ///< grown up: a person may launch it
  bool removed = false;      ///< removal has begun
  float magMultiplier = 2.f; ///< force per unit of drag
};

/// One shot to try: shape `shape` along the board direction (dx, dz) with `force`.
struct ShotCandidate {
  int shape = 0;
  float dx = 0.f, dz = 1.f, force = 10.f;
  float prior = 0.f;  ///< lower is tried first
};

/// A shot of `shape` along the board direction `u` with `force`, its direction rounded as the
/// solution file writes it, so a stored shot is the shot that was tried.
ShotCandidate ShotAlong(int shape, const glm::vec3& u, float force, float prior);

/// Where the camera shows a world point, in pixels (origin lower left); none when behind it.
using ScreenOfFn = std::function<std::optional<glm::vec2>(const glm::vec3&)>;

/// How much wider than the first look a search looks: shots aimed past the side of a target
/// (the hit sends it off at an angle) and forces between the usual ones. A search that finds
/// nothing among the obvious shots tries these; the hint keeps to the first look.
struct ShotSpread {
  std::vector<float> turnsDeg;     ///< each aimed shot also turned by these, counter-clockwise from above
  std::vector<float> forceFactors;  ///< further forces for each aimed shot, times the force that just reaches
  float priorPerDegree = 0.625f;    ///< added to a turned shot's prior per degree turned
};

/// The shots worth trying from a board at rest, best first: each grown shape at the nearest
/// grown shapes of other kinds with a few forces, then gentle shots into a mate for a birth.
/// Only shots a finger can make: the shape and its drag point stay on the screen. `spread`
/// widens the aimed shots.
std::vector<ShotCandidate> CandidateShots(const std::vector<BoardShape>& active, const ScreenOfFn& screenOf,
                                          glm::vec2 screenSize, const ShotSpread& spread = {});

/// What one simulated shot led to.
struct ShotOutcome {
  int status = 2;     ///< 0: still running at the next branch point, 1: won in time, 2: lost or out of time
  int remaining = 0;  ///< active shapes at the next branch point
  int movesLeft = 0;
  long frame = 0;     ///< frame of the win, or of the next branch point
};

/// Of the outcomes of the candidates tried at a branch point (outcome, candidate index), the
/// candidates to follow deeper, in order: those that can still be won, most shapes gone first,
/// then the earliest, never two that left the same number of shapes at the same moment, at most
/// `maxFollow` (kFollowPerNode unless a wider search asks for more).
std::vector<std::size_t> OutcomesToFollow(const std::vector<std::pair<ShotOutcome, std::size_t>>& results,
                                          std::size_t maxFollow = kFollowPerNode);

/// The moment after a launch (or the level start) at which the next shot may be taken: the board
/// has been quiet for kQuietFrames frames (or kSettleCap has passed since the launch), a grown
/// shape can be shot, a move is left, and after a launch kMinGap has passed.
struct BranchPoint {
  long gapFrames = 0;     ///< kMinGap in frames
  long capFrames = 0;     ///< kSettleCap in frames
  /// For a game whose frames last `dt` seconds.
  static BranchPoint ForFrameTime(float dt);
  bool Reached(long framesSinceLaunch, long quietFrames, bool afterLaunch, bool anyShooter, int movesLeft) const;
};

}  // namespace polyx
