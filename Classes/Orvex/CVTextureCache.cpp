/*
 * Wraps the CoreVideo texture caches of OpenGL ES and Metal behind one set of functions on opaque
 * pointers. A cache is made first, textures are then made from it over pixel buffers, and their GL
 * name or Metal texture is read out as a handle. The selected API is asked for again in each
 * function that depends on it, so objects must be used under the API they were made with.
 */
#include "Classes/Orvex/CVTextureCache.h"

#include <memory>

#include "Classes/Orvex/DisplayManager.h"
#include "Platform/iOS/CoreVideo/CoreVideo.h"
#include "Platform/iOS/Foundation/FoundationValues.h"
#include "Platform/iOS/UIKit/RenderingAPI.h"
#include "Runtime/Foundation/Logging/LogAssert.h"

namespace
{
constexpr uint32_t kGLTexture2D = 0x0DE1;
constexpr int32_t kGLRGBA = 0x1908;
// Describes the byte order in memory, matching the 32BGRA pixel buffers made below; paired with
// the RGBA internal format, shaders still read red as red.
constexpr uint32_t kGLBGRA = 0x80E1;
constexpr uint32_t kGLUnsignedByte = 0x1401;
constexpr uint32_t kMTLPixelFormatBGRA8Unorm = 80;

bool IsMetal()
{
    return ios::OrvexSelectedRenderingAPI() == ios::apiMetal;
}

void PrintError(const char* format, int32_t code)
{
    PrintConsole(format, code);
}
} // namespace

// Under OpenGL ES the cache is tied to the main display's context as it is at this call. The
// caller owns the result.
void* CreateCVTextureCache()
{
    ios::CVTextureCache* cache = nullptr;
    const int32_t error = IsMetal() ? ios::CVMetalTextureCacheCreate(GetMetalDevice(), &cache)
                                    : ios::CVOpenGLESTextureCacheCreate(GetMainDisplayEAGLContext(), &cache);
    if (error != ios::kCVReturnSuccess)
    {
        PrintError("Error at CVOpenGLESTextureCacheCreate: %d\n", error);
        return nullptr;
    }
    return cache;
}

// Textures still referenced survive a flush, so release those no longer wanted first.
void FlushCVTextureCache(void* cache)
{
    ios::CVTextureCacheFlush(static_cast<ios::CVTextureCache*>(cache));
}

// The size is passed on unchecked and should be that of the pixel buffer. The 0 before the result
// pointer is the plane index. The caller owns the texture and releases it separately from the
// buffer.
void* CreateTextureFromCVTextureCache(void* cache, void* pixelBuffer, uint32_t width, uint32_t height)
{
    ios::CVTexture* texture = nullptr;
    auto* typedCache = static_cast<ios::CVTextureCache*>(cache);
    auto* buffer = static_cast<ios::CVPixelBuffer*>(pixelBuffer);
    const int32_t error =
        IsMetal()
            ? ios::CVMetalTextureCacheCreateTextureFromImage(typedCache, buffer, kMTLPixelFormatBGRA8Unorm,
                                                             int32_t(width), int32_t(height), 0, &texture)
            : ios::CVOpenGLESTextureCacheCreateTextureFromImage(typedCache, buffer, kGLTexture2D, kGLRGBA,
                                                                int32_t(width), int32_t(height), kGLBGRA,
                                                                kGLUnsignedByte, 0, &texture);
    if (error != ios::kCVReturnSuccess)
    {
        PrintError("Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d\n", error);
        return nullptr;
    }
    return texture;
}

// A null texture gives 0 silently, while a call under Metal also logs an error. The name belongs
// to the texture object and is good only as long as that lives.
uint32_t GetGLTextureFromCVTextureCache(void* texture)
{
    if (IsMetal())
    {
        ErrorString("OrvexSelectedRenderingAPI() != apiMetal");
        return 0;
    }
    return texture != nullptr ? static_cast<ios::CVTexture*>(texture)->glName : 0;
}

void* GetMetalTextureFromCVTextureCache(void* texture)
{
    if (!IsMetal())
    {
        ErrorString("OrvexSelectedRenderingAPI() == apiMetal");
        return nullptr;
    }
    return texture != nullptr ? static_cast<ios::CVTexture*>(texture)->metalTexture : nullptr;
}

// Choosing by API first means neither getter's wrong-API error is raised from here.
uintptr_t GetTextureFromCVTextureCache(void* texture)
{
    if (IsMetal())
        return reinterpret_cast<uintptr_t>(GetMetalTextureFromCVTextureCache(texture));
    return GetGLTextureFromCVTextureCache(texture);
}

void* CreatePixelBufferForCVTextureCache(uint32_t width, uint32_t height)
{
    ios::NSMutableDictionary attributes;
    attributes.Set(IsMetal() ? ios::kCVPixelBufferMetalCompatibilityKey
                             : ios::kCVPixelBufferOpenGLESCompatibilityKey,
                   ios::NumberValue::WithBool(true));
    // The presence of this key asks for IOSurface backing; the empty dictionary leaves the
    // surface's properties at their defaults.
    attributes.Set(ios::kCVPixelBufferIOSurfacePropertiesKey, std::make_shared<ios::NSMutableDictionary>());
    ios::CVPixelBuffer* buffer = nullptr;
    // Failure is reported only by the null result; nothing is printed, unlike for caches and
    // textures.
    if (ios::CVPixelBufferCreate(int32_t(width), int32_t(height), ios::kCVPixelFormatType_32BGRA, &attributes,
                                 &buffer) != ios::kCVReturnSuccess)
        return nullptr;
    return buffer;
}

void* CreateReadableRTFromCVTextureCache(void* cache, uint32_t width, uint32_t height, void** pixelBuffer)
{
    void* buffer = CreatePixelBufferForCVTextureCache(width, height);
    // Stored before either failure return: the caller sees null when no buffer was made, and still
    // receives the buffer to release when only the texture fails.
    if (pixelBuffer != nullptr)
        *pixelBuffer = buffer;
    if (buffer == nullptr)
        return nullptr;
    return CreateTextureFromCVTextureCache(cache, buffer, width, height);
}

// Drops one reference, through the base type that caches, textures and pixel buffers share.
void ReleaseCVObject(void* object)
{
    ios::CVRelease(static_cast<ios::CVObject*>(object));
}
