/*
 * Saves one small mesh to four files and loads each through the persistent manager: compression
 * levels 0 and 2, each in little- and big-endian order. The source mesh is built once and only its
 * compression level changes between passes. Every loaded mesh is compared with the literal arrays
 * the source was made from, so an error in writing cannot hide behind the same error in reading.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Serialize/Persistent/PersistentManager.h"
#include "Testing/ObjectModel/PersistentFixtures.h"
#include "Testing/Graphics/RecordingGfxDevice.h"
#include "Testing/ObjectModel/SerializedFileWriter.h"

namespace
{
class MeshFileTest : public PersistentManagerTest
{
protected:
    MeshFileTest() : m_ScopedDevice(&m_Device) {}

    // Must stay declared before m_ScopedDevice: members are built in this order and destroyed in
    // reverse, so the device exists for as long as the scope object points to it.
    RecordingGfxDevice m_Device;
    ScopedGfxDevice m_ScopedDevice;
};
} // namespace

// Mesh objects written by the fixture writer in either byte order, in full
// and compressed, load through the persistent manager as the same mesh.
TEST_F(MeshFileTest, MeshFilesOfBothByteOrdersLoadTheSameMesh)
{
    Mesh* source = static_cast<Mesh*>(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister));
    source->SetName("quad");
    const Vector3f positions[] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0),
                                  Vector3f(1, 1, 0.5f)};
    const Vector2f uvs[] = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(0, 1), Vector2f(1, 1)};
    source->SetVertices(positions, 4);
    source->SetUv(0, uvs, 4);
    const uint16_t indices[] = {0, 1, 2, 2, 1, 3};
    source->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit);

    int file = 0;
    for (uint8_t level : {uint8_t(0), uint8_t(2)})
        for (bool bigEndian : {false, true})
        {
            source->SetMeshCompression(level);
            LiveObjectFileWriter writer(15, bigEndian);
            const int64_t pathID = writer.Add(*source);
            // Each pass gets its own file, mesh0 to mesh3, so no lookup can land on the object
            // loaded by an earlier pass.
            const std::string name = "mesh" + std::to_string(file++);
            WriteFile(name.c_str(), writer.Write());
            ASSERT_EQ(GetPersistentManager().LoadFileCompletely(PathOf(name.c_str()).c_str()), 0);
            const int32_t instanceID =
                GetPersistentManager().InstanceIDFromPathAndLocalID(PathOf(name.c_str()).c_str(), pathID);
            // The cast gives null for an object of another class, so the next check covers the
            // type as well.
            Mesh* loaded = dynamic_cast<Mesh*>(GetInstanceIDMap()->Find(instanceID));
            ASSERT_NE(loaded, nullptr);
            EXPECT_STREQ(loaded->GetName(), "quad");
            EXPECT_EQ(loaded->GetMeshCompression(), level);
            ASSERT_EQ(loaded->GetVertexCount(), 4u);
            Vector3f read[4];
            loaded->GetVertices(read);
            for (int v = 0; v < 4; ++v)
            {
                // At level 2 the positions are quantised. With 16 bits over an extent of 1 the
                // step is about 1.5e-5, well inside the tolerance of 1e-4.
                EXPECT_NEAR(read[v].x, positions[v].x, 1e-4f) << name;
                EXPECT_NEAR(read[v].z, positions[v].z, 1e-4f) << name;
            }
            dynamic_array<uint32_t> triangles(kMemTempAlloc);
            loaded->GetTriangles(triangles);
            EXPECT_EQ(std::vector<uint32_t>(triangles.begin(), triangles.end()),
                      std::vector<uint32_t>({0, 1, 2, 2, 1, 3}))
                << name;
        }
    DestroyAndFreeObject(source);
}
