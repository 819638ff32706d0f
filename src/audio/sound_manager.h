#pragma once
// The sound board: every audio source of the game, the shapes' five sounds and the mute switches.
#include "platform/core/component.h"

#include <string>
#include <vector>

namespace polyx {

class AudioSource;

class SoundManager : public Behaviour {
 public:
  const char* TypeName() const override { return "SoundManager"; }
  void Reflect(FieldVisitor& v) override;
  bool Invoke(std::string_view name, const Value& arg) override;

  // Scene references, each the source on the object named as the field; never null in the shipped scene.
  AudioSource* introMusic = nullptr;     ///< menu music
  AudioSource* inGameMusic = nullptr;    ///< level music
  AudioSource* pauseMusic = nullptr;     ///< pause menu music
  AudioSource* gameOverMusic = nullptr;  ///< loss jingle
  AudioSource* winMusic = nullptr;       ///< win jingle
  AudioSource* cashe = nullptr;          ///< points banked
  AudioSource* coin = nullptr;           ///< tally tick
  AudioSource* comboMagic = nullptr;     ///< combo and board change
  AudioSource* fallingFrame = nullptr;   ///< the frame falls
  AudioSource* ticking = nullptr;        ///< clock ticking
  AudioSource* buttonSFX = nullptr;      ///< button click
  AudioSource* shoot = nullptr;          ///< launch
  std::vector<AudioSource*> collide;     ///< shape hits shape, variants; at least one
  std::vector<AudioSource*> spawn;       ///< birth of a shape, variants; at least one
  AudioSource* frameCollision = nullptr; ///< shape hits the frame
  AudioSource* disappear = nullptr;      ///< shape cleared
  AudioSource* gamestart = nullptr;      ///< level start jingle
  std::string soundFXMixer = "effects";  ///< the mixer group of the effects; its "volume" mutes them

  /// Plays the launch sound.
  void PlayShoot();
  /// Plays one shape-contact variant drawn at random.
  void PlayCollide();
  /// Plays one birth variant drawn at random.
  void PlaySpawn();
  /// Plays the frame-contact sound.
  void PlayFrameColl();
  /// Plays the clear sound.
  void PlayDisappear();
  /// Volume 0 on the five music sources (nothing starts or stops).
  void muteMusic();
  /// Volume 1 on the five music sources.
  void unMuteMusic();
  /// Mixer "volume" to -80 dB: the effects keep playing, silenced.
  void muteSFX();
  /// Mixer "volume" to 0 dB.
  void unMuteSFX();

 private:
  void PlayRandom(const std::vector<AudioSource*>& variants);
  void SetMusicVolume(float v);
};

}  // namespace polyx
