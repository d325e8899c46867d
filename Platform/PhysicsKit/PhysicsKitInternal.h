#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <BulletCollision/CollisionShapes/btEmptyShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <btBulletDynamicsCommon.h>

#include "Platform/PhysicsKit/PhysicsKit.h"

// The kit's objects behind the public faces. Everything the kit allocates
// for itself goes through the foundation's allocator callback.
namespace physicskit
{
void* KitAllocate(size_t size, const char* typeName);
void KitFree(void* pointer);
uint32_t& SceneCountOf(Physics& physics);
void CountCreation(Creation creation);

template <class T, class... Args> T* KitNew(const char* typeName, Args&&... args)
{
    void* memory = KitAllocate(sizeof(T), typeName);
    return memory != nullptr ? new (memory) T(static_cast<Args&&>(args)...) : nullptr;
}
template <class T> void KitDelete(T* object)
{
    if (object == nullptr)
        return;
    object->~T();
    KitFree(object);
}

// Standard containers on the kit's allocator.
template <class T> struct KitAllocator
{
    using value_type = T;
    KitAllocator() = default;
    template <class U> KitAllocator(const KitAllocator<U>&) {}
    T* allocate(size_t count) { return static_cast<T*>(KitAllocate(count * sizeof(T), "KitArray")); }
    void deallocate(T* pointer, size_t) { KitFree(pointer); }
    template <class U> bool operator==(const KitAllocator<U>&) const { return true; }
};
template <class T> using KitVector = std::vector<T, KitAllocator<T>>;

inline btVector3 ToBullet(const Vec3& v)
{
    return btVector3(v.x, v.y, v.z);
}
inline btQuaternion ToBullet(const Quat& q)
{
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform ToBullet(const Transform& t)
{
    return btTransform(ToBullet(t.q), ToBullet(t.p));
}
inline Vec3 FromBullet(const btVector3& v)
{
    return Vec3{v.x(), v.y(), v.z()};
}
inline Quat FromBullet(const btQuaternion& q)
{
    return Quat{q.x(), q.y(), q.z(), q.w()};
}
inline Transform FromBullet(const btTransform& t)
{
    return Transform{FromBullet(t.getRotation()), FromBullet(t.getOrigin())};
}

struct SceneImpl;
struct ActorImpl;

struct MaterialImpl : Material
{
    float staticFriction = 0.0f;
    float dynamicFriction = 0.0f;
    float restitution = 0.0f;
    uint32_t flags = 0;
    CombineMode frictionCombine = kCombineAverage;
    CombineMode restitutionCombine = kCombineAverage;
    // The table's reference (until release) and one per shape using it.
    uint32_t references = 1;
};
void RetainMaterial(MaterialImpl* material);
// Frees the material with its last reference.
void ReleaseMaterialReference(MaterialImpl* material);

struct ShapeImpl : Shape
{
    btCollisionShape* geometry = nullptr;
    ActorImpl* actor = nullptr;
    MaterialImpl* material = nullptr;
    uint32_t flags = 0;
    FilterData simulationFilter;
    FilterData queryFilter;
    Transform localPose;
    float contactOffset = 0.02f;
    // The geometry as it was given (the solver's own shape keeps margins).
    GeometryHolder geometryRecord;
};

// Cooked meshes. The solver's own form of a triangle mesh is made once per
// mesh and shared by the shapes that use it.
struct ConvexMeshImpl : ConvexMesh
{
    KitVector<Vec3> vertices;
    // Outward plane per face: normal in x, y, z, distance in w.
    KitVector<btVector4> planes;
    Vec3 localMinimum, localMaximum;
    uint32_t references = 1;
};
struct TriangleMeshImpl : TriangleMesh
{
    KitVector<Vec3> vertices;
    KitVector<uint16_t> indices;
    KitVector<uint32_t> remap;
    bool flipped = false;
    // Bounding-volume tree over the triangles: a node's children follow it
    // (left at index + 1, right at `right`); a leaf lists `count` triangles
    // of `order` from `first`.
    struct Node
    {
        Vec3 minimum, maximum;
        uint32_t right;
        uint32_t first;
        uint32_t count;
    };
    KitVector<Node> nodes;
    KitVector<uint32_t> order;
    btTriangleIndexVertexArray* solverArray = nullptr;
    btBvhTriangleMeshShape* solverMesh = nullptr;
    uint32_t references = 1;
};
// A reference for a shape's geometry record, and its release.
void RetainGeometryMeshes(const GeometryHolder& geometry);
void ReleaseGeometryMeshes(const GeometryHolder& geometry);
bool UsableMeshScale(const MeshScale& scale);
// Nearest ray hit against a mesh geometry at the pose (unit direction).
bool RaycastConvexMesh(const Vec3& origin, const Vec3& direction, const ConvexMeshGeometry& geometry,
                       const Transform& pose, float maxDistance, RaycastHit& hit);
bool RaycastTriangleMesh(const Vec3& origin, const Vec3& direction, const TriangleMeshGeometry& geometry,
                         const Transform& pose, float maxDistance, RaycastHit& hit);
// Half extents and centre offset (in the pose's frame) of a mesh geometry's box.
void MeshGeometryBox(const GeometryHolder& geometry, Vec3& centre, Vec3& halfExtents);
btCollisionShape* CreateMeshSolverGeometry(const GeometryHolder& geometry);

// Between InitVehicleSDK and CloseVehicleSDK.
bool VehicleSDKInitialised();

// Frees a shape on no actor with its solver geometry and material reference.
void DestroyShape(ShapeImpl* shape);

struct ActorImpl : RigidDynamic
{
    ActorType type = ActorType::kRigidStatic;
    btRigidBody* body = nullptr;
    btCompoundShape* compound = nullptr;
    btEmptyShape emptyShape;
    SceneImpl* scene = nullptr;
    KitVector<ShapeImpl*> shapes;
    uint32_t actorFlags = 0;
    uint32_t rigidBodyFlags = 0;
    float mass = 1.0f;
    Vec3 inertia{1.0f, 1.0f, 1.0f};
    float sleepThreshold = 0.005f;
    uint32_t positionIterations = 4;
    uint32_t velocityIterations = 1;
    // The centre of mass and inertia frame relative to the actor: the solver's
    // body sits at pose x cmass, its children at cmass^-1 x their local pose.
    Transform cmass;
    // The actor's pose as getGlobalPose gives it, kept in step with the
    // solver's body (which holds a matrix) whenever either moves.
    Transform pose;
    bool hasKinematicTarget = false;
    Transform kinematicTarget;
    bool wasSleeping = false;
    // Index in the scene's actor list, -1 outside a scene.
    int32_t sceneIndex = -1;

    void RebuildCollisionShape();
    btTransform CMassTransform() const;
    void SetActorPose(const btTransform& pose);
    // Reads the pose back from the solver's body.
    void RefreshPose();
    void ApplyMassAndFlags();
};

// Constraints follow their actors: solved while both are in one scene.
btDiscreteDynamicsWorld& WorldOf(SceneImpl& scene);
void ConstraintsBeforeActorLeaves(ActorImpl& actor, bool released);
void ConstraintsAfterActorJoins(ActorImpl& actor);

// The broad phase of a scene, for the queries.
const btDbvtBroadphase& BroadphaseOf(const Scene& scene);
btCollisionShape* CreateSolverGeometry(const GeometryHolder& geometry);

// The first simulation shape a capsule (lying along x at the pose) meets
// moving the distance along the unit direction, among the shapes the filter
// accepts; trigger shapes are passed over, and so are contacts the motion
// leaves or slides along.
struct SweepShapeFilter
{
    virtual bool accept(const ShapeImpl& shape, const ActorImpl& actor) const = 0;
    virtual ~SweepShapeFilter() = default;
};
struct CapsuleSweepHit
{
    float distance = 0.0f;
    // Against the motion.
    Vec3 normal;
    Vec3 point;
    ShapeImpl* shape = nullptr;
    ActorImpl* actor = nullptr;
    uint32_t triangleIndex = 0xFFFFFFFFu;
};
bool SweepCapsule(const Scene& scene, const CapsuleGeometry& capsule, const Transform& pose,
                  const Vec3& unitDirection, float distance, const SweepShapeFilter& accept,
                  CapsuleSweepHit& hit);

// The scene a cloth is in, kept by the scene's add and remove.
Scene*& SceneSlotOf(Cloth& cloth);
// A step's end for a cloth: its frame is at its target pose.
void FinishClothStep(Cloth& cloth);

// One touching shape pair as the step saw it.
struct TouchRecord
{
    ShapeImpl* shapes[2];
    uint32_t firstPoint;
    uint32_t pointCount;
    bool operator<(const TouchRecord& other) const
    {
        return shapes[0] != other.shapes[0] ? shapes[0] < other.shapes[0] : shapes[1] < other.shapes[1];
    }
};
} // namespace physicskit
