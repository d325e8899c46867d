#pragma once

#include <cstdint>

#include "Classes/Orvex/DisplaySurface.h"

namespace ios
{
class CAEAGLLayer;
class EAGLContext;
} // namespace ios

// A display's surface under OpenGL ES: the screen's colour renderbuffer
// (storage from the view's layer) behind its framebuffer, optionally a target
// texture when the engine renders at another size (or into a CPU-readable
// buffer), optionally a multisampled framebuffer, and a depth (or packed
// depth-stencil) renderbuffer. The GL objects live on the display's own
// context, which shares its objects with the main context.
struct OrvexDisplaySurfaceGLES : OrvexDisplaySurfaceBase
{
    ios::CAEAGLLayer* layer;
    ios::EAGLContext* context;
    uint32_t systemFB;
    uint32_t systemColorRB;
    uint32_t targetFB;
    uint32_t targetColorRT;
    uint32_t msaaFB;
    uint32_t msaaColorRB;
    RenderSurfaceBase* resolvedColorBuffer;
    uint32_t depthRB;
    uint32_t colorFormat;
    uint32_t depthFormat;
};

// Makes a context current for a scope and restores the one current before.
// A Metal record (no context) changes nothing.
class EAGLContextScope
{
public:
    explicit EAGLContextScope(ios::EAGLContext* context);
    explicit EAGLContextScope(const OrvexDisplaySurfaceBase* surface);
    ~EAGLContextScope();
    EAGLContextScope(const EAGLContextScope&) = delete;
    EAGLContextScope& operator=(const EAGLContextScope&) = delete;

private:
    void Begin(ios::EAGLContext* context);
    ios::EAGLContext* m_Previous = nullptr;
    ios::EAGLContext* m_Current = nullptr;
};

// Sets the capability flags from the selected API and the GL extensions.
void InitRenderingGLES();
void CreateSystemRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface);
void DestroySystemRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(OrvexDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(OrvexDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(OrvexDisplaySurfaceGLES* surface);
void UpdateEngineSurfacesGLES(OrvexDisplaySurfaceGLES* surface);
void DestroyEngineSurfacesGLES(OrvexDisplaySurfaceGLES* surface);
// Resolve, copy to the screen, screenshot, discard.
void PreparePresentGLES(OrvexDisplaySurfaceGLES* surface);
void PresentGLES(OrvexDisplaySurfaceGLES* surface);
void StartFrameRenderingGLES(OrvexDisplaySurfaceGLES* surface);
void EndFrameRenderingGLES(OrvexDisplaySurfaceGLES* surface);

// Prints "OpenGLES error 0x%04X in %s:%i\n" on standard output when a GL
// error is pending; answers the error (0 none).
unsigned CheckGLESError(const char* file, int line);

bool AllocateRenderbufferFromLayer(ios::EAGLContext* context, ios::CAEAGLLayer* layer);
bool DetachRenderbufferFromLayer(ios::EAGLContext* context);
// A new context with the given context's API (else `api`) sharing its objects.
ios::EAGLContext* CreateSharedEAGLContext(ios::EAGLContext* context, int api);
void MakeEAGLContextCurrent(ios::EAGLContext* context);
ios::EAGLContext* GetCurrentEAGLContext();
