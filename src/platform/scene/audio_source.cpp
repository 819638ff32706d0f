/*
 * Plays named clips through an audio back end for scene objects. Registering a clip maps its name
 * to a back-end id, and a source looks that id up at each Play, so clips must be added before they
 * are played. A source opens one channel on first need and keeps it; from then on its volume and
 * playing state are read from the back end.
 */
#include "platform/scene/audio_source.h"

#include "platform/audio/audio_backend.h"
#include "platform/core/field_visitor.h"
#include "platform/core/world.h"

namespace polyx {

AudioSystem::AudioSystem(std::unique_ptr<AudioBackend> backend) : backend_(std::move(backend)) {}
AudioSystem::~AudioSystem() = default;

bool AudioSystem::AddClip(AudioClip clip, std::string& error) {
  // Copied first: the clip is moved away on the next line, and the map still needs its name.
  std::string name = clip.name;
  auto id = backend_->addClip(std::move(clip), error);
  if (!id) return false;
  clips_[std::move(name)] = *id;
  return true;
}

int AudioSystem::ClipId(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? -1 : it->second;
}

bool AudioSystem::SetFloat(const std::string& parameter, float value) {
  if (parameter != "volume") return false;
  backend_->setGroupGainDb("effects", value);
  return true;
}

bool AudioSystem::GetFloat(const std::string& parameter, float& value) const {
  if (parameter != "volume") return false;
  value = backend_->groupGainDb("effects");
  return true;
}

void AudioSystem::Advance(double seconds) { backend_->advance(seconds); }

std::vector<std::string> AudioSystem::TakeStarted() {
  std::vector<std::string> out;
  out.swap(started_);
  return out;
}

void AudioSystem::NoteStarted(const std::string& name) {
  // At 4096 untaken names the oldest 2048 go in one erase, so the shifting happens once in 2048
  // calls, not on each.
  if (started_.size() >= 4096) started_.erase(started_.begin(), started_.begin() + 2048);
  started_.push_back(name);
}

void AudioSource::Reflect(FieldVisitor& v) {
  v.Field("clip", clip);
  v.Field("volume", initialVolume);
  v.Field("loop", loop);
  v.Field("playOnAwake", playOnAwake);
  v.Field("mixerGroup", mixerGroup);
}

int AudioSource::Channel() {
  // The mixer group and initial volume are read only here; changing either field later does not
  // touch an open channel.
  if (channel_ < 0) {
    AudioBackend& b = world().audio().backend();
    channel_ = b.openChannel(mixerGroup);
    b.setVolume(channel_, initialVolume);
  }
  return channel_;
}

void AudioSource::Play() {
  AudioSystem& a = world().audio();
  const int id = a.ClipId(clip);
  if (id < 0) {
    world().log().Warning("audio source '" + gameObject()->name() + "': no clip '" + clip + "'");
    return;
  }
  const int ch = Channel();
  // Passes the channel's present volume back in, so a SetVolume made before Play still holds.
  a.backend().play(ch, id, a.backend().volume(ch), loop);
  a.NoteStarted(gameObject()->name());
}

void AudioSource::Stop() { world().audio().backend().stop(Channel()); }
void AudioSource::Pause() { world().audio().backend().pause(Channel()); }
void AudioSource::UnPause() { world().audio().backend().resume(Channel()); }
bool AudioSource::isPlaying() const { return channel_ >= 0 && world().audio().backend().isPlaying(channel_); }
bool AudioSource::isPaused() const { return channel_ >= 0 && world().audio().backend().isPaused(channel_); }
float AudioSource::volume() const { return channel_ >= 0 ? world().audio().backend().volume(channel_) : initialVolume; }
void AudioSource::SetVolume(float v) { world().audio().backend().setVolume(Channel(), v); }

void AudioSource::OnActivated() {
  if (playOnAwake && enabled()) Play();
}

void AudioSource::OnDeactivated() {
  // Tests the channel directly, since Channel() would open one merely to stop it.
  if (channel_ >= 0) world().audio().backend().stop(channel_);
}

}  // namespace polyx
