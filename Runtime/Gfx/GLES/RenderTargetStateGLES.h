#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Foundation/Containers/dynamic_array.h"
#include "Runtime/Gfx/GLES/Programs/BlitProgramGLES.h"
#include "Runtime/Gfx/GLES/RenderSurfaceGLES.h"

class CallLayerGLES;
class ContextMapGLES;
struct ContextEntryGLES;

// A set of surfaces to render into: up to 8 colour surfaces and a depth
// surface, with the mip level and cube face (-1 none). Copied by value.
struct RenderTargetSetGLES
{
    RenderSurfaceGLES* color[kMaxColorRenderTargets] = {};
    RenderSurfaceGLES* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;
    uint8_t colorLoadAction = 0;
    uint8_t colorStoreAction = 0;
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

// What tells two framebuffers apart: the GL objects attached and where.
struct FramebufferKeyGLES
{
    int32_t colorCount = 0;
    struct Attachment
    {
        uint32_t texture = 0;
        uint32_t renderbuffer = 0;
    } color[kMaxColorRenderTargets];
    bool hasDepth = false;
    uint32_t depthTexture = 0;
    uint32_t depthRenderbuffer = 0;
    uint32_t stencilRenderbuffer = 0;
    int32_t mipLevel = 0;
    int32_t cubeFace = -1;

    static FramebufferKeyGLES FromSet(const RenderTargetSetGLES& set);
    bool operator<(const FramebufferKeyGLES& other) const;
    bool UsesTexture(uint32_t texture) const;
    bool UsesRenderbuffer(uint32_t renderbuffer) const;
};

// The framebuffers of one context by what is attached to them.
using FramebufferCacheGLES = std::map<FramebufferKeyGLES, uint32_t>;

// The render targets of one rendering context: one framebuffer per distinct
// attachment set, the back buffer, the set the device asked for (active) and
// the set bound in GL (applied), viewport and scissor, load and store actions.
// Render thread only.
class RenderTargetStateGLES
{
public:
    enum
    {
        kBackBufferSet = 0,
        kActiveSet = 1,
        kAppliedSet = 2,
    };

    RenderTargetStateGLES(CallLayerGLES& gl, ContextEntryGLES* entry);
    ~RenderTargetStateGLES();
    RenderTargetStateGLES(const RenderTargetStateGLES&) = delete;
    RenderTargetStateGLES& operator=(const RenderTargetStateGLES&) = delete;

    uint32_t GetOrCreateFramebuffer(const RenderTargetSetGLES& set);
    uint32_t GetFramebufferForColorSurface(RenderSurfaceGLES* surface);
    uint32_t GetFramebufferForDepthSurface(RenderSurfaceGLES* surface);
    // Resets the back-buffer records to defaults and makes them the back-buffer,
    // active and applied sets; framebuffer -1 creates one for them.
    void SetupBackBuffer(uint32_t framebuffer, RenderSurfaceGLES** color, RenderSurfaceGLES** depth);
    // The iOS layer's screen surfaces and their framebuffer (no GL call).
    void SetBackBufferSurfaces(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth,
                               uint32_t framebuffer);
    void SetBackBufferSurfacesAndCreate(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth);
    void RegisterFramebuffer(const RenderTargetSetGLES& set, uint32_t framebuffer);

    void ActivateSet(const RenderTargetSetGLES& set);
    void ActivateSetByIndex(int index, bool markDontCare);
    void ApplySet(int index);
    // Before every draw and clear: binds the active set once.
    void ApplyPending();
    void SetViewport(const RectInt& rect);
    void SetScissor(const RectInt& rect);
    void Clear(uint32_t flags, const float (&color)[4], float depth, int stencil);
    void MarkSurfaceActions(RenderSurfaceGLES* surface);
    // Invalidates the applied attachments whose surfaces have store action 1
    // (only depth and stencil when asked) and resets those actions to 0.
    void CarryOutStoreActions(bool depthOnly);
    void ForgetAppliedState();
    // Drops the framebuffers using the surface, falls back to the back buffer
    // when the active set used it, and deletes its GL objects.
    void DestroySurface(RenderSurfaceGLES* surface, ContextMapGLES* contexts);
    // A surface of the application layer goes away: the framebuffers using it
    // are forgotten (those `external` answers for belong to the application
    // layer and are left; the cache's own are deleted), and the active set
    // falls back to the back buffer when it used it. Its GL objects stay.
    void ReleaseExternalSurface(RenderSurfaceGLES* surface, bool (*external)(uint32_t framebuffer));
    // Forgets an application-layer framebuffer that is about to be deleted
    // (no GL call).
    void ForgetFramebuffer(uint32_t framebuffer);
    void QueueTextureDeletion(uint32_t texture) { m_DeletedTextures.push_back(texture); }
    void QueueRenderbufferDeletion(uint32_t renderbuffer) { m_DeletedRenderbuffers.push_back(renderbuffer); }
    void ProcessDeferredDeletions();
    // The context's blit program (colour and alpha), built on first use; null
    // when no program could be made.
    BlitProgramGLES* GetBlitProgram();
    // Device reset: forgets every framebuffer and the blit program without GL
    // calls (their names went with the lost context).
    void ReleaseAll();

    const RenderTargetSetGLES& set(int index) const { return m_Sets[index]; }
    uint32_t activeFramebuffer() const { return m_ActiveFramebuffer; }
    uint32_t backBufferFramebuffer() const { return m_BackBufferFramebuffer; }
    RenderSurfaceGLES& backBufferColor() { return m_BackBufferColor; }
    RenderSurfaceGLES& backBufferDepth() { return m_BackBufferDepth; }
    bool applied() const { return m_Applied; }
    size_t framebufferCount() const { return m_Framebuffers.size(); }
    const RectInt& appliedViewport() const { return m_AppliedViewport; }

private:
    void ApplyViewportAndScissor();
    void InvalidateAttachments(const bool* colorFlags, bool depthFlag);
    void RebuildBackBufferSet();
    // Deletes each cached framebuffer matching the predicate; answers how many.
    template <class Predicate> int DropFramebuffers(Predicate matches);

    CallLayerGLES& m_GL;
    [[maybe_unused]] ContextEntryGLES* m_Entry; // the context these framebuffers belong to; not read yet
    FramebufferCacheGLES m_Framebuffers;
    RenderTargetSetGLES m_Sets[3];
    uint32_t m_BoundFramebuffer = 0;
    uint32_t m_ActiveFramebuffer = 0;
    RectInt m_AppliedViewport, m_AppliedScissor, m_Viewport, m_Scissor;
    bool m_Applied = false;
    uint32_t m_BackBufferFramebuffer = 0;
    RenderSurfaceGLES m_BackBufferColor = {};
    RenderSurfaceGLES m_BackBufferDepth = {};
    dynamic_array<uint32_t> m_DeletedTextures;
    dynamic_array<uint32_t> m_DeletedRenderbuffers;
    BlitProgramGLES m_BlitProgram;
};

struct ContextEntryGLES
{
    RenderTargetStateGLES* state = nullptr;
    uint32_t vertexArray = 0;
};

// One render-target state per rendering context (one per display surface).
class ContextMapGLES
{
public:
    ContextMapGLES() = default;
    ~ContextMapGLES();
    ContextMapGLES(const ContextMapGLES&) = delete;
    ContextMapGLES& operator=(const ContextMapGLES&) = delete;

    // Context value 1 stands for the main (first) context.
    ContextEntryGLES* SetCurrentContext(CallLayerGLES& gl, const void* context);
    void ForgetAllFramebuffers(CallLayerGLES& gl);
    // Queues the surface's GL objects in every other context's lists.
    void QueueSurfaceDeletion(const RenderSurfaceGLES& surface);
    RenderTargetStateGLES* GetCurrentRenderTargetState() const
    {
        return m_CurrentEntry != nullptr ? m_CurrentEntry->state : nullptr;
    }
    size_t size() const { return m_Entries.size(); }
    // The current context's own vertex array object (0: none).
    uint32_t GetCurrentVertexArray() const
    {
        return m_CurrentEntry != nullptr ? m_CurrentEntry->vertexArray : 0;
    }

private:
    std::map<const void*, ContextEntryGLES*> m_Entries;
    const void* m_Current = nullptr;
    ContextEntryGLES* m_CurrentEntry = nullptr;
    const void* m_First = nullptr;
    ContextEntryGLES* m_FirstEntry = nullptr;
    CallLayerGLES* m_GL = nullptr;
};
