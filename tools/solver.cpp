#include "solver.h"

#include "game/shot_search.h"
#include "game_session.h"
#include "levels/kind.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
#include <optional>
#include <random>
#include <sys/resource.h>
#include <time.h>

namespace polyx {

namespace {

double Now() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// CPU seconds this process has run: a search's budget is counted in these, so what it finds
// does not depend on how many other programs share the machine.
double SearchClock() {
  timespec t{};
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// CPU seconds of this process and of every child process it has reaped (theirs recursively).
double CpuSeconds() {
  auto sum = [](int who) {
    rusage u{};
    ::getrusage(who, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           1e-6 * static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec);
  };
  return sum(RUSAGE_SELF) + sum(RUSAGE_CHILDREN);
}

// The shots, their outcomes and the branch points are the game's own search pieces (shot_search.h).
using Candidate = ShotCandidate;
using Outcome = ShotOutcome;
constexpr float kMaxForce = kMaxShotForce;

class Search {
 public:
  Search(GameSession& game, const SolveOptions& o, double deadline)
      : g_(game), o_(o), deadline_(deadline),
        branch_(BranchPoint::ForFrameTime(game.Dt())) {
    if (o.gapSeconds > 0.0) branch_.gapFrames = std::lround(std::ceil(o.gapSeconds / game.Dt() - 1e-6));
  }

  /// Runs frames to the first moment a shot may be taken; false when the level ended first.
  bool ToFirstBranch() { return Advance(/*afterLaunch=*/false) == 0; }

  /// Depth-first search from the current branch point; on success `path_` holds the shots and
  /// the game stands at the win. Otherwise the game is back at the branch point.
  bool Dfs() {
    if (SearchClock() > deadline_ || g_.MovesLeft() < 1) return false;
    const std::vector<Candidate> cands = Candidates();
    const size_t limit = std::min(cands.size(), wide_ ? kWideEvaluatePerNode : kEvaluatePerNode);
    Mark here;
    Keep(here);
    const auto back = [&] { Back(here); };
    std::vector<std::pair<Outcome, size_t>> results;
    const int before = g_.ActiveCount();
    std::optional<size_t> birth;  // the earliest shot that left more shapes than it found
    for (size_t i = 0; i < limit; ++i) {
      if (SearchClock() > deadline_) return false;
      const Outcome out = Try(cands[i]);
      ++tried_;
      if (out.status == 1) {
        if (!robust_ || checks_ >= kMaxRobustChecks || PathSurvivesMisses()) {
          winFrame_ = out.frame;
          return true;
        }
        // A win a person's miss would lose: kept in case no sturdier one turns up.
        if (fallback_.empty()) fallback_ = path_, fallbackWin_ = out.frame;
      }
      back();
      results.emplace_back(out, i);
      if (out.status == 0 && out.remaining > before && out.movesLeft > 0 &&
          (!birth || out.frame < results[*birth].first.frame))
        birth = results.size() - 1;
    }
    std::vector<size_t> follow = OutcomesToFollow(results, wide_ ? kWideFollowPerNode : kFollowPerNode);
    // A board that needs a birth is won by breeding early, which leaves more shapes than any
    // clear: the sturdy search also follows the first shots' best birth.
    if (robust_ && birth && path_.size() - rootDepth_ < 2 &&
        std::find(follow.begin(), follow.end(), results[*birth].second) == follow.end())
      follow.push_back(results[*birth].second);
    for (const size_t i : follow) {
      if (SearchClock() > deadline_) break;
      if (Apply(cands[i]) && Advance(true) == 0 && Dfs()) return true;
      back();
    }
    return false;
  }

  /// From here on, wins that a person's misses would lose are passed over while the budget
  /// lasts (the first of them is kept, see TakeFallback); plays of the misses start here.
  void PreferSturdyWins() {
    robust_ = true;
    g_.Save(root_);
    rootLastEnd_ = lastEnd_;
    rootDepth_ = path_.size();
    fallback_.clear();
    checks_ = 0;
  }

  /// Depth-first search as Dfs, and when it finds nothing before the deadline, again with the
  /// wider look (shots past the side of a target, more forces, more of them followed): a
  /// board the obvious shots cannot win may still be won by a person who aims off the middle.
  bool DfsThenWider() {
    if (Dfs()) return true;
    if (!o_.widen || o_.forbidBirths || SearchClock() > deadline_) return false;
    wide_ = true;
    checks_ = 0;
    const bool won = Dfs();
    wide_ = false;
    return won;
  }

  /// When no sturdy win was found: the first win passed over, if any, as path().
  bool TakeFallback() {
    if (fallback_.empty()) return false;
    path_ = fallback_;
    winFrame_ = fallbackWin_;
    return true;
  }

  std::vector<Shot> path() const { return path_; }
  long tried() const { return tried_; }
  long winFrame() const { return winFrame_; }

  /// Plans from the board as it is now, by `deadline`; the game is left as it was. True with
  /// path() holding a winning sequence from here.
  bool Plan(double deadline) {
    deadline_ = deadline;
    path_.clear();
    GameSession::Saved here;
    g_.Save(here);
    const long lastEnd = lastEnd_;
    PreferSturdyWins();
    const bool ok = (DfsThenWider() && !path_.empty()) || TakeFallback();
    g_.Restore(here);
    lastEnd_ = lastEnd;
    return ok;
  }
  /// Plays `rest` from here and puts the game back; true when it wins in time, every shot by a
  /// grown shape. `sturdy`: also under each of a person's misses (as PathSurvivesMisses).
  bool RestWins(const std::vector<Shot>& rest, bool sturdy = false) {
    if (rest.empty()) return false;
    Mark here;
    Keep(here);
    bool won = PlayMissed(rest, 0.0, 1.0);
    for (size_t m = 0; won && sturdy && m < std::size(kMisses); ++m) {
      Back(here);
      won = PlayMissed(rest, kMisses[m][0], kMisses[m][1]);
    }
    Back(here);
    return won;
  }

  /// When no plan wins from here: the shot whose outcome leaves the fewest shapes soonest, of
  /// those tried first (a person who sees no way through still plays the best shot in sight).
  /// The game is left as it was. False when no shot keeps the level going.
  bool BestEffortShot(Candidate& out) {
    const std::vector<Candidate> cands = Candidates();
    const size_t limit = std::min(cands.size(), kEvaluatePerNode);
    Mark here;
    Keep(here);
    std::vector<std::pair<Outcome, size_t>> results;
    std::optional<size_t> won;
    for (size_t i = 0; i < limit && !won; ++i) {
      const Outcome o = Try(cands[i]);
      if (o.status == 1) won = i;
      results.emplace_back(o, i);
      Back(here);
    }
    const std::vector<size_t> follow = OutcomesToFollow(results, 1);
    if (!won && follow.empty()) return false;
    out = cands[won ? *won : results[follow.front()].second];
    return true;
  }

  /// The shot a player takes without thinking: the grown shape nearest to a shape of another
  /// kind, straight at it with medium force. False when there is none.
  bool ObviousShot(Candidate& out) const {
    const std::vector<ShapeView> shapes = g_.ActiveShapes();
    float best = 1e9f;
    for (const ShapeView& a : shapes) {
      if (!a.mature || a.removed) continue;
      for (const ShapeView& b : shapes) {
        if (b.removed || !b.mature || b.kind == a.kind) continue;
        const glm::vec2 d(b.pos.x - a.pos.x, b.pos.z - a.pos.z);
        const float len = glm::length(d);
        if (len < 1e-3f || len >= best) continue;
        best = len;
        out.shape = a.index;
        out.dx = d.x / len;
        out.dz = d.y / len;
        out.force = kMaxForce / 2.f;
      }
    }
    return best < 1e9f;
  }

  /// Takes `c` on the real board and runs to the next branch point; the result as Advance's.
  int TakeAndSettle(const Candidate& c) {
    if (!Apply(c)) return 2;
    return Advance(true);
  }

 private:
  // Where the search stands: the game's whole state, the end of the last launch, the shots so far.
  struct Mark {
    GameSession::Saved state;
    long lastEnd = 0;
    size_t depth = 0;
  };
  void Keep(Mark& m) {
    g_.Save(m.state);
    m.lastEnd = lastEnd_;
    m.depth = path_.size();
  }
  // Puts the search back where `m` was kept.
  void Back(Mark& m) {
    g_.Restore(m.state);
    lastEnd_ = m.lastEnd;
    path_.resize(m.depth);
  }

  // Runs frames until the next branch point. Returns 0 at a branch point, 1 when won in time,
  // 2 when lost or out of time.
  int Advance(bool afterLaunch) {
    long quiet = 0;
    std::vector<bool> active = o_.forbidBirths ? ActiveMask() : std::vector<bool>{};
    for (;;) {
      if (g_.Won()) return g_.TimeLeft() > 0.f ? 1 : 2;
      if (!g_.Running()) return 2;
      if (g_.TimeLeft() <= 0.f) return 2;
      if (branch_.Reached(g_.FrameNumber() - lastEnd_, quiet, afterLaunch, HasShooter(), g_.MovesLeft())) return 0;
      g_.Frames(1);
      quiet = g_.Moving() ? 0 : quiet + 1;
      if (o_.forbidBirths && Born(active)) return 2;
    }
  }

  // Which of the level manager's shapes are on the board.
  std::vector<bool> ActiveMask() const {
    std::vector<bool> m;
    for (const ShapeView& s : g_.Shapes()) m.push_back(s.active);
    return m;
  }

  // True when a shape came onto the board since `before` was taken (a birth: a new shape, or a
  // pooled one made active again); `before` becomes the board as it is now.
  bool Born(std::vector<bool>& before) const {
    std::vector<bool> now = ActiveMask();
    bool born = false;
    for (size_t i = 0; i < now.size(); ++i) born = born || (now[i] && (i >= before.size() || !before[i]));
    before = std::move(now);
    return born;
  }

  bool HasShooter() const { return g_.AnyShooter(); }

  bool Shootable(int index, const std::string& name) const {
    const std::vector<ShapeView> shapes = g_.Shapes();
    if (index < 0 || index >= static_cast<int>(shapes.size())) return false;
    const ShapeView& s = shapes[static_cast<size_t>(index)];
    return s.active && s.mature && !s.removed && s.name == name;
  }

  Shot MakeShot(const Candidate& c) const {
    Shot s;
    s.wait = static_cast<double>(g_.FrameNumber() - lastEnd_) * g_.Dt();
    s.shape = c.shape;
    s.name = g_.Shapes()[static_cast<size_t>(c.shape)].name;
    s.dx = c.dx;
    s.dz = c.dz;
    s.force = c.force;
    return s;
  }

  // Takes the shot here (this process becomes the shot's future).
  bool Apply(const Candidate& c) {
    Shot s = MakeShot(c);
    std::string error;
    if (!g_.Launch(c.shape, c.dx, c.dz, c.force, error)) return false;
    path_.push_back(s);
    lastEnd_ = g_.FrameNumber();
    return true;
  }

  Outcome Try(const Candidate& c) {
    Outcome out;
    if (!Apply(c)) return out;
    out.status = Advance(true);
    out.remaining = g_.ActiveCount();
    out.movesLeft = g_.MovesLeft();
    out.frame = g_.FrameNumber();
    return out;
  }

  std::vector<Candidate> Candidates() const {
    std::vector<BoardShape> shapes;
    for (const ShapeView& s : g_.ActiveShapes())
      shapes.push_back(BoardShape{s.index, s.kind, s.pos, s.mature, s.removed, g_.MagMultiplier(s.index)});
    static const ShotSpread kWider{{4.f, -4.f, 8.f, -8.f}, {1.3f, 2.4f}};
    return CandidateShots(shapes, [this](const glm::vec3& p) { return g_.ScreenOf(p); }, g_.ScreenSize(),
                          wide_ ? kWider : ShotSpread{});
  }

  // Plays the shots since the root again with each of a person's misses (±3°, ×0.9, ×1.1 and
  // both together), each shot at the next branch point as the adaptive player takes them; true
  // when every play wins. The caller puts the game back.
  bool PathSurvivesMisses() {
    ++checks_;
    const std::vector<Shot> path = path_;
    const std::vector<Shot> shots(path.begin() + static_cast<std::ptrdiff_t>(rootDepth_), path.end());
    bool ok = true;
    for (const auto& m : kMisses) {
      g_.Restore(root_);
      lastEnd_ = rootLastEnd_;
      path_.assign(path.begin(), path.begin() + static_cast<std::ptrdiff_t>(rootDepth_));
      if (!(ok = PlayMissed(shots, m[0], m[1]))) break;
    }
    path_ = path;
    return ok;
  }

  bool PlayMissed(const std::vector<Shot>& shots, double deg, double scale) {
    const double turn = deg * 3.14159265358979323846 / 180.0;
    for (const Shot& t : shots) {
      if (!Shootable(t.shape, t.name)) return false;
      Candidate c;
      c.shape = t.shape;
      c.dx = static_cast<float>(t.dx * std::cos(turn) - t.dz * std::sin(turn));
      c.dz = static_cast<float>(t.dx * std::sin(turn) + t.dz * std::cos(turn));
      c.force = std::min(static_cast<float>(t.force * scale), kMaxForce);
      const int st = TakeAndSettle(c);
      if (st != 0) return st == 1;
    }
    return false;
  }

  // Sturdy-win checks per search at most: past them any win is taken.
  static constexpr int kMaxRobustChecks = 60;
  // A person's misses: degrees turned, force scale.
  static constexpr double kMisses[][2] = {{3, 0.9}, {-3, 0.9}, {3, 1.1}, {-3, 1.1},
                                          {3, 1.0}, {-3, 1.0}, {0, 0.9}, {0, 1.1}};
  // The wider look: candidates simulated and outcomes followed per branch point.
  static constexpr size_t kWideEvaluatePerNode = 160;
  static constexpr size_t kWideFollowPerNode = 4;

  GameSession& g_;
  SolveOptions o_;
  double deadline_;
  BranchPoint branch_;
  long lastEnd_ = 0;      // frame at which the previous launch ended (0: the level start)
  std::vector<Shot> path_;
  long tried_ = 0;
  long winFrame_ = 0;
  bool robust_ = false;          // pass over wins a person's misses lose (PreferSturdyWins)
  bool wide_ = false;            // the wider look (DfsThenWider)
  int checks_ = 0;               // of PathSurvivesMisses
  GameSession::Saved root_;      // where the plays of the misses start
  long rootLastEnd_ = 0;
  size_t rootDepth_ = 0;
  std::vector<Shot> fallback_;   // the first win passed over
  long fallbackWin_ = 0;
};

std::string Relabelling(const GameSession& g) {
  std::string s;
  for (const ShapeView& v : g.Shapes()) {
    if (!s.empty()) s += ' ';
    s += v.kind >= 0 ? std::string(kKindPrefixes[static_cast<size_t>(v.kind)]) : std::string("?");
  }
  return s;
}

}  // namespace

SolveResult Solve(const SolveOptions& o) {
  SolveResult r;
  const double t0 = Now();
  const double cpu0 = CpuSeconds();
  GameSession g;
  if (!g.Init(o.levelsDir, o.seed, r.error) || !g.Start(o.level, r.error)) return r;
  r.allowance = g.MovesLeft();
  r.timeLimit = g.TimeLeft();
  g.Frames(1);  // the shapes take their names in their first frame
  std::set<int> kinds;
  for (const ShapeView& s : g.ActiveShapes()) kinds.insert(s.kind);
  r.shapes = g.ActiveCount();
  r.groups = static_cast<int>(kinds.size());
  r.relabelling = Relabelling(g);
  Search search(g, o, SearchClock() + o.budgetSeconds);
  bool reached = search.ToFirstBranch();
  if (reached && o.sturdy) search.PreferSturdyWins();
  if (reached && (search.DfsThenWider() || search.TakeFallback())) {
    r.solved = true;
    r.solution.level = o.level;
    r.solution.seed = o.seed;
    r.solution.shots = search.path();
    r.timeUsed = static_cast<float>(search.winFrame()) * g.Dt();
  }
  r.tried = search.tried();
  r.searchSeconds = Now() - t0;
  r.frames = g.FramesRun();
  r.simSeconds = static_cast<double>(r.frames) * g.Dt();
  r.cpuSeconds = CpuSeconds() - cpu0;
  return r;
}

namespace {

// Plays `s`; strict: every shot as written (the stored-solution check), else as a person
// following it with `p` would (see ReplayPerturbed).
bool PlayShots(const Solution& s, const std::string& levelsDir, const Perturbation& p, bool strict, float& timeUsed,
               std::string& error) {
  GameSession g;
  if (!g.Init(levelsDir, s.seed, error) || !g.Start(s.level, error)) return false;
  const double turn = p.rotateDeg * 3.14159265358979323846 / 180.0;
  const double cs = std::cos(turn), sn = std::sin(turn);
  for (const Shot& t : s.shots) {
    g.Frames(std::lround((t.wait + p.delay) / g.Dt()));
    if (!strict && g.Won()) break;
    if (!g.Running()) {
      error = "the level ended (" + g.State() + ") before the launch of " + t.name;
      return false;
    }
    const std::vector<ShapeView> shapes = g.Shapes();
    if (t.shape >= static_cast<int>(shapes.size()) || shapes[static_cast<size_t>(t.shape)].name != t.name ||
        (!strict && !shapes[static_cast<size_t>(t.shape)].active)) {
      error = "shape " + std::to_string(t.shape) + " is not " + t.name + " on the board";
      return false;
    }
    const double dx = t.dx * cs - t.dz * sn, dz = t.dx * sn + t.dz * cs;
    const double force = strict ? t.force : std::min(t.force * p.forceScale, static_cast<double>(kMaxForce));
    if (!g.Launch(t.shape, static_cast<float>(dx), static_cast<float>(dz), static_cast<float>(force), error))
      return false;
  }
  while (g.Running() && g.TimeLeft() > 0.f) g.Frames(1);
  timeUsed = static_cast<float>(g.FrameNumber()) * g.Dt();
  if (!g.Won() || g.TimeLeft() <= 0.f) {
    error = "the level is " + g.State() + " with " + std::to_string(g.ActiveCount()) + " shapes left";
    return false;
  }
  return true;
}

}  // namespace

bool Replay(const Solution& s, const std::string& levelsDir, float& timeUsed, std::string& error) {
  return PlayShots(s, levelsDir, Perturbation{}, /*strict=*/true, timeUsed, error);
}

bool ReplayPerturbed(const Solution& s, const std::string& levelsDir, const Perturbation& p, float& timeUsed,
                     std::string& error) {
  return PlayShots(s, levelsDir, p, /*strict=*/false, timeUsed, error);
}

// How many times the plan's budget the adaptive player thinks again when the first plan
// found nothing.
constexpr double kLongerThink = 3.0;

AdaptiveResult PlayAdaptive(const AdaptiveOptions& o) {
  AdaptiveResult r;
  GameSession g;
  if (!g.Init(o.levelsDir, o.seed, r.error) || !g.Start(o.level, r.error)) return r;
  g.Frames(1);  // the shapes take their names in their first frame
  r.relabelling = Relabelling(g);
  SolveOptions so;
  so.level = o.level;
  so.seed = o.seed;
  so.levelsDir = o.levelsDir;
  Search search(g, so, SearchClock() + o.planBudgetSeconds);
  std::mt19937_64 rng(o.noiseSeed * 0x9E3779B97F4A7C15ULL + 1);
  std::uniform_real_distribution<double> unit(-1.0, 1.0);
  int status = search.ToFirstBranch() ? 0 : (g.Won() && g.TimeLeft() > 0.f ? 1 : 2);
  std::vector<Shot> rest;  // what is left of the plan
  while (status == 0) {
    // The plan's rest is kept while it still wins from the board as it really is, misses
    // included; a rest that only an exact hand would win is planned again, and kept only when no
    // new plan is found.
    // A board that the first plan's budget does not crack gets a longer think; when even that
    // finds no way through, the best shot in sight is played and the board planned again.
    Candidate aim;
    if (!search.RestWins(rest, /*sturdy=*/true)) {
      if (search.Plan(SearchClock() + o.planBudgetSeconds) ||
          search.Plan(SearchClock() + kLongerThink * o.planBudgetSeconds)) {
        rest = search.path();
      } else if (!search.RestWins(rest)) {
        rest.clear();
        if (!search.BestEffortShot(aim)) {
          r.end = "no plan found from " + std::to_string(g.ActiveCount()) + " shapes with " +
                  std::to_string(g.MovesLeft()) + " moves";
          break;
        }
        ++r.guesses;
      }
    }
    if (!rest.empty()) {
      const Shot plan = rest.front();
      rest.erase(rest.begin());
      aim.shape = plan.shape;
      aim.dx = static_cast<float>(plan.dx);
      aim.dz = static_cast<float>(plan.dz);
      aim.force = static_cast<float>(plan.force);
    }
    const double turn = unit(rng) * o.aimDeg * 3.14159265358979323846 / 180.0;
    Candidate c;
    c.shape = aim.shape;
    c.dx = static_cast<float>(aim.dx * std::cos(turn) - aim.dz * std::sin(turn));
    c.dz = static_cast<float>(aim.dx * std::sin(turn) + aim.dz * std::cos(turn));
    c.force = std::min(static_cast<float>(aim.force * (1.0 + unit(rng) * o.forcePct / 100.0)), kMaxForce);
    ++r.shots;
    status = search.TakeAndSettle(c);
  }
  r.won = status == 1;
  if (r.end.empty()) r.end = r.won ? "won" : "lost (" + g.State() + ", " + std::to_string(g.ActiveCount()) + " shapes left)";
  if (r.guesses > 0) r.end += ", " + std::to_string(r.guesses) + " shots without a winning plan";
  r.timeUsed = static_cast<float>(g.FrameNumber()) * g.Dt();
  return r;
}

std::string RelabellingOf(int level, std::uint64_t seed, const std::string& levelsDir, std::string& error) {
  GameSession g;
  if (!g.Init(levelsDir, seed, error) || !g.Start(level, error)) return "";
  g.Frames(1);
  return Relabelling(g);
}

bool ObviousShotsWin(int level, std::uint64_t seed, const std::string& levelsDir, std::string& error) {
  GameSession g;
  if (!g.Init(levelsDir, seed, error) || !g.Start(level, error)) return false;
  g.Frames(1);
  SolveOptions so;
  so.level = level;
  so.seed = seed;
  so.levelsDir = levelsDir;
  Search search(g, so, SearchClock() + 1e9);
  int status = search.ToFirstBranch() ? 0 : (g.Won() && g.TimeLeft() > 0.f ? 1 : 2);
  Candidate c;
  while (status == 0 && search.ObviousShot(c)) status = search.TakeAndSettle(c);
  return status == 1;
}

}  // namespace polyx

namespace polyx {

std::string EncodeResult(const SolveResult& r) {
  std::ostringstream o;
  o.precision(9);
  o << "result " << (r.solved ? 1 : 0) << " " << r.shapes << " " << r.groups << " " << r.allowance << " "
    << r.timeLimit << " " << r.timeUsed << " " << r.searchSeconds << " " << r.tried << " " << r.frames << " "
    << r.simSeconds << " " << r.cpuSeconds << "\n";
  o << "relabelling " << r.relabelling << "\n";
  o << "error " << r.error << "\n";
  if (r.solved) o << WriteSolution(r.solution);
  return o.str();
}

bool DecodeResult(const std::string& text, SolveResult& out) {
  std::istringstream in(text);
  std::string line, word;
  SolveResult r;
  if (!std::getline(in, line)) return false;
  {
    std::istringstream w(line);
    int solved = 0;
    if (!(w >> word >> solved >> r.shapes >> r.groups >> r.allowance >> r.timeLimit >> r.timeUsed >> r.searchSeconds >>
          r.tried >> r.frames >> r.simSeconds >> r.cpuSeconds) ||
        word != "result")
      return false;
    r.solved = solved == 1;
  }
  if (!std::getline(in, line) || line.rfind("relabelling ", 0) != 0) return false;
  r.relabelling = line.substr(12);
  if (!std::getline(in, line) || line.rfind("error", 0) != 0) return false;
  r.error = line.size() > 6 ? line.substr(6) : "";
  std::string rest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (r.solved) {
    std::string error;
    if (!ReadSolution(rest, r.solution, error)) return false;
  }
  out = r;
  return true;
}

}  // namespace polyx
