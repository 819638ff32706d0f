/*
 * Builds a whole WAV file in memory, header then samples, and puts it in place through a temporary
 * file. The put helpers append fields to the byte vector in file order, low byte first as the
 * format requires.
 */
#include "platform/audio/wav_writer.h"

#include <cstdint>
#include <fstream>
#include <vector>

namespace polyx {

namespace {

void put16(std::vector<char>& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

void put32(std::vector<char>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Copies exactly four characters, without the terminator, so shorter tags must be padded like "fmt
// ".
void putTag(std::vector<char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

} // namespace

bool writeWav(const AudioClip& clip, const std::filesystem::path& file, std::string& error) {
    if (!clip.hasPcm()) {
        error = "clip \"" + clip.name + "\" has no samples to write";
        return false;
    }
    const std::vector<std::int16_t> pcm = toInt16(clip, clip.channels);
    const auto dataBytes = static_cast<std::uint32_t>(pcm.size() * sizeof(std::int16_t));
    const auto channels = static_cast<std::uint16_t>(clip.channels);
    std::vector<char> bytes;
    bytes.reserve(44 + dataBytes);
    putTag(bytes, "RIFF");
    // Counts everything after this field. For 100 mono frames the data is 200 bytes, this size 236
    // and the file 244.
    put32(bytes, 36 + dataBytes);
    putTag(bytes, "WAVE");
    putTag(bytes, "fmt ");
    put32(bytes, 16);
    put16(bytes, 1); // integer PCM
    put16(bytes, channels);
    put32(bytes, kAudioSampleRate);
    // Bytes per second: 176400 for stereo, at two bytes per sample.
    put32(bytes, kAudioSampleRate * channels * 2u);
    put16(bytes, static_cast<std::uint16_t>(channels * 2u));
    put16(bytes, 16);
    putTag(bytes, "data");
    put32(bytes, dataBytes);
    // The cast keeps the bit pattern, so -1 is stored as ff ff.
    for (const std::int16_t s : pcm) put16(bytes, static_cast<std::uint16_t>(s));

    std::filesystem::path temporary = file;
    // Appended to the full name, which keeps the file in the target's directory, so the rename
    // need not cross file systems.
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // Pushes buffered bytes out so that the check below sees write errors as well as a failed
        // open. The stream then closes at the end of its block, before the rename.
        out.flush();
        if (!out) {
            error = temporary.string() + ": cannot write";
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
    if (ec) {
        error = file.string() + ": cannot replace: " + ec.message();
        // Reuses ec, which is fine only because its message has already been copied into `error`.
        std::filesystem::remove(temporary, ec);
        return false;
    }
    return true;
}

} // namespace polyx
