#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/audio_backend.h"

namespace polyx {

/// The loudness bookkeeping every backend shares: each channel's volume and mixer group, and
/// each group's gain in dB.
class MixerLevels {
public:
    /// Adds a channel at volume 1 in `group` and returns its id (the number of channels before).
    AudioChannelId addChannel(std::string_view group);

    /// True for an id returned by `addChannel`.
    bool has(AudioChannelId channel) const;

    /// Clamps to 0..1 (NaN to 0) and stores; ignored for an unknown channel.
    void setVolume(AudioChannelId channel, float volume);

    /// The stored volume; 0 for an unknown channel.
    float volume(AudioChannelId channel) const;

    /// Clamps to -80..+20 dB (NaN to -80) and stores.
    void setGroupGainDb(std::string_view group, float db);

    /// The stored gain; 0 dB for a group never set.
    float groupGainDb(std::string_view group) const;

    /// Volume times the channel's group gain, clamped to 0..1; 0 for an unknown channel.
    float effectiveGain(AudioChannelId channel) const;

    /// The channels of `group`, in id order.
    std::vector<AudioChannelId> channelsIn(std::string_view group) const;

    /// Number of channels added.
    int channelCount() const { return static_cast<int>(channels_.size()); }

private:
    struct Channel {
        std::string group; ///< mixer group, "" for none
        float volume;      ///< 0..1
    };

    std::vector<Channel> channels_;                     ///< indexed by channel id
    std::unordered_map<std::string, float> groupGainDb_; ///< -80..+20 dB; groups never set are absent
};

/// Linear gain of a level in dB; -80 dB and below is exact silence, as a muted mixer is.
float decibelsToGain(float db);

} // namespace polyx
