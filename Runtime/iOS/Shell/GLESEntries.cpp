/*
 * Draws a display target scaled onto the screen with the GL device. One blit state is shared by
 * all calls: GetGLESBlitState creates its program on first use, and ReleaseGLESBlitState or
 * ClearGLESBlitState drops it, after which the next blit makes a new one. The blit lends the
 * source's GL texture to the screen manager's blit texture, sets the screen as target, clears it
 * and draws.
 */
#include "Runtime/iOS/Shell/GLESEntries.h"

#include <cstdint>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Math/ColorRGBA.h"
#include "Runtime/Gfx/GLES/DisplaySurfacesGLES.h"
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/RenderSurfaceGLES.h"
#include "Runtime/Player/Settings/ScreenManager.h"
#include "Runtime/Textures/LowerResBlit/LowerResBlitTexture.h"

namespace
{
GLESBlitState& BlitState()
{
    static GLESBlitState state;
    return state;
}
} // namespace

GLESBlitState* GetGLESBlitState()
{
    if (GetDisplayDeviceGLES() == nullptr)
        return nullptr;
    GLESBlitState& state = BlitState();
    if (!state.program.has_value())
        state.program.emplace();
    state.program->Build(BlitProgramGLES::kVariantOpaque, false);
    return &state;
}

void ReleaseGLESBlitState()
{
    GLESBlitState& state = BlitState();
    if (state.program.has_value())
        state.program->Release();
    state.program.reset();
}

void ClearGLESBlitState()
{
    // Unlike ReleaseGLESBlitState, drops the program without calling its Release first.
    BlitState().program.reset();
}

void BlitLowResolutionSurfaceGLES(RenderSurfaceBase* source, RenderSurfaceBase* systemColor,
                                  RenderSurfaceBase* systemDepth)
{
    GfxDeviceGLES* device = GetDisplayDeviceGLES();
    ScreenManager* screen = GetScreenManagerPtr();
    if (device == nullptr || screen == nullptr || source == nullptr || systemColor == nullptr)
        return;
    const uint32_t sourceTexture = GetTextureNameGLES(source->textureID);
    // Name 0 stands for no texture object in OpenGL, so there would be nothing to sample.
    if (sourceTexture == 0)
    {
        ErrorString("Lower-resolution blit: the source surface has no texture; nothing drawn");
        return;
    }
    GLESBlitState* state = GetGLESBlitState();
    if (state == nullptr)
        return;

    // The blit texture stands for the source's GL texture; its sampling
    // stays the texture's own.
    LowerResBlitTexture* blit = screen->GetLowerResBlitTexture();
    const TextureID texture = blit->GetTextureID();
    // The pointer argument carries the GL name itself, widened to pointer size; it is not an
    // address to read.
    device->RegisterNativeTexture(texture, reinterpret_cast<void*>(uintptr_t(sourceTexture)), kTexDim2D);
    blit->SetSize(source->width, source->height, false);

    RenderSurfaceSetup setup = {};
    setup.color[0] = systemColor;
    setup.depth = systemDepth;
    setup.colorCount = 1;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    // Set before the viewport and the clear, so that both apply to the screen's surfaces.
    device->SetRenderTargets(setup);
    // The whole screen, whatever the frame's last camera left.
    device->SetViewport(RectInt{0, 0, systemColor->width, systemColor->height});
    device->DisableScissor();
    device->Clear(kGfxClearColor, ColorRGBA(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);
    state->program->DrawFull(*device, texture);
}
