#pragma once
// Audio sources on scene objects and the audio system they play through.
#include "platform/core/component.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace polyx {

class AudioBackend;
struct AudioClip;

/// The world's audio: a back end (the sound device or the null one), the clips by name, the
/// mixer's exposed parameters, and the list of sources started since the last look.
class AudioSystem {
 public:
  explicit AudioSystem(std::unique_ptr<AudioBackend> backend);
  ~AudioSystem();

  AudioBackend& backend() { return *backend_; }
  /// Registers a clip under its name; false (with `error`) when the back end refuses it. The
  /// back end keeps the samples (moved in, when the clip is passed moved).
  bool AddClip(AudioClip clip, std::string& error);
  /// The back end's id of a clip (-1: unknown).
  int ClipId(const std::string& name) const;
  /// Sets an exposed mixer parameter. "volume" is the effects group's gain in dB.
  bool SetFloat(const std::string& parameter, float value);
  /// Reads an exposed mixer parameter (false: unknown parameter).
  bool GetFloat(const std::string& parameter, float& value) const;
  /// Lets the back end's clock go on (null back end: playback positions move).
  void Advance(double seconds);

  /// Names of the sources started since the last call, in order.
  std::vector<std::string> TakeStarted();
  void NoteStarted(const std::string& name);

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::map<std::string, int> clips_;  ///< clip name -> back-end id
  std::vector<std::string> started_;  ///< bounded; oldest dropped first
};

class AudioSource : public Component {
 public:
  const char* TypeName() const override { return "AudioSource"; }
  void Reflect(FieldVisitor& v) override;

  std::string clip;          ///< clip name
  float initialVolume = 1.f; ///< volume at load
  bool loop = false;
  bool playOnAwake = false;
  std::string mixerGroup;    ///< "effects" for the sound effects; "" for none

  /// Plays the clip from its start (also when already playing).
  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const;
  float volume() const;
  void SetVolume(float v);

  void OnActivated() override;
  void OnDeactivated() override;

 private:
  int Channel();
  int channel_ = -1;  ///< back-end channel, opened on first use
};

}  // namespace polyx
