// The meta pass drawn on the software rasteriser and read back: a quad whose
// meta pass writes red, placed over the left half of lightmap space by its
// realtime lightmap scale and offset.
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/MeshFilter/MeshFilter.h"
#include "Runtime/Camera/MeshRenderer.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Lighting/GI/GIMetaPass.h"
#include "Runtime/Meshes/Mesh/Mesh.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameManagerTable.h"
#include "Runtime/Objects/BaseClasses/GameObject.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ScriptMapper/ScriptMapper.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/Image/Image.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"

namespace
{
// One meta pass: the vertex's position is its lightmap coordinate, scaled and
// offset by the renderer's realtime lightmap scale and offset; opaque red.
ShaderFixture RedMetaShader()
{
    ShaderFixture fixture;
    fixture.pathID = 1;
    fixture.name = "Test/RedMeta";
    GpuProgramBlobDescription description;
    description.programType = 4;
    description.code = "#version 300 es\n"
                       "#ifdef VERTEX\nin vec4 _glesVertex;\nuniform mat4 glstate_matrix_mvp;\n"
                       "uniform vec4 orvex_DynamicLightmapST;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * vec4(_glesVertex.xy * "
                       "orvex_DynamicLightmapST.xy + orvex_DynamicLightmapST.zw, 0.0, 1.0); }\n#endif\n"
                       "#ifdef FRAGMENT\nprecision highp float;\nout vec4 result;\n"
                       "void main() { result = vec4(1.0, 0.0, 0.0, 1.0); }\n#endif\n";
    fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
    fixture.entries.push_back(GpuProgramBlobWriter::Write(description));
    fixture.script =
        "Shader \"Test/RedMeta\" {\nSubShader {\n Pass { Tags { \"LightMode\"=\"Meta\" } ZWrite Off "
        "Cull Off\n  Program \"vp\" { SubProgram \"gles3 \" { GpuProgramIndex 0 } }\n"
        "  Program \"fp\" { SubProgram \"gles3 \" { GpuProgramIndex 1 } }\n }\n}\n}\n";
    return fixture;
}

class GIMetaPassGLESTest : public GfxDeviceGLESTest
{
protected:
    void SetUp() override
    {
        GfxDeviceGLESTest::SetUp();
        if (m_Device == nullptr)
            return;
        SetGfxDevice(m_Device);
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        m_Mapper = static_cast<ScriptMapper*>(
            AllocateInstanceID(ProduceObjectOfClass<ScriptMapper>(kMemBaseObject, kCreationModeRegister)));
        SetGameManagerInSlot(kScriptMapperSlot, m_Mapper);
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(RedMetaShader()));
        m_Material = Material::CreateMaterial(*m_Shader, 0);

        m_Mesh = static_cast<Mesh*>(
            AllocateInstanceID(ProduceObjectOfClass<Mesh>(kMemBaseObject, kCreationModeRegister)));
        const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0),
                                       Vector3f(0, 1, 0)};
        m_Mesh->SetVertices(positions, 4);
        const uint16_t indices[6] = {0, 1, 2, 0, 2, 3};
        EXPECT_TRUE(m_Mesh->SetIndices(indices, 6, 0, kPrimitiveTriangles, Mesh::kIndices16Bit));
        m_Mesh->UploadToGfxDevice();
        m_Object = &CreateGameObject("GI Meta Quad", "Transform", "MeshFilter", "MeshRenderer", nullptr);
        static_cast<MeshFilter*>(m_Object->FindComponentByExactClassID(MeshFilter::kClassID))
            ->SetSharedMesh(m_Mesh);
        auto& renderer =
            *static_cast<MeshRenderer*>(m_Object->FindComponentByExactClassID(MeshRenderer::kClassID));
        renderer.SetMaterialCount(1);
        renderer.SetMaterial(m_Material->GetInstanceID(), 0);
        // The left half of lightmap space.
        m_Renderers.push_back(
            GIMetaRenderer{renderer.GetInstanceID(), {0.5f, 1.0f, 0.0f, 0.0f}, {1, 1}, {0, 0}});
    }
    void TearDown() override
    {
        if (m_Device != nullptr)
        {
            DestroyObjectImmediate(m_Object, 0);
            DestroyAndFreeObject(m_Mesh);
            DestroyObjectImmediate(m_Material, 0);
            DestroyObjectImmediate(m_Shader, 0);
            // The default material the draws looked for (made when there was none).
            if (Material* standard = Material::GetDefaultMaterial())
                DestroyAndFreeObject(standard);
            Material::CleanupClass();
            SetGameManagerInSlot(kScriptMapperSlot, nullptr);
            DestroyAndFreeObject(m_Mapper);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::SetActive(nullptr);
            CleanupRenderBufferManager();
            RenderTexture::CleanupSurfaceMap();
            SetGfxDevice(nullptr);
        }
        GfxDeviceGLESTest::TearDown();
    }

    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    Mesh* m_Mesh = nullptr;
    GameObject* m_Object = nullptr;
    dynamic_array<GIMetaRenderer> m_Renderers{kMemTempAlloc};
};
} // namespace

TEST_F(GIMetaPassGLESTest, TheLeftHalfReadsBackRedAndNothingElseIsCovered)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    const int size = 16;
    PixelImage image;
    ASSERT_TRUE(RenderGIMetaPass(kGIMetaAlbedo, size, size, m_Renderers, 1, image));
    for (int y = 0; y < size; ++y)
    {
        const uint8_t* row = image.GetRowPtr(y);
        for (int x = 0; x < size; ++x)
        {
            const uint8_t* pixel = row + x * 4;
            const bool covered = x < size / 2;
            ASSERT_EQ(covered ? 255 : 0, pixel[0]) << x << " " << y;
            ASSERT_EQ(0, pixel[1]) << x << " " << y;
            ASSERT_EQ(0, pixel[2]) << x << " " << y;
            ASSERT_EQ(covered ? 255 : 0, pixel[3]) << x << " " << y;
        }
    }
    // The device is left as it was found.
    EXPECT_FALSE(m_Device->IsInsideFrame());
    EXPECT_FALSE(m_Device->GetWireframe());
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST_F(GIMetaPassGLESTest, TheAlbedoIsTheHalvedRenderOfTheMetaPass)
{
    if (!m_ES3)
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    const int size = 16;
    std::vector<uint8_t> albedo(size_t(size / 2) * (size / 2) * 4, 7);
    ASSERT_TRUE(RenderGIAlbedo(size, size, m_Renderers, albedo.data(), 1, 1, 1, nullptr, Hash128()));
    // The covered half is red after the downsampling.
    for (int y = 0; y < size / 2; ++y)
        for (int x = 0; x < size / 4; ++x)
        {
            const uint8_t* pixel = &albedo[(size_t(y) * (size / 2) + x) * 4];
            ASSERT_EQ(255, pixel[0]) << x << " " << y;
            ASSERT_EQ(0, pixel[1]) << x << " " << y;
            ASSERT_EQ(0, pixel[2]) << x << " " << y;
        }
}
