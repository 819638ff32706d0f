/*
 * Reads single pixels of a bottom-up RGBA buffer and writes such a buffer as a PNG by checking its
 * size, flipping its rows into a copy, encoding that to a side file and renaming it over the
 * target.
 */
#include "platform/window/image.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cstdio>

namespace polyx {

glm::u8vec4 Image::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return glm::u8vec4(0);
    // In an image 10 pixels wide, (3, 2) starts at byte (2 * 10 + 3) * 4 = 92. Widening y first
    // keeps the product out of int.
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4;
    return glm::u8vec4(rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]);
}

bool SavePng(const Image& image, const std::string& path, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4)
        return fail("image is empty or its size does not match its pixels");
    if (path.empty()) return fail("no file name given");
    const int stride = image.width * 4;
    std::vector<std::uint8_t> topFirst(image.rgba.size());
    // With a height of 3, output row 0 comes from source row 2 and row 2 from row 0.
    for (int y = 0; y < image.height; ++y)
        std::copy_n(image.rgba.data() + static_cast<std::size_t>(image.height - 1 - y) * stride, stride,
                    topFirst.data() + static_cast<std::size_t>(y) * stride);
    const std::string temporary = path + ".part";
    if (!stbi_write_png(temporary.c_str(), image.width, image.height, 4, topFirst.data(), stride)) {
        std::remove(temporary.c_str());
        return fail("cannot write " + temporary);
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        std::remove(temporary.c_str());
        return fail("cannot rename " + temporary + " to " + path);
    }
    return true;
}

}  // namespace polyx
