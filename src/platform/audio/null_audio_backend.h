#pragma once

#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/mixer_levels.h"

namespace polyx {

/// The backend of a run without sound (headless runs, tests, a machine without an audio
/// device). It keeps the full playback state: each channel's position moves on with the time
/// given to `advance`, so a one-shot stops being played once its clip's length has gone by,
/// exactly as it would on a device. Needs only the clips' timing, never their samples.
class NullAudioBackend final : public AudioBackend {
public:
    std::string_view name() const override { return "null"; }
    bool needsSamples() const override { return false; }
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
    void advance(double seconds) override;

    /// Seconds into its clip that a channel is (kept while paused); 0 when stopped or unknown.
    double position(AudioChannelId channel) const;

    /// The clip a channel last played; nothing when it never played or is unknown.
    std::optional<AudioClipId> clipOf(AudioChannelId channel) const;

private:
    struct Playback {
        AudioClipId clip = -1;   ///< last clip played, -1 before the first play
        bool running = false;    ///< started and neither stopped nor ended; true while paused too
        bool paused = false;     ///< only while running
        bool loop = false;       ///< the running clip repeats
        double position = 0.0;   ///< seconds into the clip, 0 <= position < clip length; 0 when not running
    };

    Playback* find(AudioChannelId channel);
    const Playback* find(AudioChannelId channel) const;

    std::vector<double> clipSeconds_; ///< length of each clip by id, > 0
    std::vector<Playback> channels_;  ///< by channel id, same count as `levels_`
    MixerLevels levels_;              ///< volumes and group gains
};

} // namespace polyx
