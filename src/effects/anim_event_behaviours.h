#pragma once
// Small behaviours that tidy up after animated scene objects: the animation's last frame calls
// their method by name, or they act on time alone. Each acts on its own object only.
#include "platform/core/component.h"

namespace polyx {

/// Restarts its object's animation when shown; the animation's end calls Done to hide it.
class DisableOnAnimEvent : public Behaviour {
 public:
  const char* TypeName() const override { return "DisableOnAnimEvent"; }
  bool Invoke(std::string_view name, const Value& arg) override;
  void OnEnable() override;
  /// Hides the object.
  void Done();
};

/// The notice text: hidden before its first frame, restarted when shown, and at its animation's
/// end back to the default notice colour and hidden.
class EndNotifyAfterAnimIsDone : public Behaviour {
 public:
  const char* TypeName() const override { return "EndNotifyAfterAnimIsDone"; }
  bool Invoke(std::string_view name, const Value& arg) override;
  void OnEnable() override;
  void Start() override;
  /// Restores the colour (222, 229, 232) of the object's text and hides the object.
  void EndNotifyAfterAnimDone();
};

/// A move indicator: the end of its "down" animation hides it.
class horseAnimDownDisableGO : public Behaviour {
 public:
  const char* TypeName() const override { return "horseAnimDownDisableGO"; }
  bool Invoke(std::string_view name, const Value& arg) override;
  /// Hides the object.
  void disableObjectAfterAnimIsDone();
};

/// Restarts its object's animation every time the object is shown.
class OnObjectEnableStartAnimator : public Behaviour {
 public:
  const char* TypeName() const override { return "OnObjectEnableStartAnimator"; }
  void OnEnable() override;
};

/// The board's frame: once it has fallen below -300 it is hidden (checked at once, then every 4 s).
class deactivateFrame : public Behaviour {
 public:
  const char* TypeName() const override { return "deactivateFrame"; }
  bool Invoke(std::string_view name, const Value& arg) override;
  void Awake() override;
  /// Hides the object when its height is below -300.
  void test();
};

/// A removal effect: destroys its own object 3 s of game time after creation.
class destroyObject : public Behaviour {
 public:
  const char* TypeName() const override { return "destroyObject"; }
  void Awake() override;

 private:
  Routine DestroyLater();
};

/// Restarts the animator on `o` from its beginning (the play call with an empty state name).
void RestartAnimator(GameObject* o);

}  // namespace polyx
