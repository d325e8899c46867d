/*
 * Runs OpenGL ES contexts on EGL without any window surface: they share one display, opened on
 * first use, and are made current with no draw or read surface. SetCurrentContext records the
 * bound context in s_Current, and the renderbuffer calls refuse to work for any other. Callers of
 * Create own the result, while CreateEAGLContext keeps its own in s_Main.
 */
#include "Platform/iOS/OpenGLES/EAGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include "Platform/iOS/QuartzCore/Layer.h"

namespace ios
{
namespace
{
EGLDisplay s_Display = EGL_NO_DISPLAY;
bool s_DisplayTried = false;
EAGLContext* s_Current = nullptr;
EAGLContext* s_Main = nullptr;

EGLDisplay Display()
{
    if (s_DisplayTried)
        return s_Display;
    // Set before the attempt, so a failure is remembered and later calls return EGL_NO_DISPLAY
    // without retrying.
    s_DisplayTried = true;
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay == nullptr)
        return s_Display;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return s_Display;
    // Stored only after eglInitialize succeeds, so a value other than EGL_NO_DISPLAY means an
    // initialized display.
    s_Display = display;
    return s_Display;
}
} // namespace

EAGLContext* EAGLContext::Create(int api)
{
    return CreateShared(api, nullptr);
}

EAGLContext* EAGLContext::CreateShared(int api, EAGLContext* share)
{
    if (api != 2 && api != 3)
        return nullptr;
    EGLDisplay display = Display();
    if (display == EGL_NO_DISPLAY || !eglBindAPI(EGL_OPENGL_ES_API))
        return nullptr;
    // The surface type mask is 0 because EGL otherwise asks for window support, which a
    // surfaceless display need not offer.
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE,
                                       api == 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE,
                                       0, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configCount = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &configCount) || configCount < 1)
        return nullptr;
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, api, EGL_NONE};
    EGLContext context = eglCreateContext(
        display, config, share != nullptr ? static_cast<EGLContext>(share->m_Context) : EGL_NO_CONTEXT,
        contextAttributes);
    if (context == EGL_NO_CONTEXT)
        return nullptr;
    return new EAGLContext(api, context);
}

EAGLContext::~EAGLContext()
{
    // Unbinding first keeps s_Current from dangling and lets EGL destroy the context at once,
    // since it defers that for a current one.
    if (s_Current == this)
        SetCurrentContext(nullptr);
    eglDestroyContext(s_Display, static_cast<EGLContext>(m_Context));
}

bool EAGLContext::SetCurrentContext(EAGLContext* context)
{
    // Without a display no context can be bound, so clearing succeeds trivially and binding fails.
    if (s_Display == EGL_NO_DISPLAY)
        return context == nullptr;
    const EGLContext native =
        context != nullptr ? static_cast<EGLContext>(context->m_Context) : EGL_NO_CONTEXT;
    if (!eglMakeCurrent(s_Display, EGL_NO_SURFACE, EGL_NO_SURFACE, native))
        return false;
    s_Current = context;
    return true;
}

EAGLContext* EAGLContext::CurrentContext()
{
    return s_Current;
}

bool EAGLContext::RenderbufferStorageFromDrawable(unsigned target, const CAEAGLLayer* layer)
{
    // The platform links no GL library: its two calls are looked up.
    typedef void (*StorageCall)(unsigned, unsigned, int, int);
    static const StorageCall storage =
        reinterpret_cast<StorageCall>(eglGetProcAddress("glRenderbufferStorage"));
    constexpr unsigned kRGBA8 = 0x8058;
    if (storage == nullptr || s_Current != this)
        return false;
    // Sizes the renderbuffer bound to target in the layer's pixels; a null layer gives 0 by 0
    // storage.
    storage(target, kRGBA8, layer != nullptr ? layer->pixelWidth() : 0,
            layer != nullptr ? layer->pixelHeight() : 0);
    return true;
}

bool EAGLContext::PresentRenderbuffer(unsigned)
{
    typedef void (*FlushCall)();
    static const FlushCall flush = reinterpret_cast<FlushCall>(eglGetProcAddress("glFlush"));
    if (flush == nullptr || s_Current != this)
        return false;
    flush();
    ++m_PresentCount;
    return true;
}

bool CreateEAGLContext(int api)
{
    EAGLContext* context = EAGLContext::Create(api);
    if (context == nullptr)
        return false;
    // The old main context goes only once its replacement exists, so a failed call leaves it
    // usable. Success invalidates pointers GetMainEAGLContext returned earlier, and the new
    // context is not made current here.
    delete s_Main;
    s_Main = context;
    return true;
}

EAGLContext* GetMainEAGLContext()
{
    return s_Main;
}
} // namespace ios
