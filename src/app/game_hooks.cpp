/*
 * Connects the scene loader and the scenario runner to the game's own types. Commands turn script
 * words into what a player would do: aiming goes from ParseAim through DragFor to a drag in
 * pixels, which is either played as touches or only printed. The dump section reads the live
 * managers into JSON and changes nothing in them. Everything starts from GameManager::instance,
 * looked up afresh at each call, so the commands can be installed before a scene has one and then
 * fail with a message instead of crashing.
 */
#include "app/game_hooks.h"

#include "app/scenario_runner.h"
#include "app/service_hooks.h"
#include "audio/sound_manager.h"
#include "effects/anim_event_behaviours.h"
#include "effects/disable_on_anim3d_text.h"
#include "effects/simple_camera_shake.h"
#include "game/game_manager.h"
#include "levels/kind.h"
#include "levels/level_manager.h"
#include "platform/app/app.h"
#include "platform/core/world.h"
#include "platform/scene/render_components.h"
#include "platform/scene/rigidbody.h"
#include "platform/scene/scene_loader.h"
#include "platform/ui/widgets.h"
#include "progress/score_manager.h"
#include "services/admanager.h"
#include "services/fb_manager.h"
#include "shapes/player.h"

#include <cmath>
#include <iostream>
#include <optional>
#include <glm/geometric.hpp>

namespace polyx {

// main and the soak both pass this function to App::Init as a callback, so a component type added
// here reaches both.
void RegisterGame(ComponentRegistry& registry) {
  registry.Register<GameManager>("GameManager");
  registry.Register<LevelManager>("LevelManager");
  registry.Register<ScoreManager>("ScoreManager");
  registry.Register<SoundManager>("SoundManager");
  registry.Register<Player>("Player");
  registry.Register<SimpleCameraShake>("SimpleCameraShake");
  registry.Register<DisableOnAnim3DText>("DisableOnAnim3DText");
  registry.Register<DisableOnAnimEvent>("DisableOnAnimEvent");
  registry.Register<EndNotifyAfterAnimIsDone>("EndNotifyAfterAnimIsDone");
  registry.Register<horseAnimDownDisableGO>("horseAnimDownDisableGO");
  registry.Register<OnObjectEnableStartAnimator>("OnObjectEnableStartAnimator");
  registry.Register<deactivateFrame>("deactivateFrame");
  registry.Register<destroyObject>("destroyObject");
  registry.Register<Admanager>("Admanager");
  registry.Register<FBManager>("FBManager");
}

namespace {

// Four decimals are kept: 1.23456 becomes 12345.6, then 12346, then 1.2346. JSON has no NaN or
// infinity, so those are written as 0.
double R(double v) { return std::isfinite(v) ? std::round(v * 1e4) / 1e4 : 0.0; }
nlohmann::json V3(const glm::vec3& v) { return {R(v.x), R(v.y), R(v.z)}; }

// Compares with GameStateName, so a script spells a state exactly as the dump prints it. On no
// match `out` keeps its old value. A state absent from this list cannot be waited for.
bool ParseState(const std::string& s, GameState& out) {
  for (GameState g : {GameState::paused, GameState::running, GameState::lost, GameState::winning, GameState::menu})
    if (s == GameStateName(g)) { out = g; return true; }
  return false;
}

// Looks only at the direct children of the level manager's object. Inactive children are skipped,
// and when two active ones share a name the first in child order is returned.
GameObject* FindShape(const std::string& name) {
  GameManager* gm = GameManager::instance;
  if (!gm || !gm->levelManager) return nullptr;
  for (GameObject* c : gm->levelManager->gameObject()->children())
    if (c->name() == name && c->activeInHierarchy()) return c;
  return nullptr;
}

// Empty when the world has no main camera; the dump then writes null for the position instead of a
// made-up point.
std::optional<glm::vec2> ScreenOf(World& w, const glm::vec3& p) {
  Camera* cam = w.mainCamera();
  if (!cam) return std::nullopt;
  return cam->WorldToScreenPoint(p, w.input().screenSize());
}

// Where a drag that aims `shapeName` along `dir` (board plane) with `force` touches down and lets
// go, in screen pixels.
std::optional<AimDrag> DragFor(const std::string& shapeName, glm::vec3 dir, double force, std::string& e) {
  GameObject* shape = FindShape(shapeName);
  if (!shape) { e = "no active shape named '" + shapeName + "'"; return std::nullopt; }
  Player* p = shape->GetComponent<Player>();
  if (!p) { e = "'" + shapeName + "' is not a shape"; return std::nullopt; }
  return p->DragFor(dir, static_cast<float>(force), e);
}

// A real drag with finger 9: down on the shape, one move to the point that aims it, and up; three
// frames.
bool Launch(ScenarioRunner& runner, const std::string& shapeName, glm::vec3 dir, double force, std::string& e) {
  // The drag is worked out in full before any touch is sent, so a refused aim leaves no finger
  // down on the screen.
  const std::optional<AimDrag> drag = DragFor(shapeName, dir, force, e);
  if (!drag) return false;
  runner.app().touches().Down(9, drag->down);
  runner.app().touches().Move(9, drag->to);
  runner.app().touches().Up(9, drag->to);
  // All three phases are handed over before a frame runs. These frames let the game see the drag
  // before the next script command starts.
  runner.Frames(3);
  return true;
}

// The arguments of launch and aim: SHAPE at OTHER FORCE, or SHAPE dir DX DZ FORCE.
bool ParseAim(const std::vector<std::string>& a, glm::vec3& dir, double& force, std::string& e) {
  // The word count is tested before a[1] is read, so a short argument list falls through to the
  // usage message at the end.
  if (a.size() == 4 && a[1] == "at") {
    if (!ScenarioRunner::ParseFloat(a[3], 0.0, 1000.0, force)) { e = "bad force '" + a[3] + "'"; return false; }
    GameObject* shape = FindShape(a[0]);
    GameObject* other = FindShape(a[2]);
    // Names the word that failed. When neither shape is found, the message names the launched one,
    // a[0].
    if (!shape || !other) { e = "no active shape named '" + (shape ? a[2] : a[0]) + "'"; return false; }
    // The difference is not normalised and keeps any height difference between the two shapes; the
    // strength of the shot travels separately in `force`.
    dir = other->position() - shape->position();
    return true;
  }
  if (a.size() == 5 && a[1] == "dir") {
    double dx = 0.0, dz = 0.0;
    if (!ScenarioRunner::ParseFloat(a[2], -1e6, 1e6, dx) || !ScenarioRunner::ParseFloat(a[3], -1e6, 1e6, dz) ||
        !ScenarioRunner::ParseFloat(a[4], 0.0, 1000.0, force)) {
      e = "launch SHAPE dir DX DZ FORCE needs three numbers";
      return false;
    }
    // The height component is fixed at 0, so "dir 1 0 5" aims along +X in the board plane with
    // force 5.
    dir = glm::vec3(static_cast<float>(dx), 0.f, static_cast<float>(dz));
    return true;
  }
  e = "launch SHAPE at OTHER FORCE, or launch SHAPE dir DX DZ FORCE";
  return false;
}

}  // namespace

// The lambdas hold `runner` by reference and are stored inside that same runner, so they do not
// outlive it unless it is copied.
void InstallGameCommands(ScenarioRunner& runner) {
  // Whatever carries a Player is left out of the dump's "active" list; the level's shapes get
  // their own "shapes" list below, with more detail.
  runner.SetShapePredicate([](const GameObject* o) { return o->GetComponent<Player>() != nullptr; });

  runner.AddCommand("start", [&runner](const std::vector<std::string>& a, std::string& e) {
    long n = 0;
    if (a.size() != 1 || !ScenarioRunner::ParseLong(a[0], 1, 320, n)) { e = "start needs a level number 1 to 320"; return false; }
    GameManager* gm = GameManager::instance;
    if (!gm || !gm->levelManager) { e = "no GameManager in the scene"; return false; }
    // A player reaches a level only after the start-up has opened the first menu.
    if (!runner.FramesUntil([gm] { return gm->startUpDone; }, 10.0)) { e = "the start-up did not finish"; return false; }
    // Out of a level as its own restart buttons leave it: resumed, state menu, board cleared.
    if (gm->paused) gm->UnPause();
    // Covers running, lost and winning alike. A game already in the menu state skips this, so its
    // board is not cleared a second time.
    if (gm->gameState != GameState::menu) {
      gm->gameState = GameState::menu;
      gm->levelManager->ClearTheBoard();
    }
    // The tutorial and the about panel are closed as their own buttons close them.
    if (gm->tutorPanel && gm->tutorPanel->activeSelf()) gm->tutorOKClick();
    if (gm->aboutPanel && gm->aboutPanel->activeSelf()) gm->aboutBackClick();
    // LSPstartClick is given no level number, so the choice has to be stored before the click.
    gm->levelManager->currentLevel = static_cast<int>(n);
    gm->LSPstartClick();
    // The wait ends on success or on a failed start, so a level that cannot start is reported at
    // once instead of after 60 s of frame time.
    const bool ok = runner.FramesUntil(
        [gm] { return gm->gameState == GameState::running || gm->levelStartFailed; }, 60.0);
    // This test must come before the one on `ok`: a failed start also ends the wait with true and
    // would otherwise pass as a started level.
    if (gm->levelStartFailed) { e = "level " + std::to_string(n) + " could not be started"; return false; }
    if (!ok) { e = "level " + std::to_string(n) + " did not reach running"; return false; }
    return true;
  });

  runner.AddCommand("launch", [&runner](const std::vector<std::string>& a, std::string& e) {
    glm::vec3 dir{};
    double force = 0.0;
    // Launch runs only after ParseAim has accepted four or five words, which is what makes reading
    // a[0] valid here.
    return ParseAim(a, dir, force, e) && Launch(runner, a[0], dir, force, e);
  });

  // Where launch would touch, without touching: {"down":[x,y],"to":[x,y]} in pixels, origin
  // lower-left. A test outside the app (a browser's) makes that drag with real touches.
  runner.AddCommand("aim", [](const std::vector<std::string>& a, std::string& e) {
    glm::vec3 dir{};
    double force = 0.0;
    if (!ParseAim(a, dir, force, e)) return false;
    const std::optional<AimDrag> drag = DragFor(a[0], dir, force, e);
    if (!drag) return false;
    // std::endl flushes, so a program reading the output through a pipe gets the answer without
    // waiting for the buffer to fill.
    std::cout << nlohmann::json{{"down", {drag->down.x, drag->down.y}}, {"to", {drag->to.x, drag->to.y}}}.dump()
              << std::endl;
    return true;
  });

  runner.AddCommand("until", [&runner](const std::vector<std::string>& a, std::string& e) {
    GameState want{};
    if (a.empty() || a.size() > 2 || !ParseState(a[0], want)) { e = "until STATE [MAX_S]"; return false; }
    double maxS = 30.0;
    if (a.size() == 2 && !ScenarioRunner::ParseFloat(a[1], 0.0, 1e6, maxS)) { e = "bad seconds '" + a[1] + "'"; return false; }
    GameManager* gm = GameManager::instance;
    if (!gm) { e = "no GameManager in the scene"; return false; }
    // FramesUntil tests before it runs a frame, so a state that already holds returns at once and
    // the game does not advance.
    if (!runner.FramesUntil([gm, want] { return gm->gameState == want; }, maxS)) {
      // The time is quoted as the script wrote it. The literal 30 repeats the default of maxS
      // above, and the two have to change together.
      e = std::string("state is ") + GameStateName(gm->gameState) + ", not " + a[0] + ", after " +
          (a.size() == 2 ? a[1] : std::string("30")) + " s";
      return false;
    }
    return true;
  });

  runner.AddDumpSection([&runner](nlohmann::json& d) {
    GameManager* gm = GameManager::instance;
    // Without a GameManager none of this section's keys are written, so a reader must allow for
    // their absence.
    if (!gm) return;
    World& w = runner.app().world();
    d["gameState"] = GameStateName(gm->gameState);
    LevelManager* lm = gm->levelManager;
    ScoreManager* sm = gm->scoreManager;
    if (lm) {
      nlohmann::json counts = nlohmann::json::array();
      for (int c : lm->regGObjInt) counts.push_back(c);
      d["level"] = {{"current", lm->currentLevel}, {"timer", R(lm->timer)}, {"moves", lm->moves},
                    {"prevMoves", lm->prevMoves}, {"initTimer", R(lm->initTimer)}, {"initMoves", lm->initMoves},
                    {"stuckCounter", lm->stuckCounter}, {"noBonus", lm->noBonus}, {"counts", counts}};
    }
    if (sm) {
      nlohmann::json collected = nlohmann::json::array();
      for (int k = 0; k < kKindCount; ++k) collected.push_back(sm->Collected(k));
      // The values come from two managers: "displayed", "combo", "mul" and "gameScore" are the
      // GameManager's, the others the ScoreManager's. The high score is asked for only while the
      // current level is 1 to 320; at level 0, for example, 0 is written without the call.
      d["score"] = {{"levelScore", sm->levelScore}, {"moveScore", sm->moveScore}, {"displayed", gm->_levelScore},
                    {"combo", gm->combo}, {"mul", gm->mul}, {"gameScore", gm->gameScore},
                    {"lastClearedLevel", sm->lastClearedLevel},
                    {"hiscore", lm && lm->currentLevel >= 1 && lm->currentLevel <= 320 ? sm->GetHiScore() : 0},
                    {"collected", collected}};
    }
    nlohmann::json shapes = nlohmann::json::array();
    if (lm) {
      // Unlike FindShape, this includes inactive children, so a shape that has been switched off
      // still appears, with "active" false, for as long as it stays a child.
      for (GameObject* c : lm->gameObject()->children()) {
        Player* p = c->GetComponent<Player>();
        auto* rb = c->GetComponent<Rigidbody>();
        const auto screen = ScreenOf(w, c->position());
        const std::string name = c->name();
        // "kind" is the first three characters of the name, or the whole name if it is shorter. A
        // child without a Player reports false for both flags, and one without a Rigidbody reports
        // speed 0.
        shapes.push_back({{"name", name},
                          {"kind", name.substr(0, 3)},
                          {"tag", c->tag()},
                          {"active", c->activeInHierarchy()},
                          {"mature", p ? p->isMature : false},
                          {"removed", p ? p->objectRemoved : false},
                          {"pos", V3(c->position())},
                          {"screen", screen ? nlohmann::json{R(screen->x), R(screen->y)} : nlohmann::json(nullptr)},
                          {"speed", rb ? R(glm::length(rb->velocity())) : 0.0}});
      }
    }
    d["shapes"] = shapes;
    nlohmann::json board = nlohmann::json::object();
    if (gm->game) {
      // The heading is taken from where the board's rotation sends +Z, which avoids reading Euler
      // angles. A result of (1, 0, 0) gives 90 degrees; (-1, 0, 0) gives -90, which the wrap turns
      // into 270.
      const glm::vec3 f = gm->game->rotation() * glm::vec3(0.f, 0.f, 1.f);
      double yaw = glm::degrees(std::atan2(f.x, f.z));
      if (yaw < 0) yaw += 360.0;
      board["rotationY"] = R(yaw);
    }
    if (gm->frameGO) {
      board["frameY"] = R(gm->frameGO->position().y);
      auto* rb = gm->frameGO->GetComponent<Rigidbody>();
      // False also stands for a frame that has no Rigidbody.
      board["frameKinematic"] = rb ? rb->isKinematic() : false;
      board["frameActive"] = gm->frameGO->activeInHierarchy();
    }
    if (Camera* cam = w.mainCamera()) board["cameraPos"] = V3(cam->gameObject()->position());
    d["board"] = board;
    // Stays null unless the notice object is active and carries a Text, so the key itself is
    // present either way.
    nlohmann::json notice = nullptr;
    if (gm->notifyTextGO && gm->notifyTextGO->activeInHierarchy())
      if (auto* t = gm->notifyTextGO->GetComponent<Text>())
        notice = {{"text", t->text}, {"color", {R(t->colour.r), R(t->colour.g), R(t->colour.b), R(t->colour.a)}}};
    d["notice"] = notice;
    nlohmann::json hands = nlohmann::json::object();
    // For a turn about z alone, q.z is sin(a/2) and q.w is cos(a/2), so doubling atan2 gives the
    // angle: 0.7071 and 0.7071 give 45, doubled 90. A quaternion and its negative mean the same
    // turn, and the wrap makes them agree: (-0.7071, 0.7071) gives -90 and (0.7071, -0.7071) gives
    // 270, both written as 270.
    auto zAngle = [](GameObject* o) {
      const glm::quat q = o->localRotation();
      double a = glm::degrees(2.0 * std::atan2(static_cast<double>(q.z), static_cast<double>(q.w)));
      a = std::fmod(a, 360.0);
      if (a < 0) a += 360.0;
      return R(a);
    };
    if (gm->minHandGO) hands["minute"] = zAngle(gm->minHandGO);
    if (gm->secHandGO) hands["second"] = zAngle(gm->secHandGO);
    d["clockHands"] = hands;
    nlohmann::json floating = nlohmann::json::array();
    // Missing texts are skipped, so a position in this array need not match the number in the
    // member's name.
    for (DisableOnAnim3DText* t : {gm->score3Dtext1, gm->score3Dtext2, gm->score3Dtext3, gm->score3Dtext4})
      if (t) floating.push_back({{"score", t->score}, {"radimoLi", t->radimoLi}, {"active", t->gameObject()->activeInHierarchy()}});
    d["floating"] = floating;
    // The hint: where its search stands, the shot it found, the ghost line as drawn.
    static const char* const kHintStates[] = {"none", "searching", "shown", "notFound"};
    // The table above is indexed by the numeric value of hintState, so its order must follow the
    // enum, and a new state needs an entry there.
    nlohmann::json hint = {{"state", kHintStates[static_cast<int>(gm->hintState)]},
                           {"lossesInARow", gm->lossesInARow},
                           {"framesSimulated", gm->hintFramesSimulated},
                           {"line", nullptr}};
    // "shape", "dir" and "force" exist only in this state; "dir" holds x and z, without the
    // height.
    if (gm->hintState == GameManager::HintState::shown) {
      hint["shape"] = gm->hintShapeName;
      const glm::vec3 dir = gm->HintDirection();  // on the board as it stands now
      hint["dir"] = {R(dir.x), R(dir.z)};
      hint["force"] = R(gm->hintForce);
    }
    // Decided by the line object alone, not by hintState, so "line" reports what is active in the
    // scene.
    if (gm->hintLineGO && gm->hintLineGO->activeInHierarchy())
      if (auto* lr = gm->hintLineGO->GetComponent<LineRenderer>())
        hint["line"] = {{"from", V3(lr->start)}, {"to", V3(lr->end)},
                        {"colour", {R(lr->startColour.r), R(lr->startColour.g), R(lr->startColour.b), R(lr->startColour.a)}},
                        {"width", R(lr->width)}};
    d["hint"] = hint;
    // The last logged errors, oldest first (bad level lines, refused board clearing, …).
    std::vector<std::string> recent;
    const auto& entries = w.log().entries();
    // Walks from the newest entry back and stops at 100 errors; entries of other levels do not
    // count. With 250 errors logged, numbers 250 down to 151 are collected, and the reversed copy
    // below prints 151 to 250.
    for (auto it = entries.rbegin(); it != entries.rend() && recent.size() < 100; ++it)
      if (it->level == Log::Level::Error) recent.push_back(it->message);
    d["errors"] = nlohmann::json(std::vector<std::string>(recent.rbegin(), recent.rend()));
  });

  // Dump sections run in the order they were added, so the service keys are written after the ones
  // above.
  InstallServiceCommands(runner);
}

}  // namespace polyx
