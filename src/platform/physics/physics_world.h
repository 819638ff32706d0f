#pragma once

// The rigid-body world of the play field. It knows nothing of scene objects: the engine keeps
// bodies in step with its objects through BodyId and the opaque user values, and calls Step at
// its fixed rate. Everything here is deterministic: the same calls give the same results.

#include <cstddef>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/physics/physics_types.h"

namespace polyx {

/// How bodies are made of the library's parts, for code that builds the same board on the
/// library directly (the benchmark that sets plain library stepping beside this world's).
struct PhysicsTuning {
    /// Cones and hulls grow outward by their collision margin; a thin one keeps them true to size.
    static constexpr float kThinMargin = 0.01f;
    /// Below these speeds for two seconds a body falls asleep. The library's defaults (0.8 and
    /// 1.0) would freeze shapes that are still visibly sliding or rolling across the board.
    static constexpr float kSleepLinearSpeed = 0.1f;
    static constexpr float kSleepAngularSpeed = 0.15f;
    /// Two bodies touch while one of their contact points is no farther apart than this.
    static constexpr float kTouchDistance = 0.01f;
    /// Contact manifolds and pair algorithms the library keeps ready in its pools. Its default
    /// of 4096 each (about 4 MB, all written at construction) is far more than a board ever has
    /// in contact; past the pool the library takes memory from the heap, with the same results.
    static constexpr int kContactPool = 1024;
};

/// A dynamic body's motion as the library holds it: what another world needs to carry on from
/// exactly here with its own copy of the body.
struct BodyMotion {
    Pose pose;                      ///< the library body's pose
    glm::vec3 linearVelocity{0.0f};
    glm::vec3 angularVelocity{0.0f};
    int activationState = 0;        ///< the library's own: awake, ready to sleep, asleep, ...
    float restingTime = 0.0f;       ///< seconds spent below the sleep speeds so far
};

/// How much contact the library has to deal with after a step.
struct ContactCounts {
    int overlappingPairs = 0;  ///< pairs of bodies whose bounds overlap
    int manifolds = 0;         ///< contact manifolds (one per pair of library shapes that meet)
    int touching = 0;          ///< manifolds with a point within kTouchDistance
    int points = 0;            ///< contact points held over all pairs
};

/// One body as it is now: what it was made of, with its current switches and pose.
struct BodyRecord {
    BodyId id = kNoBody;
    BodyDesc desc;                     ///< current switches; position and rotation are `pose`
    Pose pose;                         ///< where the body is
    std::vector<ColliderDesc> colliders;  ///< as created; `enabled` is current
    float sweptRadius = 0.0f;          ///< > 0: continuous collision sweeps a sphere this big
};

/// Not thread-safe: the engine's main loop owns it. Every method that takes a BodyId throws
/// std::out_of_range for an id that is not (or no longer) in this world.
class PhysicsWorld {
public:
    /// An empty world with gravity (0, -9.81, 0).
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // --- bodies --------------------------------------------------------------------------

    /// Adds a body with its colliders (collider i keeps index i for SetColliderEnabled) and
    /// returns its new id. Throws std::invalid_argument, adding nothing, when a value is out of
    /// range (negative mass, a size <= 0, a hull of fewer than 4 points, a non-finite number).
    BodyId CreateBody(const BodyDesc& body, const std::vector<ColliderDesc>& colliders);

    /// Removes the body; the bodies around it wake up (what rested on it falls) and its
    /// touching pairs are forgotten. Its id is never handed out again.
    void DestroyBody(BodyId id);

    /// True while the id names a body of this world.
    bool Contains(BodyId id) const;

    // --- switches ------------------------------------------------------------------------

    /// Kinematic on: the body stops and holds its pose until moved. Kinematic off: the body
    /// starts from rest as a dynamic body (falls under gravity), or as a static one if its mass
    /// is 0. Nothing happens if the body already is what is asked.
    void SetKinematic(BodyId id, bool kinematic);
    bool IsKinematic(BodyId id) const;

    /// Turns the world's gravity on or off for this body; wakes it.
    void SetGravityEnabled(BodyId id, bool enabled);
    bool IsGravityEnabled(BodyId id) const;

    /// Enables or disables collider `colliderIndex` (its index at creation). A disabled collider
    /// takes no part in contacts, ray casts or the body's mass distribution. Wakes the body and
    /// its neighbours, so bodies resting on a collider that goes away fall.
    void SetColliderEnabled(BodyId id, std::size_t colliderIndex, bool enabled);
    bool IsColliderEnabled(BodyId id, std::size_t colliderIndex) const;

    /// Sets the mass (>= 0, else std::invalid_argument). A non-kinematic body becomes static at
    /// 0 and dynamic above it; velocities are kept.
    void SetMass(BodyId id, float mass);
    float Mass(BodyId id) const;

    // --- state ---------------------------------------------------------------------------

    /// The body's current pose.
    Pose GetPose(BodyId id) const;
    /// True, with the body's pose as the last Step left it, when the body was dynamic and awake
    /// at some time in that Step; false (`pose` untouched) when it cannot have moved: static,
    /// kinematic, asleep throughout, or made after the Step.
    bool MovedInLastStep(BodyId id, Pose& pose) const;

    /// Teleports the body (any kind) to the pose, keeping its velocities, and wakes it and its
    /// neighbours. A teleported kinematic body does not push anything on the way.
    void SetPose(BodyId id, const Pose& pose);

    /// Kinematic bodies only (else std::logic_error): the body reaches the pose at the end of
    /// the next Step, moving at the velocity that takes it there, so it pushes and carries the
    /// dynamic bodies it meets.
    void MoveKinematic(BodyId id, const Pose& pose);

    /// Velocity of the body's origin, units per second. Static bodies report zero; kinematic
    /// bodies report the velocity of their last move.
    glm::vec3 LinearVelocity(BodyId id) const;
    /// Spin in radians per second about the world axes.
    glm::vec3 AngularVelocity(BodyId id) const;

    /// Dynamic bodies only; ignored for static and kinematic ones. Each setter and push wakes
    /// the body and takes effect at once (readable before the next Step).
    void SetLinearVelocity(BodyId id, const glm::vec3& velocity);
    void SetAngularVelocity(BodyId id, const glm::vec3& velocity);
    /// Adds momentum at the centre of mass: the velocity changes by impulse / mass.
    void AddImpulse(BodyId id, const glm::vec3& impulse);
    /// Adds to the velocity directly, whatever the mass.
    void AddVelocityChange(BodyId id, const glm::vec3& deltaVelocity);

    /// True while a dynamic body rests asleep (it costs next to nothing then). Static bodies
    /// count as asleep, kinematic bodies never are.
    bool IsSleeping(BodyId id) const;

    // --- world ---------------------------------------------------------------------------

    /// Gravity acceleration for every body that uses gravity; setting it wakes all of them.
    void SetGravity(const glm::vec3& gravity);
    glm::vec3 Gravity() const;

    /// Advances the world by dt seconds (> 0, else std::invalid_argument) in one step, then
    /// collects the contact begins of this step. The engine calls it at its fixed rate.
    void Step(float dt);

    /// Pairs of bodies that started touching in the last Step, ordered by (bodyA, bodyB). A pair
    /// touches while some point of contact between enabled colliders is within 1 cm. The list
    /// is kept until the next Step, even if a body named in it is destroyed meanwhile.
    const std::vector<ContactBegin>& ContactBegins() const;

    /// The nearest enabled collider along the ray from `origin` in `direction` (any non-zero
    /// length, else std::invalid_argument) no farther than maxDistance; nullopt if none.
    std::optional<RayHit> RayCast(const glm::vec3& origin, const glm::vec3& direction,
                                  float maxDistance = std::numeric_limits<float>::infinity()) const;

    /// Number of bodies in the world.
    std::size_t BodyCount() const;

    /// Every body, by id.
    std::vector<BodyRecord> Records() const;

    /// A dynamic body's motion, to be given to a copy of the body in another world.
    BodyMotion Motion(BodyId id) const;

    /// The contacts the last Step left.
    ContactCounts Contacts() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;  ///< never null
};

}  // namespace polyx
