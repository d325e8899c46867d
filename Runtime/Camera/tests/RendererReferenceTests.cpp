// What renderers and mesh filters refer to, as the unused-asset collection
// and cloning walk it: the materials of a renderer and the mesh of a filter
// stay loaded while a scene object refers to them, and a clone shares them.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/tests/MeshDrawingTestSupport.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Objects/BaseClasses/InstanceIDMap.h"
#include "Runtime/Objects/Cloning/CloneObject.h"
#include "Runtime/Objects/GarbageCollection/GenericSlowGarbageCollector.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"

namespace
{
constexpr const char* kShaderText = "Shader \"Test/Referenced\" { SubShader { Pass { } } }";

// Looks the ID up and never follows a pointer, so it can be asked about objects that have already
// been destroyed.
bool IsAlive(int32_t instanceID)
{
    return GetInstanceIDMap()->Find(instanceID) != nullptr;
}

class RendererReferenceTest : public MeshDrawingTest
{
protected:
    // Scene objects go before the assets they refer to. Assets are kept by ID and looked up, since
    // a collection may have destroyed some already. Objects are kept by pointer, so a test that
    // destroys one must also take it off the list.
    ~RendererReferenceTest() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        for (int32_t id : m_Assets)
            if (Object* asset = GetInstanceIDMap()->Find(id))
                DestroyObjectImmediate(asset, 0);
    }
    // Builds an object with the mesh in its filter and two materials in its renderer, and lists it
    // for destruction by the fixture.
    GameObject& MakeRendered(Mesh& mesh, Material& first, Material& second)
    {
        // The nullptr ends the variable list of component names.
        GameObject& object = CreateGameObject("rendered", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(&object);
        static_cast<MeshFilter*>(object.FindComponentByExactClassID(MeshFilter::kClassID))
            ->SetSharedMesh(&mesh);
        auto* renderer =
            static_cast<MeshRenderer*>(object.FindComponentByExactClassID(MeshRenderer::kClassID));
        // The slots must exist before materials are assigned to index 0 and 1.
        renderer->SetMaterialCount(2);
        renderer->SetMaterial(first.GetInstanceID(), 0);
        renderer->SetMaterial(second.GetInstanceID(), 1);
        return object;
    }
    Material& NewMaterial()
    {
        Material* material = Material::CreateMaterialFromShaderText(kShaderText, 0);
        m_Assets.push_back(material->GetInstanceID());
        // The shader is an object of its own, so it is listed separately from its material.
        m_Assets.push_back(material->GetShader()->GetInstanceID());
        return *material;
    }
    std::vector<GameObject*> m_Objects;
    std::vector<int32_t> m_Assets;
};
} // namespace

TEST_F(RendererReferenceTest, ReferencedMeshAndMaterialsSurviveTheUnusedAssetCollection)
{
    Mesh& mesh = Quad();
    Forget(mesh); // the collection may unload it
    const int32_t meshID = mesh.GetInstanceID();
    // Having been taken from the base fixture, the mesh is listed here so that it is still
    // destroyed if the test stops early.
    m_Assets.push_back(meshID);
    Material& first = NewMaterial();
    Material& second = NewMaterial();
    // IDs are taken now because the references are no longer valid once the second collection has
    // run.
    const int32_t firstID = first.GetInstanceID(), secondID = second.GetInstanceID();
    const int32_t shaderID = first.GetShader()->GetInstanceID();
    GameObject& object = MakeRendered(mesh, first, second);

    // The shader is referred to only through the materials, so its survival shows that the walk
    // goes on from one asset to the next.
    UnloadUnusedAssets(false);
    EXPECT_TRUE(IsAlive(meshID));
    EXPECT_TRUE(IsAlive(firstID));
    EXPECT_TRUE(IsAlive(secondID));
    EXPECT_TRUE(IsAlive(shaderID));

    // Without the scene object nothing refers to them any more.
    DestroyObjectImmediate(&object, 0);
    // The object is gone, and the fixture would otherwise destroy it again through the old
    // pointer.
    m_Objects.clear();
    UnloadUnusedAssets(false);
    EXPECT_FALSE(IsAlive(meshID));
    EXPECT_FALSE(IsAlive(firstID));
    EXPECT_FALSE(IsAlive(secondID));
}

TEST_F(RendererReferenceTest, AClonedObjectSharesTheMeshAndMaterials)
{
    Mesh& mesh = Quad();
    Material& first = NewMaterial();
    Material& second = NewMaterial();
    GameObject& object = MakeRendered(mesh, first, second);

    auto* clone = dynamic_cast<GameObject*>(CloneObject(object));
    ASSERT_NE(clone, nullptr);
    // Added only after the null check, because the fixture's destructor passes each entry on
    // without testing it.
    m_Objects.push_back(clone);
    ASSERT_NE(clone, &object);
    auto* filter = static_cast<MeshFilter*>(clone->FindComponentByExactClassID(MeshFilter::kClassID));
    auto* renderer = static_cast<MeshRenderer*>(clone->FindComponentByExactClassID(MeshRenderer::kClassID));
    ASSERT_NE(filter, nullptr);
    ASSERT_NE(renderer, nullptr);
    // Equal instance IDs show that the clone refers to the same mesh; a copied asset would have an
    // ID of its own.
    EXPECT_EQ(filter->GetSharedMeshInstance(), mesh.GetInstanceID());
    ASSERT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), first.GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(1).GetInstanceID(), second.GetInstanceID());
    // The renderer of the clone must also have picked up the mesh from the clone's filter, not
    // just the filter itself.
    EXPECT_EQ(renderer->GetCachedMesh(), &mesh);
}
