/*
 * Turns collider descriptions into Bullet shapes, sets the pool sizes for a collision
 * configuration and tallies the contacts a world holds. The functions keep no state between calls
 * and share only the PhysicsTuning constants. The tally reads what the broadphase and dispatcher
 * hold at that moment, so step the world first.
 */
#include "platform/physics/bullet_shapes.h"

#include <algorithm>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/physics_world.h"

namespace polyx {
namespace {

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }

}  // namespace

std::unique_ptr<btCollisionShape> MakeLibraryShape(const ColliderDesc& c) {
    const glm::vec3 s = c.size;
    switch (c.kind) {
        case ColliderKind::Box:
            // Bullet takes half extents: a size of (2, 4, 6) becomes (1, 2, 3).
            return std::make_unique<btBoxShape>(ToBt(s * 0.5f));
        case ColliderKind::Sphere:
            return std::make_unique<btSphereShape>(s.x);
        // Radius 0.5 and height 3 leave a straight part of 2; a height below twice the radius
        // clamps to 0, which gives a sphere.
        case ColliderKind::Capsule:
            // Our height runs tip to tip; the library's counts only the straight part.
            return std::make_unique<btCapsuleShape>(s.x, std::max(0.0f, s.y - 2.0f * s.x));
        case ColliderKind::Cylinder:
            return std::make_unique<btCylinderShape>(btVector3(s.x, s.y * 0.5f, s.x));
        case ColliderKind::Cone: {
            auto cone = std::make_unique<btConeShape>(s.x, s.y);
            // Bullet adds a cone's or hull's margin outside its surface, so a thick one would make
            // the collider larger than described.
            cone->setMargin(PhysicsTuning::kThinMargin);
            return cone;
        }
        case ColliderKind::ConvexHull: {
            auto hull = std::make_unique<btConvexHullShape>();
            for (const glm::vec3& p : c.points) hull->addPoint(ToBt(p), false);
            // Needed because addPoint was told, by false, not to update the bounds for each point.
            hull->recalcLocalAabb();
            hull->optimizeConvexHull();
            hull->setMargin(PhysicsTuning::kThinMargin);
            return hull;
        }
    }
    return nullptr;
}

btDefaultCollisionConstructionInfo GamePoolSizes() {
  btDefaultCollisionConstructionInfo info;
  info.m_defaultMaxPersistentManifoldPoolSize = PhysicsTuning::kContactPool;
  info.m_defaultMaxCollisionAlgorithmPoolSize = PhysicsTuning::kContactPool;
  return info;
}

ContactCounts CountLibraryContacts(btCollisionWorld& world) {
    ContactCounts counts;
    counts.overlappingPairs = world.getBroadphase()->getOverlappingPairCache()->getNumOverlappingPairs();
    btDispatcher& dispatcher = *world.getDispatcher();
    counts.manifolds = dispatcher.getNumManifolds();
    // A manifold with four points adds four to points but at most one to touching; an empty one
    // adds to neither.
    for (int i = 0; i < counts.manifolds; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        counts.points += manifold->getNumContacts();
        bool touching = false;
        for (int p = 0; p < manifold->getNumContacts() && !touching; ++p)
            touching = manifold->getContactPoint(p).getDistance() <= PhysicsTuning::kTouchDistance;
        counts.touching += touching ? 1 : 0;
    }
    return counts;
}

}  // namespace polyx
