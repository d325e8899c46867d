/*
 * Checks that a mesh filter stores the instance ID of its mesh and hands it on to the mesh
 * renderer of the same game object. The tests attach a renderer and a filter to the fixture's
 * object, drive the filter, and compare the IDs the renderer recorded with the one the filter
 * holds. The recording renderer still forwards to its base class, so the pushes and their effect
 * can both be read.
 */
#include <gtest/gtest.h>

#include "Testing/ObjectModel/ObjectModelTestEnvironment.h"
#include "Testing/TestSupport.h"

#include <vector>

#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"

namespace
{
// A mesh renderer that counts the meshes it is handed.
class CountingMeshRenderer : public MeshRenderer
{
public:
    CountingMeshRenderer(MemoryLabel label, CreationMode mode) : MeshRenderer(label, mode) {}
    void SetSharedMesh(int32_t meshInstanceID) override
    {
        // Repeats and zeros are kept as well, so the list gives the pushes in call order.
        received.push_back(meshInstanceID);
        MeshRenderer::SetSharedMesh(meshInstanceID);
    }
    std::vector<int32_t> received;
};

// Derived from the mesh renderer but of another class.
class OtherRenderer : public CountingMeshRenderer
{
public:
    OtherRenderer(MemoryLabel label, CreationMode mode) : CountingMeshRenderer(label, mode) {}
    // Changes the reported class ID alone. The C++ type still derives from MeshRenderer, so the
    // test can tell a match by exact class from a match by inheritance.
    int GetClassID() const override { return 137; }
};

// The component gets an instance ID before it is attached, and it is attached without being
// awakened. The tests free no attached component themselves; it goes with the game object.
template <class T> T& Attach(GameObject& object)
{
    T* component =
        static_cast<T*>(AllocateInstanceID(ProduceObjectOfClass<T>(kMemBaseObject, kCreationModeRegister)));
    object.AttachComponentNoAwake(*component);
    return *component;
}

class MeshFilterTest : public testing::Test
{
protected:
    ~MeshFilterTest() override
    {
        // The object goes first, so the filter and renderer on it no longer refer to the mesh when
        // that is freed.
        DestroyObjectImmediate(&m_Object, 0);
        DestroyAndFreeObject(m_Mesh);
    }
    GameObject& m_Object = CreateGameObject("filtered", "Transform", nullptr);
    Mesh* m_Mesh = static_cast<Mesh*>(
        AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
};
} // namespace

TEST_F(MeshFilterTest, NullMeshStoresZeroAndHandsZeroToTheRenderer)
{
    CountingMeshRenderer& renderer = Attach<CountingMeshRenderer>(m_Object);
    MeshFilter& filter = Attach<MeshFilter>(m_Object);
    filter.SetSharedMesh(m_Mesh);
    EXPECT_EQ(filter.GetSharedMeshInstance(), m_Mesh->GetInstanceID());
    EXPECT_EQ(renderer.GetCachedMesh(), m_Mesh);
    filter.SetSharedMesh(nullptr);
    EXPECT_EQ(filter.GetSharedMeshInstance(), 0);
    EXPECT_EQ(renderer.received, (std::vector<int32_t>{m_Mesh->GetInstanceID(), 0}));
    EXPECT_EQ(renderer.GetCachedMesh(), nullptr);
}

TEST_F(MeshFilterTest, SettingPushesEveryTimeAssigningOnlyOnADifference)
{
    CountingMeshRenderer& renderer = Attach<CountingMeshRenderer>(m_Object);
    MeshFilter& filter = Attach<MeshFilter>(m_Object);
    const int32_t id = m_Mesh->GetInstanceID();
    // The setter does not compare with the stored ID: the same ID set twice arrives twice.
    filter.SetSharedMeshInstance(id);
    filter.SetSharedMeshInstance(id);
    EXPECT_EQ(renderer.received.size(), 2u);
    filter.AssignMeshToRenderer();
    EXPECT_EQ(renderer.received.size(), 2u);
    // The qualified call bypasses the recording override, so the renderer's mesh becomes 0 with no
    // entry added. The next assignment then finds 0 against id and pushes the third entry.
    renderer.MeshRenderer::SetSharedMesh(0);
    filter.AssignMeshToRenderer();
    EXPECT_EQ(renderer.received, (std::vector<int32_t>{id, id, id}));
}

TEST_F(MeshFilterTest, OnlyARendererOfExactlyTheMeshRendererClassFollows)
{
    OtherRenderer& other = Attach<OtherRenderer>(m_Object);
    MeshFilter& filter = Attach<MeshFilter>(m_Object);
    filter.SetSharedMesh(m_Mesh);
    filter.AssignMeshToRenderer();
    EXPECT_TRUE(other.received.empty());
    EXPECT_EQ(filter.GetSharedMeshInstance(), m_Mesh->GetInstanceID());
    // Without a game object the filter only stores.
    MeshFilter* loose = static_cast<MeshFilter*>(
        AllocateInstanceID(ProduceObjectOfClass<MeshFilter>(kMemBaseObject, kCreationModeRegister)));
    loose->SetSharedMeshInstance(5);
    loose->AssignMeshToRenderer();
    EXPECT_EQ(loose->GetSharedMeshInstance(), 5);
    // Attached to no game object, so the fixture's teardown would not reach it.
    DestroyAndFreeObject(loose);
}

// A process of its own: filters and renderers live on game objects, so the
// whole object model is brought up, which the other mesh tests do not want.
int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // The runtime comes up before the environment is set up and goes down after RUN_ALL_TESTS has
    // torn the environment down.
    OrvexTestRuntimeInitialize();
    testing::AddGlobalTestEnvironment(new ObjectModelTestEnvironment);
    const int result = RUN_ALL_TESTS();
    OrvexTestRuntimeCleanup();
    return result;
}
