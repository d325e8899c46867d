#pragma once

#include <cstdint>

// How the kit reaches the textures its outputs go to: the engine implements
// these three. A texture hands the kit its updater; the updater says where
// the texels go (a CPU pixel block and its row pitch). The allocator is
// asked for textures the kit makes for itself; it may answer none.
namespace gikit::Enlighten
{
class IGpuTextureUpdater
{
public:
    // Destroys and frees the updater.
    virtual void Release() = 0;
    // The first texel the kit writes and the bytes from one row to the next.
    virtual void* GetData() = 0;
    virtual int GetRowPitch() const = 0;
    virtual int GetUpdateFlags() const = 0;
    virtual bool IsCpuAccessible() const = 0;
    // Around a write of the texels; the kit calls CommitUpdate when an
    // output it wrote is finished.
    virtual void CommitUpdate() = 0;
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Flush() = 0;
    virtual bool SupportsFormat(int format) const = 0;

protected:
    virtual ~IGpuTextureUpdater() = default;
};

class IGpuTexture
{
public:
    // Destroys the texture (and the updater it owns) and frees it.
    virtual void Release() = 0;
    virtual IGpuTextureUpdater* GetTextureUpdater() = 0;

protected:
    virtual ~IGpuTexture() = default;
};

class IGpuTextureAllocator
{
public:
    virtual ~IGpuTextureAllocator() = default;
    virtual IGpuTexture* Create2DTexture(int width, int height, int format) = 0;
    virtual IGpuTexture* Create3DTexture(int width, int height, int depth, int format) = 0;
    virtual IGpuTexture* CreateDynamicCubeMap(int size) = 0;
    virtual IGpuTexture* CreateCubeMapArray(int size, int count) = 0;
};
} // namespace gikit::Enlighten
