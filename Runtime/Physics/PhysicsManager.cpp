/*
 * Runs the 3D simulation: it owns the kit's process-wide objects in s_World, steps them from the
 * player loop and copies the results to the transforms. InitializePhysics builds foundation,
 * physics, cooking and scene in that order and installs the hooks, and CleanupPhysics takes them
 * down from the users to the owners. In a fixed step, FixedUpdate stores start poses, simulates,
 * writes poses back and then handles events; Interpolate later places bodies between steps. The
 * manager object holds the settings, and AwakeAfterLoad pushes them into the scene, so it must run
 * again whenever a scene is replaced.
 */
#include "Runtime/Physics/PhysicsManager.h"

#include <algorithm>
#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Gfx/VertexData/VertexData.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Physics/Adapters/PhysicsKitAdapters.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/Colliders/CollisionMeshData.h"
#include "Runtime/Meshes/Skinning/SkinnedMeshClothHooks.h"
#include "Runtime/Physics/ClothSupport.h"
#include "Runtime/Physics/Colliders/MeshCollider.h"
#include "Runtime/Physics/ControllerSupport.h"
#include "Runtime/Physics/PhysicMaterial.h"
#include "Runtime/Physics/Queries/PhysicsRaycast.h"
#include "Runtime/Player/Loop/PlayerLoopHooks.h"
#include "Runtime/Player/Scene/LoadSceneOperation.h"
#include "Runtime/Player/Settings/TimeManager.h"
#include "Runtime/Serialize/MathTransfers.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
// The base class whose derived classes the constructor collects, so that transform messages can be
// switched for all colliders together.
constexpr int kColliderClassID = 56;
constexpr uint32_t kFoundationErrorLevel = 0xFFFFFF7Du;
// Bit 5 of a game object's supported messages. WriteBackPoses sends no velocity message to objects
// without it.
constexpr uint32_t kVelocityChangeMessageBit = 1u << 5;
const Vector3f kDefaultGravity(0.0f, -9.81f, 0.0f);

// The kit's process-wide objects (the kit allows one foundation per process).
struct PhysicsWorld
{
    physicskit::Foundation* foundation = nullptr;
    physicskit::Physics* physics = nullptr;
    physicskit::Cooking* cooking = nullptr;
    physicskit::Scene* scene = nullptr;
    // Made on first demand by CreateClothScene and released by UpdateCloth once it holds no cloth,
    // so it is often null.
    physicskit::Scene* clothScene = nullptr;
    // Both auxiliary materials belong to the physics object. They outlast a scene rebuild and are
    // freed with that object.
    physicskit::Material* stickyMaterial = nullptr;
    physicskit::Material* slipperyMaterial = nullptr;
    // These two flags remember which parts started, so CleanupPhysics closes just those.
    bool extensions = false;
    bool vehicleSDK = false;
};
// The pointers are null before start-up, after shut-down and after a failed start, so code that
// uses them tests them first.
PhysicsWorld s_World;

struct PhysicsManagerClassRegistration
{
    // Runs during static initialisation, which hands the class registration, start-up and
    // shut-down functions over before anyone calls them.
    PhysicsManagerClassRegistration()
    {
        InstallPlayerClassCallbacks(PhysicsManager::kClassID, &PhysicsManager::RegisterClass,
                                    &PhysicsManager::InitializePhysics, nullptr,
                                    &PhysicsManager::CleanupPhysics);
    }
} s_PhysicsManagerClassRegistration;

// The hooks are plain functions without an object, so each looks the manager up on every call and
// does nothing when the slot is empty.
void PhysicsFixedUpdateHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->FixedUpdate();
}
void PhysicsInterpolationHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->Interpolate();
}
void PhysicsResetInterpolatedPosesHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->ResetInterpolatedPoses();
}
void PhysicsClothHook()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->UpdateCloth();
}
// A paused world needs no work of its own.
void PhysicsZeroTimeScaleHook() {}
void RecreateSceneIfEmptyCallback()
{
    if (PhysicsManager* manager = GetPhysicsManagerPtr())
        manager->RecreateSceneIfEmpty();
}

// Sets or clears the whole group together. The Contains test keeps the unload callback registered
// once even if installing happens twice.
void InstallHooks(bool install)
{
    PlayerLoopHooks& hooks = GetPlayerLoopHooks();
    hooks.PhysicsFixedUpdate = install ? &PhysicsFixedUpdateHook : nullptr;
    hooks.PhysicsInterpolation = install ? &PhysicsInterpolationHook : nullptr;
    hooks.PhysicsResetInterpolatedPoses = install ? &PhysicsResetInterpolatedPosesHook : nullptr;
    hooks.PhysicsFrameUpdate = install ? &PhysicsClothHook : nullptr;
    hooks.PhysicsZeroTimeScale = install ? &PhysicsZeroTimeScaleHook : nullptr;
    AfterSceneUnloadCallbacks& afterUnload = GetAfterSceneUnloadCallbacks();
    if (install && !afterUnload.Contains(&RecreateSceneIfEmptyCallback))
        afterUnload.Register(&RecreateSceneIfEmptyCallback);
    else if (!install)
        afterUnload.Unregister(&RecreateSceneIfEmptyCallback);
}

physicskit::Vec3 ToKit(const Vector3f& v)
{
    return physicskit::Vec3{v.x, v.y, v.z};
}

// The part common to the main and the cloth scene. It reads s_World.physics without a test, so
// callers check that first, and they still have to set the filter shader and flags.
physicskit::SceneDesc MakeSceneDesc()
{
    physicskit::SceneDesc desc(s_World.physics->getTolerancesScale());
    desc.gravity = ToKit(kDefaultGravity);
    desc.cpuDispatcher = &GetPhysicsJobDispatcher();
    return desc;
}

// Creates what is missing, then sets the values again on existing materials as well, so each new
// scene starts with the intended friction and bounce.
void CreateOrUpdateAuxiliaryMaterials()
{
    if (s_World.stickyMaterial == nullptr)
        s_World.stickyMaterial = s_World.physics->createMaterial(1.0f, 1.0f, 0.01f);
    if (s_World.slipperyMaterial == nullptr)
        s_World.slipperyMaterial = s_World.physics->createMaterial(0.0f, 0.0f, 1.0f);
    // Creation can fail and leave the pointer null, so each material is tested again before it is
    // written.
    if (physicskit::Material* sticky = s_World.stickyMaterial)
    {
        sticky->setStaticFriction(1.0f);
        sticky->setDynamicFriction(1.0f);
        sticky->setRestitution(0.01f);
    }
    if (physicskit::Material* slippery = s_World.slipperyMaterial)
    {
        slippery->setStaticFriction(0.0f);
        slippery->setDynamicFriction(0.0f);
        slippery->setRestitution(1.0f);
        // The flag is added to those already set, so the others survive.
        slippery->setFlags(slippery->getFlags() | physicskit::kMaterialDisableFriction);
    }
}

// Resizes to 32 rows; rows from `first` on collide with every layer.
void FillLayerCollisionMatrix(dynamic_array<uint32_t>& matrix, size_t first)
{
    matrix.resize_initialized(PhysicsManager::kLayerCount);
    for (size_t i = first; i < matrix.size(); ++i)
        matrix[i] = 0xFFFFFFFFu;
}

Vector3f ToEngine(const physicskit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
Quaternionf ToEngine(const physicskit::Quat& q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}
} // namespace

// ---------------------------------------------------------------------------
// Start-up and shut-down.

void PhysicsManager::RegisterClass()
{
    RegisterBaseClassIfNeeded(GlobalGameManager::kClassID);
    RegisterObjectClass(kClassID, GlobalGameManager::kClassID, "PhysicsManager", sizeof(PhysicsManager),
                        &ProduceObjectOfClass<PhysicsManager>, false);
}

// Each failure returns early and leaves the later pointers null, which the rest of the code treats
// as physics being absent. CleanupPhysics copes with such a partial start.
void PhysicsManager::InitializePhysics()
{
    // Maps the misspelt key in stored data to the name that Transfer uses for the field.
    RegisterFieldRename("PhysicsManager", "m_BounceTreshold", "m_BounceThreshold");
    // Render code and particles cast rays whether or not the kit starts; without a scene nothing is hit.
    SetIRaycast(new PhysicsRaycast());

    s_World.foundation =
        physicskit::CreateFoundation(physicskit::kVersion, GetPhysicsAllocator(), GetPhysicsErrorStream());
    if (s_World.foundation == nullptr)
    {
        ErrorString("Couldn't load physics");
        return;
    }
    s_World.foundation->setErrorLevel(kFoundationErrorLevel);

    // The same scale goes to the physics object and to cooking, so cooked shapes and the
    // simulation agree on tolerances.
    physicskit::TolerancesScale scale;
    scale.length = 1.0f;
    scale.mass = 1000.0f;
    scale.speed = 10.0f;
    s_World.physics = physicskit::CreatePhysics(physicskit::kVersion, *s_World.foundation, scale, false);
    if (s_World.physics == nullptr)
    {
        ErrorString("Couldn't load physics");
        return;
    }
    physicskit::RegisterArticulations(*s_World.physics);
    physicskit::RegisterHeightFields(*s_World.physics);
    physicskit::RegisterCloth(*s_World.physics);
    physicskit::RegisterParticles(*s_World.physics);
    // The physics object's first material is the default of shapes without one.
    if (s_World.physics->createMaterial(0.6f, 0.6f, 0.0f) == nullptr)
        ErrorString("Couldn't create the default physics material");

    s_World.extensions = physicskit::InitExtensions(*s_World.physics);
    if (!s_World.extensions)
        ErrorString("PxInitExtensions failed!");

    physicskit::CookingParams cooking(scale);
    cooking.targetPlatform = 3;
    s_World.cooking = physicskit::CreateCooking(physicskit::kVersion, *s_World.foundation, cooking);
    s_World.vehicleSDK = physicskit::InitVehicleSDK(*s_World.physics);

    // Adaptive force starts off here. The stored setting is passed on when RecreateSceneIfEmpty
    // makes the scene again.
    CreatePhysicsScene(false);
    if (s_World.scene != nullptr)
        ::CreateControllerManager(*s_World.scene);

    // Installed last, so after an early return the player loop has no physics hooks to call.
    InstallHooks(true);
}

namespace
{
// Leaves the list of materials with the caller. RecreateSceneIfEmpty needs the same list
// afterwards to wake them again.
void ReleaseKitMaterials(dynamic_array<Object*>& materials)
{
    FindObjectsOfClassID(PhysicMaterial::kClassID, materials, false);
    for (Object* material : materials)
        static_cast<PhysicMaterial*>(material)->ReleaseKitMaterial();
}
} // namespace

// The order runs from users to owners: hooks, materials, colliders, bodies, scenes, cooking,
// physics and last the foundation. Releasing an owner earlier would leave the later steps with
// freed kit objects.
void PhysicsManager::CleanupPhysics()
{
    InstallHooks(false);
    delete GetIRaycast();
    SetIRaycast(nullptr);
    if (s_World.physics != nullptr)
    {
        dynamic_array<Object*> materials(kMemTempAlloc);
        ReleaseKitMaterials(materials);
        // Colliders that outlive the kit must not keep shapes it has freed.
        dynamic_array<Object*> colliders(kMemTempAlloc);
        FindObjectsOfClassID(Collider::kClassID, colliders, false);
        for (Object* collider : colliders)
            static_cast<Collider*>(collider)->Cleanup();
        ReleaseControllerManager();
        // Detached before the actors go, so their removal cannot raise events in the manager.
        if (s_World.scene != nullptr)
            s_World.scene->setSimulationEventCallback(nullptr);
        // Bodies that outlive the kit must not keep actors it has freed.
        dynamic_array<Object*> bodies(kMemTempAlloc);
        FindObjectsOfClassID(Rigidbody::kClassID, bodies, false);
        for (Object* body : bodies)
            static_cast<Rigidbody*>(body)->DestroyActor(false);
        ReleasePhysicsScene();
        FreeVehicleLists();
        if (s_World.cooking != nullptr)
            s_World.cooking->release();
        s_World.cooking = nullptr;
        if (s_World.extensions)
            physicskit::CloseExtensions();
        if (s_World.vehicleSDK)
            physicskit::CloseVehicleSDK();
        s_World.extensions = false;
        s_World.vehicleSDK = false;
        // Materials go with the physics object.
        s_World.stickyMaterial = nullptr;
        s_World.slipperyMaterial = nullptr;
        s_World.physics->release();
        s_World.physics = nullptr;
    }
    // Outside the block above because the foundation exists even when creating the physics object
    // failed.
    if (s_World.foundation != nullptr)
        s_World.foundation->release();
    s_World.foundation = nullptr;
}

// Uses no manager object, since start-up calls it before any settings are at hand. It returns
// false when the kit is absent or refuses the scene; after a refusal s_World.scene is null.
bool PhysicsManager::CreatePhysicsScene(bool enableAdaptiveForce)
{
    if (s_World.physics == nullptr)
        return false;
    physicskit::SceneDesc desc = MakeSceneDesc();
    desc.filterShader = &PhysicsManager::PhysicsFilterShader;
    // Continuous detection has to be enabled for the scene as well as for the pair. Without this
    // flag the pairs that PhysicsFilterShader marks for it would get no sweep.
    desc.flags = physicskit::kSceneEnableCcd | (enableAdaptiveForce ? physicskit::kSceneAdaptiveForce : 0u);
    s_World.scene = s_World.physics->createScene(desc);
    if (s_World.scene == nullptr)
    {
        ErrorString("Couldn't create the physics scene");
        return false;
    }
    RecreateControllerManager(s_World.scene);
    // A starting value; AwakeAfterLoad replaces it with the manager's m_Gravity.
    s_World.scene->setGravity(ToKit(kDefaultGravity));
    s_World.clothScene = nullptr;
    CreateOrUpdateAuxiliaryMaterials();
    CreateVehicleSupport(*s_World.scene);
    return true;
}

// Vehicle support goes first because it was built for the scene released here. The pointers are
// cleared, so a second call finds no scene to release.
void PhysicsManager::ReleasePhysicsScene()
{
    ReleaseVehicleSupport();
    if (s_World.clothScene != nullptr)
    {
        s_World.clothScene->fetchResults(false);
        s_World.clothScene->release();
        s_World.clothScene = nullptr;
    }
    if (s_World.scene != nullptr)
    {
        // Waits for a step that is still running, since the scene cannot be released in the middle
        // of one.
        s_World.scene->fetchResults(true);
        s_World.scene->release();
        s_World.scene = nullptr;
    }
}

// Returns the existing cloth scene or makes one. The result is null when the kit is absent or the
// scene cannot be created.
physicskit::Scene* PhysicsManager::CreateClothScene()
{
    if (s_World.physics == nullptr)
        return nullptr;
    if (s_World.clothScene == nullptr)
    {
        physicskit::SceneDesc desc = MakeSceneDesc();
        desc.gravity = physicskit::Vec3{0.0f, 0.0f, 0.0f};
        desc.filterShader = &physicskit::DefaultSimulationFilterShader;
        desc.flags = 0;
        s_World.clothScene = s_World.physics->createScene(desc);
        // Replaces the descriptor's zero gravity with this manager's own value.
        if (s_World.clothScene != nullptr)
            s_World.clothScene->setGravity(ToKit(m_Gravity));
    }
    return s_World.clothScene;
}

// Null when the kit did not start or the scene could not be made, so callers must test the result.
// The same holds for the two getters below.
physicskit::Scene* GetPhysicsScene()
{
    return s_World.scene;
}
physicskit::Physics* GetPhysicsObject()
{
    return s_World.physics;
}
physicskit::Cooking* GetPhysicsCooking()
{
    return s_World.cooking;
}

PhysicsManager& GetPhysicsManager()
{
    return static_cast<PhysicsManager&>(GetGameManagerFromSlot(kPhysicsManagerSlot));
}
// The form for code that may run with no manager in the slot: the hooks and the filter shader test
// its result for null.
PhysicsManager* GetPhysicsManagerPtr()
{
    return static_cast<PhysicsManager*>(GetGameManagerPtrFromSlot(kPhysicsManagerSlot));
}

// ---------------------------------------------------------------------------
// The object.

PhysicsManager::PhysicsManager(MemoryLabel label, CreationMode mode)
    : GlobalGameManager(label, mode), m_Gravity(kDefaultGravity), m_SleepThreshold(0.005f),
      m_DefaultContactOffset(0.01f), m_BounceThreshold(2.0f), m_QueriesHitTriggers(true),
      m_EnableAdaptiveForce(false), m_ColliderTransformMessagesEnabled(true), m_DefaultMaterialCache(nullptr),
      m_TriggerEvents(kMemPhysics), m_Collisions(kMemPhysics), m_BrokenJoints(kMemPhysics),
      m_SolverIterationCount(6), m_ColliderClassIDs(kMemPhysics), m_LayerCollisionMatrix(kMemPhysics),
      m_TriggerStayPairs(kMemPhysics), m_QuietTriggerPairs(kMemPhysics), m_TotalSimulationTime(0.0),
      m_RigidbodyClassPresent(IsClassRegistered(Rigidbody::kClassID))
{
    // Filling from row 0 makes every layer collide with every other until stored settings are
    // read.
    FillLayerCollisionMatrix(m_LayerCollisionMatrix, 0);
    // Gathered once, at construction. Collider classes must be registered before the manager is
    // made, or their transform messages will not be switched; the Rigidbody test in the
    // initialiser list has the same need.
    FindAllDerivedClassIDs(kColliderClassID, m_ColliderClassIDs, true);
    // Without a running kit the object still serves as a holder of settings.
    if (s_World.physics != nullptr && s_World.scene != nullptr)
    {
        ApplyDefaultMaterial();
        // The scene has one event receiver, so the manager built last takes over from an earlier
        // one.
        s_World.scene->setSimulationEventCallback(this);
    }
}

PhysicsManager::~PhysicsManager() = default;

void PhysicsManager::CleanupBeforeDestroy()
{
    // The lists link nodes that other objects own. Emptying them here keeps those nodes from
    // pointing into a destroyed manager.
    m_InterpolatedBodies.clear();
    for (List<Rigidbody>& list : m_RigidbodyDepthLists)
        list.clear();
    m_PendingColliderMessages.clear();
    // Another manager may have become the receiver since, and its registration must stay.
    if (s_World.scene != nullptr && s_World.scene->getSimulationEventCallback() == this)
        s_World.scene->setSimulationEventCallback(nullptr);
    GlobalGameManager::CleanupBeforeDestroy();
}

// Pushes the stored settings into the scene. It is called after loading and again by
// RecreateSceneIfEmpty, because a new scene knows just the defaults.
void PhysicsManager::AwakeAfterLoad(int awakeMode)
{
    GlobalGameManager::AwakeAfterLoad(awakeMode);
    if (s_World.physics == nullptr || s_World.scene == nullptr)
        return;
    s_World.scene->setGravity(ToKit(m_Gravity));
    s_World.scene->setBounceThresholdVelocity(m_BounceThreshold);
    // The kit's default material is shared by the process, so only the manager in the slot may
    // change it.
    if (GetPhysicsManagerPtr() == this)
        ApplyDefaultMaterial();
}

// Sets the object's fields and leaves the scene alone; the new values reach it with the next
// AwakeAfterLoad. Without the kit, the fields beyond the base class keep their values.
void PhysicsManager::Reset()
{
    GlobalGameManager::Reset();
    if (s_World.physics == nullptr)
        return;
    m_Gravity = kDefaultGravity;
    m_BounceThreshold = 2.0f;
    m_LayerCollisionMatrix.clear();
    FillLayerCollisionMatrix(m_LayerCollisionMatrix, 0);
    m_SolverIterationCount = 6;
    m_TriggerStayPairs.clear();
    // The counter moves together with every clearing of the stay pairs, here and in
    // RecreateSceneIfEmpty.
    ++m_TriggerStayChanges;
    m_QuietTriggerPairs.clear();
}

// Resolves the reference, refreshes the cached pointer and writes the values to the kit's default
// material. An empty reference, or one to an object of another class, gives a null cache and the
// built-in values.
void PhysicsManager::ApplyDefaultMaterial()
{
    Object* object = m_DefaultMaterial;
    m_DefaultMaterialCache = object != nullptr && object->GetClassID() == PhysicMaterial::kClassID
                                 ? static_cast<const PhysicMaterial*>(object)
                                 : nullptr;
    if (m_DefaultMaterialCache != nullptr)
    {
        m_DefaultMaterialCache->ApplyToDefaultMaterial();
        return;
    }
    physicskit::Material* first = GetDefaultKitMaterial();
    if (first == nullptr)
        return;
    // The same numbers with which InitializePhysics creates the material, so removing a custom
    // default restores the start-up behaviour.
    first->setDynamicFriction(0.6f);
    first->setStaticFriction(0.6f);
    first->setRestitution(0.0f);
}

// The reference is stored in any case, but the shared kit material changes just for the manager in
// the slot and with the kit running.
void PhysicsManager::SetDefaultMaterial(int32_t materialInstanceID)
{
    m_DefaultMaterial = PhysicMaterialReference(materialInstanceID);
    if (s_World.physics != nullptr && GetPhysicsManagerPtr() == this)
        ApplyDefaultMaterial();
}

void PhysicsManager::SetDefaultContactOffset(float offset)
{
    if (s_World.physics == nullptr)
        return;
    // Written as a negated comparison so that NaN is refused too: 0, -1 and NaN all fail "offset >
    // 0" and leave the old offset in place.
    if (!(offset > 0.0f))
    {
        ErrorStringObject("The default contact offset must be greater than zero", GetInstanceID());
        return;
    }
    m_DefaultContactOffset = offset;
}

// Values read from data pass through here instead of going straight into the members. A contact
// offset of 0 reports an error and keeps the old one; an iteration count of 0 becomes 1 and 250
// becomes 100. Without the kit none of the three is stored.
void PhysicsManager::StoreReadSettings(float sleepThreshold, float contactOffset, int solverIterationCount)
{
    if (s_World.physics == nullptr)
        return;
    m_SleepThreshold = sleepThreshold;
    SetDefaultContactOffset(contactOffset);
    m_SolverIterationCount = std::clamp(solverIterationCount, 1, 100);
}

void PhysicsManager::RepairLayerCollisionMatrix()
{
    // A stored matrix of another size would be read past its end by the layer
    // test; missing rows collide with everything.
    const size_t stored = std::min(m_LayerCollisionMatrix.size(), static_cast<size_t>(kLayerCount));
    // With 8 stored rows, those 8 are kept and rows 8 to 31 are set to all ones. With 40, the
    // surplus is cut and nothing is filled.
    FillLayerCollisionMatrix(m_LayerCollisionMatrix, stored);
}

// One template serves both reading and writing, so the order of the calls is the stored layout.
// Moving a line changes the format.
template <class TransferFunction> void PhysicsManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Gravity, "m_Gravity");
    transfer.Transfer(m_DefaultMaterial, "m_DefaultMaterial");
    transfer.Transfer(m_BounceThreshold, "m_BounceThreshold");
    // Copies, so that a read does not overwrite the members before StoreReadSettings has checked
    // the values. When writing, they carry the current settings out.
    float sleepThreshold = m_SleepThreshold;
    float contactOffset = m_DefaultContactOffset;
    int solverIterationCount = m_SolverIterationCount;
    transfer.Transfer(sleepThreshold, "m_SleepThreshold");
    transfer.Transfer(contactOffset, "m_DefaultContactOffset");
    transfer.Transfer(solverIterationCount, "m_SolverIterationCount");
    if constexpr (TransferFunction::kIsReading)
        StoreReadSettings(sleepThreshold, contactOffset, solverIterationCount);
    bool oldTriggerKey = false;
    // Only the converting reader can meet older data. For the other transfer types this branch is
    // not compiled and the current key is used.
    if constexpr (std::is_same_v<TransferFunction, ConvertingRead>)
        oldTriggerKey = transfer.IsVersionSmallerOrEqual(1);
    transfer.Transfer(m_QueriesHitTriggers, oldTriggerKey ? "m_RaycastsHitTriggers" : "m_QueriesHitTriggers");
    transfer.Transfer(m_EnableAdaptiveForce, "m_EnableAdaptiveForce");
    // Pads after the two one-byte flags, so the matrix that follows starts aligned.
    transfer.Align();
    transfer.Transfer(m_LayerCollisionMatrix, "m_LayerCollisionMatrix");
    if constexpr (TransferFunction::kIsReading)
        RepairLayerCollisionMatrix();
}

ORVEX_IMPLEMENT_OBJECT_TRANSFERS(PhysicsManager)

// ---------------------------------------------------------------------------
// Queries and settings used by the other physics parts.

bool PhysicsManager::GetIgnoreLayerCollision(int layerA, int layerB) const
{
    // A layer outside the range would index past the matrix or shift by too much. It is reported
    // and answered with false, which means the layers collide.
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount)
    {
        ErrorString(FormatString("layer numbers must be between 0 and %d", kLayerCount - 1).c_str());
        return false;
    }
    // A cleared bit means the pair is ignored: with bit 9 of row 8 cleared, (8, 9) gives true.
    // Only the row of layerA is read, so (9, 8) gives the same answer just while both bits are
    // kept equal.
    return (m_LayerCollisionMatrix[static_cast<size_t>(layerA)] & (1u << layerB)) == 0;
}

bool PhysicsManager::GetIgnoreCollision(const physicskit::FilterData& data0,
                                        const physicskit::FilterData& data1) const
{
    // The filter data carries the collider's address in two halves, low in word1 and high in
    // word3. For example, 0x34567890 and 0x7F12 join to 0x7F1234567890.
    const uintptr_t collider0 =
        static_cast<uintptr_t>(data0.word1) | (static_cast<uintptr_t>(data0.word3) << 32);
    const uintptr_t collider1 =
        static_cast<uintptr_t>(data1.word1) | (static_cast<uintptr_t>(data1.word3) << 32);
    // A zero address means that a shape names no collider, so there is no ignore list to ask. This
    // must be tested before the pointers are used below.
    if (collider0 == 0 || collider1 == 0)
        return false;
    return Collider::FromFilterWords(data0.word1, data0.word3)
        ->IgnoresCollider(Collider::FromFilterWords(data1.word1, data1.word3));
}

// The kit calls this for pairs of shapes to decide whether and how they interact. The checks run
// from cheap to costly: the collisions-off bit, the layer matrix, then the colliders' own ignore
// lists. It has no object of its own, so it looks the manager up, and with none present it skips
// the layer and ignore tests.
uint32_t PhysicsManager::PhysicsFilterShader(uint32_t attributes0, const physicskit::FilterData& data0,
                                             uint32_t attributes1, const physicskit::FilterData& data1,
                                             uint32_t& pairFlags, const void*, uint32_t)
{
    constexpr uint32_t kCollisionsOff = 1u << 4;
    pairFlags = 0;
    if (((data0.word2 | data1.word2) & kCollisionsOff) != 0)
        return physicskit::kFilterSuppress;
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (manager != nullptr && (manager->GetIgnoreLayerCollision(static_cast<int>(data0.word0 & 0xFF),
                                                                static_cast<int>(data1.word0 & 0xFF)) ||
                               manager->GetIgnoreCollision(data0, data1)))
        return physicskit::kFilterSuppress;

    // Above the layer byte, word0 holds 16 bits of extra pair flags, and both shapes contribute. A
    // word0 of 0x408 means layer 8 and adds flag 0x4.
    pairFlags = ((data0.word0 | data1.word0) >> 8) & 0xFFFF;
    // A trigger pair reports the start and end of a touch. Other pairs get contacts that push the
    // bodies apart.
    if (((attributes0 | attributes1) & physicskit::kFilterObjectTrigger) != 0)
        pairFlags |= physicskit::kPairNotifyTouchFound | physicskit::kPairNotifyTouchLost;
    else
        pairFlags |= physicskit::kPairSolveContact | physicskit::kPairDetectDiscreteContact;
    // Continuous against static, continuous-dynamic against static or dynamic.
    constexpr uint32_t kContinuousMask = 0x3FF3;
    // Each shape's bits are moved down by two and matched against the other's, so word2 values of
    // 0x4 and 0x1 match: (0x4 >> 2) & 0x1 is 1. Both directions are tested because either shape
    // may come first. The mask leaves out result bits 2 and 3, which keeps the collisions-off bit
    // 4 from counting as a match once shifted.
    if ((((data0.word2 >> 2) & data1.word2) & kContinuousMask) != 0 ||
        (((data1.word2 >> 2) & data0.word2) & kContinuousMask) != 0)
        pairFlags |= physicskit::kPairSolveContact | physicskit::kPairDetectCcdContact;
    return physicskit::kFilterDefault;
}

// Files a body under its nesting depth, so that WriteBackPoses can place parents before children.
// A negative depth goes to list 0. Depths from the last index upwards report an error and share
// the last list, where order no longer follows nesting.
void PhysicsManager::SetRigidbodyDepth(int depth, ListNode<Rigidbody>& node)
{
    if (depth >= kDepthListCount - 1)
    {
        ErrorString(
            "Too deep hierarchy to perform rigidbody ordering. Nested rigidbodies might look strange");
        depth = kDepthListCount - 1;
    }
    if (depth < 0)
        depth = 0;
    m_RigidbodyDepthLists[depth].push_back(node);
}

// Switches the transform-changed callback for all collider classes. It is turned off while the
// manager itself moves transforms, since those poses come from the simulation and must not be sent
// back as user changes. The flag is recorded even without a message handler.
void PhysicsManager::SetColliderTransformMessages(bool enabled)
{
    if (MessageHandler* handler = GetMessageHandler())
    {
        for (int32_t classID : m_ColliderClassIDs)
            handler->SetMessageCallbackBit(classID, kOnTransformChanged.messageID, enabled);
    }
    m_ColliderTransformMessagesEnabled = enabled;
}

void PhysicsManager::QueueColliderMessage(PendingColliderMessage& message)
{
    // Taken out first, so a message queued twice stands in the list once, at its end.
    message.node.RemoveFromList();
    m_PendingColliderMessages.push_back(message.node);
}

void PhysicsManager::AddInterpolatedBody(RigidbodyInterpolationInfo& info)
{
    // A node can be in one list at a time. Removing it first lets a body be added again without
    // appearing twice.
    info.node.RemoveFromList();
    m_InterpolatedBodies.push_front(info.node);
}

Vector2f PhysicsManager::CalculateRaycastTexCoordOnMesh(const Mesh& mesh, const Vector2f& barycentric,
                                                        uint32_t triangleIndex, int uvChannel)
{
    // Asking for channel 1 on a mesh without a second set falls back to the first. With neither
    // set, or a bad triangle index, the answer is (0, 0).
    const uint32_t channels = mesh.GetAvailableChannels();
    int uvSet = -1;
    if (uvChannel == 1 && (channels & (1u << kShaderChannelTexCoord1)) != 0)
        uvSet = 1;
    else if ((channels & (1u << kShaderChannelTexCoord0)) != 0)
        uvSet = 0;
    uint32_t vertices[3];
    if (uvSet < 0 || !mesh.GetTriangle(triangleIndex, vertices))
        return Vector2f(0.0f, 0.0f);
    // The coordinates of the whole mesh are copied for one hit, so the cost grows with the vertex
    // count. The buffer is uninitialised and GetUv must fill it before it is read.
    dynamic_array<float> uvs(kMemTempAlloc);
    uvs.resize_uninitialized(static_cast<size_t>(mesh.GetVertexCount()) * 2);
    mesh.GetUv(uvSet, uvs.data(), 2);
    for (uint32_t vertex : vertices)
    {
        // All three indices are checked before they are used as offsets into the copied
        // coordinates.
        if (vertex >= mesh.GetVertexCount())
            return Vector2f(0.0f, 0.0f);
    }
    const Vector2f uv0(uvs[vertices[0] * 2], uvs[vertices[0] * 2 + 1]);
    const Vector2f uv1(uvs[vertices[1] * 2], uvs[vertices[1] * 2 + 1]);
    const Vector2f uv2(uvs[vertices[2] * 2], uvs[vertices[2] * 2 + 1]);
    // x weighs the second vertex, y the third, and the rest goes to the first. With barycentric
    // (0.25, 0.5), w is 0.25, and corners at (0, 0), (1, 0) and (0, 1) give (0.25, 0.5).
    const float w = 1.0f - barycentric.x - barycentric.y;
    return Vector2f(barycentric.x * uv1.x + barycentric.y * uv2.x + w * uv0.x,
                    barycentric.x * uv1.y + barycentric.y * uv2.y + w * uv0.y);
}

Vector2f PhysicsManager::CalculateRaycastTexCoord(const Object* collider, const Vector2f& barycentric,
                                                  const Vector3f& point, uint32_t triangleIndex,
                                                  int uvChannel) const
{
    (void)point;
    // A mesh collider's hit reads its mesh's texture coordinates; terrain
    // colliders (class 154) bring theirs with their own class, and every
    // other collider has none.
    if (collider == nullptr || collider->GetClassID() != MeshCollider::kClassID)
        return Vector2f(0.0f, 0.0f);
    const int32_t meshID = static_cast<const MeshCollider*>(collider)->GetSharedMeshInstanceID();
    // Looked up by ID on each call instead of through a kept pointer, so an ID that no longer
    // leads to a mesh ends in (0, 0).
    const Mesh* mesh = meshID != 0 ? dynamic_cast<const Mesh*>(DereferenceInstanceID(meshID)) : nullptr;
    if (mesh == nullptr)
        return Vector2f(0.0f, 0.0f);
    return CalculateRaycastTexCoordOnMesh(*mesh, barycentric, triangleIndex, uvChannel);
}

// ---------------------------------------------------------------------------
// The frame's work.

void PhysicsManager::ProcessPendingColliderMessages()
{
    // Each node leaves the list before its text is reported, so the loop moves on and the same
    // message can be queued again later. The collider's path is added to the text, and for a mesh
    // collider the mesh's name too.
    while (!m_PendingColliderMessages.empty())
    {
        ListNode<PendingColliderMessage>& node = *m_PendingColliderMessages.front();
        PendingColliderMessage& message = *node.GetData();
        node.RemoveFromList();
        EngineString text = message.text;
        text += " ";
        text += FormatSceneHierarchyPath(message.collider);
        const MeshCollider* meshCollider = dynamic_cast<const MeshCollider*>(message.collider);
        const int32_t meshID = meshCollider != nullptr ? meshCollider->GetSharedMeshInstanceID() : 0;
        if (const Mesh* mesh =
                meshID != 0 ? dynamic_cast<const Mesh*>(DereferenceInstanceID(meshID)) : nullptr)
        {
            text += ", ";
            text += FormatMeshAssetAndName(*mesh);
        }
        ErrorStringObject(text.c_str(), message.collider != nullptr ? message.collider->GetInstanceID() : 0);
    }
}

// One complete physics step. Queued messages are reported first, even when a missing scene or time
// manager then stops the step.
void PhysicsManager::FixedUpdate()
{
    ProcessPendingColliderMessages();
    physicskit::Scene* scene = s_World.scene;
    TimeManager* time = GetTimeManagerPtr();
    if (s_World.physics == nullptr || scene == nullptr || time == nullptr)
        return;
    const float dt = time->GetFixedDeltaTime();

    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolatedBodies.begin();
         node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        RigidbodyInterpolationInfo& info = *node->GetData();
        // Cleared at every step. Interpolate leaves a body alone while the mark is set, so a mark
        // lasts until the next step at most.
        info.disabled = 0;
        // The pose before the step becomes the start of the blend in Interpolate. Stored after the
        // simulation, start and end would be equal and the motion would jump. Extrapolated bodies
        // need no start pose.
        if (info.body->GetInterpolation() == Rigidbody::kInterpolate && info.body->GetActor() != nullptr)
        {
            info.position = info.body->GetPosition();
            info.rotation = info.body->GetRotation();
        }
    }
    // Runs before the simulation, so what the vehicles do takes effect in this step.
    UpdateVehicles(dt);

    // The step is waited for at once, so it runs on this thread.
    CompletionTask& completion = GetSceneCompletionTask();
    completion.Prepare(*scene);
    {
        KitTasksOnThisThread here;
        scene->simulate(dt, &completion, nullptr, 0, true);
        // Gives up this function's own reference once the step is under way; the task cannot
        // complete, and the wait below cannot end, while it is held.
        completion.removeReference();
    }
    completion.WaitRunningJobs();
    // Ends the step and makes its results readable. Poses and velocities must not be read back
    // before this.
    scene->fetchResults(true);
    m_TotalSimulationTime += dt;

    // The messages stay off for the write-back alone. They are on again before ProcessEvents, so a
    // transform changed by an event handler reaches its colliders.
    SetColliderTransformMessages(false);
    WriteBackPoses();
    SetColliderTransformMessages(true);
    // Comes after the write-back, so code that handles an event sees the transforms of the
    // finished step.
    ProcessEvents();
}

void PhysicsManager::WriteBackPoses()
{
    // Shallow bodies go first. Moving a parent carries its children along, and each child is then
    // set to its own simulated pose; in the reverse order the parent would drag the child away
    // from it.
    for (int depth = 0; depth < kDepthListCount; ++depth)
    {
        const List<Rigidbody>& list = m_RigidbodyDepthLists[depth];
        ListNode<Rigidbody>* next = nullptr;
        for (ListNode<Rigidbody>* node = list.begin(); node != list.end(); node = next)
        {
            // Fetched before the body is handled, because the message sent below can run code that
            // takes this body out of the list.
            next = node->GetNext();
            Rigidbody& body = *node->GetData();
            physicskit::RigidDynamic* actor = body.GetActor();
            // A sleeping body has not moved, so its transform is already right.
            if (actor == nullptr || actor->isSleeping())
                continue;
            // Applied before the pose is read, so the transform receives the constrained result.
            if (body.HasConstraints())
                body.ApplyConstraints();
            GameObject& gameObject = body.GetGameObject();
            // With this flag the transform leads and the actor follows, so the simulated pose must
            // not overwrite it.
            if ((body.GetFlags() & Rigidbody::kKinematicPoseFromTransform) == 0)
            {
                const physicskit::Transform pose = actor->getGlobalPose();
                gameObject.GetTransform().SetPositionAndRotation(ToEngine(pose.p), ToEngine(pose.q));
            }
            if ((static_cast<uint32_t>(gameObject.GetSupportedMessages()) & kVelocityChangeMessageBit) != 0)
            {
                Vector3f velocity = ToEngine(actor->getLinearVelocity());
                MessageData data;
                data.kind = kMessageParameterVelocityChange;
                // The message carries the address of a local variable. Receivers may read or
                // change it during the dispatch but must not keep it.
                data.value = static_cast<int64_t>(reinterpret_cast<intptr_t>(&velocity));
                gameObject.DispatchMessage(kOnDidVelocityChange, data);
            }
        }
    }
}

// Places bodies for display between two fixed steps and leaves the actors as they are.
// ResetInterpolatedPoses returns the transforms to the simulated poses.
void PhysicsManager::Interpolate()
{
    TimeManager* time = GetTimeManagerPtr();
    if (!m_RigidbodyClassPresent || time == nullptr || s_World.physics == nullptr)
        return;
    MessageHandler* handler = GetMessageHandler();
    SetColliderTransformMessages(false);
    // Rigidbody callbacks are muted as well, since a display pose taken for a user's move would be
    // fed back to the actor. Both are switched on again at the end, so no return may be added in
    // between.
    if (handler != nullptr)
        handler->SetMessageCallbackBit(Rigidbody::kClassID, kOnTransformChanged.messageID, false);

    const float elapsed = static_cast<float>(time->GetCurTime() - time->GetFixedTime());
    const float fixedDelta = time->GetFixedDeltaTime();
    // The share of the current step that has passed: 0.005 s into a step of 0.02 s gives 0.25. A
    // step length of zero gives 1, the newest pose, and avoids the division.
    const float t = std::clamp(fixedDelta > 0.0f ? elapsed / fixedDelta : 1.0f, 0.0f, 1.0f);

    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolatedBodies.begin();
         node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        RigidbodyInterpolationInfo& info = *node->GetData();
        Rigidbody& body = *info.body;
        physicskit::RigidDynamic* actor = body.GetActor();
        if (info.disabled != 0 || actor == nullptr || actor->isSleeping())
            continue;
        const physicskit::Transform pose = actor->getGlobalPose();
        Vector3f position = ToEngine(pose.p);
        Quaternionf rotation = ToEngine(pose.q);
        if (body.GetInterpolation() == Rigidbody::kExtrapolate)
        {
            // Carries the body ahead of its last simulated pose at constant velocity. The elapsed
            // time itself is used, not the clamped t.
            position += elapsed * ToEngine(actor->getLinearVelocity());
            const Vector3f angular = ToEngine(actor->getAngularVelocity());
            const float speed = Magnitude(angular);
            // A body that hardly spins has no usable axis, and dividing by its speed would blow up
            // rounding errors.
            if (speed > 1e-5f)
            {
                const Vector3f axis = angular / speed;
                // A quaternion takes half the angle: at 2 rad/s over 0.01 s the body turns 0.02
                // rad, so half is 0.01.
                const float half = 0.5f * speed * elapsed;
                const float s = std::sin(half);
                Quaternionf delta(axis.x * s, axis.y * s, axis.z * s, std::cos(half));
                const float length = Magnitude(delta);
                // Normalised so that rounding does not scale the rotation. A length near zero
                // falls back to no turn.
                delta = length < 1e-5f ? Quaternionf::identity() : delta / length;
                rotation = delta * rotation;
            }
        }
        else if (body.GetInterpolation() == Rigidbody::kInterpolate)
        {
            // Blends from the stored start pose to the newest one. With t at 0.25, a move from 1
            // to 3 shows 0.25 * 3 + 0.75 * 1 = 1.5, so the picture trails the simulation by up to
            // one step.
            position = t * position + (1.0f - t) * info.position;
            rotation = Slerp(info.rotation, rotation, t);
        }
        else
        {
            continue;
        }
        body.GetGameObject().GetTransform().SetPositionAndRotation(position, rotation);
    }

    SetColliderTransformMessages(true);
    if (handler != nullptr)
        handler->SetMessageCallbackBit(Rigidbody::kClassID, kOnTransformChanged.messageID, true);
}

// Undoes Interpolate by writing the actors' simulated poses back, so code that runs next does not
// start from a display pose. Bodies without an actor and sleeping ones are skipped, as they are
// there.
void PhysicsManager::ResetInterpolatedPoses()
{
    if (s_World.physics == nullptr)
        return;
    for (ListNode<RigidbodyInterpolationInfo>* node = m_InterpolatedBodies.begin();
         node != m_InterpolatedBodies.end(); node = node->GetNext())
    {
        Rigidbody& body = *node->GetData()->body;
        physicskit::RigidDynamic* actor = body.GetActor();
        if (actor == nullptr || actor->isSleeping())
            continue;
        const physicskit::Transform pose = actor->getGlobalPose();
        body.GetGameObject().GetTransform().SetPositionAndRotation(ToEngine(pose.p), ToEngine(pose.q));
    }
}

// Steps the cloth once per frame, between preparing and releasing the skinned vertices. Without a
// cloth scene it does nothing, and no hook is called.
void PhysicsManager::UpdateCloth()
{
    if (s_World.clothScene == nullptr)
        return;
    const SkinnedMeshClothHooks& hooks = GetSkinnedMeshClothHooks();
    m_ClothRenderers.clear();
    // Skinning hands each cloth its skinned vertices (and may build cloths).
    if (hooks.prepareClothSkinning != nullptr)
        hooks.prepareClothSkinning(m_ClothRenderers);
    // Counted after the skinning hook, which may have added the first cloth. An empty scene is
    // released to save its cost, and CreateClothScene makes a new one when needed.
    if (s_World.clothScene->getNbActors(physicskit::kSelectCloth) != 0)
        StepCloth(*s_World.clothScene);
    else
    {
        s_World.clothScene->fetchResults(false);
        s_World.clothScene->release();
        s_World.clothScene = nullptr;
    }
    // Called whether or not the scene was stepped, with the same list that the prepare hook
    // filled, so everything prepared is given back.
    if (hooks.releaseClothSkinning != nullptr)
        hooks.releaseClothSkinning(m_ClothRenderers);
    m_ClothRenderers.clear();
}

void PhysicsManager::StepCloth(physicskit::Scene& scene)
{
    TimeManager* time = GetTimeManagerPtr();
    // Time moves on just while the application plays and the frame has a length. Otherwise the
    // cloths are still listed and finished below, without a new step.
    if (IsApplicationPlaying() && time != nullptr && time->GetDeltaTime() > 0.0f)
    {
        CompletionTask& completion = GetClothCompletionTask();
        completion.Prepare(scene);
        scene.simulate(time->GetDeltaTime(), &completion, nullptr, 0, true);
        completion.removeReference();
        completion.WaitRunningJobs();
    }
    scene.fetchResults(true);
    // A few cloths are listed on the stack, more in a temporary block.
    constexpr uint32_t kStackCloths = 248;
    physicskit::Cloth* stackCloths[kStackCloths];
    dynamic_array<physicskit::Cloth*> heapCloths(kMemTempAlloc);
    const uint32_t count = scene.getNbActors(physicskit::kSelectCloth);
    physicskit::Cloth** cloths = stackCloths;
    // With 300 cloths the 248 places on the stack are too few, so the list moves to the temporary
    // block. With 248 or fewer that block stays empty.
    if (count > kStackCloths)
    {
        heapCloths.resize_uninitialized(count);
        cloths = heapCloths.data();
    }
    // The loop runs over the number actually written, which keeps it from reading entries that
    // were left unset.
    const uint32_t listed = scene.getClothActors(cloths, count);
    for (uint32_t i = 0; i < listed; ++i)
        if (Cloth* cloth = static_cast<Cloth*>(cloths[i]->userData))
            cloth->FinishStep();
}

// Runs after a scene unload and replaces the kit scene once no rigid actor is left in it. The
// order matters: materials and the event receiver are detached, the scene is swapped, then
// receiver, materials and settings are put back.
void PhysicsManager::RecreateSceneIfEmpty()
{
    if (s_World.physics == nullptr || s_World.scene == nullptr)
        return;
    // Trigger pairs are dropped even if the scene turns out to be in use and is kept.
    m_TriggerStayPairs.clear();
    ++m_TriggerStayChanges;
    m_QuietTriggerPairs.clear();
    // Waits for a running step, so the actor count below is taken from a scene at rest.
    s_World.scene->fetchResults(true);
    if (s_World.scene->getNbActors(physicskit::kSelectRigidDynamic | physicskit::kSelectRigidStatic) != 0)
        return;
    dynamic_array<Object*> materials(kMemTempAlloc);
    ReleaseKitMaterials(materials);
    s_World.scene->setSimulationEventCallback(nullptr);
    ReleasePhysicsScene();
    CreatePhysicsScene(m_EnableAdaptiveForce);
    // Creating the scene can fail, which leaves no scene to attach to. The AwakeAfterLoad call at
    // the end makes the same test.
    if (s_World.scene != nullptr)
        s_World.scene->setSimulationEventCallback(this);
    // Wakes the materials whose kit side was released above. This comes before the manager's own
    // wake-up, which applies the default material.
    for (Object* material : materials)
        material->AwakeAfterLoad(0);
    // The new scene has default gravity and bounce threshold, so the stored settings are pushed in
    // again.
    AwakeAfterLoad(0);
}
