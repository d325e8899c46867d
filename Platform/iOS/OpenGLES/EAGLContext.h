#pragma once

namespace ios
{
// Rendering contexts of OpenGL ES 2 or 3, here on Mesa's surfaceless EGL
// platform (no window system). The display is opened on first use and kept
// for the process's life (never terminated at exit: the driver's own exit
// handlers still use it). Main thread only.
class EAGLContext
{
public:
    // Null when the API (2 or 3) cannot be created on this machine.
    static EAGLContext* Create(int api);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int api() const { return m_Api; }
    // Makes the context current on this thread (null: none current).
    static bool SetCurrentContext(EAGLContext* context);
    static EAGLContext* CurrentContext();

private:
    EAGLContext(int api, void* context) : m_Api(api), m_Context(context) {}
    int m_Api;
    void* m_Context;
};

// The main context the shell created while choosing the API (replacing any
// earlier one); whether one could be created.
bool CreateEAGLContext(int api);
EAGLContext* GetMainEAGLContext();
} // namespace ios
