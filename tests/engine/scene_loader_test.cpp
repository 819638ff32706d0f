// Scene data: errors that name the object and field, the naming rule for references, explicit
// names in the data, templates.
#include "engine/engine_fixture.h"

#include "platform/scene/render_components.h"

namespace polyx::test {
namespace {

using SceneLoader = EngineTest;

// One single error must hold every part: an object named in one message and its field in another
// do not add up to a match.
bool AnyErrorHas(const std::vector<std::string>& errors, const std::vector<const char*>& parts) {
  for (const std::string& e : errors) {
    bool all = true;
    for (const char* p : parts) all = all && e.find(p) != std::string::npos;
    if (all) return true;
  }
  return false;
}

// One faulty scene. The fragments in mentions carry their own quote marks, so 'Ball' has to appear
// quoted in the message.
struct BadCase {
  const char* what;
  const char* objects;  // the "objects" list
  std::vector<const char*> mentions;
};

TEST_F(SceneLoader, BadDataGivesErrorsNamingTheObjectAndField) {
  const std::vector<BadCase> cases = {
      {"unknown type", R"([{"name": "Ghost", "components": [{"type": "Haunting"}]}])", {"'Ghost'", "Haunting"}},
      {"unknown field", R"([{"name": "Ball", "components": [{"type": "SphereCollider", "radios": 1}]}])", {"'Ball'", "'radios'"}},
      {"bad number", R"([{"name": "Ball", "components": [{"type": "SphereCollider", "radius": "big"}]}])", {"'Ball'", "'radius'"}},
      {"bad vector", R"([{"name": "Crate", "components": [{"type": "BoxCollider", "size": [1, 2]}]}])", {"'Crate'", "'size'"}},
      {"bad flag", R"([{"name": "Lamp", "components": [{"type": "Light", "shadows": "yes"}]}])", {"'Lamp'", "'shadows'"}},
      {"bad whole number", R"([{"name": "Cv", "components": [{"type": "Canvas", "sortOrder": 1.5}]}])", {"'Cv'", "'sortOrder'"}},
      {"bad colour", R"([{"name": "T", "components": [{"type": "Text", "colour": [1, 0]}]}])", {"'T'", "'colour'"}},
      {"bad enabled", R"([{"name": "E", "components": [{"type": "Probe", "enabled": "no"}]}])", {"'E'", "'enabled'"}},
      {"bad position", R"([{"name": "P", "position": [0, 1]}])", {"'P'", "position"}},
      {"unknown object key", R"([{"name": "K", "colour": [1, 1, 1]}])", {"'K'", "'colour'"}},
      {"reference of the wrong kind", R"([{"name": "R", "components": [{"type": "Probe", "partner": 3}]}])", {"'R'", "'partner'"}},
      {"reference to a missing object", R"([{"name": "M", "components": [{"type": "Probe", "partner": "Nobody"}]}])",
       {"'M'", "'partner'", "Nobody"}},
      {"missing template", R"([{"name": "Tp", "template": "Nope"}])", {"'Tp'", "Nope"}},
  };
  for (const BadCase& c : cases) {
    // World, data and error list are new for each case, so an error left by one case cannot
    // satisfy the next.
    World w;
    SceneData data;
    std::vector<std::string> errors;
    // The list is wrapped into a whole document, {"objects": [...]}. The name "bad.json" is a
    // label passed along with the text, and the loop below expects it in each error.
    EXPECT_FALSE(LoadSceneText(w, std::string(R"({"objects": )") + c.objects + "}", "bad.json", registry, data, errors))
        << c.what;
    // The list may be empty when this check fails, so front() is called only after testing for
    // that.
    EXPECT_TRUE(AnyErrorHas(errors, c.mentions)) << c.what << ": " << (errors.empty() ? "no error" : errors.front());
    for (const std::string& e : errors) EXPECT_NE(e.find("bad.json"), std::string::npos) << e;
  }
  // Text cut off inside the list fails as JSON before there is any object to name, so only the
  // label and the word JSON are expected.
  std::vector<std::string> errors;
  SceneData data;
  World w;
  EXPECT_FALSE(LoadSceneText(w, "{\"objects\": [", "broken.json", registry, data, errors));
  EXPECT_TRUE(AnyErrorHas(errors, {"broken.json", "JSON"}));
}

TEST_F(SceneLoader, GoodDataLoadsWithoutErrors) {
  // Every key a component accepts, "enabled" included, is no error.
  const auto errors = LoadWithErrors(R"({"objects": [
    {"name": "Wall", "tag": "frame", "active": true, "position": [0, 1, 2], "rotation": [0, 90, 0], "scale": [1, 2, 3],
     "components": [{"type": "BoxCollider", "enabled": false, "size": [1, 2, 3], "friction": 0.2},
                    {"type": "Probe", "enabled": true, "label": "wall"}]}
  ]})");
  // The message after << is evaluated only when the check fails, and then the list has an entry,
  // so front() is not called on an empty vector.
  EXPECT_TRUE(errors.empty()) << errors.front();
  // The data switches the collider off, which shows that the value is applied and not merely
  // accepted as a known key.
  EXPECT_FALSE(Comp<Collider>("Wall")->enabled());
  EXPECT_EQ(Obj("Wall")->tag(), "frame");
  EXPECT_NEAR(Comp<Collider>("Wall")->size.y, 2.f, 1e-6f);
}

// Owner's Probe names no references in the data, so its fields are bound by their own names:
// partner to the object "partner", the array slot to slot_0, slot_1 and so on.
TEST_F(SceneLoader, NamingRuleBindsFieldsAndArrays) {
  Start(R"({"objects": [
    {"name": "Owner", "components": [{"type": "Probe"}]},
    {"name": "partner"},
    {"name": "slot_0"}, {"name": "slot_1", "active": false}, {"name": "slot_2"}, {"name": "slot_4"},
    {"name": "body", "components": [{"type": "Rigidbody"}]}
  ]})");
  Probe* p = P("Owner");
  EXPECT_EQ(p->partner, Obj("partner"));
  // slot_3 does not exist, so the search ends there and slot_4 stays out although it is in the
  // scene.
  ASSERT_EQ(p->slot.size(), 3u) << "up to the first missing index";
  EXPECT_EQ(p->slot[0], Obj("slot_0"));
  EXPECT_EQ(p->slot[1], Obj("slot_1")) << "inactive objects bind too";
  EXPECT_EQ(p->slot[2], Obj("slot_2"));
  // A field that holds a component gets the component found on the object of that name, not the
  // object.
  EXPECT_EQ(p->body, Obj("body")->GetComponent<Rigidbody>());
}

// Objects called partner, slot_0 and body are present on purpose: the naming rule would find a
// match for each field, so a pass proves that the data's names win.
TEST_F(SceneLoader, ExplicitNamesInTheDataOverrideTheNamingRule) {
  Start(R"({"objects": [
    {"name": "Owner", "components": [{"type": "Probe", "partner": "other", "slot": ["b", "a"], "body": "heavy"}]},
    {"name": "partner"}, {"name": "other"}, {"name": "a"}, {"name": "b"}, {"name": "slot_0"},
    {"name": "body", "components": [{"type": "Rigidbody"}]},
    {"name": "heavy", "components": [{"type": "Rigidbody", "mass": 5}]}
  ]})");
  Probe* p = P("Owner");
  EXPECT_EQ(p->partner, Obj("other"));
  // The order is the one written in the data, b before a, and slot_0 is not added to the explicit
  // list.
  EXPECT_EQ(p->slot, (std::vector<GameObject*>{Obj("b"), Obj("a")}));
  EXPECT_EQ(p->body, Obj("heavy")->GetComponent<Rigidbody>());
}

// Tag and collider come from the template, while name and position come from the object's own
// entry.
TEST_F(SceneLoader, ObjectsMayUseTemplatesWithOverrides) {
  Start(R"({
    "templates": {"Cube": {"name": "Cube", "tag": "gemCube", "components": [{"type": "BoxCollider"}]}},
    "objects": [{"template": "Cube", "name": "Cube_0", "position": [1, 0.5, 0]}]
  })");
  GameObject* c = Obj("Cube_0");
  EXPECT_EQ(c->tag(), "gemCube");
  EXPECT_NEAR(c->position().x, 1.f, 1e-6f);
  EXPECT_NE(c->GetComponent<Collider>(), nullptr);
  EXPECT_EQ(world.FindAny("Cube"), nullptr) << "a template is no object until made";
}

// The same angles reach three objects by three routes, with Turned as the measure for the other
// two. The clip's two keys are equal, so the sampled moment does not matter.
TEST_F(SceneLoader, RotationsInTheDataTurnAsRotateDoes) {
  // Angles in the data, in animation keys and in Rotate mean the same turn: z, then x, then y.
  Start(R"({
    "animations": {"clips": {"turn": {"length": 1, "tracks": [{"property": "rotation", "keys": [[0, 30, 45, 60], [1, 30, 45, 60]]}]}},
                   "controllers": {"Turn": {"states": [{"name": "turn"}]}}},
    "objects": [{"name": "Data", "rotation": [30, 45, 60]},
                {"name": "Animated", "components": [{"type": "Animator", "controller": "Turn"}]},
                {"name": "Turned"}]})");
  // Turned has no rotation in the data, so what it holds after this call is the turn made by
  // Rotate alone.
  Obj("Turned")->Rotate({30, 45, 60});
  const glm::quat want = Obj("Turned")->rotation();
  for (const char* name : {"Data", "Animated"}) {
    const glm::quat got = Obj(name)->rotation();
    // A quaternion and its negative are the same rotation, so the dot product of two equal turns
    // may be 1 or -1; abs accepts both.
    EXPECT_NEAR(std::abs(glm::dot(got, want)), 1.f, 1e-5f) << name;
  }
  // The turn about z comes first: the object's up leans sideways before it is tipped and turned.
  const glm::vec3 up = want * glm::vec3(0, 1, 0);
  // Quaternion products apply from right to left: 60 degrees about z, then 30 about x, then 45
  // about y. Up goes from (0, 1, 0) to (-0.87, 0.5, 0), then (-0.87, 0.43, 0.25), and ends near
  // (-0.44, 0.43, 0.79).
  const glm::quat zxy = glm::angleAxis(glm::radians(45.f), glm::vec3(0, 1, 0)) *
                        glm::angleAxis(glm::radians(30.f), glm::vec3(1, 0, 0)) *
                        glm::angleAxis(glm::radians(60.f), glm::vec3(0, 0, 1));
  const glm::vec3 expect = zxy * glm::vec3(0, 1, 0);
  EXPECT_NEAR(glm::length(up - expect), 0.f, 1e-5f);
}

TEST_F(SceneLoader, ChildrenAndInactiveObjectsKeepTheirPlace) {
  Start(R"({"objects": [
    {"name": "Panel", "active": false, "position": [1, 0, 0],
     "children": [{"name": "Title", "position": [0, 2, 0]}, {"name": "Body"}]}
  ]})");
  GameObject* panel = Obj("Panel");
  ASSERT_EQ(panel->children().size(), 2u);
  // Children keep the order they have in the data.
  EXPECT_EQ(panel->children()[0]->name(), "Title");
  EXPECT_FALSE(panel->activeSelf());
  // The child's own flag stays true under an inactive parent; only the state that takes the
  // parents into account turns false.
  EXPECT_TRUE(Obj("Title")->activeSelf());
  EXPECT_FALSE(Obj("Title")->activeInHierarchy());
  // position() includes the parent's offset even while the parent is inactive: 1 from Panel plus 0
  // from Title.
  EXPECT_NEAR(Obj("Title")->position().x, 1.f, 1e-6f);
  EXPECT_EQ(world.Find("Title"), nullptr) << "Find sees active objects only";
}

}  // namespace
}  // namespace polyx::test
