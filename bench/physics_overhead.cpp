// What the game's physics costs over the library's own: the game's fixed physics step (bringing
// bodies up to date with their objects, the step, the wall sweeps, writing poses back and handing
// contact begins to the shapes) beside plain Bullet stepping the very same bodies, built straight
// from the game's physics world: the same library shapes (the game's own shape maker, so the
// same margins), materials, damping, sleep speeds, kinematic frame, and continuous collision
// (the library's own sweep on the plain side).
//
// The board is the game's: a level of N shapes started through the whole app and grown up. The
// game stays out of its running state, so the contact rules neither clear nor breed and both
// worlds keep the same N shapes. Both boards are stirred alike, as play stirs them: every second
// each shape gets a small random push and one of them a launch across the board.
//
// Left alone, the two boards part after a few seconds (the game's wall sweeps are not the
// library's, and rounding differences grow), and then each has its own contacts to solve. So
// every quarter second the plain board is put where the game's board is: every shape's pose,
// velocities and sleep state copied from the game's bodies, between the timed steps. The game
// side is never touched from outside: it runs its own step through its own systems throughout.
//
// The plain side's step is the library's step and then a read of the poses of the bodies awake,
// which any game on the library needs to draw them; it hands out no contact begins.
//
// Both steps run interleaved in one loop, each timed on the thread's CPU clock. Counters per step:
// game_us and raw_us (CPU microseconds), ratio (game / raw), game_new (operator new calls in the
// game's step; the plain side makes none of its own), lib_alloc_game and lib_alloc_raw (the
// library's own allocations inside each step), and what each side had to solve, averaged over
// the steps: awake_game / awake_raw (shapes awake), pairs_* (overlapping bounds), touching_*
// (contact manifolds in touch) and points_* (contact points); touching_diff is the mean
// difference in touching manifolds between the two sides, step by step.

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <map>
#include <memory>
#include <new>
#include <numbers>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <LinearMath/btAlignedAllocator.h>

#include "game_fixture.h"
#include "support/goal.h"
#include "platform/core/world.h"
#include "platform/physics/bullet_shapes.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/physics_system.h"
#include "platform/scene/rigidbody.h"

// --- counting allocations ----------------------------------------------------------

namespace {
std::atomic<long> gNewCalls{0};
std::atomic<long> gLibraryAllocs{0};

void* CountedLibraryAlloc(size_t size) {
  gLibraryAllocs.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size);
}
void LibraryFree(void* p) { std::free(p); }

// Installed before main, ahead of every library allocation: blocks from the default allocator
// are freed with free() either way.
const bool kLibraryCounted = [] {
  btAlignedAllocSetCustom(CountedLibraryAlloc, LibraryFree);
  return true;
}();
}  // namespace

// Counted replacements of the global operators: new takes from malloc, so delete gives back to
// free (the compiler cannot see that the two belong together).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t size) {
  gNewCalls.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace polyx {
namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kStepsBetweenStirs = 60;
constexpr int kStepsBetweenCopies = 15;

double ThreadCpuMicros() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) * 1e-3;
}

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
btTransform ToBt(const glm::vec3& p, const glm::quat& q) { return btTransform(ToBt(glm::normalize(q)), ToBt(p)); }

bool AtOrigin(const ColliderDesc& c) {
  const glm::quat q = glm::normalize(c.localRotation);
  return glm::length(c.localPosition) < 1e-6f && glm::length(glm::vec3(q.x, q.y, q.z)) < 1e-6f;
}

// The game's bodies on a world of the library's own parts.
struct PlainBoard {
  btDefaultCollisionConfiguration configuration{GamePoolSizes()};
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::map<BodyId, btRigidBody*> byId;
  std::vector<btRigidBody*> dynamicBodies;  ///< in the order they were added
  std::vector<btTransform> poses;           ///< where Step last read them, as a game draws them from

  /// One fixed step, then the poses of the bodies that are awake: the least a game on the
  /// library does with a step (the game's own step writes them to its objects).
  void Step(float dt) {
    world.stepSimulation(dt, 0, dt);
    for (std::size_t i = 0; i < dynamicBodies.size(); ++i)
      if (dynamicBodies[i]->isActive()) poses[i] = dynamicBodies[i]->getWorldTransform();
    benchmark::DoNotOptimize(poses.data());  // read by nobody here, but kept as if drawn
    benchmark::ClobberMemory();
  }

  PlainBoard(const PhysicsWorld& game) {
    world.setGravity(ToBt(game.Gravity()));
    for (const BodyRecord& r : game.Records()) Add(game, r);
  }
  ~PlainBoard() {
    for (auto& b : bodies) world.removeRigidBody(b.get());
  }

  void Add(const PhysicsWorld& game, const BodyRecord& r) {
    std::vector<const ColliderDesc*> enabled;
    for (const ColliderDesc& c : r.colliders)
      if (c.enabled) enabled.push_back(&c);
    if (enabled.empty()) return;
    const bool kinematic = r.desc.kinematic;
    const bool dynamic = !kinematic && r.desc.mass > 0;
    btTransform place = ToBt(r.pose.position, r.pose.rotation);
    btCollisionShape* shape = nullptr;
    if (enabled.size() == 1 && (AtOrigin(*enabled[0]) || (!dynamic && !kinematic))) {
      shapes.push_back(MakeLibraryShape(*enabled[0]));
      shape = shapes.back().get();
      place = place * ToBt(enabled[0]->localPosition, enabled[0]->localRotation);
    } else {
      auto compound = std::make_unique<btCompoundShape>();
      for (const ColliderDesc* c : enabled) {
        shapes.push_back(MakeLibraryShape(*c));
        compound->addChildShape(ToBt(c->localPosition, c->localRotation), shapes.back().get());
      }
      shape = compound.get();
      shapes.push_back(std::move(compound));
    }
    const float mass = dynamic ? r.desc.mass : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (dynamic) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
    info.m_startWorldTransform = place;
    info.m_linearDamping = r.desc.linearDamping;
    info.m_angularDamping = r.desc.angularDamping;
    info.m_linearSleepingThreshold = PhysicsTuning::kSleepLinearSpeed;
    info.m_angularSleepingThreshold = PhysicsTuning::kSleepAngularSpeed;
    info.m_friction = enabled[0]->friction;
    info.m_restitution = enabled[0]->restitution;
    info.m_rollingFriction = enabled[0]->rollingFriction;
    info.m_spinningFriction = enabled[0]->spinningFriction;
    auto body = std::make_unique<btRigidBody>(info);
    if (kinematic) {
      body->setCollisionFlags(body->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
      body->setActivationState(DISABLE_DEACTIVATION);
    }
    if (r.sweptRadius > 0) {
      body->setCcdMotionThreshold(r.sweptRadius);
      body->setCcdSweptSphereRadius(r.sweptRadius);
    }
    world.addRigidBody(body.get());
    if (!r.desc.useGravity) {
      body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
      body->setGravity({0, 0, 0});
    }
    if (dynamic) {
      body->setLinearVelocity(ToBt(game.LinearVelocity(r.id)));
      body->setAngularVelocity(ToBt(game.AngularVelocity(r.id)));
    }
    byId[r.id] = body.get();
    if (dynamic) {
      dynamicBodies.push_back(body.get());
      poses.push_back(body->getWorldTransform());
    }
    bodies.push_back(std::move(body));
  }

  void Push(BodyId id, const glm::vec3& dv) {
    btRigidBody* b = byId.at(id);
    b->setLinearVelocity(b->getLinearVelocity() + ToBt(dv));
    b->activate(true);
  }

  // Puts the body exactly where and how the game's body is. A body already there (asleep on both
  // boards, say) is left as it is, so the library's bounds tree sees no move that is not one.
  void CopyMotion(BodyId id, const BodyMotion& m) {
    btRigidBody* b = byId.at(id);
    const btTransform t(ToBt(m.pose.rotation), ToBt(m.pose.position));
    if (!(t.getOrigin() == b->getWorldTransform().getOrigin() && t.getBasis() == b->getWorldTransform().getBasis())) {
      b->setWorldTransform(t);
      b->setInterpolationWorldTransform(t);
      b->updateInertiaTensor();
      world.updateSingleAabb(b);
    }
    b->setLinearVelocity(ToBt(m.linearVelocity));
    b->setAngularVelocity(ToBt(m.angularVelocity));
    b->setInterpolationLinearVelocity(ToBt(m.linearVelocity));
    b->setInterpolationAngularVelocity(ToBt(m.angularVelocity));
    b->forceActivationState(m.activationState);
    b->setDeactivationTime(m.restingTime);
  }

  int Awake() const {
    int awake = 0;
    for (const auto& b : bodies) awake += !b->isStaticOrKinematicObject() && b->isActive() ? 1 : 0;
    return awake;
  }
};

// The same pushes for both boards: a small random one for every shape, and a launch for one.
struct Stirrer {
  std::mt19937 random{20240601u};
  std::uniform_real_distribution<float> sideways{-2.0f, 2.0f};
  std::uniform_real_distribution<float> upward{0.0f, 1.5f};
  std::uniform_real_distribution<float> heading{0.0f, 2.0f * std::numbers::pi_v<float>};
  long stirs = 0;

  template <typename Push>
  void Stir(const std::vector<BodyId>& shapes, Push push) {
    const std::size_t launched = static_cast<std::size_t>(stirs++) % shapes.size();
    for (std::size_t i = 0; i < shapes.size(); ++i) {
      glm::vec3 dv(sideways(random), upward(random), sideways(random));
      if (i == launched) {
        const float a = heading(random);
        dv = {14.0f * std::cos(a), 1.0f, 14.0f * std::sin(a)};
      }
      push(shapes[i], dv);
    }
  }
};

void PhysicsOverhead(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  bench::Game game(bench::Layout(8, 12, 1.2f, 1.1f, count));
  game.Start();
  game.gm->gameState = GameState::menu;  // no contact rules: both boards keep their N shapes
  for (int i = 0; i < 150; ++i) game.app->Frame();  // grown up and fallen onto the board

  World& world = game.app->world();
  PhysicsSystem& physics = world.physics();
  const PhysicsWorld& bodies = physics.bodies();
  std::vector<BodyId> shapes;
  std::map<BodyId, Rigidbody*> rigidbodies;
  for (const BodyRecord& r : bodies.Records()) {
    if (r.desc.kinematic || r.desc.mass <= 0) continue;
    GameObject* o = world.FindById(r.desc.user);
    Rigidbody* rb = o ? o->GetComponent<Rigidbody>() : nullptr;
    if (!rb) continue;
    shapes.push_back(r.id);
    rigidbodies[r.id] = rb;
  }
  PlainBoard plain(bodies);
  Stirrer stirGame;
  Stirrer stirPlain;

  double gameMicros = 0;
  double plainMicros = 0;
  long gameNew = 0;
  long gameLib = 0;
  long plainLib = 0;
  long steps = 0;
  ContactCounts contactsGame;
  ContactCounts contactsPlain;
  double awakeGame = 0;
  double awakePlain = 0;
  double touchingDiff = 0;
  const auto add = [](ContactCounts& sum, const ContactCounts& c) {
    sum.overlappingPairs += c.overlappingPairs;
    sum.touching += c.touching;
    sum.points += c.points;
  };
  for (auto _ : state) {
    if (steps % kStepsBetweenCopies == 0)
      for (const BodyId id : shapes) plain.CopyMotion(id, bodies.Motion(id));
    if (steps % kStepsBetweenStirs == 0 && !shapes.empty()) {
      stirGame.Stir(shapes, [&](BodyId id, const glm::vec3& dv) {
        rigidbodies[id]->AddForce(dv, ForceMode::VelocityChange);
      });
      stirPlain.Stir(shapes, [&](BodyId id, const glm::vec3& dv) { plain.Push(id, dv); });
    }
    // Alternate which goes first, so that neither always finds the caches warm.
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == (steps % 2 == 0)) {
        const long news = gNewCalls.load(std::memory_order_relaxed);
        const long libs = gLibraryAllocs.load(std::memory_order_relaxed);
        const double t0 = ThreadCpuMicros();
        physics.Step(kDt);
        gameMicros += ThreadCpuMicros() - t0;
        gameNew += gNewCalls.load(std::memory_order_relaxed) - news;
        gameLib += gLibraryAllocs.load(std::memory_order_relaxed) - libs;
      } else {
        const long libs = gLibraryAllocs.load(std::memory_order_relaxed);
        const double t0 = ThreadCpuMicros();
        plain.Step(kDt);
        plainMicros += ThreadCpuMicros() - t0;
        plainLib += gLibraryAllocs.load(std::memory_order_relaxed) - libs;
      }
    }
    ++steps;
    const ContactCounts game = bodies.Contacts();
    const ContactCounts raw = CountLibraryContacts(plain.world);
    add(contactsGame, game);
    add(contactsPlain, raw);
    touchingDiff += std::abs(game.touching - raw.touching);
    for (const BodyId id : shapes) awakeGame += bodies.IsSleeping(id) ? 0 : 1;
    awakePlain += plain.Awake();
  }
  const double n = static_cast<double>(std::max(1L, steps));
  state.counters["game_us"] = gameMicros / n;
  state.counters["raw_us"] = plainMicros / n;
  state.counters["ratio"] = plainMicros > 0 ? gameMicros / plainMicros : 0.0;
  state.counters["game_new"] = static_cast<double>(gameNew) / n;
  state.counters["lib_alloc_game"] = static_cast<double>(gameLib) / n;
  state.counters["lib_alloc_raw"] = static_cast<double>(plainLib) / n;
  state.counters["shapes"] = static_cast<double>(shapes.size());
  state.counters["awake_game"] = awakeGame / n;
  state.counters["awake_raw"] = awakePlain / n;
  state.counters["pairs_game"] = contactsGame.overlappingPairs / n;
  state.counters["pairs_raw"] = contactsPlain.overlappingPairs / n;
  state.counters["touching_game"] = contactsGame.touching / n;
  state.counters["touching_raw"] = contactsPlain.touching / n;
  state.counters["touching_diff"] = touchingDiff / n;
  state.counters["points_game"] = contactsGame.points / n;
  state.counters["points_raw"] = contactsPlain.points / n;
  // game_new must stay 0 too; build/test_steady_state holds the game's step to that.
  bench::SetGoal(state, "<=", 1.05, "x", "physics step vs raw Bullet, same board, " + std::to_string(count) + " shapes",
                 "ratio");
}

BENCHMARK(PhysicsOverhead)->Arg(20)->Arg(60)->Arg(120)->Arg(240)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace
}  // namespace polyx
