#pragma once
// Text resources by name ("level001" is levels/level001.txt) and the game's data folders.
#include <optional>
#include <string>

namespace polyx {

class Resources {
 public:
  /// `assetsDir`: the shipped assets; `levelsDir`: where level files are read (empty: assets/levels).
  Resources(std::string assetsDir, std::string levelsDir = {});

  /// The text of resource `name`, or nothing when it does not exist or cannot be read. Level
  /// resources ("level" + digits) come from the levels folder. Names are plain words: anything
  /// with a path separator, "..", a control character, or longer than 64 characters, is refused.
  std::optional<std::string> LoadText(const std::string& name) const;
  const std::string& assetsDir() const { return assetsDir_; }
  const std::string& levelsDir() const { return levelsDir_; }
  /// A path inside the assets folder.
  std::string AssetPath(const std::string& relative) const { return assetsDir_ + "/" + relative; }

  /// Reads a whole file (at most `maxBytes`); nothing when missing, unreadable or too large.
  static std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes = 16u << 20);
  /// The shipped assets folder: $POLYX_ASSETS, else next to the executable, else the source tree's.
  static std::string DefaultAssetsDir();

 private:
  std::string assetsDir_;
  std::string levelsDir_;
};

}  // namespace polyx
