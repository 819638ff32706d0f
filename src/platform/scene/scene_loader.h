#pragma once
// Scene data: objects, templates, animations and materials as JSON in assets/scene/. Components
// are made by type name; their fields are set from the data and their references bound by the
// naming rule (a field refers to the object named exactly as the field, FIELD_i for arrays).
#include "platform/anim/animator.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace polyx {

class World;
class Component;
class GameObject;

/// Makes components by their type name. The platform registers its own; the game adds its.
class ComponentRegistry {
 public:
  using Factory = std::function<std::unique_ptr<Component>()>;
  template <class T>
  void Register(const std::string& name) { factories_[name] = [] { return std::make_unique<T>(); }; }
  /// Null when the type is unknown.
  std::unique_ptr<Component> Make(const std::string& name) const;
  bool Has(const std::string& name) const { return factories_.count(name) != 0; }

 private:
  std::map<std::string, Factory> factories_;
};

/// Registers every component type of the engine layer.
void RegisterPlatformComponents(ComponentRegistry& r);

/// The loaded scene data that outlives loading: templates for Instantiate, animations,
/// materials and sprite names for the renderer.
struct SceneData {
  nlohmann::json templates = nlohmann::json::object();   ///< template name -> object spec
  std::shared_ptr<AnimationLibrary> animations = std::make_shared<AnimationLibrary>();
  nlohmann::json materials = nlohmann::json::array();    ///< material specs, by "name"
  nlohmann::json settings = nlohmann::json::object();    ///< free-form settings blocks
};

/// Loads every *.json file of `folder` (in name order) into `world`: objects in data order,
/// templates registered with the world. Returns false with one line per problem in `errors`
/// (unknown type, bad field value, unknown field, malformed file); what could be loaded stays.
bool LoadSceneFolder(World& world, const std::string& folder, const ComponentRegistry& registry,
                     SceneData& data, std::vector<std::string>& errors);

/// The same from JSON text already in memory (tests, fuzzing). `source` names it in errors.
bool LoadSceneText(World& world, const std::string& text, const std::string& source,
                   const ComponentRegistry& registry, SceneData& data, std::vector<std::string>& errors);

}  // namespace polyx
