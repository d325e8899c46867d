#pragma once

#include <cstdint>

#include "Runtime/Objects/BaseClasses/Component.h"

class Mesh;

// The component (class 33) that names the mesh its game object's mesh
// renderer draws, and keeps that renderer on it. Main thread.
class MeshFilter : public Component
{
public:
    static constexpr int kClassID = 33;

    MeshFilter(MemoryLabel label, CreationMode mode) : Component(label, mode) {}
    int GetClassID() const override { return kClassID; }

    // Stores the ID and hands it to a renderer of exactly class 23 on the
    // game object, every time (the renderer refreshes its cached mesh).
    void SetSharedMeshInstance(int32_t meshInstanceID);
    // The mesh's instance ID, 0 for null.
    void SetSharedMesh(Mesh* mesh);
    int32_t GetSharedMeshInstance() const { return m_Mesh; }
    // Hands the ID to the renderer only when the renderer is on another mesh.
    void AssignMeshToRenderer();

private:
    int32_t m_Mesh = 0;
};
