/*
 * Writes clips with writeWav and reads the bytes back to check the header, the samples and the
 * handling of failures. The file is decoded by two small little-endian readers here, so the check
 * does not lean on the writer's own code. Tests that write use a scratch folder made afresh by the
 * fixture. The last test is an export tool that skips itself unless an environment variable names
 * a folder.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/audio/recipe_reader.h"
#include "platform/audio/synth.h"
#include "platform/audio/wav_writer.h"

namespace polyx {
namespace {

// Little-endian: starts at the highest byte and shifts down to the lowest. The cast to unsigned
// char matters because a plain char of 0x80 or more may be negative and would fill the upper bits
// with ones. The caller makes sure that four bytes exist at the offset.
std::uint32_t read32(const std::vector<char>& b, std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]);
    return v;
}

// The bytes 44 AC in hex, for example, give AC44, which is 44100.
std::uint16_t read16(const std::vector<char>& b, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

class WavFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("polyx_wav_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Removes leftovers of an earlier run, since the folder's name is the same each time.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::filesystem::path folder_;
};

TEST_F(WavFile, HoldsAPlainPcmHeaderAndTheSamples) {
    AudioClip clip;
    clip.name = "two";
    clip.channels = 2;
    clip.frames = 2;
    clip.samples = {0.5f, -0.5f, 1.0f, 0.0f};
    std::string error;
    const auto file = folder_ / "two.wav";
    ASSERT_TRUE(writeWav(clip, file, error)) << error;
    std::ifstream in(file, std::ios::binary);
    // The extra parentheses round the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A 44-byte header, then 2 frames × 2 channels × 2 bytes = 8 bytes of samples.
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(std::string(b.data(), 4), "RIFF");
    // The RIFF size leaves out the 8 bytes of its own tag and size field, so it is 44 for this
    // 52-byte file.
    EXPECT_EQ(read32(b, 4), 44u + 8u - 8u);
    EXPECT_EQ(std::string(b.data() + 8, 8), "WAVEfmt ");
    EXPECT_EQ(read16(b, 20), 1u) << "integer PCM";
    EXPECT_EQ(read16(b, 22), 2u);
    EXPECT_EQ(read32(b, 24), 44100u);
    // Bytes per second: each frame is 2 channels × 2 bytes = 4, the block size checked next.
    EXPECT_EQ(read32(b, 28), 44100u * 4u);
    EXPECT_EQ(read16(b, 32), 4u);
    EXPECT_EQ(read16(b, 34), 16u);
    EXPECT_EQ(std::string(b.data() + 36, 4), "data");
    EXPECT_EQ(read32(b, 40), 8u);
    // Samples follow the header interleaved, the left one of the first frame first. Values are
    // scaled by 32767 and rounded, so 0.5 becomes 16384.
    EXPECT_EQ(static_cast<std::int16_t>(read16(b, 44)), 16384);
    EXPECT_EQ(static_cast<std::int16_t>(read16(b, 46)), -16384);
    EXPECT_EQ(static_cast<std::int16_t>(read16(b, 48)), 32767);
    // No temporary file may stay beside the finished one after a successful write.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "two.wav.part"));
}

TEST_F(WavFile, RefusesTimingOnlyClipsAndUnwritablePlacesLeavingOldFilesAlone) {
    const auto file = folder_ / "keep.wav";
    std::ofstream(file) << "old";
    std::string error;
    AudioClip timing;
    timing.name = "t";
    timing.frames = 10;
    EXPECT_FALSE(writeWav(timing, file, error));
    EXPECT_NE(error.find("no samples"), std::string::npos) << error;
    // Still the three bytes of the old text: a refused clip must not truncate or replace the file
    // already there.
    EXPECT_EQ(std::filesystem::file_size(file), 3u);

    // Given samples this time, so the missing folder is the only thing left to fail on.
    AudioClip clip = timing;
    clip.samples.assign(10, 0.1f);
    EXPECT_FALSE(writeWav(clip, folder_ / "missing" / "x.wav", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
}

// Export mode for listening and for `sox --i` / `sox FILE -n stat`: with POLYX_WAV_OUT set to a
// folder, writes every shipped clip there as NAME.wav.
TEST(WavExport, WritesEveryShippedClipWhenAsked) {
    const char* out = std::getenv("POLYX_WAV_OUT");
    if (out == nullptr || *out == '\0') GTEST_SKIP() << "set POLYX_WAV_OUT=<folder> to write every clip as WAV";
    const std::filesystem::path folder(out);
    // The folder has to exist already, as the export does not create it. A mistyped path fails
    // here, before the slower rendering.
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder << " is not a folder";
    std::string error;
    // POLYX_SOURCE_ASSETS is a macro supplied by the build, so the recipes are read from the
    // source tree and not from the working directory.
    const auto recipes = RecipeReader::readFolder(std::filesystem::path(POLYX_SOURCE_ASSETS) / "sounds", error);
    ASSERT_TRUE(recipes) << error;
    const std::vector<AudioClip> clips = Synth().renderAll(*recipes);
    for (const AudioClip& clip : clips) {
        // Clip names are letters, digits and '_' (the reader insists), so this stays inside the folder.
        EXPECT_TRUE(writeWav(clip, folder / (clip.name + ".wav"), error)) << error;
        const ClipLevels levels = measureLevels(clip);
        std::printf("%-16s %6.2f s  %d ch  peak %6.2f dBFS  rms %6.2f dBFS  dc %.5f\n", clip.name.c_str(),
                    clip.durationSeconds(), clip.channels, amplitudeToDb(levels.peak), amplitudeToDb(levels.rms),
                    levels.dcOffset);
    }
}

} // namespace
} // namespace polyx
