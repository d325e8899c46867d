/*
 * Draws lines through the engine's culling and render loop into an off-screen texture and reads
 * the pixels back, so tests can check what reaches the screen. SetUp makes the started device
 * current and opens a frame; TearDown closes it and releases everything before the device stops.
 * In between, a test takes a material from LineMaterial and a texture from Target, then calls
 * Render and ReadBack. Target has to come first, as ReadBack relies on the size it stores.
 */
#include "scripts/Lines/tests/LinePixelRig.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCulling.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderBufferManager.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Mono/Scripting/ScriptingWrappers.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Objects/BaseClasses/GameObjectUtility.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Gfx/PropertySheet/ShaderPropertySheet.h"
#include "Runtime/Shaders/Shader/Shader.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"
#include "Testing/GpuProgramBlobWriter.h"
#include "Testing/Graphics/ShaderFixtureWriter.h"
#include "scripts/Lines/LineConstants.h"

#include <vector>

namespace line_test
{
// The storage is replaced, not resized: both renderbuffers are deleted and made again, while the
// framebuffer object stays and only gets new attachments.
void DeviceOwner::ResizeScreen(int width, int height)
{
    CallLayerGLES& gl = m_Device->callLayer();
    gl.DeleteRenderbuffer(m_Color.renderbuffer);
    gl.DeleteRenderbuffer(m_Depth.renderbuffer);
    m_Color = RenderSurfaceGLES{};
    m_Color.width = width;
    m_Color.height = height;
    m_Color.samples = 1;
    m_Color.colorSurface = 1;
    CreateColorSurfaceStorage(gl, m_Color, 3);
    m_Depth = RenderSurfaceGLES{};
    m_Depth.width = width;
    m_Depth.height = height;
    m_Depth.samples = 1;
    CreateDepthSurfaceStorage(gl, m_Depth, gl.translate()->depthFormatRow(1));
    gl.BindFramebuffer(0, m_Screen);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_Color.renderbuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, m_Depth.renderbuffer);
    // The device has to be given the new surfaces, because the old renderbuffers no longer exist.
    m_Device->UseBackBufferFramebuffer(m_Color, m_Depth, m_Screen);
    m_Device->SetViewport(RectInt{0, 0, width, height});
}

void LinePixelTest::SetUp()
{
    LineKitTest::SetUp();
    m_Owner.Start();
    // Without a device the graphics part is skipped, and TearDown makes the same check so that it
    // undoes only what was done.
    if (m_Owner.Device() == nullptr)
        return;
    SetGfxDevice(m_Owner.Device());
    RenderTexture::InitializeSurfaceMap();
    InitializeRenderBufferManager();
    m_Owner.Device()->BeginFrame();
}

void LinePixelTest::TearDown()
{
    if (m_Owner.Device() != nullptr)
    {
        m_Owner.Device()->EndFrame();
        // The target is about to be destroyed, so it must not stay the active one.
        RenderTexture::SetActive(nullptr);
        // The meshes release their buffers while the device is there.
        DestroyLines();
        if (m_Target != nullptr)
            DestroyObjectImmediate(m_Target, 0);
        CleanupRenderBufferManager();
        // The material was created from the shader, so it goes first.
        if (m_Material != nullptr)
            DestroyObjectImmediate(m_Material, 0);
        if (m_Shader != nullptr)
            DestroyObjectImmediate(m_Shader, 0);
        ProcessPendingShaderChanges();
        CleanupShaderGlobals();
        RenderTexture::CleanupSurfaceMap();
        SetGfxDevice(nullptr);
    }
    m_Owner.Stop();
    LineKitTest::TearDown();
}

OrvexEngine::Material* LinePixelTest::LineMaterial()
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
    // The caller gets the scripting wrapper, while the native material stays in m_Material for
    // TearDown to destroy.
    return reinterpret_cast<OrvexEngine::Material*>(ScriptingWrapperFor(m_Material));
}

RenderTexture& LinePixelTest::Target(int width, int height)
{
    m_TargetWidth = width;
    m_TargetHeight = height;
    m_Target = static_cast<RenderTexture*>(
        ProduceObject(RenderTexture::kClassID, 0, kMemBaseObject, kCreationModeRegister));
    m_Target->Reset();
    m_Target->AwakeAfterLoad(4);
    // Size and depth format have to be set before Create, which allocates the surfaces from them.
    m_Target->SetWidth(width);
    m_Target->SetHeight(height);
    m_Target->SetDepthFormat(kDepthFormat24);
    EXPECT_TRUE(m_Target->Create());
    return *m_Target;
}

size_t LinePixelTest::Render(::Camera& camera, RenderTexture& target)
{
    CullResults results;
    CameraCull(camera, CameraCullingParameters(camera, kCullFlagExplicit), results);
    camera.SetCurrentRenderTarget(&target);
    RenderTexture::SetActive(&target);
    camera.SetupRender(GlobalPassContext(), camera.GetMatricesSnapshot(), 0);
    camera.SetCurrentRenderTarget(&target);
    DoRenderLoop(*camera.GetRenderLoop(), Camera::kRenderPathForward, results,
                 &camera.GetShadowTextureCache(), 0);
    // The count of visible nodes lets a test tell a line that was culled from one that was drawn
    // but left no pixels.
    return results.visibleNodes.size();
}

std::vector<uint8_t> LinePixelTest::ReadBack(RenderTexture& target)
{
    RenderTexture::SetActive(&target);
    // Four bytes per pixel. The cast comes first, so the product is computed in size_t and not in
    // int.
    std::vector<uint8_t> pixels(size_t(m_TargetWidth) * m_TargetHeight * 4);
    EXPECT_TRUE(Device().CaptureScreenshot(0, 0, m_TargetWidth, m_TargetHeight, pixels.data()));
    return pixels;
}
} // namespace line_test
