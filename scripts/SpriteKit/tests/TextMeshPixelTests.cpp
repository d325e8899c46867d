// A label whose text is set but not yet committed, drawn through a kit
// camera on the software rasteriser: the camera's pre-cull flush commits it,
// so the frame's pixels show the new text.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Gfx/GLES/tests/DeviceTestSupportGLES.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/ShaderFixtureWriter.h"
#include "scripts/Lines/LineConstants.h"
#include "scripts/SpriteKit/KitCamera.h"
#include "scripts/SpriteKit/TextMesh.h"
#include "scripts/SpriteKit/tests/TestFonts.h"

#include <memory>
#include <vector>

namespace
{
using OrvexEngine::Color;
using OrvexEngine::Vector3;
using sprite_kit::zorpTextMesh;
using sprite_kit::zorpTextUpdateQueue;
using zembla::Ref;
using zembla::String;

constexpr int kFrameSize = 64;

// The OpenGL ES device of the test context, driven outside its own fixture.
class DeviceOwner : public GfxDeviceGLESTest
{
public:
    void TestBody() override {}
    void Start() { SetUp(); }
    void Stop() { TearDown(); }
    GfxDeviceGLES* Device() const { return m_Device; }
    bool ES3() const { return m_ES3; }
};

class TextMeshPixelTest : public ::testing::Test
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
        if (OrvexEngine::Object::op_Implicit(zorpTextUpdateQueue::instance.Get()))
            OrvexEngine::Object::DestroyImmediate(zorpTextUpdateQueue::instance->get_gameObject());
        zorpTextUpdateQueue::instance = nullptr;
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
                     &camera.GetShadowMapCache(), 0);
        return results.visibleNodes.size();
    }
    // The pixel at the middle of the target.
    std::vector<uint8_t> Middle(RenderTexture& target)
    {
        RenderTexture::SetActive(&target);
        std::vector<uint8_t> pixels(size_t(kFrameSize) * kFrameSize * 4);
        EXPECT_TRUE(m_Owner.Device()->CaptureScreenshot(0, 0, kFrameSize, kFrameSize, pixels.data()));
        const size_t middle = (size_t(kFrameSize / 2) * kFrameSize + kFrameSize / 2) * 4;
        return {pixels[middle], pixels[middle + 1], pixels[middle + 2]};
    }

    GfxDevice* m_PreviousDevice = nullptr;
    std::unique_ptr<script_world::ScriptWorld> m_World;
    DeviceOwner m_Owner;
    Shader* m_Shader = nullptr;
    Material* m_Material = nullptr;
    RenderTexture* m_Target = nullptr;
};

TEST_F(TextMeshPixelTest, ALabelSetBeforeTheKitCameraCullsShowsItsNewTextInThatFrame)
{
    if (m_Owner.Device() == nullptr || !m_Owner.ES3())
        GTEST_SKIP() << "needs an OpenGL ES 3 context";
    OrvexEngine::GameObject* cameraObject = m_World->NewObject("Kit camera");
    OrvexEngine::Camera* engineCamera = cameraObject->AddComponent<OrvexEngine::Camera>();
    engineCamera->set_backgroundColor(Color(0, 0, 0.5f, 1));
    engineCamera->set_clearFlags(OrvexEngine::kCameraClearSolidColor);
    cameraObject->get_transform()->set_position(Vector3(0.0f, 0.0f, -10.0f));
    m_World->AddScript<sprite_kit::zorpCamera>(cameraObject);
    RenderTexture& target = Target();
    ::Camera& camera = *static_cast<::Camera*>(engineCamera->GetCachedPtr());
    camera.SetTargetTexture(&target);

    sprite_kit::zorpFontData* font = sprite_kit_test::NewTestFont(*m_World);
    font->sourceMaterial = Ref<OrvexEngine::Material>(VertexColorMaterial());
    zorpTextMesh* label = m_World->NewObject("Label")->AddComponent<zorpTextMesh>();
    label->set_Font(font);
    label->set_Anchor(4);
    // One glyph far larger than the view, around its middle: the middle anchor
    // puts the glyph's box at (-40, -40) to (0, 0).
    label->set_Scale(Vector3(40.0f, 40.0f, 1.0f));
    label->get_transform()->set_position(Vector3(20.0f, 20.0f, 0.0f));
    label->set_Color(Color(1.0f, 0.0f, 0.0f, 1.0f));
    label->set_Text(String::Empty());
    zorpTextMesh::CommitAll();

    Render(camera, target);
    EXPECT_EQ(Middle(target), (std::vector<uint8_t>{0, 0, 128})) << "no text yet";

    label->set_Text(String::FromUtf8("a"));
    ASSERT_NE(label->dirtyFlags, sprite_kit::zorpTextUpdateFlags::DirtyNone) << "set, not yet committed";
    EXPECT_EQ(Render(camera, target), 1u);
    EXPECT_EQ(label->dirtyFlags, sprite_kit::zorpTextUpdateFlags::DirtyNone);
    EXPECT_EQ(Middle(target), (std::vector<uint8_t>{255, 0, 0})) << "the glyph, drawn in the same frame";
}
} // namespace
