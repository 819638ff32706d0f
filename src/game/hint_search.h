#pragma once
// The hint's search: the level tools' search for a winning line (the same candidate shots, the
// same branch points at a person's pace, the same choice of what to follow), played on a copy of
// the board (hint_board.h) a slice at a time. Each slice simulates at most a given number of the
// copy's frames and returns, so the search never holds up a frame of play; the count of frames,
// not the clock, bounds it, so it finds the same hint wherever it runs.
#include "game/hint_board.h"
#include "game/shot_search.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace polyx {

class HintSearch {
 public:
  enum class Status { searching, found, notFound };

  /// Searches from the board `board` stands at now (its frame 0).
  explicit HintSearch(std::unique_ptr<HintBoard> board);
  ~HintSearch();

  /// Goes on for at most about `frames` frames of the copy (a launch under way is finished).
  Status Run(long frames);
  Status status() const { return status_; }
  /// The first shot of the winning line, once found; `shot().shape` is the shape's place among
  /// the level manager's children, `shotName()` its name.
  const ShotCandidate& shot() const { return first_; }
  const std::string& shotName() const { return firstName_; }
  /// Frames of the copy simulated so far, and shots tried.
  long framesSimulated() const { return simulated_; }
  long tried() const { return tried_; }

 private:
  // One branch point of the depth-first search: its state and how far its shots have got.
  struct Node {
    BoardState here;
    long frame = 0;    // the copy's frame at the branch point
    long lastEnd = 0;  // frame at which the launch before it ended (0: the start)
    size_t depth = 0;  // shots on the path to it
    std::vector<ShotCandidate> cands;
    size_t limit = 0;  // candidates evaluated
    size_t next = 0;   // next candidate to evaluate
    std::vector<std::pair<ShotOutcome, size_t>> results;
    bool following = false;
    std::vector<size_t> follow;  // candidates followed deeper, in order
    size_t followNext = 0;
  };
  // A shot being played out to its next branch point.
  enum class Sim { none, toFirstBranch, evaluate, follow };

  // Frames the copy on until a branch point or the end, as the tools' Advance; -1 when the
  // budget ran out first (call again), else 0 at a branch point, 1 won in time, 2 lost.
  int Advance(bool afterLaunch, long& budget);
  // Enters a branch point at the copy's present moment; false when no shot can follow.
  bool EnterNode();
  // Puts the copy back to the top node's branch point.
  void Back();
  // Takes the shot on the copy; false when the game took no move.
  bool Apply(const ShotCandidate& c, long& budget);
  void Found();

  std::unique_ptr<HintBoard> board_;
  BranchPoint branch_;
  Status status_ = Status::searching;
  Sim sim_ = Sim::toFirstBranch;
  size_t simCandidate_ = 0;
  long quiet_ = 0;
  long lastEnd_ = 0;
  std::vector<Node> stack_;
  std::vector<ShotCandidate> path_;
  std::string rootFirstName_;
  ShotCandidate first_;
  std::string firstName_;
  long simulated_ = 0;
  long tried_ = 0;
};

}  // namespace polyx
