/*
 * Finds a text resource by its bare name and returns its whole content, or nothing when the name
 * is refused or the file cannot be opened, is not a regular file or is too large.
 */
#include "platform/storage/resources.h"

#include "platform/host/host.h"

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace polyx {

// The default is built from the member because the parameter has already been moved from; this
// needs assetsDir_ declared before levelsDir_.
Resources::Resources(std::string assetsDir, std::string levelsDir)
    : assetsDir_(std::move(assetsDir)), levelsDir_(levelsDir.empty() ? assetsDir_ + "/levels" : std::move(levelsDir)) {}

std::optional<std::string> Resources::ReadFile(const std::string& path, size_t maxBytes) {
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  // A file of exactly maxBytes is still read.
  if (static_cast<size_t>(st.st_size) > maxBytes) return std::nullopt;
  std::ifstream f(path, std::ios::binary);
  if (!f) return std::nullopt;
  std::ostringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

std::optional<std::string> Resources::LoadText(const std::string& name) const {
  if (name.empty() || name.size() > 64 || name.find('/') != std::string::npos || name.find('\\') != std::string::npos ||
      name.find("..") != std::string::npos)
    return std::nullopt;
  // Control characters too: a NUL would cut the path short and name another file.
  for (const char c : name)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return std::nullopt;
  // "level12" is looked up in the levels folder; "level" alone and "level2b" go to the text
  // folder.
  const bool level = name.rfind("level", 0) == 0 && name.size() > 5 &&
                     name.find_first_not_of("0123456789", 5) == std::string::npos;
  const std::string path = level ? levelsDir_ + "/" + name + ".txt" : assetsDir_ + "/text/" + name + ".txt";
  return ReadFile(path, 1u << 20);
}

std::string Resources::DefaultAssetsDir() { return host::DefaultAssetsDir(); }

}  // namespace polyx
