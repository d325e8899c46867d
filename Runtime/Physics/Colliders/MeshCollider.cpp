/*
 * Turns a Mesh reference and the transform's scale into a kit shape and keeps the shape in step
 * with both. Create does the full rebuild: it drops the old shape, gets a kit mesh from
 * GetKitMesh, joins the mesh's user list and hands over to CreateWithKitMesh, which makes the
 * shape or queues a refusal. ScaleChanged swaps the geometry of a living shape instead.
 * m_SharedMesh tells GetKitMesh's callers whether they must release the kit mesh after use, and
 * m_BuiltMesh with m_Dirty lets SetSharedMesh skip needless rebuilds.
 */
#include "Runtime/Physics/Colliders/MeshCollider.h"

#include <cmath>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Strings/StringFormat.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/MessageHandler.h"
#include "Runtime/Objects/BaseClasses/MessageIdentifier.h"
#include "Runtime/Objects/BaseClasses/PlayerClassCallbacks.h"
#include "Runtime/Objects/Modules/ModuleInterfaces.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Physics/Rigidbody.h"
#include "Runtime/Serialize/Transfer/PPtrRemap.h"
#include "Runtime/Serialize/TransferInstantiation.h"

namespace
{
constexpr float kSkewTolerance = 0.01f;
constexpr int kMeshFilterClassID = 33;

const char* const kConcaveTrigger = "Triggers on concave MeshColliders are not supported";
const char* const kMovingBodyRefusal =
    "Non-convex MeshCollider with non-kinematic Rigidbody is no longer supported in Orvex 5.\nIf you want to use a "
    "non-convex mesh either make the Rigidbody kinematic or remove the Rigidbody component.";
const char* const kTriggerRefusal =
    "Non-convex MeshCollider cannot be used as a trigger in Orvex 5.\nIf you want to use this mesh as a trigger you "
    "have to make the MeshCollider convex.";

struct MeshColliderClassRegistration
{
    MeshColliderClassRegistration()
    {
        InstallPlayerClassCallbacks(MeshCollider::kClassID, &MeshCollider::RegisterClass,
                                    &MeshCollider::InitializeClass, nullptr, nullptr);
    }
} s_MeshColliderClassRegistration;

// The cast is unchecked; it holds because InitializeClass registers both handlers under
// MeshCollider's own class ID.
void HandleMeshChanged(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->MeshChanged();
}
void HandleMeshDeleted(Object* receiver, int32_t, MessageData&)
{
    static_cast<MeshCollider*>(receiver)->MeshDeleted();
}

// The first reference of an object that names a mesh: the filter's mesh,
// read through the reference walk so that this library needs no filter.
class FirstMeshReference : public GenerateIDFunctor
{
public:
    // Returns every ID as it came, so the walk reads the references without changing them. Once
    // found is set, later references are not looked up.
    int32_t GenerateInstanceID(int32_t instanceID, uint32_t) override
    {
        if (found == 0 && instanceID != 0)
        {
            Object* object = DereferenceInstanceID(instanceID);
            if (object != nullptr && IsDerivedFrom(object->GetClassID(), Mesh::kClassID))
                found = instanceID;
        }
        return instanceID;
    }
    int32_t found = 0;
};

// Gives 0 both when the object has no such component and when the component names no mesh.
int32_t FilterMeshInstanceID(GameObject& gameObject)
{
    Component* filter = gameObject.FindComponentDerivedFrom(kMeshFilterClassID);
    if (filter == nullptr)
        return 0;
    FirstMeshReference reference;
    PPtrRemap walk(0, false);
    walk.SetGenerateIDFunctor(&reference);
    filter->TransferRemap(walk);
    return reference.found;
}

Mesh* Resolve(const PPtr<Mesh>& reference)
{
    return reference.GetInstanceID() != 0 ? static_cast<Mesh*>(reference) : nullptr;
}
} // namespace

// Starting dirty lets the first SetSharedMesh through its early return even for ID 0, which equals
// the initial m_BuiltMesh.
MeshCollider::MeshCollider(MemoryLabel label, CreationMode mode)
    : Collider(label, mode), m_Convex(false), m_BuiltMesh(0), m_MeshUserNode(this), m_PendingMessage(this),
      m_Dirty(true), m_SharedMesh(false)
{
}

MeshCollider::~MeshCollider() = default;

void MeshCollider::RegisterClass()
{
    RegisterBaseClassIfNeeded(Collider::kClassID);
    RegisterObjectClass(kClassID, Collider::kClassID, "MeshCollider", sizeof(MeshCollider),
                        &ProduceObjectOfClass<MeshCollider>, false);
}

void MeshCollider::InitializeClass()
{
    RegisterMessageHandler(kClassID, kOnDidModifyMeshDelete, &HandleMeshDeleted,
                           kOnDidModifyMeshDelete.parameterKind);
    RegisterMessageHandler(kClassID, kOnDidModifyMesh, &HandleMeshChanged, kOnDidModifyMesh.parameterKind);
}

template <class TransferFunction> void MeshCollider::Transfer(TransferFunction& transfer)
{
    Collider::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Convex, "m_Convex");
    // The bool before this takes one byte; aligning here keeps the reference that follows on the
    // stream's alignment. Reads and writes share this function, so the order of these calls is the
    // data layout.
    transfer.Align();
    transfer.Transfer(m_Mesh, "m_Mesh");
}

ORVEX_INSTANTIATE_TRANSFER(MeshCollider);
void MeshCollider::TransferWrite(StreamWrite& transfer)
{
    Transfer(transfer);
}
void MeshCollider::TransferRead(StreamRead& transfer)
{
    Transfer(transfer);
}
// Visits references only, so the convex flag has no place here; a new PPtr field has to be added
// both here and in Transfer.
void MeshCollider::TransferRemap(PPtrRemap& transfer)
{
    Collider::TransferRemap(transfer);
    transfer.Transfer(m_Mesh, "m_Mesh");
}
void MeshCollider::TransferTypeTree(TypeTreeBuild& transfer)
{
    Transfer(transfer);
}
void MeshCollider::TransferSwappedRead(SwappedStreamRead& transfer)
{
    Transfer(transfer);
}
void MeshCollider::TransferConvertingRead(ConvertingRead& transfer)
{
    Transfer(transfer);
}

// Both nodes are members of the collider, so they must be off their lists before its memory goes
// away.
void MeshCollider::LeaveLists()
{
    m_MeshUserNode.RemoveFromList();
    m_PendingMessage.node.RemoveFromList();
}

void MeshCollider::CleanupBeforeDestroy()
{
    LeaveLists();
    Collider::CleanupBeforeDestroy();
}

void MeshCollider::Reset()
{
    Collider::Reset();
    GameObject* gameObject = GetGameObjectPtr();
    // A mesh that is already assigned is kept; the filter is asked only when the reference is
    // empty.
    if (gameObject != nullptr && m_Mesh.GetInstanceID() == 0)
    {
        const int32_t meshID = FilterMeshInstanceID(*gameObject);
        if (meshID != 0)
        {
            m_Mesh = PPtr<Mesh>(meshID);
            if (gameObject->IsActiveInHierarchy())
                Create(nullptr);
        }
    }
    m_Convex = false;
    // Set after Create, which clears the flag, so the next SetSharedMesh rebuilds even for the
    // same mesh.
    m_Dirty = true;
}

// With the non-uniform bit set, a diagonal of (2, 1, 3) with off-diagonals of 0.005 gives false;
// an off-diagonal of 0.02 or a diagonal element of -1 gives true. Without the bit the matrix is
// not inspected.
bool MeshCollider::NeedsBakedScale(const Matrix4x4f& m, uint8_t transformType)
{
    if ((transformType & kTransformNonUniformScale) == 0)
        return false;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
        {
            const float value = m.Get(row, column);
            if (row != column ? std::fabs(value) > kSkewTolerance : value < 0.0f)
                return true;
        }
    return false;
}

// When the result is not null and m_SharedMesh is false, the caller owns a reference and must
// release it once the shape has been given the geometry. The first null return leaves m_SharedMesh
// and meshScale untouched, but the one for an unusable scale comes after both were written.
void* MeshCollider::GetKitMesh(Vector3f& meshScale)
{
    Mesh* mesh = Resolve(m_Mesh);
    IPhysics* physics = GetIPhysics();
    if (mesh == nullptr || physics == nullptr || mesh->GetVertexCount() == 0 ||
        mesh->GetPrimitiveCount() == 0)
        return nullptr;
    Matrix4x4f scale;
    const uint8_t type = GetGameObject().GetTransform().GetWorldScaleMatrix4x4(scale);
    if (NeedsBakedScale(scale, type) || mesh->AreCollisionMeshesOutOfDate())
    {
        m_SharedMesh = false;
        // The matrix goes into the cooking, so the kit scale has to stay 1 or the scale would be
        // applied twice.
        meshScale = Vector3f(1.0f, 1.0f, 1.0f);
        return physics->CookMesh(mesh, m_Convex, scale, type);
    }
    m_SharedMesh = true;
    // The diagonal alone is enough here, since NeedsBakedScale has ruled the matrix fit for it.
    // The test below is written as a negated "greater than" so that a NaN axis fails it too, and
    // the sum catches an infinite one: (2, 0, 3) gives null, (2, 1, 3) passes.
    meshScale = Vector3f(scale.Get(0, 0), scale.Get(1, 1), scale.Get(2, 2));
    // A flat axis gives the kit no usable scale.
    if (!(std::fabs(meshScale.x) > 0.0f && std::fabs(meshScale.y) > 0.0f && std::fabs(meshScale.z) > 0.0f) ||
        !std::isfinite(meshScale.x + meshScale.y + meshScale.z))
        return nullptr;
    return m_Convex ? mesh->GetConvexCollisionMesh() : mesh->GetTriangleCollisionMesh();
}

// The untyped pointer is cast by m_Convex, so the flag must not change between GetKitMesh and this
// call. The identity rotation applies the scale along the mesh's own axes.
physicskit::GeometryHolder MeshCollider::GeometryFor(void* kitMesh, const Vector3f& meshScale) const
{
    physicskit::GeometryHolder geometry;
    const physicskit::MeshScale scale{physicskit::Vec3{meshScale.x, meshScale.y, meshScale.z},
                                      physicskit::Quat{0.0f, 0.0f, 0.0f, 1.0f}};
    if (m_Convex)
    {
        geometry.type = physicskit::GeometryType::kConvexMesh;
        geometry.convexMesh.scale = scale;
        geometry.convexMesh.convexMesh = static_cast<physicskit::ConvexMesh*>(kitMesh);
    }
    else
    {
        geometry.type = physicskit::GeometryType::kTriangleMesh;
        geometry.triangleMesh.scale = scale;
        geometry.triangleMesh.meshFlags = 0;
        geometry.triangleMesh.triangleMesh = static_cast<physicskit::TriangleMesh*>(kitMesh);
    }
    return geometry;
}

void MeshCollider::ReleaseOwnKitMesh(void* kitMesh, bool convex) const
{
    IPhysics* physics = GetIPhysics();
    if (kitMesh == nullptr || physics == nullptr)
        return;
    if (convex)
        physics->ReleaseConvexMesh(kitMesh);
    else
        physics->ReleaseTriangleMesh(kitMesh);
}

void MeshCollider::Create(const Rigidbody* excluded)
{
    if (m_Shape != nullptr)
        Cleanup();
    // Recorded before the build can fail, so it names the mesh last tried, not necessarily one
    // that has a shape.
    m_BuiltMesh = m_Mesh.GetInstanceID();
    Vector3f meshScale;
    void* kitMesh = GetKitMesh(meshScale);
    if (kitMesh == nullptr)
        return;
    // Cannot be null here: GetKitMesh returns null when the mesh does not resolve.
    Mesh* mesh = Resolve(m_Mesh);
    // A refused build leaves the node on the user list without a shape, in which case Cleanup was
    // skipped above; the node must come off before it is added again.
    m_MeshUserNode.RemoveFromList();
    mesh->AddObjectUser(m_MeshUserNode);
    CreateWithKitMesh(kitMesh, excluded, meshScale);
    m_Dirty = false;
}

// Expects a kit mesh that is not null. Dropping the pending message first means a rebuild that
// succeeds is not followed by a stale refusal.
void MeshCollider::CreateWithKitMesh(void* kitMesh, const Rigidbody* excluded, const Vector3f& meshScale)
{
    m_PendingMessage.node.RemoveFromList();
    if (m_Convex)
        CreateShape(GeometryFor(kitMesh, meshScale), excluded);
    else
    {
        // A convex mesh skips this check. When a moving body and the trigger flag both apply, the
        // body's message is the one queued.
        const Rigidbody* body = FindAttachedRigidbody(excluded);
        if ((body == nullptr || body->GetIsKinematic()) && !m_IsTrigger)
            CreateShape(GeometryFor(kitMesh, meshScale), excluded);
        else
        {
            // The manager adds the collider's path and the mesh's names when it logs.
            m_PendingMessage.text =
                body != nullptr && !body->GetIsKinematic() ? kMovingBodyRefusal : kTriggerRefusal;
            GetPhysicsManager().QueueColliderMessage(m_PendingMessage);
        }
    }
    // The shape holds its own reference; the collider's cooked one goes.
    if (!m_SharedMesh)
        ReleaseOwnKitMesh(kitMesh, m_Convex);
}

// There is no early return for an unchanged value, because AwakeAfterLoad passes m_Convex itself
// to force a rebuild.
void MeshCollider::SetConvex(bool convex)
{
    if (!convex && m_IsTrigger)
    {
        ErrorStringObject(kConcaveTrigger, GetInstanceID());
        return;
    }
    m_Convex = convex;
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create(nullptr);
}

void MeshCollider::SetSharedMesh(int32_t meshInstanceID)
{
    // Compares with the mesh last built, not with m_Mesh: AwakeAfterLoad passes m_Mesh's own ID,
    // which loading may just have changed. A modified mesh keeps its ID but sets m_Dirty, so it
    // still rebuilds.
    if (meshInstanceID == m_BuiltMesh && !m_Dirty)
        return;
    m_Mesh = PPtr<Mesh>(meshInstanceID);
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
        Create(nullptr);
}

// Together with SetConvex this keeps the setters from making a concave trigger. Loading writes
// m_Convex directly, so CreateWithKitMesh checks again.
void MeshCollider::SetIsTrigger(bool trigger)
{
    if (trigger && !m_Convex)
    {
        ErrorStringObject(kConcaveTrigger, GetInstanceID());
        return;
    }
    Collider::SetIsTrigger(trigger);
}

void MeshCollider::ScaleChanged()
{
    if (m_Shape == nullptr)
        return;
    // GetKitMesh may change the flag before failing: a scale of (1, 0, 1) can set it to true and
    // then give null. The shape keeps its old geometry in that case, so the flag must go back to
    // describing that one.
    const bool wasShared = m_SharedMesh;
    Vector3f meshScale;
    void* kitMesh = GetKitMesh(meshScale);
    if (kitMesh == nullptr)
    {
        m_SharedMesh = wasShared;
        WarningStringObject(
            "Setting scale failed, ignoring request. Please check all scaling axes are non-zero.",
            GetInstanceID());
        return;
    }
    const physicskit::GeometryHolder geometry = GeometryFor(kitMesh, meshScale);
    if (m_Convex)
        m_Shape->setGeometry(geometry.convexMesh);
    else
        m_Shape->setGeometry(geometry.triangleMesh);
    // The shape took its reference (the old mesh went with the old geometry).
    if (!m_SharedMesh)
        ReleaseOwnKitMesh(kitMesh, m_Convex);
}

void MeshCollider::Cleanup()
{
    LeaveLists();
    Collider::Cleanup();
    m_Dirty = false;
}

void MeshCollider::TransformChanged(uint32_t changeBits)
{
    BaseTransformChanged(changeBits);
    // Without a shape, a change of transform is a chance to try again, for instance when a flat
    // axis has become usable. Create replaces the pose update, so this path returns.
    if (m_Shape == nullptr)
    {
        if (IsActiveAndEnabled())
            Create(nullptr);
        return;
    }
    UpdateShapePoseAfterChange(changeBits);
}

void MeshCollider::AwakeAfterLoad(int awakeMode)
{
    // Loading may have changed m_Convex under a living shape, whose geometry kind shows what was
    // really built. If SetConvex rebuilds successfully, the SetSharedMesh below finds the same ID
    // and a clear dirty flag, and does not build twice.
    if (m_Shape != nullptr &&
        m_Convex != (m_Shape->getGeometryType() == physicskit::GeometryType::kConvexMesh))
        SetConvex(m_Convex);
    if (m_Shape != nullptr)
        SetSharedMesh(m_Mesh.GetInstanceID());
    Collider::AwakeAfterLoad(awakeMode);
}
