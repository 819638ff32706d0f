#pragma once
// The synthesised clips of the game, kept as one baked file (see baked_file.h) so a start reads
// them instead of synthesising a minute of sound again. The key hashes every recipe file, so an
// edited recipe makes them again; the format version must be raised whenever the synthesiser's
// output changes.

#include "platform/audio/audio_clip.h"
#include "platform/audio/sound_recipe.h"
#include "platform/storage/baked_file.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <vector>

namespace polyx {

/// The name of the clips' baked file.
inline constexpr const char* kClipsFile = "sounds.bin";

/// A hash of the name and bytes of every "*.json" file of `folder`, in file-name order (the
/// order RecipeReader::readFolder reads them in); 0 when the folder cannot be listed.
std::uint64_t RecipeFolderKey(const std::filesystem::path& folder);

/// What the clips' baked file made from `recipes`, read from a folder of key `recipesKey`, is.
/// Its key also holds a hash of the shortest recipe synthesised afresh (a fraction of a
/// millisecond), so a change to the synthesiser that alters it makes the file stale by itself.
BakedId ClipsId(const std::vector<SoundRecipe>& recipes, std::uint64_t recipesKey);

/// The clips as a baked file's payload. Samples are kept as the 16-bit values the device plays
/// (toInt16 in the clip's own layout), so a clip read back plays on the stereo device exactly
/// what the synthesised one would, sample for sample (only a stereo-to-mono mix-down would
/// round differently).
std::vector<std::uint8_t> ClipsPayload(const std::vector<AudioClip>& clips);
/// The clips of a payload, or nothing when it is damaged or does not hold exactly the clips of
/// `recipes` (same names, layouts and lengths, in order).
std::optional<std::vector<AudioClip>> ClipsFromPayload(std::span<const std::uint8_t> payload,
                                                       const std::vector<SoundRecipe>& recipes);

/// The clips of `recipes` (read from a folder of key `recipesKey`): from the first of `places`
/// that holds them, else synthesised on every core and stored in places.cache when it is set.
/// `loaded`, when given, tells which it was.
std::vector<AudioClip> BakedClips(const std::vector<SoundRecipe>& recipes, std::uint64_t recipesKey,
                                  const BakedPlaces& places, bool* loaded = nullptr);

}  // namespace polyx
