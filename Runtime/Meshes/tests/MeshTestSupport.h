#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

// Stands in for the renderers of a mesh's intermediate-renderer list: counts
// the calls the mesh makes through the hook, and the number of listed nodes at
// each (the nodes have no renderer behind them). Puts the replaced hook back.
class IntermediateRendererRecorder
{
public:
    IntermediateRendererRecorder() : m_Saved(GetMeshIntermediateRendererHooks())
    {
        s_Current = this;
        GetMeshIntermediateRendererHooks().notifyGeometryUsers = &Record;
    }
    ~IntermediateRendererRecorder()
    {
        GetMeshIntermediateRendererHooks() = m_Saved;
        s_Current = nullptr;
    }
    IntermediateRendererRecorder(const IntermediateRendererRecorder&) = delete;
    IntermediateRendererRecorder& operator=(const IntermediateRendererRecorder&) = delete;

    ListNode<IntermediateRenderer> node;
    int boundsChanges = 0;
    int goingAway = 0;
    size_t listedAtLastCall = 0;

private:
    static void Record(List<IntermediateRenderer>& users, bool changed)
    {
        if (s_Current == nullptr)
            return;
        ++(changed ? s_Current->boundsChanges : s_Current->goingAway);
        s_Current->listedAtLastCall = users.size_slow();
    }
    inline static IntermediateRendererRecorder* s_Current = nullptr;
    MeshIntermediateRendererHooks m_Saved;
};

// A recording device installed as the current one, and meshes made from code
// that are cleaned up and freed at the end of the test.
class MeshTest : public testing::Test
{
protected:
    MeshTest() : m_ScopedDevice(&m_Device) {}
    ~MeshTest() override
    {
        for (Mesh* mesh : m_Meshes)
            DestroyAndFreeObject(mesh);
        EXPECT_EQ(m_Device.CheckKeptData(), 0) << "a buffer's data changed before the device let go of it";
    }

    Mesh& NewMesh()
    {
        Mesh* mesh = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
        m_Meshes.push_back(mesh);
        return *mesh;
    }

    // A mesh of `count` positions (i, 2i, 3i).
    Mesh& MeshWithVertices(uint32_t count)
    {
        Mesh& mesh = NewMesh();
        std::vector<Vector3f> positions;
        for (uint32_t i = 0; i < count; ++i)
            positions.push_back(Vector3f(float(i), float(2 * i), float(3 * i)));
        mesh.SetVertices(positions.data(), count);
        return mesh;
    }

    RecordingGfxDevice m_Device;
    ScopedGfxDevice m_ScopedDevice;
    std::vector<Mesh*> m_Meshes;
};
