#pragma once

namespace ios
{
enum RenderingAPI
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4,
};

// The rendering API the application layer chose for the graphics device. The
// scenario may set it before the device is created; OpenGL ES 3 by default.
int OrvexSelectedRenderingAPI();
void SetSelectedRenderingAPI(int api);
} // namespace ios
