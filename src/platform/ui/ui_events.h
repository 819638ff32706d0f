#pragma once
// Taps on UI widgets: a finger that goes down and up on the same button clicks it; a tap on a
// toggle flips it; a tap on an input field starts editing it. The touches still reach the game.
#include "platform/input/input.h"

#include <map>
#include <string>

namespace polyx {

class World;
class Component;
class InputField;

class UiEvents {
 public:
  /// Handles this frame's touches (call before the world's frame).
  void Process(World& world, const std::vector<Touch>& touches);
  /// The topmost active, interactable widget under a pixel (null: none).
  static Component* HitTest(World& world, glm::vec2 pixel);

  /// The input field being edited (null: none).
  InputField* focused() const { return focused_; }
  void Type(const std::string& utf8);
  void Backspace();
  /// Enter: ends the edit.
  void Submit();
  /// Ends the edit when focus is lost.
  void Blur();

 private:
  std::map<int, Component*> pressed_;  ///< finger -> widget it went down on
  InputField* focused_ = nullptr;
};

}  // namespace polyx
