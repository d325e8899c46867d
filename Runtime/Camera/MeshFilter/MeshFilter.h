#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/Component.h"
#include "Runtime/Objects/BaseClasses/PPtr.h"

class Mesh;

// The component (class 33) that names the mesh of its game object and hands
// it to the game object's mesh renderer: when set, after load and when a
// mesh renderer is added next to it ("OnDidAddComponent"). Serialized as
// "m_Mesh" (formerly "m_LodMesh"). Main thread.
class MeshFilter : public Component
{
public:
    static constexpr int kClassID = 33;

    MeshFilter(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }
    static void RegisterClass();
    static void InitializeClass();

    ORVEX_DECLARE_OBJECT_TRANSFERS;
    void AwakeAfterLoad(int awakeMode) override;

    // Stores the ID and hands it to a renderer of exactly class 23 on the
    // game object, every time (the renderer refreshes its cached mesh).
    void SetSharedMeshInstance(int32_t meshInstanceID);
    // The mesh's instance ID, 0 for null.
    void SetSharedMesh(Mesh* mesh);
    void SetMesh(Mesh* mesh) { SetSharedMesh(mesh); }
    int32_t GetSharedMeshInstance() const { return m_Mesh.GetInstanceID(); }
    // The mesh, resolved; null when it does not exist.
    Mesh* GetMesh() const;
    // Hands the ID to the renderer only when the renderer is on another mesh.
    void AssignMeshToRenderer();

private:
    PPtr<Mesh> m_Mesh;
};
