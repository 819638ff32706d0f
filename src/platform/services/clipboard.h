#pragma once
// The system clipboard, as far as the local social network needs it: a posted link is put there so
// the player can paste it anywhere.
#include <string>

namespace polyx {

class Clipboard {
 public:
  /// Puts `text` on the clipboard. With SDL's video subsystem up, the system clipboard gets it
  /// too; headless runs keep it here only. Main thread.
  void SetText(const std::string& text);
  /// The text last put here ("" until then).
  const std::string& text() const { return text_; }
  /// The system clipboard received the last text (false headless, or when the system refused).
  bool reachedSystem() const { return reachedSystem_; }

 private:
  std::string text_;            ///< the last text set
  bool reachedSystem_ = false;  ///< the last SetText also reached the system clipboard
};

}  // namespace polyx
