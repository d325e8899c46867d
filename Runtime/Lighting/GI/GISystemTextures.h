#pragma once

#include "Platform/GIKit/GIGpuTexture.h"

class Cubemap;
class Texture2D;

// The engine textures of the realtime GI, made in code (memory label
// BaseObject, hide flags 61), without mipmaps unless asked, their pixels
// unshared, zeroed and uploaded once. Main thread.

// One image of width x height; null (with the texture's own report) when
// it cannot be made.
Texture2D* CreateGISystemTexture(int width, int height, int format, int usageMode, const char* name);
// Six size x size faces named "Orvex GI cubemap", filter mode 2; bit 0 of
// `flags` asks for mipmaps. Null when the cube map refuses the size (it
// takes powers of two only).
Cubemap* CreateGICubemap(int size, int format, int usageMode, int flags);

// Handed to the kit with the update manager: it never hands the kit a
// texture (every system output comes from the system's own slot). A dynamic
// cube-map request makes the engine cube map all the same (and destroys it,
// as nothing refers to it) and reports "Error allocating texture for dynamic
// cubemap." when that fails.
class OrvexGPUTextureAllocator final : public gikit::Enlighten::IGpuTextureAllocator
{
public:
    gikit::Enlighten::IGpuTexture* Create2DTexture(int, int, int) override { return nullptr; }
    gikit::Enlighten::IGpuTexture* Create3DTexture(int, int, int, int) override { return nullptr; }
    gikit::Enlighten::IGpuTexture* CreateDynamicCubeMap(int size) override;
    gikit::Enlighten::IGpuTexture* CreateCubeMapArray(int, int) override { return nullptr; }
};
