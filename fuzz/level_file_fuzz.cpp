// The level file reader: any text gives well-formed shapes within the limits, and what it gives
// is what the writer writes back.
#include "fuzz_check.h"
#include "fuzz_entries.h"
#include "levels/level_file.h"

#include <cmath>
#include <string>

namespace polyx::fuzz {

void LevelFileOne(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const LevelFile file = ReadLevelFile(text, "fuzz.txt");
  POLYX_FUZZ_CHECK(file.shapes.size() <= kMaxLevelShapes, "shape limit");
  POLYX_FUZZ_CHECK(file.errors.size() <= kMaxLevelFileErrors + 1, "error limit");
  for (const LevelShape& s : file.shapes) {
    POLYX_FUZZ_CHECK(s.kind >= 0 && s.kind < kKindCount, "kinds are kind indexes");
    POLYX_FUZZ_CHECK(std::isfinite(s.position.x) && std::isfinite(s.position.y) && std::isfinite(s.position.z),
                     "positions are finite");
  }
  for (std::size_t i = 0; i < file.errors.size(); ++i) {
    // Past the limit the last message only says that more were left out.
    if (i < kMaxLevelFileErrors) POLYX_FUZZ_CHECK(file.errors[i].find("fuzz.txt") != std::string::npos, "errors name the file");
    POLYX_FUZZ_CHECK(file.errors[i].find('\n') == std::string::npos, "an error is one line");
  }

  const std::string written = WriteLevelFile(file.shapes);
  const LevelFile back = ReadLevelFile(written, "again.txt");
  POLYX_FUZZ_CHECK(back.errors.empty(), "a written file reads without errors");
  POLYX_FUZZ_CHECK(back.shapes.size() == file.shapes.size(), "a written file keeps every shape");
  for (std::size_t i = 0; i < back.shapes.size(); ++i) {
    POLYX_FUZZ_CHECK(back.shapes[i].kind == file.shapes[i].kind, "a written file keeps the kinds");
    POLYX_FUZZ_CHECK(back.shapes[i].position == file.shapes[i].position, "a written file keeps the positions");
  }

  // The first line on its own, as the position reader sees it.
  const std::optional<glm::vec3> p = ParsePositionLine(text.substr(0, text.find('\n')));
  if (p) POLYX_FUZZ_CHECK(std::isfinite(p->x) && std::isfinite(p->y) && std::isfinite(p->z), "a read position is finite");
}

}  // namespace polyx::fuzz
