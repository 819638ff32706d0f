#pragma once
// Touches, the back key and the screen size, as the game reads them each frame.
#include <glm/vec2.hpp>

#include <deque>
#include <map>
#include <vector>

namespace polyx {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;        ///< stable while the finger stays down
  TouchPhase phase = TouchPhase::Began;
  glm::vec2 position{0.f}; ///< pixels, origin at the lower left, y up
};

/// Turns finger events from a source (mouse, touch screen, script) into the per-frame touch
/// list: a finger that is down and sent nothing this frame reports Stationary; a finger with
/// several queued events reports one per frame, in order.
class TouchTracker {
 public:
  void Down(int finger, glm::vec2 p) { Queue(finger, TouchPhase::Began, p); }
  void Move(int finger, glm::vec2 p) { Queue(finger, TouchPhase::Moved, p); }
  void Stay(int finger, glm::vec2 p) { Queue(finger, TouchPhase::Stationary, p); }
  void Up(int finger, glm::vec2 p) { Queue(finger, TouchPhase::Ended, p); }
  void Cancel(int finger, glm::vec2 p) { Queue(finger, TouchPhase::Canceled, p); }
  /// Drops every pending event and lifts every finger (focus loss).
  void Reset();

  /// The touches of the next frame, in finger order of first contact.
  std::vector<Touch> NextFrame();
  bool IsDown(int finger) const { return down_.count(finger) != 0; }
  /// True when some finger is down or has an event pending.
  bool Busy() const { return !down_.empty() || !pending_.empty(); }

 private:
  void Queue(int finger, TouchPhase phase, glm::vec2 p) { pending_.push_back({finger, phase, p}); }

  std::deque<Touch> pending_;               ///< events not yet reported, oldest first
  std::map<int, glm::vec2> down_;           ///< fingers down after the last reported frame
  std::vector<int> order_;                  ///< fingers down, in order of first contact
};

/// What the game reads: this frame's touches and keys.
class Input {
 public:
  const std::vector<Touch>& touches() const { return touches_; }
  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int i) const { return touches_.at(static_cast<size_t>(i)); }
  /// The back key (Escape, Android back) went down this frame.
  bool backKeyDown() const { return backKeyDown_; }
  glm::ivec2 screenSize() const { return screenSize_; }
  /// Pixels per inch of the screen the touches come from; 0 when the platform does not know.
  float dpi() const { return dpi_; }

  // The app's side: set once per frame before the behaviours run.
  void SetFrame(std::vector<Touch> t, bool backDown) { touches_ = std::move(t); backKeyDown_ = backDown; }
  void SetScreenSize(glm::ivec2 s) { screenSize_ = s; }
  void SetDpi(float d) { dpi_ = d > 0.f ? d : 0.f; }

 private:
  std::vector<Touch> touches_;
  bool backKeyDown_ = false;
  glm::ivec2 screenSize_{540, 960};
  float dpi_ = 0.f;
};

}  // namespace polyx
