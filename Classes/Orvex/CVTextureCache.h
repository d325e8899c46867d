#pragma once

#include <cstdint>

// CoreVideo texture caches for CPU-readable render targets (both APIs) and
// for video frames. The selected rendering API decides between an OpenGL ES
// cache on the main display's context and a Metal cache on the launch
// device. Objects are handed out as opaque pointers and released with
// ReleaseCVObject. Main thread only.

// Null on failure, after printing "Error at CVOpenGLESTextureCacheCreate: %d"
// (under both APIs).
void* CreateCVTextureCache();
void FlushCVTextureCache(void* cache);
// A texture of the pixel buffer's plane 0: under OpenGL ES a 2D texture
// (GL_RGBA from BGRA bytes), under Metal pixel format 80. Null on failure,
// after printing "Error at CVOpenGLESTextureCacheCreateTextureFromImage: %d".
void* CreateTextureFromCVTextureCache(void* cache, void* pixelBuffer, uint32_t width, uint32_t height);
// The GL name (OpenGL ES only) or the Metal texture (Metal only).
uint32_t GetGLTextureFromCVTextureCache(void* texture);
void* GetMetalTextureFromCVTextureCache(void* texture);
// Either, by API, as a pointer-sized value.
uintptr_t GetTextureFromCVTextureCache(void* texture);
// A 32-bit BGRA buffer compatible with the selected API, IOSurface-backed.
void* CreatePixelBufferForCVTextureCache(uint32_t width, uint32_t height);
// Makes the pixel buffer (stored through `pixelBuffer`) and a texture over it.
void* CreateReadableRTFromCVTextureCache(void* cache, uint32_t width, uint32_t height, void** pixelBuffer);
void ReleaseCVObject(void* object);
