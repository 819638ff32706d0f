/*
 * Turns JSON scene documents into objects, components, animations, materials and settings.
 * LoadDocs parses the texts, collects all templates, builds the objects and only then binds
 * references, since one may name an object from a later document. Components are thus reflected
 * twice: ValueSetter fills plain fields during the build, and RefBinder fills references in
 * Builder::Bind. Pending binds point into the JSON, so it must live until Bind has run. Problems
 * go to an error list and loading continues where it can. The template factory installed at the
 * end builds and binds later instances the same way.
 */
#include "platform/scene/scene_loader.h"

#include "platform/core/field_visitor.h"
#include "platform/core/world.h"
#include "platform/scene/audio_source.h"
#include "platform/scene/collider.h"
#include "platform/scene/render_components.h"
#include "platform/scene/rigidbody.h"
#include "platform/storage/resources.h"
#include "platform/ui/widgets.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>

namespace polyx {

using nlohmann::json;

std::unique_ptr<Component> ComponentRegistry::Make(const std::string& name) const {
  auto it = factories_.find(name);
  return it == factories_.end() ? nullptr : it->second();
}

// The strings are the "type" values of scene data and need not match the class name: "Image" makes
// a UiImage. A type must be registered before a scene that uses it is loaded.
void RegisterPlatformComponents(ComponentRegistry& r) {
  r.Register<Rigidbody>("Rigidbody");
  r.Register<BoxCollider>("BoxCollider");
  r.Register<SphereCollider>("SphereCollider");
  r.Register<CapsuleCollider>("CapsuleCollider");
  r.Register<CylinderCollider>("CylinderCollider");
  r.Register<ConeCollider>("ConeCollider");
  r.Register<ConvexHullCollider>("ConvexHullCollider");
  r.Register<Camera>("Camera");
  r.Register<Light>("Light");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<LineRenderer>("LineRenderer");
  r.Register<TextMesh>("TextMesh");
  r.Register<ParticleBurst>("ParticleBurst");
  r.Register<Canvas>("Canvas");
  r.Register<RectTransform>("RectTransform");
  r.Register<Text>("Text");
  r.Register<UiImage>("Image");
  r.Register<Button>("Button");
  r.Register<Toggle>("Toggle");
  r.Register<InputField>("InputField");
  r.Register<Animator>("Animator");
  r.Register<AudioSource>("AudioSource");
}

namespace {

// Deepest level Build accepts, with a root object at 0. Children and template steps both count, so
// a template that names itself ends in an error at level 65 instead of endless recursion.
constexpr int kMaxDepth = 64;

// Needs exactly n numbers. On failure, out may already hold the leading ones: [1, "a", 3] sets
// out[0] before false is returned. Callers therefore read into a temporary and use it only on
// success.
bool ReadFloats(const json& j, float* out, int n) {
  if (!j.is_array() || static_cast<int>(j.size()) != n) return false;
  for (int i = 0; i < n; ++i) {
    if (!j[static_cast<size_t>(i)].is_number()) return false;
    out[i] = j[static_cast<size_t>(i)].get<float>();
  }
  return true;
}

// Sets a component's plain fields from its JSON; references are left for the binding pass.
class ValueSetter : public FieldVisitor {
 public:
  ValueSetter(const json& spec, std::string where, std::vector<std::string>& errors)
      : spec_(spec), where_(std::move(where)), errors_(errors) {}

  // A missing key keeps the component's default, and so does a value of the wrong type, which is
  // also reported. Whole numbers pass here as well: 0 is false and 1 is true.
  void Field(const char* n, bool& v) override { if (auto* j = Get(n)) { if (j->is_boolean()) v = j->get<bool>(); else if (j->is_number_integer()) v = j->get<int>() != 0; else Bad(n, "true or false"); } }
  void Field(const char* n, int& v) override {
    if (auto* j = Get(n)) {
      // Checked as long long before narrowing, so 3000000000 is reported instead of wrapping to a
      // negative int. 2.0 is refused too, as the parser stores it as a floating-point number.
      if (j->is_number_integer() && j->get<long long>() >= INT32_MIN && j->get<long long>() <= INT32_MAX) v = j->get<int>();
      else Bad(n, "a whole number");
    }
  }
  void Field(const char* n, float& v) override { if (auto* j = Get(n)) { if (j->is_number()) v = j->get<float>(); else Bad(n, "a number"); } }
  void Field(const char* n, std::string& v) override { if (auto* j = Get(n)) { if (j->is_string()) v = j->get<std::string>(); else Bad(n, "a string"); } }
  void Field(const char* n, glm::vec2& v) override { Vec(n, &v.x, 2); }
  void Field(const char* n, glm::vec3& v) override { Vec(n, &v.x, 3); }
  void Field(const char* n, glm::vec4& v) override {
    if (auto* j = Get(n)) {
      // Three numbers get a fourth of 1, so a colour may leave out its alpha: [1, 0, 0] becomes
      // (1, 0, 0, 1). f is a scratch copy, so a failed read leaves v untouched.
      float f[4] = {v.x, v.y, v.z, 1.f};
      if (j->is_array() && j->size() == 3 && ReadFloats(*j, f, 3)) v = glm::vec4(f[0], f[1], f[2], 1.f);
      else if (ReadFloats(*j, f, 4)) v = glm::vec4(f[0], f[1], f[2], f[3]);
      else Bad(n, "3 or 4 numbers");
    }
  }
  void Field(const char* n, std::vector<std::string>& v) override {
    if (auto* j = Get(n)) {
      if (!j->is_array()) return Bad(n, "a list of strings");
      // The default list is replaced, not extended. A wrong element ends the reading with an
      // error, and the elements before it stay in v.
      v.clear();
      for (auto& e : *j) { if (!e.is_string()) return Bad(n, "a list of strings"); v.push_back(e.get<std::string>()); }
    }
  }
  void Field(const char* n, std::vector<float>& v) override {
    if (auto* j = Get(n)) {
      if (!j->is_array()) return Bad(n, "a list of numbers");
      v.clear();
      for (auto& e : *j) { if (!e.is_number()) return Bad(n, "a list of numbers"); v.push_back(e.get<float>()); }
    }
  }
  // Only marks the key as used, so that ReportUnused does not take it for a typo; RefBinder
  // resolves it later.
  void Ref(const char* n, GameObject*&) override { used_.insert(n); }
  void RefArray(const char* n, std::vector<GameObject*>&) override { used_.insert(n); }

  /// Keys of the component's data that no field took (typos in scene data).
  void ReportUnused() {
    // Gives a correct answer only after Reflect has run, since the field calls fill used_. "type"
    // and "enabled" are left out because AddComponent reads them itself.
    for (auto it = spec_.begin(); it != spec_.end(); ++it)
      if (it.key() != "type" && it.key() != "enabled" && !used_.count(it.key()))
        errors_.push_back(where_ + ": unknown field '" + it.key() + "'");
  }

 protected:
  void ComponentRef(const char* n, const std::function<void(GameObject*)>&) override { used_.insert(n); }
  void ComponentRefArray(const char* n, const std::function<void(const std::vector<GameObject*>&)>&) override { used_.insert(n); }

 private:
  const json* Get(const char* n) {
    used_.insert(n);
    auto it = spec_.find(n);
    return it == spec_.end() ? nullptr : &*it;
  }
  void Vec(const char* n, float* out, int count) {
    if (auto* j = Get(n)) {
      float tmp[4];
      if (ReadFloats(*j, tmp, count)) std::copy(tmp, tmp + count, out);
      else Bad(n, std::to_string(count) + " numbers");
    }
  }
  void Bad(const char* n, const std::string& want) { errors_.push_back(where_ + ": field '" + n + "' must be " + want); }

  const json& spec_;
  std::string where_;
  std::vector<std::string>& errors_;
  std::set<std::string> used_;
};

// Binds references: by the name given in the data, else by the naming rule.
class RefBinder : public FieldVisitor {
 public:
  RefBinder(World& w, const json& spec, GameObject* scope, std::string where, std::vector<std::string>& errors)
      : world_(w), spec_(spec), scope_(scope), where_(std::move(where)), errors_(errors) {}

  void Field(const char*, bool&) override {}
  void Field(const char*, int&) override {}
  void Field(const char*, float&) override {}
  void Field(const char*, std::string&) override {}
  void Field(const char*, glm::vec2&) override {}
  void Field(const char*, glm::vec3&) override {}
  void Field(const char*, glm::vec4&) override {}
  void Field(const char*, std::vector<std::string>&) override {}
  void Field(const char*, std::vector<float>&) override {}
  // Assigns whatever Resolve returns, so a reference that finds nothing overwrites the field with
  // null.
  void Ref(const char* n, GameObject*& v) override { v = Resolve(n); }
  void RefArray(const char* n, std::vector<GameObject*>& v) override { v = ResolveArray(n); }

 protected:
  void ComponentRef(const char* n, const std::function<void(GameObject*)>& assign) override { assign(Resolve(n)); }
  void ComponentRefArray(const char* n, const std::function<void(const std::vector<GameObject*>&)>& assign) override {
    assign(ResolveArray(n));
  }

 private:
  GameObject* Named(const std::string& name) const {
    // Looking inside the scope first lets two instances of one template each bind to their own
    // children, though these carry the same names. A name not found there is searched in the whole
    // world.
    if (scope_) {
      if (scope_->name() == name) return scope_;
      if (GameObject* o = scope_->FindChild(name)) return o;
    }
    return world_.FindAny(name);
  }
  // A name given in the data must name an object; null means "none".
  GameObject* Given(const char* field, const json& j) {
    if (j.is_null()) return nullptr;
    if (!j.is_string()) {
      errors_.push_back(where_ + ": field '" + field + "' must be an object name");
      return nullptr;
    }
    GameObject* o = Named(j.get<std::string>());
    if (!o) errors_.push_back(where_ + ": field '" + field + "': no object named '" + j.get<std::string>() + "'");
    return o;
  }
  // A key in the data decides, even when it is null. Without one, the field's own name is looked
  // up, so a field "door" binds to an object called "door". Only a name given in the data is
  // reported when no object has it; a failed lookup by field name leaves null silently.
  GameObject* Resolve(const char* n) {
    auto it = spec_.find(n);
    if (it != spec_.end()) return Given(n, *it);
    return Named(n);
  }
  std::vector<GameObject*> ResolveArray(const char* n) {
    std::vector<GameObject*> out;
    auto it = spec_.find(n);
    if (it != spec_.end()) {
      if (!it->is_array()) {
        errors_.push_back(where_ + ": field '" + n + "' must be a list of object names");
        return out;
      }
      // A failed entry still adds a null, so the entries after it keep their index.
      for (auto& e : *it) out.push_back(Given(n, e));
      return out;
    }
    // Without a key, numbered objects are gathered: "slot" takes slot_0, slot_1 and so on, and
    // stops at the first gap, so slot_3 is left out when slot_2 is absent.
    for (int i = 0; i < 10000; ++i) {
      GameObject* o = Named(std::string(n) + "_" + std::to_string(i));
      if (!o) break;
      out.push_back(o);
    }
    return out;
  }

  World& world_;
  const json& spec_;
  GameObject* scope_;  ///< names inside it win (a template's instance); null: the whole world
  std::string where_;
  std::vector<std::string>& errors_;
};

// A component whose references are still to be bound. spec is not owned: it points into a parsed
// document, a merged spec in Builder::keep_ or the factory's copy of a template, and that JSON
// must outlive Bind.
struct PendingBind {
  Component* component;
  const json* spec;
  std::string where;  ///< names the object and component type in errors
};

class Builder {
 public:
  Builder(World& w, const ComponentRegistry& r, SceneData& d, std::vector<std::string>& e)
      : world_(w), registry_(r), data_(d), errors_(e) {}

  // Creates one object with its components and then its children, depth first. Null means that
  // nothing was made for this spec; lesser errors are reported and the object is still built. spec
  // must stay in place until Bind, as AddComponent keeps pointers into it.
  GameObject* Build(const json& spec, GameObject* parent, const std::string& source, int depth) {
    if (depth > kMaxDepth) { errors_.push_back(source + ": objects nested too deep"); return nullptr; }
    if (!spec.is_object()) { errors_.push_back(source + ": an object must be a JSON object"); return nullptr; }
    std::string name = spec.value("name", std::string());
    if (name.empty()) { errors_.push_back(source + ": an object without a name"); name = "(unnamed)"; }
    if (auto t = spec.find("template"); t != spec.end()) {
      if (!t->is_string() || !data_.templates.contains(t->get<std::string>())) {
        errors_.push_back(source + ": '" + name + "': no template " + t->dump());
        return nullptr;
      }
      json merged = data_.templates[t->get<std::string>()];
      // The merge is shallow: a key of the instance replaces the template's whole value, so giving
      // "components" drops the template's list. If the template has scale 2 and tag "a", an
      // instance with tag "b" keeps scale 2. The template's own "template" key survives, so one
      // template can build on another.
      for (auto it = spec.begin(); it != spec.end(); ++it)
        if (it.key() != "template") merged[it.key()] = it.value();
      // Each merged spec has its own heap block, so growth of keep_ does not move the JSON that
      // pending_ points to.
      keep_.push_back(std::make_unique<json>(std::move(merged)));
      return Build(*keep_.back(), parent, source, depth + 1);
    }
    const std::string where = source + ": '" + name + "'";
    GameObject* o = world_.CreateObject(name, parent);
    static const std::set<std::string> known{"name", "tag", "active", "position", "rotation", "scale", "components", "children"};
    for (auto it = spec.begin(); it != spec.end(); ++it)
      if (!known.count(it.key())) errors_.push_back(where + ": unknown key '" + it.key() + "'");
    if (auto t = spec.find("tag"); t != spec.end()) {
      if (t->is_string()) o->SetTag(t->get<std::string>()); else errors_.push_back(where + ": tag must be a string");
    }
    float v[3];
    if (auto p = spec.find("position"); p != spec.end()) {
      if (ReadFloats(*p, v, 3)) o->SetLocalPosition({v[0], v[1], v[2]}); else errors_.push_back(where + ": position must be 3 numbers");
    }
    if (auto p = spec.find("rotation"); p != spec.end()) {
      if (ReadFloats(*p, v, 3)) o->SetLocalRotation(EulerDegrees({v[0], v[1], v[2]}));
      else errors_.push_back(where + ": rotation must be 3 angles in degrees");
    }
    if (auto p = spec.find("scale"); p != spec.end()) {
      if (p->is_number()) o->SetLocalScale(glm::vec3(p->get<float>()));
      else if (ReadFloats(*p, v, 3)) o->SetLocalScale({v[0], v[1], v[2]});
      else errors_.push_back(where + ": scale must be a number or 3 numbers");
    }
    if (auto cs = spec.find("components"); cs != spec.end()) {
      if (!cs->is_array()) errors_.push_back(where + ": components must be a list");
      else
        for (const json& c : *cs) AddComponent(o, c, where);
    }
    if (auto ch = spec.find("children"); ch != spec.end()) {
      if (!ch->is_array()) errors_.push_back(where + ": children must be a list");
      else
        for (const json& c : *ch) Build(c, o, source, depth + 1);
    }
    // Inactive last, so the children are made under it as in the data.
    if (auto a = spec.find("active"); a != spec.end()) {
      if (a->is_boolean()) o->SetActive(a->get<bool>()); else errors_.push_back(where + ": active must be true or false");
    }
    return o;
  }

  // Must run after the build, when the objects that references name exist. Reflect now goes
  // through RefBinder, whose plain fields do nothing, so the values set earlier stay. Emptying
  // pending_ at the end keeps a second call from binding the same components again.
  void Bind(GameObject* scope) {
    for (const PendingBind& p : pending_) {
      RefBinder b(world_, *p.spec, scope, p.where, errors_);
      p.component->Reflect(b);
      if (auto* a = dynamic_cast<Animator*>(p.component)) a->SetLibrary(data_.animations);
    }
    pending_.clear();
  }

 private:
  void AddComponent(GameObject* o, const json& c, const std::string& where) {
    if (!c.is_object() || !c.contains("type") || !c["type"].is_string()) {
      errors_.push_back(where + ": a component needs a \"type\"");
      return;
    }
    const std::string type = c["type"].get<std::string>();
    std::unique_ptr<Component> comp = registry_.Make(type);
    if (!comp) { errors_.push_back(where + ": unknown component type '" + type + "'"); return; }
    // The fields are set before Attach, so the component already holds its data when the object
    // receives it. Attach takes over ownership, hence the use of raw for the enabled flag and the
    // pending bind.
    ValueSetter setter(c, where + " " + type, errors_);
    comp->Reflect(setter);
    setter.ReportUnused();
    Component* raw = o->Attach(std::move(comp));
    if (auto e = c.find("enabled"); e != c.end()) {
      if (e->is_boolean()) raw->SetEnabled(e->get<bool>());
      else errors_.push_back(where + " " + type + ": field 'enabled' must be true or false");
    }
    pending_.push_back({raw, &c, where + " " + type});
  }

  World& world_;
  const ComponentRegistry& registry_;
  SceneData& data_;
  std::vector<std::string>& errors_;
  std::vector<PendingBind> pending_;
  std::vector<std::unique_ptr<json>> keep_;  ///< merged template specs that pending binds point into
};

Value JsonToValue(const json& j) {
  if (j.is_boolean()) return j.get<bool>();
  if (j.is_number_integer()) return j.get<int>();
  if (j.is_number()) return j.get<float>();
  if (j.is_string()) return j.get<std::string>();
  return {};
}

void LoadAnimations(const json& a, AnimationLibrary& lib, const std::string& source, std::vector<std::string>& errors) {
  static const std::map<std::string, AnimTrack::Property> props{{"position", AnimTrack::Property::Position},
                                                                {"scale", AnimTrack::Property::Scale},
                                                                {"rotation", AnimTrack::Property::Rotation},
                                                                {"alpha", AnimTrack::Property::Alpha},
                                                                {"colour", AnimTrack::Property::Colour}};
  if (auto clips = a.find("clips"); clips != a.end() && clips->is_object()) {
    for (auto it = clips->begin(); it != clips->end(); ++it) {
      const std::string where = source + ": clip '" + it.key() + "'";
      const json& cj = it.value();
      AnimClip clip;
      clip.name = it.key();
      clip.length = cj.value("length", 1.f);
      clip.loop = cj.value("loop", false);
      if (!(clip.length > 0.f)) { errors.push_back(where + ": length must be above 0"); clip.length = 1.f; }
      for (const json& tj : cj.value("tracks", json::array())) {
        AnimTrack t;
        auto p = props.find(tj.value("property", std::string()));
        if (p == props.end()) { errors.push_back(where + ": unknown track property"); continue; }
        t.property = p->second;
        for (const json& k : tj.value("keys", json::array())) {
          // Five entries at most, because key.value has room for four numbers after the time.
          if (!k.is_array() || k.empty() || k.size() > 5) { errors.push_back(where + ": a key is [time, values…]"); continue; }
          AnimKey key;
          bool ok = true;
          for (size_t i = 0; i < k.size(); ++i) ok = ok && k[i].is_number();
          if (!ok) { errors.push_back(where + ": a key holds numbers only"); continue; }
          key.time = k[0].get<float>();
          for (size_t i = 1; i < k.size(); ++i) key.value[static_cast<int>(i - 1)] = k[i].get<float>();
          // A single value fills all components: [0.5, 2] on a scale track means time 0.5 and (2,
          // 2, 2, 2). Alpha keeps it in the first component only.
          if (k.size() == 2 && t.property != AnimTrack::Property::Alpha) key.value = glm::vec4(key.value.x);
          t.keys.push_back(key);
        }
        // Keys may stand in any order in the data. std::sort does not keep the order of equal
        // elements, so two keys with the same time may end up either way round.
        std::sort(t.keys.begin(), t.keys.end(), [](const AnimKey& x, const AnimKey& y) { return x.time < y.time; });
        clip.tracks.push_back(std::move(t));
      }
      for (const json& ej : cj.value("events", json::array())) {
        AnimEvent e;
        e.time = ej.value("time", 0.f);
        e.method = ej.value("method", std::string());
        if (ej.contains("arg")) e.arg = JsonToValue(ej["arg"]);
        if (e.method.empty()) { errors.push_back(where + ": an event needs a method"); continue; }
        clip.events.push_back(std::move(e));
      }
      std::sort(clip.events.begin(), clip.events.end(), [](const AnimEvent& x, const AnimEvent& y) { return x.time < y.time; });
      lib.clips[clip.name] = std::move(clip);
    }
  }
  if (auto ctrls = a.find("controllers"); ctrls != a.end() && ctrls->is_object()) {
    for (auto it = ctrls->begin(); it != ctrls->end(); ++it) {
      const json& cj = it.value();
      AnimController c;
      c.name = it.key();
      c.defaultState = cj.value("default", std::string());
      for (const json& sj : cj.value("states", json::array())) {
        AnimState s;
        s.name = sj.value("name", std::string());
        // A state that names no clip uses its own name as the clip name.
        s.clip = sj.value("clip", s.name);
        s.next = sj.value("next", std::string());
        c.states.push_back(std::move(s));
      }
      if (auto tr = cj.find("triggers"); tr != cj.end() && tr->is_object())
        for (auto t = tr->begin(); t != tr->end(); ++t)
          if (t.value().is_string()) c.triggers[t.key()] = t.value().get<std::string>();
      if (c.defaultState.empty() && !c.states.empty()) c.defaultState = c.states.front().name;
      lib.controllers[c.name] = std::move(c);
    }
  }
}

// Reads one document's templates, animations, materials and settings, and builds its objects
// with `b` (binding comes later, once every document is in).
void LoadDoc(World& world, const json& doc, const std::string& source, SceneData& data, Builder& b,
             std::vector<std::string>& errors) {
  if (!doc.is_object()) {
    errors.push_back(source + ": the top level must be a JSON object");
    return;
  }
  static const std::set<std::string> known{"templates", "animations", "materials", "settings", "objects"};
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (!known.count(it.key())) errors.push_back(source + ": unknown key '" + it.key() + "'");
  // The JSON library's value() throws when a key holds another type, such as a name that is a
  // number. That ends this document with one error, while objects already built stay and the next
  // documents still load.
  try {
    // LoadDocs has already stored these, but setting them again matters when two documents define
    // the same name: this document's objects then use its own version. Settings are overwritten
    // key by key as well, while materials are appended.
    if (auto t = doc.find("templates"); t != doc.end() && t->is_object())
      for (auto it = t->begin(); it != t->end(); ++it) data.templates[it.key()] = it.value();
    if (auto a = doc.find("animations"); a != doc.end() && a->is_object()) LoadAnimations(*a, *data.animations, source, errors);
    if (auto m = doc.find("materials"); m != doc.end() && m->is_array())
      for (auto& e : *m) data.materials.push_back(e);
    if (auto s = doc.find("settings"); s != doc.end() && s->is_object())
      for (auto it = s->begin(); it != s->end(); ++it) data.settings[it.key()] = it.value();
    if (auto o = doc.find("objects"); o != doc.end()) {
      if (!o->is_array()) errors.push_back(source + ": objects must be a list");
      else
        for (const json& spec : *o) b.Build(spec, nullptr, source, 0);
    }
  } catch (const std::exception& e) {
    errors.push_back(source + ": " + e.what());
  }
}

void InstallTemplateFactory(World& world, SceneData& data, const ComponentRegistry& registry) {
  // The factory keeps plain pointers, so data and registry must live as long as the world may call
  // it.
  SceneData* dataPtr = &data;
  const ComponentRegistry* reg = &registry;
  world.SetTemplateFactory([dataPtr, reg](World& w, const std::string& name, GameObject* parent) -> GameObject* {
    if (!dataPtr->templates.contains(name)) return nullptr;
    std::vector<std::string> errs;
    // A copy of the template that outlives Bind, since the pending binds point into it.
    const json spec = dataPtr->templates[name];
    Builder b(w, *reg, *dataPtr, errs);
    GameObject* root = b.Build(spec, parent, "template " + name, 0);
    // The new root is the scope, so the instance's references are looked up inside it first. The
    // error list is local to this call, so its entries go to the log.
    if (root) b.Bind(root);
    for (const std::string& e : errs) w.log().Error(e);
    return root;
  });
}

using ParsedDoc = std::shared_ptr<const json>;

/// Parses `text`. The scene files of a folder are kept parsed for the life of the process: every
/// app made again in one process (the tests, the fuzzer) reads the same files, and parsing them
/// is most of an app's start. Texts are matched whole, so an edited file is parsed anew.
ParsedDoc ParseDoc(const std::string& text, bool keep) {
  if (!keep) return std::make_shared<const json>(json::parse(text));
  static std::mutex mutex;
  static std::vector<std::pair<std::string, ParsedDoc>> kept;  // the last few, oldest first
  constexpr std::size_t kKept = 16;
  const std::lock_guard<std::mutex> lock(mutex);
  // A hit does not move its entry, so the one dropped when 16 are held is the first added, not the
  // least used. Callers share the parsed document, so it must stay unchanged; the shared_ptr keeps
  // a dropped one alive while a load still uses it.
  for (const auto& [t, doc] : kept)
    if (t == text) return doc;
  ParsedDoc doc = std::make_shared<const json>(json::parse(text));
  if (kept.size() == kKept) kept.erase(kept.begin());
  kept.emplace_back(text, doc);
  return doc;
}

bool LoadDocs(World& world, const std::vector<std::pair<std::string, std::string>>& texts, const ComponentRegistry& registry,
              SceneData& data, std::vector<std::string>& errors, bool keepParsed) {
  // Only errors added by this call decide the result; entries already in the list do not make it
  // false.
  const size_t before = errors.size();
  std::vector<std::pair<std::string, ParsedDoc>> parsed;  // alive until binding is done
  for (const auto& [name, text] : texts) {
    try {
      parsed.emplace_back(name, ParseDoc(text, keepParsed));
    } catch (const std::exception& e) {
      errors.push_back(name + ": not valid JSON: " + e.what());
    }
  }
  std::vector<std::pair<std::string, const json&>> docs;
  for (const auto& [name, doc] : parsed) docs.emplace_back(name, *doc);
  // Templates of every document first, so objects may use those of any document.
  for (const auto& [name, doc] : docs)
    if (doc.is_object())
      if (auto t = doc.find("templates"); t != doc.end() && t->is_object())
        for (auto it = t->begin(); it != t->end(); ++it) data.templates[it.key()] = it.value();
  Builder b(world, registry, data, errors);
  for (const auto& [name, doc] : docs) LoadDoc(world, doc, name, data, b, errors);
  // With a null scope, names are looked up in the whole world, also for template instances placed
  // in the documents.
  b.Bind(nullptr);
  InstallTemplateFactory(world, data, registry);
  return errors.size() == before;
}

}  // namespace

bool LoadSceneText(World& world, const std::string& text, const std::string& source, const ComponentRegistry& registry,
                   SceneData& data, std::vector<std::string>& errors) {
  return LoadDocs(world, {{source, text}}, registry, data, errors, false);
}

bool LoadSceneFolder(World& world, const std::string& folder, const ComponentRegistry& registry, SceneData& data,
                     std::vector<std::string>& errors) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  // With ec, a folder that cannot be opened gives an empty range instead of an exception, so the
  // check can follow the loop.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  if (ec) {
    errors.push_back("cannot read the scene folder " + folder + ": " + ec.message());
    return false;
  }
  // Directory order is unspecified. Sorting fixes the load order, which matters because a later
  // document overwrites clips, controllers and settings of the same name.
  std::sort(files.begin(), files.end());
  std::vector<std::pair<std::string, std::string>> texts;
  bool ok = true;
  for (const fs::path& p : files) {
    auto t = Resources::ReadFile(p.string());
    if (!t) { errors.push_back("cannot read " + p.string()); ok = false; continue; }
    texts.emplace_back(p.filename().string(), *t);
  }
  // LoadDocs stands first so that it runs even when a file could not be read: the other files
  // still load, and the result is false.
  return LoadDocs(world, texts, registry, data, errors, true) && ok;
}

}  // namespace polyx
