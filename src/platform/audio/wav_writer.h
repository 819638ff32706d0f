#pragma once

#include <filesystem>
#include <string>

#include "platform/audio/audio_clip.h"

namespace polyx {

/// Writes a clip as a 16-bit PCM WAV file at 44100 Hz with the clip's channels, so it can be
/// heard and measured outside the game. Writes to a temporary file beside `file` and renames
/// it into place, so a failed write never leaves half a file or spoils an existing one.
/// Returns false with `error` set when the clip has no samples or the file cannot be written.
bool writeWav(const AudioClip& clip, const std::filesystem::path& file, std::string& error);

} // namespace polyx
