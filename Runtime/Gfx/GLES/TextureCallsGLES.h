#pragma once

#include <cstdint>

// The mip count a texture of a format row keeps once the levels smaller than
// the format's minimum block size are dropped (PVRTC 2-bit 16, PVRTC 4-bit 8
// on 2D textures and 16 on others, ETC2/EAC 4, others 1).
int MinimumSizeMipCountGLES(int formatRow, uint32_t formatFlags, int dimension, int mipCount, int depth);
