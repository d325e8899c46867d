#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Objects/Utility/IntrusiveList.h"
#include "Runtime/Foundation/Math/Matrix4x4f.h"
#include "Runtime/Foundation/Math/Vector3f.h"
#include "Runtime/Physics/Colliders/Collider.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Mesh;

// A mesh collider (class 64): a kit convex mesh (convex set) or triangle mesh
// made from a Mesh. The shape normally uses the mesh's shared kit mesh with
// the transform's scale as the kit's mesh scale; under a skewing or mirroring
// scale, or while the mesh's shared kit meshes are out of date, the collider
// cooks a kit mesh of its own, which lives exactly as long as its shape.
// A triangle mesh is refused under a moving body and as a trigger: the
// refusal is queued and logged at the next fixed step, and no shape is made.
// The collider sits in the mesh's list of users: a change marks it dirty (the
// next SetSharedMesh rebuilds), the mesh going away drops the shape.
class MeshCollider : public Collider
{
public:
    static constexpr int kClassID = 64;

    MeshCollider(MemoryLabel label, CreationMode mode);
    ~MeshCollider() override;
    int GetClassID() const override { return kClassID; }
    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void Reset() override;
    void AwakeAfterLoad(int awakeMode) override;
    void CleanupBeforeDestroy() override;

    void SetIsTrigger(bool trigger) override;
    void Create(const Rigidbody* excluded) override;
    void ScaleChanged() override;
    void Cleanup() override;
    void TransformChanged(uint32_t changeBits) override;

    void SetConvex(bool convex);
    bool GetConvex() const { return m_Convex; }
    void SetSharedMesh(int32_t meshInstanceID);
    int32_t GetSharedMeshInstanceID() const { return m_Mesh.GetInstanceID(); }
    bool UsesSharedKitMesh() const { return m_SharedMesh; }
    bool IsDirty() const { return m_Dirty; }

    // The kit mesh for the current mesh and transform (a convex or triangle
    // mesh by the convex flag) and the mesh scale to use it with; null when
    // the mesh has none to give. Sets whether it is the mesh's shared one.
    void* GetKitMesh(Vector3f& meshScale);
    // True when the scale matrix cannot be a kit mesh scale: a non-uniform
    // scale with skew (an off-diagonal element beyond 0.01) or a negative axis.
    static bool NeedsBakedScale(const Matrix4x4f& scaleMatrix, uint8_t transformType);

    // The mesh's message handlers.
    void MeshChanged() { m_Dirty = true; }
    void MeshDeleted() { Cleanup(); }

    static void RegisterClass();
    static void InitializeClass();

private:
    void CreateWithKitMesh(void* kitMesh, const Rigidbody* excluded, const Vector3f& meshScale);
    physicskit::GeometryHolder GeometryFor(void* kitMesh, const Vector3f& meshScale) const;
    void ReleaseOwnKitMesh(void* kitMesh, bool convex) const;
    void LeaveLists();

    bool m_Convex;
    PPtr<Mesh> m_Mesh;
    int32_t m_BuiltMesh;
    ListNode<Object> m_MeshUserNode;
    PendingColliderMessage m_PendingMessage;
    bool m_Dirty;
    bool m_SharedMesh;
};
