/*
 * Finds a fuzz entry by exact match of its name, so a new entry needs its own line here.
 */
#include "fuzz_entries.h"

namespace polyx::fuzz {

Entry EntryNamed(std::string_view target) {
  if (target == "nrbf_save") return NrbfSaveOne;
  if (target == "level_file") return LevelFileOne;
  if (target == "prefs") return PrefsOne;
  if (target == "scene_loader") return SceneLoaderOne;
  if (target == "scenario") return ScenarioOne;
  return nullptr;
}

}  // namespace polyx::fuzz
