/*
 * Gives engine tests a world to run and a record of what happened in it. The world calls Probe's
 * lifecycle methods, which append "label.Event" entries to the one list behind Trace(), and tests
 * read order and counts back from that list. A method with a hook writes its entry first and then
 * runs the hook, so whatever the hook causes is traced after it.
 */
#include "engine/engine_fixture.h"

namespace polyx::test {

std::vector<std::string>& Trace() {
  static std::vector<std::string> t;
  return t;
}

// A missing entry gives -1, which is below any real index, so a less-than check on order needs a
// count beside it to show that the earlier event happened.
int TraceIndex(const std::string& entry) {
  const auto& t = Trace();
  auto it = std::find(t.begin(), t.end(), entry);
  return it == t.end() ? -1 : static_cast<int>(it - t.begin());
}

int TraceCount(const std::string& entry) {
  return static_cast<int>(std::count(Trace().begin(), Trace().end(), entry));
}

const HandlerTable<Probe> Probe::kHandlers{
    {"Ping", Handler(&Probe::Ping)},
    {"SetNumber", Handler(&Probe::SetNumber)},
    {"OnText", Handler(&Probe::OnText)},
    {"OnToggle", Handler(&Probe::OnToggle)},
};

void Probe::Reflect(FieldVisitor& v) {
  v.Field("label", label);
  v.Field("traceFrames", traceFrames);
  v.Field("number", number);
  v.Ref("partner", partner);
  v.RefArray("slot", slot);
  v.Ref("body", body);
}

void Probe::Note(const std::string& what) const { Trace().push_back(label + "." + what); }

void Probe::Awake() {
  // Sampled ahead of the hook, so it tells whether the reference was bound before Awake began.
  partnerBoundAtAwake = partner != nullptr;
  Note("Awake");
  if (onAwake) onAwake(*this);
}
void Probe::OnEnable() { Note("OnEnable"); }
void Probe::Start() {
  Note("Start");
  if (onStart) onStart(*this);
}
void Probe::Update() {
  if (traceFrames) Note("Update");
  if (onUpdate) onUpdate(*this);
}
void Probe::LateUpdate() {
  if (traceFrames) Note("LateUpdate");
  if (onLateUpdate) onLateUpdate(*this);
}
void Probe::OnDisable() { Note("OnDisable"); }
void Probe::OnDestroy() { Note("OnDestroy"); }
void Probe::OnCollisionEnter(const Collision& c) {
  contacts.push_back(c);
  Note("Collision:" + (c.gameObject ? c.gameObject->name() : std::string("null")));
  if (onCollision) onCollision(*this, c);
}
bool Probe::Invoke(std::string_view name, const Value& arg) { return kHandlers.Call(*this, name, arg); }

void Probe::Ping() {
  ++pings;
  Note("Ping");
}
void Probe::SetNumber(int n) { number = n; }
void Probe::OnText(const std::string& s) { text = s; }
void Probe::OnToggle(bool on) { toggles.push_back(on); }

// The world is handed the addresses of prefs, resources and audio. The class declares them before
// world, so they are destroyed after it; keep that order.
EngineTest::EngineTest()
    : resources(Resources::DefaultAssetsDir()), audio(std::make_unique<NullAudioBackend>()) {
  world.SetPrefs(&prefs);
  world.SetResources(&resources);
  world.SetAudio(&audio);
  world.log().SetPrintLevel(Log::Level::Error);
  // Both registrations must precede a load, which resolves the "type" names of a scene through
  // this registry.
  RegisterPlatformComponents(registry);
  registry.Register<Probe>("Probe");
}

void EngineTest::Load(const std::string& json) {
  const std::vector<std::string> errors = LoadWithErrors(json);
  for (const std::string& e : errors) ADD_FAILURE() << "scene error: " << e;
}

std::vector<std::string> EngineTest::LoadWithErrors(const std::string& json) {
  std::vector<std::string> errors;
  LoadSceneText(world, json, "test.json", registry, scene, errors);
  return errors;
}

void EngineTest::Frames(int n, float dt) {
  for (int i = 0; i < n; ++i) world.Frame(dt, dt);
}

GameObject* EngineTest::Obj(const std::string& name) const {
  GameObject* o = world.FindAny(name);
  EXPECT_NE(o, nullptr) << "no object " << name;
  return o;
}

}  // namespace polyx::test
