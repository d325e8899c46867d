// The HighQuality resize of images, through the single-header image-resize
// library compiled here with its allocations on the temporary allocator.
#include "Runtime/Textures/Image/Image.h"

#include "Runtime/Foundation/Memory/MemoryManager.h"

// These macros must stand before the include, since the library falls back to malloc and free when
// they are undefined. Both use kMemTempAlloc, so a block is freed under the label it was allocated
// with. The context is the nullptr that ends the stbir_resize call; the cast to void only marks it
// as used.
#define STBIR_MALLOC(size, context)                                                                          \
    ((void)(context),                                                                                        \
     MemoryManagerAllocate((size), 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__))
#define STBIR_FREE(ptr, context) ((void)(context), MemoryManagerFree((ptr), kMemTempAlloc))
#define STB_IMAGE_RESIZE_STATIC
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#include <stb/stb_image_resize.h>
#pragma GCC diagnostic pop

void ResizeImageHighQuality(const ImageReference& destination, const ImageReference& source, bool sRGB)
{
    // One type, channel count and alpha index describe both images in the resize call, so the
    // formats have to match.
    if (!destination.IsValid() || !source.IsValid() || destination.GetFormat() != source.GetFormat())
        return;
    const TextureFormat format = source.GetFormat();
    stbir_datatype type = STBIR_TYPE_UINT8;
    int channels = 4;
    // Index of alpha within a pixel in memory order: 0 for ARGB32, 3 for RGBA32. With flags 0 the
    // library weights colours by alpha while filtering, and under sRGB it keeps alpha linear.
    int alpha = STBIR_ALPHA_CHANNEL_NONE;
    switch (format)
    {
    case kTexFormatAlpha8:
        channels = 1;
        alpha = 0;
        break;
    case kTexFormatRGB24:
    case kTexFormatBGR24:
        channels = 3;
        break;
    case kTexFormatRGBA32:
    case kTexFormatBGRA32:
        alpha = 3;
        break;
    case kTexFormatARGB32:
        alpha = 0;
        break;
    case kTexFormatRGBFloat:
        channels = 3;
        type = STBIR_TYPE_FLOAT;
        break;
    case kTexFormatARGBFloat:
        alpha = 0;
        type = STBIR_TYPE_FLOAT;
        break;
    case kTexFormatRGBAFloat:
        alpha = 3;
        type = STBIR_TYPE_FLOAT;
        break;
    default:
        return;
    }
    // Each axis picks its filter alone: 256x64 to 128x128 takes Mitchell across and the cubic
    // B-spline down. An axis of unchanged size also gets the B-spline, which smooths even without
    // scaling.
    const stbir_filter horizontal =
        destination.GetWidth() < source.GetWidth() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    const stbir_filter vertical =
        destination.GetHeight() < source.GetHeight() ? STBIR_FILTER_MITCHELL : STBIR_FILTER_CUBICBSPLINE;
    stbir_resize(source.GetImageData(), source.GetWidth(), source.GetHeight(), source.GetRowBytes(),
                 destination.GetImageData(), destination.GetWidth(), destination.GetHeight(),
                 destination.GetRowBytes(), type, channels, alpha, 0, STBIR_EDGE_CLAMP, STBIR_EDGE_CLAMP,
                 horizontal, vertical, sRGB ? STBIR_COLORSPACE_SRGB : STBIR_COLORSPACE_LINEAR, nullptr);
}
