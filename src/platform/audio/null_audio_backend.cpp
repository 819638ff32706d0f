/*
 * Simulates playback by adding elapsed time to per-channel positions and comparing them with clip
 * lengths. Clips shrink to a duration in `clipSeconds_`, and channels live in `channels_`, indexed
 * by the id that `levels_` hands out. Volume and gain calls go straight to `levels_`, while
 * playback calls look up their channel through `find` and do nothing for an unknown one. Playback
 * moves only in `advance`, so a one-shot never ends unless the caller keeps passing time.
 */
#include "platform/audio/null_audio_backend.h"

#include <cmath>

namespace polyx {

std::optional<AudioClipId> NullAudioBackend::addClip(AudioClip clip, std::string& error) {
    // Refusing clips without frames keeps zero lengths out of `clipSeconds_`, which `advance` uses
    // as the divisor when a loop wraps.
    if (clip.frames == 0 || (clip.channels != 1 && clip.channels != 2)) {
        error = "clip \"" + clip.name + "\" is empty or has an unusable channel count";
        return std::nullopt;
    }
    clipSeconds_.push_back(clip.durationSeconds());
    // The id is the index of the entry just added; entries are never removed, so ids stay valid.
    return static_cast<AudioClipId>(clipSeconds_.size() - 1);
}

AudioChannelId NullAudioBackend::openChannel(std::string_view group) {
    // Both containers must grow together, or ids from `levels_` would index the wrong entry.
    // Growth may also move the entries, so a pointer from `find` must not be held across this
    // call.
    channels_.emplace_back();
    return levels_.addChannel(group);
}

NullAudioBackend::Playback* NullAudioBackend::find(AudioChannelId channel) {
    return levels_.has(channel) ? &channels_[static_cast<std::size_t>(channel)] : nullptr;
}

const NullAudioBackend::Playback* NullAudioBackend::find(AudioChannelId channel) const {
    return levels_.has(channel) ? &channels_[static_cast<std::size_t>(channel)] : nullptr;
}

bool NullAudioBackend::play(AudioChannelId channel, AudioClipId clip, float volume, bool loop) {
    Playback* p = find(channel);
    // Checked before any change, so a refused play leaves the channel's current clip and volume as
    // they were.
    if (p == nullptr || clip < 0 || clip >= static_cast<AudioClipId>(clipSeconds_.size())) return false;
    levels_.setVolume(channel, volume);
    *p = Playback{clip, true, false, loop, 0.0};
    return true;
}

void NullAudioBackend::stop(AudioChannelId channel) {
    if (Playback* p = find(channel)) {
        // The clip id is left in place because `clipOf` still reports it after a stop.
        p->running = false;
        p->paused = false;
        p->position = 0.0;
    }
}

void NullAudioBackend::pause(AudioChannelId channel) {
    if (Playback* p = find(channel); p != nullptr && p->running) p->paused = true;
}

void NullAudioBackend::resume(AudioChannelId channel) {
    if (Playback* p = find(channel)) p->paused = false;
}

bool NullAudioBackend::isPlaying(AudioChannelId channel) const {
    const Playback* p = find(channel);
    return p != nullptr && p->running && !p->paused;
}

bool NullAudioBackend::isPaused(AudioChannelId channel) const {
    const Playback* p = find(channel);
    return p != nullptr && p->paused;
}

void NullAudioBackend::setVolume(AudioChannelId channel, float volume) { levels_.setVolume(channel, volume); }

float NullAudioBackend::volume(AudioChannelId channel) const { return levels_.volume(channel); }

void NullAudioBackend::setGroupGainDb(std::string_view group, float db) { levels_.setGroupGainDb(group, db); }

float NullAudioBackend::groupGainDb(std::string_view group) const { return levels_.groupGainDb(group); }

float NullAudioBackend::effectiveGain(AudioChannelId channel) const { return levels_.effectiveGain(channel); }

void NullAudioBackend::advance(double seconds) {
    // The negated comparison also turns away NaN. Infinity would make the `fmod` below yield NaN
    // and spoil the position for good.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) return;
    for (Playback& p : channels_) {
        if (!p.running || p.paused) continue;
        const double length = clipSeconds_[static_cast<std::size_t>(p.clip)];
        p.position += seconds;
        if (p.position < length) continue;
        if (p.loop) {
            // Keeps the overshoot, even over several rounds: a 2 s loop at 1.5 s advanced by 5 s
            // reaches 6.5 s and wraps to 0.5 s.
            p.position = std::fmod(p.position, length);
        } else {
            p.running = false;
            p.position = 0.0;
        }
    }
}

double NullAudioBackend::position(AudioChannelId channel) const {
    const Playback* p = find(channel);
    return p != nullptr ? p->position : 0.0;
}

std::optional<AudioClipId> NullAudioBackend::clipOf(AudioChannelId channel) const {
    const Playback* p = find(channel);
    if (p == nullptr || p->clip < 0) return std::nullopt;
    return p->clip;
}

} // namespace polyx
