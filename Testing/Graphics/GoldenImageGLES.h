#pragma once

#include <GLES3/gl3.h>

#include "Testing/GoldenImage.h"

// The renderer of the OpenGL ES context current on this thread, as golden
// images name it: its renderer and version strings.
inline GoldenRenderer CurrentGoldenRenderer()
{
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const GLubyte* version = glGetString(GL_VERSION);
    return GoldenRendererOf(renderer != nullptr ? reinterpret_cast<const char*>(renderer) : "",
                            version != nullptr ? reinterpret_cast<const char*>(version) : "");
}
