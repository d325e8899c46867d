#pragma once

#include <cstdint>

// The OpenGL ES device's native record of a texture ID (the value of the
// texture ID map): the GL name (0 = not created yet), the stamp of the last
// GPU write and the target kind (2 = 2D, 3 = 3D, 4 = cube).
struct TextureRecordGLES
{
    uint32_t name = 0;
    uint64_t writeStamp = 0;
    int32_t dimension = 2;
};
