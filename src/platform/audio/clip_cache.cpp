/*
 * Turns a recipe list into playable clips, from a baked file when one fits and by synthesis
 * otherwise. BakedClips drives it: ClipsId makes the identity that FindBaked looks up,
 * ClipsFromPayload checks and decodes what was found, and on a miss the rendered clips go through
 * ClipsPayload into the cache. The recipes and the folder key must come from the same folder,
 * because the key stands for the files while the list is what the payload is checked against.
 */
#include "platform/audio/clip_cache.h"

#include "platform/audio/synth.h"
#include "platform/storage/resources.h"

#include <algorithm>
#include <cstring>

namespace polyx {
namespace {

// Raise whenever the synthesiser renders any recipe differently: the key only sees the recipes.
constexpr std::uint32_t kSynthRevision = 2;
// The largest clip a baked file may claim, in samples: damage must not allocate the machine away.
constexpr std::uint64_t kMaxClipSamples = 64ull << 20;

}  // namespace

// Each hash seeds the next, so the key depends on names, contents and their order; renaming a
// recipe is enough to change it.
std::uint64_t RecipeFolderKey(const std::filesystem::path& folder) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".json") files.push_back(it->path());
    if (ec) return 0;
    // Directory iteration has no specified order; without the sort the same folder could give
    // different keys.
    std::sort(files.begin(), files.end());
    std::uint64_t key = HashText("recipes");
    for (const std::filesystem::path& file : files) {
        key = HashText(file.filename().string(), key);
        // An unreadable file still changes the key, through a marker. Its length is given because
        // a plain C string would end at the leading zero byte.
        key = HashText(Resources::ReadFile(file.string()).value_or(std::string("\0unreadable", 11)), key);
    }
    return key;
}

BakedId ClipsId(const std::vector<SoundRecipe>& recipes, std::uint64_t recipesKey) {
    std::uint64_t key = recipesKey;
    // At one fixed sample rate, duration times channels ranks the clips by sample count: 0.5 s of
    // stereo counts as 1.0 and loses to 0.8 s of mono.
    const auto shortest = std::min_element(recipes.begin(), recipes.end(), [](const SoundRecipe& a, const SoundRecipe& b) {
        return a.duration * a.channels < b.duration * b.channels;
    });
    if (shortest != recipes.end()) {
        const AudioClip probe = Synth().render(*shortest);
        // Hashes the raw float bits, so even a last-bit change in this probe gives a new key.
        // Changes that only other recipes would show still need kSynthRevision raised.
        key = HashBytes({reinterpret_cast<const std::uint8_t*>(probe.samples.data()), probe.samples.size() * sizeof(float)}, key);
    }
    return {"sounds", kSynthRevision, key};
}

// Field order and widths must match the reads in ClipsFromPayload; change both together.
std::vector<std::uint8_t> ClipsPayload(const std::vector<AudioClip>& clips) {
    BakedWriter w;
    w.Put(static_cast<std::uint32_t>(clips.size()));
    for (const AudioClip& c : clips) {
        w.PutText(c.name);
        w.Put(static_cast<std::int32_t>(c.channels));
        w.Put(static_cast<std::uint64_t>(c.frames));
        w.Put(static_cast<std::uint8_t>(c.loop ? 1 : 0));
        // As the device plays them: 16 bits, so the file is half the size and reads in half the time.
        const std::vector<std::int16_t> pcm = toInt16(c, c.channels);
        w.Put(static_cast<std::uint64_t>(pcm.size()));
        w.PutBytes(pcm.data(), pcm.size() * sizeof(std::int16_t));
    }
    return std::move(w.bytes());
}

std::optional<std::vector<AudioClip>> ClipsFromPayload(std::span<const std::uint8_t> payload,
                                                       const std::vector<SoundRecipe>& recipes) {
    BakedReader r(payload);
    std::uint32_t count = 0;
    // Checked before the vector is sized, so a damaged count cannot cause a huge allocation.
    if (!r.Get(count) || count != recipes.size()) return std::nullopt;
    std::vector<AudioClip> clips(count);
    for (std::size_t i = 0; i < count; ++i) {
        AudioClip& c = clips[i];
        const AudioClip expected = Synth::describe(recipes[i]);
        std::int32_t channels = 0;
        std::uint64_t frames = 0, samples = 0;
        std::uint8_t loop = 0;
        if (!r.GetText(c.name) || !r.Get(channels) || !r.Get(frames) || !r.Get(loop) || !r.Get(samples))
            return std::nullopt;
        // The order matters: frames and channels must equal the recipe's before their product is
        // used, and the size cap is applied before anything is read or allocated by it.
        if (c.name != expected.name || channels != expected.channels || frames != expected.frames ||
            (loop != 0) != expected.loop || samples != frames * static_cast<std::uint64_t>(channels) ||
            samples > kMaxClipSamples)
            return std::nullopt;
        c.channels = channels;
        c.frames = static_cast<std::size_t>(frames);
        c.loop = loop != 0;
        const std::uint8_t* pcm = r.Take(static_cast<std::size_t>(samples) * sizeof(std::int16_t));
        if (!pcm) return std::nullopt;
        // Exactly the 16-bit values again once the device converts them back (toInt16).
        c.samples.resize(static_cast<std::size_t>(samples));
        for (std::size_t k = 0; k < c.samples.size(); ++k) {
            std::int16_t v;
            // Copied bytewise because the payload pointer need not be aligned for 16-bit access.
            std::memcpy(&v, pcm + 2 * k, sizeof v);
            c.samples[k] = static_cast<float>(v) * (1.0f / 32767.0f);
        }
    }
    // Bytes left over after the last clip also reject the payload.
    if (!r.Done()) return std::nullopt;
    return clips;
}

std::vector<AudioClip> BakedClips(const std::vector<SoundRecipe>& recipes, std::uint64_t recipesKey,
                                  const BakedPlaces& places, bool* loaded) {
    const BakedId id = ClipsId(recipes, recipesKey);
    if (const auto payload = FindBaked(places, kClipsFile, id)) {
        // A payload that fails to decode is treated like a missing one: control falls through to
        // synthesis.
        if (auto clips = ClipsFromPayload(payload->bytes, recipes)) {
            if (loaded) *loaded = true;
            return std::move(*clips);
        }
    }
    if (loaded) *loaded = false;
    std::vector<AudioClip> clips = Synth().renderAll(recipes);
    std::string error;
    // The rendered clips are returned whether or not storing them succeeds.
    if (!places.cache.empty()) StoreBaked(places.cache, kClipsFile, id, ClipsPayload(clips), error);
    return clips;
}

}  // namespace polyx
