#pragma once

// Plain data that crosses the physics boundary: what the engine asks for (bodies and their
// colliders) and what it gets back (contact begins, ray hits). No physics-library type appears
// here, so game code that includes this header never sees the library underneath.

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace polyx {

/// Handle of a rigid body in a PhysicsWorld. Ids start at 1 and are never reused by a world.
using BodyId = std::uint32_t;

/// The id no body ever has.
inline constexpr BodyId kNoBody = 0;

/// The shapes a collider can take. Capsule, cylinder and cone stand along their local y axis.
enum class ColliderKind { Box, Sphere, Capsule, Cylinder, Cone, ConvexHull };

/// One collider attached to a body at a local offset.
struct ColliderDesc {
    ColliderKind kind = ColliderKind::Box;  ///< shape of the collider
    glm::vec3 localPosition{0.0f};          ///< centre of the shape in the body's frame
    glm::quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< orientation in the body's frame; normalised on use
    /// Dimensions by kind, all > 0 where used: Box: full extents x, y, z. Sphere: radius in x.
    /// Capsule: radius x, full height y (tip to tip; below 2 * radius it is a sphere).
    /// Cylinder: radius x, height y. Cone: base radius x, height y (apex at +y/2, base at -y/2).
    glm::vec3 size{1.0f};
    std::vector<glm::vec3> points;  ///< ConvexHull only: at least 4 points in the collider's frame
    float friction = 0.5f;          ///< >= 0; the contact uses the product of both colliders' values
    float restitution = 0.0f;       ///< >= 0 (bounciness); the contact uses the product of both values
    float rollingFriction = 0.0f;   ///< >= 0; resists rolling, so round shapes come to rest
    float spinningFriction = 0.0f;  ///< >= 0; resists spinning about the contact normal
    bool enabled = true;            ///< a disabled collider neither collides nor is hit by rays
    std::uint64_t user = 0;         ///< opaque value handed back in contacts and ray hits
};

/// How a body starts out. Its motion type follows from two fields: kinematic = true gives a
/// kinematic body (moved only by SetPose / MoveKinematic), else mass > 0 gives a dynamic body
/// and mass == 0 a static one (walls, the board).
struct BodyDesc {
    float mass = 1.0f;             ///< >= 0; kept while kinematic and used once the body turns dynamic
    bool kinematic = false;        ///< true: follows its pose, pushes dynamic bodies, is not pushed
    bool useGravity = true;        ///< false: the world's gravity does not act on this body
    glm::vec3 position{0.0f};      ///< world position of the body's origin (its centre of mass)
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< world orientation; normalised on use
    float linearDamping = 0.0f;    ///< in [0, 1]: fraction of linear speed lost per second
    float angularDamping = 0.05f;  ///< in [0, 1]: fraction of spin lost per second
    bool continuousCollision = false;  ///< true: fast motion is swept so it cannot pass through walls
    std::uint64_t user = 0;        ///< opaque value handed back in contacts and ray hits
};

/// Where a body is.
struct Pose {
    glm::vec3 position{0.0f};                    ///< world position of the body's origin
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  ///< world orientation, unit length
};

/// Two bodies that started touching in the last step. Reported once per touch: again only after
/// the pair has been apart for at least one step.
struct ContactBegin {
    BodyId bodyA = kNoBody;  ///< the body with the smaller id
    BodyId bodyB = kNoBody;  ///< the body with the larger id
    std::uint64_t bodyUserA = 0;      ///< user value of body A
    std::uint64_t bodyUserB = 0;      ///< user value of body B
    std::uint64_t colliderUserA = 0;  ///< user value of A's collider at the first touching point
    std::uint64_t colliderUserB = 0;  ///< user value of B's collider at the first touching point
    glm::vec3 point{0.0f};   ///< world point midway between the two surfaces at that point
    glm::vec3 normal{0.0f};  ///< unit normal on B's surface, pointing toward A
    glm::vec3 relativeVelocity{0.0f};  ///< velocity of A minus velocity of B before the step
};

/// The nearest collider hit by a ray.
struct RayHit {
    BodyId body = kNoBody;           ///< body that carries the hit collider
    std::uint64_t bodyUser = 0;      ///< user value of that body
    std::uint64_t colliderUser = 0;  ///< user value of the hit collider
    glm::vec3 point{0.0f};           ///< world point where the ray meets the collider
    glm::vec3 normal{0.0f};          ///< unit surface normal there, facing the ray
    float distance = 0.0f;           ///< distance from the ray origin to point, >= 0
};

}  // namespace polyx
