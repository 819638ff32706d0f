#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/mixer_levels.h"

struct Mix_Chunk;

namespace polyx {

/// The backend that makes sound, through SDL2_mixer: 44100 Hz, 16-bit stereo, one mixer
/// channel per audio source, each channel's mixer volume set to its effective gain. At most one
/// exists at a time, since SDL_mixer has a single device. Main thread only.
class SdlMixerBackend final : public AudioBackend {
public:
    /// Opens SDL's audio subsystem and the mixer device. Returns nothing, with `error` saying
    /// why, when there is no usable device (as on a machine without sound) or another mixer
    /// backend is open; the game then carries on with a `NullAudioBackend`.
    static std::unique_ptr<SdlMixerBackend> open(std::string& error);

    /// Halts every channel, frees the clips and closes the device.
    ~SdlMixerBackend() override;

    SdlMixerBackend(const SdlMixerBackend&) = delete;
    SdlMixerBackend& operator=(const SdlMixerBackend&) = delete;

    std::string_view name() const override { return "sdl-mixer"; }
    bool needsSamples() const override { return true; }
    std::optional<AudioClipId> addClip(const AudioClip& clip, std::string& error) override;
    AudioChannelId openChannel(std::string_view group) override;
    bool play(AudioChannelId channel, AudioClipId clip, float volume, bool loop) override;
    void stop(AudioChannelId channel) override;
    void pause(AudioChannelId channel) override;
    void resume(AudioChannelId channel) override;
    bool isPlaying(AudioChannelId channel) const override;
    bool isPaused(AudioChannelId channel) const override;
    void setVolume(AudioChannelId channel, float volume) override;
    float volume(AudioChannelId channel) const override;
    void setGroupGainDb(std::string_view group, float db) override;
    float groupGainDb(std::string_view group) const override;
    float effectiveGain(AudioChannelId channel) const override;
    void advance(double seconds) override {}

    /// The volume SDL_mixer holds for the channel, 0..128; -1 for an unknown channel. Lets
    /// tests see that levels reach the device.
    int deviceVolume(AudioChannelId channel) const;

private:
    SdlMixerBackend() = default;

    struct StoredClip {
        std::vector<std::int16_t> pcm; ///< interleaved stereo; the chunk points into it, so it never resizes
        Mix_Chunk* chunk = nullptr;    ///< owned; does not own `pcm`
    };

    void applyGain(AudioChannelId channel);

    std::vector<std::unique_ptr<StoredClip>> clips_; ///< by clip id; pointers stay put while the mixer plays them
    MixerLevels levels_;                             ///< channel ids are SDL_mixer channel numbers
};

} // namespace polyx
