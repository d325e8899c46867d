#pragma once

#include <cstdint>

#include "Runtime/Camera/Renderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"

class Mesh;

// The least of the mesh renderer component (class 23) that its mesh filter
// talks to: the mesh it draws, by instance ID, and the mesh it resolved. Main
// thread.
class MeshRenderer : public Renderer
{
public:
    static constexpr int kClassID = 23;

    MeshRenderer(MemoryLabel label, CreationMode mode) : Renderer(label, mode) {}
    int GetClassID() const override { return kClassID; }

    int32_t GetSharedMesh() const { return m_Mesh.GetInstanceID(); }
    // Stores the reference and refreshes the cached mesh (also when the ID is
    // unchanged: the mesh behind it may have changed).
    virtual void SetSharedMesh(int32_t meshInstanceID)
    {
        m_Mesh = PPtr<Mesh>(meshInstanceID);
        m_CachedMesh = meshInstanceID != 0 ? static_cast<Mesh*>(m_Mesh) : nullptr;
    }
    Mesh* GetCachedMesh() const { return m_CachedMesh; }

private:
    PPtr<Mesh> m_Mesh;
    Mesh* m_CachedMesh = nullptr;
};
