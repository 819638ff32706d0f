/*
 * Checks that a shape name is recognised by its first three letters, and that the tables of names,
 * prefixes and tags, all indexed by kind, agree with each other.
 */
#include "levels/kind.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace polyx {
namespace {

TEST(Kind, NamesMapToTheirKind) {
  // Whatever follows the third letter is ignored, even a carriage return. A leading space, a
  // different case or fewer than three letters gives no kind.
  const std::pair<const char*, std::optional<int>> cases[] = {
      {"Cub", kKindCube},          {"Cube", kKindCube},          {"Con", kKindCone},
      {"Sphere", kKindSphere},     {"Cylinder", kKindCylinder},  {"Capsule", kKindCapsule},
      {"Diamond(Clone)", kKindDiamond},
      {"", std::nullopt},          {"Cu", std::nullopt},         {"cube", std::nullopt},
      {"CUBE", std::nullopt},      {" Cube", std::nullopt},      {"Cap\r", kKindCapsule},
      {"Xyz", std::nullopt},
  };
  for (const auto& [name, kind] : cases) EXPECT_EQ(KindOfName(name), kind) << '"' << name << '"';
}

TEST(Kind, TemplatesPrefixesAndTagsAgree) {
  std::set<std::string_view> tags;
  for (int k = 0; k < kKindCount; ++k) {
    SCOPED_TRACE(k);
    const auto index = static_cast<std::size_t>(k);
    EXPECT_EQ(kKindTemplateNames[index].substr(0, 3), kKindPrefixes[index]);
    EXPECT_EQ(KindOfName(kKindTemplateNames[index]), k);
    EXPECT_EQ(kKindTags[index], "gem" + std::string(kKindTemplateNames[index]));
    tags.insert(kKindTags[index]);
  }
  // Tags are built from the names, so six distinct tags also mean six distinct names.
  EXPECT_EQ(tags.size(), static_cast<std::size_t>(kKindCount));
}

}  // namespace
}  // namespace polyx
