#pragma once

#include <cstdint>
#include <vector>

namespace ios
{
class EAGLContext;
class NSMutableDictionary;

// CoreVideo pixel buffers and texture caches. A pixel buffer is CPU memory;
// an OpenGL ES texture made from one through a cache is a GL texture of the
// cache's context with storage of the buffer's size (the GL texture and the
// buffer's bytes are not kept in step here). A Metal texture cache hands out
// the Metal device's textures through a callback the Metal stand-in sets.
// Objects are reference counted: CVRetain and CVRelease. Creation fails with
// an error code when a test asks for it. Main thread only.
enum : int32_t
{
    kCVReturnSuccess = 0,
    kCVReturnError = -6660,
    kCVReturnInvalidArgument = -6661,
};
constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241; // 'BGRA'

struct CVObject
{
    virtual ~CVObject() = default;
    int32_t referenceCount = 1;
};

struct CVPixelBuffer : CVObject
{
    int32_t width = 0;
    int32_t height = 0;
    uint32_t pixelFormat = 0;
    bool openGLESCompatible = false;
    bool metalCompatible = false;
    bool ioSurfaceBacked = false;
    // The bytes hold an image (a decoded video frame) that textures made from
    // the buffer show; other buffers give textures storage only.
    bool imageContent = false;
    std::vector<uint8_t> bytes;
};

struct CVTextureCache : CVObject
{
    // An OpenGL ES cache has a context; a Metal cache a device.
    EAGLContext* context = nullptr;
    void* metalDevice = nullptr;
    int32_t flushCount = 0;
};

struct CVTexture : CVObject
{
    ~CVTexture() override;
    // Deletes the GL texture and releases the pixel buffer.
    void Clear();
    CVPixelBuffer* pixelBuffer = nullptr;
    uint32_t glName = 0;
    uint32_t glTarget = 0;
    void* metalTexture = nullptr;
};

void CVRetain(CVObject* object);
void CVRelease(CVObject* object);

// Keys of a pixel buffer's attributes. A compatibility key holding a true
// number makes the buffer usable by that API; the IOSurface properties key
// (a dictionary, empty for the defaults) backs the buffer with an IOSurface.
extern const char* const kCVPixelBufferOpenGLESCompatibilityKey;
extern const char* const kCVPixelBufferMetalCompatibilityKey;
extern const char* const kCVPixelBufferIOSurfacePropertiesKey;

// Pixel buffers of `pixelFormat` (only 32-bit BGRA is known), with the
// attributes' compatibility (none when there are no attributes).
int32_t CVPixelBufferCreate(int32_t width, int32_t height, uint32_t pixelFormat,
                            const NSMutableDictionary* attributes, CVPixelBuffer** out);
// The buffers the platform's decoders and capture sessions make themselves.
int32_t CVPixelBufferCreate(int32_t width, int32_t height, uint32_t pixelFormat, bool openGLESCompatible,
                            bool metalCompatible, bool ioSurfaceBacked, CVPixelBuffer** out);
int32_t CVOpenGLESTextureCacheCreate(EAGLContext* context, CVTextureCache** out);
int32_t CVOpenGLESTextureCacheCreateTextureFromImage(CVTextureCache* cache, CVPixelBuffer* buffer,
                                                     uint32_t target, int32_t internalFormat, int32_t width,
                                                     int32_t height, uint32_t format, uint32_t type,
                                                     int32_t plane, CVTexture** out);
int32_t CVMetalTextureCacheCreate(void* device, CVTextureCache** out);
int32_t CVMetalTextureCacheCreateTextureFromImage(CVTextureCache* cache, CVPixelBuffer* buffer,
                                                  uint32_t pixelFormat, int32_t width, int32_t height,
                                                  int32_t plane, CVTexture** out);
void CVTextureCacheFlush(CVTextureCache* cache);

// Makes the next cache creation, or the next texture creation, fail with
// `code` (0: succeed again).
void SetCVTextureCacheCreateFailure(int32_t code);
void SetCVTextureCreateFailure(int32_t code);
// How the Metal stand-in makes a texture for a pixel buffer (null: none).
typedef void* (*CVMetalTextureMaker)(void* device, uint32_t pixelFormat, int32_t width, int32_t height);
void SetCVMetalTextureMaker(CVMetalTextureMaker maker);
// Counts an object made outside this file (a sample buffer) as alive.
void CVObjectCreated();
// CoreVideo objects alive (for leak checks in tests).
int32_t GetLiveCVObjectCount();
} // namespace ios
