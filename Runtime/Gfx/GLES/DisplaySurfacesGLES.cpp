/*
 * Wraps textures and renderbuffers that the display owns as render surfaces of the device, and
 * remembers which framebuffer renders each colour surface. Two process-wide tables tie it
 * together: the set of display framebuffers, and a map from colour surface to framebuffer. A
 * surface is wrapped or made a dummy first, then registered with its framebuffer; blits and the
 * back buffer switch find the framebuffer through that map. Destroying a surface drops only its
 * map entry, while forgetting a framebuffer clears it from both tables and from the render target
 * state.
 */
#include "Runtime/Gfx/GLES/DisplaySurfacesGLES.h"

#include <GLES3/gl3.h>
#include <iterator>
#include <map>
#include <set>

#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"

namespace
{
constexpr uint32_t kGLDepth24Stencil8 = 0x88F0;
constexpr int kRenderTextureARGB32 = 0;
constexpr int kDepthFormat16 = 1;
constexpr int kDepthFormat24Stencil = 2;

// Framebuffers the displays made (and delete themselves), by the colour
// surface they render.
std::set<uint32_t>& DisplayFramebuffers()
{
    // Built on first use, so no other static initialiser can reach it too early; the map below
    // works the same way.
    static std::set<uint32_t> framebuffers;
    return framebuffers;
}
std::map<const RenderSurfaceBase*, uint32_t>& FramebufferOfSurface()
{
    static std::map<const RenderSurfaceBase*, uint32_t> framebuffers;
    return framebuffers;
}

// Handed to ReleaseExternalSurface as a predicate, so that it can tell the framebuffers the
// display deletes itself from others.
bool IsDisplayFramebuffer(uint32_t framebuffer)
{
    return DisplayFramebuffers().count(framebuffer) != 0;
}
} // namespace

GfxDeviceGLES* GetDisplayDeviceGLES()
{
    if (!IsGfxDevice())
        return nullptr;
    // The cast gives null when the real device is of another class, so callers need only one null
    // check.
    return dynamic_cast<GfxDeviceGLES*>(&GetRealGfxDevice());
}

// Reuses `existing` when given, so pointers to that surface stay good across a change of its
// texture or size. A nonzero `texture` makes it a texture surface; otherwise the renderbuffer
// alone backs it.
RenderSurfaceBase* GfxDeviceGLES::WrapDisplaySurface(RenderSurfaceBase* existing, bool color,
                                                     uint32_t texture, uint32_t renderbuffer, uint32_t format,
                                                     const DisplaySurfaceDesc& desc)
{
    RenderSurfaceGLES* surface =
        static_cast<RenderSurfaceGLES*>(existing != nullptr ? existing : AllocRenderSurface(color));
    // A surface that turns from texture to renderbuffer loses its old record here. With textureID
    // 7 and texture 0, record 7 is removed and the description goes on with textureID 0.
    if (existing != nullptr && surface->textureID != 0 && texture == 0)
        RemoveTextureRecordGLES(surface->textureID);
    SurfaceDescriptionGLES description;
    description.textureID = surface->textureID;
    if (texture != 0)
    {
        // textureID is the engine's id and `texture` the GL name. An id the surface already has is
        // kept and registered again for the new GL texture, so users of the id follow the change.
        if (description.textureID == 0)
            description.textureID = CreateTextureID();
        RegisterExternalTextureGLES(description.textureID, texture);
    }
    else
        description.textureID = 0;
    description.width = desc.width;
    description.height = desc.height;
    description.samples = desc.samples;
    description.color = color;
    description.renderbuffer = renderbuffer;
    // The GL format counts for depth surfaces only: 0x88F0 selects the stencil format, and every
    // other value falls to kDepthFormat16.
    description.format = color ? kRenderTextureARGB32
                               : (format == kGLDepth24Stencil8 ? kDepthFormat24Stencil : kDepthFormat16);
    WrapExternalSurfaceGLES(*surface, description);
    surface->depth = desc.depth;
    surface->hasStencil = !color && format == kGLDepth24Stencil8;
    surface->backBuffer = 0;
    return surface;
}

// Gives a surface the right size and sample count with no texture or renderbuffer behind it;
// kSurfaceNoStorage marks it so. A texture record from an earlier wrap is removed first.
RenderSurfaceBase* GfxDeviceGLES::UpdateDummyDisplaySurface(RenderSurfaceBase* existing, bool color,
                                                            const DisplaySurfaceDesc& desc)
{
    RenderSurfaceGLES* surface =
        static_cast<RenderSurfaceGLES*>(existing != nullptr ? existing : AllocRenderSurface(color));
    if (surface->textureID != 0)
        RemoveTextureRecordGLES(surface->textureID);
    SurfaceDescriptionGLES description;
    description.flags = kSurfaceNoStorage;
    description.width = desc.width;
    description.height = desc.height;
    description.samples = desc.samples;
    description.color = color;
    WrapExternalSurfaceGLES(*surface, description);
    surface->depth = desc.depth;
    surface->backBuffer = 0;
    return surface;
}

// Null is ignored. The surface is freed last, because the steps before it still read it or use its
// address as a key.
void GfxDeviceGLES::DestroyDisplaySurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    RenderSurfaceGLES* gles = static_cast<RenderSurfaceGLES*>(surface);
    if (RenderTargetStateGLES* targets = renderTargetState())
        targets->ReleaseExternalSurface(gles, &IsDisplayFramebuffer);
    if (gles->textureID != 0)
        RemoveTextureRecordGLES(gles->textureID);
    // A later surface could be allocated at the same address and would otherwise inherit this
    // framebuffer. The framebuffer itself stays in the set until it is forgotten.
    FramebufferOfSurface().erase(surface);
    DeallocRenderSurface(surface);
}

// Needs a colour surface, which is the map's key; depth may be null. Registering the same colour
// surface again replaces its framebuffer in the map.
void GfxDeviceGLES::RegisterDisplayFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth,
                                               uint32_t framebuffer)
{
    RenderTargetStateGLES* targets = renderTargetState();
    if (targets == nullptr || color == nullptr)
        return;
    RenderTargetSetGLES set;
    set.colorCount = 1;
    set.color[0] = static_cast<RenderSurfaceGLES*>(color);
    set.depth = static_cast<RenderSurfaceGLES*>(depth);
    targets->RegisterFramebuffer(set, framebuffer);
    DisplayFramebuffers().insert(framebuffer);
    FramebufferOfSurface()[color] = framebuffer;
}

void ForgetDisplayFramebufferGLES(uint32_t framebuffer)
{
    DisplayFramebuffers().erase(framebuffer);
    // Several colour surfaces may share one framebuffer, so the whole map is walked; erase returns
    // the next iterator, which keeps the loop valid.
    for (auto it = FramebufferOfSurface().begin(); it != FramebufferOfSurface().end();)
        it = it->second == framebuffer ? FramebufferOfSurface().erase(it) : std::next(it);
    if (GfxDeviceGLES* device = GetDisplayDeviceGLES())
        if (RenderTargetStateGLES* targets = device->renderTargetState())
            targets->ForgetFramebuffer(framebuffer);
}

void GfxDeviceGLES::BindDisplayFramebuffer(int kind, uint32_t framebuffer)
{
    // Slot 0 is the draw binding and slot 1 the read binding; every nonzero kind goes to slot 1.
    m_GL.BindFramebuffer(kind == 0 ? 0 : 1, framebuffer);
}

// Scales the whole source over the whole colour surface. A colour surface with no registered
// framebuffer is skipped silently, and the depth surface is not used.
void GfxDeviceGLES::BlitToDisplaySurface(RenderSurfaceBase* source, RenderSurfaceBase* color,
                                         RenderSurfaceBase*)
{
    if (source == nullptr || color == nullptr)
        return;
    auto found = FramebufferOfSurface().find(color);
    if (found == FramebufferOfSurface().end())
        return;
    RenderTargetStateGLES* targets = renderTargetState();
    if (targets == nullptr)
        return;
    const uint32_t from = targets->GetFramebufferForColorSurface(static_cast<RenderSurfaceGLES*>(source));
    const RectIntGLES sourceRect{0, 0, source->width, source->height};
    const RectIntGLES destinationRect{0, 0, color->width, color->height};
    // Read attachment 3: colour attachment 0 (0 would be none).
    constexpr int kReadColorAttachment0 = 3;
    m_GL.BlitFramebuffer(from, kReadColorAttachment0, found->second, 0, sourceRect, destinationRect, 0);
    // The blit went straight to the call layer, so the render target state must not rely on what
    // it last applied.
    targets->ForgetAppliedState();
}

void UseDisplayBackBufferGLES(GfxDeviceGLES& device, RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (color == nullptr || depth == nullptr)
        return;
    auto found = FramebufferOfSurface().find(color);
    // An unregistered colour surface falls back to framebuffer 0, the default framebuffer of the
    // context.
    const uint32_t framebuffer = found != FramebufferOfSurface().end() ? found->second : 0;
    device.UseBackBufferFramebuffer(*static_cast<RenderSurfaceGLES*>(color),
                                    *static_cast<RenderSurfaceGLES*>(depth), framebuffer);
}

bool HasExtensionGLES(GfxDeviceGLES& device, const char* name)
{
    return name != nullptr && device.callLayer().HasExtension(name);
}
