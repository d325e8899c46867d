/*
 * Turns the colour and depth buffers a script names into a render target selection.
 * CheckSetRenderTargetArguments judges the arguments without changing anything, and
 * ValidateSetRenderTargetArguments raises what it finds. SetRenderTargetFromRenderBuffers moves
 * the pending load and store actions off the surfaces and hands them to SetRenderTargetsImpl,
 * which looks up the render textures and either fills a RenderTargetSetup or falls back to the
 * back buffer. The selecting functions do not run the check themselves, so script arguments have
 * to be validated before they are called.
 */
#include "Runtime/Textures/RenderTexture/RenderTargetSelection.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Gfx/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"
#include "Runtime/Mono/Scripting/ScriptingRuntime.h"
#include "Runtime/Objects/BaseClasses/ClassRegistry.h"
#include "Runtime/Textures/RenderTexture/RenderTexture.h"

namespace
{
// The render texture of an instance ID (loaded on demand); null otherwise.
RenderTexture* FindRenderTexture(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = DereferenceInstanceID(instanceID);
    // An instance ID can belong to another kind of object, so the class is tested before the
    // static_cast, which checks nothing at run time.
    if (object == nullptr || !IsDerivedFrom(object->GetClassID(), RenderTexture::kClassID))
        return nullptr;
    return static_cast<RenderTexture*>(object);
}
} // namespace

const char* CheckSetRenderTargetArguments(int colorCount, const RenderBuffer* colors,
                                          const RenderBuffer* depth)
{
    if (colorCount <= 0)
        return "Graphics.SetRenderTarget called with empty (or null) color RenderBuffer array.";
    // Tested ahead of the loop, which reads depth->surface on each pass without testing it again.
    if (depth == nullptr || depth->surface == nullptr)
        return "Graphics.SetRenderTarget called with bad depth RenderBuffer.";
    const int count = std::min(colorCount, static_cast<int>(kMaxColorRenderTargets));
    for (int i = 0; i < count; ++i)
    {
        if (colors == nullptr || colors[i].surface == nullptr)
            return "Graphics.SetRenderTarget called with bad color RenderBuffer.";
        const bool screen = colors[i].surface->backBuffer != 0;
        // Slot 0 is the reference for the others. Its own pass compares it with itself, after the
        // null test above, so later passes can read colors[0].surface directly.
        if (screen != (colors[0].surface->backBuffer != 0))
            return "Graphics.SetRenderTarget called with the color RenderBuffer array having both from-RT and "
                   "from-Screen RenderBuffers.";
        if (screen != (depth->surface->backBuffer != 0))
            return screen ? "Graphics.SetRenderTarget called with color RenderBuffer from screen and depth "
                            "RenderBuffer from RenderTexture"
                          : "Graphics.SetRenderTarget called with depth RenderBuffer from screen and color "
                            "RenderBuffer from RenderTexture";
    }
    return nullptr;
}

void ValidateSetRenderTargetArguments(int colorCount, const RenderBuffer* colors, const RenderBuffer* depth)
{
    if (const char* message = CheckSetRenderTargetArguments(colorCount, colors, depth))
        RaiseArgumentException("%s", message);
}

void SetRenderTargetFromRenderBuffers(int colorCount, const RenderBuffer* colors, const RenderBuffer& depth,
                                      int mipLevel, int cubemapFace)
{
    uint8_t colorLoad[kMaxColorRenderTargets] = {};
    uint8_t colorStore[kMaxColorRenderTargets] = {};
    const int count = std::clamp(colorCount, 0, static_cast<int>(kMaxColorRenderTargets));
    for (int i = 0; i < count; ++i)
    {
        RenderSurfaceBase* surface = colors[i].surface;
        if (surface == nullptr)
            continue;
        // The actions count for one selection only. A surface listed in two slots gives them to
        // the first slot, and the second reads the zeros written below.
        colorLoad[i] = surface->loadAction;
        colorStore[i] = surface->storeAction;
        surface->loadAction = 0;
        surface->storeAction = 0;
    }
    uint8_t depthLoad = 0;
    uint8_t depthStore = 0;
    if (depth.surface != nullptr)
    {
        depthLoad = depth.surface->loadAction;
        depthStore = depth.surface->storeAction;
        depth.surface->loadAction = 0;
        depth.surface->storeAction = 0;
    }
    SetRenderTargetsImpl(count, colors, depth, mipLevel, cubemapFace, colorLoad, colorStore, depthLoad,
                         depthStore);
}

void SetRenderTargetsImpl(int colorCount, const RenderBuffer* colors, const RenderBuffer& depth, int mipLevel,
                          int cubemapFace, const uint8_t* colorLoadActions, const uint8_t* colorStoreActions,
                          uint8_t depthLoadAction, uint8_t depthStoreAction)
{
    // Without render texture support the count becomes 0, which leads to the back buffer branch
    // below.
    const int count = GetGraphicsCaps().renderTextures
                          ? std::clamp(colorCount, 0, static_cast<int>(kMaxColorRenderTargets))
                          : 0;
    RenderTexture* textures[kMaxColorRenderTargets] = {};
    for (int i = 0; i < count; ++i)
        textures[i] = FindRenderTexture(colors[i].instanceID);
    // Slot 0 alone decides between render textures and the back buffer; a later slot whose texture
    // was not found does not stop the selection.
    if (count == 0 || textures[0] == nullptr || colors[0].surface == nullptr || colors[0].surface->backBuffer)
    {
        RenderTexture::SetActive(nullptr, 0, -1, 0);
        return;
    }
    RenderTargetSetup setup;
    // Zeroes the slots past count and the flags, which are not assigned below.
    std::memset(&setup, 0, sizeof(setup));
    for (int i = 0; i < count; ++i)
    {
        setup.color[i] = colors[i].surface;
        setup.colorLoadAction[i] = colorLoadActions[i];
        setup.colorStoreAction[i] = colorStoreActions[i];
    }
    setup.depth = depth.surface;
    setup.depthLoadAction = depthLoadAction;
    setup.depthStoreAction = depthStoreAction;
    setup.colorCount = count;
    setup.mipLevel = mipLevel;
    setup.cubemapFace = cubemapFace;
    // A refusal, as for a 3D texture, is dropped here and leaves the previous target active.
    ApplyRenderTargetSetup(setup, textures);
}
