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

/// The collision pools the game's world is built with (sized for a crowded board).
btDefaultCollisionConstructionInfo GamePoolSizes();

/// The contacts a library world holds after its last step, counted the same way for any world.
ContactCounts CountLibraryContacts(btCollisionWorld& world);

}  // namespace polyx
