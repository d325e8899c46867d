/*
 * Decides whether two character controllers meet, collects what their moves touch, and owns the
 * scene's single controller manager. Both callbacks get from a kit controller to the engine
 * through its user data, which leads to the component, its game object, its layer and its message
 * handlers. The manager is a file-wide pointer that the create, release and recreate functions
 * keep either null or live. Hit records pile up until ClearHits, which releasing the manager also
 * calls.
 */
#include "Runtime/Physics/ControllerSupport.h"

#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
physicskit::CharacterControllerManager* s_ControllerManager = nullptr;

// The cast is unchecked, so the user data must have been stored as a Collider pointer.
Collider* ComponentOf(const physicskit::Controller& controller)
{
    return static_cast<Collider*>(controller.getUserData());
}

// The query filter words of the controller actor's first shape.
bool FirstShapeQueryData(const physicskit::Controller& controller, physicskit::FilterData& data)
{
    // Asks for one shape at most. On false, data is left as it was.
    physicskit::RigidDynamic* actor = controller.getActor();
    physicskit::Shape* shape = nullptr;
    if (actor == nullptr || actor->getShapes(&shape, 1) == 0 || shape == nullptr)
        return false;
    data = shape->getQueryFilterData();
    return true;
}

Vector3f ToEngine(const physicskit::Vec3& v)
{
    return Vector3f(v.x, v.y, v.z);
}
} // namespace

// True lets the pair meet and false makes them pass. When a component, game object, manager or
// shape is missing, the answer falls back to true, unless the layers have already refused the
// pair.
bool ControllerFilterCallback::filter(const physicskit::Controller& a, const physicskit::Controller& b)
{
    Collider* componentA = ComponentOf(a);
    Collider* componentB = ComponentOf(b);
    const PhysicsManager* manager = GetPhysicsManagerPtr();
    if (componentA == nullptr || componentB == nullptr || manager == nullptr ||
        componentA->GetGameObjectPtr() == nullptr || componentB->GetGameObjectPtr() == nullptr)
        return true;
    const int layerA = static_cast<int>(componentA->GetGameObject().GetLayer());
    const int layerB = static_cast<int>(componentB->GetGameObject().GetLayer());
    if (manager->GetIgnoreLayerCollision(layerA, layerB))
        return false;
    physicskit::FilterData dataA, dataB;
    if (!FirstShapeQueryData(a, dataA) || !FirstShapeQueryData(b, dataB))
        return true;
    // The low byte of word0 is a layer, so 0x1205 gives layer 5. It is tested separately from the
    // game objects' layers, and either test can refuse the pair.
    if (manager->GetIgnoreLayerCollision(static_cast<int>(dataA.word0 & 0xFF),
                                         static_cast<int>(dataB.word0 & 0xFF)))
        return false;
    return !manager->GetIgnoreCollision(dataA, dataB);
}

ControllerHitReport::ControllerHitReport() : m_Hits(kMemPhysics) {}

// Hits are dropped early when the moving controller's game object does not handle the message. The
// collider may be null and the record is still kept, so readers must check it.
void ControllerHitReport::Record(const physicskit::ControllerHit& hit, Collider* collider)
{
    if (hit.controller == nullptr)
        return;
    Collider* moving = ComponentOf(*hit.controller);
    GameObject* gameObject = moving != nullptr ? moving->GetGameObjectPtr() : nullptr;
    if (gameObject == nullptr || !gameObject->WillHandleMessage(kOnControllerColliderHit))
        return;
    ControllerHitRecord record;
    record.collider = collider;
    record.point = Vector3f(static_cast<float>(hit.worldPos.x), static_cast<float>(hit.worldPos.y),
                            static_cast<float>(hit.worldPos.z));
    record.normal = ToEngine(hit.worldNormal);
    record.moveDirection = ToEngine(hit.dir);
    record.moveLength = hit.length;
    m_Hits.push_back(record);
}

void ControllerHitReport::onShapeHit(const physicskit::ControllerShapeHit& hit)
{
    Record(hit, hit.shape != nullptr ? static_cast<Collider*>(hit.shape->userData) : nullptr);
}

void ControllerHitReport::onControllerHit(const physicskit::ControllersHit& hit)
{
    // The record names the other controller's component, while Record finds the moving one from
    // hit.controller.
    Record(hit, hit.other != nullptr ? ComponentOf(*hit.other) : nullptr);
}

void ControllerHitReport::onObstacleHit(const physicskit::ControllerObstacleHit&) {}

void ControllerHitReport::ClearHits()
{
    // Swapping with an empty array hands the old storage to a local that frees it on return.
    // Pointers to records obtained through GetHits are dead after this.
    dynamic_array<ControllerHitRecord> empty(kMemPhysics);
    m_Hits.swap(empty);
}

ControllerFilterCallback& GetControllerFilterCallback()
{
    static ControllerFilterCallback s_Callback;
    return s_Callback;
}

ControllerHitReport& GetControllerHitReport()
{
    static ControllerHitReport s_Report;
    return s_Report;
}

void CreateControllerManager(physicskit::Scene& scene)
{
    // An existing manager is kept even if the scene differs; moving to another scene takes
    // RecreateControllerManager.
    if (s_ControllerManager == nullptr)
        s_ControllerManager = physicskit::CreateControllerManager(scene);
}

// May be called repeatedly, since the pointer is nulled after the release. The records go too, as
// they hold plain Collider pointers.
void ReleaseControllerManager()
{
    if (s_ControllerManager != nullptr)
        s_ControllerManager->release();
    s_ControllerManager = nullptr;
    GetControllerHitReport().ClearHits();
}

void RecreateControllerManager(physicskit::Scene* scene)
{
    if (s_ControllerManager == nullptr)
        return;
    s_ControllerManager->release();
    // A null scene leaves no manager, and later calls here then do nothing until
    // CreateControllerManager makes one. Hit records are kept.
    s_ControllerManager = scene != nullptr ? physicskit::CreateControllerManager(*scene) : nullptr;
}

// The pointer is stale after a release or recreate, so fetch it anew instead of storing it.
physicskit::CharacterControllerManager* GetControllerManager()
{
    return s_ControllerManager;
}
