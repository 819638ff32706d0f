#pragma once
// A floating score text: it rises over the board and banks its points when its animation ends.
#include "platform/core/component.h"

namespace polyx {

class DisableOnAnim3DText : public Behaviour {
 public:
  const char* TypeName() const override { return "DisableOnAnim3DText"; }
  void Reflect(FieldVisitor& v) override;
  bool Invoke(std::string_view name, const Value& arg) override;
  void OnEnable() override;

  int score = 0;          ///< points this text carries; written by the frame loop before it is shown
  bool radimoLi = false;  ///< true from being filled and shown until the animation's end

  /// Animation end: adds score to the level score, clears radimoLi, plays the cash sound while
  /// the level score text is enabled, and hides the object.
  void KrajAnimacije();
};

}  // namespace polyx
