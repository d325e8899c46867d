// Render-target selection from script buffers, the graphics helpers (clear,
// unit quad, surface activation, per-stage parameter blocks) and the
// lower-resolution blit texture.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Shaders/GraphicsHelper/GraphicsHelper.h"
#include "Runtime/Textures/LowerResBlit/LowerResBlitTexture.h"
#include "Runtime/Textures/RenderTexture/RenderTargetSelection.h"
#include "Runtime/Textures/tests/RenderTextureTestSupport.h"
#include "Testing/LogCapture.h"

namespace
{
// Checks how render targets are chosen and set up by reading what the recording device kept:
// lastSetup for bindings, the call list for clears, quads and texture removal. The selection tests
// make a texture, wrap its surfaces as RenderBuffer pairs of instance ID and surface, pass them on
// and then look at the device. The helper and blit texture tests call their functions directly and
// need no texture from Make. Capabilities, device and surface map come from the base fixture,
// which sets them up again around each test, so a test may switch a capability and leave it
// switched.
class RenderTargetSelectionTest : public RenderTextureTest
{
protected:
    // Create has to come first, because the surface read on the next line exists only after it.
    // The check is an EXPECT since ASSERT returns without a value, which does not compile in a
    // function that returns one.
    RenderBuffer ColorOf(RenderTexture& texture)
    {
        EXPECT_TRUE(texture.Create());
        return RenderBuffer{texture.GetInstanceID(), texture.GetColorSurface()};
    }
    RenderBuffer DepthOf(RenderTexture& texture)
    {
        EXPECT_TRUE(texture.Create());
        return RenderBuffer{texture.GetInstanceID(), texture.GetDepthSurface()};
    }
    // Instance ID 0 is what marks a buffer as coming from the screen; a render texture's buffer
    // carries the texture's own ID.
    RenderBuffer ScreenColor() { return RenderBuffer{0, BackColor()}; }
    RenderBuffer ScreenDepth() { return RenderBuffer{0, BackDepth()}; }
};

TEST_F(RenderTargetSelectionTest, ArgumentChecksNameTheFirstFault)
{
    RenderTexture& texture = Make(64, 64);
    const RenderBuffer color = ColorOf(texture);
    const RenderBuffer depth = DepthOf(texture);
    const RenderBuffer none{};
    const RenderBuffer mixed[] = {color, ScreenColor()};
    const RenderBuffer screenColor = ScreenColor();
    const RenderBuffer screenDepth = ScreenDepth();
    // A null message marks arguments that must pass: both buffers from the texture, or both from
    // the screen. The row with two colors also pairs a screen color with a texture depth, yet the
    // mixing message is expected, so that check has to win over the screen and texture mismatch.
    const struct
    {
        int count;
        const RenderBuffer* colors;
        const RenderBuffer* depth;
        const char* message;
    } cases[] = {
        {0, &color, &depth, "Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array."},
        {1, &color, &none, "Graphics.SetRenderTarget called with bad depth RenderBuffer."},
        {1, &color, nullptr, "Graphics.SetRenderTarget called with bad depth RenderBuffer."},
        {1, &none, &depth, "Graphics.SetRenderTarget called with bad color RenderBuffer."},
        {1, nullptr, &depth, "Graphics.SetRenderTarget called with bad color RenderBuffer."},
        {2, mixed, &depth,
         "Graphics.SetRenderTarget called with the color RenderBuffer array having both from-RT and from-Screen "
         "RenderBuffers."},
        {1, &screenColor, &depth,
         "Graphics.SetRenderTarget called with color RenderBuffer from screen and depth RenderBuffer from "
         "RenderTexture"},
        {1, &color, &screenDepth,
         "Graphics.SetRenderTarget called with depth RenderBuffer from screen and color RenderBuffer from "
         "RenderTexture"},
        {1, &color, &depth, nullptr},
        {1, &screenColor, &screenDepth, nullptr},
    };
    for (const auto& c : cases)
    {
        const char* message = CheckSetRenderTargetArguments(c.count, c.colors, c.depth);
        if (c.message == nullptr)
        {
            EXPECT_EQ(nullptr, message);
        }
        else
        {
            EXPECT_STREQ(c.message, message);
        }
    }
}

TEST_F(RenderTargetSelectionTest, BuffersBindTheirTextureAndHandOverTheirActions)
{
    RenderTexture& texture = Make(64, 32);
    RenderBuffer color = ColorOf(texture);
    RenderBuffer depth = DepthOf(texture);
    // Color load and store get different values, so swapping them would show, and all three differ
    // from the 0 they must return to.
    color.surface->loadAction = 1;
    color.surface->storeAction = 2;
    depth.surface->storeAction = 1;
    SetRenderTargetFromRenderBuffers(1, &color, depth, 0, -1);
    EXPECT_EQ(&texture, RenderTexture::GetActive());
    EXPECT_EQ(1, device.lastSetup.colorLoadAction[0]);
    EXPECT_EQ(2, device.lastSetup.colorStoreAction[0]);
    EXPECT_EQ(1, device.lastSetup.depthStoreAction);
    // Actions count for one binding: they move into the setup and the surface goes back to 0.
    // Without the reset, the next binding of the same surface would repeat them.
    EXPECT_EQ(0, color.surface->loadAction);
    EXPECT_EQ(0, color.surface->storeAction);
    EXPECT_EQ(0, depth.surface->storeAction);
}

TEST_F(RenderTargetSelectionTest, ScreenBuffersUnknownTexturesAndMissingSupportBindTheBackBuffer)
{
    RenderTexture& texture = Make(64, 32);
    const RenderBuffer color = ColorOf(texture);
    const RenderBuffer depth = DepthOf(texture);
    const RenderBuffer screenColor = ScreenColor();
    // The surface is real but the ID belongs to no texture. The back buffer is expected, so the
    // choice follows the ID and not the surface pointer.
    const RenderBuffer unknown{12345, color.surface};

    SetRenderTargetFromRenderBuffers(1, &screenColor, ScreenDepth(), 0, -1);
    EXPECT_EQ(BackColor(), device.lastSetup.color[0]);
    SetRenderTargetFromRenderBuffers(1, &unknown, depth, 0, -1);
    EXPECT_EQ(BackColor(), device.lastSetup.color[0]);

    // Switched off only here, because ColorOf and DepthOf need Create to succeed and it fails
    // without render texture support.
    GetGraphicsCaps().renderTextures = false;
    SetRenderTargetFromRenderBuffers(1, &color, depth, 0, -1);
    EXPECT_EQ(BackColor(), device.lastSetup.color[0]);
    EXPECT_EQ(nullptr, RenderTexture::GetActive());
}

TEST_F(RenderTargetSelectionTest, ClearUsesTheDeviceForTheWholeSurfaceOnly)
{
    // With this off, the device clear may be used only when the viewport covers the whole surface.
    // Activation sets the viewport to 64 x 32, which qualifies; 63 x 32 is one column short and
    // does not.
    GetGraphicsCaps().viewportClears = false;
    RenderTexture& texture = Make(64, 32);
    ASSERT_TRUE(RenderTexture::SetActive(&texture));
    device.ClearCalls();
    GraphicsHelper::Clear(7, ColorRGBA(1, 0, 0, 1), 1.0f, 0, nullptr);
    EXPECT_EQ(1, device.CountCalls("Clear"));

    // A partial viewport needs the clear shader's quad; without the shader
    // nothing is drawn and the device clear is not used.
    device.SetViewport(RectInt{0, 0, 63, 32});
    device.ClearCalls();
    GraphicsHelper::Clear(7, ColorRGBA(1, 0, 0, 1), 1.0f, 0, nullptr);
    EXPECT_EQ(0, device.CountCalls("Clear"));
    EXPECT_EQ(0, device.CountCalls("ImmediateBegin"));

    // The same 63 x 32 viewport now goes to the device clear. The call list still holds no "Clear"
    // from the step before, so the count of 1 is this call alone.
    GetGraphicsCaps().viewportClears = true;
    GraphicsHelper::Clear(7, ColorRGBA(1, 0, 0, 1), 1.0f, 0, nullptr);
    EXPECT_EQ(1, device.CountCalls("Clear"));
}

TEST_F(RenderTargetSelectionTest, DrawQuadFlipsTheTextureCoordinates)
{
    // The device records coordinates in thousandths, so 1000 stands for 1.0. With the flip, V runs
    // from 1000 at the bottom vertices to 0 at the top ones; without it, from 0 to 1000.
    const struct
    {
        bool flip;
        int64_t firstV;
        int64_t secondV;
    } cases[] = {{true, 1000, 0}, {false, 0, 1000}};
    for (const auto& c : cases)
    {
        // Each round starts with an empty list, otherwise the second round would find eight
        // coordinates and two ends.
        device.ClearCalls();
        GraphicsHelper::DrawQuad(device, nullptr, c.flip, 0.5f, 1.0f);
        std::vector<RecordingGfxDevice::Call> coords;
        for (const RecordingGfxDevice::Call& call : device.Calls())
        {
            if (call.name == "ImmediateTexCoordAll")
                coords.push_back(call);
        }
        ASSERT_EQ(4u, coords.size());
        // Vertex (0, 0) first, then (0, 1), (1, 1), (1, 0).
        EXPECT_EQ(0, coords[0].a);
        EXPECT_EQ(c.firstV, coords[0].b);
        EXPECT_EQ(c.secondV, coords[1].b);
        // The right edge takes the width argument: 0.5 is recorded as 500, while V still spans the
        // full height.
        EXPECT_EQ(500, coords[2].a);
        EXPECT_EQ(c.secondV, coords[2].b);
        EXPECT_EQ(c.firstV, coords[3].b);
        EXPECT_EQ(1, device.CountCalls("ImmediateEnd"));
    }
}

TEST_F(RenderTargetSelectionTest, HelperSetRenderTargetsConsumesTheActions)
{
    // Zeroed records on the stack are enough, since the test only follows the pointers and actions
    // into the setup and needs no real surface behind them.
    RenderSurfaceBase color{};
    RenderSurfaceBase depth{};
    color.colorSurface = 1;
    color.loadAction = 2;
    color.storeAction = 1;
    depth.loadAction = 1;
    RenderSurfaceBase* colors[] = {&color};
    // Mip level 3, face 2 and flags 0x10 all differ, so arguments passed on in the wrong order
    // would show in the setup.
    GraphicsHelper::SetRenderTargets(device, 1, colors, &depth, 3, 2, 0x10);
    EXPECT_EQ(&color, device.lastSetup.color[0]);
    EXPECT_EQ(2, device.lastSetup.colorLoadAction[0]);
    EXPECT_EQ(1, device.lastSetup.colorStoreAction[0]);
    EXPECT_EQ(1, device.lastSetup.depthLoadAction);
    EXPECT_EQ(3, device.lastSetup.mipLevel);
    EXPECT_EQ(2, device.lastSetup.cubemapFace);
    EXPECT_EQ(0x10u, device.lastSetup.flags);
    EXPECT_EQ(0, color.loadAction);
    EXPECT_EQ(0, color.storeAction);
    EXPECT_EQ(0, depth.loadAction);
}

TEST_F(RenderTargetSelectionTest, StagesWithoutProgramsGetNoParameters)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    // These three arrays start uninitialized. The null checks below can be relied on only if the
    // call writes an entry for every stage, including stages that have no program.
    const GpuProgram* programs[kShaderStageCount];
    const GpuProgramParamTable* params[kShaderStageCount];
    const uint8_t* values[kShaderStageCount];
    Tintforge::SubProgram* stages[kShaderStageCount] = {};
    GraphicsHelper::PrepareShaderParameters(buffer, programs, params, values, stages, nullptr, nullptr);
    for (int stage = 0; stage < kShaderStageCount; ++stage)
    {
        EXPECT_EQ(nullptr, programs[stage]);
        EXPECT_EQ(nullptr, params[stage]);
        EXPECT_EQ(nullptr, values[stage]);
    }
    EXPECT_TRUE(buffer.empty());
}

TEST_F(RenderTargetSelectionTest, LowerResBlitTextureLeavesTheDeviceTextureAlive)
{
    // The map must exist before a native texture is registered, and Cleanup comes last because the
    // lookup after the destruction still needs it.
    TextureIdMap::Initialize();
    LowerResBlitTexture* texture = LowerResBlitTexture::Create();
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(Texture::kClassID, texture->GetClassID());
    EXPECT_EQ(61, texture->GetHideFlags());
    texture->SetSize(320, 240, true);
    EXPECT_EQ(320, texture->GetDataWidth());
    // The texel height is negative here: -1 / 240 for a height of 240.
    EXPECT_FLOAT_EQ(-1.0f / 240.0f, texture->GetTexelSizeY());
    // Only the address of this variable matters; it serves as a unique native handle to compare
    // with.
    int nativeTexture = 0;
    device.RegisterNativeTexture(texture->GetTextureID(), &nativeTexture, kTexDim2D);
    // The ID is copied now because the texture object is gone when the last lookup needs it.
    const TextureID id = texture->GetTextureID();
    ASSERT_EQ(&nativeTexture, TextureIdMap::QueryNativeTexture(id));
    device.ClearCalls();
    DestroyAndFreeObject(texture);
    // The device frees its own record of the ID; the texture stays.
    EXPECT_EQ(1, device.CountCalls("UnregisterNativeTexture"));
    EXPECT_EQ(0, device.CountCalls("DeleteTexture"));
    EXPECT_EQ(nullptr, TextureIdMap::QueryNativeTexture(id));
    TextureIdMap::Cleanup();
}
} // namespace
