/*
 * Plays clips through SDL_mixer, keeping levels in levels_ and pushing them to the mixer as
 * integer channel volumes. A backend comes from open, which takes the device, and its destructor
 * gives the device back. Clips are turned into stereo floats once, when added, and channels are
 * created on request; play then joins a clip id to a channel id. Those calls change mixer state,
 * while masterBus runs on the audio thread and limits each mixed block in place.
 */
#include "platform/audio/sdl_mixer_backend.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include <SDL.h>
#include <SDL_mixer.h>

namespace polyx {

namespace {

/// SDL_mixer drives a single device per process.
std::atomic<bool> gMixerOpen{false};

// Stored clips, the opened device and the frame arithmetic in masterBus all rely on this one
// count.
constexpr int kDeviceChannels = 2;
constexpr int kChunkFrames = 1024;

/// The clip as interleaved frames of `outChannels` (1 or 2) float samples: its own samples when
/// they are that already (the game's clips are tens of megabytes, copied for nothing otherwise).
std::vector<float> toFrames(AudioClip& clip, int outChannels) {
    // Moving the samples empties the caller's clip, so nothing may read them from it afterwards.
    if (clip.channels == outChannels) return std::move(clip.samples);
    std::vector<float> out(clip.frames * static_cast<std::size_t>(outChannels));
    const float* in = clip.samples.data();
    float* to = out.data();
    for (std::size_t i = 0; i < clip.frames; ++i) {
        // A mono sample is repeated on each output channel, so 0.2 becomes 0.2, 0.2. A stereo pair
        // bound for mono is averaged, so 0.2 and 0.6 become 0.4.
        if (clip.channels == 1) {
            for (int c = 0; c < outChannels; ++c) *to++ = in[i];
        } else {
            *to++ = 0.5f * (in[2 * i] + in[2 * i + 1]);
        }
    }
    return out;
}

} // namespace

std::unique_ptr<SdlMixerBackend> SdlMixerBackend::open(std::string& error) {
    // The exchange sets the flag and reads its old value in one step, so only one of two competing
    // calls gets through. The failure paths below clear it again so that a later open can succeed.
    if (gMixerOpen.exchange(true)) {
        error = "the audio mixer is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        gMixerOpen = false;
        return nullptr;
    }
    // No format changes allowed: SDL converts for the device, so our float stereo buffers always
    // match what the mixer expects. Floats add up past full scale without clipping, which leaves
    // the peaks of a busy moment to the master bus's limiter.
    if (Mix_OpenAudioDevice(kAudioSampleRate, AUDIO_F32SYS, kDeviceChannels, kChunkFrames, nullptr, 0) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        gMixerOpen = false;
        return nullptr;
    }
    // Drops the channels SDL_mixer sets up by default; openChannel grows the count in step with
    // levels_.
    Mix_AllocateChannels(0);
    std::unique_ptr<SdlMixerBackend> backend(new SdlMixerBackend());
    // The hook holds a raw pointer to the heap object, which stays put when the unique_ptr moves
    // to the caller.
    Mix_SetPostMix(&SdlMixerBackend::masterBus, backend.get());
    return backend;
}

SdlMixerBackend::~SdlMixerBackend() {
    // The order matters. Unhooking first keeps the audio thread out of a dying object, and halting
    // ends playback before the chunks are freed, which happens while the mixer is still open. The
    // sample vectors go last, when clips_ is destroyed after this body.
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltChannel(-1);
    for (const auto& clip : clips_) Mix_FreeChunk(clip->chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    gMixerOpen = false;
}

std::optional<AudioClipId> SdlMixerBackend::addClip(AudioClip clip, std::string& error) {
    // toFrames indexes by frame count, so a sample vector of another size would be read out of
    // bounds.
    if (!clip.hasPcm() || clip.samples.size() != clip.frames * static_cast<std::size_t>(clip.channels)) {
        error = "clip \"" + clip.name + "\" has no samples to play";
        return std::nullopt;
    }
    auto stored = std::make_unique<StoredClip>();
    stored->pcm = toFrames(clip, kDeviceChannels);
    const auto bytes = static_cast<Uint32>(stored->pcm.size() * sizeof(float));
    // The chunk refers to the vector's memory without copying it. A mono clip of 100 frames
    // arrives here as 200 floats, or 800 bytes.
    stored->chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(stored->pcm.data()), bytes);
    if (stored->chunk == nullptr) {
        error = "clip \"" + clip.name + "\": " + Mix_GetError();
        return std::nullopt;
    }
    clips_.push_back(std::move(stored));
    // The id is the index in clips_, so clips must not be removed or reordered. A clip that failed
    // above uses up no id.
    return static_cast<AudioClipId>(clips_.size() - 1);
}

AudioChannelId SdlMixerBackend::openChannel(std::string_view group) {
    const AudioChannelId id = levels_.addChannel(group);
    // The mixer must have the new channel before applyGain can set its volume.
    Mix_AllocateChannels(levels_.channelCount());
    applyGain(id);
    return id;
}

void SdlMixerBackend::applyGain(AudioChannelId channel) {
    // Gain becomes a whole step of 128: 0.5 gives 64, and anything below 1/256 rounds to silence.
    Mix_Volume(channel, static_cast<int>(std::lround(levels_.effectiveGain(channel) * MIX_MAX_VOLUME)));
}

bool SdlMixerBackend::play(AudioChannelId channel, AudioClipId clip, float volume, bool loop) {
    if (!levels_.has(channel) || clip < 0 || clip >= static_cast<AudioClipId>(clips_.size())) return false;
    // The level is set before playback starts, so the first block is not mixed at the channel's
    // old volume.
    levels_.setVolume(channel, volume);
    applyGain(channel);
    // Playing a paused channel clears its pause: it starts again from the top.
    return Mix_PlayChannel(channel, clips_[static_cast<std::size_t>(clip)]->chunk, loop ? -1 : 0) == channel;
}

void SdlMixerBackend::stop(AudioChannelId channel) {
    // SDL_mixer reads channel -1 as all channels, so ids are checked against levels_ before they
    // reach it.
    if (levels_.has(channel)) Mix_HaltChannel(channel);
}

void SdlMixerBackend::pause(AudioChannelId channel) {
    if (levels_.has(channel) && Mix_Playing(channel)) Mix_Pause(channel);
}

void SdlMixerBackend::resume(AudioChannelId channel) {
    if (levels_.has(channel)) Mix_Resume(channel);
}

bool SdlMixerBackend::isPlaying(AudioChannelId channel) const {
    // SDL_mixer counts a paused channel as playing; the game does not.
    return levels_.has(channel) && Mix_Playing(channel) != 0 && Mix_Paused(channel) == 0;
}

bool SdlMixerBackend::isPaused(AudioChannelId channel) const {
    // Requiring Mix_Playing as well means a channel halted while paused counts as neither playing
    // nor paused.
    return levels_.has(channel) && Mix_Playing(channel) != 0 && Mix_Paused(channel) != 0;
}

void SdlMixerBackend::setVolume(AudioChannelId channel, float volume) {
    if (!levels_.has(channel)) return;
    levels_.setVolume(channel, volume);
    applyGain(channel);
}

float SdlMixerBackend::volume(AudioChannelId channel) const { return levels_.volume(channel); }

void SdlMixerBackend::setGroupGainDb(std::string_view group, float db) {
    levels_.setGroupGainDb(group, db);
    // The mixer knows nothing of these groups, so each member's volume has to be worked out and
    // sent again.
    for (const AudioChannelId channel : levels_.channelsIn(group)) applyGain(channel);
}

float SdlMixerBackend::groupGainDb(std::string_view group) const { return levels_.groupGainDb(group); }

float SdlMixerBackend::effectiveGain(AudioChannelId channel) const { return levels_.effectiveGain(channel); }

void SdlMixerBackend::masterBus(void* self, unsigned char* stream, int bytes) {
    auto* backend = static_cast<SdlMixerBackend*>(self);
    auto* samples = reinterpret_cast<float*>(stream);
    // A stereo float frame is 8 bytes, so a block of 8192 bytes holds 1024 frames.
    const std::size_t frames = static_cast<std::size_t>(bytes) / (sizeof(float) * kDeviceChannels);
    // Loaded once, so that a tap set halfway through the block is not handed a sum that was never
    // copied.
    BusTap* tap = backend->tap_.load();
    // The limiter overwrites the samples, so the unlimited sum has to be copied first.
    if (tap) backend->sum_.assign(samples, samples + frames * kDeviceChannels);
    backend->limiter_.process(samples, frames, kDeviceChannels);
    if (tap) tap->mixed(backend->sum_.data(), samples, frames);
}

int SdlMixerBackend::deviceVolume(AudioChannelId channel) const {
    // A volume of -1 asks SDL_mixer for the current value without changing it.
    return levels_.has(channel) ? Mix_Volume(channel, -1) : -1;
}

} // namespace polyx
