/*
 * Runs a depth-first search over shots on the board copy, as a state machine that can stop between
 * frames and resume at the next Run. A node on stack_ first plays its candidates out one by one,
 * rewinding after each, then replays the chosen ones to go deeper. sim_ tells what the shot being
 * played is for; while it is none, the copy stands at the top node's branch point. path_ holds the
 * shots leading to the present board, so its front is the hint once a win turns up.
 */
#include "game/hint_search.h"

#include <algorithm>

namespace polyx {

// branch_ reads the frame time through board_, which is declared before it and so is already set;
// the board must not be null.
HintSearch::HintSearch(std::unique_ptr<HintBoard> board)
    : board_(std::move(board)), branch_(BranchPoint::ForFrameTime(board_->Dt())) {}

HintSearch::~HintSearch() = default;

int HintSearch::Advance(bool afterLaunch, long& budget) {
  HintBoard& b = *board_;
  for (;;) {
    if (b.Won()) return b.TimeLeft() > 0.f ? 1 : 2;
    if (!b.Running()) return 2;
    if (b.TimeLeft() <= 0.f) return 2;
    // With no move left this stays false, so the last shot plays on until a win, a loss or the end
    // of time.
    if (branch_.Reached(b.FrameNumber() - lastEnd_, quiet_, afterLaunch, b.AnyShooter(), b.MovesLeft())) return 0;
    // Tested after the end checks, so a shot that has just ended is still reported on an empty
    // budget.
    if (budget <= 0) return -1;
    b.Frame();
    --budget;
    ++simulated_;
    quiet_ = b.Moving() ? 0 : quiet_ + 1;
  }
}

bool HintSearch::EnterNode() {
  HintBoard& b = *board_;
  if (b.MovesLeft() < 1) return false;
  Node n;
  n.here = b.Save();
  n.frame = b.FrameNumber();
  n.lastEnd = lastEnd_;
  n.depth = path_.size();
  n.cands = CandidateShots(b.Shapes(), [&b](const glm::vec3& p) { return b.ScreenOf(p); }, b.ScreenSize());
  // Candidates come best first, so the cut drops those with the highest prior.
  n.limit = std::min(n.cands.size(), kEvaluatePerNode);
  stack_.push_back(std::move(n));
  return true;
}

void HintSearch::Back() {
  const Node& n = stack_.back();
  board_->Restore(n.here, n.frame);
  lastEnd_ = n.lastEnd;
  path_.resize(n.depth);
}

bool HintSearch::Apply(const ShotCandidate& c, long& budget) {
  HintBoard& b = *board_;
  const long before = b.FrameNumber();
  const bool ok = b.Launch(c.shape, c.dx, c.dz, c.force);
  // A launch is not split: with 1 frame left, its three frames take the budget to -2.
  budget -= b.FrameNumber() - before;
  simulated_ += b.FrameNumber() - before;
  if (!ok) return false;
  if (path_.empty()) rootFirstName_ = b.ShapeName(c.shape);
  path_.push_back(c);
  lastEnd_ = b.FrameNumber();
  return true;
}

void HintSearch::Found() {
  status_ = Status::found;
  first_ = path_.front();
  firstName_ = rootFirstName_;
  stack_.clear();
  board_.reset();  // nothing of the copy is needed any more
}

HintSearch::Status HintSearch::Run(long frames) {
  long budget = frames;
  while (status_ == Status::searching) {
    if (sim_ != Sim::none) {
      const int r = Advance(sim_ != Sim::toFirstBranch, budget);
      if (r < 0) return status_;
      const Sim was = sim_;
      sim_ = Sim::none;
      if (was == Sim::toFirstBranch) {
        if (r != 0 || !EnterNode()) status_ = Status::notFound;
        continue;
      }
      if (was == Sim::evaluate) {
        ++tried_;
        if (r == 1) {
          Found();
          continue;
        }
        // The outcome must be read before Back() rewinds the copy.
        ShotOutcome out;
        out.status = r;
        out.remaining = board_->ActiveCount();
        out.movesLeft = board_->MovesLeft();
        out.frame = board_->FrameNumber();
        Back();
        stack_.back().results.emplace_back(out, simCandidate_);
        continue;
      }
      // A followed shot reached its next branch point: search on from there.
      if (r == 1) {
        Found();
        continue;
      }
      // EnterNode pushes nothing when it fails, so Back() returns to the node the shot was taken
      // from.
      if (r == 0 && EnterNode()) continue;
      Back();
      continue;
    }
    if (budget <= 0) return status_;
    if (stack_.empty()) {
      status_ = Status::notFound;
      continue;
    }
    Node& n = stack_.back();
    if (!n.following) {
      if (n.next < n.limit) {
        simCandidate_ = n.next++;
        if (!Apply(n.cands[simCandidate_], budget)) {
          // The game did not take the shot: an outcome that is followed no further.
          ++tried_;
          Back();
          // The default outcome has status 2, which OutcomesToFollow drops.
          stack_.back().results.emplace_back(ShotOutcome{}, simCandidate_);
          continue;
        }
        sim_ = Sim::evaluate;
        quiet_ = 0;
        continue;
      }
      n.follow = OutcomesToFollow(n.results);
      n.following = true;
      continue;
    }
    if (n.followNext < n.follow.size()) {
      simCandidate_ = n.follow[n.followNext++];
      if (!Apply(n.cands[simCandidate_], budget)) {
        Back();
        continue;
      }
      sim_ = Sim::follow;
      quiet_ = 0;
      continue;
    }
    // Nothing from this branch point wins: back to the one before, which follows its next.
    stack_.pop_back();
    if (stack_.empty()) {
      status_ = Status::notFound;
      continue;
    }
    // The copy still stands at the popped node's board; the parent's next shot needs its own.
    Back();
  }
  return status_;
}

}  // namespace polyx
