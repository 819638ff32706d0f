#pragma once
// A captured frame: RGBA pixels with the origin at the lower left, like the screen coordinates
// of the game, and a PNG writer for screenshots.

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace polyx {

struct Image {
    int width = 0;                    ///< >= 0
    int height = 0;                   ///< >= 0
    std::vector<std::uint8_t> rgba;   ///< width * height * 4 bytes, bottom row first

    /// The pixel at (x, y), origin lower left; (0, 0, 0, 0) outside the image.
    glm::u8vec4 At(int x, int y) const;
};

/// Writes `image` as an 8-bit RGBA PNG at `path` (top row first, as PNG viewers expect). Writes
/// to a temporary file beside it and renames, so an existing file is never left half written.
/// Returns false, with a reason in `error` when given, if it cannot be written.
bool SavePng(const Image& image, const std::string& path, std::string* error = nullptr);

}  // namespace polyx
