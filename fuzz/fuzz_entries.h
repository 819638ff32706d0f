#pragma once
// The fuzz entries: one function per outside-input reader of the game. Each takes any bytes,
// feeds them to the reader as the game would, and checks the reader's promises about the answer
// (stopping the process through POLYX_FUZZ_CHECK when one is broken). The same functions run
// under libFuzzer in the fuzz build and over the kept inputs in the regression test.
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace polyx::fuzz {

/// An entry: runs one input to the end. Never throws.
using Entry = void (*)(const std::uint8_t* data, std::size_t size);

/// The save files' MS-NRBF reader, with the score and the counter layouts.
void NrbfSaveOne(const std::uint8_t* data, std::size_t size);
/// The level file reader.
void LevelFileOne(const std::uint8_t* data, std::size_t size);
/// The stored-preference file reader.
void PrefsOne(const std::uint8_t* data, std::size_t size);
/// The scene data loader, then the world's start and two frames.
void SceneLoaderOne(const std::uint8_t* data, std::size_t size);
/// The scenario script on a fresh headless app, one command a line.
void ScenarioOne(const std::uint8_t* data, std::size_t size);

/// The entry of a target by its folder name under fuzz/corpus and fuzz/regressions (null: none).
Entry EntryNamed(std::string_view target);

}  // namespace polyx::fuzz
