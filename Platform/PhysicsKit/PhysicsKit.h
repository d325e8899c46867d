#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Platform/PhysicsKit/KitStreams.h"

// The physics kit: process objects, scenes stepped through a host-supplied
// CPU dispatcher with a completion task, static and dynamic actors with box
// and sphere shapes, and materials. The rigid-body solver underneath is a
// general-purpose one; this layer gives it the calls, flags and report
// protocol the engine's physics glue is written against.
//
// Threading contract: creation, release, actor and shape changes, simulate
// and fetchResults belong to one thread (the host's main thread). Between
// simulate and fetchResults the scene's step runs as tasks on whatever
// threads the dispatcher chooses; during that time the scene, its actors and
// shapes must not be touched, and the filter shader and the allocator and
// error callbacks are called from those threads. Reports are delivered by
// fetchResults on the calling thread.
namespace physicskit
{
constexpr uint32_t kVersion = 0x03030100;

struct Vec3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};
struct Quat
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};
struct Transform
{
    Quat q;
    Vec3 p;
};
// Four words per shape that only the filter shader interprets.
struct FilterData
{
    uint32_t word0 = 0, word1 = 0, word2 = 0, word3 = 0;
};
struct TolerancesScale
{
    float length = 1.0f;
    float mass = 1000.0f;
    float speed = 10.0f;
};

enum ErrorCode : int32_t
{
    kNoError = 0,
    kDebugInfo = 1,
    kDebugWarning = 2,
    kInvalidParameter = 4,
    kInvalidOperation = 8,
    kOutOfMemory = 16,
    kInternalError = 32,
    kAbort = 64,
    kPerfWarning = 128,
    kMaskAll = -1,
};

// Pair flags a filter shader hands back for a shape pair.
enum PairFlag : uint32_t
{
    kPairSolveContact = 1u << 0,
    kPairModifyContacts = 1u << 1,
    kPairNotifyTouchFound = 1u << 2,
    kPairNotifyTouchPersists = 1u << 3,
    kPairNotifyTouchLost = 1u << 4,
    kPairNotifyContactPoints = 1u << 9,
    kPairDetectDiscreteContact = 1u << 10,
    kPairDetectCcdContact = 1u << 11,
};
// Filter shader results: 0 keeps the pair.
enum FilterFlag : uint32_t
{
    kFilterDefault = 0,
    kFilterKill = 1u << 0,
    kFilterSuppress = 1u << 1,
};
// Shape attribute bits handed to the filter shader.
constexpr uint32_t kFilterObjectTrigger = 0x20;

typedef uint32_t (*FilterShader)(uint32_t attributes0, const FilterData& data0, uint32_t attributes1,
                                 const FilterData& data1, uint32_t& pairFlags, const void* constantBlock,
                                 uint32_t constantBlockSize);
// Keeps every pair, solving contacts; triggers report touches.
uint32_t DefaultSimulationFilterShader(uint32_t attributes0, const FilterData& data0, uint32_t attributes1,
                                       const FilterData& data1, uint32_t& pairFlags,
                                       const void* constantBlock, uint32_t constantBlockSize);

// ---------------------------------------------------------------------------
// Host services.

class AllocatorCallback
{
public:
    virtual ~AllocatorCallback() = default;
    // 16-byte aligned memory.
    virtual void* allocate(size_t size, const char* typeName, const char* fileName, int line) = 0;
    virtual void deallocate(void* pointer) = 0;
};

class ErrorCallback
{
public:
    virtual ~ErrorCallback() = default;
    virtual void reportError(ErrorCode code, const char* message, const char* file, int line) = 0;
};

class TaskManager;

class BaseTask
{
public:
    virtual ~BaseTask() = default;
    virtual void run() = 0;
    virtual const char* getName() const = 0;
    virtual void addReference() = 0;
    virtual void removeReference() = 0;
    virtual int32_t getReference() const = 0;
    // Called by the dispatcher after run.
    virtual void release() = 0;
    TaskManager* getTaskManager() const { return m_TaskManager; }

protected:
    TaskManager* m_TaskManager = nullptr;
};

constexpr uint32_t kNotPresentTaskID = 0xFFFFFFFFu;

// A task whose continuation loses a reference when it is released; a task
// whose count drops to zero is submitted to its task manager's dispatcher.
class LightCpuTask : public BaseTask
{
public:
    LightCpuTask() = default;
    // Reference count 1, the continuation (if any) gains a reference.
    void setContinuation(TaskManager& taskManager, BaseTask* continuation);
    void addReference() override;
    void removeReference() override;
    int32_t getReference() const override { return m_RefCount.load(std::memory_order_acquire); }
    void release() override;
    BaseTask* getContinuation() const { return m_Continuation; }
    uint32_t getTaskID() const { return m_TaskID; }

protected:
    uint32_t m_TaskID = kNotPresentTaskID;
    BaseTask* m_Continuation = nullptr;
    std::atomic<int32_t> m_RefCount{0};
};

class CpuDispatcher
{
public:
    virtual ~CpuDispatcher() = default;
    virtual void submitTask(BaseTask& task) = 0;
    virtual uint32_t getWorkerCount() const = 0;
};

class TaskManager
{
public:
    explicit TaskManager(CpuDispatcher& dispatcher) : m_Dispatcher(&dispatcher) {}
    void submitTask(BaseTask& task) { m_Dispatcher->submitTask(task); }
    CpuDispatcher* getCpuDispatcher() const { return m_Dispatcher; }

private:
    CpuDispatcher* m_Dispatcher;
};

// ---------------------------------------------------------------------------
// Objects.

class Foundation;
class Physics;
class Scene;
class Cloth;
class Material;
class Shape;
class RigidActor;
class RigidStatic;
class RigidDynamic;

enum class ActorType : int32_t
{
    kRigidStatic = 0,
    kRigidDynamic = 1,
};
// Actor kinds counted by Scene::getNbActors.
enum ActorTypeSelection : uint32_t
{
    kSelectRigidStatic = 1,
    kSelectRigidDynamic = 2,
    kSelectCloth = 4,
};
enum SceneFlag : uint32_t
{
    kSceneEnableCcd = 4,
    kSceneAdaptiveForce = 16,
};
enum ShapeFlag : uint32_t
{
    kShapeSimulation = 1,
    kShapeSceneQuery = 2,
    kShapeTrigger = 4,
    kShapeVisualization = 8,
};
enum RigidBodyFlag : uint32_t
{
    kRigidBodyKinematic = 1,
    kRigidBodyCcd = 4,
};
enum ActorFlag : uint32_t
{
    kActorDisableGravity = 2,
};
enum ForceMode : int32_t
{
    kForce = 0,
    kImpulse = 1,
};
enum MaterialFlag : uint32_t
{
    kMaterialDisableFriction = 1,
};
enum CombineMode : int32_t
{
    kCombineAverage = 0,
    kCombineMin = 1,
    kCombineMultiply = 2,
    kCombineMax = 3,
};

// The kit's object creations that a test can make fail.
enum class Creation : int32_t
{
    kFoundation,
    kPhysics,
    kExtensions,
    kCooking,
    kVehicleSDK,
    kScene,
    kMaterial,
    kActor,
    kShape,
    kControllerManager,
    kClothFabric,
    kCount
};
void SetCreationFails(Creation creation, bool fails);
bool CreationFails(Creation creation);
// How many materials, actors and shapes have been made since the process started.
uint64_t GetCreationCount(Creation creation);
// How many blocks the kit has asked its allocator for since the process
// started (for checks that a step allocates nothing once warm).
uint64_t GetAllocationCount();

class Foundation
{
public:
    void setErrorLevel(uint32_t mask);
    uint32_t getErrorLevel() const;
    void release();
};
// Null when a foundation exists already, the version differs or creation fails.
Foundation* CreateFoundation(uint32_t version, AllocatorCallback& allocator, ErrorCallback& errors);
Foundation* GetFoundation();
// Reports through the foundation's error callback when the code passes its level.
void ReportError(ErrorCode code, const char* message, const char* file, int line);

struct SceneDesc
{
    explicit SceneDesc(const TolerancesScale& scale);
    Vec3 gravity;
    FilterShader filterShader = nullptr;
    const void* filterShaderData = nullptr;
    uint32_t filterShaderDataSize = 0;
    CpuDispatcher* cpuDispatcher = nullptr;
    uint32_t flags = 0;
    float bounceThresholdVelocity;
    float frictionOffsetThreshold;
    float contactCorrelationDistance;
    float meshContactMargin;
    uint32_t solverBatchSize = 128;
    uint32_t nbContactDataBlocks = 0;
    uint32_t maxNbContactDataBlocks = 65536;
    uint32_t contactReportStreamBufferSize = 8192;
    uint32_t ccdMaxPasses = 1;
    float wakeCounterResetValue = 0.4f;
    bool isValid() const;
};

enum class GeometryType : int32_t
{
    kSphere = 0,
    kPlane = 1,
    kCapsule = 2,
    kBox = 3,
    kConvexMesh = 4,
    kTriangleMesh = 5,
    kHeightField = 6,
    kInvalid = -1,
};
struct BoxGeometry
{
    Vec3 halfExtents;
};
struct SphereGeometry
{
    float radius = 0.5f;
};
// A capsule along the x axis of its pose: a cylinder of length 2 x halfHeight
// between two half-sphere caps of the radius.
struct CapsuleGeometry
{
    float radius = 0.5f;
    float halfHeight = 0.5f;
};

// Cooked meshes. A mesh is counted: the creator holds one reference and
// every shape using it one more; the last release frees it.
class ConvexMesh
{
public:
    uint32_t getNbVertices() const;
    const Vec3* getVertices() const;
    // Faces of the hull as planes: outward normal (x, y, z) and distance w,
    // a point p inside when dot(normal, p) <= w.
    uint32_t getNbPolygons() const;
    uint32_t getReferenceCount() const;
    void acquireReference();
    void release();
};
class TriangleMesh
{
public:
    uint32_t getNbVertices() const;
    const Vec3* getVertices() const;
    uint32_t getNbTriangles() const;
    // Three 16-bit vertex indices per triangle.
    const uint16_t* getTriangles() const;
    // For each cooked triangle, the index of the triangle it was cooked from;
    // null when the cooking left the table out.
    const uint32_t* getTrianglesRemap() const;
    uint32_t getReferenceCount() const;
    void acquireReference();
    void release();
};
// A scale along the axes of a rotated frame; the mesh is used as if its
// vertices were scaled that way.
struct MeshScale
{
    Vec3 scale{1.0f, 1.0f, 1.0f};
    Quat rotation{0.0f, 0.0f, 0.0f, 1.0f};
};
struct ConvexMeshGeometry
{
    MeshScale scale;
    ConvexMesh* convexMesh = nullptr;
};
struct TriangleMeshGeometry
{
    MeshScale scale;
    uint32_t meshFlags = 0;
    TriangleMesh* triangleMesh = nullptr;
};

// One geometry of either kind, as a shape holds it.
struct GeometryHolder
{
    GeometryType type = GeometryType::kInvalid;
    BoxGeometry box;
    SphereGeometry sphere;
    CapsuleGeometry capsule;
    ConvexMeshGeometry convexMesh;
    TriangleMeshGeometry triangleMesh;
};
// An axis-aligned box by its corners.
struct Bounds3
{
    Vec3 minimum, maximum;
};

class Material
{
public:
    void setStaticFriction(float value);
    void setDynamicFriction(float value);
    void setRestitution(float value);
    float getStaticFriction() const;
    float getDynamicFriction() const;
    float getRestitution() const;
    void setFlags(uint32_t flags);
    uint32_t getFlags() const;
    void setFrictionCombineMode(CombineMode mode);
    void setRestitutionCombineMode(CombineMode mode);
    CombineMode getFrictionCombineMode() const;
    CombineMode getRestitutionCombineMode() const;
    // Takes the material out of the physics object's table; the material
    // itself lives on while shapes still use it.
    void release();
    void* userData = nullptr;
};

class Shape
{
public:
    void setFlags(uint32_t flags);
    uint32_t getFlags() const;
    void setSimulationFilterData(const FilterData& data);
    FilterData getSimulationFilterData() const;
    void setQueryFilterData(const FilterData& data);
    FilterData getQueryFilterData() const;
    void setLocalPose(const Transform& pose);
    Transform getLocalPose() const;
    void setContactOffset(float offset);
    float getContactOffset() const;
    void setRestOffset(float offset);
    RigidActor* getActor() const;
    Material* getMaterial() const;
    // A shape holds one material; only the first of the list is used.
    void setMaterials(Material* const* materials, uint32_t count);
    GeometryType getGeometryType() const;
    GeometryHolder getGeometry() const;
    // False when the shape's geometry is of another kind.
    bool getBoxGeometry(BoxGeometry& geometry) const;
    bool getSphereGeometry(SphereGeometry& geometry) const;
    bool getCapsuleGeometry(CapsuleGeometry& geometry) const;
    bool getConvexMeshGeometry(ConvexMeshGeometry& geometry) const;
    bool getTriangleMeshGeometry(TriangleMeshGeometry& geometry) const;
    // Replaces the geometry with one of the same kind; an unusable one or one
    // of another kind is refused with an error.
    void setGeometry(const BoxGeometry& geometry);
    void setGeometry(const SphereGeometry& geometry);
    void setGeometry(const CapsuleGeometry& geometry);
    void setGeometry(const ConvexMeshGeometry& geometry);
    void setGeometry(const TriangleMeshGeometry& geometry);
    // Only a shape on no actor is released; an attached one goes with its actor.
    void release();
    void* userData = nullptr;
};

struct ContactPairPoint
{
    Vec3 position;
    float separation;
    Vec3 normal;
    float impulse;
};

class RigidActor
{
public:
    ActorType getType() const;
    Transform getGlobalPose() const;
    void setGlobalPose(const Transform& pose, bool autowake = true);
    // Null (with an error) when geometry or material are unusable or creation fails.
    Shape* createShape(const BoxGeometry& geometry, Material& material, uint32_t flags);
    Shape* createShape(const SphereGeometry& geometry, Material& material, uint32_t flags);
    Shape* createShape(const CapsuleGeometry& geometry, Material& material, uint32_t flags);
    Shape* createShape(const ConvexMeshGeometry& geometry, Material& material, uint32_t flags);
    // A triangle mesh only on a static actor or a kinematic body.
    Shape* createShape(const TriangleMeshGeometry& geometry, Material& material, uint32_t flags);
    void detachShape(Shape& shape);
    uint32_t getNbShapes() const;
    uint32_t getShapes(Shape** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    Scene* getScene() const;
    void setActorFlag(ActorFlag flag, bool value);
    uint32_t getActorFlags() const;
    void release();
    void* userData = nullptr;
};

class RigidStatic : public RigidActor
{
};

class RigidDynamic : public RigidActor
{
public:
    Vec3 getLinearVelocity() const;
    void setLinearVelocity(const Vec3& velocity, bool autowake = true);
    Vec3 getAngularVelocity() const;
    void setAngularVelocity(const Vec3& velocity, bool autowake = true);
    bool isSleeping() const;
    void wakeUp();
    void putToSleep();
    void setMass(float mass);
    float getMass() const;
    void setMassSpaceInertiaTensor(const Vec3& tensor);
    Vec3 getMassSpaceInertiaTensor() const;
    void setLinearDamping(float damping);
    void setAngularDamping(float damping);
    void setSleepThreshold(float threshold);
    float getSleepThreshold() const;
    float getLinearDamping() const;
    float getAngularDamping() const;
    void setSolverIterationCounts(uint32_t position, uint32_t velocity = 1);
    void getSolverIterationCounts(uint32_t& position, uint32_t& velocity) const;
    void setRigidBodyFlag(RigidBodyFlag flag, bool value);
    uint32_t getRigidBodyFlags() const;
    void addForce(const Vec3& force, ForceMode mode = kForce, bool autowake = true);
    // The pose a kinematic actor moves to during the next step (its velocity
    // for the step follows from it); refused with an error on a dynamic one.
    void setKinematicTarget(const Transform& target);
    // False when no target is pending.
    bool getKinematicTarget(Transform& target) const;
    // The centre of mass and the frame of the mass-space inertia tensor,
    // relative to the actor; changing it keeps the actor's pose.
    void setCMassLocalPose(const Transform& pose);
    Transform getCMassLocalPose() const;
};

namespace RigidBodyExt
{
// Distributes the mass over the actor's simulation shapes (and the others
// when asked) by volume at uniform density: sets the mass, the centre of mass
// (the given one, else the shapes' centroid) and the principal inertia with
// its frame. False, leaving the actor as it is, when no shape has volume.
bool setMassAndUpdateInertia(RigidDynamic& body, float mass, const Vec3* massLocalPose = nullptr,
                             bool includeNonSimulationShapes = false);
} // namespace RigidBodyExt

// ---------------------------------------------------------------------------
// Reports.

enum ContactPairHeaderFlag : uint32_t
{
    kContactHeaderRemovedActor0 = 1,
    kContactHeaderRemovedActor1 = 2,
};
struct ContactPairHeader
{
    RigidActor* actors[2];
    uint32_t flags = 0;
};
enum ContactPairFlag : uint32_t
{
    kContactPairRemovedShape0 = 1,
    kContactPairRemovedShape1 = 2,
    // The points carry the impulses the solver applied.
    kContactPairHasImpulses = 4,
};
struct ContactPair
{
    Shape* shapes[2];
    // kPairNotifyTouchFound, kPairNotifyTouchPersists or kPairNotifyTouchLost.
    uint32_t events;
    const ContactPairPoint* points;
    uint32_t pointCount;
    uint32_t flags = 0;
};
// Set on a touch-lost report of a trigger pair whose shape was deleted while
// the pair touched; the deleted shape's pointer is only a key then.
enum TriggerPairFlag : uint32_t
{
    kTriggerPairRemovedShapeTrigger = 1,
    kTriggerPairRemovedShapeOther = 2,
};
struct TriggerPair
{
    Shape* triggerShape;
    Shape* otherShape;
    // kPairNotifyTouchFound or kPairNotifyTouchLost.
    uint32_t status;
    uint32_t flags = 0;
};
struct ConstraintInfo
{
    void* externalReference;
    uint32_t type;
};

class SimulationEventCallback
{
public:
    virtual ~SimulationEventCallback() = default;
    virtual void onConstraintBreak(ConstraintInfo* constraints, uint32_t count) = 0;
    virtual void onWake(RigidActor** actors, uint32_t count) = 0;
    virtual void onSleep(RigidActor** actors, uint32_t count) = 0;
    virtual void onContact(const ContactPairHeader& header, const ContactPair* pairs, uint32_t count) = 0;
    virtual void onTrigger(TriggerPair* pairs, uint32_t count) = 0;
};

// ---------------------------------------------------------------------------
// Scene queries.

enum QueryFlag : uint32_t
{
    kQueryStatic = 1,
    kQueryDynamic = 2,
    kQueryPrefilter = 4,
    kQueryPostfilter = 8,
    kQueryAnyHit = 16,
    kQueryNoBlock = 32,
};
enum HitFlag : uint32_t
{
    kHitPosition = 1,
    kHitNormal = 2,
    kHitDistance = 4,
    kHitUV = 8,
};
enum class QueryHitType : int32_t
{
    kNone = 0,
    kTouch = 1,
    kBlock = 2,
};

struct QueryHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    uint32_t faceIndex = 0xFFFFFFFFu;
};
struct LocationHit : QueryHit
{
    uint32_t flags = 0;
    Vec3 position;
    Vec3 normal;
    float distance = 3.4028235e38f;
};
// For a triangle mesh, faceIndex is the cooked triangle (see the remap
// table) and u, v weigh its second and third corners as described.
struct RaycastHit : LocationHit
{
    float u = 0.0f, v = 0.0f;
};
struct OverlapHit : QueryHit
{
};

struct QueryFilterData
{
    QueryFilterData() = default;
    QueryFilterData(const FilterData& filterData, uint32_t queryFlags) : data(filterData), flags(queryFlags)
    {
    }
    FilterData data;
    uint32_t flags = kQueryStatic | kQueryDynamic;
};

// Asked about every candidate shape (pre-filter, before the exact test) and
// every hit (post-filter) when the query flags say so.
class QueryFilterCallback
{
public:
    virtual QueryHitType preFilter(const FilterData& filterData, const Shape* shape, const RigidActor* actor,
                                   uint32_t& hitFlags) = 0;
    virtual QueryHitType postFilter(const FilterData& filterData, const QueryHit& hit) = 0;
    virtual ~QueryFilterCallback() = default;
};

// What a query reports into: the closest blocking hit, and touching hits in
// a buffer of the caller's. When the buffer fills, and once at the end of the
// query with what is left, the touches are handed to processTouches; the
// query goes on while it answers true. Touches beyond the closest block are
// dropped while they are still in the buffer.
template <class HitType> struct HitCallback
{
    HitCallback(HitType* touchBuffer, uint32_t touchBufferSize)
        : touches(touchBuffer), maxNbTouches(touchBufferSize)
    {
    }
    virtual ~HitCallback() = default;
    virtual bool processTouches(const HitType* buffer, uint32_t count) = 0;
    virtual void finalizeQuery() {}
    bool hasAnyHits() const { return hasBlock || nbTouches > 0; }

    HitType block;
    bool hasBlock = false;
    HitType* touches;
    uint32_t maxNbTouches;
    uint32_t nbTouches = 0;
};
// A callback that keeps what fits: the block and up to the buffer's size of touches.
template <class HitType> struct HitBuffer : HitCallback<HitType>
{
    explicit HitBuffer(HitType* touchBuffer = nullptr, uint32_t touchBufferSize = 0)
        : HitCallback<HitType>(touchBuffer, touchBufferSize)
    {
    }
    bool processTouches(const HitType*, uint32_t) override { return false; }
};
typedef HitCallback<RaycastHit> RaycastCallbackBase;
typedef HitBuffer<RaycastHit> RaycastBuffer;
typedef HitCallback<OverlapHit> OverlapCallback;
typedef HitBuffer<OverlapHit> OverlapBuffer;

// Queries against one geometry, whatever scene it is in.
namespace GeometryQuery
{
// Hits of a ray (unit direction) against the geometry at the pose, at most
// maxHits (the closest); a ray starting inside reports distance 0.
uint32_t raycast(const Vec3& origin, const Vec3& unitDirection, const GeometryHolder& geometry,
                 const Transform& pose, float maxDistance, uint32_t hitFlags, uint32_t maxHits,
                 RaycastHit* hits);
// The world box of the geometry at the pose, its extents scaled by inflation.
Bounds3 getWorldBounds(const GeometryHolder& geometry, const Transform& pose, float inflation = 1.01f);
bool overlap(const GeometryHolder& geometry0, const Transform& pose0, const GeometryHolder& geometry1,
             const Transform& pose1);
} // namespace GeometryQuery
// The pose of a shape in the world: its actor's pose times its local pose.
Transform GetShapeGlobalPose(const Shape& shape, const RigidActor& actor);

// Batch queries: rays queued on a batch and run together, each with its own
// filter data, into blocks of the caller's.

// Asked about every candidate shape of a batch's ray with the ray's filter
// data and the shape's query filter data: kNone passes the shape over, any
// other answer lets it block the ray.
typedef QueryHitType (*BatchQueryPreFilterShader)(const FilterData& queryFilterData,
                                                  const FilterData& objectFilterData);
// What one ray of a batch found: its closest blocking hit (an entry of the
// batch's hit block) or null.
struct RaycastQueryResult
{
    RaycastHit* block = nullptr;
    void* userData = nullptr;
};
struct BatchQueryDesc
{
    // One result per ray and one hit per ray that hits; both blocks are the caller's.
    RaycastQueryResult* raycastResults = nullptr;
    RaycastHit* raycastHits = nullptr;
    uint32_t maxRaycasts = 0;
    uint32_t maxRaycastHits = 0;
    BatchQueryPreFilterShader preFilterShader = nullptr;
};
class BatchQuery
{
public:
    // Queues a ray (unit direction); refused with an error once the batch
    // holds maxRaycasts rays.
    void raycast(const Vec3& origin, const Vec3& unitDirection, float distance, const FilterData& filterData,
                 void* userData = nullptr);
    uint32_t getNbQueuedRaycasts() const;
    // Runs the queued rays through the scene's raycast (static and dynamic
    // shapes, the pre-filter shader on each candidate): ray i's result is
    // result i, its hit the next entry of the hit block. Empties the queue.
    void execute();
    const BatchQueryDesc& getDesc() const;
    void release();
};

class Scene
{
public:
    // Scene queries see the scene-query shapes of the actors in the scene;
    // they may run on several threads at once while nothing changes the scene.
    // True when the callback got a block or a touch.
    bool raycast(const Vec3& origin, const Vec3& unitDirection, float distance, RaycastCallbackBase& hits,
                 uint32_t hitFlags = kHitPosition | kHitNormal | kHitDistance,
                 const QueryFilterData& filterData = QueryFilterData(),
                 QueryFilterCallback* filterCall = nullptr) const;
    bool overlap(const BoxGeometry& geometry, const Transform& pose, OverlapCallback& hits,
                 const QueryFilterData& filterData = QueryFilterData(),
                 QueryFilterCallback* filterCall = nullptr) const;
    // Null, with an error, without result and hit blocks or a pre-filter shader.
    BatchQuery* createBatchQuery(const BatchQueryDesc& desc);

    void addActor(RigidActor& actor);
    void removeActor(RigidActor& actor, bool wakeOnLostTouch = true);
    // A cloth is in at most one scene; a step moves each cloth's frame to
    // its target pose.
    void addActor(Cloth& cloth);
    void removeActor(Cloth& cloth);
    uint32_t getNbActors(uint32_t selection) const;
    // Up to bufferSize of the scene's cloths from startIndex on; the count written.
    uint32_t getClothActors(Cloth** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    void setGravity(const Vec3& gravity);
    Vec3 getGravity() const;
    void setBounceThresholdVelocity(float velocity);
    float getBounceThresholdVelocity() const;
    uint32_t getFlags() const;
    FilterShader getFilterShader() const;
    TaskManager* getTaskManager() const;
    CpuDispatcher* getCpuDispatcher() const;
    void setSimulationEventCallback(SimulationEventCallback* callback);
    SimulationEventCallback* getSimulationEventCallback() const;
    // Starts a step of elapsedTime seconds; the completion task (if any) gets
    // a reference that the step drops when its work is done. False (with an
    // error) while a step is pending or for a time of zero or less.
    bool simulate(float elapsedTime, BaseTask* completionTask = nullptr, void* scratch = nullptr,
                  uint32_t scratchSize = 0, bool controlSimulation = true);
    // True when the pending step is done (or none is pending).
    bool checkResults(bool block = false);
    // Ends the pending step and delivers its reports; blocking waits for its
    // tasks, so a host whose dispatcher needs the caller to run them runs
    // them first. False when no step was pending or it has not finished.
    bool fetchResults(bool block = false);
    bool isSimulating() const;
    void release();
};

// The physics object's material table holds at most this many materials.
constexpr uint32_t kMaxMaterials = 0xFFFF;

class Physics
{
public:
    const TolerancesScale& getTolerancesScale() const;
    Scene* createScene(const SceneDesc& desc);
    // Null, with an error, once the table is full.
    Material* createMaterial(float staticFriction, float dynamicFriction, float restitution);
    uint32_t getNbMaterials() const;
    uint32_t getMaterials(Material** buffer, uint32_t bufferSize, uint32_t startIndex = 0) const;
    RigidStatic* createRigidStatic(const Transform& pose);
    RigidDynamic* createRigidDynamic(const Transform& pose);
    uint32_t getNbScenes() const;
    // Meshes from cooked bytes; null, with an error, when the bytes are not
    // a whole cooked mesh of that kind. Reading never allocates more than
    // the bytes the stream gave.
    ConvexMesh* createConvexMesh(InputStream& stream);
    TriangleMesh* createTriangleMesh(InputStream& stream);
    void release();
};
// Null when no foundation exists, one physics object exists already or creation fails.
Physics* CreatePhysics(uint32_t version, Foundation& foundation, const TolerancesScale& scale,
                       bool trackOutstandingAllocations = false);
Physics* GetPhysics();
// The optional modules the standard physics creation registers.
void RegisterArticulations(Physics& physics);
void RegisterHeightFields(Physics& physics);
void RegisterCloth(Physics& physics);
void RegisterParticles(Physics& physics);

bool InitExtensions(Physics& physics);
void CloseExtensions();
bool InitVehicleSDK(Physics& physics);
void CloseVehicleSDK();

struct CookingParams
{
    explicit CookingParams(const TolerancesScale& scale);
    float skinWidth;
    float areaTestEpsilon;
    bool suppressTriangleMeshRemapTable = false;
    bool buildTriangleAdjacencies = false;
    float meshSizePerformanceTradeOff = 0.55f;
    int32_t targetPlatform = 0;
};
// Strided elements for a cooking description.
struct BoundedData
{
    uint32_t count = 0;
    uint32_t stride = 0;
    const void* data = nullptr;
};
enum ConvexFlag : uint32_t
{
    kConvexComputeConvex = 4,
};
// The points a convex mesh is the hull of; the hull keeps at most
// vertexLimit of them (4 to 256).
struct ConvexMeshDesc
{
    BoundedData points;
    uint32_t flags = 0;
    uint32_t vertexLimit = 256;
};
enum MeshFlag : uint32_t
{
    kMeshFlipNormals = 1,
    kMesh16BitIndices = 2,
};
// Points (three floats each) and triangles (three indices each, 16-bit with
// kMesh16BitIndices, 32-bit otherwise).
struct TriangleMeshDesc
{
    BoundedData points;
    BoundedData triangles;
    uint32_t flags = 0;
    const void* materialIndices = nullptr;
    float convexEdgeThreshold = 0.001f;
};
class Cooking
{
public:
    const CookingParams& getParams() const;
    void setParams(const CookingParams& params);
    // Writes the cooked mesh to the stream; false, with an error, when the
    // description gives no usable mesh (nothing is written then).
    bool cookConvexMesh(const ConvexMeshDesc& desc, OutputStream& stream) const;
    bool cookTriangleMesh(const TriangleMeshDesc& desc, OutputStream& stream) const;
    void release();
};
Cooking* CreateCooking(uint32_t version, Foundation& foundation, const CookingParams& params);

// ---------------------------------------------------------------------------
// Constraints.

// A joint that holds its actors' relative pose as it was when it was made
// (with one actor, that actor's pose in the world). The solver works it
// while its actors are in one scene.
class Constraint
{
public:
    // The force and torque the joint applied to its first actor during the
    // last step it was solved in; zero before that.
    void getForce(Vec3& linear, Vec3& angular) const;
    // An actor that was released reads null.
    void getActors(RigidActor*& actor0, RigidActor*& actor1) const;
    void release();
    // What onConstraintBreak names.
    void* externalReference = nullptr;
};
// Null, with an error, when actor0 is actor1 or neither is dynamic.
Constraint* CreateFixedConstraint(RigidActor& actor0, RigidActor* actor1);

// ---------------------------------------------------------------------------
// Cloth. The cloth solver is the kit's; this layer keeps what a cloth is given.

struct ClothParticle
{
    Vec3 pos;
    // 0 for a fixed particle.
    float invWeight = 1.0f;
};
// The fabric phases a stretch configuration applies to.
enum class ClothPhase : int32_t
{
    kVertical = 1,
    kHorizontal = 2,
    kBending = 3,
    kShearing = 4,
};
struct ClothStretchConfig
{
    float stiffness = 1.0f;
    float stiffnessMultiplier = 1.0f;
    float compressionLimit = 1.0f;
    float stretchLimit = 1.0f;
};
struct ClothTetherConfig
{
    float stiffness = 1.0f;
    float stretchLimit = 1.0f;
};
// A sphere the cloth collides with, in the cloth's frame; two spheres can
// make a capsule.
struct ClothCollisionSphere
{
    Vec3 pos;
    float radius = 0.0f;
};
constexpr uint32_t kMaxClothCollisionSpheres = 32;
// How far a particle may be from a point (motion constraint: at most the
// radius from it; separation constraint: at least the radius from it).
struct ClothParticleConstraint
{
    Vec3 pos;
    float radius = 0.0f;
};
enum ClothFlag : uint32_t
{
    kClothSweptContact = 2,
};

// What a fabric is cooked from: the particles (a position and, in the
// fourth float, the inverse mass; stride at least 16 bytes) and the
// triangles (three 16-bit particle indices each; stride at least 6 bytes).
struct ClothMeshDesc
{
    BoundedData points;
    BoundedData triangles;
};
// A cloth's constraints cooked from its mesh: each phase a list of particle
// pairs with their rest lengths (an edge of a triangle, or for bending the
// two corners facing a shared edge); and, when some particle is fixed, one
// tether a particle to its nearest fixed one. Counted by reference: the
// cooker's reference until release, and one per cloth made with it.
class ClothFabric
{
public:
    uint32_t getNbParticles() const;
    // Constraints in a phase (two particle indices each).
    uint32_t getNbConstraints(ClothPhase phase) const;
    void getConstraints(ClothPhase phase, uint32_t* pairs, float* restLengths) const;
    uint32_t getNbTethers() const;
    uint32_t getReferenceCount() const;
    void release();
};
// Edges along the gravity direction (within 45 degrees) are vertical, the
// others horizontal; a zero direction makes them all horizontal. Null, with
// an error, without particles or triangles, for too small a stride, a
// triangle index past the particles or more particles than 16-bit indices
// reach.
ClothFabric* CreateClothFabric(Physics& physics, const ClothMeshDesc& desc, const Vec3& gravityDirection);

class Cloth
{
public:
    uint32_t getNbParticles() const;
    // The fabric the cloth was made with (null for a cloth made without one).
    ClothFabric* getFabric() const;
    // The scene the cloth is in, or null.
    Scene* getScene() const;
    void setStretchConfig(ClothPhase phase, const ClothStretchConfig& config);
    ClothStretchConfig getStretchConfig(ClothPhase phase) const;
    void setTetherConfig(const ClothTetherConfig& config);
    ClothTetherConfig getTetherConfig() const;
    void setActorFlag(ActorFlag flag, bool value);
    uint32_t getActorFlags() const;
    void setDampingCoefficient(const Vec3& damping);
    Vec3 getDampingCoefficient() const;
    void setLinearInertiaScale(const Vec3& scale);
    Vec3 getLinearInertiaScale() const;
    void setAngularInertiaScale(const Vec3& scale);
    Vec3 getAngularInertiaScale() const;
    void setFrictionCoefficient(float friction);
    float getFrictionCoefficient() const;
    void setCollisionMassScale(float scale);
    float getCollisionMassScale() const;
    void setClothFlag(ClothFlag flag, bool value);
    uint32_t getClothFlags() const;
    // Four particle indices per virtual particle, the fourth naming its
    // weights among the weight table's entries.
    void setVirtualParticles(uint32_t count, const uint32_t* indices, uint32_t weightCount,
                             const Vec3* weights);
    uint32_t getNbVirtualParticles() const;
    uint32_t getNbVirtualParticleWeights() const;
    void setSolverFrequency(float frequency);
    float getSolverFrequency() const;
    void setSleepLinearVelocity(float velocity);
    float getSleepLinearVelocity() const;
    // The particles in the cloth's frame, one per particle; lockParticleData
    // gives them to read and write until unlockParticleData (the solver does
    // not run meanwhile).
    void setParticles(const ClothParticle* particles);
    ClothParticle* lockParticleData();
    void unlockParticleData();
    void setGlobalPose(const Transform& pose);
    Transform getGlobalPose() const;
    // Where the cloth's frame is to go by the next step.
    void setTargetPose(const Transform& pose);
    Transform getTargetPose() const;
    // One constraint per particle; null clears them.
    void setMotionConstraints(const ClothParticleConstraint* constraints);
    uint32_t getNbMotionConstraints() const;
    void getMotionConstraints(ClothParticleConstraint* constraints) const;
    void setSeparationConstraints(const ClothParticleConstraint* constraints);
    uint32_t getNbSeparationConstraints() const;
    void getSeparationConstraints(ClothParticleConstraint* constraints) const;
    // The particles' box in the world.
    Bounds3 getWorldBounds() const;
    // Replaces the collision spheres (at most kMaxClothCollisionSpheres);
    // capsules naming a sphere past the new count are dropped.
    void setCollisionSpheres(const ClothCollisionSphere* spheres, uint32_t count);
    uint32_t getNbCollisionSpheres() const;
    // A capsule between two distinct spheres; false, with an error, otherwise.
    bool addCollisionCapsule(uint32_t first, uint32_t second);
    uint32_t getNbCollisionCapsules() const;
    // The spheres, and two sphere indices per capsule; either may be null.
    void getCollisionData(ClothCollisionSphere* spheres, uint32_t* capsules) const;
    // Leaves its scene first.
    void release();
    void* userData = nullptr;
};
// Null, with an error, without particles or when creation fails.
Cloth* CreateCloth(const Transform& pose, const ClothParticle* particles, uint32_t count);
// A cloth of the fabric's particles, holding a reference on the fabric.
Cloth* CreateCloth(const Transform& pose, ClothFabric& fabric, const ClothParticle* particles);

// ---------------------------------------------------------------------------
// Character controllers. A controller is a kinematic capsule actor (upright:
// its capsule along the y axis) in its manager's scene, moved by sweeping
// its capsule and sliding along what it meets.

struct ExtendedVec3
{
    double x = 0.0, y = 0.0, z = 0.0;
};
class Controller;
class ControllerFilterCallback;
class UserControllerHitReport;

struct CapsuleControllerDesc
{
    ExtendedVec3 position;
    float radius = 0.5f;
    // The cylinder between the caps.
    float height = 1.0f;
    // Null: the physics object's first material.
    Material* material = nullptr;
    // How far a move keeps the capsule from what it meets.
    float contactOffset = 0.01f;
    // Told of what the controller's moves touch; may be null.
    UserControllerHitReport* reportCallback = nullptr;
    void* userData = nullptr;
};

// Where a move's hits were, against the up axis y: a surface whose normal is
// within 45 degrees of up is below (down), of down above (up), else a side.
enum ControllerCollisionFlag : uint32_t
{
    kControllerCollisionSides = 1,
    kControllerCollisionUp = 2,
    kControllerCollisionDown = 4,
};

class Controller
{
public:
    RigidDynamic* getActor() const;
    ExtendedVec3 getPosition() const;
    void* getUserData() const;
    // Moves by the displacement: sweeps the capsule, stops the contact
    // offset short of the first simulation shape it meets (triggers pass),
    // reports the hit and slides the rest of the way along the surface, for
    // a few passes. Another controller blocks unless the filter says
    // otherwise. A pass shorter than minDistance ends the move. Answers the
    // collision flags of the hits.
    uint32_t move(const Vec3& displacement, float minDistance, ControllerFilterCallback* filter = nullptr);
    // Removes the actor from the scene and frees both.
    void release();
};

// What a controller's move touched: the moving controller, the point, the
// surface normal there, the move's direction and length.
struct ControllerHit
{
    Controller* controller = nullptr;
    ExtendedVec3 worldPos;
    Vec3 worldNormal;
    Vec3 dir;
    float length = 0.0f;
};
struct ControllerShapeHit : ControllerHit
{
    Shape* shape = nullptr;
    RigidActor* actor = nullptr;
    uint32_t triangleIndex = 0xFFFFFFFFu;
};
struct ControllersHit : ControllerHit
{
    Controller* other = nullptr;
};
struct ControllerObstacleHit : ControllerHit
{
    const void* userData = nullptr;
};

// Asked whether two controllers block each other.
class ControllerFilterCallback
{
public:
    virtual ~ControllerFilterCallback() = default;
    virtual bool filter(const Controller& a, const Controller& b) = 0;
};
// Told of every hit of a controller's move.
class UserControllerHitReport
{
public:
    virtual ~UserControllerHitReport() = default;
    virtual void onShapeHit(const ControllerShapeHit& hit) = 0;
    virtual void onControllerHit(const ControllersHit& hit) = 0;
    virtual void onObstacleHit(const ControllerObstacleHit& hit) = 0;
};

class CharacterControllerManager
{
public:
    Scene& getScene() const;
    // Null, with an error, when the description is unusable or creation fails.
    Controller* createController(const CapsuleControllerDesc& desc);
    uint32_t getNbControllers() const;
    Controller* getController(uint32_t index) const;
    // Releases the controllers with the manager.
    void release();
};
CharacterControllerManager* CreateControllerManager(Scene& scene);

// ---------------------------------------------------------------------------
// Vehicles.

// The sprung masses of wheels at the offsets (relative to the body) that hold
// up a body of the total mass with its centre of mass at the given point,
// under gravity along the axis (0 x, 1 y, 2 z): the masses sum to the total
// and their moments across gravity balance at the centre. More wheels than
// the balance needs get the smallest such set, so a centre of mass outside
// the wheels gives some wheels negative masses.
void VehicleComputeSprungMasses(uint32_t count, const Vec3* offsets, const Vec3& centreOfMass,
                                float totalMass, uint32_t gravityAxis, float* sprungMasses);

// The friction of each tire type on each surface type (1 when made). A
// surface's type is the index of its material in the list the table was
// made with; a material not in the list is of type 0.
class TireFrictionTable
{
public:
    uint32_t getNbTireTypes() const;
    uint32_t getNbSurfaceTypes() const;
    // Types past the counts are refused with an error.
    void setTypePairFriction(uint32_t surfaceType, uint32_t tireType, float friction);
    float getTypePairFriction(uint32_t surfaceType, uint32_t tireType) const;
    void release();
};
// Null, with an error, for no tire or surface type or more materials than surface types.
TireFrictionTable* CreateTireFrictionTable(uint32_t nbTireTypes, uint32_t nbSurfaceTypes,
                                           const Material* const* materials, uint32_t nbMaterials);

// A wheel of a vehicle: its suspension's ray (from the origin along the unit
// direction for the length, in the actor's frame), the spring's force per
// metre the suspension is pressed in (the length less the hit distance), the
// tire type and the filter data its ray carries.
struct VehicleWheelDesc
{
    Vec3 suspensionOrigin;
    Vec3 suspensionDirection{0.0f, -1.0f, 0.0f};
    float suspensionLength = 1.0f;
    float springStrength = 0.0f;
    uint32_t tireType = 0;
    FilterData sceneQueryFilterData;
};
// A body on wheels. The vehicle does not own its actor; release the vehicle
// before its actor.
class Vehicle
{
public:
    RigidDynamic* getRigidDynamicActor() const;
    uint32_t getNbWheels() const;
    FilterData getSceneQueryFilterData(uint32_t wheel) const;
    void setSceneQueryFilterData(uint32_t wheel, const FilterData& data);
    void release();
};
// Null, with an error, before InitVehicleSDK, without wheels or for a wheel
// with an unusable ray.
Vehicle* CreateVehicle(RigidDynamic& actor, const VehicleWheelDesc* wheels, uint32_t count);

// What a wheel's suspension found in the last update: in the air (no hit,
// the rest empty) or the shape it stands on, the point and normal there, the
// friction of its tire on that surface, how far the suspension is pressed in
// and the spring's force.
struct WheelQueryResult
{
    bool isInAir = true;
    Shape* tireContactShape = nullptr;
    RigidActor* tireContactActor = nullptr;
    Vec3 tireContactPoint;
    Vec3 tireContactNormal;
    float tireFriction = 0.0f;
    float suspJounce = 0.0f;
    float suspSpringForce = 0.0f;
};
// A vehicle's wheel results, one per wheel, in a block of the caller's.
struct VehicleWheelQueryResult
{
    WheelQueryResult* wheelQueryResults = nullptr;
    uint32_t nbWheelQueryResults = 0;
};
// Queues one ray per wheel of the vehicles, in order, on the batch and runs
// it; each vehicle keeps its wheels' results for the next update. With more
// wheels than the batch holds rays nothing is cast (an error).
void VehicleSuspensionRaycasts(BatchQuery& batchQuery, uint32_t nbVehicles, Vehicle* const* vehicles);
// Each wheel whose ray hit pushes its actor, at the ray's origin, away along
// the ray with its spring's force for dt; a wheel in the air pushes nothing.
// Tires give no force. The results (null, or one per vehicle) get what each
// wheel found. Gravity is taken as the update's callers give it; the
// suspension alone has no use for it.
void VehicleUpdates(float dt, const Vec3& gravity, const TireFrictionTable& frictionTable,
                    uint32_t nbVehicles, Vehicle* const* vehicles, VehicleWheelQueryResult* results);
} // namespace physicskit
