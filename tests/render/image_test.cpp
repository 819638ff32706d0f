// Screenshots: pixel addressing with the origin at the lower left, and PNG files that read back.

#include "platform/window/image.h"
#include "render/display_guard.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdio>
#include <fstream>

namespace polyx {
namespace {

// Red encodes the column and green the row, so a flipped or shifted picture shows in the values.
// Rows are appended from y = 0, the bottom one. Bytes hold the values without wrapping up to x =
// 25 and y = 12.
Image Gradient(int w, int h) {
    Image image;
    image.width = w;
    image.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (const int v : {x * 10, y * 20, 77, 255}) image.rgba.push_back(static_cast<std::uint8_t>(v));
    return image;
}

TEST(Screenshot, PngReadsBackTopRowFirst) {
    const Image image = Gradient(7, 5);
    EXPECT_EQ(image.At(3, 4), glm::u8vec4(30, 80, 77, 255));
    // Column 7 is one past the last; unchecked indexing would return the first pixel of the next
    // row instead.
    EXPECT_EQ(image.At(7, 0), glm::u8vec4(0)) << "outside";
    const std::string path = testing::BinaryFolder() + "image_test.png";
    std::string error;
    ASSERT_TRUE(SavePng(image, path, &error)) << error;
    int w = 0, h = 0, n = 0;
    // Asking for four channels makes the offsets below hold whatever channel count the file
    // stores.
    unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
    ASSERT_NE(px, nullptr);
    EXPECT_EQ(w, 7);
    EXPECT_EQ(h, 5);
    // The file's first row is the image's top row (y = 4).
    EXPECT_EQ(px[0 * 4 + 1], 80);
    // File row 4 is image row y = 0, so column 3 has red 3 * 10 = 30 and green 0.
    EXPECT_EQ(px[(4 * 7 + 3) * 4 + 0], 30);
    EXPECT_EQ(px[(4 * 7 + 3) * 4 + 1], 0);
    stbi_image_free(px);
    std::remove(path.c_str());
}

TEST(Screenshot, BadTargetsFailWithAReasonAndLeaveNothing) {
    std::string error;
    EXPECT_FALSE(SavePng(Gradient(2, 2), "/nonexistent-folder/shot.png", &error));
    EXPECT_NE(error.find("/nonexistent-folder/shot.png"), std::string::npos) << error;
    EXPECT_FALSE(std::ifstream("/nonexistent-folder/shot.png.part").good());
    Image broken = Gradient(2, 2);
    // Three columns by two rows need 24 bytes, but the vector still holds 16.
    broken.width = 3;
    EXPECT_FALSE(SavePng(broken, testing::BinaryFolder() + "broken.png", &error));
    EXPECT_FALSE(std::ifstream(testing::BinaryFolder() + "broken.png").good());
    EXPECT_FALSE(SavePng(Gradient(2, 2), "", &error));
}

}  // namespace
}  // namespace polyx
