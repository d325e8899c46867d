#include "Runtime/Lighting/GI/GIMetaPass.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Testing/ConsoleCapture.h"
#include "Testing/LogCapture.h"
#include "Testing/Graphics/RecordingGfxDevice.h"

namespace
{
const char* const kPrograms =
    " Program \"vp\" { SubProgram { \"v\" } } Program \"fp\" { SubProgram { \"f\" } } ";

std::string ShaderText(const char* name, std::initializer_list<const char*> lightModes)
{
    std::string text = std::string("Shader \"") + name + "\" { SubShader { ";
    for (const char* mode : lightModes)
        text += std::string("Pass { Tags { \"LightMode\"=\"") + mode + "\" }" + kPrograms + " }";
    return text + " } }";
}

TEST(GIMetaPass, AlbedoNeedsAGraphicsDevice)
{
    ScopedGfxDevice none(nullptr);
    dynamic_array<GIMetaRenderer> renderers(kMemTempAlloc);
    uint8_t destination[16] = {};
    LogCapture errors;
    errors.Expect("Error: Global Illumination requires a graphics device to render albedo.", 1);
    EXPECT_FALSE(RenderGIAlbedo(4, 4, renderers, destination, 1, 1, 1, nullptr, Hash128()));
    EXPECT_FALSE(RenderGIEmission(4, 4, renderers, destination, 1, 1, 2, nullptr, Hash128()));
}

TEST(GIMetaPass, EmissionDrawsOnlyMaterialsMarkedEmissive)
{
    struct Case
    {
        uint32_t flags;
        int drawFlags;
        bool drawn;
    };
    const Case cases[] = {{1, 2, true},  {5, 2, false}, {2, 2, false}, {2, 6, true},
                          {6, 6, false}, {3, 2, true},  {0, 6, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.drawn, IsGIMetaEmissive(c.flags, c.drawFlags)) << c.flags << " " << c.drawFlags;
}

class GIMetaPassTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GetGraphicsCaps().SetDefaults();
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
    }
    void TearDown() override
    {
        for (GameObject* object : m_Objects)
            DestroyObjectImmediate(object, 0);
        // The default material the draws made (made here when none was).
        m_Materials.push_back(Material::GetDefaultMaterial());
        for (Material* material : m_Materials)
            if (material != nullptr)
                DestroyAndFreeObject(material);
        for (Shader* shader : m_Shaders)
            DestroyAndFreeObject(shader);
        if (m_Mesh != nullptr)
            DestroyAndFreeObject(m_Mesh);
        Material::CleanupClass();
        SetGameManagerInSlot(kScriptMapperSlot, nullptr);
        DestroyAndFreeObject(m_Mapper);
        ProcessPendingShaderChanges();
        GetGraphicsCaps().SetDefaults();
    }
    Material& MakeMaterial(const std::string& text)
    {
        Material* material = Material::CreateMaterialFromShaderText(text.c_str(), 0);
        m_Materials.push_back(material);
        m_Shaders.push_back(material->GetShader());
        return *material;
    }
    GIMetaRenderer Quad(Material& material)
    {
        if (m_Mesh == nullptr)
        {
            m_Mesh = static_cast<Mesh*>(
                AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
            const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                                           Vector3f(0, 1, 0)};
            m_Mesh->SetVertices(positions, 4);
            const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
            EXPECT_TRUE(m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
            m_Mesh->UploadToGfxDevice();
        }
        GameObject& object =
            CreateGameObject("GI Meta Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        m_Objects.push_back(&object);
        static_cast<MeshFilter*>(object.FindComponentByExactClassID(MeshFilter::kClassID))
            ->SetSharedMesh(m_Mesh);
        auto& renderer =
            *static_cast<MeshRenderer*>(object.FindComponentByExactClassID(MeshRenderer::kClassID));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(material.GetInstanceID(), 0);
        return GIMetaRenderer{renderer.GetInstanceID(), {0.5f, 0.5f, 0.25f, 0.0f}, {1, 1}, {0, 0}};
    }

    RecordingGfxDevice m_Device;
    ScopedGfxDevice m_Scope{&m_Device};
    ScriptMapper* m_Mapper = nullptr;
    std::vector<GameObject*> m_Objects;
    std::vector<Material*> m_Materials;
    std::vector<Shader*> m_Shaders;
    Mesh* m_Mesh = nullptr;
};

TEST_F(GIMetaPassTest, TheMetaPassIsTheLastOfItsLightMode)
{
    EXPECT_EQ(1, FindMetaPass(MakeMaterial(ShaderText("GI/One", {"Always", "Meta", "ForwardBase"}))));
    EXPECT_EQ(1, FindMetaPass(MakeMaterial(ShaderText("GI/Two", {"Meta", "Meta"}))));
    EXPECT_EQ(-1, FindMetaPass(MakeMaterial(ShaderText("GI/None", {"Always"}))));
}

TEST_F(GIMetaPassTest, AMaterialWithoutAMetaPassDrawsWithTheStandardOneOrIsReported)
{
    Material& plain = MakeMaterial(ShaderText("GI/Plain", {"Always"}));
    dynamic_array<GIMetaRenderer> renderers(kMemTempAlloc);
    renderers.push_back(Quad(plain));
    renderers.push_back(GIMetaRenderer{0x7fff0000, {1, 1, 0, 0}, {1, 1}, {0, 0}}); // gone: skipped
    {
        ConsoleCapture console;
        DrawGIMetaPass(1, renderers, kGIMetaAlbedo);
        EXPECT_NE(
            std::string::npos,
            console.text().find("GI: material does not have Meta pass, and could not find default material. "
                                "Object will not be affecting GI.\n"));
    }
    EXPECT_EQ(0, m_Device.Count("DrawBuffers"));

    Material& standard = MakeMaterial(ShaderText("Standard", {"ForwardBase", "Meta"}));
    m_Mapper->AddShader(*standard.GetShader(), "Standard");
    m_Materials.push_back(Material::GetDefaultMaterial());
    Material::CleanupClass();
    DrawGIMetaPass(1, renderers, kGIMetaAlbedo);
    EXPECT_EQ(1, m_Device.Count("DrawBuffers"));
    const Vector4f st = m_Device.GetBuiltinParamValues().GetVector(kShaderVecDynamicLightmapST);
    EXPECT_EQ(0.25f, st.z);
    // The default material's lightmap flags (5) are not emissive.
    DrawGIMetaPass(2, renderers, kGIMetaEmission);
    EXPECT_EQ(1, m_Device.Count("DrawBuffers"));
}

TEST_F(GIMetaPassTest, TheRenderDrawsFilledAndWireframeAndRestoresTheDevice)
{
    Material& meta = MakeMaterial(ShaderText("GI/Meta", {"Meta"}));
    dynamic_array<GIMetaRenderer> renderers(kMemTempAlloc);
    renderers.push_back(Quad(meta));
    const bool ownsBuffers = GetRenderBufferManagerPtr() == nullptr;
    if (ownsBuffers)
        InitializeRenderBufferManager();
    PixelImage image;
    // The recording device reads nothing back: the render fails after its clean-up.
    EXPECT_FALSE(RenderGIMetaPass(kGIMetaAlbedo, 8, 8, renderers, 1, image));
    EXPECT_EQ(8, image.GetWidth());
    EXPECT_EQ(2, m_Device.Count("DrawBuffers"));
    EXPECT_EQ(1, m_Device.Count("ReadbackImage"));
    EXPECT_FALSE(m_Device.GetWireframe());
    EXPECT_FALSE(m_Device.IsInsideFrame());
    if (ownsBuffers)
        CleanupRenderBufferManager();
}
} // namespace
