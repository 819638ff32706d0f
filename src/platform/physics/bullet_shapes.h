#pragma once

// The library's shape for one collider, true to the collider's size (thin margins on cones and
// hulls). The physics world builds its bodies from these, and so does the benchmark that steps
// the same board on the library directly. Engine code only: it names library types.

#include <memory>

#include "platform/physics/physics_world.h"

class btCollisionShape;
class btCollisionWorld;
struct btDefaultCollisionConstructionInfo;

namespace polyx {

/// A new shape in the collider's own frame; the caller places it and keeps it alive.
std::unique_ptr<btCollisionShape> MakeLibraryShape(const ColliderDesc& c);

/// Collision pools as big as the game's world has (sized for a crowded board; the world's
/// dispatcher keeps that many contact algorithms and manifolds in its own pools): a plain world
/// built with these has the same room before it takes memory from the heap.
btDefaultCollisionConstructionInfo GamePoolSizes();

/// The contacts a library world holds after its last step, counted the same way for any world.
ContactCounts CountLibraryContacts(btCollisionWorld& world);

}  // namespace polyx
