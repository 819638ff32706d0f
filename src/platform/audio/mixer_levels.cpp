/*
 * Keeps volumes per channel and gains per group, and combines them only when effectiveGain is
 * asked. A group's gain is looked up by name at that moment, so it can be set before or after its
 * channels are added.
 */
#include "platform/audio/mixer_levels.h"

#include <algorithm>
#include <cmath>

namespace polyx {

namespace {

constexpr float kSilenceDb = -80.0f;
constexpr float kMaxGainDb = 20.0f;

} // namespace

float decibelsToGain(float db) {
    // Negated so that NaN also ends up as silence.
    if (!(db > kSilenceDb)) return 0.0f;
    return std::pow(10.0f, db / 20.0f);
}

AudioChannelId MixerLevels::addChannel(std::string_view group) {
    // The id is the index, and it stays valid because channels are only ever appended.
    channels_.push_back(Channel{std::string(group), 1.0f});
    return static_cast<AudioChannelId>(channels_.size() - 1);
}

bool MixerLevels::has(AudioChannelId channel) const {
    return channel >= 0 && channel < channelCount();
}

void MixerLevels::setVolume(AudioChannelId channel, float volume) {
    if (!has(channel)) return;
    channels_[static_cast<std::size_t>(channel)].volume = std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

float MixerLevels::volume(AudioChannelId channel) const {
    return has(channel) ? channels_[static_cast<std::size_t>(channel)].volume : 0.0f;
}

void MixerLevels::setGroupGainDb(std::string_view group, float db) {
    // NaN is tested first because std::clamp would let it through. The floor equals the silence
    // threshold, so a group at -80 dB is truly mute.
    groupGainDb_[std::string(group)] = std::isnan(db) ? kSilenceDb : std::clamp(db, kSilenceDb, kMaxGainDb);
}

float MixerLevels::groupGainDb(std::string_view group) const {
    const auto it = groupGainDb_.find(std::string(group));
    return it == groupGainDb_.end() ? 0.0f : it->second;
}

float MixerLevels::effectiveGain(AudioChannelId channel) const {
    if (!has(channel)) return 0.0f;
    const Channel& c = channels_[static_cast<std::size_t>(channel)];
    // A group boost can lift a quiet channel but not pass full scale: volume 0.05 at +20 dB gives
    // 0.5, while volume 0.5 would give 5 and is held at 1.
    return std::clamp(c.volume * decibelsToGain(groupGainDb(c.group)), 0.0f, 1.0f);
}

std::vector<AudioChannelId> MixerLevels::channelsIn(std::string_view group) const {
    std::vector<AudioChannelId> ids;
    for (std::size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].group == group) ids.push_back(static_cast<AudioChannelId>(i));
    return ids;
}

} // namespace polyx
