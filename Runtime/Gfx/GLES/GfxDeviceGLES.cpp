// The OpenGL ES device: creation, frames, present, thread ownership, render
// targets and readback. State objects, matrices and draws are in
// DeviceStateGLES.cpp.
#include "Runtime/Gfx/GLES/GfxDeviceGLES.h"

#include <GLES3/gl32.h>

#include "Platform/iOS/OpenGLES/EAGLContext.h"
#include "Runtime/Foundation/Logging/LogAssert.h"
#include "Runtime/Foundation/Memory/MemoryManager.h"
#include "Runtime/Gfx/DynamicVBO/GenericDynamicVBO.h"
#include "Runtime/Gfx/GLES/DataBufferGLES.h"
#include "Runtime/Gfx/GLES/RenderTargetStateGLES.h"
#include "Runtime/Gfx/GLES/SkinningGLES.h"
#include "Runtime/Gfx/GLES/SurfaceStorageGLES.h"
#include "Runtime/Gfx/GLES/TextureRecordGLES.h"
#include "Runtime/Gfx/GLES/TranslateGLES.h"
#include "Runtime/Gfx/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Gfx/GfxDevice/TextureIdMap.h"
#include "Runtime/Gfx/GraphicsCaps/GraphicsCaps.h"

namespace
{
// Creates the OpenGL ES device, checks that a rendering context is current, and runs frames,
// present, recovery, context hand-over and render-target switches on it. Init has to succeed
// first: it builds the call layer and the map of contexts, and most later methods reach their
// render-target state through that map without a null check. Work that belongs to the application,
// such as starting a context or presenting, goes through one shared table of hooks whose entries
// may be null. Target changes are first activated in the current context's state and then applied,
// either at once or at a later ApplyPending. After GL state has been changed from outside, or the
// context was recovered, InvalidateState discards what the device believes is set.
int s_CurrentLevel = kGfxLevelNone;
const void* const kMainContextValue = reinterpret_cast<const void*>(uintptr_t(1));

// Answers `current` for a level in none of the ranges, so Init then leaves the device's renderer
// as it was.
int RendererForLevel(int level, int current)
{
    if (level == kGfxLevelES2)
        return kGfxRendererOpenGLES20;
    if (level >= kGfxLevelES3 && level <= kGfxLevelES31AEP)
        return kGfxRendererOpenGLES3x;
    if (IsGfxLevelCore(level))
        return kGfxRendererOpenGLCore;
    return current;
}

// The level to ask for, not the one that results: Init reads the level back from the call layer
// before it derives the renderer. Renderers other than the two named cases, unknown values
// included, ask for the highest ES 3 level.
int LevelForRenderer(int renderer)
{
    switch (renderer)
    {
    case kGfxRendererOpenGLES20:
        return kGfxLevelES2;
    case kGfxRendererOpenGLCore:
        return kGfxLevelCoreLast;
    default:
        return kGfxLevelES31AEP;
    }
}
} // namespace

int GetCurrentGfxLevelGLES()
{
    return s_CurrentLevel;
}

void PrintDeviceCreationGLES(int level)
{
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    // The first argument brings its own spaces: an ES level with version 3.1 prints "OpenGL ES
    // 3.1", a core level with version 4.1 prints "OpenGL 4.1".
    PrintConsole("OPENGL LOG: Creating OpenGL%s%d.%d graphics device\n", IsGfxLevelES(level) ? " ES " : " ",
                 gles.glMajorVersion, gles.glMinorVersion);
}

DisplayHooksGLES& GetDisplayHooksGLES()
{
    // Built on first use, so the hooks can be filled in before a device exists, even from another
    // static initialiser. Callers get the one shared table and write to it directly.
    static DisplayHooksGLES hooks;
    return hooks;
}

GfxDevice* CreateGfxDeviceGLES(int renderer, bool)
{
    GfxDeviceGLES* device = ORVEX_NEW(GfxDeviceGLES, kMemGfxDevice)();
    if (!device->Init(LevelForRenderer(renderer)))
    {
        // The destructor sees that Init did not finish and takes its short path, without GL calls.
        OrvexDelete(device, kMemGfxDevice);
        return nullptr;
    }
    return device;
}

namespace
{
// The engine's device creation reaches this back end through its factory slot.
struct FactorySlotInstaller
{
    FactorySlotInstaller() { GetGfxDeviceFactoryHooks().createGLES = &CreateGfxDeviceGLES; }
} s_FactorySlotInstaller;
} // namespace

GfxDeviceGLES::GfxDeviceGLES() = default;

// The order matters: the context check comes before anything that calls GL, the call layer is
// initialised before its level is read, and both the context map and the call layer must be ready
// when InitContextState uses them.
bool GfxDeviceGLES::Init(int level)
{
    // 1.
    s_CurrentLevel = level;
    // 2. Without a main context the device cannot work: say so now rather
    // than through GL errors later.
    DisplayHooksGLES& hooks = GetDisplayHooksGLES();
    // Core levels ask for API 3 too, since only the ES 2 level maps to 2.
    const bool started = hooks.startRendering != nullptr ? hooks.startRendering(level == kGfxLevelES2 ? 2 : 3)
                                                         : ios::EAGLContext::CurrentContext() != nullptr;
    // A hook that reports success is still checked against the context really current on this
    // thread. Failing here leaves m_Contexts null, which the destructor can delete without effect.
    if (!started || ios::EAGLContext::CurrentContext() == nullptr)
    {
        ErrorString("OpenGL ES device: no rendering context is current");
        return false;
    }
    // 3.
    SetDeviceStateGLES(&m_State);
    // 4.
    m_Contexts = new ContextMapGLES();
    m_GL.Init(level);
    m_Renderer = RendererForLevel(m_GL.level(), m_Renderer);
    m_State.gl = &m_GL;
    m_State.uniformBuffers = &m_UniformBuffers;
    // 5.
    InitContextState(1);
    // 6.
    const GraphicsCapsGLES& gles = GetGraphicsCaps().gles;
    if (gles.hasDebugOutput)
        m_GL.InsertDebugMessage("OPENGL LOG: GfxDeviceGLES::Init - CreateMasterGraphicsContext\n");
    PrintDeviceCreationGLES(m_GL.level());
    // 7.
    ResetDeviceState();
    InvalidateState();
    // 8.
    m_GlobalDepthBias = 0.0f;
    m_GlobalSlopeDepthBias = 0.0f;
    // Set last, because the destructor takes it as proof that there are GL resources to free.
    m_Initialized = true;
    return true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    if (!m_Initialized)
    {
        delete m_Contexts;
        return;
    }
    // GL names can be deleted only with their context current, so this comes before every release
    // below. The qualified name states that this class's version runs, as it would from a
    // destructor in any case.
    GfxDeviceGLES::AcquireThreadOwnership();
    if (GetDisplayHooksGLES().releaseResources != nullptr)
        GetDisplayHooksGLES().releaseResources();
    FreeDeviceResources();
    m_UniformBuffers.Clear();
    m_SparseTextures.Clear();
    ReleaseComputeResources();
    ReleaseSkinningProgramsGLES();
    DestroyDynamicVBO();
    DataBufferPoolGLES::DestroyPool();
    m_VertexDeclarations.Clear();
    // Sampler entries are made on demand or not at all; 0 marks one without an object.
    if (GetGraphicsCaps().gles.hasSamplerObjects)
        for (uint32_t& sampler : m_State.samplers)
            if (sampler != 0)
                m_GL.DeleteSamplerObject(sampler);
    delete m_Contexts;
    m_Contexts = nullptr;
    // Clears the global pointer only while it still refers to this device, so a state installed
    // since by another device stays in place.
    if (GetDeviceStateGLES() == &m_State)
        SetDeviceStateGLES(nullptr);
}

RenderTargetStateGLES* GfxDeviceGLES::renderTargetState() const
{
    // Null before Init has made the map and after the destructor has deleted it. The answer
    // belongs to the current context, so a pointer fetched before a context switch must not be
    // used after it.
    return m_Contexts != nullptr ? m_Contexts->GetCurrentRenderTargetState() : nullptr;
}

uint32_t GfxDeviceGLES::GetCurrentFramebuffer() const
{
    return m_GL.boundFramebuffer(0);
}

void GfxDeviceGLES::SetLineSmooth(bool on)
{
    // Only desktop levels have line smoothing.
    constexpr int kCapLineSmooth = 9;
    if (!GetGraphicsCaps().gles.isDesktop)
        return;
    if (on)
        m_GL.Enable(kCapLineSmooth);
    else
        m_GL.Disable(kCapLineSmooth);
}

void GfxDeviceGLES::InitContextState(int reason)
{
    // The reason doubles as the key of the context: 1 gives the pointer value 1, 2 would give the
    // value 2. Neither is the address of an object.
    const void* context = reason == 1 ? kMainContextValue : reinterpret_cast<const void*>(intptr_t(reason));
    // Has to come before renderTargetState(), which would otherwise answer the state of the
    // previously current context.
    m_Contexts->SetCurrentContext(m_GL, context);
    ResetDeviceState();
    RenderTargetStateGLES* targets = renderTargetState();
    RenderSurfaceGLES* color = nullptr;
    RenderSurfaceGLES* depth = nullptr;
    targets->SetupBackBuffer(0, &color, &depth);
    targets->ActivateSetByIndex(RenderTargetStateGLES::kBackBufferSet, false);
    targets->ApplyPending();
    // Deletions put off earlier are carried out here, now that this context is current and its
    // back buffer is bound.
    targets->ProcessDeferredDeletions();
    m_BackBufferColor = color;
    m_BackBufferDepth = depth;
}

void GfxDeviceGLES::UseBackBufferFramebuffer(const RenderSurfaceGLES& color, const RenderSurfaceGLES& depth,
                                             uint32_t framebuffer)
{
    RenderTargetStateGLES* targets = renderTargetState();
    targets->SetBackBufferSurfaces(color, depth, framebuffer);
    targets->ActivateSetByIndex(RenderTargetStateGLES::kBackBufferSet, false);
    targets->ApplyPending();
    // The device keeps pointers to the surfaces held by the render-target state, not to the
    // caller's arguments.
    m_BackBufferColor = &targets->backBufferColor();
    m_BackBufferDepth = &targets->backBufferDepth();
}

// For use when GL state may differ from the cached values, as after a plugin event or a recovery.
// Matrices are marked dirty so that they are sent again, and the render-target state forgets what
// it applied so that the next apply is not skipped as redundant.
void GfxDeviceGLES::InvalidateState()
{
    GfxDevice::InvalidateState();
    m_State.dirty |=
        DeviceStateGLES::kDirtyWorld | DeviceStateGLES::kDirtyView | DeviceStateGLES::kDirtyProjection;
    ResetDeviceState();
    ApplyFrontFace();
    if (RenderTargetStateGLES* targets = renderTargetState())
        targets->ForgetAppliedState();
}

void GfxDeviceGLES::BeginPluginEvent()
{
    // Plugin code issues its own GL calls, so a target that is activated but still pending must be
    // bound before it runs.
    if (RenderTargetStateGLES* targets = renderTargetState())
        targets->ApplyPending();
}

int GfxDeviceGLES::GetGfxLevel()
{
    return GetGraphicsCaps().gles.glLevel;
}

void GfxDeviceGLES::BlendBarrier()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Advanced blend equations read the framebuffer. Without the coherent variant, overlapping
    // draws need this barrier between them to see each other's results; with it, GL keeps the
    // order itself.
    if (caps.hasBlendAdvanced && !caps.hasBlendAdvancedCoherent)
        m_GL.Call<void()>(kGL_BlendBarrier);
}

void GfxDeviceGLES::BeginFrame()
{
    m_InsideFrame = true;
    RenderTargetStateGLES* targets = renderTargetState();
    targets->ActivateSetByIndex(RenderTargetStateGLES::kBackBufferSet, true);
    targets->ApplyPending();
}

void GfxDeviceGLES::EndFrame()
{
    // The ES 2 level reaches invalidation through the call layer's
    // ES 3 entry, which such a context refuses: only level 2 and up use it.
    if (GetGraphicsCaps().gles.hasInvalidateFramebuffer && m_GL.level() != kGfxLevelES2)
    {
        // GL names the same buffers differently: framebuffer 0 takes GL_DEPTH and GL_STENCIL, a
        // framebuffer object takes the attachment names, and the wrong kind is a GL error. A
        // display that presents from its own framebuffer object takes the second form. Colour is
        // left out of the list because it is still to be presented.
        const bool onScreen = m_GL.boundFramebuffer(0) == 0;
        const GLenum attachments[2] = {onScreen ? GLenum(GL_DEPTH) : GLenum(GL_DEPTH_ATTACHMENT),
                                       onScreen ? GLenum(GL_STENCIL) : GLenum(GL_STENCIL_ATTACHMENT)};
        m_GL.Call<void(GLenum, GLsizei, const GLenum*)>(kGL_InvalidateFramebuffer, GLenum(GL_FRAMEBUFFER), 2,
                                                        attachments);
    }
    DataBufferPoolGLES::GetPool().NextFrame();
    m_InsideFrame = false;
}

// Without a hook, the flush submits the queued commands but swaps nothing and does not wait for
// them.
void GfxDeviceGLES::PresentBackBuffer()
{
    DisplayHooksGLES& hooks = GetDisplayHooksGLES();
    if (hooks.presentFrame != nullptr)
        hooks.presentFrame(m_Stats);
    else
        m_GL.Call<void()>(kGL_Flush);
}

// False means the device cannot go on: the context is unusable or its recovery failed. Without a
// recovery hook, `recreated` stays 0 and a usable context just gets its state invalidated.
bool GfxDeviceGLES::HandleInvalidState()
{
    const DisplayHooksGLES& hooks = GetDisplayHooksGLES();
    const bool usable = hooks.isDeviceValid != nullptr ? hooks.isDeviceValid()
                                                       : ios::EAGLContext::CurrentContext() != nullptr;
    if (!usable)
        return false;
    int recreated = 0;
    if (hooks.recoverDevice != nullptr && !hooks.recoverDevice(&recreated))
        return false;
    // A context made anew has none of the old objects, so they are rebuilt before the state is
    // invalidated; a context that was merely repaired keeps them.
    if (recreated != 0)
        ReloadResources();
    InvalidateState();
    return true;
}

void GfxDeviceGLES::ReloadResources()
{
    DataBufferPoolGLES::GetPool().ReleaseAll();
    DestroyDynamicVBO();
    GetDynamicVBO();
    ReloadDeviceResources(7);
    ReleaseSkinningProgramsGLES();
    // Framebuffer objects belong to a single context, so names cached from the earlier one mean
    // nothing in the new one.
    m_Contexts->ForgetAllFramebuffers(m_GL);
    InvalidateState();
}

void GfxDeviceGLES::FinishRendering()
{
    // Unlike the flush used elsewhere, this blocks until GL has completed all earlier commands.
    m_GL.Call<void()>(kGL_Finish);
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    DisplayHooksGLES& hooks = GetDisplayHooksGLES();
    if (hooks.makeMainContextCurrent != nullptr)
        hooks.makeMainContextCurrent();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    // The flush must come before the context is cleared: afterwards this thread has no context to
    // submit its queued commands through.
    m_GL.Call<void()>(kGL_Flush);
    DisplayHooksGLES& hooks = GetDisplayHooksGLES();
    if (hooks.clearContext != nullptr)
        hooks.clearContext();
}

int GfxDeviceGLES::GetDefaultRTFormat() const
{
    return GetGraphicsCaps().gles.defaultRenderTextureFormat;
}

int GfxDeviceGLES::GetDefaultHDRRTFormat() const
{
    constexpr int kHalfFloatFormat = 2;
    // Falls back to the default format when the capabilities do not list half float as a render
    // target.
    return GetGraphicsCaps().renderTextureFormatSupport[kHalfFloatFormat] ? kHalfFloatFormat
                                                                          : GetDefaultRTFormat();
}

DynamicVBO* GfxDeviceGLES::CreateDynamicVBO()
{
    if (GetGraphicsCaps().gles.hasMapBufferRange)
        return ORVEX_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, 2, 1048576, 65536);
    return ORVEX_NEW(GenericDynamicVBO, kMemGfxDevice)(*this, 1, 0, 0);
}

// Render targets.

void GfxDeviceGLES::SetRenderTargets(const RenderSurfaceSetup& setup)
{
    RenderTargetSetGLES set;
    set.colorCount = setup.colorCount;
    for (int i = 0; i < setup.colorCount && i < kMaxColorRenderTargets; ++i)
        set.color[i] = static_cast<RenderSurfaceGLES*>(setup.color[i]);
    set.depth = static_cast<RenderSurfaceGLES*>(setup.depth);
    set.mipLevel = setup.mipLevel;
    set.cubeFace = setup.cubemapFace;
    // The set holds one colour load and store action, taken from target 0; those of further colour
    // targets are not carried over.
    set.colorLoadAction = setup.colorLoadAction[0];
    set.colorStoreAction = setup.colorStoreAction[0];
    set.depthLoadAction = setup.depthLoadAction;
    set.depthStoreAction = setup.depthStoreAction;
    RenderTargetStateGLES* targets = renderTargetState();
    // 1. The same attachments again: nothing, unless a re-apply is asked for.
    constexpr uint32_t kSetupForceApply = 0x10;
    // With flags 0x13 the test gives 0x10, so the comparison is skipped and the set is activated
    // even if nothing changed.
    if ((setup.flags & kSetupForceApply) == 0)
    {
        // A copy for the comparison alone. A null or zero-sized surface stands for the back
        // buffer, so it is replaced by the real one to match the active set; ActivateSet below
        // still receives the unpatched set.
        RenderTargetSetGLES patched = set;
        if (patched.color[0] == nullptr || patched.color[0]->width == 0 || patched.color[0]->height == 0)
            patched.color[0] = &targets->backBufferColor();
        if (patched.depth == nullptr || patched.depth->width == 0 || patched.depth->height == 0)
            patched.depth = &targets->backBufferDepth();
        const FramebufferKeyGLES requested = FramebufferKeyGLES::FromSet(patched);
        const FramebufferKeyGLES current =
            FramebufferKeyGLES::FromSet(targets->set(RenderTargetStateGLES::kActiveSet));
        // The keys are compared with less-than only: when neither is less than the other, they are
        // equal. Returning here also keeps the change out of the statistics.
        if (!(requested < current) && !(current < requested))
            return;
    }
    // 2.
    m_Stats.AddRenderTargetChange();
    // 3.
    targets->ActivateSet(set);
}

// The surface stays alive and the caller's pointer is left unchanged; the new load action is
// recorded on it and passed to the render-target state.
void GfxDeviceGLES::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    surface->loadAction = 2;
    renderTargetState()->MarkSurfaceActions(static_cast<RenderSurfaceGLES*>(surface));
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderColorSurface(int index) const
{
    if (index < 0 || index >= kMaxColorRenderTargets)
        return nullptr;
    return renderTargetState()->set(RenderTargetStateGLES::kActiveSet).color[index];
}

RenderSurfaceBase* GfxDeviceGLES::GetActiveRenderDepthSurface() const
{
    return renderTargetState()->set(RenderTargetStateGLES::kActiveSet).depth;
}

int GfxDeviceGLES::GetActiveRenderTargetCount() const
{
    return renderTargetState()->set(RenderTargetStateGLES::kActiveSet).colorCount;
}

int GfxDeviceGLES::GetRenderSurfaceRecordSize(bool) const
{
    // Colour and depth surfaces share one record type, so the flag makes no difference. The casts
    // in the methods below depend on surfaces being of this type.
    return int(sizeof(RenderSurfaceGLES));
}

bool GfxDeviceGLES::CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int colorFormat)
{
    RenderSurfaceGLES& gles = *static_cast<RenderSurfaceGLES*>(surface);
    CreateColorSurfaceStorage(m_GL, gles, m_GL.translate()->GetRenderTextureFormatRow(colorFormat, false));
    return true;
}

bool GfxDeviceGLES::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    RenderSurfaceGLES& gles = *static_cast<RenderSurfaceGLES*>(surface);
    CreateDepthSurfaceStorage(m_GL, gles, m_GL.translate()->depthFormatRow(depthFormat));
    return true;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // Back-buffer surfaces are held by the render-target state or the display, so they are not
    // destroyed through this path.
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    renderTargetState()->DestroySurface(static_cast<RenderSurfaceGLES*>(surface), m_Contexts);
}
