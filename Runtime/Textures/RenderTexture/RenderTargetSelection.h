#pragma once

#include <cstdint>

struct RenderSurfaceBase;

// The colour or depth buffer that scripts hand to Graphics.SetRenderTarget:
// the render texture's instance ID and one of its surfaces (or a screen
// surface, whose back-buffer flag is set).
struct RenderBuffer
{
    int32_t instanceID = 0;
    RenderSurfaceBase* surface = nullptr;
};

// The message of the first fault in the arguments, or null when they can be
// used. At most eight colour buffers are looked at.
const char* CheckSetRenderTargetArguments(int colorCount, const RenderBuffer* colors,
                                          const RenderBuffer* depth);
// Raises the script argument exception with that message; returns normally
// when the arguments are good. Only for calls entered from scripts.
void ValidateSetRenderTargetArguments(int colorCount, const RenderBuffer* colors, const RenderBuffer* depth);

// Takes the surfaces' pending load and store actions (clearing them on the
// surfaces) and selects the targets with them.
void SetRenderTargetFromRenderBuffers(int colorCount, const RenderBuffer* colors, const RenderBuffer& depth,
                                      int mipLevel, int cubemapFace);
// Makes the render textures behind the buffers the active target, or the back
// buffer when they are the screen's, missing, or render textures are not
// supported. Never fails.
void SetRenderTargetsImpl(int colorCount, const RenderBuffer* colors, const RenderBuffer& depth, int mipLevel,
                          int cubemapFace, const uint8_t* colorLoadActions, const uint8_t* colorStoreActions,
                          uint8_t depthLoadAction, uint8_t depthStoreAction);
