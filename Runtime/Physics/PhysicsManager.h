#pragma once

#include <cstdint>
#include <utility>

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Foundation/Math/Vector2f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Foundation/Strings/EngineString.h"
#include "Runtime/Objects/BaseClasses/GameManager.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"
#include "Runtime/Serialize/PPtrTransfer.h"
#include "Runtime/Serialize/Transfer/SerializeTypeName.h"
#include "Runtime/Objects/Utility/IntrusiveList.h"
#include "Runtime/Physics/Collision.h"
#include "Runtime/Physics/Queries/PhysicsQuery.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Physics/SortedPairTable.h"

class Mesh;
class GameObject;
class PhysicMaterial;
struct MessageIdentifier;

// The project's default physics material, named after its class in type trees.
struct PhysicMaterialReference : PPtr<Object>
{
    using PPtr<Object>::PPtr;
};
ORVEX_SERIALIZE_TYPE_NAME(PhysicMaterialReference, "PPtr<PhysicMaterial>");
template <> struct SerializeTraits<PhysicMaterialReference> : SerializeTraits<PPtr<Object>>
{
};

// An error text a collider queued for the next fixed step (the collider
// owns the entry; the manager logs it once with the collider's path).
struct PendingColliderMessage
{
    explicit PendingColliderMessage(Object* owner) : node(this), collider(owner) {}

    ListNode<PendingColliderMessage> node;
    Object* collider;
    EngineString text;
};

// The project's 3D physics settings (class 55, game-manager slot 9) and the
// owner of the physics world: the kit's process objects, its one simulation
// scene, the fixed step with the pose write-back, and the interpolation of
// poses between steps. It is the scene's simulation event receiver.
//
// The kit's objects are process-wide: they exist from InitializePhysics (the
// class's start-up callback) to CleanupPhysics, whether or not a manager
// object is loaded, and every call that touches the kit first tests that the
// physics object exists.
//
// Main thread only. During a step the kit runs its tasks on the job workers;
// the main thread runs jobs itself until the step's completion task has run.
class PhysicsManager : public GlobalGameManager, public physicskit::SimulationEventCallback
{
public:
    static constexpr int kClassID = 55;
    static constexpr int kDepthListCount = 64;
    static constexpr int kLayerCount = 32;

    PhysicsManager(MemoryLabel label, CreationMode mode);
    ~PhysicsManager() override;

    void CleanupBeforeDestroy() override;
    void AwakeAfterLoad(int awakeMode) override;
    void Reset() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;

    static void RegisterClass();
    // Class start-up and clean-up: the kit's objects, the scene, the
    // player-loop hooks and the after-unload callback.
    static void InitializePhysics();
    static void CleanupPhysics();
    static bool CreatePhysicsScene(bool enableAdaptiveForce);
    static void ReleasePhysicsScene();
    // Returns the cloth scene, creating it on first use.
    physicskit::Scene* CreateClothScene();

    // The scene's pair filter (see the filter words in the source).
    static uint32_t PhysicsFilterShader(uint32_t attributes0, const physicskit::FilterData& data0,
                                        uint32_t attributes1, const physicskit::FilterData& data1,
                                        uint32_t& pairFlags, const void* constantBlock,
                                        uint32_t constantBlockSize);

    // The frame's physics work, called through the player-loop hooks.
    void FixedUpdate();
    void Interpolate();
    void ResetInterpolatedPoses();
    // The cloth stage: skins the cloths' renderers, steps the cloth scene
    // while it holds cloths (else releases it) and reads the cloths back.
    void UpdateCloth();
    void RecreateSceneIfEmpty();
    // The step's pose write-back: the transforms of awake bodies, parents
    // first (FixedUpdate runs it with collider transform messages off).
    void WriteBackPoses();

    // True when the matrix says the layers do not collide; layers outside
    // 0..31 log an error and answer false.
    bool GetIgnoreLayerCollision(int layerA, int layerB) const;
    // Whether the colliders named by the two filter data's address words
    // ignore each other (their ignore sets); false when either names none.
    bool GetIgnoreCollision(const physicskit::FilterData& data0, const physicskit::FilterData& data1) const;
    // Moves a body's node into the list of that depth (63 and deeper: list 63, with an error).
    void SetRigidbodyDepth(int depth, ListNode<Rigidbody>& node);
    // Turns "OnTransformChanged" delivery on or off for every collider class.
    void SetColliderTransformMessages(bool enabled);
    bool GetColliderTransformMessages() const { return m_ColliderTransformMessagesEnabled; }
    // b.x * uv1 + b.y * uv2 + (1 - b.x - b.y) * uv0 of the triangle's vertices
    // (channel 1: the second UV set when the mesh has one); (0, 0) without
    // UVs or for a triangle the mesh lacks.
    static Vector2f CalculateRaycastTexCoordOnMesh(const Mesh& mesh, const Vector2f& barycentric,
                                                   uint32_t triangleIndex, int uvChannel);
    // The texture coordinate of a ray hit on the collider.
    Vector2f CalculateRaycastTexCoord(const Object* collider, const Vector2f& barycentric,
                                      const Vector3f& point, uint32_t triangleIndex, int uvChannel) const;

    // The scene queries (see PhysicsQuery).
    bool RaycastTest(const Ray& ray, int layerMask, int triggerMode, float maxDistance) const
    {
        return m_Query.RaycastTest(ray, layerMask, triggerMode, maxDistance);
    }
    bool Raycast(const Ray& ray, RaycastHit& hit, int layerMask, int triggerMode, float maxDistance) const
    {
        return m_Query.Raycast(ray, hit, layerMask, triggerMode, maxDistance);
    }
    const dynamic_array<RaycastHit>& RaycastAll(const Ray& ray, int layerMask, int triggerMode,
                                                float maxDistance)
    {
        return m_Query.RaycastAll(ray, layerMask, triggerMode, maxDistance);
    }

    // Vehicles: kit vehicles of bodies on wheels, kept with the scene (no
    // component of this build makes one). A vehicle's actor shapes and its
    // wheels' ray filter data carry its index + 1 in the upper 16 bits of
    // query filter word 2, so that its wheel rays pass over its own shapes.
    // Makes the body's actor a vehicle on the wheels and queues its filter
    // refresh; answers its index (the body keeps it), or -1 with an error
    // when the kit is down, the body has no actor or is a vehicle already,
    // or the kit refuses the wheels.
    static int AddVehicle(Rigidbody& body, const physicskit::VehicleWheelDesc* wheels, uint32_t count);
    // The body's vehicle goes (before its actor does); the last vehicle takes
    // its index and is queued for a filter refresh.
    static void RemoveVehicle(Rigidbody& body);
    // Queues the vehicle for a wheel filter refresh at the next step (once).
    static void QueueVehicleFilterRefresh(int vehicleIndex);
    static uint32_t GetQueuedVehicleFilterRefreshCount();
    // Clears the stored wheel hits on the shape (it is going away).
    static void ClearWheelHitsOn(const physicskit::Shape& shape);
    static uint32_t GetVehicleCount();
    // Null for no such vehicle.
    static physicskit::Vehicle* GetVehicle(int vehicleIndex);
    static uint32_t GetWheelCount();
    // How many wheel rays the raycast block holds.
    static uint32_t GetWheelRaycastCapacity();
    // What the vehicle's wheels found in the last vehicle stage; null for no such vehicle.
    static const physicskit::VehicleWheelQueryResult* GetWheelQueryResults(int vehicleIndex);
    // The wheel rays' shape filter (query filter data of the ray, of the shape).
    static physicskit::QueryHitType WheelRaycastPreFilter(const physicskit::FilterData& queryFilterData,
                                                          const physicskit::FilterData& objectFilterData);
    // The vehicle stage of a fixed step: the queued filter refreshes, the
    // raycast block grown to the wheels, and with vehicles their suspension
    // rays and the kit's vehicle update.
    static void UpdateVehicles(float dt);

    // Queues a collider's error text for the next fixed step.
    void QueueColliderMessage(PendingColliderMessage& message);
    void AddInterpolatedBody(RigidbodyInterpolationInfo& info);

    const Vector3f& GetGravity() const { return m_Gravity; }
    float GetSleepThreshold() const { return m_SleepThreshold; }
    float GetDefaultContactOffset() const { return m_DefaultContactOffset; }
    void SetDefaultContactOffset(float offset);
    float GetBounceThreshold() const { return m_BounceThreshold; }
    int GetSolverIterationCount() const { return m_SolverIterationCount; }
    bool GetQueriesHitTriggers() const { return m_QueriesHitTriggers; }
    void SetQueriesHitTriggers(bool hit) { m_QueriesHitTriggers = hit; }
    bool GetEnableAdaptiveForce() const { return m_EnableAdaptiveForce; }
    const dynamic_array<uint32_t>& GetLayerCollisionMatrix() const { return m_LayerCollisionMatrix; }
    double GetTotalSimulationTime() const { return m_TotalSimulationTime; }

    // The material "m_DefaultMaterial" named when the default was last applied.
    const PhysicMaterial* GetCachedDefaultMaterial() const { return m_DefaultMaterialCache; }
    void SetDefaultMaterial(int32_t materialInstanceID);

    // Contact reporting: turns the step's reports into messages (called by
    // the fixed step after the pose write-back).
    void ProcessEvents();
    // Delivers a trigger message for the pair: to the trigger's object, to
    // the other collider's body (or itself), to the other collider itself
    // when it is a trigger on another object than its body, and to the
    // trigger's body on another object.
    void SendTriggerMessage(const MessageIdentifier& message, Collider& trigger, Collider& other);
    // Quiet trigger pairs of the collider (or of the body's colliders) start
    // to get "OnTriggerStay".
    void PromoteTriggerPairsForCollider(const Collider& collider);
    void PromoteTriggerPairsForRigidbody(const Rigidbody& body);
    // Forgets the pairs, with no message.
    void RemoveTriggerPairsForCollider(const Collider& collider);
    void RemoveTriggerPairsForRigidbody(const Rigidbody& body);
    // A collider or body being destroyed leaves the step's pending reports
    // (a script may destroy one between the fetch and the delivery).
    void ForgetReportsOf(const Collider& collider);
    void ForgetReportsOf(const Rigidbody& body);
    size_t GetTriggerStayPairCount() const { return m_TriggerStayPairs.size(); }
    size_t GetQuietTriggerPairCount() const { return m_QuietTriggerPairs.size(); }
    // The step's reports as the kit delivered them, until ProcessEvents.
    const dynamic_array<TriggerEvent>& GetTriggerEvents() const { return m_TriggerEvents; }
    const dynamic_array<Collision>& GetCollisions() const { return m_Collisions; }
    const dynamic_array<int32_t>& GetBrokenJoints() const { return m_BrokenJoints; }

    // The kit's reports of a step, in the order the kit delivers them.
    void onConstraintBreak(physicskit::ConstraintInfo* constraints, uint32_t count) override;
    void onWake(physicskit::RigidActor** actors, uint32_t count) override;
    void onSleep(physicskit::RigidActor** actors, uint32_t count) override;
    void onContact(const physicskit::ContactPairHeader& header, const physicskit::ContactPair* pairs,
                   uint32_t count) override;
    void onTrigger(physicskit::TriggerPair* pairs, uint32_t count) override;

private:
    // The vehicle support made with a scene (the lists, the raycast block,
    // the batch query on the scene, the tire-friction table), released with
    // it, and the lists freed at shut-down.
    static void CreateVehicleSupport(physicskit::Scene& scene);
    static void ReleaseVehicleSupport();
    static void FreeVehicleLists();
    static void RefreshQueuedVehicleFilters();
    static void FitWheelRaycastBlock();

    void ApplyDefaultMaterial();
    void ProcessPendingColliderMessages();
    // The read rules: the sleep threshold and solver count (clamped to
    // 1..100) are taken only while the kit runs, the contact offset through
    // its setter.
    void StoreReadSettings(float sleepThreshold, float contactOffset, int solverIterationCount);
    void RepairLayerCollisionMatrix();

    Vector3f m_Gravity;
    float m_SleepThreshold;
    float m_DefaultContactOffset;
    float m_BounceThreshold;
    bool m_QueriesHitTriggers;
    bool m_EnableAdaptiveForce;
    bool m_ColliderTransformMessagesEnabled;
    PhysicMaterialReference m_DefaultMaterial;
    const PhysicMaterial* m_DefaultMaterialCache;
    dynamic_array<TriggerEvent> m_TriggerEvents;
    dynamic_array<Collision> m_Collisions;
    dynamic_array<int32_t> m_BrokenJoints;
    int m_SolverIterationCount;
    dynamic_array<int32_t> m_ColliderClassIDs;
    List<RigidbodyInterpolationInfo> m_InterpolatedBodies;
    // 64 depth lists and the spare head.
    List<Rigidbody> m_RigidbodyDepthLists[kDepthListCount + 1];
    List<PendingColliderMessage> m_PendingColliderMessages;
    dynamic_array<uint32_t> m_LayerCollisionMatrix;
    // Touching trigger pairs by their kit shapes (trigger's, other's): those
    // "OnTriggerStay" goes to every step, and those nobody listens to for it
    // (kept so that a deleted shape's pair still gets "OnTriggerExit").
    // The objects a trigger message of a pair goes to; fixed while the pair's
    // shapes live (a shape stays on its actor, a component on its object).
    struct TriggerTargets
    {
        GameObject* trigger;
        GameObject* other;
        // The other collider's own object when its body is elsewhere (it gets
        // the message while it is a trigger).
        GameObject* otherOwn;
        // The trigger's body's object when that is elsewhere.
        GameObject* triggerBody;
    };
    struct TriggerPairEntry
    {
        uint8_t inserted;
        Collider* trigger;
        Collider* other;
        TriggerTargets targets;
    };
    static TriggerTargets FindTriggerTargets(Collider& trigger, Collider& other);
    static TriggerPairEntry MakeTriggerPairEntry(Collider& trigger, Collider& other);
    static void DeliverTriggerMessage(const MessageIdentifier& message, const TriggerTargets& targets,
                                      Collider& trigger, Collider& other);
    typedef std::pair<physicskit::Shape*, physicskit::Shape*> TriggerPairKey;
    typedef SortedPairTable<TriggerPairKey, TriggerPairEntry> TriggerPairSet;
    template <class Predicate> void RemoveTriggerPairsWhere(Predicate predicate);
    template <class Predicate> void PromoteTriggerPairsWhere(Predicate predicate);
    TriggerPairSet m_TriggerStayPairs;
    // Counts the changes to the stay set made while scripts run, so the stay
    // walk knows when its next entry may have gone.
    uint32_t m_TriggerStayChanges = 0;
    TriggerPairSet m_QuietTriggerPairs;
    double m_TotalSimulationTime;
    bool m_RigidbodyClassPresent;
    PhysicsQuery m_Query;
    void StepCloth(physicskit::Scene& scene);
    // The renderers the cloth stage skinned for their cloths this frame.
    dynamic_array<Component*> m_ClothRenderers = dynamic_array<Component*>(kMemPhysics);
};

// The manager in slot 9; the Ptr form is null while none is loaded.
PhysicsManager& GetPhysicsManager();
PhysicsManager* GetPhysicsManagerPtr();
// The kit's scene, physics object and cooking object; null while the kit is down.
physicskit::Scene* GetPhysicsScene();
physicskit::Physics* GetPhysicsObject();
physicskit::Cooking* GetPhysicsCooking();
