#include "platform/physics/physics_world.h"

#include "platform/physics/bullet_shapes.h"
#include "platform/physics/prefetch.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <stdexcept>
#include <string>

#include <btBulletDynamicsCommon.h>
#include <LinearMath/btPoolAllocator.h>

namespace polyx {
namespace {

constexpr float kTouchDistance = PhysicsTuning::kTouchDistance;
constexpr float kSleepLinearSpeed = PhysicsTuning::kSleepLinearSpeed;
constexpr float kSleepAngularSpeed = PhysicsTuning::kSleepAngularSpeed;
// The swept sphere of continuous collision stays this far inside the shape, so a body resting
// against a wall or sliding along it is not caught by its own sweep.
constexpr float kSweptSphereShare = 0.8f;
// Bodies next to one that changes are woken within its bounds grown by this much.
constexpr float kWakeMargin = 0.1f;
// Loops over scattered library objects ask for the memory of the one this many places ahead.
constexpr int kManifoldsAhead = 4;

btVector3 ToBt(const glm::vec3& v) { return {v.x, v.y, v.z}; }
glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }
glm::quat ToGlm(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// The message is only put together once a check has failed: the checks sit on every step and
// every pose write, which must not allocate.
[[noreturn]] void Fail(const std::string& message) {
    throw std::invalid_argument("PhysicsWorld: " + message);
}

void Require(bool condition, const char* message) {
    if (!condition) Fail(message);
}

bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// A unit quaternion from a caller's rotation; a zero or broken one is refused.
glm::quat UnitRotation(const glm::quat& q, const char* what) {
    const float length = glm::length(q);
    if (!(std::isfinite(length) && length > 1e-6f)) Fail(std::string(what) + " is not a rotation");
    return q / length;
}

btTransform ToBt(const glm::vec3& position, const glm::quat& rotation) {
    return btTransform(ToBt(rotation), ToBt(position));
}

void ValidateCollider(const ColliderDesc& c, std::size_t index) {
    const auto require = [index](bool condition, const char* message) {
        if (!condition) Fail("collider " + std::to_string(index) + ": " + message);
    };
    require(Finite(c.localPosition), "local position is not finite");
    const float turn = glm::length(c.localRotation);
    require(std::isfinite(turn) && turn > 1e-6f, "local rotation is not a rotation");
    require(Finite(c.size), "size is not finite");
    switch (c.kind) {
        case ColliderKind::Box:
            require(c.size.x > 0 && c.size.y > 0 && c.size.z > 0, "box extents must be > 0");
            break;
        case ColliderKind::Sphere:
            require(c.size.x > 0, "sphere radius must be > 0");
            break;
        case ColliderKind::Capsule:
        case ColliderKind::Cylinder:
        case ColliderKind::Cone:
            require(c.size.x > 0 && c.size.y > 0, "radius and height must be > 0");
            break;
        case ColliderKind::ConvexHull:
            require(c.points.size() >= 4, "a convex hull needs at least 4 points");
            for (const glm::vec3& p : c.points) require(Finite(p), "hull point is not finite");
            break;
        default:
            require(false, "unknown collider kind");
    }
    require(c.friction >= 0 && c.restitution >= 0 && c.rollingFriction >= 0 &&
                c.spinningFriction >= 0,
            "friction and restitution must be >= 0 and finite");
}

void ValidateBody(const BodyDesc& b) {
    Require(std::isfinite(b.mass) && b.mass >= 0, "mass must be >= 0 and finite");
    Require(Finite(b.position), "position is not finite");
    UnitRotation(b.rotation, "rotation");
    Require(b.linearDamping >= 0 && b.linearDamping <= 1 && b.angularDamping >= 0 &&
                b.angularDamping <= 1,
            "damping must be within [0, 1]");
}

bool SameMaterial(const ColliderDesc& a, const ColliderDesc& b) {
    return a.friction == b.friction && a.restitution == b.restitution &&
           a.rollingFriction == b.rollingFriction && a.spinningFriction == b.spinningFriction;
}

// True when the collider's frame is the body's own, up to the rounding of working out one
// object's pose relative to itself (a millionth of a unit, a few millionths of a radian).
bool AtOrigin(const ColliderDesc& c) {
    constexpr float kSame = 1e-6f;
    const glm::quat q = glm::normalize(c.localRotation);
    return glm::all(glm::lessThan(glm::abs(c.localPosition), glm::vec3(kSame))) &&
           glm::all(glm::lessThan(glm::abs(glm::vec3(q.x, q.y, q.z)), glm::vec3(kSame)));
}

// Radius of a sphere around the body's origin that lies inside the collider; <= 0 when the
// collider does not enclose the origin.
float InscribedRadiusAboutOrigin(const ColliderDesc& c) {
    const float r = c.size.x;
    const float h = c.size.y;
    glm::vec3 centre = c.localPosition;
    float radius = 0.0f;
    switch (c.kind) {
        case ColliderKind::Box:
            radius = 0.5f * std::min({c.size.x, c.size.y, c.size.z});
            break;
        case ColliderKind::Sphere:
            radius = r;
            break;
        case ColliderKind::Capsule:
            radius = std::min(r, 0.5f * h);
            break;
        case ColliderKind::Cylinder:
            radius = std::min(r, 0.5f * h);
            break;
        case ColliderKind::Cone:
            // Distance from the mid-height point to the slanted side, or to the base.
            radius = std::min(0.5f * h, 0.5f * r * h / std::sqrt(r * r + h * h));
            break;
        case ColliderKind::ConvexHull: {
            glm::vec3 lo = c.points.front();
            glm::vec3 hi = lo;
            for (const glm::vec3& p : c.points) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            const glm::vec3 half = 0.5f * (hi - lo);
            // Half the bounds' smallest half extent fits inside any reasonably round hull.
            radius = 0.5f * std::min({half.x, half.y, half.z});
            centre += glm::normalize(c.localRotation) * (0.5f * (lo + hi));
            break;
        }
    }
    return radius - glm::length(centre);
}

}  // namespace

// One body: the caller's description, the library objects made from it, and bookkeeping.
struct PhysicsBody {
    BodyId id = kNoBody;    ///< the body's handle, never kNoBody
    BodyDesc desc;          ///< current switches (kinematic, gravity, mass); pose lives in rigid
    std::vector<ColliderDesc> colliders;                  ///< as created; `enabled` is current
    std::vector<std::unique_ptr<btCollisionShape>> shapes;  ///< shapes[i] is colliders[i]'s
    /// Holds the shapes of the enabled colliders when the body needs more than one plain shape.
    std::unique_ptr<btCompoundShape> compound;
    /// The enabled colliders, in creation order: compound child index -> collider index. With
    /// `plain`, its one entry is the collider whose shape the body uses directly.
    std::vector<std::size_t> childCollider;
    /// The body carries its one enabled collider's shape itself, so the library skips the
    /// compound's extra tree and per-child pair work: the collider sits at the body's origin
    /// unturned, or the body is static and the library's body simply sits where the shape does.
    bool plain = false;
    /// A static plain body whose shape sits off its origin: the library's body is at
    /// `origin * shapeOffset`, and `origin` is the pose the caller gave.
    bool offset = false;
    btTransform origin = btTransform::getIdentity();       ///< with `offset`: the body's pose
    btTransform shapeOffset = btTransform::getIdentity();  ///< with `offset`: the shape's frame
    std::unique_ptr<btRigidBody> rigid;         ///< user pointer is this PhysicsBody
    bool inWorld = false;                       ///< rigid is added to the dynamics world
    float sweptRadius = 0.0f;   ///< > 0: continuous collision sweeps a sphere of this radius
    btVector3 velocityBeforeStep{0, 0, 0};  ///< linear velocity when the last Step began
    btVector3 positionBeforeStep{0, 0, 0};  ///< position when the last Step began
    bool activeBeforeStep = true;           ///< awake when the last Step began

    bool IsDynamic() const { return !desc.kinematic && desc.mass > 0; }

    /// The body's pose: its origin, where the caller put it.
    btTransform Origin() const { return offset ? origin : rigid->getWorldTransform(); }
    bool IsStatic() const { return !desc.kinematic && desc.mass <= 0; }

    // The collider behind the compound child `child` (any index for a plain body: the library
    // names no child there), or null for a child the library did not name.
    const ColliderDesc* ColliderOfChild(int child) const {
        if (plain) return &colliders[childCollider.front()];
        if (child < 0 || static_cast<std::size_t>(child) >= childCollider.size()) return nullptr;
        return &colliders[childCollider[static_cast<std::size_t>(child)]];
    }
};

namespace {

PhysicsBody* BodyOf(const btCollisionObject* object) {
    return object ? static_cast<PhysicsBody*>(object->getUserPointer()) : nullptr;
}

// Per-collider materials: the library only knows one friction per body, so each new contact
// point of a body whose colliders differ in material gets the combined values of the two
// colliders that actually touch.
bool CombineColliderMaterials(btManifoldPoint& point, const btCollisionObjectWrapper* wrap0,
                              int, int index0, const btCollisionObjectWrapper* wrap1, int,
                              int index1) {
    const PhysicsBody* body0 = BodyOf(wrap0->getCollisionObject());
    const PhysicsBody* body1 = BodyOf(wrap1->getCollisionObject());
    if (!body0 || !body1) return true;
    const ColliderDesc* c0 = body0->ColliderOfChild(index0);
    const ColliderDesc* c1 = body1->ColliderOfChild(index1);
    if (!c0 || !c1) return true;
    constexpr float kMaxFriction = 10.0f;
    point.m_combinedFriction = std::min(c0->friction * c1->friction, kMaxFriction);
    point.m_combinedRestitution = c0->restitution * c1->restitution;
    point.m_combinedRollingFriction = std::min(
        c0->rollingFriction * c1->friction + c1->rollingFriction * c0->friction, kMaxFriction);
    point.m_combinedSpinningFriction = std::min(
        c0->spinningFriction * c1->friction + c1->spinningFriction * c0->friction, kMaxFriction);
    return true;
}

// Nearest ray hit that also remembers which compound child it struck.
struct NearestColliderRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int child = -1;  ///< compound child index of the nearest hit so far, -1 before any hit

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result,
                             bool normalInWorldSpace) override {
        // The caller only reports hits nearer than the nearest so far.
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normalInWorldSpace);
    }
};

// Sweep of a fast body's inner sphere against walls and the frame (static and kinematic
// bodies); surfaces the sphere moves away from do not stop it.
struct WallSweep : btCollisionWorld::ClosestConvexResultCallback {
    WallSweep(const btCollisionObject* self, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), self_(self), motion_(to - from) {
        const btBroadphaseProxy* proxy = self->getBroadphaseHandle();
        m_collisionFilterGroup = proxy->m_collisionFilterGroup;
        m_collisionFilterMask = proxy->m_collisionFilterMask;
    }

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const auto* other = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        return other != self_ && other->isStaticOrKinematicObject() &&
               ClosestConvexResultCallback::needsCollision(proxy);
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& result,
                             bool normalInWorldSpace) override {
        const btVector3 normal =
            normalInWorldSpace
                ? result.m_hitNormalLocal
                : result.m_hitCollisionObject->getWorldTransform().getBasis() *
                      result.m_hitNormalLocal;
        if (normal.dot(motion_) >= 0) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(result, normalInWorldSpace);
    }

private:
    const btCollisionObject* self_;  ///< the swept body, never hit by its own sweep
    btVector3 motion_;               ///< displacement of the sweep
};

// Wakes every dynamic body whose bounds meet the given box.
struct WakeInBox : btBroadphaseAabbCallback {
    explicit WakeInBox(const btCollisionObject* self) : self_(self) {}
    bool process(const btBroadphaseProxy* proxy) override {
        auto* other = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (other != self_ && !other->isStaticOrKinematicObject()) other->activate(true);
        return true;
    }

private:
    const btCollisionObject* self_;  ///< the body whose change woke the others
};

std::uint64_t PairKey(BodyId a, BodyId b) {
    return (static_cast<std::uint64_t>(std::min(a, b)) << 32) | std::max(a, b);
}

// Pairs of bodies with the last step in which they touched, open-addressed over pair keys
// (never 0: ids start at 1). One look-up per touching manifold tells whether its pair began
// touching in this step. Pairs that touched neither in this step nor in the one before are
// dropped only when the table fills up; it keeps its slots between steps, so once it has grown to
// the board's number of touching pairs a step's bookkeeping neither allocates nor sorts.
class TouchTable {
public:
    enum class Touch {
        Begins,     ///< not touching in the step before
        Continues,  ///< touching in the step before as well
        Again,      ///< already noted in this step (another manifold of the same pair)
    };

    /// Starts the bookkeeping of the next step.
    void NextStep() { ++step_; }

    /// Asks for the memory where a look-up of the key starts.
    void Prefetch(std::uint64_t key) const {
        if (!slots_.empty()) __builtin_prefetch(&slots_[Home(key)]);
    }

    /// Notes that the pair touches in the current step.
    Touch Note(std::uint64_t key) {
        if ((count_ + 1) * 2 > slots_.size()) Compact();
        for (std::size_t i = Home(key);; i = (i + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[i];
            if (slot.key == key) {
                if (slot.step == step_) return Touch::Again;
                const bool continues = slot.step + 1 == step_;
                slot.step = step_;
                return continues ? Touch::Continues : Touch::Begins;
            }
            if (slot.key == 0) {
                slot = {key, step_};
                ++count_;
                return Touch::Begins;
            }
        }
    }

private:
    struct Slot {
        std::uint64_t key = 0;   ///< 0: free
        std::uint64_t step = 0;  ///< the last step in which the pair touched
    };

    std::size_t Home(std::uint64_t key) const {
        // Fibonacci hashing: the top bits of the product spread neighbouring ids apart.
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits_));
    }

    // Drops the pairs that touched neither in this step nor in the one before (they can only
    // begin again), and grows the table until what is left fills at most a quarter of it.
    void Compact() {
        kept_.clear();
        for (const Slot& slot : slots_)
            if (slot.key != 0 && slot.step + 1 >= step_) kept_.push_back(slot);
        std::size_t size = std::max<std::size_t>(slots_.size(), 64);
        while ((kept_.size() + 1) * 4 > size) size *= 2;
        slots_.assign(size, Slot{});
        bits_ = std::countr_zero(size);
        count_ = 0;
        for (const Slot& slot : kept_) {
            std::size_t i = Home(slot.key);
            while (slots_[i].key != 0) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = slot;
            ++count_;
        }
    }

    std::vector<Slot> slots_;  ///< size is 2^bits_, at most half of it in use
    std::vector<Slot> kept_;   ///< Compact's scratch, kept for its capacity
    std::size_t count_ = 0;    ///< slots in use
    int bits_ = 0;
    std::uint64_t step_ = 0;   ///< the current step; steps count from 1
};

// Slots of one size in one block, for the library's contact algorithms and manifolds. A new
// object takes the free slot with the lowest address, so the objects made together lie together
// whatever was freed before. The library's own pool hands out the slot freed last: once shapes
// have grown in (their bodies rebuilt frame after frame, every pair made and dropped again), its
// free slots are shuffled, and the pairs of the grown board end up scattered over it, where a
// plain world made in one go has them side by side in the order it works through them.
class OrderedPool {
public:
    OrderedPool(int elementSize, int count)
        : size_((static_cast<std::size_t>(elementSize) + 15) & ~std::size_t{15}),
          count_(static_cast<std::size_t>(count)),
          block_(static_cast<char*>(btAlignedAlloc(size_ * count_, 16))),
          free_((count_ + 63) / 64, ~std::uint64_t{0}) {
        if (count_ % 64 != 0) free_.back() = (std::uint64_t{1} << (count_ % 64)) - 1;
    }
    ~OrderedPool() { btAlignedFree(block_); }
    OrderedPool(const OrderedPool&) = delete;
    OrderedPool& operator=(const OrderedPool&) = delete;

    std::size_t ElementSize() const { return size_; }

    /// The lowest free slot, or null when every slot is taken.
    void* Allocate() {
        for (std::size_t word = first_; word < free_.size(); ++word) {
            if (free_[word] == 0) continue;
            const std::size_t bit = static_cast<std::size_t>(std::countr_zero(free_[word]));
            free_[word] &= free_[word] - 1;
            first_ = word;
            return block_ + (word * 64 + bit) * size_;
        }
        first_ = free_.size();
        return nullptr;
    }

    bool Owns(const void* p) const {
        const char* at = static_cast<const char*>(p);
        return at >= block_ && at < block_ + size_ * count_;
    }

    void Free(void* p) {
        const std::size_t slot = static_cast<std::size_t>(static_cast<char*>(p) - block_) / size_;
        free_[slot / 64] |= std::uint64_t{1} << (slot % 64);
        first_ = std::min(first_, slot / 64);
    }

private:
    std::size_t size_;                 ///< bytes per slot, a multiple of 16
    std::size_t count_;                ///< slots in the block
    char* block_;
    std::vector<std::uint64_t> free_;  ///< one bit per slot, set while it is free
    std::size_t first_ = 0;            ///< no free slot lies in a word before this one
};

// The library's dispatcher, asking for the memory of the pairs ahead while it works on one.
// After a board has grown in, its bodies, their broadphase records and the contact algorithms and
// manifolds of their pairs lie scattered over the heap and the library's pools, in no order the
// pair list follows, so the narrow phase waits for memory at every pair. The near callback asks
// for what the pair a few places ahead will read (its bodies, their shapes, its algorithm and
// manifold), then leaves the pair to the library's own callback: the results are the library's.
//
// Its contact algorithms and manifolds come from OrderedPools as big as the library's pools in
// GamePoolSizes (the configuration's own pools are left at one slot each); past them, from the
// heap, as the library does. Where an object lies changes nothing the library computes.
class PrefetchingDispatcher : public btCollisionDispatcher {
public:
    explicit PrefetchingDispatcher(btCollisionConfiguration* configuration)
        : btCollisionDispatcher(configuration),
          algorithms_(configuration->getCollisionAlgorithmPool()->getElementSize(), PhysicsTuning::kContactPool),
          manifolds_(static_cast<int>(sizeof(btPersistentManifold)), PhysicsTuning::kContactPool) {
        setNearCallback(&NearCallback);
    }

    void* allocateCollisionAlgorithm(int size) override {
        if (static_cast<std::size_t>(size) <= algorithms_.ElementSize())
            if (void* slot = algorithms_.Allocate()) return slot;
        return btCollisionDispatcher::allocateCollisionAlgorithm(size);
    }

    void freeCollisionAlgorithm(void* p) override {
        if (algorithms_.Owns(p))
            algorithms_.Free(p);
        else
            btCollisionDispatcher::freeCollisionAlgorithm(p);
    }

    // The library makes the manifold (its thresholds, its place in the list), then it moves to
    // the lowest free slot: it is new, with no contact points, and nothing else points to it yet.
    btPersistentManifold* getNewManifold(const btCollisionObject* body0, const btCollisionObject* body1) override {
        btPersistentManifold* made = btCollisionDispatcher::getNewManifold(body0, body1);
        void* slot = manifolds_.Allocate();
        if (!slot) return made;
        auto* moved = new (slot) btPersistentManifold(*made);
        m_manifoldsPtr[moved->m_index1a] = moved;
        made->~btPersistentManifold();
        if (m_persistentManifoldPoolAllocator->validPtr(made))
            m_persistentManifoldPoolAllocator->freeMemory(made);
        else
            btAlignedFree(made);
        return moved;
    }

    // The library's own release, but giving the slot back to our pool.
    void releaseManifold(btPersistentManifold* manifold) override {
        if (!manifolds_.Owns(manifold)) {
            btCollisionDispatcher::releaseManifold(manifold);
            return;
        }
        clearManifold(manifold);
        const int at = manifold->m_index1a;
        m_manifoldsPtr.swap(at, m_manifoldsPtr.size() - 1);
        m_manifoldsPtr[at]->m_index1a = at;
        m_manifoldsPtr.pop_back();
        manifold->~btPersistentManifold();
        manifolds_.Free(manifold);
    }

    void dispatchAllCollisionPairs(btOverlappingPairCache* pairCache, const btDispatcherInfo& info,
                                   btDispatcher* dispatcher) override {
        pairs_ = pairCache->getOverlappingPairArrayPtr();
        pairCount_ = pairCache->getNumOverlappingPairs();
        btCollisionDispatcher::dispatchAllCollisionPairs(pairCache, info, dispatcher);
        pairs_ = nullptr;
        pairCount_ = 0;
    }

private:
    static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                             const btDispatcherInfo& info) {
        static_cast<PrefetchingDispatcher&>(dispatcher).Ahead(pair);
        btCollisionDispatcher::defaultNearCallback(pair, dispatcher, info);
    }

    // Three stages, each reading only what the one before asked for: the broadphase records
    // far ahead, then the bodies and the pair's algorithm, then the shapes and the manifold.
    void Ahead(const btBroadphasePair& pair) {
        constexpr std::ptrdiff_t kRecordsAhead = 12;
        constexpr std::ptrdiff_t kBodiesAhead = 8;
        constexpr std::ptrdiff_t kShapesAhead = 4;
        constexpr std::ptrdiff_t kManyPairs = 512;
        if (!pairs_) return;
        const std::ptrdiff_t i = &pair - pairs_;
        if (i < 0 || i >= pairCount_) return;
        if (i + kRecordsAhead < pairCount_) {
            const btBroadphasePair& ahead = pairs_[i + kRecordsAhead];
            __builtin_prefetch(ahead.m_pProxy0);
            __builtin_prefetch(ahead.m_pProxy1);
        }
        if (i + kBodiesAhead < pairCount_) {
            const btBroadphasePair& ahead = pairs_[i + kBodiesAhead];
            PrefetchBytes(ahead.m_pProxy0->m_clientObject, 256);
            PrefetchBytes(ahead.m_pProxy1->m_clientObject, 256);
            if (ahead.m_algorithm) PrefetchBytes(ahead.m_algorithm, 128);
        }
        if (i + kShapesAhead < pairCount_) {
            const btBroadphasePair& ahead = pairs_[i + kShapesAhead];
            const auto* body0 = static_cast<const btCollisionObject*>(ahead.m_pProxy0->m_clientObject);
            const auto* body1 = static_cast<const btCollisionObject*>(ahead.m_pProxy1->m_clientObject);
            PrefetchBytes(body0->getCollisionShape(), 128);
            PrefetchBytes(body1->getCollisionShape(), 128);
            // Finding the manifold costs a virtual call: only worth it once the manifolds no
            // longer fit in the cache beside everything else the step reads.
            if (ahead.m_algorithm && pairCount_ > kManyPairs) {
                aheadManifolds_.resize(0);
                ahead.m_algorithm->getAllContactManifolds(aheadManifolds_);
                for (int m = 0; m < aheadManifolds_.size(); ++m) {
                    __builtin_prefetch(reinterpret_cast<const char*>(aheadManifolds_[m]) + 64);
                    __builtin_prefetch(&aheadManifolds_[m]->m_companionIdA);
                }
            }
        }
    }

    OrderedPool algorithms_;
    OrderedPool manifolds_;
    const btBroadphasePair* pairs_ = nullptr;  ///< the pair list while pairs are dispatched
    std::ptrdiff_t pairCount_ = 0;
    btManifoldArray aheadManifolds_;  ///< scratch, kept for its capacity
};

// The configuration's pools: the dispatcher keeps its own (see PrefetchingDispatcher).
btDefaultCollisionConstructionInfo OneSlotPools() {
    btDefaultCollisionConstructionInfo info = GamePoolSizes();
    info.m_defaultMaxPersistentManifoldPoolSize = 1;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 1;
    return info;
}

}  // namespace

struct PhysicsWorld::Impl {
    // Declaration order is construction order: the world needs all four parts before it.
    btDefaultCollisionConfiguration configuration{OneSlotPools()};
    PrefetchingDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};

    /// Sorted by id (ids only grow, so a new body goes last): loops are repeatable, and run
    /// over one block of memory every step.
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<BodyId> ids;  ///< ids[i] is bodies[i]->id: looked up without touching the bodies
    BodyId nextId = 1;             ///< id of the next body created; only grows
    glm::vec3 gravity{0.0f, -9.81f, 0.0f};  ///< acceleration of bodies that use gravity
    TouchTable touching;               ///< PairKeys and the last Step in which they touched
    struct TouchingManifold {
        std::uint64_t key;                    ///< its pair's PairKey
        const btPersistentManifold* manifold;
        const btManifoldPoint* first;         ///< its first point within kTouchDistance
    };
    std::vector<TouchingManifold> touchingNow;  ///< CollectContactBegins' scratch, kept for its capacity
    std::vector<ContactBegin> begins;  ///< pairs that began touching in the last Step
    struct Moved {
        BodyId id = kNoBody;
        Pose pose;
    };
    std::vector<Moved> moved;  ///< dynamic bodies awake in the last Step, by id, as it left them
    std::size_t movedNext = 0;  ///< where in `moved` the next MovedInLastStep looks first
    /// A Step moved bodies since the broadphase bounds were computed. The library bounds each
    /// body's path as it was predicted before the contacts were solved; a body knocked away
    /// within the step can end up outside them, where a ray would miss it.
    bool boundsStale = false;

    Impl() {
        world.setGravity(ToBt(gravity));
        // The library's hook is one global; every world installs the same function, which
        // reads all it needs from the two bodies, so worlds never disturb each other.
        gContactAddedCallback = &CombineColliderMaterials;
    }

    ~Impl() {
        for (auto& body : bodies)
            if (body->inWorld) world.removeRigidBody(body->rigid.get());
    }

    PhysicsBody& Get(BodyId id) const {
        PhysicsBody* body = Lookup(id);
        if (!body) throw std::out_of_range("PhysicsWorld: no body with id " + std::to_string(id));
        return *body;
    }

    /// Index of the first body whose id is not below `id`.
    std::size_t IndexOf(BodyId id) const {
        return static_cast<std::size_t>(std::lower_bound(ids.begin(), ids.end(), id) - ids.begin());
    }

    PhysicsBody* Lookup(BodyId id) const {
        const std::size_t i = IndexOf(id);
        return i < ids.size() && ids[i] == id ? bodies[i].get() : nullptr;
    }

    /// For a loop over the bodies at place i: asks for the memory of the bodies ahead, in two
    /// stages (our record far ahead, then the library's body it points to nearer ahead).
    [[gnu::always_inline]] void PrefetchAhead(std::size_t i) const {
        constexpr std::size_t kRecordsAhead = 16;
        constexpr std::size_t kBodiesAhead = 8;
        if (i + kRecordsAhead < bodies.size()) Prefetch(bodies[i + kRecordsAhead].get());
        if (i + kBodiesAhead < bodies.size()) {
            const btRigidBody& rigid = *bodies[i + kBodiesAhead]->rigid;
            // The pose and the activation state lie in the first four lines, then the velocity.
            PrefetchBytes(&rigid, 256);
            PrefetchBytes(&rigid.getLinearVelocity(), sizeof(btVector3));
        }
    }

    ColliderDesc& Collider(PhysicsBody& body, std::size_t index) const {
        if (index >= body.colliders.size())
            throw std::out_of_range("PhysicsWorld: body " + std::to_string(body.id) +
                                    " has no collider " + std::to_string(index));
        return body.colliders[index];
    }

    void WakeNeighbours(const PhysicsBody& body) {
        const btBroadphaseProxy* proxy = body.rigid->getBroadphaseHandle();
        if (!body.inWorld || !proxy) return;
        const btVector3 grow(kWakeMargin, kWakeMargin, kWakeMargin);
        WakeInBox wake(body.rigid.get());
        broadphase.aabbTest(proxy->m_aabbMin - grow, proxy->m_aabbMax + grow, wake);
    }

    // Inertia about the body's origin of its enabled colliders, the mass shared out by the
    // volume of each collider's bounds. The library keeps a diagonal tensor, so the
    // cross terms of off-centre colliders are dropped.
    btVector3 Inertia(const PhysicsBody& body, float mass) const {
        float totalVolume = 0.0f;
        for (const std::size_t i : body.childCollider) totalVolume += BoundsVolume(*body.shapes[i]);
        if (totalVolume <= 0.0f) return {0, 0, 0};  // no enabled collider: the body cannot turn
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        for (const std::size_t i : body.childCollider) {
            const btCollisionShape& shape = *body.shapes[i];
            const float m = mass * BoundsVolume(shape) / totalVolume;
            btVector3 own;
            shape.calculateLocalInertia(m, own);
            const ColliderDesc& c = body.colliders[i];
            const btTransform local = ToBt(c.localPosition, glm::normalize(c.localRotation));
            const btMatrix3x3& r = local.getBasis();
            const btVector3& d = local.getOrigin();
            const btMatrix3x3 rotated = r.scaled(own) * r.transpose();
            // Parallel axes: m (|d|^2 I - d d^T).
            const btScalar dd = d.length2();
            const btMatrix3x3 shifted(dd - d.x() * d.x(), -d.x() * d.y(), -d.x() * d.z(),
                                      -d.y() * d.x(), dd - d.y() * d.y(), -d.y() * d.z(),
                                      -d.z() * d.x(), -d.z() * d.y(), dd - d.z() * d.z());
            sum = sum + rotated + shifted * m;
        }
        return {sum[0][0], sum[1][1], sum[2][2]};
    }

    static float BoundsVolume(const btCollisionShape& shape) {
        btVector3 lo;
        btVector3 hi;
        shape.getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 extent = hi - lo;
        return extent.x() * extent.y() * extent.z();
    }

    // Refills the compound from the enabled colliders and brings the body's mass, flags,
    // gravity and continuous collision in line with its description. The body leaves and
    // re-enters the world, so the library forgets every cached pair of the old shape.
    void Rebuild(PhysicsBody& body) {
        btRigidBody& rigid = *body.rigid;
        if (body.inWorld) {
            WakeNeighbours(body);
            world.removeRigidBody(&rigid);
            body.inWorld = false;
        }

        while (body.compound->getNumChildShapes() > 0)
            body.compound->removeChildShapeByIndex(body.compound->getNumChildShapes() - 1);
        body.childCollider.clear();
        float swept = 0.0f;
        for (std::size_t i = 0; i < body.colliders.size(); ++i) {
            const ColliderDesc& c = body.colliders[i];
            if (!c.enabled) continue;
            body.childCollider.push_back(i);
            swept = std::max(swept, kSweptSphereShare * InscribedRadiusAboutOrigin(c));
        }
        const btTransform origin = body.Origin();
        const bool wasOffset = body.offset;
        body.plain = false;
        body.offset = false;
        if (body.childCollider.size() == 1) {
            const ColliderDesc& only = body.colliders[body.childCollider.front()];
            body.plain = AtOrigin(only) || body.IsStatic();
            body.offset = body.plain && !AtOrigin(only);
            if (body.offset) {
                body.origin = origin;
                body.shapeOffset = ToBt(only.localPosition, glm::normalize(only.localRotation));
            }
        }
        if (body.offset || wasOffset) {
            const btTransform placed = body.offset ? origin * body.shapeOffset : origin;
            rigid.setWorldTransform(placed);
            rigid.setInterpolationWorldTransform(placed);
        }
        if (body.plain) {
            rigid.setCollisionShape(body.shapes[body.childCollider.front()].get());
        } else {
            for (const std::size_t i : body.childCollider) {
                const ColliderDesc& c = body.colliders[i];
                body.compound->addChildShape(
                    ToBt(c.localPosition, glm::normalize(c.localRotation)), body.shapes[i].get());
            }
            rigid.setCollisionShape(body.compound.get());
        }
        body.sweptRadius = body.desc.continuousCollision && body.IsDynamic() ? swept : 0.0f;

        const float mass = body.IsDynamic() ? body.desc.mass : 0.0f;
        const btVector3 inertia = body.IsDynamic() ? Inertia(body, mass) : btVector3(0, 0, 0);
        // The library combines two bodies' materials just as CombineColliderMaterials does, so
        // only a body whose colliders differ in material needs the callback.
        bool mixed = false;
        if (!body.childCollider.empty()) {
            const ColliderDesc& first = body.colliders[body.childCollider.front()];
            for (const std::size_t i : body.childCollider) mixed = mixed || !SameMaterial(first, body.colliders[i]);
            rigid.setFriction(first.friction);
            rigid.setRestitution(first.restitution);
            rigid.setRollingFriction(first.rollingFriction);
            rigid.setSpinningFriction(first.spinningFriction);
        }
        rigid.setCollisionFlags(
            rigid.getCollisionFlags() &
            ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK));
        if (mixed)
            rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
        rigid.setMassProps(mass, inertia);  // marks the body static when mass is 0
        if (body.desc.kinematic)
            rigid.setCollisionFlags(rigid.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
        rigid.updateInertiaTensor();
        rigid.setFlags(body.desc.useGravity ? rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                                            : rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        if (body.IsStatic()) {
            rigid.setLinearVelocity({0, 0, 0});
            rigid.setAngularVelocity({0, 0, 0});
        }

        world.addRigidBody(&rigid);  // puts static bodies to sleep
        body.inWorld = true;
        rigid.setGravity(body.desc.useGravity ? ToBt(gravity) : btVector3(0, 0, 0));
        if (body.desc.kinematic) {
            rigid.forceActivationState(DISABLE_DEACTIVATION);
        } else if (body.IsDynamic()) {
            rigid.forceActivationState(ACTIVE_TAG);
            rigid.activate(true);
        }
        WakeNeighbours(body);
        boundsStale = true;
    }

    // Continuous collision after the step: a fast body whose inner sphere passed into a wall
    // is put back where the sphere met it, keeping its velocity; the next step's contact then
    // turns it around instead of letting it through. (The library's own sweep skips compound
    // shapes, which bodies of several colliders are, and pushes off every body it meets.)
    void HoldAtWalls(PhysicsBody& body) {
        btRigidBody& rigid = *body.rigid;
        const btVector3 from = body.positionBeforeStep;
        const btVector3 to = rigid.getWorldTransform().getOrigin();
        if ((to - from).length() <= body.sweptRadius) return;
        btSphereShape sphere(body.sweptRadius);
        WallSweep sweep(&rigid, from, to);
        const btMatrix3x3 basis = rigid.getWorldTransform().getBasis();
        world.convexSweepTest(&sphere, btTransform(basis, from), btTransform(basis, to), sweep);
        if (!sweep.hasHit() || sweep.m_closestHitFraction >= 1.0f) return;
        btTransform held = rigid.getWorldTransform();
        held.setOrigin(from.lerp(to, sweep.m_closestHitFraction));
        rigid.setCenterOfMassTransform(held);
        world.updateSingleAabb(&rigid);
    }

    void CollectContactBegins() {
        begins.clear();
        touching.NextStep();
        // First the touching manifolds and their pairs' keys, asking for each key's place in the
        // table; then the look-ups, in the same order, which then seldom wait for memory.
        touchingNow.clear();
        const int manifolds = dispatcher.getNumManifolds();
        btPersistentManifold* const* all = dispatcher.getInternalManifoldPointer();
        for (int i = 0; i < manifolds; ++i) {
            // The manifolds lie scattered over the library's pools: ask for one a few ahead while
            // this one is read (its first contact point, and the counts beside its bodies).
            if (i + kManifoldsAhead < manifolds) {
                const btPersistentManifold* ahead = all[i + kManifoldsAhead];
                __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
                __builtin_prefetch(&ahead->m_companionIdA);
            }
            const btPersistentManifold* manifold = all[i];
            const btManifoldPoint* first = nullptr;
            for (int p = 0; p < manifold->getNumContacts() && !first; ++p)
                if (manifold->getContactPoint(p).getDistance() <= kTouchDistance)
                    first = &manifold->getContactPoint(p);
            if (!first) continue;
            // The ids come from the library's objects, which the step has just been through.
            const std::uint64_t key = PairKey(static_cast<BodyId>(manifold->getBody0()->getUserIndex()),
                                              static_cast<BodyId>(manifold->getBody1()->getUserIndex()));
            touching.Prefetch(key);
            touchingNow.push_back({key, manifold, first});
        }
        for (const TouchingManifold& now : touchingNow) {
            // The first touching manifold of each pair, in the library's own order, speaks for it.
            if (touching.Note(now.key) != TouchTable::Touch::Begins) continue;
            const btPersistentManifold* manifold = now.manifold;
            const btManifoldPoint* first = now.first;
            const PhysicsBody* body0 = BodyOf(manifold->getBody0());
            const PhysicsBody* body1 = BodyOf(manifold->getBody1());
            if (!body0 || !body1) continue;
            const ColliderDesc* collider0 = body0->ColliderOfChild(first->m_index0);
            const ColliderDesc* collider1 = body1->ColliderOfChild(first->m_index1);

            // A is the body with the smaller id; the library's normal points from B to A.
            const bool swap = body0->id > body1->id;
            const PhysicsBody& a = swap ? *body1 : *body0;
            const PhysicsBody& b = swap ? *body0 : *body1;
            ContactBegin contact;
            contact.bodyA = a.id;
            contact.bodyB = b.id;
            contact.bodyUserA = a.desc.user;
            contact.bodyUserB = b.desc.user;
            const ColliderDesc* colliderA = swap ? collider1 : collider0;
            const ColliderDesc* colliderB = swap ? collider0 : collider1;
            contact.colliderUserA = colliderA ? colliderA->user : 0;
            contact.colliderUserB = colliderB ? colliderB->user : 0;
            contact.point = ToGlm(0.5f * (first->getPositionWorldOnA() + first->getPositionWorldOnB()));
            contact.normal = ToGlm(swap ? -first->m_normalWorldOnB : first->m_normalWorldOnB);
            contact.relativeVelocity = ToGlm(a.velocityBeforeStep - b.velocityBeforeStep);
            begins.push_back(contact);
        }
        // Few pairs begin in one step; each pair is in the list once.
        std::sort(begins.begin(), begins.end(), [](const ContactBegin& l, const ContactBegin& r) {
            return l.bodyA != r.bodyA ? l.bodyA < r.bodyA : l.bodyB < r.bodyB;
        });
    }

    void RefreshBounds() {
        if (!boundsStale) return;
        world.updateAabbs();
        boundsStale = false;
    }
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

BodyId PhysicsWorld::CreateBody(const BodyDesc& desc, const std::vector<ColliderDesc>& colliders) {
    ValidateBody(desc);
    for (std::size_t i = 0; i < colliders.size(); ++i) ValidateCollider(colliders[i], i);

    auto body = std::make_unique<PhysicsBody>();
    body->id = impl_->nextId;
    body->desc = desc;
    body->desc.rotation = UnitRotation(desc.rotation, "rotation");
    body->colliders = colliders;
    for (const ColliderDesc& c : colliders) body->shapes.push_back(MakeLibraryShape(c));
    body->compound = std::make_unique<btCompoundShape>();

    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, body->compound.get());
    info.m_startWorldTransform = ToBt(desc.position, body->desc.rotation);
    info.m_linearDamping = desc.linearDamping;
    info.m_angularDamping = desc.angularDamping;
    info.m_linearSleepingThreshold = kSleepLinearSpeed;
    info.m_angularSleepingThreshold = kSleepAngularSpeed;
    body->rigid = std::make_unique<btRigidBody>(info);
    body->rigid->setUserPointer(body.get());
    body->rigid->setUserIndex(static_cast<int>(body->id));  // ids stay far below 2^31

    PhysicsBody& added = *body;
    impl_->bodies.push_back(std::move(body));
    impl_->ids.push_back(added.id);
    ++impl_->nextId;
    impl_->Rebuild(added);
    return added.id;
}

void PhysicsWorld::DestroyBody(BodyId id) {
    PhysicsBody& body = impl_->Get(id);
    impl_->WakeNeighbours(body);
    // Its touching pairs are left in the table: ids are never handed out again, so they can
    // never touch again, and the table drops them when it fills up.
    impl_->world.removeRigidBody(body.rigid.get());
    const std::size_t i = impl_->IndexOf(id);
    impl_->bodies.erase(impl_->bodies.begin() + static_cast<std::ptrdiff_t>(i));
    impl_->ids.erase(impl_->ids.begin() + static_cast<std::ptrdiff_t>(i));
}

bool PhysicsWorld::Contains(BodyId id) const { return impl_->Lookup(id) != nullptr; }

void PhysicsWorld::SetKinematic(BodyId id, bool kinematic) {
    PhysicsBody& body = impl_->Get(id);
    if (body.desc.kinematic == kinematic) return;
    body.desc.kinematic = kinematic;
    btRigidBody& rigid = *body.rigid;
    rigid.setLinearVelocity({0, 0, 0});
    rigid.setAngularVelocity({0, 0, 0});
    // The move that a kinematic body measures starts from where it is now.
    rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
    rigid.setInterpolationLinearVelocity({0, 0, 0});
    rigid.setInterpolationAngularVelocity({0, 0, 0});
    impl_->Rebuild(body);
}

bool PhysicsWorld::IsKinematic(BodyId id) const { return impl_->Get(id).desc.kinematic; }

void PhysicsWorld::SetGravityEnabled(BodyId id, bool enabled) {
    PhysicsBody& body = impl_->Get(id);
    body.desc.useGravity = enabled;
    btRigidBody& rigid = *body.rigid;
    rigid.setFlags(enabled ? rigid.getFlags() & ~BT_DISABLE_WORLD_GRAVITY
                           : rigid.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    rigid.setGravity(enabled ? ToBt(impl_->gravity) : btVector3(0, 0, 0));
    if (body.IsDynamic()) rigid.activate(true);
}

bool PhysicsWorld::IsGravityEnabled(BodyId id) const { return impl_->Get(id).desc.useGravity; }

void PhysicsWorld::SetColliderEnabled(BodyId id, std::size_t colliderIndex, bool enabled) {
    PhysicsBody& body = impl_->Get(id);
    ColliderDesc& collider = impl_->Collider(body, colliderIndex);
    if (collider.enabled == enabled) return;
    collider.enabled = enabled;
    impl_->Rebuild(body);
}

bool PhysicsWorld::IsColliderEnabled(BodyId id, std::size_t colliderIndex) const {
    return impl_->Collider(impl_->Get(id), colliderIndex).enabled;
}

void PhysicsWorld::SetMass(BodyId id, float mass) {
    Require(std::isfinite(mass) && mass >= 0, "mass must be >= 0 and finite");
    PhysicsBody& body = impl_->Get(id);
    body.desc.mass = mass;
    impl_->Rebuild(body);
}

float PhysicsWorld::Mass(BodyId id) const { return impl_->Get(id).desc.mass; }

Pose PhysicsWorld::GetPose(BodyId id) const {
    const btTransform t = impl_->Get(id).Origin();
    return {ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
}

bool PhysicsWorld::MovedInLastStep(BodyId id, Pose& pose) const {
    const auto& moved = impl_->moved;
    // Callers mostly ask in id order, right after a step: the answer is then at the place the
    // last question left, or the id falls between that place and the one before it.
    std::size_t i = impl_->movedNext;
    const bool atPlace = i <= moved.size() && (i == moved.size() || moved[i].id >= id) && (i == 0 || moved[i - 1].id < id);
    if (!atPlace)
        i = static_cast<std::size_t>(std::lower_bound(moved.begin(), moved.end(), id,
                                                      [](const Impl::Moved& m, BodyId key) { return m.id < key; }) -
                                     moved.begin());
    if (i == moved.size() || moved[i].id != id) {
        impl_->movedNext = i;
        return false;
    }
    pose = moved[i].pose;
    impl_->movedNext = i + 1;
    return true;
}

void PhysicsWorld::SetPose(BodyId id, const Pose& pose) {
    Require(Finite(pose.position), "pose position is not finite");
    const glm::quat rotation = UnitRotation(pose.rotation, "pose rotation");
    PhysicsBody& body = impl_->Get(id);
    btRigidBody& rigid = *body.rigid;
    impl_->WakeNeighbours(body);
    // Setting the previous pose too makes it a jump: a kinematic body measures no move.
    btTransform target = ToBt(pose.position, rotation);
    if (body.offset) {
        body.origin = target;
        target = target * body.shapeOffset;
    }
    rigid.setWorldTransform(target);
    rigid.setInterpolationWorldTransform(target);
    rigid.updateInertiaTensor();
    impl_->world.updateSingleAabb(&rigid);
    if (body.IsDynamic()) rigid.activate(true);
    impl_->WakeNeighbours(body);
}

void PhysicsWorld::MoveKinematic(BodyId id, const Pose& pose) {
    Require(Finite(pose.position), "pose position is not finite");
    const glm::quat rotation = UnitRotation(pose.rotation, "pose rotation");
    PhysicsBody& body = impl_->Get(id);
    if (!body.desc.kinematic)
        throw std::logic_error("PhysicsWorld: MoveKinematic on body " + std::to_string(id) +
                               ", which is not kinematic");
    // Only the target changes; the step derives the velocity from the previous pose.
    body.rigid->setWorldTransform(ToBt(pose.position, rotation));
    impl_->world.updateSingleAabb(body.rigid.get());
}

glm::vec3 PhysicsWorld::LinearVelocity(BodyId id) const {
    return ToGlm(impl_->Get(id).rigid->getLinearVelocity());
}

glm::vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    return ToGlm(impl_->Get(id).rigid->getAngularVelocity());
}

void PhysicsWorld::SetLinearVelocity(BodyId id, const glm::vec3& velocity) {
    Require(Finite(velocity), "velocity is not finite");
    PhysicsBody& body = impl_->Get(id);
    if (!body.IsDynamic()) return;
    body.rigid->setLinearVelocity(ToBt(velocity));
    body.rigid->activate(true);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const glm::vec3& velocity) {
    Require(Finite(velocity), "angular velocity is not finite");
    PhysicsBody& body = impl_->Get(id);
    if (!body.IsDynamic()) return;
    body.rigid->setAngularVelocity(ToBt(velocity));
    body.rigid->activate(true);
}

void PhysicsWorld::AddImpulse(BodyId id, const glm::vec3& impulse) {
    Require(Finite(impulse), "impulse is not finite");
    PhysicsBody& body = impl_->Get(id);
    if (!body.IsDynamic()) return;
    body.rigid->applyCentralImpulse(ToBt(impulse));
    body.rigid->activate(true);
}

void PhysicsWorld::AddVelocityChange(BodyId id, const glm::vec3& deltaVelocity) {
    Require(Finite(deltaVelocity), "velocity change is not finite");
    PhysicsBody& body = impl_->Get(id);
    if (!body.IsDynamic()) return;
    body.rigid->setLinearVelocity(body.rigid->getLinearVelocity() + ToBt(deltaVelocity));
    body.rigid->activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const PhysicsBody& body = impl_->Get(id);
    if (body.desc.kinematic) return false;
    return body.IsStatic() || !body.rigid->isActive();
}

void PhysicsWorld::SetGravity(const glm::vec3& gravity) {
    Require(Finite(gravity), "gravity is not finite");
    impl_->gravity = gravity;
    impl_->world.setGravity(ToBt(gravity));
    // The library skips sleeping bodies here; they would wake up with the old gravity.
    for (auto& body : impl_->bodies) {
        if (!body->desc.useGravity) continue;
        body->rigid->setGravity(ToBt(gravity));
        if (body->IsDynamic()) body->rigid->activate(true);
    }
}

glm::vec3 PhysicsWorld::Gravity() const { return impl_->gravity; }

void PhysicsWorld::Step(float dt) {
    Require(std::isfinite(dt) && dt > 0, "step length must be > 0");
    auto& bodies = impl_->bodies;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        impl_->PrefetchAhead(i);
        PhysicsBody* body = bodies[i].get();
        body->velocityBeforeStep = body->rigid->getLinearVelocity();
        body->positionBeforeStep = body->rigid->getWorldTransform().getOrigin();
        body->activeBeforeStep = body->rigid->isActive();
    }
    // No substeps: the engine keeps its own accumulator and asks for one step at a time.
    impl_->world.stepSimulation(dt, 0, dt);
    // One pass over the bodies after the step: the wall sweeps, then the poses of the bodies that
    // moved, read while the pass is at them.
    impl_->moved.clear();
    impl_->movedNext = 0;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        impl_->PrefetchAhead(i);
        PhysicsBody* body = bodies[i].get();
        const bool active = body->rigid->isActive();
        if (body->sweptRadius > 0 && active) impl_->HoldAtWalls(*body);
        if (body->IsDynamic() && (active || body->activeBeforeStep)) {
            const btTransform& t = body->rigid->getWorldTransform();
            impl_->moved.push_back({body->id, {ToGlm(t.getOrigin()), ToGlm(t.getRotation())}});
        }
    }
    impl_->boundsStale = true;
    impl_->CollectContactBegins();
}

const std::vector<ContactBegin>& PhysicsWorld::ContactBegins() const { return impl_->begins; }

std::optional<RayHit> PhysicsWorld::RayCast(const glm::vec3& origin, const glm::vec3& direction,
                                            float maxDistance) const {
    Require(Finite(origin), "ray origin is not finite");
    const float length = glm::length(direction);
    Require(std::isfinite(length) && length > 0, "ray direction must be non-zero");
    Require(!std::isnan(maxDistance) && maxDistance >= 0, "ray length must be >= 0");
    const glm::vec3 unit = direction / length;

    impl_->RefreshBounds();
    // An endless ray stops just past the farthest corner of all bodies' bounds: a far-off end
    // point would cost the hit point its precision.
    btVector3 lo;
    btVector3 hi;
    impl_->broadphase.getBroadphaseAabb(lo, hi);
    float reach = 0.0f;
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 c((corner & 1) ? hi.x() : lo.x(), (corner & 2) ? hi.y() : lo.y(),
                          (corner & 4) ? hi.z() : lo.z());
        reach = std::max(reach, glm::length(c - origin));
    }
    const float distance = std::min(maxDistance, reach + 1.0f);
    if (distance <= 0) return std::nullopt;

    const btVector3 from = ToBt(origin);
    const btVector3 to = ToBt(origin + unit * distance);
    NearestColliderRay ray(from, to);
    impl_->world.rayTest(from, to, ray);
    if (!ray.hasHit()) return std::nullopt;
    const PhysicsBody* body = BodyOf(ray.m_collisionObject);
    if (!body) return std::nullopt;

    RayHit hit;
    hit.body = body->id;
    hit.bodyUser = body->desc.user;
    const ColliderDesc* collider = body->ColliderOfChild(ray.child);
    hit.colliderUser = collider ? collider->user : 0;
    hit.distance = ray.m_closestHitFraction * distance;
    hit.point = origin + unit * hit.distance;
    hit.normal = ToGlm(ray.m_hitNormalWorld.normalized());
    return hit;
}

std::size_t PhysicsWorld::BodyCount() const { return impl_->bodies.size(); }

std::vector<BodyRecord> PhysicsWorld::Records() const {
    std::vector<BodyRecord> records;
    for (const auto& body : impl_->bodies) {
        const BodyId id = body->id;
        BodyRecord r;
        r.id = id;
        r.desc = body->desc;
        r.pose = GetPose(id);
        r.desc.position = r.pose.position;
        r.desc.rotation = r.pose.rotation;
        r.colliders = body->colliders;
        r.sweptRadius = body->sweptRadius;
        records.push_back(std::move(r));
    }
    return records;
}

BodyMotion PhysicsWorld::Motion(BodyId id) const {
    const btRigidBody& rigid = *impl_->Get(id).rigid;
    const btTransform& t = rigid.getWorldTransform();
    BodyMotion m;
    m.pose = {ToGlm(t.getOrigin()), ToGlm(t.getRotation())};
    m.linearVelocity = ToGlm(rigid.getLinearVelocity());
    m.angularVelocity = ToGlm(rigid.getAngularVelocity());
    m.activationState = rigid.getActivationState();
    m.restingTime = rigid.getDeactivationTime();
    return m;
}

ContactCounts PhysicsWorld::Contacts() const { return CountLibraryContacts(impl_->world); }

}  // namespace polyx
