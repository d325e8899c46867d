#pragma once

// Kit objects drawn on the software rasteriser: the OpenGL ES device of the
// test context, the line kit's vertex-colour shader, a square render texture
// as the target, a camera's cull and forward render loop into it, and the
// pixels read back. The script world is made before the device starts and
// goes while the device is still there.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ScriptWorld/ScriptWorld.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "managed/OrvexEngine/Camera.h"
#include "managed/OrvexEngine/Component.h"
#include "managed/OrvexEngine/Material.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/SpriteKit/SpriteCollectionData.h"
#include "scripts/SpriteKit/tests/KitArrays.h"

#include <memory>
#include <vector>

namespace sprite_kit_test
{
constexpr int kFrameSize = 64;

// The OpenGL ES device of the test context, driven outside its own fixture.
class KitDeviceOwner : public GfxDeviceGLESTest
{
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    GfxDeviceGLES* Device() const { return m_Device; }
    bool ES3() const { return m_ES3; }
};

class KitPixelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_PreviousDevice = IsGfxDevice() ? &GetGfxDevice() : nullptr;
        m_World = std::make_unique<script_world::ScriptWorld>();
        m_Owner.Start();
        if (m_Owner.Device() == nullptr)
            return;
        SetGfxDevice(m_Owner.Device());
        RenderTexture::InitializeSurfaceMap();
        InitializeRenderBufferManager();
        m_Owner.Device()->BeginFrame();
    }
    void TearDown() override
    {
        if (m_Owner.Device() != nullptr)
        {
            m_Owner.Device()->EndFrame();
            RenderTexture::SetActive(nullptr);
            // The meshes release their buffers while the device is there.
            m_World.reset();
            if (m_Target != nullptr)
                DestroyObjectImmediate(m_Target, 0);
            CleanupRenderBufferManager();
            if (m_Material != nullptr)
                DestroyObjectImmediate(m_Material, 0);
            if (m_Shader != nullptr)
                DestroyObjectImmediate(m_Shader, 0);
            ProcessPendingShaderChanges();
            CleanupShaderGlobals();
            RenderTexture::CleanupSurfaceMap();
        }
        m_World.reset();
        m_Owner.Stop();
        SetGfxDevice(m_PreviousDevice);
    }
    // A shader that draws the vertex colours (the line kit's built-in one).
    OrvexEngine::Material* VertexColorMaterial()
    {
        ShaderFixture fixture;
        fixture.pathID = 1;
        fixture.name = line_kit::kLineShaderName;
        fixture.script = line_kit::kLineShaderText;
        fixture.entries = {WriteGlslEs3ProgramBlob(line_kit::kLineProgramCode),
                           WriteGlslEs3ProgramBlob(line_kit::kLineProgramCode)};
        fixture.baked = true;
        m_Shader = ProduceShaderFromRecord(WriteShaderRecord(fixture));
        m_Material = Material::CreateMaterial(*m_Shader, 0);
        return reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(m_Material));
    }
    // A collection of one sprite, a unit square with its corner at the
    // origin, on the vertex-colour material.
    sprite_kit::zorpSpriteCollectionData* UnitSquareAtlas()
    {
        using OrvexEngine::Vector2;
        using OrvexEngine::Vector3;
        sprite_kit::zorpSpriteCollectionData* collection =
            m_World->AddScript<sprite_kit::zorpSpriteCollectionData>(m_World->NewObject("Atlas"));
        zembla::Ref<sprite_kit::zorpSpriteEntry> entry = zembla::New<sprite_kit::zorpSpriteEntry>();
        entry->spriteName = zembla::String::FromUtf8("square");
        entry->meshUVs = ArrayOf<Vector2>({Vector2(0, 0), Vector2(1, 0), Vector2(0, 1), Vector2(1, 1)});
        entry->meshNormals = zembla::Array<Vector3>::New(0);
        entry->meshTangents = zembla::Array<OrvexEngine::Vector4>::New(0);
        entry->fullBox = ArrayOf<Vector3>({Vector3(0.5f, 0.5f, 0), Vector3(1, 1, 0)});
        entry->trimmedBox = ArrayOf<Vector3>({Vector3(0.5f, 0.5f, 0), Vector3(1, 1, 0)});
        entry->meshPositions =
            ArrayOf<Vector3>({Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0)});
        zembla::Ref<OrvexEngine::Material> material(VertexColorMaterial());
        entry->atlasMaterial = material;
        collection->entries = ArrayOf<zembla::Ref<sprite_kit::zorpSpriteEntry>>({entry});
        collection->materials = ArrayOf<zembla::Ref<OrvexEngine::Material>>({material});
        return collection;
    }
    RenderTexture& Target()
    {
        m_Target = static_cast<RenderTexture*>(
            ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
        m_Target->Reset();
        m_Target->AwakeAfterLoad(4);
        m_Target->SetWidth(kFrameSize);
        m_Target->SetHeight(kFrameSize);
        m_Target->SetDepthFormat(kDepthFormat24);
        EXPECT_TRUE(m_Target->Create());
        return *m_Target;
    }
    // An orthographic camera of the world at the position, looking along +z
    // at the target, clearing to dark blue (0, 0, 128).
    ::Camera& OrthographicCamera(RenderTexture& target, OrvexEngine::Vector3 position, float size)
    {
        OrvexEngine::GameObject* cameraObject = m_World->NewObject("Camera");
        OrvexEngine::Camera* engineCamera = cameraObject->AddComponent<OrvexEngine::Camera>();
        engineCamera->set_backgroundColor(OrvexEngine::Color(0, 0, 0.5f, 1));
        engineCamera->set_clearFlags(OrvexEngine::kCameraClearSolidColor);
        engineCamera->set_orthographic(true);
        engineCamera->set_orthographicSize(size);
        cameraObject->get_transform()->set_position(position);
        ::Camera& camera = *static_cast<::Camera*>(engineCamera->GetCachedPtr());
        camera.SetTargetTexture(&target);
        return camera;
    }
    // The camera's cull (which sends its pre-cull message) and forward loop.
    size_t Render(::Camera& camera, RenderTexture& target)
    {
        CullResults results;
        CameraCull(camera, CameraCullingParameters(camera, kCullFlagExplicit), results);
        camera.SetCurrentRenderTarget(&target);
        RenderTexture::SetActive(&target);
        camera.SetupRender(GlobalPassContext(), camera.GetMatricesSnapshot(), 0);
        camera.SetCurrentRenderTarget(&target);
        DoRenderLoop(*camera.GetRenderLoop(), Camera::kRenderPathForward, results,
                     &camera.GetShadowTextureCache(), 0);
        return results.visibleNodes.size();
    }
    // The target's RGBA pixels, rows from the bottom.
    std::vector<uint8_t> Pixels(RenderTexture& target)
    {
        RenderTexture::SetActive(&target);
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        EXPECT_TRUE(m_Owner.Device()->CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        return pixels;
    }
    // The RGB of one pixel of a read-back.
    static std::vector<uint8_t> At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = (size_t(y) * kFrameSize + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
    // The pixel at the middle of the target.
    std::vector<uint8_t> Middle(RenderTexture& target)
    {
        return At(Pixels(target), kFrameSize / 2, kFrameSize / 2);
    }

    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    KitDeviceOwner m_Owner;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    RenderTexture* m_Target = nullptr;
};

} // namespace sprite_kit_test
