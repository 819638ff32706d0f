#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/sound_recipe.h"

namespace polyx {

/// Reads sound recipes, the JSON files in assets/sounds/ that describe every clip of the game.
/// Unknown fields, out-of-range values and music that does not fill its bars are errors, so a
/// typo in a recipe is reported rather than silently ignored. Safe to call from any thread.
class RecipeReader {
public:
    /// Parses one recipe from JSON text. On failure returns nothing and sets `error` to a
    /// message naming the offending field, e.g. "voices[1].envelope.attack: must be >= 0".
    static std::optional<SoundRecipe> parse(std::string_view jsonText, std::string& error);

    /// Reads and parses one recipe file (at most 1 MiB). The error message starts with the
    /// file name.
    static std::optional<SoundRecipe> readFile(const std::filesystem::path& file, std::string& error);

    /// Reads every "*.json" file of a folder, in file-name order. Each recipe's name must equal
    /// its file name without ".json", and names are therefore unique. Fails on the first bad file
    /// or when the folder holds no recipe.
    static std::optional<std::vector<SoundRecipe>> readFolder(const std::filesystem::path& folder,
                                                              std::string& error);
};

} // namespace polyx
