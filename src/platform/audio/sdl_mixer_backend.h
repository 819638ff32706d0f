#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/bus_limiter.h"
#include "platform/audio/mixer_levels.h"

struct Mix_Chunk;

namespace polyx {

/// Sees the master bus from the audio thread, once per mixed block: the sum of the sources as the
/// mixer added them up, and what leaves the limiter for the device (both interleaved stereo
/// floats, `frames` frames). For tests and meters; it must return quickly.
class BusTap {
public:
    virtual ~BusTap() = default;
    virtual void mixed(const float* sum, const float* out, std::size_t frames) = 0;
};

/// The backend that makes sound, through SDL2_mixer: 44100 Hz, stereo, mixed in floating point
/// (so sources that add up past full scale are not clipped), one mixer channel per audio
/// source, each channel's mixer volume set to its effective gain, and a master-bus limiter that
/// keeps the mix at or below -1 dBFS. At most one exists at a time, since SDL_mixer has a single
/// device. Main thread only, except where a method says otherwise.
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
    std::optional<AudioClipId> addClip(AudioClip clip, std::string& error) override;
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

    /// The master bus's ceiling, dBFS.
    static constexpr double kBusCeilingDb = -1.0;

    /// Starts (or with null, stops) showing every mixed block to `tap`, which must outlive the
    /// backend or be removed first.
    void setBusTap(BusTap* tap) { tap_.store(tap); }

private:
    SdlMixerBackend() = default;

    struct StoredClip {
        std::vector<float> pcm; ///< interleaved stereo; the chunk points into it, so it never resizes
        Mix_Chunk* chunk = nullptr;    ///< owned; does not own `pcm`
    };

    void applyGain(AudioChannelId channel);
    /// SDL_mixer's post-mix hook: the master bus (audio thread).
    static void masterBus(void* self, unsigned char* stream, int bytes);

    std::vector<std::unique_ptr<StoredClip>> clips_; ///< by clip id; pointers stay put while the mixer plays them
    MixerLevels levels_;                             ///< channel ids are SDL_mixer channel numbers
    BusLimiter limiter_{kBusCeilingDb};              ///< audio thread only
    std::vector<float> sum_;                         ///< the last block before the limiter (audio thread, for the tap)
    std::atomic<BusTap*> tap_{nullptr};
};

} // namespace polyx
