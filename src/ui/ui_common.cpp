/*
 * These null-tolerant helpers let menu code pass objects, sources and texts that may be missing,
 * with no checks of its own.
 */
#include "ui/ui_common.h"

#include "platform/core/game_object.h"
#include "platform/scene/audio_source.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"

namespace polyx::ui {

void Show(GameObject* o, bool on) {
  if (o) o->SetActive(on);
}

bool Shown(const GameObject* o) { return o && o->activeSelf(); }

void Play(AudioSource* s) {
  if (s) s->Play();
}

void WriteCounters(const ScoreManager& scores, const std::vector<Text*>& row) {
  const int values[6] = {scores.GetCube(),     scores.GetCone(),    scores.GetSphere(),
                         scores.GetCylinder(), scores.GetCapsule(), scores.GetDiamond()};
  // Stops at the shorter of the two lists; a null entry is skipped without shifting the counters
  // after it.
  for (size_t k = 0; k < row.size() && k < 6; ++k)
    if (row[k]) row[k]->text = std::to_string(values[k]);
}

}  // namespace polyx::ui
