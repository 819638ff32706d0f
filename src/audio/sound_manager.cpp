/*
 * Starts the sounds of shape events and mutes music and effects by two separate routes. The Play
 * handlers start either one fixed source or a randomly drawn variant, and a null source is passed
 * over. Music is muted through the volume of its sources and effects through one mixer parameter,
 * so a muted sound keeps its place and can be heard again at once.
 */
#include "audio/sound_manager.h"

#include "platform/core/field_visitor.h"
#include "platform/core/handler_table.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"

namespace polyx {

namespace {
void PlaySource(AudioSource* s) {
  if (s) s->Play();
}
}  // namespace

void SoundManager::Reflect(FieldVisitor& v) {
  v.Ref("introMusic", introMusic);
  v.Ref("inGameMusic", inGameMusic);
  v.Ref("pauseMusic", pauseMusic);
  v.Ref("gameOverMusic", gameOverMusic);
  v.Ref("winMusic", winMusic);
  v.Ref("cashe", cashe);
  v.Ref("coin", coin);
  v.Ref("comboMagic", comboMagic);
  v.Ref("fallingFrame", fallingFrame);
  v.Ref("ticking", ticking);
  v.Ref("buttonSFX", buttonSFX);
  v.Ref("shoot", shoot);
  v.RefArray("collide", collide);
  v.RefArray("spawn", spawn);
  v.Ref("frameCollision", frameCollision);
  v.Ref("disappear", disappear);
  v.Ref("gamestart", gamestart);
  v.Field("soundFXMixer", soundFXMixer);
}

bool SoundManager::Invoke(std::string_view name, const Value& arg) {
  // Built on the first call and shared by all instances; a new handler needs an entry here to be
  // reachable by name.
  static const HandlerTable<SoundManager> table{
      {"PlayShoot", Handler(&SoundManager::PlayShoot)},         {"PlayCollide", Handler(&SoundManager::PlayCollide)},
      {"PlaySpawn", Handler(&SoundManager::PlaySpawn)},         {"PlayFrameColl", Handler(&SoundManager::PlayFrameColl)},
      {"PlayDisappear", Handler(&SoundManager::PlayDisappear)}, {"muteMusic", Handler(&SoundManager::muteMusic)},
      {"unMuteMusic", Handler(&SoundManager::unMuteMusic)},     {"muteSFX", Handler(&SoundManager::muteSFX)},
      {"unMuteSFX", Handler(&SoundManager::unMuteSFX)},
  };
  return table.Call(*this, name, arg);
}

void SoundManager::PlayShoot() { PlaySource(shoot); }
void SoundManager::PlayCollide() { PlayRandom(collide); }
void SoundManager::PlaySpawn() { PlayRandom(spawn); }
void SoundManager::PlayFrameColl() { PlaySource(frameCollision); }
void SoundManager::PlayDisappear() { PlaySource(disappear); }

// An empty list returns before the draw, so it uses up no random number. The size itself is passed
// as the upper end, which relies on Range leaving that end out: 3 variants must give 0, 1 or 2.
void SoundManager::PlayRandom(const std::vector<AudioSource*>& variants) {
  if (variants.empty()) return;
  const int i = world().random().Range(0, static_cast<int>(variants.size()));
  PlaySource(variants[static_cast<size_t>(i)]);
}

// GameManager's fade-in also sets introMusic and inGameMusic while its musicMute is false, so a
// mute made during a fade lasts only if that flag is set too.
void SoundManager::SetMusicVolume(float v) {
  for (AudioSource* s : {introMusic, inGameMusic, pauseMusic, gameOverMusic, winMusic})
    if (s) s->SetVolume(v);
}

void SoundManager::muteMusic() { SetMusicVolume(0.f); }
void SoundManager::unMuteMusic() { SetMusicVolume(1.f); }
// -80 dB scales the amplitude by 0.0001, which is inaudible, while 0 dB leaves it unchanged.
void SoundManager::muteSFX() { world().audio().SetFloat("volume", -80.f); }
void SoundManager::unMuteSFX() { world().audio().SetFloat("volume", 0.f); }

}  // namespace polyx
