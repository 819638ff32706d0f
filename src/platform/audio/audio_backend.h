#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/audio/audio_clip.h"

namespace polyx {

/// A clip registered with a backend; ids count from 0 in the order clips were added.
using AudioClipId = int;

/// A playback channel of a backend; the game opens one per audio source. Ids count from 0.
using AudioChannelId = int;

/// Where the game's audio sources play: the sound device, or nothing at all in a headless run.
/// The state machine is the same for every backend:
/// - `play` starts a clip from its beginning (a channel already playing or paused starts again);
/// - `pause` holds a playing channel where it is; `resume` lets a paused one go on from there;
/// - `stop` ends playback; a one-shot also stops by itself at the end of its clip;
/// - `isPlaying` is true while a clip sounds, false while stopped or paused;
/// - a channel's loudness is its volume (0..1) times the gain of its mixer group (in dB, where
///   -80 dB and below is silence).
/// Unknown channel or clip ids are ignored (queries answer false or 0). Every method is called
/// on the engine's main thread.
class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    /// A short name for logs: "null" or "sdl-mixer".
    virtual std::string_view name() const = 0;

    /// True when clips must carry samples; false when timing-only clips (see `Synth::describe`)
    /// are enough, so a headless run need not synthesise anything.
    virtual bool needsSamples() const = 0;

    /// Registers a clip and returns its id, or nothing with `error` set when the clip is empty,
    /// lacks samples the backend needs, or the device refuses it. The backend keeps the clip's
    /// samples: pass it moved when it is not needed any more, and they are not copied.
    virtual std::optional<AudioClipId> addClip(AudioClip clip, std::string& error) = 0;

    /// Opens a new stopped channel at volume 1 in mixer group `group` ("" for none).
    virtual AudioChannelId openChannel(std::string_view group) = 0;

    /// Plays `clip` on `channel` from its start at `volume` (clamped to 0..1), repeating it when
    /// `loop`. Returns false, changing nothing, for unknown ids or when the device refuses.
    virtual bool play(AudioChannelId channel, AudioClipId clip, float volume, bool loop) = 0;

    /// Stops the channel; it is then neither playing nor paused.
    virtual void stop(AudioChannelId channel) = 0;

    /// Pauses a playing channel; no effect on a stopped or already paused one.
    virtual void pause(AudioChannelId channel) = 0;

    /// Lets a paused channel go on where it was paused; no effect otherwise.
    virtual void resume(AudioChannelId channel) = 0;

    /// True while the channel's clip sounds: started, not paused, not stopped, not ended.
    virtual bool isPlaying(AudioChannelId channel) const = 0;

    /// True while the channel holds a paused clip.
    virtual bool isPaused(AudioChannelId channel) const = 0;

    /// Sets the channel's volume, clamped to 0..1 (NaN counts as 0); takes effect at once,
    /// playing or not, and stays for later plays.
    virtual void setVolume(AudioChannelId channel, float volume) = 0;

    /// The channel's volume, 0..1.
    virtual float volume(AudioChannelId channel) const = 0;

    /// Sets a mixer group's gain in dB, clamped to -80..+20 (NaN counts as -80). Affects every
    /// channel of the group at once, playing or not.
    virtual void setGroupGainDb(std::string_view group, float db) = 0;

    /// A group's gain in dB; 0 for a group never set.
    virtual float groupGainDb(std::string_view group) const = 0;

    /// The linear gain the channel plays at: volume times group gain, clamped to 0..1.
    virtual float effectiveGain(AudioChannelId channel) const = 0;

    /// Tells the backend that `seconds` of real time went by. The null backend moves its
    /// playback positions on by it; a device backend keeps its own clock and ignores it.
    virtual void advance(double seconds) = 0;
};

} // namespace polyx
