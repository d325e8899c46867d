#pragma once

#include <GLES3/gl3.h>
#include <string>

#include "Platform/iOS/OpenGLES/EAGLContext.h"

// The one OpenGL ES context of a test process (software rasteriser on
// surfaceless EGL), made current on first use and kept for the process.
// Asking for ES 3 gives the newest version the driver has; with
// MESA_GLES_VERSION_OVERRIDE=2.0 in the environment it is an ES 2.0 context.
inline ios::EAGLContext* GetGLESTestContext()
{
    static ios::EAGLContext* context = []
    {
        ios::EAGLContext* created = ios::EAGLContext::Create(3);
        if (created == nullptr)
            created = ios::EAGLContext::Create(2);
        if (created != nullptr)
            ios::EAGLContext::SetCurrentContext(created);
        return created;
    }();
    if (context != nullptr && ios::EAGLContext::CurrentContext() != context)
        ios::EAGLContext::SetCurrentContext(context);
    return context;
}

// The test's stand-in for the shell's release of the context: a thread that
// hands the device over leaves no context current.
inline void ClearCurrentGLESContext()
{
    ios::EAGLContext::SetCurrentContext(nullptr);
}

// The major version of the current context's version text ("OpenGL ES 3.2 ...").
inline int GetGLESTestContextMajorVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr)
        return 0;
    std::string text(version);
    const std::string prefix = "OpenGL ES ";
    return text.compare(0, prefix.size(), prefix) == 0 ? std::atoi(text.c_str() + prefix.size()) : 0;
}
