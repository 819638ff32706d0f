// The stored-preference reader: any text gives valid keys only, reasons for the rest, and a
// store that reads back the same once written out as the game writes it.
#include "fuzz_check.h"
#include "fuzz_entries.h"
#include "platform/storage/prefs.h"

#include <sstream>
#include <string>

namespace polyx::fuzz {

void PrefsOne(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::map<std::string, int> values;
  std::string errors;
  Prefs::Parse(text, values, &errors);
  POLYX_FUZZ_CHECK(values.size() <= 10001, "the key bound holds");
  for (const auto& [key, value] : values) POLYX_FUZZ_CHECK(Prefs::ValidKey(key), "only valid keys are kept");
  std::istringstream lines(errors);
  std::string line;
  while (std::getline(lines, line))
    POLYX_FUZZ_CHECK(line.rfind("line ", 0) == 0 || line == "too many keys", "each reason names its line");

  // Written as Prefs::Flush writes it, the store reads back unchanged.
  std::string written;
  for (const auto& [key, value] : values) written += key + "=" + std::to_string(value) + "\n";
  std::map<std::string, int> back;
  std::string backErrors;
  Prefs::Parse(written, back, &backErrors);
  POLYX_FUZZ_CHECK(backErrors.empty(), "a written store reads without errors");
  POLYX_FUZZ_CHECK(back == values, "a written store reads back the same");
}

}  // namespace polyx::fuzz
