/*
 * Turns sets of render surfaces into GL framebuffers, caches them by what is attached, and tracks
 * for one context the wanted set, the applied set and the back buffer. Activating a set records
 * it, resets viewport and scissor and finds its framebuffer; the bind waits for ApplyPending,
 * which Clear calls before clearing. Load and store marks on the surfaces become invalidates or
 * clears around those switches. The sets hold raw surface pointers, so DestroySurface swaps a
 * dying surface out before deleting its GL objects. A context map owns one such state per GL
 * context and queues destroyed surfaces for the contexts that are not current.
 */
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"

#include <GLES3/gl32.h>
#include <GLES2/gl2ext.h>
#include <algorithm>
#include <cstring>
#include <tuple>

#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Gfx/GLES/CallLayerGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// As the framebuffer argument of SetupBackBuffer, asks for one from the cache instead of naming an
// existing one.
constexpr uint32_t kNone = 0xFFFFFFFFu;
// A context pointer with this value is not a real context: SetCurrentContext reads it as the first
// context registered, once there is one.
constexpr uintptr_t kMainContextMarker = 1;

bool SurfaceUses(const RenderSurfaceGLES* candidate, const RenderSurfaceGLES* surface)
{
    return candidate != nullptr && candidate == surface;
}

// A null surface matches nothing, so empty slots do not count as a use. The depth slot is compared
// even when the set has no colours.
bool SetUses(const RenderTargetSetGLES& set, const RenderSurfaceGLES* surface)
{
    for (int i = 0; i < set.colorCount && i < kMaxColorRenderTargets; ++i)
        if (SurfaceUses(set.color[i], surface))
            return true;
    return SurfaceUses(set.depth, surface);
}

// Stencil counts when the surface is flagged for it or when its format row is a packed
// depth-stencil one; either is enough for Clear to add the stencil bit.
bool SurfaceHasStencil(CallLayerGLES& gl, const RenderSurfaceGLES& surface)
{
    return surface.hasStencil != 0 || gl.translate()->IsDepthStencilFormat(surface.formatRow);
}
} // namespace

// Reduces a set to the values that tell framebuffers apart. Sets holding different surface objects
// with the same IDs, level and face give the same key and so share one framebuffer.
FramebufferKeyGLES FramebufferKeyGLES::FromSet(const RenderTargetSetGLES& set)
{
    FramebufferKeyGLES key;
    key.colorCount = std::clamp(set.colorCount, 0, int(kMaxColorRenderTargets));
    for (int i = 0; i < key.colorCount; ++i)
    {
        const RenderSurfaceGLES* surface = set.color[i];
        // An empty slot keeps its position with a zero entry, so colours in slots 0 and 2 do not
        // compare equal to colours in slots 0 and 1.
        if (surface == nullptr)
            continue;
        // This is the texture ID, not the GL texture name, so whatever is later passed to
        // UsesTexture has to be a texture ID too.
        key.color[i].texture = static_cast<uint32_t>(surface->textureID);
        key.color[i].renderbuffer = surface->renderbuffer;
    }
    // A lone colour surface without storage counts as no colour at all: {storageless colour, depth
    // D} and {no colour, depth D} both end with a colour count of 0 and find the same framebuffer.
    // With two or more colours the count stays as it is.
    if (key.colorCount == 1 && !SurfaceHasStorage(set.color[0]))
        key.colorCount = 0, key.color[0] = {};
    // Depth without storage is treated like missing depth, and the depth fields keep their initial
    // values.
    if (SurfaceHasStorage(set.depth))
    {
        key.hasDepth = true;
        key.depthTexture = static_cast<uint32_t>(set.depth->textureID);
        key.depthRenderbuffer = set.depth->renderbuffer;
        key.stencilRenderbuffer = set.depth->stencilRenderbuffer;
    }
    key.mipLevel = set.mipLevel;
    key.cubeFace = set.cubeFace;
    return key;
}

// Gives the framebuffer cache its strict ordering: the first field that differs decides. A field
// left out here would make two different framebuffers look like one entry; the same attachments at
// mip level 0 and 1, for instance, are told apart only by the level test near the end.
bool FramebufferKeyGLES::operator<(const FramebufferKeyGLES& other) const
{
    if (colorCount != other.colorCount)
        return colorCount < other.colorCount;
    for (int i = 0; i < colorCount; ++i)
    {
        if (color[i].texture != other.color[i].texture)
            return color[i].texture < other.color[i].texture;
        if (color[i].renderbuffer != other.color[i].renderbuffer)
            return color[i].renderbuffer < other.color[i].renderbuffer;
    }
    if (hasDepth != other.hasDepth)
        return hasDepth < other.hasDepth;
    // Both keys agree on hasDepth at this point, so the depth names are compared only when both
    // really have depth.
    if (hasDepth)
    {
        const auto mine = std::tie(depthRenderbuffer, depthTexture, stencilRenderbuffer);
        const auto theirs = std::tie(other.depthRenderbuffer, other.depthTexture, other.stencilRenderbuffer);
        if (mine != theirs)
            return mine < theirs;
    }
    if (mipLevel != other.mipLevel)
        return mipLevel < other.mipLevel;
    return cubeFace < other.cubeFace;
}

// Zero stands for no texture in a key, so it is rejected first; otherwise asking for 0 would match
// keys whose colours are renderbuffers.
bool FramebufferKeyGLES::UsesTexture(uint32_t texture) const
{
    if (texture == 0)
        return false;
    for (int i = 0; i < colorCount; ++i)
        if (color[i].texture == texture)
            return true;
    return hasDepth && depthTexture == texture;
}

// Zero is rejected for the same reason as in UsesTexture. This lets DestroySurface pass a
// surface's stencil renderbuffer without checking that it has one.
bool FramebufferKeyGLES::UsesRenderbuffer(uint32_t renderbuffer) const
{
    if (renderbuffer == 0)
        return false;
    for (int i = 0; i < colorCount; ++i)
        if (color[i].renderbuffer == renderbuffer)
            return true;
    return hasDepth && (depthRenderbuffer == renderbuffer || stencilRenderbuffer == renderbuffer);
}

RenderTargetStateGLES::RenderTargetStateGLES(CallLayerGLES& gl, ContextEntryGLES* entry)
    : m_GL(gl), m_Entry(entry), m_DeletedTextures(kMemDynamicArray), m_DeletedRenderbuffers(kMemDynamicArray)
{
    m_BackBufferColor.colorSurface = 1;
    m_BackBufferColor.backBuffer = 1;
    m_BackBufferDepth.backBuffer = 1;
    RebuildBackBufferSet();
    // Active and applied start as copies of the back-buffer set, so code that reads them before
    // the first activation finds valid surfaces in the colour and depth slots.
    m_Sets[kActiveSet] = m_Sets[kBackBufferSet];
    m_Sets[kAppliedSet] = m_Sets[kBackBufferSet];
}

RenderTargetStateGLES::~RenderTargetStateGLES()
{
    m_BlitProgram.Release();
}

// The set points at members of this object, so the object has to stay at its address. Copies of
// the set held as active or applied see later changes to the back-buffer surfaces through the same
// pointers.
void RenderTargetStateGLES::RebuildBackBufferSet()
{
    RenderTargetSetGLES set;
    set.color[0] = &m_BackBufferColor;
    set.depth = &m_BackBufferDepth;
    set.colorCount = 1;
    m_Sets[kBackBufferSet] = set;
}

// Returns the cached framebuffer for the set or builds one, attaching colour, depth and stencil in
// turn. The caller's framebuffer binding is put back before returning, so a lookup does not change
// what is being drawn to.
uint32_t RenderTargetStateGLES::GetOrCreateFramebuffer(const RenderTargetSetGLES& set)
{
    // 1.
    const FramebufferKeyGLES key = FramebufferKeyGLES::FromSet(set);
    auto found = m_Framebuffers.find(key);
    if (found != m_Framebuffers.end())
        return found->second;

    const GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCapsGLES& gles = caps.gles;
    // 2.
    const uint32_t framebuffer = m_GL.CreateFramebuffer();
    // Attaching needs the new framebuffer bound, so the current binding is remembered here and
    // restored in step 7.
    const uint32_t previous = m_GL.boundFramebuffer(0);
    m_GL.BindFramebuffer(0, framebuffer);
    const GLenum target = GL_FRAMEBUFFER;

    // 3.
    const int colorCount = std::clamp(set.colorCount, 0, int(kMaxColorRenderTargets));
    uint32_t drawBuffers[kMaxColorRenderTargets];
    for (int i = 0; i < colorCount; ++i)
    {
        const RenderSurfaceGLES* surface = set.color[i];
        // Slot i is either GL_NONE or colour attachment i, as OpenGL ES requires of draw buffers.
        // Three colours with a storageless one in the middle give attachment 0, GL_NONE,
        // attachment 2.
        drawBuffers[i] = GL_NONE;
        if (!SurfaceHasStorage(surface))
            continue;
        drawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
        const GLenum attachment = GLenum(GL_COLOR_ATTACHMENT0 + i);
        const uint32_t texture = GetTextureNameGLES(surface->textureID);
        // A surface with no GL texture name, or with format row 0, is attached through its
        // renderbuffer instead.
        if (texture != 0 && surface->formatRow != 0)
        {
            int level = set.mipLevel;
            // Falls back to level 0, while the key keeps the level that was asked for. The warning
            // therefore appears when such a framebuffer is built, not each time the cached one is
            // found again.
            if (level != 0 && !gles.hasRenderToMipLevels)
            {
                ReportLogMessage(
                    "Warning: Rendering to mipmap levels other than zero is not supported on this device", 0,
                    __FILE__, __LINE__, kLogModeWarning, 0);
                level = 0;
            }
            // Dimension 4 takes the cube path: the face is clamped to 0..5 and added to the +X
            // target, so face 3 means -Y and face -1 ends up as +X. Other textures with two or
            // more samples use the multisampled attach call if the device supports it, and the
            // plain 2D one if not.
            if (surface->dimension == 4)
                m_GL.Call<void(GLenum, GLenum, GLenum, GLuint, GLint)>(
                    kGL_FramebufferTexture2D, target, attachment,
                    GLenum(GL_TEXTURE_CUBE_MAP_POSITIVE_X + std::clamp(set.cubeFace, 0, 5)), texture, level);
            else if (surface->samples >= 2 && caps.multisampledTextureRendering)
                m_GL.Call<void(GLenum, GLenum, GLenum, GLuint, GLint, GLsizei)>(
                    kGL_FramebufferTexture2DMultisample, target, attachment, GLenum(GL_TEXTURE_2D), texture,
                    level, surface->samples);
            else
                m_GL.Call<void(GLenum, GLenum, GLenum, GLuint, GLint)>(
                    kGL_FramebufferTexture2D, target, attachment, GLenum(GL_TEXTURE_2D), texture, level);
        }
        else
            m_GL.Call<void(GLenum, GLenum, GLenum, GLuint)>(kGL_FramebufferRenderbuffer, target, attachment,
                                                            GLenum(GL_RENDERBUFFER), surface->renderbuffer);
    }

    // 4.
    const RenderSurfaceGLES* depth = set.depth;
    if (SurfaceHasStorage(depth))
    {
        // Stencil is attached only if the device has it and the depth format carries it. In the
        // other cases the stencil attachment is explicitly set to 0 below.
        const bool wantStencil = caps.hasStencil && m_GL.translate()->IsDepthStencilFormat(depth->formatRow);
        const uint32_t texture = GetTextureNameGLES(depth->textureID);
        if (texture != 0)
        {
            m_GL.Call<void(GLenum, GLenum, GLenum, GLuint, GLint)>(kGL_FramebufferTexture2D, target,
                                                                   GLenum(GL_DEPTH_ATTACHMENT),
                                                                   GLenum(GL_TEXTURE_2D), texture, 0);
            if (wantStencil && caps.renderTextureStencil)
            {
                // A separate stencil renderbuffer takes precedence. Without one the depth texture
                // holds both parts and is attached a second time as stencil.
                if (depth->stencilRenderbuffer != 0)
                    m_GL.Call<void(GLenum, GLenum, GLenum, GLuint)>(
                        kGL_FramebufferRenderbuffer, target, GLenum(GL_STENCIL_ATTACHMENT),
                        GLenum(GL_RENDERBUFFER), depth->stencilRenderbuffer);
                else
                    m_GL.Call<void(GLenum, GLenum, GLenum, GLuint, GLint)>(kGL_FramebufferTexture2D, target,
                                                                           GLenum(GL_STENCIL_ATTACHMENT),
                                                                           GLenum(GL_TEXTURE_2D), texture, 0);
            }
            else
                m_GL.Call<void(GLenum, GLenum, GLenum, GLuint, GLint)>(kGL_FramebufferTexture2D, target,
                                                                       GLenum(GL_STENCIL_ATTACHMENT),
                                                                       GLenum(GL_TEXTURE_2D), 0u, 0);
        }
        else
        {
            m_GL.Call<void(GLenum, GLenum, GLenum, GLuint)>(kGL_FramebufferRenderbuffer, target,
                                                            GLenum(GL_DEPTH_ATTACHMENT),
                                                            GLenum(GL_RENDERBUFFER), depth->renderbuffer);
            // With depth renderbuffer 12 and no separate stencil, 12 is attached at both points as
            // a packed buffer; with stencil renderbuffer 13, 13 goes to the stencil point; with no
            // stencil wanted, 0 leaves that point empty.
            const uint32_t stencil =
                wantStencil
                    ? (depth->stencilRenderbuffer != 0 ? depth->stencilRenderbuffer : depth->renderbuffer)
                    : 0;
            m_GL.Call<void(GLenum, GLenum, GLenum, GLuint)>(kGL_FramebufferRenderbuffer, target,
                                                            GLenum(GL_STENCIL_ATTACHMENT),
                                                            GLenum(GL_RENDERBUFFER), stencil);
        }
    }

    // 5. A set whose colour surfaces have no storage draws to GL_NONE.
    if (colorCount > 0 && gles.hasDrawBuffers)
        m_GL.SetDrawBuffers(framebuffer, colorCount, drawBuffers);

    // 6.
    if (gles.hasDebugLabel)
    {
        // The framebuffer takes over a debug label only if its attachments with storage agree on
        // one that is not empty. Two attachments labelled "Shadow" pass it on; "Color" next to
        // "Depth" leaves the framebuffer unlabelled.
        char first[128] = {}, label[128] = {};
        bool same = true, any = false;
        const auto check = [&](const RenderSurfaceGLES* surface)
        {
            if (!SurfaceHasStorage(surface) || !same)
                return;
            const uint32_t texture = GetTextureNameGLES(surface->textureID);
            // Emptied before each query, so that a query that writes nothing does not leave the
            // previous attachment's label to be compared again.
            label[0] = 0;
            int length = 0;
            if (texture != 0)
                m_GL.GetObjectLabel(3, texture, sizeof(label), &length, label);
            else
                m_GL.GetObjectLabel(5, surface->renderbuffer, sizeof(label), &length, label);
            if (!any)
                std::memcpy(first, label, sizeof(first));
            else if (std::strcmp(first, label) != 0)
                same = false;
            any = true;
        };
        for (int i = 0; i < colorCount; ++i)
            check(set.color[i]);
        check(set.depth);
        if (any && same && first[0] != 0)
            m_GL.SetObjectLabel(4, framebuffer, first);
    }

    // 7.
    m_GL.BindFramebuffer(0, previous);
    // Stored under the key computed at the start, so the next equal set returns early without a GL
    // call.
    m_Framebuffers[key] = framebuffer;
    return framebuffer;
}

// Goes through the shared cache, so asking again for the same surface returns the same
// framebuffer, and the caller must not delete it.
uint32_t RenderTargetStateGLES::GetFramebufferForColorSurface(RenderSurfaceGLES* surface)
{
    RenderTargetSetGLES set;
    set.color[0] = surface;
    set.colorCount = 1;
    return GetOrCreateFramebuffer(set);
}

uint32_t RenderTargetStateGLES::GetFramebufferForDepthSurface(RenderSurfaceGLES* surface)
{
    RenderTargetSetGLES set;
    set.depth = surface;
    return GetOrCreateFramebuffer(set);
}

// Resets both back-buffer surfaces, registers the framebuffer for them and makes the back buffer
// both active and applied. The pointers handed out through color and depth refer to members of
// this object and must not be freed or kept beyond its life.
void RenderTargetStateGLES::SetupBackBuffer(uint32_t framebuffer, RenderSurfaceGLES** color,
                                            RenderSurfaceGLES** depth)
{
    m_BackBufferColor = RenderSurfaceGLES{};
    m_BackBufferColor.colorSurface = 1;
    m_BackBufferColor.backBuffer = 1;
    m_BackBufferColor.samples = 1;
    m_BackBufferDepth = RenderSurfaceGLES{};
    m_BackBufferDepth.backBuffer = 1;
    m_BackBufferDepth.samples = 1;
    RebuildBackBufferSet();
    if (framebuffer == kNone)
        framebuffer = GetOrCreateFramebuffer(m_Sets[kBackBufferSet]);
    // The key is computed from the surfaces' contents, so this has to follow their reset. From
    // here on, activating the back-buffer set finds this framebuffer rather than building another.
    m_Framebuffers[FramebufferKeyGLES::FromSet(m_Sets[kBackBufferSet])] = framebuffer;
    m_Sets[kActiveSet] = m_Sets[kBackBufferSet];
    m_Sets[kAppliedSet] = m_Sets[kBackBufferSet];
    m_ActiveFramebuffer = framebuffer;
    if (color != nullptr)
        *color = &m_BackBufferColor;
    if (depth != nullptr)
        *depth = &m_BackBufferDepth;
    m_BackBufferFramebuffer = framebuffer;
}

// Replaces the contents of the back-buffer surfaces in place, then registers the framebuffer under
// the new key, which can differ from the old one because the IDs and renderbuffers may have
// changed. Active and applied sets that point at these members see the new contents at once;
// nothing is bound here.
void RenderTargetStateGLES::SetBackBufferSurfaces(const RenderSurfaceGLES& color,
                                                  const RenderSurfaceGLES& depth, uint32_t framebuffer)
{
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    RebuildBackBufferSet();
    m_Framebuffers[FramebufferKeyGLES::FromSet(m_Sets[kBackBufferSet])] = framebuffer;
    m_BackBufferFramebuffer = framebuffer;
}

void RenderTargetStateGLES::SetBackBufferSurfacesAndCreate(const RenderSurfaceGLES& color,
                                                           const RenderSurfaceGLES& depth)
{
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
    RebuildBackBufferSet();
    m_BackBufferFramebuffer = GetOrCreateFramebuffer(m_Sets[kBackBufferSet]);
}

// Seeds the cache so that a later lookup of this set returns the given framebuffer. An entry
// already stored under the same key is overwritten, and its framebuffer is not deleted.
void RenderTargetStateGLES::RegisterFramebuffer(const RenderTargetSetGLES& set, uint32_t framebuffer)
{
    m_Framebuffers[FramebufferKeyGLES::FromSet(set)] = framebuffer;
}

// Tells GL that the contents of the flagged attachments are no longer needed. It acts on whatever
// framebuffer is bound at the time, while the number of colour slots comes from the applied set,
// so colorFlags needs an entry for each of those slots.
void RenderTargetStateGLES::InvalidateAttachments(const bool* colorFlags, bool depthFlag)
{
    if (!GetGraphicsCaps().gles.hasInvalidateFramebuffer)
        return;
    // GL names the buffers of framebuffer 0 differently from attachments of created framebuffers,
    // so the enums are chosen by what is bound.
    const bool defaultFramebuffer = m_GL.boundFramebuffer(0) == 0;
    // Room for the colour slots plus depth and stencil, which are added together under the one
    // depth flag.
    GLenum list[kMaxColorRenderTargets + 2];
    int count = 0;
    const RenderTargetSetGLES& applied = m_Sets[kAppliedSet];
    for (int i = 0; i < applied.colorCount && i < kMaxColorRenderTargets; ++i)
        if (colorFlags[i])
            list[count++] = defaultFramebuffer ? GLenum(GL_COLOR) : GLenum(GL_COLOR_ATTACHMENT0 + i);
    if (depthFlag)
    {
        list[count++] = defaultFramebuffer ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT);
        list[count++] = defaultFramebuffer ? GLenum(GL_STENCIL) : GLenum(GL_STENCIL_ATTACHMENT);
    }
    if (count > 0)
        m_GL.Call<void(GLenum, GLsizei, const GLenum*)>(kGL_InvalidateFramebuffer, GLenum(GL_FRAMEBUFFER),
                                                        count, list);
}

// Turns store marks of 1 into one invalidate of the applied set and resets them to 0, so the same
// mark is not acted on twice. With depthOnly the colour marks are left for a later call.
void RenderTargetStateGLES::CarryOutStoreActions(bool depthOnly)
{
    RenderTargetSetGLES& applied = m_Sets[kAppliedSet];
    bool colorFlags[kMaxColorRenderTargets] = {};
    for (int i = 0; !depthOnly && i < applied.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        if (applied.color[i] == nullptr)
            continue;
        colorFlags[i] = applied.color[i]->storeAction == 1;
        applied.color[i]->storeAction = 0;
    }
    bool depthFlag = false;
    if (applied.depth != nullptr)
    {
        depthFlag = applied.depth->storeAction == 1;
        applied.depth->storeAction = 0;
    }
    InvalidateAttachments(colorFlags, depthFlag);
}

// Makes a set the wanted one without binding it. Viewport and scissor are reset to the whole first
// colour surface, so a custom rectangle has to be set after this call, not before.
void RenderTargetStateGLES::ActivateSet(const RenderTargetSetGLES& set)
{
    // 1. Store actions of what was applied.
    RenderTargetSetGLES& applied = m_Sets[kAppliedSet];
    const RenderTargetSetGLES& active = m_Sets[kActiveSet];
    bool colorFlags[kMaxColorRenderTargets] = {};
    for (int i = 0; i < applied.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        // Slots that the active set lacks, or that are null in either set, keep their store mark.
        // With three applied colours and one active, only slot 0 is considered.
        if (i >= active.colorCount || active.color[i] == nullptr || applied.color[i] == nullptr)
            continue;
        colorFlags[i] = applied.color[i]->storeAction == 1;
        applied.color[i]->storeAction = 0;
    }
    bool depthFlag = false;
    if (applied.depth != nullptr)
    {
        depthFlag = applied.depth->storeAction == 1;
        applied.depth->storeAction = 0;
    }
    InvalidateAttachments(colorFlags, depthFlag);
    // 2.
    RenderTargetSetGLES patched = set;
    // A missing or zero-sized surface is replaced by the back buffer's, so the active set has a
    // first colour to take the viewport size from.
    if (patched.color[0] == nullptr || patched.color[0]->width == 0 || patched.color[0]->height == 0)
        patched.color[0] = &m_BackBufferColor;
    if (patched.depth == nullptr || patched.depth->width == 0 || patched.depth->height == 0)
        patched.depth = &m_BackBufferDepth;
    m_Sets[kActiveSet] = patched;
    // 3.
    m_Applied = false;
    const RenderSurfaceGLES* first = patched.color[0];
    m_Viewport = m_Scissor = RectInt{0, 0, first->width, first->height};
    // 4.
    m_ActiveFramebuffer = GetOrCreateFramebuffer(set);
}

void RenderTargetStateGLES::ActivateSetByIndex(int index, bool markDontCare)
{
    // An index outside 0..2 is clamped; 7 selects the same set as 2.
    RenderTargetSetGLES& chosen = m_Sets[std::clamp(index, 0, 2)];
    if (markDontCare)
    {
        chosen.colorLoadAction = 2;
        chosen.depthLoadAction = 2;
        if (chosen.color[0] != nullptr)
            chosen.color[0]->loadAction = 2;
        if (chosen.depth != nullptr)
            chosen.depth->loadAction = 2;
    }
    // The copy matters when the chosen set is the active one: ActivateSet overwrites the active
    // set before its last step reads its argument, so a plain reference would change under it.
    const RenderTargetSetGLES copy = chosen;
    ActivateSet(copy);
}

// Sends a rectangle to GL only when it differs from the last one sent. GL keeps viewport and
// scissor across framebuffer binds, so the remembered values stay correct when the target changes.
void RenderTargetStateGLES::ApplyViewportAndScissor()
{
    if (!(m_Viewport == m_AppliedViewport))
    {
        m_AppliedViewport = m_Viewport;
        m_GL.Call<void(GLint, GLint, GLsizei, GLsizei)>(kGL_Viewport, m_Viewport.x, m_Viewport.y,
                                                        m_Viewport.width, m_Viewport.height);
    }
    if (!(m_Scissor == m_AppliedScissor))
    {
        m_AppliedScissor = m_Scissor;
        m_GL.Call<void(GLint, GLint, GLsizei, GLsizei)>(kGL_Scissor, m_Scissor.x, m_Scissor.y,
                                                        m_Scissor.width, m_Scissor.height);
    }
}

// Copies the chosen set over the applied one but binds m_ActiveFramebuffer, so a caller has to
// make that match the index first, as DestroySurface does for the back buffer.
void RenderTargetStateGLES::ApplySet(int index)
{
    m_Sets[kAppliedSet] = m_Sets[std::clamp(index, 0, 2)];
    m_BoundFramebuffer = m_ActiveFramebuffer;
    m_GL.BindFramebuffer(0, m_BoundFramebuffer);
    ApplyViewportAndScissor();
}

// Carries out the last activation: binds its framebuffer, handles don't-care contents and finishes
// the surfaces that were applied before. Repeated calls return at once until something clears
// m_Applied.
void RenderTargetStateGLES::ApplyPending()
{
    if (m_Applied)
        return;
    // 1.
    const RenderTargetSetGLES previous = m_Sets[kAppliedSet];
    ApplySet(kActiveSet);
    // 2.
    bool colorFlags[kMaxColorRenderTargets] = {};
    int colorMask = 0;
    // A load action of 2 means don't care. Slots 0 and 2 marked this way give mask 1 | 4 = 5; the
    // tile-based path below looks only at bit 0.
    for (int i = 0; i < previous.colorCount && i < kMaxColorRenderTargets; ++i)
        if (previous.color[i] != nullptr && previous.color[i]->loadAction == 2)
            colorFlags[i] = true, colorMask |= 1 << i;
    const bool depthFlag = previous.depth != nullptr && previous.depth->loadAction == 2;
    // 3.
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (gles.isAdrenoCopy)
        InvalidateAttachments(colorFlags, depthFlag);
    else if (gles.isTileBased && ((colorMask & 1) != 0 || depthFlag))
    {
        // On a tile-based GPU a clear spares the load of old contents into tile memory, so
        // don't-care buffers are cleared to black, depth 1 and stencil 0.
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        uint32_t bits = (colorMask & 1) != 0 ? GL_COLOR_BUFFER_BIT : 0u;
        if (depthFlag)
            bits |= GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
        m_GL.Clear(bits, black, 1.0f, 0);
    }
    // 4.
    for (int i = 0; i < previous.colorCount && i < kMaxColorRenderTargets; ++i)
    {
        RenderSurfaceGLES* surface = previous.color[i];
        if (surface == nullptr)
            continue;
        surface->loadAction = 0;
        // Both bits are needed, 0x2 | 0x80 = 0x82; a surface with only one of them is skipped. The
        // mipmaps are built after the switch, when rendering into the surface is over.
        if ((surface->flags & (kSurfaceMipmapped | kSurfaceAutoMipmaps)) ==
            (kSurfaceMipmapped | kSurfaceAutoMipmaps))
        {
            const uint32_t texture = GetTextureNameGLES(surface->textureID);
            if (texture != 0)
                m_GL.GenerateMipmaps(texture, surface->dimension != 0 ? surface->dimension : 2);
        }
    }
    // 5.
    m_Applied = true;
}

// While an activation is pending the rectangle is only stored, and ApplySet sends it together with
// the bind. SetScissor works the same way.
void RenderTargetStateGLES::SetViewport(const RectInt& rect)
{
    m_Viewport = rect;
    if (m_Applied)
        ApplyViewportAndScissor();
}

void RenderTargetStateGLES::SetScissor(const RectInt& rect)
{
    m_Scissor = rect;
    if (m_Applied)
        ApplyViewportAndScissor();
}

// Clears only those requested buffers that exist in the applied set, and makes no GL clear call if
// none is left.
void RenderTargetStateGLES::Clear(uint32_t flags, const float (&color)[4], float depth, int stencil)
{
    // 1. A full clear replaces the don't-care clear of tile-based GPUs.
    const RenderSurfaceGLES* active = m_Sets[kActiveSet].color[0];
    // The viewport covers the surface if it starts at 0,0 and is at least as large: 1920x1080 on a
    // 1920x1080 surface counts, 1920x1079 does not. The marks must be reset before ApplyPending,
    // which reads them and would otherwise issue a clear of its own first.
    if (GetGraphicsCaps().gles.isTileBased && active != nullptr && m_Viewport.x == 0 && m_Viewport.y == 0 &&
        m_Viewport.width >= active->width && m_Viewport.height >= active->height)
    {
        if (m_Sets[kAppliedSet].color[0] != nullptr)
            m_Sets[kAppliedSet].color[0]->loadAction = 0;
        if (m_Sets[kAppliedSet].depth != nullptr)
            m_Sets[kAppliedSet].depth->loadAction = 0;
    }
    // 2.
    ApplyPending();
    // 3.
    const RenderTargetSetGLES& applied = m_Sets[kAppliedSet];
    const RenderSurfaceGLES* depthSurface = applied.depth;
    uint32_t bits = 0;
    if ((flags & kGfxClearColor) != 0 && SurfaceHasStorage(applied.color[0]))
    {
        bits |= GL_COLOR_BUFFER_BIT;
        // The coverage buffer of coverage-sampled surfaces goes with colour.
        constexpr uint32_t kCoverageBufferBit = 0x8000;
        if (GetGraphicsCaps().gles.hasCoverageSample)
            bits |= kCoverageBufferBit;
    }
    if ((flags & kGfxClearDepth) != 0 && SurfaceHasStorage(depthSurface))
        bits |= GL_DEPTH_BUFFER_BIT;
    // Stencil needs more than storage: a depth-only surface drops the stencil bit here even if the
    // caller asked for it.
    if ((flags & kGfxClearStencil) != 0 && SurfaceHasStorage(depthSurface) &&
        SurfaceHasStencil(m_GL, *depthSurface))
        bits |= GL_STENCIL_BUFFER_BIT;
    if (bits != 0)
        m_GL.Clear(bits, color, depth, stencil);
}

// Sets the marks that the switching code reads later. A store action of 1 is given only to a
// surface in the active set on a device that can invalidate, since InvalidateAttachments does
// nothing elsewhere.
void RenderTargetStateGLES::MarkSurfaceActions(RenderSurfaceGLES* surface)
{
    if (surface == nullptr)
        return;
    const RenderTargetSetGLES& active = m_Sets[kActiveSet];
    bool inUse = false;
    if (surface->colorSurface)
    {
        for (int i = 0; i < active.colorCount && i < kMaxColorRenderTargets; ++i)
            inUse = inUse || active.color[i] == surface;
    }
    else
        inUse = active.depth == surface;
    const GraphicsCaps& caps = GetGraphicsCaps();
    surface->storeAction = inUse && caps.gles.hasInvalidateFramebuffer ? 1 : 0;
    surface->loadAction = caps.surfaceTypeFlag ? 2 : 0;
}

// Makes the next ApplyPending bind again. The remembered rectangles become empty, so a viewport or
// scissor of nonzero size differs from them and is sent again.
void RenderTargetStateGLES::ForgetAppliedState()
{
    m_Applied = false;
    m_AppliedViewport = RectInt{};
    m_AppliedScissor = RectInt{};
}

// Deletes the cached framebuffers whose key satisfies the predicate and returns how many there
// were. Each is bound to detach its attachments first, so the binding changes on the way.
template <class Predicate> int RenderTargetStateGLES::DropFramebuffers(Predicate matches)
{
    const uint32_t previous = m_GL.boundFramebuffer(0);
    bool previousDeleted = false;
    int deleted = 0;
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (!matches(it->first))
        {
            ++it;
            continue;
        }
        uint32_t framebuffer = it->second;
        m_GL.BindFramebuffer(0, framebuffer);
        for (int i = 0; i < it->first.colorCount; ++i)
            m_GL.Call<void(GLenum, GLenum, GLenum, GLuint, GLint)>(
                kGL_FramebufferTexture2D, GLenum(GL_FRAMEBUFFER), GLenum(GL_COLOR_ATTACHMENT0 + i),
                GLenum(GL_TEXTURE_2D), 0u, 0);
        if (it->first.hasDepth)
        {
            m_GL.Call<void(GLenum, GLenum, GLenum, GLuint)>(
                kGL_FramebufferRenderbuffer, GLenum(GL_FRAMEBUFFER), GLenum(GL_DEPTH_ATTACHMENT),
                GLenum(GL_RENDERBUFFER), 0u);
            m_GL.Call<void(GLenum, GLenum, GLenum, GLuint)>(
                kGL_FramebufferRenderbuffer, GLenum(GL_FRAMEBUFFER), GLenum(GL_STENCIL_ATTACHMENT),
                GLenum(GL_RENDERBUFFER), 0u);
        }
        previousDeleted = previousDeleted || framebuffer == previous;
        // Names that still refer to the framebuffer being deleted are pointed at the back buffer,
        // so a later ApplySet does not bind a deleted name.
        if (framebuffer == m_ActiveFramebuffer)
            m_ActiveFramebuffer = m_BackBufferFramebuffer;
        if (framebuffer == m_BoundFramebuffer)
            m_BoundFramebuffer = m_BackBufferFramebuffer;
        m_GL.DeleteFramebuffer(framebuffer, m_BackBufferFramebuffer);
        // Erasing returns the next entry; advancing the old iterator afterwards would use one that
        // is no longer valid.
        it = m_Framebuffers.erase(it);
        ++deleted;
    }
    // The old binding is restored only if something was deleted, as otherwise it never changed,
    // and only if the old framebuffer still exists.
    if (deleted > 0 && !previousDeleted)
        m_GL.BindFramebuffer(0, previous);
    return deleted;
}

// Removes the framebuffer from the cache without deleting the GL object, under whatever keys it
// was stored. If it was the active one, the next ApplyPending has to bind again.
void RenderTargetStateGLES::ForgetFramebuffer(uint32_t framebuffer)
{
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
        it = it->second == framebuffer ? m_Framebuffers.erase(it) : std::next(it);
    if (m_BackBufferFramebuffer == framebuffer)
        m_BackBufferFramebuffer = 0;
    if (m_ActiveFramebuffer == framebuffer)
        m_Applied = false;
}

// Drops the framebuffers that use a surface but leaves its texture and renderbuffer alone, unlike
// DestroySurface. The callback receives a framebuffer name and returns true for one that must not
// be deleted here.
void RenderTargetStateGLES::ReleaseExternalSurface(RenderSurfaceGLES* surface, bool (*external)(uint32_t))
{
    if (surface == nullptr)
        return;
    const uint32_t texture = static_cast<uint32_t>(surface->textureID);
    const uint32_t renderbuffer = surface->renderbuffer;
    auto uses = [&](const FramebufferKeyGLES& key)
    {
        return (texture != 0 && key.UsesTexture(texture)) ||
               (renderbuffer != 0 && key.UsesRenderbuffer(renderbuffer));
    };
    // Externally owned framebuffers leave the cache first, without a GL delete, so that
    // DropFramebuffers finds only the remaining ones. With a null callback, every match is
    // deleted.
    for (auto it = m_Framebuffers.begin(); it != m_Framebuffers.end();)
    {
        if (uses(it->first) && external != nullptr && external(it->second))
            it = m_Framebuffers.erase(it);
        else
            ++it;
    }
    DropFramebuffers(uses);
    if (SetUses(m_Sets[kActiveSet], surface) || SetUses(m_Sets[kAppliedSet], surface))
    {
        m_Sets[kActiveSet] = m_Sets[kBackBufferSet];
        m_ActiveFramebuffer = m_BackBufferFramebuffer;
        m_Applied = false;
    }
}

// Frees the GL objects of a surface after removing it from caches and sets. The struct itself is
// not freed, and its texture ID is left in place; only the renderbuffer names are zeroed.
void RenderTargetStateGLES::DestroySurface(RenderSurfaceGLES* surface, ContextMapGLES* contexts)
{
    if (surface == nullptr)
        return;
    // 1.
    if (contexts != nullptr)
        contexts->QueueSurfaceDeletion(*surface);
    // 2.
    const uint32_t textureID = static_cast<uint32_t>(surface->textureID);
    const uint32_t renderbuffer = surface->renderbuffer;
    const uint32_t stencil = surface->stencilRenderbuffer;
    DropFramebuffers(
        [&](const FramebufferKeyGLES& key)
        {
            if (textureID != 0)
            {
                for (int i = 0; i < key.colorCount; ++i)
                    if (key.color[i].texture == textureID)
                        return true;
                if (key.hasDepth && key.depthTexture == textureID)
                    return true;
            }
            return key.UsesRenderbuffer(renderbuffer) || key.UsesRenderbuffer(stencil);
        });
    // 3.
    const bool inActive = SetUses(m_Sets[kActiveSet], surface);
    const bool inApplied = SetUses(m_Sets[kAppliedSet], surface);
    if (inActive)
    {
        ReportLogMessage(
            "RenderTexture warning: Destroying active render texture. Switching to main context.", 0,
            __FILE__, __LINE__, kLogModeError, 0);
        if (inApplied)
        {
            m_Sets[kActiveSet] = m_Sets[kBackBufferSet];
            m_ActiveFramebuffer = m_BackBufferFramebuffer;
            // Applied at once rather than left pending, so that the applied set no longer points
            // at the surface when its objects are deleted.
            ApplySet(kBackBufferSet);
        }
        else
            ActivateSet(m_Sets[kBackBufferSet]);
    }
    else if (inApplied)
        ApplySet(kActiveSet);
    // 4. The second (stencil) renderbuffer goes with the surface as well.
    if (surface->textureID != 0)
    {
        // The name has to be read before RemoveTextureRecordGLES frees the record. Queueing in
        // step 1 looks up the same name, so it also has to come before this.
        uint32_t name = GetTextureNameGLES(surface->textureID);
        if (name != 0)
            m_GL.DeleteTexture(name);
        RemoveTextureRecordGLES(surface->textureID);
    }
    if (surface->renderbuffer != 0)
        m_GL.DeleteRenderbuffer(surface->renderbuffer);
    if (surface->stencilRenderbuffer != 0)
        m_GL.DeleteRenderbuffer(surface->stencilRenderbuffer);
    surface->renderbuffer = 0;
    surface->stencilRenderbuffer = 0;
}

// GL framebuffers are not shared between contexts, so each context has to delete its own.
// SetCurrentContext calls this once the context is current; the queued values are texture IDs and
// renderbuffer names, matching the keys.
void RenderTargetStateGLES::ProcessDeferredDeletions()
{
    for (uint32_t texture : m_DeletedTextures)
        DropFramebuffers([&](const FramebufferKeyGLES& key) { return key.UsesTexture(texture); });
    for (uint32_t renderbuffer : m_DeletedRenderbuffers)
        DropFramebuffers([&](const FramebufferKeyGLES& key) { return key.UsesRenderbuffer(renderbuffer); });
    m_DeletedTextures.clear();
    m_DeletedRenderbuffers.clear();
}

// Asks for the alpha variant on each call and returns null if the build fails, so callers have to
// check the result. The program stays owned by this state.
BlitProgramGLES* RenderTargetStateGLES::GetBlitProgram()
{
    return m_BlitProgram.Build(BlitProgramGLES::kVariantWithAlpha, false) ? &m_BlitProgram : nullptr;
}

// Empties the cache without GL deletes, so the old framebuffer names are simply dropped.
void RenderTargetStateGLES::ReleaseAll()
{
    m_Framebuffers.clear();
    m_BlitProgram.Forget();
}

// The map owns the entries and their states. Vertex arrays are deleted through the call layer
// given to the last SetCurrentContext, which therefore has to outlive the map.
ContextMapGLES::~ContextMapGLES()
{
    for (auto& entry : m_Entries)
    {
        if (entry.second->vertexArray != 0 && m_GL != nullptr)
            m_GL->DeleteVertexArray(entry.second->vertexArray);
        delete entry.second->state;
        delete entry.second;
    }
}

// Selects the entry for a context, creating it on first sight, and then brings the call layer in
// line with it. If A and then B were registered, passing the main-context marker selects A.
ContextEntryGLES* ContextMapGLES::SetCurrentContext(CallLayerGLES& gl, const void* context)
{
    m_GL = &gl;
    if (reinterpret_cast<uintptr_t>(context) == kMainContextMarker && !m_Entries.empty())
    {
        m_Current = m_First;
        m_CurrentEntry = m_FirstEntry;
    }
    else if (context != m_Current || m_CurrentEntry == nullptr)
    {
        // Reached also when the context equals m_Current but there is no current entry, as at the
        // start or after ForgetAllFramebuffers.
        auto found = m_Entries.find(context);
        ContextEntryGLES* entry;
        if (found == m_Entries.end())
        {
            entry = new ContextEntryGLES();
            entry->state = new RenderTargetStateGLES(gl, entry);
            if (GetGraphicsCaps().gles.hasVertexArrayObjects)
                gl.CreateVertexArray(entry->vertexArray);
            // Tested before the new entry is inserted, so it is true for the first context only;
            // that one is what the marker refers to later.
            if (m_Entries.empty())
            {
                m_First = context;
                m_FirstEntry = entry;
            }
            m_Entries.emplace(context, entry);
        }
        else
            entry = found->second;
        m_Current = context;
        m_CurrentEntry = entry;
    }
    // Done even if the context did not change. The back buffer and vertex array are bound after
    // the reset, so these binds are not lost to it.
    gl.ResetState();
    if (m_CurrentEntry != nullptr)
    {
        gl.BindFramebuffer(0, m_CurrentEntry->state->backBufferFramebuffer());
        if (m_CurrentEntry->vertexArray != 0)
            gl.BindVertexArray(m_CurrentEntry->vertexArray);
        // Comes after the back buffer is bound, so DropFramebuffers remembers that binding and
        // returns to it after its deletions.
        m_CurrentEntry->state->ProcessDeferredDeletions();
    }
    return m_CurrentEntry;
}

// Clears the cached framebuffers of the contexts but keeps their entries. With no current entry
// left, the next SetCurrentContext looks its context up again, and the marker still finds the
// first one.
void ContextMapGLES::ForgetAllFramebuffers(CallLayerGLES& gl)
{
    for (auto& entry : m_Entries)
    {
        entry.second->state->ReleaseAll();
        gl.BindVertexArray(entry.second->vertexArray);
    }
    m_Current = nullptr;
    m_CurrentEntry = nullptr;
}

// Leaves a note in each context except the current one, which is skipped because DestroySurface
// drops framebuffers from its own cache directly.
void ContextMapGLES::QueueSurfaceDeletion(const RenderSurfaceGLES& surface)
{
    const uint32_t texture = GetTextureNameGLES(surface.textureID);
    for (auto& entry : m_Entries)
    {
        if (entry.second == m_CurrentEntry)
            continue;
        RenderTargetStateGLES* state = entry.second->state;
        // The GL name only decides whether there is a texture to report; what is queued is the
        // texture ID, since framebuffer keys hold IDs.
        if (texture != 0)
            state->QueueTextureDeletion(static_cast<uint32_t>(surface.textureID));
        if (surface.renderbuffer != 0)
            state->QueueRenderbufferDeletion(surface.renderbuffer);
        if (surface.stencilRenderbuffer != 0)
            state->QueueRenderbufferDeletion(surface.stencilRenderbuffer);
    }
}
