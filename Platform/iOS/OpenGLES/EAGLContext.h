#pragma once

#include <cstdint>

namespace ios
{
class CAEAGLLayer;

// Rendering contexts of OpenGL ES 2 or 3, here on Mesa's surfaceless EGL
// platform (no window system). The display is opened on first use and kept
// for the process's life (never terminated at exit: the driver's own exit
// handlers still use it). Main thread only.
class EAGLContext
{
public:
    // Null when the API (2 or 3) cannot be created on this machine.
    static EAGLContext* Create(int api);
    // A context of the API sharing its objects with `share` (none when null).
    static EAGLContext* CreateShared(int api, EAGLContext* share);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int api() const { return m_Api; }
    // Makes the context current on this thread (null: none current).
    static bool SetCurrentContext(EAGLContext* context);
    static EAGLContext* CurrentContext();

    // Gives the renderbuffer bound to GL_RENDERBUFFER in this (current)
    // context the layer's storage: RGBA8 of the layer's pixel size. A null
    // layer detaches it (the storage shrinks to nothing).
    bool RenderbufferStorageFromDrawable(unsigned target, const CAEAGLLayer* layer);
    // Shows the bound renderbuffer on screen; here it only flushes and counts.
    bool PresentRenderbuffer(unsigned target);
    int64_t presentCount() const { return m_PresentCount; }

private:
    EAGLContext(int api, void* context) : m_Api(api), m_Context(context) {}
    int m_Api;
    void* m_Context;
    int64_t m_PresentCount = 0;
};

// The main context the shell created while choosing the API (replacing any
// earlier one); whether one could be created.
bool CreateEAGLContext(int api);
EAGLContext* GetMainEAGLContext();
} // namespace ios
