/*
 * Banks the points of a floating score text when its animation ends. The frame loop fills in the
 * score and activates the object, which restarts the animation; its end calls KrajAnimacije, and
 * hiding the object there frees it for a later move.
 */
#include "effects/disable_on_anim3d_text.h"

#include "audio/sound_manager.h"
#include "effects/anim_event_behaviours.h"
#include "game/game_manager.h"
#include "platform/core/field_visitor.h"
#include "platform/core/handler_table.h"
#include "platform/scene/audio_source.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"

namespace polyx {

void DisableOnAnim3DText::Reflect(FieldVisitor& v) {
  v.Field("score", score);
  v.Field("radimoLi", radimoLi);
}

bool DisableOnAnim3DText::Invoke(std::string_view name, const Value& arg) {
  static const HandlerTable<DisableOnAnim3DText> table{{"KrajAnimacije", Handler(&DisableOnAnim3DText::KrajAnimacije)}};
  return table.Call(*this, name, arg);
}

void DisableOnAnim3DText::OnEnable() { RestartAnimator(gameObject()); }

void DisableOnAnim3DText::KrajAnimacije() {
  GameManager* gm = GameManager::instance;
  // The combo multiplier is already included: a move of 40 points at multiplier 3 arrives here as
  // 120.
  gm->scoreManager->levelScore += score;
  radimoLi = false;
  // After a loss the level score text is disabled: the points land silently.
  if (gm->levelScoreText && gm->levelScoreText->enabled() && gm->soundManager->cashe) gm->soundManager->cashe->Play();
  gameObject()->SetActive(false);
}

}  // namespace polyx
