#pragma once

#include <cstdint>

struct FormatDescGLES;

// The mip count a texture of a format row keeps once the levels smaller than
// the format's minimum block size are dropped (PVRTC 2-bit 16, PVRTC 4-bit 8
// on 2D textures and 16 on others, ETC2/EAC 4, others 1).
int MinimumSizeMipCountGLES(int formatRow, uint32_t formatFlags, int dimension, int mipCount, int depth);
// The internal format an uncompressed row is specified with by glTexImage:
// the unsized format at level 1, the row's internal format otherwise.
uint32_t TextureImageInternalFormatGLES(int level, const FormatDescGLES& row);
