#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Testing/RecordingGfxDevice.h"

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
