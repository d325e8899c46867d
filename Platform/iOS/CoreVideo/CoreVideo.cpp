/*
 * Implements reference-counted pixel buffers, texture caches and textures on top of OpenGL ES,
 * with a hook that supplies Metal textures. A buffer is created first, then a cache for a context
 * or a device, and then a texture that ties the two together and holds a reference on the buffer
 * until it is cleared. Released textures go to a small free list for reuse. The live count, the
 * free list and the failure codes are plain shared state without a lock, so calls must not overlap
 * between threads.
 */
#include "Platform/iOS/CoreVideo/CoreVideo.h"

#include <EGL/egl.h>
#include <cstddef>
#include <cstring>

#include "Platform/iOS/Foundation/FoundationValues.h"
#include "Platform/iOS/OpenGLES/EAGLContext.h"

namespace ios
{
namespace
{
// A nonzero code makes the matching create functions, for OpenGL ES and Metal alike, return it
// instead of an object; zero restores normal work.
int32_t s_CacheFailure = 0;
int32_t s_TextureFailure = 0;
int32_t s_Live = 0;
CVMetalTextureMaker s_MetalMaker = nullptr;

// The platform links no GL library: the few calls are looked up.
template <class Function> Function Lookup(const char* name)
{
    return reinterpret_cast<Function>(eglGetProcAddress(name));
}

template <class Object> Object* Make()
{
    ++s_Live;
    return new Object();
}

// Released texture records are kept for the next texture: a video frame a
// frame costs no allocation.
std::vector<CVTexture*>& FreeTextures()
{
    static std::vector<CVTexture*>* s_Free = new std::vector<CVTexture*>();
    return *s_Free;
}

template <> CVTexture* Make<CVTexture>()
{
    ++s_Live;
    std::vector<CVTexture*>& free = FreeTextures();
    if (free.empty())
        return new CVTexture();
    CVTexture* texture = free.back();
    free.pop_back();
    // A recycled record reached a count of zero when it was released, so it needs its first
    // reference back.
    texture->referenceCount = 1;
    return texture;
}

bool HasBGRATextures()
{
    // -1 means not asked yet, 0 no, 1 yes. The first answer is kept for the whole process, so the
    // first call needs a current context; the one caller checks for that beforehand.
    static int s_Known = -1;
    if (s_Known < 0)
    {
        static const auto getString = Lookup<const unsigned char* (*)(uint32_t)>("glGetString");
        const unsigned char* extensions = getString != nullptr ? getString(0x1F03) : nullptr;
        s_Known = extensions != nullptr && std::strstr(reinterpret_cast<const char*>(extensions),
                                                       "GL_EXT_texture_format_BGRA8888") != nullptr;
    }
    return s_Known == 1;
}
} // namespace

CVTexture::~CVTexture()
{
    Clear();
}

void CVTexture::Clear()
{
    // Deleting a GL name needs a current context; without one the name is only forgotten here.
    if (glName != 0 && EAGLContext::CurrentContext() != nullptr)
    {
        static const auto deleteTextures = Lookup<void (*)(int, const uint32_t*)>("glDeleteTextures");
        if (deleteTextures != nullptr)
            deleteTextures(1, &glName);
    }
    glName = 0;
    glTarget = 0;
    metalTexture = nullptr;
    // The field is emptied before the release, so the texture no longer refers to a buffer that
    // may be destroyed by it. A second Clear, such as the destructor's, then finds nothing to do.
    CVPixelBuffer* buffer = pixelBuffer;
    pixelBuffer = nullptr;
    CVRelease(buffer);
}

void CVRetain(CVObject* object)
{
    if (object != nullptr)
        ++object->referenceCount;
}

void CVRelease(CVObject* object)
{
    if (object == nullptr || --object->referenceCount > 0)
        return;
    // Counted down before the choice between reuse and deletion, so textures waiting in the free
    // list are not live.
    --s_Live;
    // The list holds at most 8 records: with 7 waiting this texture is kept as the eighth, with 8
    // waiting it is deleted.
    if (auto* texture = dynamic_cast<CVTexture*>(object); texture != nullptr && FreeTextures().size() < 8)
    {
        // Cleared at once and not on reuse, so a waiting record keeps no pixel buffer alive.
        texture->Clear();
        FreeTextures().push_back(texture);
        return;
    }
    delete object;
}

const char* const kCVPixelBufferOpenGLESCompatibilityKey = "OpenGLESCompatibility";
const char* const kCVPixelBufferMetalCompatibilityKey = "MetalCompatibility";
const char* const kCVPixelBufferIOSurfacePropertiesKey = "IOSurfaceProperties";

namespace
{
bool AttributeIsTrue(const NSMutableDictionary& attributes, const char* key)
{
    // A missing key or a value that is not a number reads as false.
    const ValueRef value = attributes.Get(key);
    return value != nullptr && value->GetKind() == ValueKind::kNumber &&
           static_cast<const NumberValue&>(*value).BoolValue();
}
} // namespace

int32_t CVPixelBufferCreate(int32_t width, int32_t height, uint32_t pixelFormat,
                            const NSMutableDictionary* attributes, CVPixelBuffer** out)
{
    if (attributes == nullptr)
        return CVPixelBufferCreate(width, height, pixelFormat, false, false, false, out);
    // Here the presence of a dictionary decides, whatever it contains, while the two compatibility
    // keys need a true number.
    const ValueRef surface = attributes->Get(kCVPixelBufferIOSurfacePropertiesKey);
    return CVPixelBufferCreate(width, height, pixelFormat,
                               AttributeIsTrue(*attributes, kCVPixelBufferOpenGLESCompatibilityKey),
                               AttributeIsTrue(*attributes, kCVPixelBufferMetalCompatibilityKey),
                               surface != nullptr && surface->GetKind() == ValueKind::kDictionary, out);
}

int32_t CVPixelBufferCreate(int32_t width, int32_t height, uint32_t pixelFormat, bool openGLESCompatible,
                            bool metalCompatible, bool ioSurfaceBacked, CVPixelBuffer** out)
{
    // BGRA is the one format accepted. On this failure `*out` keeps its old value, unlike in the
    // cache and texture functions, which null it first.
    if (out == nullptr || width <= 0 || height <= 0 || pixelFormat != kCVPixelFormatType_32BGRA)
        return kCVReturnInvalidArgument;
    CVPixelBuffer* buffer = Make<CVPixelBuffer>();
    buffer->width = width;
    buffer->height = height;
    buffer->pixelFormat = pixelFormat;
    buffer->openGLESCompatible = openGLESCompatible;
    buffer->metalCompatible = metalCompatible;
    buffer->ioSurfaceBacked = ioSurfaceBacked;
    // Rows are packed without padding, 4 bytes a pixel, and start as zero: 1920 x 1080 gives
    // 8,294,400 bytes. Widening each side to size_t first keeps the product from overflowing
    // 32-bit arithmetic.
    buffer->bytes.assign(size_t(width) * size_t(height) * 4, 0);
    *out = buffer;
    return kCVReturnSuccess;
}

int32_t CVOpenGLESTextureCacheCreate(EAGLContext* context, CVTextureCache** out)
{
    if (out == nullptr)
        return kCVReturnInvalidArgument;
    *out = nullptr;
    // The set failure comes before the context check, so it is returned even for a null context.
    if (s_CacheFailure != 0)
        return s_CacheFailure;
    if (context == nullptr)
        return kCVReturnInvalidArgument;
    CVTextureCache* cache = Make<CVTextureCache>();
    cache->context = context;
    *out = cache;
    return kCVReturnSuccess;
}

int32_t CVMetalTextureCacheCreate(void* device, CVTextureCache** out)
{
    if (out == nullptr)
        return kCVReturnInvalidArgument;
    *out = nullptr;
    if (s_CacheFailure != 0)
        return s_CacheFailure;
    if (device == nullptr)
        return kCVReturnInvalidArgument;
    CVTextureCache* cache = Make<CVTextureCache>();
    // The device is what CVMetalTextureCacheCreateTextureFromImage requires of a cache, as the
    // OpenGL ES counterpart requires the context.
    cache->metalDevice = device;
    *out = cache;
    return kCVReturnSuccess;
}

int32_t CVOpenGLESTextureCacheCreateTextureFromImage(CVTextureCache* cache, CVPixelBuffer* buffer,
                                                     uint32_t target, int32_t, int32_t width, int32_t height,
                                                     uint32_t, uint32_t, int32_t plane, CVTexture** out)
{
    if (out == nullptr)
        return kCVReturnInvalidArgument;
    *out = nullptr;
    if (s_TextureFailure != 0)
        return s_TextureFailure;
    // Just the whole first plane can be mapped: a 640 x 480 buffer must be asked for as 640 x 480.
    // The unnamed parameters are ignored.
    if (cache == nullptr || cache->context == nullptr || buffer == nullptr || plane != 0 ||
        width != buffer->width || height != buffer->height)
        return kCVReturnInvalidArgument;
    static const auto genTextures = Lookup<void (*)(int, uint32_t*)>("glGenTextures");
    static const auto bindTexture = Lookup<void (*)(uint32_t, uint32_t)>("glBindTexture");
    static const auto getIntegerv = Lookup<void (*)(uint32_t, int32_t*)>("glGetIntegerv");
    static const auto texImage = Lookup<void (*)(uint32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                                 uint32_t, uint32_t, const void*)>("glTexImage2D");
    // Everything that can fail is tested before a record is made, so an error leaves neither a GL
    // name nor a live object behind.
    if (genTextures == nullptr || bindTexture == nullptr || getIntegerv == nullptr || texImage == nullptr ||
        EAGLContext::CurrentContext() == nullptr)
        return kCVReturnError;
    constexpr uint32_t kTextureBinding2D = 0x8069, kRGBA = 0x1908, kUnsignedByte = 0x1401;
    CVTexture* texture = Make<CVTexture>();
    genTextures(1, &texture->glName);
    // The caller's 2D binding is saved here and put back after the upload, so creating a texture
    // does not disturb its GL state.
    int32_t previous = 0;
    getIntegerv(kTextureBinding2D, &previous);
    bindTexture(target, texture->glName);
    // BGRA data lands in an RGBA texture of the same size; an image buffer's
    // bytes are uploaded (as BGRA where the driver takes it).
    const bool image = buffer->imageContent && buffer->bytes.size() == size_t(width) * size_t(height) * 4;
    if (image && HasBGRATextures())
    {
        constexpr uint32_t kBGRA = 0x80E1;
        texImage(target, 0, int32_t(kBGRA), width, height, 0, kBGRA, kUnsignedByte, buffer->bytes.data());
    }
    else
        texImage(target, 0, int32_t(kRGBA), width, height, 0, kRGBA, kUnsignedByte,
                 image ? buffer->bytes.data() : nullptr);
    bindTexture(target, uint32_t(previous));
    texture->glTarget = target;
    // The texture's own reference, given back in CVTexture::Clear; the caller may release the
    // buffer while the texture is in use.
    CVRetain(buffer);
    texture->pixelBuffer = buffer;
    *out = texture;
    return kCVReturnSuccess;
}

int32_t CVMetalTextureCacheCreateTextureFromImage(CVTextureCache* cache, CVPixelBuffer* buffer,
                                                  uint32_t pixelFormat, int32_t width, int32_t height,
                                                  int32_t plane, CVTexture** out)
{
    if (out == nullptr)
        return kCVReturnInvalidArgument;
    *out = nullptr;
    if (s_TextureFailure != 0)
        return s_TextureFailure;
    // Without a maker set through SetCVMetalTextureMaker no Metal texture can be made. Width and
    // height are not compared with the buffer here; they go to the maker as given.
    if (cache == nullptr || cache->metalDevice == nullptr || buffer == nullptr || plane != 0 ||
        s_MetalMaker == nullptr)
        return kCVReturnInvalidArgument;
    CVTexture* texture = Make<CVTexture>();
    texture->metalTexture = s_MetalMaker(cache->metalDevice, pixelFormat, width, height);
    CVRetain(buffer);
    texture->pixelBuffer = buffer;
    *out = texture;
    return kCVReturnSuccess;
}

void CVTextureCacheFlush(CVTextureCache* cache)
{
    // A flush is only counted; no texture is freed by it.
    if (cache != nullptr)
        ++cache->flushCount;
}

void SetCVTextureCacheCreateFailure(int32_t code)
{
    s_CacheFailure = code;
}
void SetCVTextureCreateFailure(int32_t code)
{
    s_TextureFailure = code;
}
void SetCVMetalTextureMaker(CVMetalTextureMaker maker)
{
    s_MetalMaker = maker;
}
int32_t GetLiveCVObjectCount()
{
    return s_Live;
}
void CVObjectCreated()
{
    // For objects not built by Make: CVRelease counts down for each object that reaches zero, so
    // one that was not counted up would leave the live count too low.
    ++s_Live;
}
} // namespace ios
